// printf-style formatting of the engine's UTF-16 texts. Only the placeholders the texts
// use are known: %s (UTF-16 text), %I64u and %lu (unsigned decimal), %-.8f (a double with
// eight decimals) and %%. Anything else after a % is copied as it stands.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>

namespace zeko {

class FormatArg {
public:
    FormatArg(std::u16string_view text) : m_value(text) {}
    FormatArg(const std::u16string &text) : m_value(std::u16string_view(text)) {}
    FormatArg(const char16_t *text) : m_value(std::u16string_view(text ? text : u"")) {}
    FormatArg(uint64_t number) : m_value(number) {}
    FormatArg(uint32_t number) : m_value(uint64_t{number}) {}
    FormatArg(double number) : m_value(number) {}

    std::u16string AsText() const;
    uint64_t AsUnsigned() const;
    double AsDouble() const;

private:
    std::variant<std::u16string_view, uint64_t, double> m_value;
};

// A placeholder without a matching argument gives nothing.
std::u16string FormatText(std::u16string_view pattern, std::initializer_list<FormatArg> args);

}  // namespace zeko
