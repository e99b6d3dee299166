/*
 * Builds the language table from the rows of LanguageCodes and ICU's display names, and finds the
 * user's language from the locale environment variables. TAppLang holds the chosen row; its file
 * names, resource streams and links add that row's LangStr or URLStr and fall back to the "ENU"
 * files. The settings functions read the Misc section named by AppBaseName from ProgramSettings,
 * which tests can point at a store of their own.
 */
#include "AppLang.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <unicode/locid.h>
#include <unicode/uloc.h>
#include <unicode/unistr.h>

#include "LanguageCodes.h"
#include "ProgramResources.h"
#include "SettingsStore.h"
#include "ZARNUtils.h"

namespace zeko::app {
namespace {

// Linear search of the rows; nullptr for an identifier the table lacks, which each caller turns
// into its own default.
const LanguageCode *Row(quint16 langId) {
    for (const auto &row : LanguageCodes()) {
        if (row.langId == langId) return &row;
    }
    return nullptr;
}

// The locale whose display names name the language. Chinese comes twice, so its two rows
// are named with their scripts.
icu::Locale NameLocale(quint16 langId) {
    if (langId == 2052) return icu::Locale("zh_Hans");
    if (langId == 1028) return icu::Locale("zh_Hant");
    const LanguageCode *row = Row(langId);
    // Only the language part of the row's locale is kept, so the name is of the language without
    // its region; an unknown identifier gives ICU's default locale.
    return row ? icu::Locale(icu::Locale(row->locale).getLanguage()) : icu::Locale();
}

QString ToQString(const icu::UnicodeString &text) {
    // ICU's UnicodeString and QString both hold UTF-16 code units, so the buffer is taken as it
    // is, with its length in units.
    return QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
}

QString DisplayName(quint16 langId, const icu::Locale &in) {
    if (!Row(langId)) return {};
    icu::UnicodeString name;
    const icu::Locale locale = NameLocale(langId);
    // Only the two Chinese rows take the full display name, which adds the script in brackets; the
    // others take the language alone.
    if (langId == 2052 || langId == 1028) {
        locale.getDisplayName(in, name);
    } else {
        locale.getDisplayLanguage(in, name);
    }
    return ToQString(name);
}

// The locale name of the user's interface language, "" for the C locale.
QString UserLocaleName() {
    // The first variable that is set to something non-empty decides, even when it is C or POSIX,
    // and later ones are not consulted. Only the first entry of a colon list is kept, without
    // codeset or modifier: "de_DE.UTF-8@euro" gives "de_DE", and "fr:en" gives "fr".
    for (const char *variable : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        const QString value = qEnvironmentVariable(variable);
        if (value.isEmpty()) continue;
        QString name = value.section(u':', 0, 0).section(u'.', 0, 0).section(u'@', 0, 0);
        return name == QLatin1String("C") || name == QLatin1String("POSIX") ? QString() : name;
    }
    return {};
}

icu::Locale UserInterfaceLocale() {
    const QString name = UserLocaleName();
    // No name, as for the C locale, gives English.
    return name.isEmpty() ? icu::Locale::getEnglish() : icu::Locale(name.toLatin1().constData());
}

QString g_resourceRoot;  // tests set it; empty means beside the program

// Null means ProgramSettings uses its own process-wide store; SetProgramSettings sets it.
SettingsStore *g_programSettings = nullptr;

}  // namespace

QString GetLangStr(quint16 langId) {
    const LanguageCode *row = Row(langId);
    // An identifier not in the table gives "ENU".
    return row ? QString::fromLatin1(row->code) : QStringLiteral("ENU");
}

bool IsRightToLeft(quint16 langId) {
    const LanguageCode *row = Row(langId);
    // Unknown identifiers count as left to right.
    return row && uloc_isRightToLeft(row->locale);
}

QString GetURLStr(quint16 langId) {
    // These identifiers get no language part in links, and the five below get fixed tags. Any
    // other row gets "/" plus the ISO 639 language of its locale. An unknown identifier gets "".
    switch (langId) {
        case 1033:
        case 1090: case 1092: case 1096: case 1101: case 1103: case 1125: case 1132: case 1152: case 1159:
            return {};
        case 1037: return QStringLiteral("/iw");
        case 1044: return QStringLiteral("/no");
        case 1124: return QStringLiteral("/tl");
        case 1028: return QStringLiteral("/zh-TW");
        case 2052: return QStringLiteral("/zh-CN");
        default: break;
    }
    const LanguageCode *row = Row(langId);
    if (!row) return {};
    const QString iso639 = QString::fromLatin1(icu::Locale(row->locale).getLanguage());
    return iso639.isEmpty() ? QString() : u'/' + iso639;
}

QString GetNativeLangName(quint16 langId) { return DisplayName(langId, NameLocale(langId)); }

QString GetLocalizedLangName(quint16 langId) {
    const QString name = DisplayName(langId, UserInterfaceLocale());
    // Everything from the first bracket on is cut, so "Name (Region)" gives "Name". This also cuts
    // the script that the two Chinese rows carry.
    const qsizetype bracket = name.indexOf(u'(');
    return bracket < 0 ? name : name.left(bracket).trimmed();
}

QString GetEngLangName(quint16 langId) { return DisplayName(langId, icu::Locale::getEnglish()); }

TLangInfoArray InitLangInfoArray() {
    TLangInfoArray table;
    table.reserve(LanguageCodes().size());
    for (const auto &row : LanguageCodes()) {
        TLangInfo info{row.langId, GetLangStr(row.langId), GetURLStr(row.langId), GetNativeLangName(row.langId),
                       GetLocalizedLangName(row.langId), GetEngLangName(row.langId)};
        // A row whose localized or English name comes back empty is left out, so the table can be
        // shorter than LanguageCodes.
        if (!info.LocalizedLangName.isEmpty() && !info.EngLangName.isEmpty()) table.push_back(std::move(info));
    }
    table.shrink_to_fit();
    return table;
}

const TLangInfoArray &LangInfoArray() {
    // Built on the first call; C++ runs this initialisation once, even with several threads.
    static const TLangInfoArray table = InitLangInfoArray();
    return table;
}

quint16 GetUserDefaultUILanguage() {
    const QString name = UserLocaleName();
    if (name.isEmpty()) return 1033;
    // uloc_getLCID gives 0 when ICU has no identifier for the name, which also falls back to 1033.
    const uint32_t lcid = uloc_getLCID(name.toLatin1().constData());
    return lcid ? static_cast<quint16>(lcid) : 1033;
}

QString GetUserDefaultLangStr() {
    const quint16 user = GetUserDefaultUILanguage();
    for (const auto &row : LanguageCodes()) {
        if (row.langId == user) return QString::fromLatin1(row.code);
    }
    for (const auto &row : LanguageCodes()) {
        // Only the low ten bits, the primary language, are compared. 0x0C07 and 0x0407 both give
        // 0x007, so such a user gets the row of 0x0407 when no row has 0x0C07.
        if ((row.langId & 0x3FF) == (user & 0x3FF)) return QString::fromLatin1(row.code);
    }
    return QStringLiteral("ENU");
}

QString LanguageItemText(const TLangInfo &info) {
    // When the native and localized names are equal, the name is shown once; otherwise it is
    // "native(localized)".
    return info.NativeLangName == info.LocalizedLangName ? info.NativeLangName
                                                         : info.NativeLangName + u'(' + info.LocalizedLangName + u')';
}

QString ResourceDirectory(const QString &name) {
    // Every result ends with '/', so callers append a file name directly. With the program in
    // /usr/bin and no "Lang" beside it, "Lang" gives "/usr/share/zeko/Lang/".
    if (!g_resourceRoot.isEmpty()) return g_resourceRoot + u'/' + name + u'/';
    const QString beside = QCoreApplication::applicationDirPath() + u'/' + name;
    if (QFileInfo(beside).isDir()) return beside + u'/';
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../share/zeko/") + name) + u'/';
}

void SetResourceRoot(const QString &root) { g_resourceRoot = root; }

// The base name from GetAppBaseName is put in capitals, so files are looked up as
// "ZEKO_<code>.ini" whatever case the program file has.
QString AppBaseName() { return GetAppBaseName(QCoreApplication::applicationFilePath()).toUpper(); }

QString TAppLang::GetLangIniFileName() const {
    const QString dir = ResourceDirectory(QStringLiteral("Lang"));
    const QString path = dir + AppBaseName() + u'_' + FCurLangInfo.LangStr + QStringLiteral(".ini");
    // The "_ENU" name is returned without checking that it exists.
    return QFileInfo::exists(path) ? path : dir + AppBaseName() + QStringLiteral("_ENU.ini");
}

QString TAppLang::GetHelpFileName() const {
    const QString dir = ResourceDirectory(QStringLiteral("Help"));
    const QString path = dir + AppBaseName() + u'_' + FCurLangInfo.LangStr + QStringLiteral(".html");
    return QFileInfo::exists(path) ? path : dir + AppBaseName() + QStringLiteral("_ENU.html");
}

std::unique_ptr<QIODevice> TAppLang::CreateResStream(const QString &name) const {
    UseProgramResources();
    // The current code is tried first, then ENU. The first file that opens goes to the caller, who
    // owns it; nullptr comes back when neither opens.
    for (const QString &code : {FCurLangInfo.LangStr, QStringLiteral("ENU")}) {
        auto file = std::make_unique<QFile>(QStringLiteral(":/res/") + name + u'_' + code);
        if (file->open(QIODevice::ReadOnly)) return file;
    }
    return nullptr;
}

QString TAppLang::LocalizeURL(const QString &url) const {
    const QString host = QUrl(VendorHomepage()).host();
    if (host.isEmpty()) return url;
    QString localized = url;
    return localized.replace(host, host + FCurLangInfo.URLStr, Qt::CaseSensitive);
}

TAppLang &AppLang() {
    static TAppLang current;
    return current;
}

SettingsStore &ProgramSettings() {
    static SettingsStore userStore;
    // Returns the test store when one is set, else a process-wide store made on first use.
    return g_programSettings ? *g_programSettings : userStore;
}

void SetProgramSettings(SettingsStore *store) { g_programSettings = store; }

QString VendorHomepage() {
    return ProgramSettings().ReadString(MiscKey(AppBaseName()), QStringLiteral("Homepage"),
                                        QStringLiteral("https://www.quorvane.example"));
}

QString SupportEmail() {
    return ProgramSettings().ReadString(MiscKey(AppBaseName()), QStringLiteral("SupportEmail"),
                                        QStringLiteral("support@quorvane.example"));
}

QString ReadTrackingCode() {
    return ProgramSettings().ReadString(MiscKey(AppBaseName()), QStringLiteral("TrackingCode"), QString());
}

QString AddTrackingCode(const QString &url) {
    const QString code = ReadTrackingCode();
    // An empty code leaves the link unchanged; otherwise "?utm_source=" and the code are appended.
    return code.isEmpty() ? url : url + u'?' + QStringLiteral("utm_source") + u'=' + code;
}

}  // namespace zeko::app
