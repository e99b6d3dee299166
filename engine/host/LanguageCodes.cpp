/*
 * Maps three-letter codes and POSIX locale names to Windows language identifiers through one fixed
 * table. LanguageFromCode matches a code in any letter case or accepts a decimal identifier;
 * LanguageFromLocale strips encoding and modifier, then tries the whole locale and then its
 * language part alone. Both take the first table entry that matches, so the table's order settles
 * which entry wins.
 */
#include "LanguageCodes.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <string>

namespace zeko {
namespace {

// Order matters: both lookups return the first entry that matches.
constexpr LanguageCode kLanguages[] = {
    {1033, "ENU", "en_US"}, {3082, "ESN", "es_ES"}, {12, "FRA", "fr"},      {7, "DEU", "de"},
    {16, "ITA", "it"},      {22, "PIG", "pt"},      {1049, "RUS", "ru_RU"}, {1041, "JPN", "ja_JP"},
    {1042, "KOR", "ko_KR"}, {2052, "CHS", "zh_CN"}, {1055, "TRK", "tr_TR"}, {1026, "BGR", "bg_BG"},
    {1029, "CSY", "cs_CZ"}, {1030, "DAN", "da_DK"}, {1032, "ELL", "el_GR"}, {1061, "ETI", "et_EE"},
    {1035, "FIN", "fi_FI"}, {1038, "HUN", "hu_HU"}, {1057, "IND", "id_ID"}, {1063, "LTH", "lt_LT"},
    {1062, "LVI", "lv_LV"}, {1043, "NLD", "nl_NL"}, {1044, "NOR", "nb_NO"}, {1045, "PLK", "pl_PL"},
    {1048, "ROM", "ro_RO"}, {1051, "SKY", "sk_SK"}, {1060, "SLV", "sl_SI"}, {1053, "SVE", "sv_SE"},
    {1058, "UKR", "uk_UA"}, {1078, "AFK", "af_ZA"}, {1118, "AMH", "am_ET"}, {1025, "ARA", "ar_SA"},
    {1101, "ASM", "as_IN"}, {1068, "AZE", "az_AZ"}, {1059, "BEL", "be_BY"}, {1093, "BNG", "bn_IN"},
    {5146, "BSB", "bs_BA"}, {1027, "CAT", "ca_ES"}, {1028, "CHT", "zh_TW"}, {1155, "COS", "co_FR"},
    {1106, "CYM", "cy_GB"}, {1125, "DIV", "dv_MV"}, {1069, "EUQ", "eu_ES"}, {1065, "FAR", "fa_IR"},
    {1124, "FPO", "fil_PH"}, {1122, "FYN", "fy_NL"}, {1169, "GLA", "gd_GB"}, {1110, "GLC", "gl_ES"},
    {1095, "GUJ", "gu_IN"}, {1128, "HAU", "ha_NG"}, {1037, "HEB", "he_IL"}, {1081, "HIN", "hi_IN"},
    {1050, "HRV", "hr_HR"}, {1067, "HYE", "hy_AM"}, {1136, "IBO", "ig_NG"}, {60, "IRE", "ga"},
    {1039, "ISL", "is_IS"}, {1079, "KAT", "ka_GE"}, {1099, "KDI", "kn_IN"}, {1107, "KHM", "km_KH"},
    {1159, "KIN", "rw_RW"}, {1087, "KKZ", "kk_KZ"}, {1088, "KYR", "ky_KG"}, {1108, "LAO", "lo_LA"},
    {1134, "LBX", "lb_LU"}, {1102, "MAR", "mr_IN"}, {1071, "MKI", "mk_MK"}, {1082, "MLT", "mt_MT"},
    {1104, "MNN", "mn_MN"}, {1153, "MRI", "mi_NZ"}, {1086, "MSL", "ms_MY"}, {1100, "MYM", "ml_IN"},
    {1121, "NEP", "ne_NP"}, {1132, "NSO", "nso_ZA"}, {1096, "ORI", "or_IN"}, {1094, "PAN", "pa_IN"},
    {1123, "PAS", "ps_AF"}, {1103, "SAN", "sa_IN"}, {1115, "SIN", "si_LK"}, {1052, "SQI", "sq_AL"},
    {3098, "SRB", "sr_RS"}, {1089, "SWK", "sw_KE"}, {1064, "TAJ", "tg_TJ"}, {1097, "TAM", "ta_IN"},
    {1098, "TEL", "te_IN"}, {1054, "THA", "th_TH"}, {1092, "TTT", "tt_RU"}, {1090, "TUK", "tk_TM"},
    {1152, "UIG", "ug_CN"}, {1056, "URD", "ur_PK"}, {1091, "UZB", "uz_UZ"}, {1066, "VIT", "vi_VN"},
    {1076, "XHO", "xh_ZA"}, {1130, "YOR", "yo_NG"}, {1077, "ZUL", "zu_ZA"},
};
// Keeps the table at the count its header promises.
static_assert(std::size(kLanguages) == 95);

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    // Characters go through unsigned char so that bytes above 127 are valid input to tolower.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// "de_CH" gives "de"; a name without an underscore is returned whole.
std::string_view LanguagePart(std::string_view locale) { return locale.substr(0, locale.find('_')); }

}  // namespace

// The span covers the static table, so it stays valid for the whole program.
std::span<const LanguageCode> LanguageCodes() { return kLanguages; }

// Codes are tried first: "deu" and "DEU" both give 7.
std::optional<uint16_t> LanguageFromCode(std::string_view text) {
    for (const auto &language : kLanguages) {
        if (EqualsIgnoringCase(text, language.code)) return language.langId;
    }
    // Else the whole text must be a decimal number from 1 to 65535: "1031" gives 1031 even though
    // the table lacks it, while "", "0", "+7", "12x" and "65536" give nothing.
    unsigned value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size() || value == 0 || value > 0xFFFF) return std::nullopt;
    return static_cast<uint16_t>(value);
}

std::optional<uint16_t> LanguageFromLocale(std::string_view locale) {
    // Encoding and modifier are dropped: "de_CH.UTF-8" and "sr_RS@latin" become "de_CH" and
    // "sr_RS".
    locale = locale.substr(0, locale.find_first_of(".@"));
    if (locale.empty() || locale == "C" || locale == "POSIX") return std::nullopt;
    for (const auto &language : kLanguages) {
        if (EqualsIgnoringCase(locale, language.locale)) return language.langId;
    }
    // With no exact match the language parts are compared, so "de_CH" finds "de" and gives 7, and
    // "en_GB" finds en_US, the first English entry, giving 1033.
    for (const auto &language : kLanguages) {
        if (EqualsIgnoringCase(LanguagePart(locale), LanguagePart(language.locale))) return language.langId;
    }
    return std::nullopt;
}

}  // namespace zeko
