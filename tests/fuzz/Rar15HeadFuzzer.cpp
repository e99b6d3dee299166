// The RAR 1.5-4.x header readers at an arbitrary offset of arbitrary bytes: the first two
// input bytes choose the offset, the rest is the source. The file reader and the in-memory
// reader must agree, and a header both accept must survive the rewrites the rebuild makes.
#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

#include "FileEx.h"
#include "FuzzCheck.h"
#include "FuzzWorkspace.h"
#include "RARDefs5.h"
#include "Utf.h"

using namespace zeko;
using namespace zeko::nsRARDefs5;

namespace {

void CheckRewrites(std::span<const uint8_t> header, const CFileHead &head) {
    const SplitFlags split = FileHeadSplitFlags(header);
    ZEKO_FUZZ_CHECK(split.before == ((head.HeadFlags & kFileHeadSplitBefore) != 0));
    ZEKO_FUZZ_CHECK(!FileHeadRawName(header).empty());

    std::vector<uint8_t> smaller(header.begin(), header.end());
    RewritePackSize(smaller, head.FullPackSize / 2);
    CFileHead reread;
    ZEKO_FUZZ_CHECK(ParseFileHead(smaller, reread) == HEAD_OK);
    ZEKO_FUZZ_CHECK(reread.FullPackSize == head.FullPackSize / 2);

    std::vector<uint8_t> whole(header.begin(), header.end());
    MakeWholeItemHeader(whole, head.FullPackSize);
    ZEKO_FUZZ_CHECK(ParseFileHead(whole, reread) == HEAD_OK);
    ZEKO_FUZZ_CHECK(reread.FullPackSize == head.FullPackSize);
    ZEKO_FUZZ_CHECK(!(reread.HeadFlags & (kFileHeadSplitBefore | kFileHeadSplitAfter)));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 2) return 0;
    const std::span<const uint8_t> source(data + 2, size - 2);
    const size_t offset = (data[0] | data[1] << 8) % (source.size() + 1);
    const std::span<const uint8_t> here = source.subspan(offset);

    // The name decoder on its own, with the whole capacity and with a small one.
    const auto zero = std::find(here.begin(), here.end(), 0);
    const auto encoded = zero == here.end() ? std::span<const uint8_t>() : here.subspan(zero - here.begin() + 1);
    ZEKO_FUZZ_CHECK(DecodeUnicodeName(here, encoded).size() < kUnicodeNameCapacity);
    ZEKO_FUZZ_CHECK(DecodeUnicodeName(here, encoded, 1 + data[0] % 16).size() <= data[0] % 16u);

    CFileHead parsed;
    const HeadResult parseResult = ParseFileHead(here, parsed);
    ZEKO_FUZZ_CHECK(parseResult != HEAD_OK || parsed.HeadSize <= here.size());

    const auto path = fuzz::WriteInput("source.rar", source.data(), source.size());
    CFileEx file;
    ZEKO_FUZZ_CHECK(file.Open(Utf8ToUtf16(path.string()), OpenMode::ReadDenyWrite, nullptr));
    file.Seek(static_cast<int64_t>(offset), kSeekBegin);
    CMainHead main;
    if (ReadMainHead(file, main) == HEAD_OK) ZEKO_FUZZ_CHECK(main.HeadPos == offset);

    file.Seek(static_cast<int64_t>(offset), kSeekBegin);
    CFileHead read;
    const HeadResult readResult = ReadFileHead(read, file);
    ZEKO_FUZZ_CHECK(readResult == parseResult);
    if (readResult == HEAD_OK) {
        ZEKO_FUZZ_CHECK(read.HeadPos == offset);
        ZEKO_FUZZ_CHECK(file.GetPosition() == offset + read.HeadSize);
        ZEKO_FUZZ_CHECK(read.FullPackSize == parsed.FullPackSize && read.DisplayName() == parsed.DisplayName());
        CheckRewrites(here.first(read.HeadSize), read);
    }
    return 0;
}
