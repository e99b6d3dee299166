#include "RebuildArchive.h"

#include <vector>

#include "Communicator.h"
#include "FileEx.h"
#include "FileServices.h"
#include "PathNames.h"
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
uint64_t WriteItem(CRARFile5 &archive, CFileEx &source, const CItemSpan &head, std::vector<uint8_t> &header,
                   CFile &target) {
    ReadHeader(source, head.HeadPos, head.HeadSize, header);
    const uint64_t headerAt = target.GetPosition();
    target.Write(header.data(), header.size());
    const uint64_t copied = CopyData(archive.m_CopyBuffer, source, target, head.FullPackSize);
    if (copied != head.FullPackSize) {
        RewritePackSize(header, copied);
        target.Seek(static_cast<int64_t>(headerAt), kSeekBegin);
        target.Write(header.data(), header.size());
        target.Seek(0, kSeekEnd);
    }
    return headerAt + header.size();
}

}  // namespace

RebuiltLayout RebuildArchive(CRARFile5 &archive, CFileEx &source, const ScanResult &scan,
                             const std::u16string &sourcePath, CFile &target) {
    CCommunicator &comm = *archive.m_pComm;
    const COptions &options = archive.m_Options;
    std::vector<uint8_t> headerBuffer;
    target.Write(kMarkerBlock.data(), kMarkerBlock.size());
    if (!scan.mainHead || options.m_bRecreateMainHead) {
        const auto main = BuildMainHeader(MainHeaderFlags(options.m_bRepairVolume, options.m_bRepairSolid, sourcePath));
        target.Write(main.data(), main.size());
    } else {
        ReadHeader(source, scan.mainHead->HeadPos, scan.mainHead->HeadSize, headerBuffer);
        target.Write(headerBuffer.data(), headerBuffer.size());
    }

    const size_t count = scan.headers.size();
    RebuiltLayout layout;
    layout.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        if (comm.QueryAbort()) break;
        layout.push_back(WriteItem(archive, source, scan.headers[i], headerBuffer, target));
        comm.SetProgress(static_cast<uint8_t>(static_cast<double>(i + 1) * 100.0 / static_cast<double>(count)));
    }
    return layout;
}

}  // namespace zeko
