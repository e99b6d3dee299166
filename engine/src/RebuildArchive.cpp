#include "RebuildArchive.h"

#include <algorithm>
#include <vector>

#include "Communicator.h"
#include "FileEx.h"
#include "FileServices.h"
#include "PathNames.h"
#include "RAR50Defs.h"
#include "RARFile5.h"
#include "Scanner.h"

namespace zeko {

using namespace nsRARDefs5;

std::array<uint8_t, 13> BuildMainHeader(uint16_t flags) {
    std::array<uint8_t, 13> header{};
    header[2] = kMainHeadType;
    header[3] = flags & 0xFF;
    header[4] = flags >> 8;
    header[5] = static_cast<uint8_t>(kMainHeadSize);
    const uint16_t crc = HeaderCrc(std::span<const uint8_t>(header).subspan(2));
    header[0] = crc & 0xFF;
    header[1] = crc >> 8;
    return header;
}

uint16_t MainHeaderFlags(bool volume, bool solid, const std::u16string &sourcePath) {
    uint16_t flags = 0;
    if (volume) flags |= kMainHeadVolume;
    if (solid) flags |= kMainHeadSolid;
    if (volume && IsNewVolumeName(sourcePath)) flags |= kMainHeadNewNumbering;
    return flags;
}

namespace {

void ReadHeader(CFileEx &source, uint64_t position, size_t size, std::vector<uint8_t> &buffer) {
    buffer.resize(size);
    source.Seek(static_cast<int64_t>(position), kSeekBegin);
    source.Read(buffer.data(), buffer.size());
}

// Writes one item: its header as found, then as much of its packed data as the source
// holds. An item whose data runs short gets its header back with the size it carries, so
// that the library finds the next item right behind it rather than inside its claim.
// Returns where the item's data starts in target.
// A RAR 5.0 header that the scan decrypted is written in plain form: the rebuilt archive
// has no encrypted headers, and the items' data keep their own encryption.
uint64_t WriteItem(CRARFile5 &archive, CFileEx &source, const ScanResult &scan, const CItemSpan &head,
                   std::vector<uint8_t> &header, CFile &target) {
    const auto decrypted = head.Format == ArchiveFormat::Rar50 ? scan.decryptedHeaders50.find(head.HeadPos)
                                                               : scan.decryptedHeaders50.end();
    if (decrypted != scan.decryptedHeaders50.end()) {
        header = decrypted->second;
        source.Seek(static_cast<int64_t>(head.HeadPos + head.HeadSize), kSeekBegin);
    } else {
        ReadHeader(source, head.HeadPos, head.HeadSize, header);
    }
    const uint64_t headerAt = target.GetPosition();
    target.Write(header.data(), header.size());
    const uint64_t copied = CopyData(archive.m_CopyBuffer, source, target, head.FullPackSize);
    if (copied != head.FullPackSize) {
        if (head.Format == ArchiveFormat::Rar50) {
            nsRAR50::RewriteDataSize(header, copied);
        } else {
            RewritePackSize(header, copied);
        }
        target.Seek(static_cast<int64_t>(headerAt), kSeekBegin);
        target.Write(header.data(), header.size());
        target.Seek(0, kSeekEnd);
    }
    return headerAt + header.size();
}

void WriteStart(CRARFile5 &archive, CFileEx &source, const ScanResult &scan, const std::u16string &sourcePath,
                ArchiveFormat format, std::vector<uint8_t> &buffer, CFile &target) {
    const COptions &options = archive.m_Options;
    if (format == ArchiveFormat::Rar50) {
        target.Write(nsRAR50::kSignature.data(), nsRAR50::kSignature.size());
        if (scan.mainHead50 && !options.m_bRecreateMainHead) {
            ReadHeader(source, scan.mainHead50->HeadPos, scan.mainHead50->HeadSize, buffer);
            target.Write(buffer.data(), buffer.size());
            return;
        }
        uint64_t flags = 0;
        if (options.m_bRepairVolume) flags |= nsRAR50::kArchiveVolume;
        if (options.m_bRepairSolid) flags |= nsRAR50::kArchiveSolid;
        const auto main = nsRAR50::BuildMainHeader(flags);
        target.Write(main.data(), main.size());
        return;
    }
    target.Write(kMarkerBlock.data(), kMarkerBlock.size());
    if (!scan.mainHead || options.m_bRecreateMainHead) {
        const auto main = BuildMainHeader(MainHeaderFlags(options.m_bRepairVolume, options.m_bRepairSolid, sourcePath));
        target.Write(main.data(), main.size());
    } else {
        ReadHeader(source, scan.mainHead->HeadPos, scan.mainHead->HeadSize, buffer);
        target.Write(buffer.data(), buffer.size());
    }
}

}  // namespace

std::vector<ArchiveFormat> FormatsToRebuild(const ScanResult &scan) {
    std::vector<ArchiveFormat> formats;
    for (const CItemSpan &span : scan.headers) {
        if (std::find(formats.begin(), formats.end(), span.Format) == formats.end()) formats.push_back(span.Format);
        if (formats.size() == 2) break;
    }
    if (formats.empty()) formats.push_back(scan.mainHead50 && !scan.mainHead ? ArchiveFormat::Rar50 : ArchiveFormat::Rar15);
    return formats;
}

RebuiltLayout RebuildArchive(CRARFile5 &archive, CFileEx &source, const ScanResult &scan, const std::u16string &sourcePath,
                             ArchiveFormat format, CFile &target, size_t &itemsDone) {
    CCommunicator &comm = *archive.m_pComm;
    std::vector<uint8_t> headerBuffer;
    WriteStart(archive, source, scan, sourcePath, format, headerBuffer, target);

    const size_t count = scan.headers.size();
    RebuiltLayout layout;
    for (const CItemSpan &span : scan.headers) {
        if (span.Format != format) continue;
        if (comm.QueryAbort()) break;
        layout.push_back(WriteItem(archive, source, scan, span, headerBuffer, target));
        ++itemsDone;
        comm.SetProgress(static_cast<uint8_t>(static_cast<double>(itemsDone) * 100.0 / static_cast<double>(count)));
    }
    if (format == ArchiveFormat::Rar50) {
        // The library reads a RAR 5.0 archive without its end too, but reports it as damaged.
        const auto end = nsRAR50::BuildEndHeader();
        target.Write(end.data(), end.size());
    }
    return layout;
}

}  // namespace zeko
