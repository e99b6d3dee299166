// The scanner over a whole source made from the input, in normal and in fast mode. Every
// header it keeps must lie inside the source, since the rebuild copies it from there.
#include <cstdint>

#include "Communicator.h"
#include "FileEx.h"
#include "FuzzCheck.h"
#include "FuzzWorkspace.h"
#include "Scanner.h"
#include "Utf.h"

using namespace zeko;

namespace {

void Scan(const std::u16string &path, uint64_t length, bool fastScan) {
    CFileEx source;
    ZEKO_FUZZ_CHECK(source.Open(path, OpenMode::ReadDenyWrite, nullptr));
    CCommunicator comm(nullptr, nullptr);
    ScanResult result;
    ScanArchive(source, comm, fastScan, result);
    ZEKO_FUZZ_CHECK(result.itemCount == result.headers.size());
    for (const CItemSpan &span : result.headers) ZEKO_FUZZ_CHECK(span.HeadPos + span.HeadSize <= length);
    if (result.mainHead50) ZEKO_FUZZ_CHECK(result.mainHead50->HeadPos + result.mainHead50->HeadSize <= length);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const std::u16string path = Utf8ToUtf16(fuzz::WriteInput("source.rar", data, size).string());
    Scan(path, size, false);
    Scan(path, size, true);
    return 0;
}
