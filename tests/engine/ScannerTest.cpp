/*
 * Tests ScanArchive, mostly against ReferenceScan, a plain scan that tries the older-format
 * parsers and the RAR 5.0 parser at every offset in turn. RunScan runs either one on a temporary
 * copy of the bytes and keeps the found header offsets, the main header offset and every logged
 * message. Built sources lead both scans over random bytes, bytes dense with header-like values,
 * archives of both formats, nested archives and cut ends. The scanner must match the reference
 * message for message, fast and normal, alone and with look-ahead helpers. Its candidate test must
 * find the same offsets at every vector width.
 */
#include <gtest/gtest.h>

#include <random>

#include "CandidateTest.h"
#include "Communicator.h"
#include "EngineTexts.h"
#include "FileEx.h"
#include "MessageLog.h"
#include "RAR50Defs.h"
#include "Rar5Fixture.h"
#include "RarFixture.h"
#include "Scanner.h"
#include "TestFiles.h"

using namespace zeko;
using namespace zeko::nsRARDefs5;
using test::Bytes;

namespace {

// The scan as it reads when every offset is handled one by one: the reference the
// scanner's shortcuts must agree with, message for message.
void ReferenceScan(CFileEx &source, CCommunicator &comm, bool fastScan, ScanResult &result) {
    // Each loop pass parses from one start offset, rewinding to it before every parser, since each
    // read moves the position.
    source.Seek(0, kSeekBegin);
    const uint64_t length = source.GetLength();
    CFileHead head;
    nsRAR50::CHead50 head50;
    uint64_t cacheEnd = 0;
    for (;;) {
        if (comm.QueryAbort()) break;
        const uint64_t start = source.GetPosition();
        CMainHead main;
        const HeadResult mainResult = ReadMainHead(source, main);
        source.Seek(static_cast<int64_t>(start), kSeekBegin);
        const HeadResult fileResult = ReadFileHead(head, source);
        source.Seek(static_cast<int64_t>(start), kSeekBegin);
        HeadResult result50 = nsRAR50::ReadHead(source, head50);
        // A RAR 5.0 header counts here only as a file or service header.
        if (result50 == HEAD_OK && head50.Type != nsRAR50::kFileHead && head50.Type != nsRAR50::kServiceHead) result50 = HEAD_BAD;
        uint8_t signature[8];
        source.Seek(static_cast<int64_t>(start), kSeekBegin);
        // After an 8-byte signature, the header behind it is read. The first encryption header is
        // kept. A RAR 5.0 main header is kept only if none is yet, and only while no RAR 5.0 item
        // has been found; its span starts past the signature.
        if (source.Read(signature, sizeof signature) == sizeof signature && nsRAR50::IsSignature(signature)) {
            nsRAR50::CHead50 behind;
            if (nsRAR50::ReadHead(source, behind) == HEAD_OK) {
                if (behind.Type == nsRAR50::kEncryptionHead && !result.encryption50) result.encryption50 = behind;
                if (behind.Type == nsRAR50::kMainHead && !result.mainHead50 && !result.Holds(ArchiveFormat::Rar50))
                    result.mainHead50 = CItemSpan{start + 8, 0, behind.HeadSize, ArchiveFormat::Rar50};
            }
        }
        // The scan ends only when all three parsers run out of bytes, so a short read by one of
        // them alone does not stop it.
        if (mainResult == HEAD_SHORT && fileResult == HEAD_SHORT && result50 == HEAD_SHORT) break;
        // A main header is kept only if it is the first one and comes before any item.
        if (mainResult == HEAD_OK && result.headers.empty() && !result.mainHead)
            result.mainHead = std::make_unique<CMainHead>(main);
        uint64_t next = start + 1;
        // An older-format file header wins over a RAR 5.0 reading of the same offset.
        if (fileResult == HEAD_OK) {
            AddFoundItem(comm, result, head.FileNameW.empty() ? head.FileName : head.FileNameW, head.FullPackSize, head.FullUnpSize,
                   {head.HeadPos, head.FullPackSize, head.HeadSize, ArchiveFormat::Rar15});
            next = start + head.HeadSize + head.FullPackSize;
        } else if (result50 == HEAD_OK) {
            const uint64_t end = start + head50.HeadSize + head50.DataSize;
            if (head50.Type == nsRAR50::kServiceHead) {
                // A service header named QO marks a range whose file headers are skipped as items,
                // which is what the quick-open test relies on.
                if (head50.Name == u"QO") cacheEnd = std::max(cacheEnd, end);
                next = end;
            } else if (head50.Type == nsRAR50::kFileHead && start >= cacheEnd) {
                AddFoundItem(comm, result, head50.Name, head50.DataSize, head50.UnpSize,
                       {start, head50.DataSize, head50.HeadSize, ArchiveFormat::Rar50});
                next = end;
            }
        }
        // Normal scans always step one byte; fast scans jump past the header and its data, but
        // only forward.
        source.Seek(static_cast<int64_t>(fastScan && next > start ? next : start + 1), kSeekBegin);
        // A zero-length source gets no progress inside the loop, so its only message is the final
        // 100.
        if (length != 0) comm.SetProgress(ScanPercent(source.GetPosition(), length));
    }
    comm.SetProgress(100);
}

struct ScanRun {
    std::vector<uint64_t> headerOffsets;
    std::optional<uint64_t> mainOffset;
    std::vector<test::LoggedMessage> messages;
};

// Reference and real scan get the same source and communicator setup, so their messages can be
// compared one to one.
ScanRun RunScan(const Bytes &bytes, bool fastScan, bool reference, ScanLookAhead lookAhead = {}) {
    test::TempDir dir;
    test::WriteBytes(dir / "source", bytes);
    CFileEx source;
    EXPECT_TRUE(source.Open(test::U16(dir / "source"), OpenMode::ReadDenyWrite, nullptr));
    test::MessageLog log;
    CCommunicator comm(&test::MessageLog::Callback, &log);
    ScanResult result;
    reference ? ReferenceScan(source, comm, fastScan, result) : ScanArchive(source, comm, fastScan, result, {}, lookAhead);
    ScanRun run;
    for (const auto &h : result.headers) run.headerOffsets.push_back(h.HeadPos);
    if (result.mainHead) run.mainOffset = result.mainHead->HeadPos;
    run.messages = log.messages;
    // Every run requires the item count to equal the number of headers kept.
    EXPECT_EQ(result.itemCount, result.headers.size());
    return run;
}

Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const auto &p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Random bytes rich in 0x73 and 0x74, with archives planted among them.
Bytes Minefield(size_t size, uint32_t seed) {
    Bytes bytes = test::RandomBytes(size, seed);
    std::mt19937 random(seed + 1);
    for (auto &b : bytes) {
        // About one byte in 16 becomes 0x73 or 0x74, values that read as older-format block types.
        if (random() % 16 == 0) b = random() % 2 ? 0x73 : 0x74;
    }
    const auto archive = test::StoredArchive({test::PatternItem("a.txt", 300, seed), test::PatternItem("b/c.bin", 5000, seed + 2)});
    // Too small to hold the planted copies and the 40-byte margin, e.g. the 150-byte case, which
    // stays random.
    if (size < 2 * archive.bytes.size() + 40) return bytes;
    // Three copies: at a seventh, at the middle and 40 bytes before the end.
    for (size_t at : {size / 7, size / 2, size - archive.bytes.size() - 40}) {
        std::copy(archive.bytes.begin(), archive.bytes.end(), bytes.begin() + at);
    }
    return bytes;
}

// Random bytes sown with RAR 5.0 types behind plausible sizes, with an archive here and there.
Bytes Minefield50(size_t size, uint32_t seed) {
    Bytes bytes = test::RandomBytes(size, seed);
    std::mt19937 random(seed);
    // Sizes of one to three bytes, a three-byte one ending in 0 to 4.
    for (size_t at = 0; at + 10 < size; at += 1 + random() % 24) {
        const size_t sizeLength = 1 + random() % 3;
        // Every byte of the size but the last has its high bit set, so it reads as continuing.
        for (size_t k = 0; k + 1 < sizeLength; ++k) bytes[at + 4 + k] = static_cast<uint8_t>(0x80 | random());
        bytes[at + 3 + sizeLength] = static_cast<uint8_t>(sizeLength == 3 ? random() % 5 : random() % 0x80);
        bytes[at + 4 + sizeLength] = static_cast<uint8_t>(2 + random() % 2);
        bytes[at + 5 + sizeLength] = static_cast<uint8_t>(random() % 4);
    }
    const auto archive = test::Rar5StoredArchive({{"m.txt", test::RandomBytes(500, seed)}, {"n.txt", {}}});
    for (size_t at : {size / 5, size / 2}) std::copy(archive.bytes.begin(), archive.bytes.end(), bytes.begin() + at);
    // Sound headers of two- and three-byte sizes that run past the end, which pass.
    const Bytes header = test::Rar5FileHeader({"run.bin", test::RandomBytes(10, seed)});
    // 1000 takes two bytes as a size and 50000 three. Each header starts half its claimed size
    // before the end, so the claim runs past it.
    for (const uint64_t headerSize : {1000, 50000}) {
        const Bytes size = test::Vint(headerSize);
        Bytes grown(header.begin(), header.begin() + 4);  // its size took one byte
        grown.insert(grown.end(), size.begin(), size.end());
        // Skips the old one-byte size at index 4, so the grown header holds the same fields behind
        // a longer size.
        grown.insert(grown.end(), header.begin() + 5, header.end());
        std::copy(grown.begin(), grown.end(), bytes.end() - static_cast<ptrdiff_t>(headerSize / 2));
    }
    return bytes;
}

}  // namespace

