// The failures engine operations raise. The repair driver catches them and turns their
// message into an engine text.
#pragma once

#include <string>

namespace zeko {

class CEngineFailure {
public:
    virtual ~CEngineFailure() = default;
    // Fills message and returns true, or returns false when the failure has no message.
    virtual bool GetErrorMessage(std::u16string &message) const = 0;
};

// A failure whose message never changes.
class CFixedMessageFailure : public CEngineFailure {
public:
    explicit CFixedMessageFailure(const char16_t *message) : m_message(message) {}
    bool GetErrorMessage(std::u16string &message) const override {
        message = m_message;
        return true;
    }

private:
    const char16_t *m_message;
};

class CMemoryFailure : public CFixedMessageFailure {
public:
    CMemoryFailure() : CFixedMessageFailure(u"Out of memory.") {}
};

class CNotSupportedFailure : public CFixedMessageFailure {
public:
    CNotSupportedFailure() : CFixedMessageFailure(u"Attempted an unsupported operation.") {}
};

class CInvalidArgFailure : public CFixedMessageFailure {
public:
    CInvalidArgFailure() : CFixedMessageFailure(u"Encountered an improper argument.") {}
};

class CResourceFailure : public CFixedMessageFailure {
public:
    CResourceFailure() : CFixedMessageFailure(u"A required resource was unavailable.") {}
};

}  // namespace zeko
