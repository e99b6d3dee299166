// The RAR 5.0 header reader at an arbitrary offset of arbitrary bytes: the first two input
// bytes choose the offset, the rest is the source. The file reader and the in-memory reader
// must agree, and a file or service header they accept must survive the rewrites the
// rebuild makes.
#include <cstdint>
#include <span>
#include <vector>

#include "FileEx.h"
#include "FuzzCheck.h"
#include "FuzzWorkspace.h"
#include "RAR50Defs.h"
#include "Utf.h"

using namespace zeko;
using namespace zeko::nsRAR50;
using nsRARDefs5::HEAD_OK;
using nsRARDefs5::HEAD_SHORT;

namespace {

void CheckRewrites(std::span<const uint8_t> header, const CHead50 &head) {
    std::vector<uint8_t> smaller(header.begin(), header.end());
    RewriteDataSize(smaller, head.DataSize / 2);
    CHead50 reread;
    ZEKO_FUZZ_CHECK(ParseHead(smaller, reread) == HEAD_OK);
    ZEKO_FUZZ_CHECK(reread.DataSize == head.DataSize / 2);

    const std::vector<uint8_t> whole = WholeItemHeader(header, head.DataSize);
    ZEKO_FUZZ_CHECK(ParseHead(whole, reread) == HEAD_OK);
    ZEKO_FUZZ_CHECK(reread.DataSize == head.DataSize && reread.Name == head.Name);
    ZEKO_FUZZ_CHECK(!(reread.Flags & (kHeadSplitBefore | kHeadSplitAfter)));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 2) return 0;
    const std::span<const uint8_t> source(data + 2, size - 2);
    const size_t offset = (data[0] | data[1] << 8) % (source.size() + 1);
    const std::span<const uint8_t> here = source.subspan(offset);

    uint64_t value = 0;
    const size_t used = ReadVint(here, value);
    ZEKO_FUZZ_CHECK(used <= 10 && used <= here.size());
    if (here.size() >= kQuickTestBytes) QuickTestPasses(here.data());
    if (here.size() >= kSignature.size()) IsSignature(here.data());

    CHead50 parsed;
    const HeadResult parseResult = ParseHead(here, parsed);
    if (parseResult == HEAD_OK) ZEKO_FUZZ_CHECK(parsed.HeadSize <= here.size());

    const auto path = fuzz::WriteInput("source.rar", source.data(), source.size());
    CFileEx file;
    ZEKO_FUZZ_CHECK(file.Open(Utf8ToUtf16(path.string()), OpenMode::ReadDenyWrite, nullptr));
    file.Seek(static_cast<int64_t>(offset), kSeekBegin);
    CHead50 read;
    const HeadResult readResult = ReadHead(file, read);
    // The file reader calls a header the source ends inside bad, not short.
    if (parseResult != HEAD_SHORT) ZEKO_FUZZ_CHECK(readResult == parseResult);
    if (readResult == HEAD_OK) {
        ZEKO_FUZZ_CHECK(read.HeadPos == offset && file.GetPosition() == offset + read.HeadSize);
        if (read.Type == kFileHead || read.Type == kServiceHead) CheckRewrites(here.first(read.HeadSize), read);
    }
    return 0;
}
