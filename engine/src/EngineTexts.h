// The engine's numbered texts, stored per language, and their lookup in the request's language.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "Failure.h"

namespace zeko {

enum EngineTextId : uint16_t {
    kTextAnalyzing = 7,
    kTextBytes = 9,
    kTextCannotOpenSource = 10,
    kTextGeneralError = 11,
    kTextUnknownError = 12,
    kTextCannotCreateFile = 13,
    kTextStartItem = 14,
    kTextFinishItem = 15,
    kTextShareViolation = 28,
    kTextWholeRecoveryProcess = 29,
    kTextCollectDetails = 30,
    kTextItemName = 31,
    kTextPackedSize = 32,
    kTextUnpackedSize = 33,
    kTextCannotCreateDirectory = 35,
    kTextFullyRecoverable = 36,
    kTextPartiallyRecoverable = 37,
    kTextNotRecoverable = 38,
    kTextInvalidItemName = 40,
    kTextItemDataInvalid = 41,
    kTextItemPasswordMissing = 42,
    kTextItemUnknownError = 43,
    kTextItemRenamed = 44,
    kTextNoHeaderFound = 45,
    kTextForeignFormat = 46,
    kTextHeadersEncrypted = 47,
    kTextWrongHeaderPassword = 48,
    kTextScanningVolume = 49,
};

constexpr uint16_t kLangEnglish = 1033;

struct EngineTextEntry {
    uint16_t langId;
    uint16_t id;
    std::u16string_view text;
};

// Entries sorted by language, then id.
using EngineTextTable = std::span<const EngineTextEntry>;

EngineTextTable BuiltInEngineTexts();

// The language of every text the engine loads; each request sets it.
extern uint16_t g_wLangID;

// The text stored under exactly langId, else under its primary language's neutral entry.
// An empty stored text counts as missing.
bool LoadTextInLanguage(uint16_t id, uint16_t langId, std::u16string &text,
                        EngineTextTable table = BuiltInEngineTexts());

// The text in g_wLangID, else in English, else in any stored language, else empty.
std::u16string LoadEngineText(uint16_t id, EngineTextTable table = BuiltInEngineTexts());

// Text id with the failure's message (at most 4,095 characters) as its one %s.
std::u16string FormatExceptionText(const CEngineFailure &failure, uint16_t id);

}  // namespace zeko
