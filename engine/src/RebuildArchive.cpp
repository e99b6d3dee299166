#include "RebuildArchive.h"

#include <algorithm>
#include <vector>

#include "Communicator.h"
#include "FileEx.h"
#include "FileServices.h"
#include "LittleEndian.h"
#include "PathNames.h"
#include "RAR50Defs.h"
#include "RARFile5.h"
#include "RebuildTarget.h"
#include "Scanner.h"
#include "SourceVolumes.h"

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

// An item's header as it goes into the rebuilt archive; a header that the scan decrypted is
// written in plain form, since the rebuilt archive has no encrypted headers and
// the items' data keep their own encryption.
void ReadItemHeader(CFileEx &source, const ScanResult &scan, const CItemSpan &span, std::vector<uint8_t> &header) {
    const auto decrypted = scan.decryptedHeaders.find({span.Volume, span.HeadPos});
    if (decrypted != scan.decryptedHeaders.end()) {
        header = decrypted->second;
    } else {
        ReadHeader(source, span.HeadPos, span.HeadSize, header);
    }
}

// What tells whether two parts of split items belong together.
struct SplitMarks {
    bool continuesFromPrevious = false;
    bool continuesInNext = false;
    std::u16string name;
};

SplitMarks SplitMarksOf(const std::vector<uint8_t> &header, ArchiveFormat format) {
    if (format == ArchiveFormat::Rar50) {
        nsRAR50::CHead50 head;
        if (nsRAR50::ParseHead(header, head) != HEAD_OK) return {};
        return {(head.Flags & nsRAR50::kHeadSplitBefore) != 0, (head.Flags & nsRAR50::kHeadSplitAfter) != 0, head.Name};
    }
    const SplitFlags flags = FileHeadSplitFlags(header);
    return {flags.before, flags.after, FileHeadRawName(header)};
}

// The parts of the item whose first part is scan.headers[first]: its parts in the following
// volumes, one in each, as long as each says it goes on and the next says it came from the
// one before under the same name. Leaves the last part's header in header.
std::vector<const CItemSpan *> PartsOf(const ScanResult &scan, size_t first, const CSourceVolumes &volumes,
                                       std::vector<uint8_t> &header) {
    std::vector<const CItemSpan *> parts = {&scan.headers[first]};
    ReadItemHeader(*volumes.Volume(parts.back()->Volume), scan, *parts.back(), header);
    if (!volumes.IsSet()) return parts;
    const ArchiveFormat format = scan.headers[first].Format;
    SplitMarks marks = SplitMarksOf(header, format);
    std::vector<uint8_t> candidateHeader;
    for (size_t next = first + 1; marks.continuesInNext && next < scan.headers.size(); ++next) {
        const CItemSpan &candidate = scan.headers[next];
        if (candidate.Format != format) continue;
        if (candidate.Volume != parts.back()->Volume + 1) break;
        ReadItemHeader(*volumes.Volume(candidate.Volume), scan, candidate, candidateHeader);
        const SplitMarks following = SplitMarksOf(candidateHeader, format);
        if (!following.continuesFromPrevious || following.name != marks.name) break;
        parts.push_back(&candidate);
        header.swap(candidateHeader);
        marks = following;
    }
    return parts;
}

// What the rebuild needs to know of an item's header.
struct ItemTraits {
    bool solid = false;
    bool plain = false;  // stored and not encrypted: the library copies its data as it reads it
    uint64_t unpackedSize = 0;
};

ItemTraits TraitsOf(const std::vector<uint8_t> &header, ArchiveFormat format) {
    if (format == ArchiveFormat::Rar50) {
        nsRAR50::CHead50 head;
        if (nsRAR50::ParseHead(header, head) != HEAD_OK) return {};
        return {(head.CompInfo & nsRAR50::kCompSolid) != 0,
                (head.CompInfo & nsRAR50::kCompMethod) == 0 && !nsRAR50::HasEncryptionRecord(header, head), head.UnpSize};
    }
    if (header.size() < kFileHeadFixedSize) return {};
    const uint16_t flags = Le16(header.data() + 3);
    return {(flags & kFileHeadSolid) != 0,
            header[kFileHeadMethodAt] == kFileHeadStoredMethod && !(flags & kFileHeadEncrypted), FileHeadUnpackedSize(header)};
}

