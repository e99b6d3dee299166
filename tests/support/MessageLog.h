// Records what the engine sends through a channel, for tests of the engine's parts.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "zeko/engine.h"

namespace zeko::test {

struct LoggedMessage {
    uint32_t code;
    std::u16string text;
    uint64_t number = 0;

    bool operator==(const LoggedMessage &) const = default;
};

class MessageLog {
public:
    static int32_t Callback(uint32_t code, uintptr_t argument, void *userData);

    std::vector<LoggedMessage> messages;  // without abort questions and data ticks
    uint64_t abortQuestions = 0;
    uint64_t dataTicks = 0;
    std::function<bool(uint64_t)> stop;  // answers the n-th abort question

    std::vector<uint64_t> Progress() const;
    std::vector<std::u16string> Texts(uint32_t code) const;
};

}  // namespace zeko::test
