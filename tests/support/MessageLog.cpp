/*
 * Routes each engine message to the MessageLog passed as userData. Abort questions and data ticks
 * only bump counters, while every other message is appended in arrival order. That stored entry
 * keeps either a number, read at the width its code implies, or the argument taken as a UTF-16
 * string. Progress and Texts then filter that record by code.
 */
#include "MessageLog.h"

namespace zeko::test {

int32_t MessageLog::Callback(uint32_t code, uintptr_t argument, void *userData) {
    auto &log = *static_cast<MessageLog *>(userData);
    LoggedMessage message{code, {}, 0};
    switch (code) {
        // The question count starts at 1, so stop sees 1 for the first question; -1 asks to abort,
        // and 0 is returned when stop is unset or says no.
        case MSG_QUERY_ABORT: ++log.abortQuestions; return log.stop && log.stop(log.abortQuestions) ? -1 : 0;
        case MSG_DATA_TICK: ++log.dataTicks; return 0;
        case MSG_PROGRESS: message.number = *reinterpret_cast<const uint8_t *>(argument); break;
        case MSG_STAGE: message.number = *reinterpret_cast<const uint32_t *>(argument); break;
        case MSG_REPORT_COLUMNS: message.number = static_cast<uint64_t>(*reinterpret_cast<const int32_t *>(argument)); break;
        case MSG_ITEM_COUNT: message.number = *reinterpret_cast<const uint64_t *>(argument); break;
        // Any other code is taken as a pointer to a null-terminated UTF-16 string, copied into the
        // message.
        default: message.text = reinterpret_cast<const char16_t *>(argument); break;
    }
    log.messages.push_back(std::move(message));
    return 0;
}

std::vector<uint64_t> MessageLog::Progress() const {
    std::vector<uint64_t> values;
    for (const auto &m : messages) {
        if (m.code == MSG_PROGRESS) values.push_back(m.number);
    }
    return values;
}

std::vector<std::u16string> MessageLog::Texts(uint32_t code) const {
    std::vector<std::u16string> texts;
    for (const auto &m : messages) {
        if (m.code == code) texts.push_back(m.text);
    }
    return texts;
}

}  // namespace zeko::test
