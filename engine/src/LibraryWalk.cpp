#include "LibraryWalk.h"

#include <locale.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <optional>

#include "Communicator.h"
#include "EngineTexts.h"
#include "ItemOutput.h"
#include "RARFile5.h"
#include "RecoveryReport.h"
#include "TempArchive.h"
#include "UnrarApi.h"
#include "Utf.h"

namespace zeko {
namespace {

constexpr size_t kArchivePathCapacity = 1024;
constexpr unsigned kCommentBufferSize = 16384;
constexpr unsigned kItemIsEncrypted = 0x04;
constexpr unsigned kItemIsDirectory = 0x20;
constexpr unsigned kArchiveIsSolid = 0x08;
constexpr unsigned kChangeVolume = 0;
constexpr unsigned kChangeVolumeW = 3;

int ProcessDataCallback(unsigned message, long userData, long p1, long p2) {
    // The rebuilt archive has no other volume. Anything but a refusal makes the library
    // look for the next one again and again.
    if (message == kChangeVolume || message == kChangeVolumeW) return -1;
    if (message != unrar::UCM_PROCESSDATA) return 0;
    auto &context = *reinterpret_cast<CLibraryWalk::CallbackContext *>(userData);
    CCommunicator &comm = *context.comm;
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

// The library converts names and the password with the thread's character type. While a
// handle is opened or walked, its thread reads UTF-8, whatever locale the host runs in.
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

constexpr unsigned kHostUnix = 3;
constexpr uint32_t kUnixFileTypeMask = 0xF000;
constexpr uint32_t kUnixSymlink = 0xA000;
constexpr size_t kLongestLinkTarget = 4095;
constexpr size_t kLinkTargetCapacity = 4096;

// A symbolic link of the RAR 1.5-4.x format keeps its target as its packed data, stored.
bool IsPlainLink(const unrar::HeaderDataEx &header) {
    return header.HostOS == kHostUnix && (header.FileAttr & kUnixFileTypeMask) == kUnixSymlink &&
           !(header.Flags & kItemIsEncrypted) && header.PackSizeHigh == 0 && header.UnpSizeHigh == 0 &&
           header.PackSize == header.UnpSize && header.UnpSize <= kLongestLinkTarget;
}

// The library tests a link without delivering its target. The target is read from the
// rebuilt archive instead, where the library stands right behind the link's header, and
// checked against the header's CRC; the item's file receives it as text.
int DeliverLinkTarget(const unrar::HeaderDataEx &header, int archiveFd, uint64_t dataOffset, CItemOutput &output) {
    std::vector<uint8_t> target(header.PackSize);
    const ssize_t got = pread(archiveFd, target.data(), target.size(), static_cast<off_t>(dataOffset));
    if (got < 0) return unrar::ERAR_BAD_DATA;
    output.Write(target.data(), static_cast<size_t>(got));
    const uint32_t crc = static_cast<uint32_t>(crc32(0L, target.data(), static_cast<uInt>(got)));
    return static_cast<size_t>(got) == target.size() && crc == header.FileCRC ? unrar::ERAR_SUCCESS
                                                                               : unrar::ERAR_BAD_DATA;
}

bool IsItemDataStart(const std::vector<uint64_t> &layout, uint64_t position) {
    return std::binary_search(layout.begin(), layout.end(), position);
}

}  // namespace

CLibraryWalk::CLibraryWalk(const CTempArchive &rebuilt, const COptions &options,
                           const std::vector<int> &earlierDescriptors)
    : m_encrypted(options.m_bEncrypted),
      m_password(options.m_bEncrypted ? Utf16ToUtf8(options.m_strPassword) : std::string()),
      m_archiveFd(rebuilt.ReaderDescriptor()),
      m_context(std::make_unique<CallbackContext>()),
      m_commentBuffer(kCommentBufferSize),
      m_path(Utf16ToWide(rebuilt.ReaderPath())) {
    if (m_path.size() > kArchivePathCapacity) m_path.resize(kArchivePathCapacity);
    if (m_path.empty()) return;  // stage 2 could not make the archive
    const Utf8ThreadLocale utf8;
    m_handle = Open(&m_solid);
    if (m_handle) m_library = std::make_unique<CLibraryReadPosition>(m_archiveFd, earlierDescriptors);
}

void *CLibraryWalk::Open(bool *solid) {
    unrar::OpenArchiveDataEx open{};
    open.ArcNameW = m_path.data();
    open.OpenMode = unrar::RAR_OM_EXTRACT;
    open.CmtBuf = m_commentBuffer.data();
    open.CmtBufSize = kCommentBufferSize;
    open.Callback = &ProcessDataCallback;
    open.UserData = reinterpret_cast<long>(m_context.get());
    void *handle = unrar::RAROpenArchiveEx(&open);
    if (handle && open.OpenResult != 0) {
        unrar::RARCloseArchive(handle);
        handle = nullptr;
    }
    if (!handle) return nullptr;
    if (solid) *solid = open.Flags & kArchiveIsSolid;
    if (m_encrypted) unrar::RARSetPassword(handle, m_password.data());
    return handle;
}

int CLibraryWalk::DecodeAlone(uint64_t reads) {
    void *handle = Open(nullptr);
    if (!handle) return unrar::ERAR_EOPEN;
    auto header = std::make_unique<unrar::HeaderDataEx>();
    int result = unrar::ERAR_SUCCESS;
    for (uint64_t read = 1; read <= reads; ++read) {
        result = unrar::RARReadHeaderEx(handle, header.get());
        if (result == unrar::ERAR_END_ARCHIVE) break;
        if (read < reads || result != unrar::ERAR_SUCCESS) {
            unrar::RARProcessFileW(handle, unrar::RAR_SKIP, nullptr, nullptr);
            continue;
        }
        result = unrar::RARProcessFileW(handle, unrar::RAR_TEST, nullptr, nullptr);
    }
    unrar::RARCloseArchive(handle);
    return result == unrar::ERAR_END_ARCHIVE ? unrar::ERAR_BAD_DATA : result;
}

CLibraryWalk::~CLibraryWalk() {
    if (m_handle) unrar::RARCloseArchive(m_handle);
}

void CLibraryWalk::Run(const RebuiltLayout &layout, WalkShare share, CCommunicator &comm, CItemOutput &output,
                       const RowSink &rows, ExtractTally &tally, CWalkObserver *observer) {
    if (!m_handle) return;
    const Utf8ThreadLocale utf8;
    CallbackContext &context = *m_context;
    context.comm = &comm;
    context.output = &output;

    auto header = std::make_unique<unrar::HeaderDataEx>();
    std::vector<wchar_t> linkTarget(kLinkTargetCapacity);
    header->CmtBuf = nullptr;
    header->RedirName = linkTarget.data();
    header->RedirNameSize = kLinkTargetCapacity;
    // The rebuilt archive is ours: it holds its layout's items and then its end, so no walk
    // through it needs more reads than that. A library that stands still or goes back is
    // repeating itself.
    const uint64_t readLimit = layout.dataStarts.size() + (layout.readsToEnd ? 1 : 0);
    uint64_t reads = 0;
    uint64_t lastPosition = 0;
    while (reads < readLimit && !comm.QueryAbort()) {
        linkTarget[0] = 0;
        const int result = unrar::RARReadHeaderEx(m_handle, header.get());
        ++reads;
        if (result == unrar::ERAR_END_ARCHIVE) {
            ++tally.reads;
            break;
        }
        const std::optional<uint64_t> position = m_library->Current();
        if (position && *position <= lastPosition) {
            ++tally.reads;
            break;
        }
        if (position) lastPosition = *position;
        if (position && *position >= share.end) break;  // the next share's walk takes it from here
        ++tally.reads;
        const bool before = position && *position < share.begin;
        if (result != unrar::ERAR_SUCCESS) {
            unrar::RARProcessFileW(m_handle, unrar::RAR_SKIP, nullptr, nullptr);
            if (!before) comm.SendTextFmt(MSG_ERROR, HeaderFailureText(result), {tally.reads});
            continue;
        }
        const uint64_t number = ++tally.listed;
        const std::u16string name = ItemName(*header);
        const bool directory = header->Flags & kItemIsDirectory;
        if (before) {
            unrar::RARProcessFileW(m_handle, unrar::RAR_SKIP, nullptr, nullptr);
            if (observer) observer->SteppedOver(name, directory);
            continue;
        }
        if (observer) observer->BeforeDelivery(name, directory);
        context.unpackedSize = uint64_t{header->UnpSizeHigh} << 32 | header->UnpSize;
        context.delivered = 0;
        output.BeginItem(name, directory, header->FileTime);
        int processed;
        if ((header->Flags & kItemIsEncrypted) && !m_encrypted) {
            // Without a password the library fails the item, and then every header after
            // it; stepping over the item keeps the rest of the archive readable.
            unrar::RARProcessFileW(m_handle, unrar::RAR_SKIP, nullptr, nullptr);
            processed = unrar::ERAR_MISSING_PASSWORD;
        } else if (header->RedirType != 0 && linkTarget[0] != 0) {
            // Links of the RAR 5.0 format carry their target in the header.
            const std::string target = Utf16ToUtf8(WideToUtf16(linkTarget.data()));
            context.unpackedSize = target.size();
            output.Write(reinterpret_cast<const uint8_t *>(target.data()), target.size());
            processed = unrar::RARProcessFileW(m_handle, unrar::RAR_TEST, nullptr, nullptr);
        } else if (IsPlainLink(*header) && position && IsItemDataStart(layout.dataStarts, *position)) {
            processed = DeliverLinkTarget(*header, m_archiveFd, *position, output);
            unrar::RARProcessFileW(m_handle, unrar::RAR_SKIP, nullptr, nullptr);
        } else if (position && IsItemDataStart(layout.cutDecodedStarts, *position)) {
            // At the end of cut data the decoder reads on into what its buffers held before;
            // a handle that held nothing gives every walk the same.
            processed = DecodeAlone(reads);
            unrar::RARProcessFileW(m_handle, unrar::RAR_SKIP, nullptr, nullptr);
        } else {
            processed = unrar::RARProcessFileW(m_handle, unrar::RAR_TEST, nullptr, nullptr);
        }
        const ItemDelivery delivery = output.EndItem();
        if (!delivery.complete) processed = kResultOutputFailed;
        rows({number, name, context.unpackedSize, delivery.written, processed});
    }
}

}  // namespace zeko
