// The channel of one request to its host: every message the engine has goes through here.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "TextFormat.h"
#include "zeko/engine.h"

namespace zeko {

class CCommunicator {
public:
    CCommunicator(TEngineCallback callback, void *userData) : m_pfnCallback(callback), m_pUserData(userData) {}
    virtual ~CCommunicator() = default;

    void Send(uint32_t code, uintptr_t argument) const;
    void Send(uint32_t code, const void *argument) const { Send(code, reinterpret_cast<uintptr_t>(argument)); }
    void SendText(uint32_t code, uint16_t id) const;
    void SendTextFmt(uint32_t code, uint16_t id, std::initializer_list<FormatArg> args) const;
    void SendFmt(uint32_t code, std::u16string_view pattern, std::initializer_list<FormatArg> args) const;

    // Sends MSG_PROGRESS only when percent differs from the last value; remembers it
    // also when there is no callback.
    void SetProgress(uint8_t percent);
    bool QueryAbort() const;

    uint8_t LastPercent() const { return m_nLastPercent; }

private:
    TEngineCallback m_pfnCallback;
    void *m_pUserData;
    uint8_t m_nLastPercent = 255;
};

}  // namespace zeko
