// The command line of zeko-repair: the input is its arguments, each ended by a zero byte.
#include <cstdint>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    // argv[0] is fixed, so the input supplies only the arguments after it.
    std::vector<std::string> arguments{"zeko-repair"};
    std::string current;
    for (size_t i = 0; i < size; ++i) {
        if (data[i]) {
            current.push_back(static_cast<char>(data[i]));
        } else {
            arguments.push_back(current);
            current.clear();
        }
    }
    // A last argument without a closing zero byte still counts, while two zero bytes in a row give
    // an empty one.
    if (!current.empty()) arguments.push_back(current);
    std::vector<char *> argv;
    for (std::string &argument : arguments) argv.push_back(argument.data());
    // Ends argv with a null pointer, as main receives it.
    argv.push_back(nullptr);

    std::string error;
    const auto parsed = zeko::cli::ParseCommandLine(static_cast<int>(arguments.size()), argv.data(), error);
    // Parsing must either succeed with no error text or fail with some.
    ZEKO_FUZZ_CHECK(parsed.has_value() == error.empty());
    // A parse that is neither help nor version must name an archive.
    if (parsed && !parsed->help && !parsed->version) ZEKO_FUZZ_CHECK(!parsed->archives.empty());
    return 0;
}
