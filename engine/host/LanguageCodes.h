// The languages a host offers for the engine's texts: Windows language identifier, the
// three-letter code that names the language's files, and the locale it stands for.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace zeko {

struct LanguageCode {
    uint16_t langId;
    const char *code;    // "ENU", "DEU", ...
    const char *locale;  // ICU and POSIX locale name: "en_US", "de", ...
};

// The 95 languages, in the order a language list shows them; English first.
std::span<const LanguageCode> LanguageCodes();

// A three-letter code in any letter case, or a decimal language identifier.
std::optional<uint16_t> LanguageFromCode(std::string_view text);

// The language of a POSIX locale name such as "de_CH.UTF-8": the exact locale, else its
// language alone, else nothing.
std::optional<uint16_t> LanguageFromLocale(std::string_view locale);

}  // namespace zeko