TEST(Scanner, RAR50HeadersWhoseCrcLooksLikeAnOldBlockType) {
    // The third byte of a RAR 5.0 header is part of its CRC; where it reads as a RAR
    // 1.5-4.x block type (a signature's 0x72, or 0x73, 0x74), the header must still be found.
    for (const uint8_t type : {uint8_t{0x72}, uint8_t{0x73}, uint8_t{0x74}}) {
        test::Rar5Item item{"", test::RandomBytes(100, 7)};
        // Tries names until the header's third byte, part of its CRC, happens to equal the wanted
        // type; the loop has no other exit.
        for (int n = 0;; ++n) {
            item.name = "item" + std::to_string(n) + ".bin";
            if (test::Rar5FileHeader(item)[2] == type) break;
        }
        const auto archive = test::Rar5StoredArchive({item});
        EXPECT_EQ(RunScan(archive.bytes, false, false).headerOffsets, std::vector<uint64_t>{archive.headerOffsets[0]})
            << "third byte " << int{type};
    }
}

TEST(Scanner, QuickOpenCopiesOfHeadersAreNoItems) {
    const std::vector<test::Rar5Item> items = {{"a.txt", test::RandomBytes(300, 1)}, {"b.txt", test::RandomBytes(200, 2)}};
    // With the quick-open cache the headers appear twice, yet both modes must list each item once.
    const auto archive = test::Rar5StoredArchive(items, {true, true});
    for (const bool fast : {false, true}) {
        EXPECT_EQ(RunScan(archive.bytes, fast, false).headerOffsets,
                  (std::vector<uint64_t>{archive.headerOffsets[0], archive.headerOffsets[1]}))
            << (fast ? "fast" : "normal");
    }
}

