#include "ExtractItems.h"

#include <locale.h>

#include <memory>
#include <vector>

#include "Communicator.h"
#include "EngineTexts.h"
#include "ItemOutput.h"
#include "RARFile5.h"
#include "RecoveryReport.h"
#include "UnrarApi.h"
#include "Utf.h"

namespace zeko {
namespace {

constexpr size_t kArchivePathCapacity = 1024;
constexpr unsigned kCommentBufferSize = 16384;
constexpr unsigned kItemIsEncrypted = 0x04;
constexpr unsigned kItemIsDirectory = 0x20;
constexpr unsigned kChangeVolume = 0;
constexpr unsigned kChangeVolumeW = 3;

struct ExtractContext {
    CRARFile5 *archive;
    CItemOutput *output;
    uint64_t unpackedSize;
    uint64_t delivered;
};

int ProcessDataCallback(unsigned message, long userData, long p1, long p2) {
    // The rebuilt archive has no other volume. Anything but a refusal makes the library
    // look for the next one again and again.
    if (message == kChangeVolume || message == kChangeVolumeW) return -1;
    if (message != unrar::UCM_PROCESSDATA) return 0;
    auto &context = *reinterpret_cast<ExtractContext *>(userData);
    CCommunicator &comm = *context.archive->m_pComm;
    if (comm.QueryAbort()) return -1;

    const auto *data = reinterpret_cast<const uint8_t *>(p1);
    const auto size = static_cast<size_t>(p2);
    context.output->Write(data, size);
    context.delivered += size;
    if (context.unpackedSize != 0 && context.delivered <= context.unpackedSize) {
        comm.SetProgress(static_cast<uint8_t>(static_cast<double>(context.delivered) * 100.0 /
                                              static_cast<double>(context.unpackedSize)));
    }
    comm.Send(MSG_DATA_TICK, uintptr_t{0});
    return 1;
}

// Where the library cannot convert a narrow name under the thread's locale, it marks the
// name with U+FFFE and keeps each unconvertible byte as U+E000 plus the byte.
constexpr wchar_t kMappedNameMark = 0xFFFE;
constexpr wchar_t kMappedByteBase = 0xE000;

std::u16string ItemName(const unrar::HeaderDataEx &header) {
    const std::wstring_view wide(header.FileNameW);
    if (wide.empty()) return SingleByteNameToUtf16(header.FileName);
    if (wide.find(kMappedNameMark) == std::wstring_view::npos) return WideToUtf16(wide);
    // Recover the bytes as stored, then read them the way the scanner reads old names.
    std::string bytes;
    for (const wchar_t c : wide) {
        if (c == kMappedNameMark) continue;
        if (c >= kMappedByteBase + 0x80 && c <= kMappedByteBase + 0xFF) {
            bytes.push_back(static_cast<char>(c - kMappedByteBase));
        } else {
            bytes += Utf16ToUtf8(WideToUtf16(std::wstring_view(&c, 1)));
        }
    }
    return SingleByteNameToUtf16(bytes);
}

// The library converts names and the password with the thread's character type. For the
// length of the stage this thread reads UTF-8, whatever locale the host process runs in.
class Utf8ThreadLocale {
public:
    Utf8ThreadLocale() : m_locale(newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr))) {
        if (m_locale) m_previous = uselocale(m_locale);
    }
    ~Utf8ThreadLocale() {
        if (!m_locale) return;
        uselocale(m_previous);
        freelocale(m_locale);
    }
    Utf8ThreadLocale(const Utf8ThreadLocale &) = delete;
    Utf8ThreadLocale &operator=(const Utf8ThreadLocale &) = delete;

private:
    locale_t m_locale;
    locale_t m_previous = nullptr;
};

uint16_t HeaderFailureText(int result) {
    switch (result) {
        case unrar::ERAR_BAD_DATA: return kTextItemDataInvalid;
        case unrar::ERAR_MISSING_PASSWORD: return kTextItemPasswordMissing;
        default: return kTextItemUnknownError;
    }
}

}  // namespace

uint64_t ExtractItems(const std::u16string &archivePath, CRARFile5 &archive, const std::u16string &outputDir,
                      uint64_t itemsInArchive) {
    CCommunicator &comm = *archive.m_pComm;
    std::string password = Utf16ToUtf8(archive.m_Options.m_strPassword);
    std::wstring pathBuffer = Utf16ToWide(archivePath);
    if (pathBuffer.size() > kArchivePathCapacity) pathBuffer.resize(kArchivePathCapacity);

    SendReportHeader(comm);
    const Utf8ThreadLocale utf8;

    CItemOutput output(outputDir, comm);
    ExtractContext context{&archive, &output, 0, 0};
    std::vector<char> commentBuffer(kCommentBufferSize);
    unrar::OpenArchiveDataEx open{};
    open.ArcNameW = pathBuffer.data();
    open.OpenMode = unrar::RAR_OM_EXTRACT;
    open.CmtBuf = commentBuffer.data();
    open.CmtBufSize = kCommentBufferSize;
    open.Callback = &ProcessDataCallback;
    open.UserData = reinterpret_cast<long>(&context);
    void *handle = unrar::RAROpenArchiveEx(&open);
    if (!handle || open.OpenResult != 0) {
        if (handle) unrar::RARCloseArchive(handle);
        return 0;
    }
    if (archive.m_Options.m_bEncrypted) unrar::RARSetPassword(handle, password.data());

    auto header = std::make_unique<unrar::HeaderDataEx>();
    header->CmtBuf = nullptr;
    uint64_t reads = 0;
    uint64_t listed = 0;
    uint64_t failuresInARow = 0;
    while (!comm.QueryAbort()) {
        const int result = unrar::RARReadHeaderEx(handle, header.get());
        ++reads;
        if (result == unrar::ERAR_END_ARCHIVE) break;
        if (result != unrar::ERAR_SUCCESS) {
            unrar::RARProcessFileW(handle, unrar::RAR_SKIP, nullptr, nullptr);
            comm.SendTextFmt(MSG_ERROR, HeaderFailureText(result), {reads});
            // Each failed read that moves on passes one of the items not yet listed, and one
            // more may fail at the end; beyond that the library is stuck on the same spot.
            if (++failuresInARow > itemsInArchive - std::min(listed, itemsInArchive) + 1) break;
            continue;
        }
        failuresInARow = 0;
        ++listed;
        const std::u16string name = ItemName(*header);
        context.unpackedSize = uint64_t{header->UnpSizeHigh} << 32 | header->UnpSize;
        context.delivered = 0;
        output.BeginItem(name, header->Flags & kItemIsDirectory, header->FileTime);
        int processed;
        if ((header->Flags & kItemIsEncrypted) && !archive.m_Options.m_bEncrypted) {
            // Without a password the library fails the item, and then every header after
            // it; stepping over the item keeps the rest of the archive readable.
            unrar::RARProcessFileW(handle, unrar::RAR_SKIP, nullptr, nullptr);
            processed = unrar::ERAR_MISSING_PASSWORD;
        } else {
            processed = unrar::RARProcessFileW(handle, unrar::RAR_TEST, nullptr, nullptr);
        }
        output.EndItem();
        SendReportRow(comm, {listed, name, context.unpackedSize, context.delivered, processed});
    }
    unrar::RARCloseArchive(handle);
    return listed;
}

}  // namespace zeko
