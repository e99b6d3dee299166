/*
 * Wraps one request's host callback. Text messages are loaded or formatted into a UTF-16 string
 * that lives only for the call, and a pointer to it is passed. Progress goes out only when it
 * changes. Abort queries ask the host through the same callback.
 */
#include "Communicator.h"

#include <string>

#include "EngineTexts.h"

namespace zeko {

void CCommunicator::Send(uint32_t code, uintptr_t argument) const {
    // With no callback, every message is silently dropped.
    if (m_pfnCallback) m_pfnCallback(code, argument, m_pUserData);
}

void CCommunicator::SendText(uint32_t code, uint16_t id) const {
    const std::u16string text = LoadEngineText(id);
    Send(code, text.c_str());
}

void CCommunicator::SendTextFmt(uint32_t code, uint16_t id, std::initializer_list<FormatArg> args) const {
    const std::u16string text = FormatText(LoadEngineText(id), args);
    Send(code, text.c_str());
}

void CCommunicator::SendFmt(uint32_t code, std::u16string_view pattern, std::initializer_list<FormatArg> args) const {
    const std::u16string text = FormatText(pattern, args);
    Send(code, text.c_str());
}

void CCommunicator::SetProgress(uint8_t percent) {
    if (percent == m_nLastPercent) return;
    // The callback gets the address of this local, so the percent can be read only while the
    // callback runs.
    const uint8_t value = percent;
    Send(MSG_PROGRESS, &value);
    m_nLastPercent = percent;
}

bool CCommunicator::QueryAbort() const {
    // Without a callback, a request never aborts.
    return m_pfnCallback && m_pfnCallback(MSG_QUERY_ABORT, 0, m_pUserData) != 0;
}

}  // namespace zeko