TEST(Scanner, AgreesWithTheOffsetByOffsetScan) {
    const auto withNested = test::ArchiveInsideAnItem().outer;
    const std::vector<test::Rar5Item> rar5Items = {{"a.txt", test::RandomBytes(300, 1)}, {"dir", {}, true},
                                                   {"dir/b.bin", test::RandomBytes(70000, 2)}};
    const auto rar5 = test::Rar5StoredArchive(rar5Items);
    test::FixtureItem holder = test::PatternItem("inner.rar", 0);
    holder.data = rar5.bytes;
    const Bytes bothFormats = test::StoredArchive({test::PatternItem("x", 100), holder}).bytes;

    struct Case {
        const char *what;
        Bytes bytes;
    };
    const Case cases[] = {
        {"empty", {}},
        {"twelve bytes", Bytes(12, 0x74)},
        {"thirty bytes of header types", Bytes(30, 0x73)},
        {"a plain archive", test::StoredArchive({test::PatternItem("x", 10), test::PatternItem("y", 0)}).bytes},
        {"an archive inside an item", withNested.bytes},
        {"a minefield of 70 KB", Minefield(70000, 1)},
        {"a minefield of 300 KB", Minefield(300000, 2)},
        {"a minefield of 150 bytes", Minefield(150, 3)},
        {"random 200 KB", test::RandomBytes(200000, 4)},
        {"zeros", Bytes(140000, 0)},
        {"the end cut into the last header", Bytes(withNested.bytes.begin(), withNested.bytes.begin() + withNested.headerOffsets[2] + 20)},
        {"a RAR 5.0 archive", rar5.bytes},
        {"a RAR 5.0 archive with its quick-open cache", test::Rar5StoredArchive(rar5Items, {true, true}).bytes},
        {"a RAR 5.0 minefield", Minefield50(300000, 5)},
        {"both formats, one inside the other", bothFormats},
    };
    // Alone, and with helpers listing candidates ahead in chunks small enough that headers
    // straddle them and that the minefields' chunks hold too many candidates to list.
    const std::pair<const char *, ScanLookAhead> ways[] = {
        {"alone", {ScanLookAhead::Mode::Off, {}}},
        {"two helpers, chunks of 4 KiB", {ScanLookAhead::Mode::Given, {2, 4096}}},
        {"three helpers, chunks of 64 KiB + 3", {ScanLookAhead::Mode::Given, {3, 65539}}},
    };
    for (const auto &c : cases) {
        for (const bool fast : {false, true}) {
            // One reference run per mode serves as the expectation for all three ways of running
            // the scanner.
            const ScanRun expected = RunScan(c.bytes, fast, true);
            for (const auto &[way, lookAhead] : ways) {
                const ScanRun actual = RunScan(c.bytes, fast, false, lookAhead);
                EXPECT_EQ(actual.headerOffsets, expected.headerOffsets) << c.what << (fast ? ", fast, " : ", ") << way;
                EXPECT_EQ(actual.mainOffset, expected.mainOffset) << c.what << ", " << way;
                // Messages include progress, so the scanner must also report the same percentages
                // in the same order.
                EXPECT_TRUE(actual.messages == expected.messages) << c.what << (fast ? ", fast, " : ", ") << way << ": messages differ";
            }
        }
    }
}

