/*
 * Builds JSON text in one string as chained calls arrive. A stack holds one entry per open object
 * or array, recording whether it already holds a value. BeforeValue uses that entry, together with
 * the flag that Key sets, to decide whether a comma goes in. Strings escape quotes, backslashes,
 * C0 controls, DEL and UTF-8-encoded C1 controls.
 */
#include "Json.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace zeko::cli {

// A value right after Key gets nothing, since Key has already written the colon. Otherwise every
// value except the first in its container is preceded by a comma, and a top-level value gets none.
// BeginObject, Key("a"), Number(1), Key("b") gives {"a":1,"b" because the second Key's String adds
// the comma.
void JsonWriter::BeforeValue() {
    if (m_afterKey) {
        m_afterKey = false;
        return;
    }
    if (!m_hasItems.empty()) {
        if (m_hasItems.back()) m_text += ',';
        m_hasItems.back() = true;
    }
}

JsonWriter &JsonWriter::BeginObject() {
    BeforeValue();
    m_text += '{';
    m_hasItems.push_back(false);
    return *this;
}

// Nothing checks that the closing call matches the opening one; the caller must pair them.
JsonWriter &JsonWriter::EndObject() {
    m_text += '}';
    m_hasItems.pop_back();
    return *this;
}

JsonWriter &JsonWriter::BeginArray() {
    BeforeValue();
    m_text += '[';
    m_hasItems.push_back(false);
    return *this;
}

JsonWriter &JsonWriter::EndArray() {
    m_text += ']';
    m_hasItems.pop_back();
    return *this;
}

JsonWriter &JsonWriter::Key(std::string_view key) {
    String(key);
    m_text += ':';
    m_afterKey = true;
    return *this;
}

JsonWriter &JsonWriter::String(std::string_view value) {
    BeforeValue();
    m_text += '"';
    for (size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        const auto byte = [&](size_t at) { return static_cast<unsigned char>(value[at]); };
        // C1 controls are legal in JSON strings, but act on a terminal that shows them.
        if (byte(i) == 0xC2 && i + 1 < value.size() && byte(i + 1) >= 0x80 && byte(i + 1) <= 0x9F) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(byte(++i)));
            m_text += escaped;
            continue;
        }
        switch (c) {
            case '"': m_text += "\\\""; break;
            case '\\': m_text += "\\\\"; break;
            case '\n': m_text += "\\n"; break;
            case '\r': m_text += "\\r"; break;
            case '\t': m_text += "\\t"; break;
            default:
                if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
                    char escaped[8];
                    std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
                    m_text += escaped;
                } else {
                    m_text += c;
                }
        }
    }
    m_text += '"';
    return *this;
}

JsonWriter &JsonWriter::Number(uint64_t value) {
    BeforeValue();
    m_text += std::to_string(value);
    return *this;
}

JsonWriter &JsonWriter::Number(int64_t value) {
    BeforeValue();
    m_text += std::to_string(value);
    return *this;
}

JsonWriter &JsonWriter::Number(double value) {
    // JSON has no NaN or infinity, so those values are written as null.
    if (!std::isfinite(value)) return Null();
    BeforeValue();
    char digits[64];
    // Without a precision, to_chars writes the shortest text that reads back as the same double.
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    m_text.append(digits, result.ptr);
    return *this;
}

JsonWriter &JsonWriter::Bool(bool value) {
    BeforeValue();
    m_text += value ? "true" : "false";
    return *this;
}

JsonWriter &JsonWriter::Null() {
    BeforeValue();
    m_text += "null";
    return *this;
}

}  // namespace zeko::cli
