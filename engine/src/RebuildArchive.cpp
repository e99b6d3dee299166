#include "RebuildArchive.h"

#include <vector>

#include "Communicator.h"
#include "EngineTexts.h"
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

// Reads size bytes at position from the source into buffer and writes them to target.
void CopyHeader(CFileEx &source, uint64_t position, size_t size, std::vector<uint8_t> &buffer, CFile &target) {
    buffer.resize(size);
    source.Seek(static_cast<int64_t>(position), kSeekBegin);
    source.Read(buffer.data(), buffer.size());
    target.Write(buffer.data(), buffer.size());
}

}  // namespace

uint64_t RebuildArchive(CRARFile5 &archive, CFileEx &source, const ScanResult &scan,
                        const std::u16string &sourcePath, const std::u16string &tempPath) {
    CCommunicator &comm = *archive.m_pComm;
    const COptions &options = archive.m_Options;
    CFile target;
    CFileFailure failure;
    if (!target.Open(tempPath, OpenMode::WriteTruncate, &failure)) {
        const std::u16string text = FormatExceptionText(failure, kTextCannotCreateFile);
        comm.Send(MSG_ERROR, text.c_str());
        return 0;
    }

    std::vector<uint8_t> headerBuffer;
    target.Write(kMarkerBlock.data(), kMarkerBlock.size());
    if (!scan.mainHead || options.m_bRecreateMainHead) {
        const auto main = BuildMainHeader(MainHeaderFlags(options.m_bRepairVolume, options.m_bRepairSolid, sourcePath));
        target.Write(main.data(), main.size());
    } else {
        CopyHeader(source, scan.mainHead->HeadPos, scan.mainHead->HeadSize, headerBuffer, target);
    }

    const size_t count = scan.headers.size();
    uint64_t written = 0;
    for (size_t i = 0; i < count; ++i) {
        if (comm.QueryAbort()) break;
        const CFileHead &head = *scan.headers[i];
        CopyHeader(source, head.HeadPos, head.HeadSize, headerBuffer, target);
        CopyData(archive.m_CopyBuffer, source, target, head.FullPackSize);
        ++written;
        comm.SetProgress(static_cast<uint8_t>(static_cast<double>(i + 1) * 100.0 / static_cast<double>(count)));
    }
    target.Close();
    return written;
}

}  // namespace zeko
