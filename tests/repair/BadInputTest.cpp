// Sources a repair must survive: each run ends normally, reports what it must, and leaves
// nothing behind but its output directory.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <set>

#include "RepairHost.h"
#include "TestFiles.h"

using namespace zeko;
using namespace zeko::test;
namespace fs = std::filesystem;

namespace {

// Each test gets its own TempDir, with a "tmp" directory inside it that the repair must leave
// empty after every run.
class BadInput : public ::testing::Test {
protected:
    // The settings point the repair's temporary files into work/tmp, so Repair can see whether
    // anything was left behind.
    void SetUp() override {
        fs::create_directory(work / "tmp");
        settings.tempDir = work / "tmp";
    }

    // Runs the repair and checks that it ended as every run must.
    int32_t Repair(const fs::path &source, RepairHost &host) {
        const int32_t result = host.Run(source, work / "out", settings);
        EXPECT_TRUE(result == 0 || result == 1);
        EXPECT_TRUE(fs::is_empty(work / "tmp")) << "no rebuilt archive is left";
        EXPECT_FALSE(host.log.messages.empty());
        // Whichever way a run ended, the last message it logged must be either a progress message
        // or the item count.
        EXPECT_EQ(host.log.messages.back().code == MSG_PROGRESS || host.log.messages.back().code == MSG_ITEM_COUNT, true);
        for (const auto &entry : fs::directory_iterator(work.Path())) {
            const std::string name = entry.path().filename().string();
            // The fixed name "source" and the source's own file name are both allowed, so a caller
            // may pass a source under any name.
            EXPECT_TRUE(name == "tmp" || name == "out" || name == "source" || name == source.filename().string())
                << "written outside the output directory: " << name;
        }
        return result;
    }

    TempDir work;
    RepairSettings settings;
};

}  // namespace

TEST_F(BadInput, EmptyRandomAndDirectorySources) {
    WriteBytes(work / "source", {});
    RepairHost empty;
    EXPECT_EQ(Repair(work / "source", empty), 0);
    EXPECT_EQ(empty.ItemCount(), 0u);
    // The progress numbers come in three pairs of 0 and 100, with nothing in between.
    EXPECT_EQ(empty.Numbers(MSG_PROGRESS), (std::vector<uint64_t>{0, 100, 0, 100, 0, 100})) << "no progress inside an empty scan";

    // 3 << 20 is 3 MiB of random bytes; the scan is expected to find no header in them.
    WriteBytes(work / "source", RandomBytes(3 << 20, 5));
    RepairHost random;
    EXPECT_EQ(Repair(work / "source", random), 0);
    EXPECT_EQ(random.ItemCount(), 0u);

    fs::remove(work / "source");
    fs::create_directory(work / "source");
    RepairHost directory;
    EXPECT_EQ(Repair(work / "source", directory), 0);
    // A directory given as the source still ends with result 0, with exactly one error text and
    // one error box.
    EXPECT_EQ(directory.Texts(MSG_ERROR),
              std::vector<std::string>{"Error 1: Cannot open the file to be repaired. Access to " + (work / "source").string() + " was denied."});
    EXPECT_EQ(directory.Texts(MSG_ERROR_BOX).size(), 1u);
}

TEST_F(BadInput, ASourceThatVanishesOrShrinksWhileItIsScanned) {
    const auto archive = StoredArchive({PatternItem("a.txt", 4000, 1), PatternItem("b.txt", 4000, 2)});
    Bytes bytes = RandomBytes(1 << 20, 6);
    bytes.insert(bytes.end(), archive.bytes.begin(), archive.bytes.end());

    WriteBytes(work / "source", bytes);
    RepairHost vanishing;
    // When the host is asked question 2, the source is deleted; the callback returns false each
    // time.
    vanishing.log.stop = [&](uint64_t question) {
        if (question == 2) fs::remove(work / "source");
        return false;
    };
    EXPECT_EQ(Repair(work / "source", vanishing), 1) << "the open source stays readable";
    EXPECT_EQ(vanishing.ItemCount(), 2u);

    WriteBytes(work / "source", bytes);
    RepairHost shrinking;
    shrinking.log.stop = [&](uint64_t question) {
        // Cutting the source to 1000 bytes removes the whole archive, which starts after 1 MiB of
        // random bytes, so nothing is found.
        if (question == 2) fs::resize_file(work / "source", 1000);
        return false;
    };
    EXPECT_EQ(Repair(work / "source", shrinking), 0);
    EXPECT_EQ(shrinking.ItemCount(), 0u);
}

TEST_F(BadInput, HostileArchivesEndNormally) {
    ZEKO_REQUIRE_CORPUS(corpus);
    size_t tried = 0;
    for (const auto &entry : fs::directory_iterator(corpus / "hostile")) {
        SCOPED_TRACE(entry.path().filename().string());
        // Each hostile archive starts with no output directory.
        fs::remove_all(work / "out");
        fs::copy_file(entry.path(), work / "source", fs::copy_options::overwrite_existing);
        for (const bool fast : {false, true}) {
            settings.fastScan = fast;
            RepairHost host;
            Repair(work / "source", host);
            // Every run must report an item count, even a count of zero.
            EXPECT_TRUE(host.ItemCount().has_value());
        }
        ++tried;
    }
    // If the hostile directory held no files, this would fail rather than pass.
    EXPECT_GT(tried, 0u);
}
