// The update check: asks the vendor's server for the update description, offers a newer
// release with what is new in it, downloads and verifies it, and hands it to the desktop.
#pragma once

#include <QString>
#include <QUrl>

class QWidget;

namespace zeko::app {

class IniFile;

// Four 16-bit parts, the first in the highest bits: major, minor, release, build. Parts are
// split at "." and ","; a part that is no decimal number is 0; missing parts are 0.
quint64 ParseVersion(const QString &text);
// The program's own version as the build records it; 0 when it has none.
quint64 GetOwnFileVersion();
// Whether the description announces a version above own (neither being 0); versionText
// receives the announced text.
bool IsNewVersionAvailable(const IniFile &description, quint64 own, QString &versionText);
// The vendor's address + the description's path.
QUrl UpdateDescriptionUrl();

class TWebUpdate {
public:
    explicit TWebUpdate(QWidget *owner) : FOwner(owner) {}

    // The whole check; true when the new release went to the desktop's installer and the
    // program is to end. Any failure before the offer shows nothing.
    bool CheckUpdate();

private:
    bool ShowNewVersion(const IniFile &description, const QString &versionText);
    QString DownloadWhatsNew(const IniFile &description);
    bool DownloadAndInstall(const IniFile &description);
    QString DownloadFileWithProgress(const QUrl &url, const QString &sha256);

    QWidget *FOwner;
};

}  // namespace zeko::app