TEST(Scanner, FindsWhatASpoiledSourceStillHolds) {
    const auto archive = test::StoredArchive({test::PatternItem("one", 200), test::PatternItem("two", 300), test::PatternItem("three", 400)});
    Bytes damaged = archive.bytes;
    std::fill(damaged.begin(), damaged.begin() + 20, 0);  // marker and main header
    damaged[archive.headerOffsets[1] + 10] ^= 0xFF;        // the second header
    const ScanRun run = RunScan(damaged, false, false);
    // The first and third headers are still found; the damaged second one is not.
    EXPECT_EQ(run.headerOffsets, (std::vector<uint64_t>{archive.headerOffsets[0], archive.headerOffsets[2]}));
    EXPECT_FALSE(run.mainOffset);
}

TEST(Scanner, KeepsOnlyTheFirstMainHeaderBeforeTheFirstItem) {
    const Bytes main = test::MainHeader(0x0008);
    const auto archive = test::StoredArchive({test::PatternItem("one", 50)});
    const Bytes source = Concat({main, main, Bytes(archive.bytes.begin() + 20, archive.bytes.end()), main, Bytes(3, 0)});
    const ScanRun run = RunScan(source, false, false);
    // Of the three main headers only the first, at offset 0, is kept; the one after the item is
    // ignored.
    EXPECT_EQ(run.mainOffset, 0u);
    ASSERT_EQ(run.headerOffsets.size(), 1u);

    const Bytes late = Concat({Bytes(archive.bytes.begin() + 20, archive.bytes.end()), main, Bytes(3, 0)});
    EXPECT_FALSE(RunScan(late, false, false).mainOffset) << "a main header after the first item is ignored";
}

TEST(Scanner, FastScanSkipsPackedDataAndNormalScanDoesNot) {
    const auto [archive, inner] = test::ArchiveInsideAnItem();
    // The nested header's offset is the holding item's data offset plus the header's offset inside
    // the inner archive.
    const uint64_t innerHeader = archive.dataOffsets[1] + inner.headerOffsets[0];

    EXPECT_EQ(RunScan(archive.bytes, false, false).headerOffsets,
              (std::vector<uint64_t>{archive.headerOffsets[0], archive.headerOffsets[1], innerHeader, archive.headerOffsets[2]}));
    EXPECT_EQ(RunScan(archive.bytes, true, false).headerOffsets,
              (std::vector<uint64_t>{archive.headerOffsets[0], archive.headerOffsets[1], archive.headerOffsets[2]}));
}

