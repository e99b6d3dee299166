// The readers against archives made by the real archiver: every file header on an
// archive's own block chain must be accepted, with the right name.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "FileEx.h"
#include "RARDefs5.h"
#include "TestFiles.h"

using namespace zeko;
using namespace zeko::nsRARDefs5;
using test::Bytes;

namespace {

// Reads four bytes as little-endian. For example 10 27 00 00 gives 0x2710, which is 10000.
uint32_t Le32(const Bytes &b, size_t at) {
    return uint32_t{b[at]} | uint32_t{b[at + 1]} << 8 | uint32_t{b[at + 2]} << 16 | uint32_t{b[at + 3]} << 24;
}

struct ChainWalk {
    // Normalised through Slashes so they compare with the manifest's item names.
    std::vector<std::string> names;  // of the file headers, '/' as separator
    size_t fileHeaders = 0;
    bool headersEncrypted = false;
};

// Turns backslash separators into slashes, so "dir\\a.txt" becomes "dir/a.txt".
std::string Slashes(std::string name) {
    std::replace(name.begin(), name.end(), '\\', '/');
    return name;
}

// Follows the archive's own chain of blocks and runs the readers on each header.
ChainWalk WalkAndCheck(const std::filesystem::path &path) {
    const Bytes bytes = test::ReadBytes(path);
    // The seven marker bytes the walk looks for. Blocks are read from just after the first match,
    // and a file without a match yields an empty walk and adds no headers.
    static const Bytes marker = {0x52, 0x61, 0x72, 0x21, 0x1A, 0x07, 0x00};
    const auto found = std::search(bytes.begin(), bytes.end(), marker.begin(), marker.end());
    ChainWalk walk;
    if (found == bytes.end()) return walk;

    CFileEx source;
    EXPECT_TRUE(source.Open(test::U16(path), OpenMode::ReadDenyWrite, nullptr));
    // Each block begins with a 7-byte base header. Byte 2 is the type, bytes 3-4 the flags and
    // bytes 5-6 the header size, all little-endian.
    for (size_t pos = found - bytes.begin() + marker.size(); pos + 7 <= bytes.size();) {
        const uint8_t type = bytes[pos + 2];
        const uint16_t flags = bytes[pos + 3] | bytes[pos + 4] << 8;
        const uint16_t size = bytes[pos + 5] | bytes[pos + 6] << 8;
        // A header size below 7 would leave pos unchanged or send it backwards, so the walk stops
        // there. It also stops at a block of type 0x7B.
        if (size < 7 || type == 0x7B) break;
        uint64_t dataSize = 0;
        // With flag 0x8000, a 32-bit data size follows the base header at offset 7. Types 0x74 and
        // 0x7A with flag 0x0100 add a high 32 bits read from offset 32. For example, a low part of
        // 0x1000 and a high part of 1 give 0x100001000.
        if ((flags & 0x8000) && pos + 11 <= bytes.size()) dataSize = Le32(bytes, pos + 7);
        if ((type == 0x74 || type == 0x7A) && (flags & 0x0100) && pos + 36 <= bytes.size())
            dataSize += uint64_t{Le32(bytes, pos + 32)} << 32;

        // The library readers read the same block from the file at pos, so their result is checked
        // against the byte-level parse here.
        source.Seek(static_cast<int64_t>(pos), kSeekBegin);
        if (type == 0x73) {
            if (flags & 0x0080) {  // encrypted headers: nothing behind the main header is readable
                walk.headersEncrypted = true;
                break;
            }
            CMainHead main;
            EXPECT_EQ(ReadMainHead(source, main), HEAD_OK) << path << " main header at " << pos;
        } else if (type == 0x74) {
            CFileHead head;
            EXPECT_EQ(ReadFileHead(head, source), HEAD_OK) << path << " file header at " << pos;
            EXPECT_EQ(head.HeadSize, size);
            EXPECT_EQ(head.HeadPos, pos);
            walk.names.push_back(Slashes(test::U8(head.DisplayName())));
            ++walk.fileHeaders;
        }
        // The next block starts after this block's header and its data.
        pos += size + dataSize;
    }
    return walk;
}

// The files of an archive's volume set: name.partN.rar, or name.rar with name.r00, name.r01...
std::vector<std::filesystem::path> VolumeSet(const std::filesystem::path &dir, const std::string &first) {
    const auto partAt = first.rfind(".part");
    // Archives in the new style end in .rar and contain .part. Any other name is treated as the
    // old style, with the first volume named stem.rar.
    const bool newNaming = partAt != std::string::npos && first.ends_with(".rar");
    const std::string stem = newNaming ? first.substr(0, partAt) : std::filesystem::path(first).stem().string();
    const auto isDigits = [](std::string_view text) {
        return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    std::vector<std::filesystem::path> files;
    for (const auto &entry : std::filesystem::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        // The named first file is always part of the set.
        if (name == first) {
            files.push_back(entry.path());
        } else if (newNaming && name.starts_with(stem + ".part") && name.ends_with(".rar")) {
            // The text between stem.part and .rar must be all digits. For stem x, "x.part12.rar"
            // yields "12".
            if (isDigits(std::string_view(name).substr(stem.size() + 5, name.size() - stem.size() - 9))) files.push_back(entry.path());
        } else if (!newNaming && name.starts_with(stem + ".r") && name.size() == stem.size() + 4 &&
                   isDigits(std::string_view(name).substr(stem.size() + 2))) {
            files.push_back(entry.path());
        }
    }
    return files;
}

}  // namespace

TEST(CorpusHeaders, EveryFileHeaderOnTheChainIsAcceptedWithItsName) {
    ZEKO_REQUIRE_CORPUS(corpus);
    const auto intact = corpus / "intact";

    size_t fileHeaders = 0;
    for (const auto &entry : std::filesystem::directory_iterator(intact)) {
        fileHeaders += WalkAndCheck(entry.path()).fileHeaders;
    }
    // More than 100 file headers across the intact directory show the walk is really following the
    // chains and not stopping early.
    EXPECT_GT(fileHeaders, 100u) << "the walk must reach the corpus's file headers";

    std::map<std::string, std::set<std::string>> namesBySet;
    std::set<std::string> encryptedSets;
    // An archive set can appear in many manifest rows. It is walked only once, the first time,
    // over all its volumes.
    for (const auto &[archive, password, item, size, crc] : test::ReadManifest(corpus)) {
        if (!namesBySet.count(archive)) {
            auto &names = namesBySet[archive];
            for (const auto &file : VolumeSet(intact, archive)) {
                const ChainWalk walk = WalkAndCheck(file);
                names.insert(walk.names.begin(), walk.names.end());
                if (walk.headersEncrypted) encryptedSets.insert(archive);
            }
        }
        // Sets with encrypted headers are only noted, because the walk stopped at their main
        // header.
        if (encryptedSets.count(archive)) continue;  // names are not readable without the password
        EXPECT_TRUE(namesBySet[archive].count(item)) << archive << " lacks " << item;
    }
}
