// The whole repair through the public entry point on a source made from the input: scan,
// rebuild, and the UnRAR library's decoding of the rebuilt archive. The first input byte
// chooses the options, a password among them; the rest is the source. Everything the
// repair writes goes below the private workspace and is removed after each input.
#include <cstdint>
#include <filesystem>

#include "CallEngine.h"
#include "FuzzCheck.h"
#include "FuzzWorkspace.h"
#include "Utf.h"

using namespace zeko;

namespace {

int32_t AnswerNothing(uint32_t, uintptr_t, void *) { return 0; }

ZekoBool Flag(uint8_t options, int bit) { return options >> bit & 1 ? ZEKO_TRUE : ZEKO_FALSE; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 1) return 0;
    const uint8_t choice = data[0];
    const auto source = fuzz::WriteInput("source.rar", data + 1, size - 1);
    const std::filesystem::path output = fuzz::Workspace() / "output";
    const std::filesystem::path temp = fuzz::Workspace() / "temp";
    std::filesystem::create_directory(temp);

    const std::u16string sourceText = Utf8ToUtf16(source.string());
    const std::u16string outputText = Utf8ToUtf16(output.string());
    const std::u16string tempText = Utf8ToUtf16(temp.string());
    const TOptionsStruct options{0x0409, tempText.c_str(), Flag(choice, 0), Flag(choice, 1), Flag(choice, 2),
                                 Flag(choice, 3), Flag(choice, 4), u"password"};
    const int32_t result = CallEngine(sourceText.c_str(), &options, 0, outputText.c_str(), &AnswerNothing, nullptr);
    ZEKO_FUZZ_CHECK(result == 0 || result == 1);
    fuzz::ClearWorkspace();
    return 0;
}
