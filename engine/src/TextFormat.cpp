/*
 * Expands the engine's printf-style patterns into UTF-16. It scans for each %, matches the text
 * after it against a fixed placeholder table, and consumes the arguments in order. FormatArg holds
 * a view, an unsigned or a double, and converts to whatever the placeholder asks for, so a
 * mismatched argument still yields text instead of failing. Numbers go through to_chars, so the
 * output does not depend on the locale.
 */
#include "TextFormat.h"

#include <charconv>

namespace zeko {
namespace {

// Widens each byte to a char16_t, which keeps the same characters only for ASCII input such as
// to_chars digits.
std::u16string AsciiToUtf16(std::string_view ascii) { return {ascii.begin(), ascii.end()}; }

std::u16string DecimalText(uint64_t number) {
    // 24 chars hold the 20 digits of the largest uint64_t.
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof digits, number);
    return AsciiToUtf16({digits, result.ptr});
}

// to_chars does not depend on the process locale, which the desktop host changes.
std::u16string FixedEightText(double number) {
    // In fixed notation a double near its maximum has over 300 integer digits plus eight decimals,
    // hence 400 chars; an error still yields empty text.
    char digits[400];
    const auto result =
        std::to_chars(digits, digits + sizeof digits, number, std::chars_format::fixed, 8);
    if (result.ec != std::errc{}) return u"";
    return AsciiToUtf16({digits, result.ptr});
}

struct Placeholder {
    std::u16string_view spelling;
    enum Kind { Text, Unsigned, Fixed8, Percent } kind;
};

// Tried in order with the first prefix winning; since none is a prefix of another, the order
// changes no result.
constexpr Placeholder kPlaceholders[] = {
    {u"%%", Placeholder::Percent},
    {u"%s", Placeholder::Text},
    {u"%I64u", Placeholder::Unsigned},
    {u"%lu", Placeholder::Unsigned},
    {u"%-.8f", Placeholder::Fixed8},
};

}  // namespace

std::u16string FormatArg::AsText() const {
    if (const auto *text = std::get_if<std::u16string_view>(&m_value)) return std::u16string(*text);
    if (const auto *number = std::get_if<uint64_t>(&m_value)) return DecimalText(*number);
    return FixedEightText(std::get<double>(m_value));
}

uint64_t FormatArg::AsUnsigned() const {
    if (const auto *number = std::get_if<uint64_t>(&m_value)) return *number;
    // A double loses its fraction, so 3.9 gives 3; a text argument gives 0.
    if (const auto *real = std::get_if<double>(&m_value)) return static_cast<uint64_t>(*real);
    return 0;
}

double FormatArg::AsDouble() const {
    if (const auto *real = std::get_if<double>(&m_value)) return *real;
    if (const auto *number = std::get_if<uint64_t>(&m_value)) return static_cast<double>(*number);
    return 0.0;
}

std::u16string FormatText(std::u16string_view pattern, std::initializer_list<FormatArg> args) {
    std::u16string out;
    out.reserve(pattern.size() + 32);
    auto next = args.begin();
    const auto take = [&]() -> const FormatArg * { return next == args.end() ? nullptr : &*next++; };

    size_t i = 0;
    while (i < pattern.size()) {
        const size_t percent = pattern.find(u'%', i);
        // When no % remains, npos as the count copies the rest of the pattern.
        out.append(pattern.substr(i, percent == std::u16string_view::npos ? percent : percent - i));
        if (percent == std::u16string_view::npos) break;
        i = percent;

        const Placeholder *match = nullptr;
        for (const auto &candidate : kPlaceholders) {
            if (pattern.substr(i).starts_with(candidate.spelling)) {
                match = &candidate;
                break;
            }
        }
        // An unknown sequence keeps its % and scanning resumes right after it, so in "%d" the d is
        // copied as plain text.
        if (!match) {
            out.push_back(u'%');
            ++i;
            continue;
        }
        i += match->spelling.size();
        if (match->kind == Placeholder::Percent) {
            out.push_back(u'%');
            continue;
        }
        const FormatArg *arg = take();
        // Arguments may run out: FormatText(u"%s of %s", {u"a"}) gives "a of ". Surplus arguments
        // are ignored.
        if (!arg) continue;
        switch (match->kind) {
            case Placeholder::Text: out += arg->AsText(); break;
            case Placeholder::Unsigned: out += DecimalText(arg->AsUnsigned()); break;
            case Placeholder::Fixed8: out += FixedEightText(arg->AsDouble()); break;
            case Placeholder::Percent: break;
        }
    }
    return out;
}

}  // namespace zeko
