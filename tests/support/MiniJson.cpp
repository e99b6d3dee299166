/*
 * Recursive-descent JSON parser over borrowed text. Each private method consumes one piece of the
 * grammar starting at m_at, and Next skips whitespace before each token. Any error throws;
 * Document catches it and returns nothing, and also rejects text left after the value. The
 * JsonValue accessors index the finished tree with std::get and at, so a wrong type or missing key
 * throws.
 */
#include "MiniJson.h"

#include <cstdlib>
#include <stdexcept>

namespace zeko::test {
namespace {

class Parser {
public:
    // Only a reference to the text is kept, so the text must outlive the parser; ParseJson uses it
    // within one expression.
    explicit Parser(const std::string &text) : m_text(text) {}

    std::optional<JsonValue> Document() {
        try {
            JsonValue value = Value();
            SkipSpace();
            if (m_at != m_text.size()) return std::nullopt;
            return value;
        } catch (const std::exception &) {
            return std::nullopt;
        }
    }

private:
    [[noreturn]] void Fail() { throw std::runtime_error("bad JSON"); }

    void SkipSpace() {
        while (m_at < m_text.size() && std::isspace(static_cast<unsigned char>(m_text[m_at]))) ++m_at;
    }

    // Peeks at the next non-space character without consuming it; at end of text it fails.
    char Next() {
        SkipSpace();
        if (m_at >= m_text.size()) Fail();
        return m_text[m_at];
    }

    void Expect(char c) {
        if (Next() != c) Fail();
        ++m_at;
    }

    // Matches at m_at without skipping space, relying on Value having called Next first; a cut
    // word such as "tru" falls through to the number parse and fails there.
    bool Literal(const char *word) {
        const std::string w(word);
        if (m_text.compare(m_at, w.size(), w) != 0) return false;
        m_at += w.size();
        return true;
    }

    JsonValue Value() {
        const char c = Next();
        if (c == '{') return Object();
        if (c == '[') return Array();
        if (c == '"') return {String()};
        if (Literal("true")) return {true};
        if (Literal("false")) return {false};
        if (Literal("null")) return {nullptr};
        char *end = nullptr;
        // Numbers are read with whatever syntax strtod accepts at this point; c_str guarantees a
        // terminator for it to stop at.
        const double number = std::strtod(m_text.c_str() + m_at, &end);
        // Nothing consumed means no value starts here.
        if (end == m_text.c_str() + m_at) Fail();
        m_at = static_cast<size_t>(end - m_text.c_str());
        return {number};
    }

    std::string String() {
        Expect('"');
        std::string out;
        // An unterminated string stops at the end of text, and the closing Expect then fails.
        while (m_at < m_text.size() && m_text[m_at] != '"') {
            char c = m_text[m_at++];
            if (c == '\\') {
                if (m_at >= m_text.size()) Fail();
                c = m_text[m_at++];
                switch (c) {
                    case 'n': c = '\n'; break;
                    case 'r': c = '\r'; break;
                    case 't': c = '\t'; break;
                    case 'u': {
                        // Non-hex digits make stoul throw, which Document turns into no result.
                        const unsigned code = std::stoul(m_text.substr(m_at, 4), nullptr, 16);
                        m_at += 4;
                        // What our writer escapes is ASCII and the C1 controls.
                        if (code > 0x9F) Fail();
                        // Code points 0x80 to 0x9F become two UTF-8 bytes: 0x85 gives 0xC0 | 2 =
                        // 0xC2, then 0x80 | 0x05 = 0x85.
                        if (code > 0x7F) out.push_back(static_cast<char>(0xC0 | code >> 6));
                        c = static_cast<char>(code > 0x7F ? 0x80 | (code & 0x3F) : code);
                        break;
                    }
                    // Any other escaped character, such as a quote, backslash or slash, is kept as
                    // it is.
                    default: break;
                }
            }
            out.push_back(c);
        }
        Expect('"');
        return out;
    }

    JsonValue Array() {
        Expect('[');
        JsonValue::Array items;
        if (Next() == ']') {
            ++m_at;
            return {items};
        }
        for (;;) {
            items.push_back(Value());
            if (Next() == ']') break;
            // A comma must follow each element unless the array closes, so "[1,]" fails when Value
            // meets the ']'.
            Expect(',');
        }
        ++m_at;
        return {items};
    }

    JsonValue Object() {
        Expect('{');
        JsonValue::Object members;
        if (Next() == '}') {
            ++m_at;
            return {members};
        }
        for (;;) {
            std::string key = String();
            Expect(':');
            // A repeated key keeps the last value.
            members[key] = Value();
            if (Next() == '}') break;
            Expect(',');
        }
        ++m_at;
        return {members};
    }

    const std::string &m_text;
    size_t m_at = 0;
};

}  // namespace

const JsonValue &JsonValue::operator[](const std::string &key) const { return std::get<Object>(value).at(key); }
const JsonValue &JsonValue::operator[](size_t index) const { return std::get<Array>(value).at(index); }
// False for any value that is not an object.
bool JsonValue::Has(const std::string &key) const {
    const auto *object = std::get_if<Object>(&value);
    return object && object->count(key);
}

std::optional<JsonValue> ParseJson(const std::string &text) { return Parser(text).Document(); }

}  // namespace zeko::test
