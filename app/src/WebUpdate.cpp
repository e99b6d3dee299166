/*
 * Runs the update check in a strict order: fetch and parse the description, then compare its
 * announced version with the program's own. Next it shows the offer with the what's-new text, then
 * downloads the file, asks for confirmation and opens it. Each step returns false to end the
 * chain, and only DownloadAndInstall reports its failures to the user.
 */
#include "WebUpdate.h"

#include <QDialog>
#include <QRegularExpression>

#include "AppLang.h"
#include "DownloadFrm.h"
#include "IniFile.h"
#include "MessageService.h"
#include "NewVersionFrm.h"
#include "ReleaseFile.h"
#include "UpdateNetwork.h"
#include "ZARNStrings.h"
#include "ZARNUtils.h"

namespace zeko::app {

quint64 ParseVersion(const QString &text) {
    static const QRegularExpression kSeparators(QStringLiteral("[.,]"));
    static const QRegularExpression kLeadingBlanks(QStringLiteral("^ +"));
    const QStringList parts = text.split(kSeparators);
    quint64 version = 0;
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        // Leading blanks are removed, so "2, 5" reads as 2 and 5. "2.5.1" yields
        // 0x0002000500010000, and a part such as x reads as 0.
        const quint64 part = i < parts.size() ? QString(parts[i]).remove(kLeadingBlanks).toULongLong(&ok, 10) : 0;
        version = (version << 16) | (ok ? part & 0xFFFF : 0);
    }
    return version;
}

quint64 GetOwnFileVersion() {
    FileFixedVersion v{};
    if (!GetFileFixedVersion(v)) return 0;
    // Uses the same layout as ParseVersion, so the two compare as plain integers.
    return (quint64(v.major & 0xFFFF) << 48) | (quint64(v.minor & 0xFFFF) << 32) | (quint64(v.patch & 0xFFFF) << 16) |
           quint64(v.build & 0xFFFF);
}

bool IsNewVersionAvailable(const IniFile &description, quint64 own, QString &versionText) {
    versionText = description.ReadString(QStringLiteral("update"), QStringLiteral("newversion"), QString());
    if (versionText.isEmpty()) return false;
    const quint64 announced = ParseVersion(versionText);
    // An unknown own version (0) or an unreadable announcement never offers an update.
    return own != 0 && announced != 0 && announced > own;
}

QUrl UpdateDescriptionUrl() { return QUrl(VendorHomepage() + QStringLiteral("/update/zeko/zeko.inf")); }

bool TWebUpdate::CheckUpdate() {
    QByteArray text;
    if (!DownloadSmallFile(UpdateDescriptionUrl(), text)) return false;
    const IniFile description = IniFile::FromText(DecodeTextFile(text));
    QString versionText;
    if (!IsNewVersionAvailable(description, GetOwnFileVersion(), versionText)) return false;
    // The installer step runs only after the user accepts the offer.
    return ShowNewVersion(description, versionText) && DownloadAndInstall(description);
}

QString TWebUpdate::DownloadWhatsNew(const IniFile &description) {
    const QString address = description.ReadString(QStringLiteral("whatsnew"), QStringLiteral("file"), QString());
    QByteArray text;
    // A missing or failed what's-new file gives an empty text, and the offer is still shown.
    if (address.isEmpty() || !DownloadSmallFile(QUrl(address), text)) return {};
    return DecodeTextFile(text);
}

bool TWebUpdate::ShowNewVersion(const IniFile &description, const QString &versionText) {
    TNewVersionForm form(FOwner, versionText);
    form.SetWhatsNew(DownloadWhatsNew(description));
    return Messages().ExecDialog(form) == QDialog::Accepted;
}

QString TWebUpdate::DownloadFileWithProgress(const QUrl &url, const QString &sha256) {
    TDownloadForm form(FOwner, url, sha256);
    Messages().ExecDialog(form);
    // DownloadAndInstall treats an empty name as a failed download.
    return form.FileName();
}

bool TWebUpdate::DownloadAndInstall(const IniFile &description) {
    const QString address = description.ReadString(QStringLiteral("update"), QStringLiteral("file"), QString());
    const QString sha256 = description.ReadString(QStringLiteral("update"), QStringLiteral("sha256"), QString());
    // Without an address or a well-formed SHA-256 text, nothing is downloaded and the failure
    // message follows.
    const QString file = address.isEmpty() || !IsSha256Text(sha256) ? QString()
                                                                      : DownloadFileWithProgress(QUrl(address), sha256);
    if (file.isEmpty()) {
        ShowMessage(FOwner, MessageKind::Error, ZarnStr(SDownloadFailed), kButtonOK, kButtonOK);
        return false;
    }
    if (ShowMessage(FOwner, MessageKind::Confirmation, ZarnStr(SDownloadSuccessfully), kButtonYes | kButtonNo,
                    kButtonYes) != kButtonYes) {
        return false;
    }
    // A ShellOpen result above 32 counts as started, and only then does the check return true for
    // the program to end.
    if (ShellOpen(FOwner, file) > 32) return true;
    ShowMessage(FOwner, MessageKind::Error, ZarnStr(SLaunchEXEError), kButtonOK, kButtonOK);
    return false;
}

}  // namespace zeko::app
