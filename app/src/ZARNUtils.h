// Small functions several windows use.
#pragma once

#include <QDateTime>
#include <QStorageInfo>
#include <QString>
#include <functional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QUrl;
class QWidget;

namespace zeko::app {

// The name without its extension: when the last of "." and "/" is a ".", what precedes it.
QString StripFileExt(const QString &fileName);

// The settings name of a program: its file name without directory and extension, and
// without a trailing "64".
QString GetAppBaseName(const QString &programPath);

// A time span given in days: first the date-time format (quoted text copied; h, n, s, z for
// hours, minutes, seconds, milliseconds without leading zeros; doubled letters with them),
// then the result's "%d" receives the whole days.
QString FormatElapsedTime(const QString &format, double days);

// "<BR>" in any letter case becomes a line break, every other tag is deleted, and the
// entities of "<", ">", quotes and "&" become those characters again.
QString HTMLToText(const QString &html);

// Asks whether to go on, with Yes, No, Cancel, No to All and Yes to All, and remembers the
// "all" answers in the flags. Without a window to ask in, the answer is to go on.
bool AskYesNoAll(QWidget *window, const QString &prompt, bool &yesToAll, bool &cancel, bool &noToAll);

// The first free name "File<n><extension>" in the temporary directory, claimed by creating
// the file exclusively.
QString GetUniqueTempFileName(const QString &extension);

// "caption: Yes" or "caption: No", the caption as the window shows it, accelerator mark and all.
QString CheckStateText(const QCheckBox *checkBox);

// The extension, without its dot, of the first mask of the index-th (from 1) filter of a
// "description|masks|description|masks" text; empty when there are fewer filters.
QString GetFilterExt(const QString &filter, int index);

struct FileFixedVersion {
    int major, minor, patch, build;
};
// The program's own version, as the build records it.
bool GetFileFixedVersion(FileFixedVersion &version);

// Opens a file, folder or link with the desktop's default handler. Above 32 on success.
int ShellOpen(QWidget *window, const QString &target);

// The program's help page in the current language, opened in the browser.
void OpenHelpFile(QWidget *window);
// F1 anywhere in a window opens the help page.
void AddHelpKey(QWidget *window);

// What ShellOpen hands a URL to: true when the desktop took it. Tests put their own in place,
// so that no file manager or browser starts; an empty one restores the desktop's.
using UrlOpener = std::function<bool(const QUrl &url)>;
void SetUrlOpener(UrlOpener opener);

// The time since start in days, as the elapsed-time formats take it.
double DaysSince(const QDateTime &start);

// The root of the volume holding a path, as the free-space questions name it.
QString DriveOf(const QString &path);

// The storage holding a path that may not exist yet: that of its nearest existing ancestor.
QStorageInfo StorageOf(const QString &path);

// The two faces of a start-and-stop button: the caption, and the look the program's style
// sheet gives each face.
enum class ButtonFace { Start, Stop };
void ShowButtonFace(QPushButton *button, const QString &caption, ButtonFace face);

int GetTextWidth(const QString &text, const QCheckBox *checkBox);
void CenterInGroupBox(QWidget *control, const QGroupBox *groupBox);
int RightOfLabel(const QLabel *label, int gap);

}  // namespace zeko::app
