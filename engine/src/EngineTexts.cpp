/*
 * Finds a numbered engine text in a table sorted by language, then id. The search tries the exact
 * language first, then its primary language, then English, and finally any language that stores
 * the id. FormatExceptionText puts a failure's message, cut to a maximum length, into such a text.
 */
#include "EngineTexts.h"

#include <algorithm>
#include <tuple>

#include "TextFormat.h"

namespace zeko {

uint16_t g_wLangID = kLangEnglish;

namespace {

// Keeps the low ten bits. For example, 1033 & 0x3FF = 9, so an entry stored under 9 answers for
// 1033 when 1033 itself has none.
constexpr uint16_t PrimaryLanguage(uint16_t langId) { return langId & 0x3FF; }

const EngineTextEntry *FindStored(EngineTextTable table, uint16_t langId, uint16_t id) {
    const auto key = std::make_tuple(langId, id);
    // The binary search relies on the table being sorted by (langId, id); a table in another order
    // can miss entries it holds.
    const auto it = std::lower_bound(table.begin(), table.end(), key, [](const EngineTextEntry &e, const auto &k) {
        return std::make_tuple(e.langId, e.id) < k;
    });
    if (it == table.end() || it->langId != langId || it->id != id || it->text.empty()) return nullptr;
    return &*it;
}

constexpr size_t kMaxFailureMessage = 4095;

}  // namespace

bool LoadTextInLanguage(uint16_t id, uint16_t langId, std::u16string &text, EngineTextTable table) {
    const EngineTextEntry *entry = FindStored(table, langId, id);
    if (!entry) entry = FindStored(table, PrimaryLanguage(langId), id);
    if (!entry) return false;
    text = entry->text;
    return true;
}

std::u16string LoadEngineText(uint16_t id, EngineTextTable table) {
    std::u16string text;
    if (LoadTextInLanguage(id, g_wLangID, text, table) || LoadTextInLanguage(id, kLangEnglish, text, table))
        return text;
    // Last resort: a linear pass that takes the first nonempty entry with this id in table order,
    // whatever its language.
    for (const auto &entry : table) {
        if (entry.id == id && !entry.text.empty()) return std::u16string(entry.text);
    }
    return {};
}

std::u16string FormatExceptionText(const CEngineFailure &failure, uint16_t id) {
    std::u16string message;
    // A failure with no message, or an empty one, still fills the %s.
    if (!failure.GetErrorMessage(message) || message.empty()) message = u"No error message is available.";
    if (message.size() > kMaxFailureMessage) message.resize(kMaxFailureMessage);
    return FormatText(LoadEngineText(id), {message});
}

}  // namespace zeko