void ClaimPackedSize(std::vector<uint8_t> &header, ArchiveFormat format, uint64_t size) {
    if (format == ArchiveFormat::Rar50) {
        nsRAR50::RewriteDataSize(header, size);
    } else {
        RewritePackSize(header, size);
    }
}

// Writes one item: its header, then as much of its packed data as the source holds. An item
// split over volumes is written whole: the last part's header, which carries the checksum of
// the whole item, without its split marks, then the data of every part in order. An item
// whose data runs short gets its header back with the size it carries, so that the library
// finds the next item right behind it rather than inside its claim. header is the last
// part's, as PartsOf left it.
struct WrittenItem {
    uint64_t dataStart;  // in target
    bool cut;            // its data ran short
};

WrittenItem WriteItem(const CSourceVolumes &volumes, const std::vector<const CItemSpan *> &parts,
                      std::vector<uint8_t> &header, CRebuildTarget &target) {
    const ArchiveFormat format = parts.back()->Format;
    uint64_t claimed = 0;
    for (const CItemSpan *part : parts) claimed += part->FullPackSize;
    if (parts.size() > 1) {
        if (format == ArchiveFormat::Rar50) {
            header = nsRAR50::WholeItemHeader(header, claimed);
        } else {
            MakeWholeItemHeader(header, claimed);
        }
    }
    const uint64_t headerAt = target.Position();
    target.Write(header.data(), header.size());
    uint64_t copied = 0;
    for (const CItemSpan *part : parts) {
        const uint64_t got = target.CopyFrom(*volumes.Volume(part->Volume), part->HeadPos + part->HeadSize, part->FullPackSize);
        copied += got;
        if (got != part->FullPackSize) break;
    }
    if (copied != claimed) {
        ClaimPackedSize(header, format, copied);
        target.SeekTo(headerAt);
        target.Write(header.data(), header.size());
        target.SeekToEnd();
    }
    return {headerAt + header.size(), copied != claimed};
}

// A set joined into one archive is no volume: its main header is written new, solid where
// the options or the set's own main header say so.
// Returns whether the archive's items may be read from two archives, one after the other:
// the archive is not solid, and a RAR 5.0 main header kept points to no quick-open record,
// whose copies of the headers the library would read in place of the headers themselves.
bool WriteStart(CRARFile5 &archive, const CSourceVolumes &volumes, const ScanResult &scan, const std::u16string &sourcePath,
                ArchiveFormat format, std::vector<uint8_t> &buffer, CRebuildTarget &target) {
    const COptions &options = archive.m_Options;
    // Nor is the main header kept where the headers behind it were decrypted: it says they
    // are encrypted.
    const bool keepFound = !options.m_bRecreateMainHead && !volumes.IsSet() && scan.decryptedHeaders.empty();
    if (format == ArchiveFormat::Rar50) {
        target.Write(nsRAR50::kSignature.data(), nsRAR50::kSignature.size());
        nsRAR50::CHead50 found;
        if (scan.mainHead50) {
            ReadHeader(*volumes.Volume(scan.mainHead50->Volume), scan.mainHead50->HeadPos, scan.mainHead50->HeadSize, buffer);
            const bool parsed = nsRAR50::ParseHead(buffer, found) == HEAD_OK;
            if (!parsed) found = {};
            if (keepFound) {
                target.Write(buffer.data(), buffer.size());
                return parsed && !(found.ArchiveFlags & nsRAR50::kArchiveSolid) && !(found.Flags & nsRAR50::kHeadExtra);
            }
        }
        uint64_t flags = 0;
        if (options.m_bRepairVolume && !volumes.IsSet()) flags |= nsRAR50::kArchiveVolume;
        if (options.m_bRepairSolid || (volumes.IsSet() && (found.ArchiveFlags & nsRAR50::kArchiveSolid))) {
            flags |= nsRAR50::kArchiveSolid;
        }
        const auto main = nsRAR50::BuildMainHeader(flags);
        target.Write(main.data(), main.size());
        return !(flags & nsRAR50::kArchiveSolid);
    }
    target.Write(kMarkerBlock.data(), kMarkerBlock.size());
    if (scan.mainHead && keepFound) {
        ReadHeader(*volumes.Volume(0), scan.mainHead->HeadPos, scan.mainHead->HeadSize, buffer);
        target.Write(buffer.data(), buffer.size());
        return !(scan.mainHead->HeadFlags & kMainHeadSolid);
    }
    const bool solid = options.m_bRepairSolid || (volumes.IsSet() && scan.mainHead && (scan.mainHead->HeadFlags & kMainHeadSolid));
    const auto main = BuildMainHeader(MainHeaderFlags(options.m_bRepairVolume && !volumes.IsSet(), solid, sourcePath));
    target.Write(main.data(), main.size());
    return !solid;
}

