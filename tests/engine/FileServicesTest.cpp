#include <gtest/gtest.h>
#include <sys/stat.h>


#include "File.h"
#include "FileServices.h"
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
        const size_t n = std::min(count, content.size() - position);
        std::copy_n(content.begin() + position, n, static_cast<uint8_t *>(buffer));
        position += n;
        return n;
    }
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
    EXPECT_EQ(CopyData({}, source, target, 10), 0u);
    EXPECT_TRUE(source.reads.empty());
}

TEST(TempFiles, SystemTempDirEndsInADelimiter) {
    {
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

TEST(TempFiles, NamesAreClaimedExclusivelyInTheChosenDirectory) {
    test::TempDir dir;
    const std::filesystem::path a = test::U8(MakeTempFileName(test::U16(dir.Path())));
    const std::filesystem::path b = test::U8(MakeTempFileName(test::U16(dir.Path().string() + "/")));
    EXPECT_NE(a, b);
    for (const auto &p : {a, b}) {
        EXPECT_EQ(p.parent_path(), dir.Path());
        EXPECT_TRUE(p.filename().string().starts_with("ZEKO")) << p;
        struct stat info {};
        ASSERT_EQ(lstat(p.c_str(), &info), 0) << "the name is claimed by an existing file";
        EXPECT_TRUE(S_ISREG(info.st_mode));
        EXPECT_EQ(info.st_size, 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u) << "nobody else may read the rebuilt archive";
    }

    test::TempDir system;
    test::ScopedEnvironment tmp("TMPDIR", system.Path().c_str());
    const std::filesystem::path c = test::U8(MakeTempFileName(u""));
    EXPECT_EQ(c.parent_path(), system.Path());
    EXPECT_TRUE(std::filesystem::exists(c));
}

TEST(TempFiles, AMissingDirectoryGivesANameButNoFile) {
    test::TempDir dir;
    const std::filesystem::path p = test::U8(MakeTempFileName(test::U16(dir / "missing")));
    EXPECT_EQ(p.parent_path(), dir / "missing");
    EXPECT_FALSE(std::filesystem::exists(p));
    CFile file;
    CFileFailure failure;
    EXPECT_FALSE(file.Open(test::U16(p), OpenMode::WriteTruncate, &failure));
    EXPECT_EQ(failure.Cause(), FileCause::FileNotFound);
}

TEST(TempFiles, TheRebuildOpensTheClaimedFileButNeverALink) {
    test::TempDir dir;
    const std::u16string claimed = MakeTempFileName(test::U16(dir.Path()));
    CFile file;
    ASSERT_TRUE(file.Open(claimed, OpenMode::WriteTruncate, nullptr));
    file.Write("data", 4);
    file.Close();
    EXPECT_EQ(std::filesystem::file_size(test::U8(claimed)), 4u);

    const auto victim = dir / "victim";
    test::WriteBytes(victim, {'k', 'e', 'e', 'p'});
    const auto link = dir / "link";
    std::filesystem::create_symlink(victim, link);
    CFileFailure failure;
    EXPECT_FALSE(file.Open(test::U16(link), OpenMode::WriteTruncate, &failure));
    EXPECT_EQ(test::ReadBytes(victim), (Bytes{'k', 'e', 'e', 'p'}));
}
