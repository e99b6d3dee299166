// The last stage walks an archive of our own making, but the library that walks it can be
// led astray by what the headers claim; the walk must still end.
#include <gtest/gtest.h>

#include "Communicator.h"
#include "ExtractItems.h"
#include "ItemOutput.h"
#include "MessageLog.h"
#include "RARFile5.h"
#include "RarFixture.h"
#include "TempArchive.h"
#include "TestFiles.h"

using namespace zeko;
using test::Bytes;

TEST(ExtractItems, AClaimThatSendsTheLibraryBackEndsTheWalk) {
    // The second item claims 2^63 bytes and more: read as a signed offset, that takes the
    // library back to an earlier header, and it alternates between the two for ever.
    const test::FixtureItem first = test::PatternItem("first.txt", 60, 1);
    test::FixtureItem second = test::PatternItem("second.txt", 40, 2);
    second.largeSizes = true;
    const uint64_t claim = 0x8000'0000'0000'0010ull;
    Bytes bytes = test::MarkerBlock();
    const Bytes main = test::MainHeader();
    const Bytes firstHeader = test::FileHeader(first);
    const Bytes secondHeader = test::FileHeader(second, &claim);
    for (const Bytes &part : {main, firstHeader, first.data, secondHeader, second.data}) {
        bytes.insert(bytes.end(), part.begin(), part.end());
    }
    const uint64_t firstData = 7 + main.size() + firstHeader.size();
    const uint64_t secondData = firstData + first.data.size() + secondHeader.size();

    test::TempDir out;
    CTempArchive rebuilt;
    CFileFailure failure;
    ASSERT_TRUE(rebuilt.Create(test::U16(out.Path()), failure));
    rebuilt.File().Write(bytes.data(), bytes.size());

    test::MessageLog log;
    constexpr uint64_t kGiveUp = 10000;
    log.stop = [](uint64_t question) { return question >= kGiveUp; };
    CCommunicator comm(&test::MessageLog::Callback, &log);
    CRARFile5 archive(&comm);
    CItemOutput output(test::U16(out / "items"), comm);
    ExtractTally tally;
    RebuiltLayout layout;
    layout.dataStarts = {firstData, secondData};
    ExtractItems(rebuilt, layout, archive, output, tally);
    const uint64_t listed = tally.listed;

    EXPECT_LT(log.abortQuestions, 100u) << "the walk ended by itself";
    EXPECT_GE(listed, 1u);
    EXPECT_LE(listed, 2u) << "each item is listed once at most";
    EXPECT_LE(log.Texts(MSG_ERROR).size(), 1u);
    size_t files = 0;
    for ([[maybe_unused]] const auto &entry : std::filesystem::directory_iterator(out / "items")) ++files;
    EXPECT_EQ(files, listed);
    EXPECT_EQ(test::ReadBytes(out / "items/first.txt"), first.data);
}
