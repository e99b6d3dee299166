#include "Rar5Fixture.h"

#include <zlib.h>

#include <optional>
#include <utility>

namespace zeko::test {
namespace {

constexpr uint8_t kSignature[] = {0x52, 0x61, 0x72, 0x21, 0x1A, 0x07, 0x01, 0x00};

void Append(Bytes &to, const Bytes &bytes) { to.insert(to.end(), bytes.begin(), bytes.end()); }

void PutLe32(Bytes &to, uint32_t value) {
    for (int i = 0; i < 4; ++i) to.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

uint32_t Crc(const Bytes &bytes) { return static_cast<uint32_t>(crc32(0L, bytes.data(), static_cast<uInt>(bytes.size()))); }

// CRC, size and the fields from the type on.
Bytes Sealed(const Bytes &fields) {
    Bytes sized = Vint(fields.size());
    Append(sized, fields);
    Bytes header;
    PutLe32(header, Crc(sized));
    Append(header, sized);
    return header;
}

Bytes FileOrService(uint8_t type, const Rar5Item &item, uint64_t dataSize) {
    Bytes fields = {type, 0x02};  // data area present
    Append(fields, Vint(dataSize));
    Append(fields, Vint(item.directory ? 0x01 : 0x04));  // directory, or a data CRC
    Append(fields, Vint(item.data.size()));
    Append(fields, Vint(item.directory ? 040755 : 0100644));
    if (!item.directory) PutLe32(fields, Crc(item.data));
    Append(fields, Vint(0));  // stored
    Append(fields, Vint(1));  // Unix
    Append(fields, Vint(item.name.size()));
    fields.insert(fields.end(), item.name.begin(), item.name.end());
    return Sealed(fields);
}

}  // namespace

Bytes Vint(uint64_t value) {
    Bytes out;
    do {
        out.push_back(static_cast<uint8_t>((value & 0x7F) | (value > 0x7F ? 0x80 : 0)));
        value >>= 7;
    } while (value);
    return out;
}

Bytes Rar5FileHeader(const Rar5Item &item, const uint64_t *dataSizeOverride) {
    return FileOrService(2, item, dataSizeOverride ? *dataSizeOverride : item.data.size());
}

namespace {

// A main header without archive flags; with a locator record that says how far behind the
// header's start the quick-open record lies.
Bytes Rar5MainHeader(std::optional<uint64_t> quickOpenDistance) {
    if (!quickOpenDistance) return Sealed({1, 0, 0});
    Bytes record = {1, 0x01};  // locator, quick-open offset present
    Append(record, Vint(*quickOpenDistance));
    Bytes extra = Vint(record.size());
    Append(extra, record);
    Bytes fields = {1, 0x01};  // main header with an extra area
    Append(fields, Vint(extra.size()));
    fields.push_back(0);  // archive flags
    Append(fields, extra);
    return Sealed(fields);
}

}  // namespace

FixtureArchive Rar5StoredArchive(const std::vector<Rar5Item> &items, Rar5Layout layout) {
    Bytes body;
    std::vector<uint64_t> headers, data;
    Bytes copies;
    for (const Rar5Item &item : items) {
        const Bytes header = Rar5FileHeader(item);
        headers.push_back(body.size());
        Append(body, header);
        data.push_back(body.size());
        Append(body, item.data);
        Append(copies, header);
    }
    // The locator's distance takes more bytes as it grows; settle the header's size first.
    Bytes main = Rar5MainHeader(std::nullopt);
    if (layout.quickOpenCache && layout.locator) {
        size_t size = 0;
        do {
            main = Rar5MainHeader(size + body.size());
        } while (std::exchange(size, main.size()) != main.size());
    }
    FixtureArchive archive;
    archive.bytes.assign(std::begin(kSignature), std::end(kSignature));
    Append(archive.bytes, main);
    const uint64_t start = archive.bytes.size();
    for (size_t i = 0; i < items.size(); ++i) {
        archive.headerOffsets.push_back(start + headers[i]);
        archive.dataOffsets.push_back(start + data[i]);
    }
    Append(archive.bytes, body);
    if (layout.quickOpenCache) {
        Rar5Item cache{"QO", copies, false};
        Append(archive.bytes, FileOrService(3, cache, copies.size()));
        Append(archive.bytes, copies);
    }
    if (layout.endHeader) Append(archive.bytes, Sealed({5, 0, 0}));
    return archive;
}

}  // namespace zeko::test