TEST(Scanner, ProgressAndLogLines) {
    const auto archive = test::StoredArchive({test::PatternItem("docs/a.txt", 1000)});
    const ScanRun run = RunScan(archive.bytes, false, false);
    std::vector<std::string> logs;
    std::vector<uint64_t> progress;
    for (const auto &m : run.messages) {
        if (m.code == MSG_LOG) logs.push_back(test::U8(m.text));
        if (m.code == MSG_PROGRESS) progress.push_back(m.number);
    }
    EXPECT_EQ(logs, (std::vector<std::string>{"-", "Start processing file (No.1) ...", "Collect detailed information ...",
                                              "File Name: docs/a.txt", "Compressed Size: 1000 bytes",
                                              "Uncompressed Size: 1000 bytes", "Finish processing file (No.1).", "-"}));
    // Progress starts at 0, rises strictly, passes through at least 99 values and ends at 100.
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.front(), 0u);
    for (size_t i = 1; i < progress.size(); ++i) EXPECT_GT(progress[i], progress[i - 1]);
    EXPECT_GE(progress.size(), 99u) << "every percent on the way";
    EXPECT_EQ(progress.back(), 100u);

    EXPECT_TRUE(RunScan({}, false, false).messages == (std::vector<test::LoggedMessage>{{MSG_PROGRESS, u"", 100}}))
        << "an empty source reports no progress during the scan";
}

TEST(Scanner, AFastJumpPastTheEndShowsAHundred) {
    test::FixtureItem item = test::PatternItem("big", 100);
    // A 1 MiB claim on 100 bytes, so a fast jump lands far past the end of the source.
    const uint64_t claimed = 1u << 20;
    const Bytes source = Concat({Bytes(50, 0x11), test::FileHeader(item, &claimed), item.data});
    const ScanRun run = RunScan(source, true, false);
    ASSERT_EQ(run.headerOffsets, (std::vector<uint64_t>{50}));
    for (const auto &m : run.messages) {
        if (m.code == MSG_PROGRESS) {
            EXPECT_LE(m.number, 100u);
        }
    }
}

TEST(Scanner, AStopEndsTheScanWithWhatWasFound) {
    const auto archive = test::StoredArchive({test::PatternItem("one", 100), test::PatternItem("two", 100)});
    test::TempDir dir;
    test::WriteBytes(dir / "source", archive.bytes);
    CFileEx source;
    ASSERT_TRUE(source.Open(test::U16(dir / "source"), OpenMode::ReadDenyWrite, nullptr));
    test::MessageLog log;
    // The stop check is true as soon as any log line exists, so the scan stops after logging the
    // first item.
    log.stop = [&](uint64_t) { return !log.Texts(MSG_LOG).empty(); };  // stop once an item is logged
    CCommunicator comm(&test::MessageLog::Callback, &log);
    ScanResult result;
    ScanArchive(source, comm, false, result);
    ASSERT_EQ(result.headers.size(), 1u);
    EXPECT_EQ(result.headers[0].HeadPos, archive.headerOffsets[0]);
    // Even a stopped scan reports 100 at the end.
    EXPECT_EQ(log.Progress().back(), 100u);
}

TEST(Scanner, TheCandidateTestFindsTheSameOffsetsOnEveryVectorWidth) {
    // Headers of both formats at every alignment to the vectors, among bytes that look like
    // them; random bytes hold nearly no candidate.
    std::vector<test::FixtureItem> items;
    std::vector<test::Rar5Item> items5;
    // Items of growing sizes shift later headers across every alignment to the vectors.
    for (uint32_t i = 0; i < 70; ++i) {
        items.push_back(test::PatternItem("item" + std::to_string(i), i * 3, i));
        items5.push_back({"item" + std::to_string(i), test::RandomBytes(i * 5, i)});
    }
    const Bytes sources[] = {Minefield(200000, 11), Minefield50(200000, 12), test::RandomBytes(300000, 13),
                             test::StoredArchive(items).bytes, test::Rar5StoredArchive(items5).bytes};
    size_t candidates = 0;
    for (const Bytes &bytes : sources) {
        const auto offsets = [&](CCandidateTest::Vectors vectors) {
            CCandidateTest test(vectors);
            std::vector<size_t> found;
            // The last start offset with kSettledBytes still ahead.
            const size_t limit = bytes.size() - kSettledBytes + 1;
            for (size_t at = 0; at < limit;) {
                // FindFirst gives the distance to the next candidate; when there is none, the
                // distance carries at to the limit or beyond and the loop ends.
                at += test.FindFirst(std::span(bytes).subspan(at), limit - at);
                if (at < limit) found.push_back(at++);
            }
            return found;
        };
        const auto scalar = offsets(CCandidateTest::Vectors::None);
        EXPECT_EQ(offsets(CCandidateTest::Vectors::Narrow), scalar);
        EXPECT_EQ(offsets(CCandidateTest::Vectors::Wide), scalar);
        EXPECT_EQ(offsets(CCandidateTest::Vectors::Widest), scalar);
        candidates += scalar.size();
    }
    // More than 140 candidates in all, so the equal lists cannot all be empty.
    EXPECT_GT(candidates, 140u);
}
