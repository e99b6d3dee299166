// The languages the program offers, the current one, and what hangs on it: the language
// file, the help page, per-language resources and localized links to the vendor's site.
#pragma once

#include <QIODevice>
#include <QString>
#include <memory>
#include <vector>

namespace zeko::app {

class SettingsStore;

struct TLangInfo {
    quint16 LangID = 0;
    QString LangStr;            // three-letter code
    QString URLStr;             // "" or "/" + a language tag
    QString NativeLangName;     // in the language itself
    QString LocalizedLangName;  // in the user's interface language, without the region
    QString EngLangName;
};

using TLangInfoArray = std::vector<TLangInfo>;

QString GetLangStr(quint16 langId);
QString GetURLStr(quint16 langId);
// Whether the language is written from right to left, as ICU knows it.
bool IsRightToLeft(quint16 langId);
QString GetNativeLangName(quint16 langId);
QString GetLocalizedLangName(quint16 langId);
QString GetEngLangName(quint16 langId);

// The process-wide language table, built once.
const TLangInfoArray &LangInfoArray();
TLangInfoArray InitLangInfoArray();

// The Windows language identifier of the user's interface language: $LANGUAGE, $LC_ALL,
// $LC_MESSAGES, $LANG, else 1033.
quint16 GetUserDefaultUILanguage();
// The code of the table row for it: same identifier, else same primary language, else "ENU".
QString GetUserDefaultLangStr();

// The text of a language's item in the language list.
QString LanguageItemText(const TLangInfo &info);

// Where the program's language files and help pages lie: beside the program when there,
// else in the installed data directory.
QString ResourceDirectory(const QString &name);
// Tests keep their own Lang/ and Help/ under root; an empty root restores the default.
void SetResourceRoot(const QString &root);

class TAppLang {
public:
    const TLangInfo &CurLangInfo() const { return FCurLangInfo; }
    void SetCurLangInfo(const TLangInfo &info) { FCurLangInfo = info; }

    QString GetLangIniFileName() const;
    QString GetHelpFileName() const;
    // The resource name + "_" + code, else name + "_ENU", else nothing.
    std::unique_ptr<QIODevice> CreateResStream(const QString &name) const;
    QString LocalizeURL(const QString &url) const;

private:
    TLangInfo FCurLangInfo;
};

// The process-wide current language.
TAppLang &AppLang();

// The program's base name ("ZEKO"), which names its files and its settings.
QString AppBaseName();

// The vendor's web site, from the setting "Homepage" (one place for the host name).
QString VendorHomepage();
// The vendor's support address, from the setting "SupportEmail" beside it.
QString SupportEmail();
QString ReadTrackingCode();
QString AddTrackingCode(const QString &url);

// The store the program's functions read; tests point it at a store of their own.
SettingsStore &ProgramSettings();
void SetProgramSettings(SettingsStore *store);

}  // namespace zeko::app
