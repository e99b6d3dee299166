/*
 * Tests a file that serves reads from buffered windows filled through a pluggable read platform.
 * FaultyPlatform sits between CFileEx and the real POSIX reads: it logs each call and fails any
 * call that touches a chosen sector. The fixture writes a 300,000-byte pattern file, opens it, and
 * copies the file's sector size into the platform so both agree on sector boundaries. The tests
 * check that no byte is fetched from the system twice, that two windows are kept, and that
 * unreadable sectors come back as zeros. They also cover end-of-file and seek rules, unsupported
 * operations, writes, and open failures mapped to causes.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <set>
#include <vector>

#include "FileEx.h"
#include "TestFiles.h"

using namespace zeko;
using test::Bytes;

namespace {

// Counts the reads that reach the system and fails those that touch a bad sector.
class FaultyPlatform : public CReadPlatform {
public:
    // One logged system read; got stays -1 when the read was failed on purpose.
    struct Call {
        uint64_t offset;
        size_t count;
        ssize_t got;
    };
    std::vector<Call> calls;
    std::set<uint64_t> badSectors;
    uint32_t sectorSize = 512;

    ssize_t ReadAt(int fd, void *destination, size_t count, uint64_t offset) override {
        calls.push_back({offset, count, -1});
        // The count check keeps a zero-byte read from computing offset - 1 as its last byte, which
        // at offset 0 would wrap to the largest uint64_t. The loop walks every sector the range
        // covers: with 512-byte sectors, offset 1000 and count 100 cover sectors 1 and 2.
        for (uint64_t sector = offset / sectorSize; count && sector <= (offset + count - 1) / sectorSize; ++sector) {
            if (badSectors.count(sector)) {
                std::fill_n(static_cast<uint8_t *>(destination), count, 0xEE);  // junk the caller must not see
                errno = EIO;
                return -1;
            }
        }
        // Only reads that pass the sector check reach the real file, and their result is logged
        // before it is returned.
        return calls.back().got = PosixReadPlatform().ReadAt(fd, destination, count, offset);
    }
};

class FileExTest : public ::testing::Test {
protected:
    void SetUp() override {
        content = test::PatternItem("x", 300000, 7).data;
        path = dir / "source.bin";
        test::WriteBytes(path, content);
    }

    void OpenWith(CFileEx &file) {
        CFileFailure failure;
        ASSERT_TRUE(file.Open(test::U16(path), OpenMode::ReadDenyWrite, &failure));
        // Must run after Open, since the file's sector size is read from the opened file; the
        // platform then judges bad sectors by the same boundaries.
        platform.sectorSize = file.SectorSize();
    }

    test::TempDir dir;
    std::filesystem::path path;
    Bytes content;
    FaultyPlatform platform;
};

}  // namespace

TEST_F(FileExTest, OneByteReadsAtEveryOffsetReadEachByteFromTheSystemOnce) {
    CFileEx file(platform);
    OpenWith(file);
    for (size_t offset = 0; offset < content.size(); ++offset) {
        uint8_t byte = 0;
        ASSERT_EQ(file.Read(&byte, 1), 1u);
        ASSERT_EQ(byte, content[offset]) << "offset " << offset;
    }
    // Each logged call must begin exactly where the previous one ended, and the calls together
    // must deliver the file's size, so every byte came from the system once.
    uint64_t delivered = 0;
    for (size_t i = 0; i < platform.calls.size(); ++i) {
        delivered += platform.calls[i].got;
        if (i > 0) {
            EXPECT_EQ(platform.calls[i].offset, platform.calls[i - 1].offset + platform.calls[i - 1].got)
                << "no byte is read from the system twice";
        }
    }
    EXPECT_EQ(delivered, content.size());
    // Reading exactly up to the end, with no read coming up short, leaves the end-of-file flag
    // clear.
    EXPECT_FALSE(file.IsEOF());
}

TEST_F(FileExTest, ReadAcrossAWindowEndContinuesAndOldWindowStillServes) {
    CFileEx file(platform);
    OpenWith(file);
    uint8_t byte;
    ASSERT_EQ(file.Read(&byte, 1), 1u);  // window A holds 0..65535
    // This 100-byte read starts 36 bytes before the first window's end, so it is served partly
    // from window A and partly from a new window.
    file.Seek(65500, kSeekBegin);
    Bytes buffer(100);
    ASSERT_EQ(file.Read(buffer.data(), buffer.size()), 100u);
    EXPECT_TRUE(std::equal(buffer.begin(), buffer.end(), content.begin() + 65500));
    EXPECT_EQ(file.GetPosition(), 65600u);

    // Any new logged call from here on would break the final count comparison, so the later reads
    // must all come from memory.
    const size_t callsBefore = platform.calls.size();
    EXPECT_GE(platform.calls.back().offset, 65536u) << "the second window starts where the first ends";
    file.Seek(100, kSeekBegin);
    ASSERT_EQ(file.Read(buffer.data(), 50), 50u);
    EXPECT_TRUE(std::equal(buffer.begin(), buffer.begin() + 50, content.begin() + 100));
    // Offset 70,000 lies in the second window and offset 100 in the first, so both windows must
    // still be held.
    file.Seek(70000, kSeekBegin);
    ASSERT_EQ(file.Read(buffer.data(), 50), 50u);
    EXPECT_TRUE(std::equal(buffer.begin(), buffer.begin() + 50, content.begin() + 70000));
    EXPECT_EQ(platform.calls.size(), callsBefore) << "both windows served without the system";
}

TEST_F(FileExTest, LargeUnalignedReadEqualsSingleByteReads) {
    CFileEx bulk(platform);
    OpenWith(bulk);
    bulk.Seek(777, kSeekBegin);
    Bytes whole(200000);
    ASSERT_EQ(bulk.Read(whole.data(), whole.size()), whole.size());

    // Constructed without the logging platform, so its reads do not appear in platform.calls; the
    // byte-by-byte result is the reference for the bulk read.
    CFileEx single;
    OpenWith(single);
    single.Seek(777, kSeekBegin);
    Bytes bytes(200000);
    for (auto &b : bytes) ASSERT_EQ(single.Read(&b, 1), 1u);
    EXPECT_EQ(whole, bytes);
    EXPECT_TRUE(std::equal(whole.begin(), whole.end(), content.begin() + 777));
}

TEST_F(FileExTest, AnUnreadableSectorReadsAsZerosAndReadingGoesOn) {
    CFileEx file(platform);
    OpenWith(file);
    const uint32_t sector = file.SectorSize();
    // The sector holding byte 150,000; with 512-byte sectors that is sector 292, bytes 149,504 to
    // 150,015.
    const uint64_t bad = 150000 / sector;
    platform.badSectors.insert(bad);

    Bytes expected = content;
    std::fill_n(expected.begin() + bad * sector, sector, 0);

    Bytes whole(content.size());
    // The whole-file read must still return every byte, with only the failed sector zeroed and
    // none of the platform's 0xEE filler, and it must not set end-of-file.
    ASSERT_EQ(file.Read(whole.data(), whole.size()), whole.size());
    EXPECT_FALSE(file.IsEOF());
    EXPECT_EQ(whole, expected);

    CFileEx single(platform);
    OpenWith(single);
    // Single-byte reads from 10 bytes before the bad sector to 10 bytes after it cross both of its
    // edges.
    single.Seek(static_cast<int64_t>(bad * sector - 10), kSeekBegin);
    Bytes around(sector + 20);
    for (auto &b : around) ASSERT_EQ(single.Read(&b, 1), 1u);
    EXPECT_TRUE(std::equal(around.begin(), around.end(), expected.begin() + bad * sector - 10));
}

TEST_F(FileExTest, EndOfFileAndSeeks) {
    CFileEx file(platform);
    OpenWith(file);
    uint8_t buffer[16];
    // Seeking 4 back from the end and asking for 16 gets the last 4 bytes; that short read is what
    // sets end-of-file.
    file.Seek(-4, kSeekEnd);
    EXPECT_EQ(file.GetPosition(), content.size() - 4);
    EXPECT_EQ(file.Read(buffer, 16), 4u);
    EXPECT_TRUE(file.IsEOF());
    EXPECT_EQ(file.Read(buffer, 0), 0u);
    EXPECT_TRUE(file.IsEOF()) << "a read of nothing leaves the flag alone";
    EXPECT_EQ(file.Read(buffer, 1), 0u);
    EXPECT_TRUE(file.IsEOF());
    // A zero-length read and a seek that does not move keep the flag, while a seek that moves,
    // even by one byte back, clears it.
    file.Seek(0, kSeekCurrent);
    EXPECT_TRUE(file.IsEOF()) << "a seek that does not move keeps the flag";
    file.Seek(-1, kSeekCurrent);
    EXPECT_FALSE(file.IsEOF());
    EXPECT_EQ(file.Read(buffer, 0), 0u);
    EXPECT_FALSE(file.IsEOF());

    const size_t calls = platform.calls.size();
    // Seeking to 2^40, far past the end, returns the new position without touching the system;
    // only the read there finds nothing and sets end-of-file.
    EXPECT_EQ(file.Seek(int64_t{1} << 40, kSeekBegin), uint64_t{1} << 40);
    EXPECT_EQ(platform.calls.size(), calls) << "a seek reads nothing";
    EXPECT_EQ(file.Read(buffer, 8), 0u);
    EXPECT_TRUE(file.IsEOF());
}

TEST_F(FileExTest, UnsupportedOperationsFail) {
    CFileEx file(platform);
    OpenWith(file);
    std::u16string message;
    try {
        // Duplicate must throw a CEngineFailure whose message is checked; LockRange and
        // UnlockRange must throw the more specific CNotSupportedFailure.
        file.Duplicate();
    } catch (const CEngineFailure &failure) {
        failure.GetErrorMessage(message);
    }
    EXPECT_EQ(test::U8(message), "Attempted an unsupported operation.");
    EXPECT_THROW(file.LockRange(0, 1), CNotSupportedFailure);
    EXPECT_THROW(file.UnlockRange(0, 1), CNotSupportedFailure);
}

TEST_F(FileExTest, WritesPassThroughAtTheLogicalPosition) {
    CFileEx file;
    const auto out = dir / "out.bin";
    ASSERT_TRUE(file.Open(test::U16(out), OpenMode::WriteTruncate, nullptr));
    // Writes go straight to the file at the current position and advance it: writing "Z" at 1 over
    // "abc" leaves "aZc".
    file.Write("abc", 3);
    EXPECT_EQ(file.GetPosition(), 3u);
    file.Seek(1, kSeekBegin);
    file.Write("Z", 1);
    EXPECT_EQ(file.GetPosition(), 2u);
    file.Close();
    EXPECT_EQ(test::ReadBytes(out), (Bytes{'a', 'Z', 'c'}));
}

TEST_F(FileExTest, OpenFailuresCarryCauseAndPath) {
    struct Case {
        std::filesystem::path path;
        FileCause cause;
    };
    const auto fifo = dir / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // A directory and a FIFO both map to AccessDenied, and opening the FIFO must fail at once
    // rather than block for a writer. A path below a regular file maps to BadPath.
    const Case cases[] = {
        {dir / "missing.rar", FileCause::FileNotFound},
        {dir.Path(), FileCause::AccessDenied},
        {fifo, FileCause::AccessDenied},  // and no hang waiting for a writer
        {path / "below-a-file", FileCause::BadPath},
    };
    for (const auto &c : cases) {
        CFileEx file;
        CFileFailure failure;
        EXPECT_FALSE(file.Open(test::U16(c.path), OpenMode::ReadDenyWrite, &failure)) << c.path;
        EXPECT_EQ(failure.Cause(), c.cause) << c.path;
        // The failure carries the path as given, and a failed open leaves the file closed.
        EXPECT_EQ(failure.Path(), test::U16(c.path));
        EXPECT_FALSE(file.IsOpen());
    }
}

TEST_F(FileExTest, AFileHeldOpenForWritingByAnotherProcessIsASharingViolation) {
    // Skipped where the helper reports that file leases are not permitted on this path.
    if (!test::LeasesPermitted(path)) GTEST_SKIP() << "file leases are not permitted here";
    CFileEx file;
    CFileFailure failure;
    {
        test::WriterProcess writer(path);
        ASSERT_TRUE(writer.Holding());
        EXPECT_FALSE(file.Open(test::U16(path), OpenMode::ReadDenyWrite, &failure));
        EXPECT_EQ(failure.Cause(), FileCause::SharingViolation);
    }
    // Once the writer's scope has ended, the same file object opens the path.
    EXPECT_TRUE(file.Open(test::U16(path), OpenMode::ReadDenyWrite, &failure)) << "free again once the writer is gone";
}