// Whether the library, reading source from position on, finds the end of the archive right
// there: the source ends, or holds a sound end block that points to no further volume.
bool EndsTheArchive(CFile &source, uint64_t position) {
    const uint64_t length = source.GetLength();
    if (position == length) return true;
    std::vector<uint8_t> block(kEndArcHeadMinSize);
    if (length - position < block.size()) return false;
    source.Seek(static_cast<int64_t>(position), kSeekBegin);
    if (source.Read(block.data(), block.size()) != block.size()) return false;
    const uint16_t size = Le16(block.data() + 5);
    if (block[2] != kEndArcHeadType || (Le16(block.data() + 3) & kEndArcNextVolume) || size < kEndArcHeadMinSize ||
        size > kEndArcHeadMaxSize || length - position < size) {
        return false;
    }
    block.resize(size);
    const size_t rest = size - kEndArcHeadMinSize;
    if (source.Read(block.data() + kEndArcHeadMinSize, rest) != rest) return false;
    return Le16(block.data()) == HeaderCrc(std::span<const uint8_t>(block).subspan(2));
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

RebuiltLayout RebuildArchive(CRARFile5 &archive, const CSourceVolumes &volumes, const ScanResult &scan,
                             const std::u16string &sourcePath, ArchiveFormat format, CRebuildTarget &target,
                             size_t &itemsDone) {
    CCommunicator &comm = *archive.m_pComm;
    std::vector<uint8_t> headerBuffer;
    const bool splittable = WriteStart(archive, volumes, scan, sourcePath, format, headerBuffer, target);

    const size_t count = scan.headers.size();
    RebuiltLayout layout;
    for (size_t i = 0; i < count; ++i) {
        if (scan.headers[i].Format != format) continue;
        if (comm.QueryAbort()) break;
        const std::vector<const CItemSpan *> parts = PartsOf(scan, i, volumes, headerBuffer);
        const ItemTraits traits = TraitsOf(headerBuffer, format);
        layout.solidItems = layout.solidItems || traits.solid;
        layout.unpackedSizes.push_back(traits.unpackedSize);
        target.BeginItem(splittable && !layout.solidItems);
        const WrittenItem written = WriteItem(volumes, parts, headerBuffer, target);
        layout.dataStarts.push_back(written.dataStart);
        if (written.cut && !traits.plain) {
            layout.cutDecodedStarts.push_back(written.dataStart);
            target.KeepWhole();
        }
        // The parts after the first are written with it.
        i = static_cast<size_t>(parts.back() - scan.headers.data());
        itemsDone += parts.size();
        comm.SetProgress(static_cast<uint8_t>(static_cast<double>(itemsDone) * 100.0 / static_cast<double>(count)));
    }
    target.BeginItem(splittable && !layout.solidItems);
    if (format == ArchiveFormat::Rar50) {
        // The library reads a RAR 5.0 archive without its end too, but reports it as damaged.
        const auto end = nsRAR50::BuildEndHeader();
        target.Write(end.data(), end.size());
    } else if (CFile *source = target.Source(); source && !EndsTheArchive(*source, target.Length())) {
        // Where the rebuilt archive ends, a source read in place must end too, or hold an
        // end block, for the library to stop where it would stop in a copy.
        target.LeaveSource();
    }
    return layout;
}

}  // namespace zeko
