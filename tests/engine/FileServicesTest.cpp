/*
 * Tests CopyData, the system temp directory and temporary archives. MemoryFile stands in for a
 * CFile: it serves reads from a byte vector while logging each requested count, and it appends
 * writes to a separate vector. This lets the tests see exactly how CopyData chunks its reads. The
 * temp tests set TMPDIR for a scope, then check that a temporary archive leaves no name in its
 * directory, is private, and can be reopened through its reader path.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>


#include "File.h"
#include "FileServices.h"
#include "TempArchive.h"
#include "TestFiles.h"

using namespace zeko;
using test::Bytes;

namespace {

// Serves reads from memory and records them; takes writes into memory.
class MemoryFile : public CFile {
public:
    explicit MemoryFile(Bytes content = {}) : content(std::move(content)) {}

    size_t Read(void *buffer, size_t count) override {
        reads.push_back(count);
        // Returns fewer bytes than asked once the content runs out, and 0 at the end; position
        // never passes the content's size.
        const size_t n = std::min(count, content.size() - position);
        std::copy_n(content.begin() + position, n, static_cast<uint8_t *>(buffer));
        position += n;
        return n;
    }
    // Writes land in written only, leaving content and position alone.
    void Write(const void *buffer, size_t count) override {
        const auto *bytes = static_cast<const uint8_t *>(buffer);
        written.insert(written.end(), bytes, bytes + count);
    }

    Bytes content;
    size_t position = 0;
    std::vector<size_t> reads;
    Bytes written;
};

}  // namespace

TEST(CopyData, CopiesInWholeChunksThenTheRest) {
    struct Case {
        size_t sourceSize;
        uint64_t count;
        std::vector<size_t> expectedReads;
        uint64_t expectedCopied;
    };
    // With an 8-byte buffer, a count of 20 is read as 8, 8 and 4. An 11-byte source answers the
    // second read with 3 bytes, and no third read follows. A 16-byte source fills both reads, so
    // the 4-byte read is still asked for, returns 0, and ends the copy at 16.
    const Case cases[] = {
        {100, 0, {}, 0},
        {100, 16, {8, 8}, 16},
        {100, 20, {8, 8, 4}, 20},
        {11, 20, {8, 8}, 11},   // the source ends early: what exists, no padding
        {16, 20, {8, 8, 4}, 16},
    };
    for (const auto &c : cases) {
        MemoryFile source(test::PatternItem("s", c.sourceSize).data);
        MemoryFile target;
        Bytes buffer(8);
        EXPECT_EQ(CopyData(buffer, source, target, c.count), c.expectedCopied);
        EXPECT_EQ(source.reads, c.expectedReads) << "count " << c.count;
        EXPECT_EQ(target.written, Bytes(source.content.begin(), source.content.begin() + c.expectedCopied));
    }
    MemoryFile source(Bytes(10, 1)), target;
    // An empty buffer copies nothing and never reads the source.
    EXPECT_EQ(CopyData({}, source, target, 10), 0u);
    EXPECT_TRUE(source.reads.empty());
}

TEST(TempFiles, SystemTempDirEndsInADelimiter) {
    {
        // A TMPDIR without a trailing slash gets one, one with a slash is kept as is, and an unset
        // TMPDIR falls back to /tmp/.
        test::ScopedEnvironment tmp("TMPDIR", "/var/tmp/x");
        EXPECT_EQ(test::U8(GetSystemTempDir()), "/var/tmp/x/");
    }
    {
        test::ScopedEnvironment tmp("TMPDIR", "/var/tmp/y/");
        EXPECT_EQ(test::U8(GetSystemTempDir()), "/var/tmp/y/");
    }
    {
        test::ScopedEnvironment tmp("TMPDIR", nullptr);
        EXPECT_EQ(test::U8(GetSystemTempDir()), "/tmp/");
    }
}

TEST(TempArchive, IsUnnamedPrivateAndReadableByPath) {
    test::TempDir dir;
    CTempArchive archive;
    CFileFailure failure;
    ASSERT_TRUE(archive.Create(test::U16(dir.Path()), failure));
    EXPECT_TRUE(archive.IsUnnamed()) << "this machine's file systems can make unnamed files";
    // The directory must stay empty after Create, so there is no entry that could be left behind.
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path())) << "nothing to leave behind, even if the process is killed";
    archive.File().Write("Rar!", 4);

    struct stat info {};
    ASSERT_EQ(fstat(archive.File().Handle(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u) << "nobody else may read the rebuilt archive";
    // What was written through the handle must be readable by opening ReaderPath as an ordinary
    // path.
    EXPECT_EQ(test::ReadBytes(test::U8(archive.ReaderPath())), (Bytes{'R', 'a', 'r', '!'}))
        << "another reader opens it by its path";

    test::TempDir system;
    test::ScopedEnvironment tmp("TMPDIR", system.Path().c_str());
    CTempArchive inSystemDir;
    ASSERT_TRUE(inSystemDir.Create(u"", failure));
    ASSERT_EQ(fstat(inSystemDir.File().Handle(), &info), 0);
    struct stat systemInfo {};
    ASSERT_EQ(stat(system.Path().c_str(), &systemInfo), 0);
    // Only the device is compared, so this confirms the archive lives on TMPDIR's file system, not
    // that it sits in that exact directory.
    EXPECT_EQ(info.st_dev, systemInfo.st_dev) << "an empty directory means $TMPDIR";
}

TEST(TempArchive, ADirectoryThatCannotTakeItIsAFailure) {
    test::TempDir dir;
    test::WriteBytes(dir / "plain", {1});
    struct Case {
        std::filesystem::path where;
        FileCause cause;
    };
    for (const Case &c : {Case{dir / "missing", FileCause::FileNotFound}, Case{dir / "plain", FileCause::BadPath}}) {
        CTempArchive archive;
        CFileFailure failure;
        EXPECT_FALSE(archive.Create(test::U16(c.where), failure)) << c.where;
        EXPECT_EQ(failure.Cause(), c.cause) << c.where;
        // The failure's path is the directory with a slash appended.
        EXPECT_EQ(test::U8(failure.Path()), c.where.string() + "/");
    }
}

TEST(TempFiles, WritingByPathNeverFollowsALink) {
    test::TempDir dir;
    const auto victim = dir / "victim";
    test::WriteBytes(victim, {'k', 'e', 'e', 'p'});
    const auto link = dir / "link";
    std::filesystem::create_symlink(victim, link);
    CFile file;
    CFileFailure failure;
    // Opening a symlink for truncating writes must fail, and rereading the victim proves its
    // target was not truncated.
    EXPECT_FALSE(file.Open(test::U16(link), OpenMode::WriteTruncate, &failure));
    EXPECT_EQ(test::ReadBytes(victim), (Bytes{'k', 'e', 'e', 'p'}));
}
