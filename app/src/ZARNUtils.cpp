/*
 * Small helpers shared by the program's windows: file-name and filter parsing, elapsed-time and
 * HTML-to-text formatting, a Yes/No/All question, temporary-file claiming, volume lookup, URL
 * opening and widget placement. Most are independent. ShellOpen, OpenHelpFile and AddHelpKey form
 * one path: the F1 shortcut calls OpenHelpFile, which hands the help file to ShellOpen. ShellOpen
 * in turn uses the opener installed by SetUrlOpener, or the desktop's own when none is set. That
 * opener is the one piece of state the file keeps.
 */
#include "ZARNUtils.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QShortcut>
#include <QStyle>
#include <QUrl>
#include <cmath>
#include <fcntl.h>
#include <unistd.h>

#include "AppLang.h"
#include "MessageService.h"
#include "ProgramFormat.h"

namespace zeko::app {

QString StripFileExt(const QString &fileName) {
    // Both searches give -1 when the character is absent. A dot inside a directory name is ignored
    // because a later "/" wins: "dir.v2/readme" stays unchanged, while "a.tar.gz" becomes "a.tar".
    const qsizetype last = std::max(fileName.lastIndexOf(u'.'), fileName.lastIndexOf(u'/'));
    return last >= 0 && fileName[last] == u'.' ? fileName.left(last) : fileName;
}

QString GetAppBaseName(const QString &programPath) {
    QString name = StripFileExt(QFileInfo(programPath).fileName());
    if (name.endsWith(QLatin1String("64"))) name.chop(2);
    return name;
}

QString FormatElapsedTime(const QString &format, double days) {
    const double wholeDays = std::floor(days);
    // Only the part of a day is turned into milliseconds, rounded. For 0.0625 days that is
    // 5400000, giving h=1, n=30, s=0, z=0. Hours are not reduced modulo 24.
    auto milliseconds = static_cast<qint64>(std::llround((days - wholeDays) * 86400000.0));
    const qint64 parts[] = {milliseconds / 3600000, milliseconds / 60000 % 60, milliseconds / 1000 % 60,
                            milliseconds % 1000};
    QString out;
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format[i];
        if (c == u'\'' || c == u'"') {
            // A quote with no closing partner copies the rest of the format.
            const qsizetype close = format.indexOf(c, i + 1);
            out += format.mid(i + 1, close < 0 ? -1 : close - i - 1);
            i = close < 0 ? format.size() : close + 1;
            continue;
        }
        // The letter's position in "hnsz" selects the matching entry of parts.
        const int part = QStringLiteral("hnsz").indexOf(c.toLower());
        if (part < 0) {
            out += c;
            ++i;
            continue;
        }
        qsizetype run = 1;
        while (i + run < format.size() && format[i + run].toLower() == c.toLower()) ++run;
        // A single letter gets no padding, a run is padded to 2 digits, or to 3 for z. With the
        // numbers above, "hh:nn" gives "01:30".
        const int width = run == 1 ? 0 : (part == 3 ? 3 : 2);
        out += QStringLiteral("%1").arg(parts[part], width, 10, QLatin1Char('0'));
        i += run;
    }
    // The whole days fill the "%d" left in the assembled text.
    return FormatText(out, {static_cast<qint64>(wholeDays)});
}

QString HTMLToText(const QString &html) {
    QString text = html;
    // This runs before tags are stripped, which would otherwise delete the line breaks too.
    text.replace(QRegularExpression(QStringLiteral("<BR>"), QRegularExpression::CaseInsensitiveOption),
                 QStringLiteral("\r\n"));
    text.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
    // The characters that names bring into HTML as entities; "&amp;" last, so that it makes no new one.
    const std::pair<const char *, char16_t> entities[] = {
        {"&lt;", u'<'}, {"&gt;", u'>'}, {"&quot;", u'"'}, {"&#39;", u'\''}, {"&amp;", u'&'}};
    for (const auto &[entity, character] : entities) text.replace(QLatin1String(entity), QChar(character));
    return text;
}

bool AskYesNoAll(QWidget *window, const QString &prompt, bool &yesToAll, bool &cancel, bool &noToAll) {
    // Cancel is reset on every call, so it reports only this question.
    cancel = false;
    // No to All is checked first, so it wins if both flags are set.
    if (noToAll) return false;
    if (yesToAll || !window) return true;
    const MessageButton answer =
        ShowMessage(window, MessageKind::Confirmation, prompt,
                    kButtonYes | kButtonNo | kButtonCancel | kButtonNoToAll | kButtonYesToAll, kButtonYes);
    switch (answer) {
        case kButtonNo: return false;
        case kButtonNoToAll: noToAll = true; return false;
        case kButtonYesToAll: yesToAll = true; return true;
        case kButtonCancel: cancel = true; return false;
        // Yes and any answer not listed above count as going on.
        default: return true;
    }
}

QString GetUniqueTempFileName(const QString &extension) {
    const QString dir = QDir::tempPath() + u'/';
    for (int number = 0;; ++number) {
        const QString path = FormatText(QStringLiteral("%sFile%d%s"), {dir, qint64{number}, extension});
        // O_EXCL makes creation fail if the name exists, so the name is claimed in one step. The
        // file is left empty with mode 0600.
        const int fd = open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            close(fd);
            return path;
        }
        // Any failure other than an existing name returns the unclaimed path rather than looping
        // forever, for example in an unwritable directory.
        if (errno != EEXIST) return path;
    }
}

QString CheckStateText(const QCheckBox *checkBox) {
    return checkBox->text() + QStringLiteral(": ") + (checkBox->isChecked() ? QStringLiteral("Yes") : QStringLiteral("No"));
}

QString GetFilterExt(const QString &filter, int index) {
    const QStringList parts = filter.split(u'|');
    // Masks sit at odd positions. For "Text|*.txt;*.log|All|*.*", index 1 reads "*.txt;*.log" and
    // yields "txt", and index 2 reads "*.*" and yields "*".
    const qsizetype masksAt = 2 * static_cast<qsizetype>(index) - 1;
    // index < 1 also keeps masksAt from going negative.
    if (index < 1 || masksAt >= parts.size()) return {};
    const QString mask = parts[masksAt].split(u';').first().trimmed();
    const qsizetype dot = mask.lastIndexOf(u'.');
    return dot < 0 ? QString() : mask.mid(dot + 1);
}

bool GetFileFixedVersion(FileFixedVersion &version) {
    // Build is always 0 and the call always succeeds.
    version = {ZEKO_VERSION_MAJOR, ZEKO_VERSION_MINOR, ZEKO_VERSION_PATCH, 0};
    return true;
}

namespace {

UrlOpener &InstalledUrlOpener() {
    // A function-local static, built on first use.
    static UrlOpener opener;
    return opener;
}

}  // namespace

void SetUrlOpener(UrlOpener opener) { InstalledUrlOpener() = std::move(opener); }

int ShellOpen(QWidget *, const QString &target) {
    // An existing path becomes a file URL, and anything else is parsed as a URL.
    const QUrl url = QFileInfo::exists(target) ? QUrl::fromLocalFile(target) : QUrl(target);
    if (url.isLocalFile() && !QFileInfo::exists(url.toLocalFile())) return 2;  // not found
    const UrlOpener &opener = InstalledUrlOpener();
    // An empty opener falls back to QDesktopServices.
    return (opener ? opener(url) : QDesktopServices::openUrl(url)) ? 33 : 0;
}

void OpenHelpFile(QWidget *window) { ShellOpen(window, AppLang().GetHelpFileName()); }

void AddHelpKey(QWidget *window) {
    // The shortcut is parented to the window and the window is the connection's context, so both
    // end with the window.
    QObject::connect(new QShortcut(QKeySequence::HelpContents, window), &QShortcut::activated, window,
                     [window] { OpenHelpFile(window); });
}

QStorageInfo StorageOf(const QString &path) {
    QFileInfo existing(QFileInfo(path).absoluteFilePath());
    // This climbs until something exists or the root is reached, where a path is its own parent.
    // "/home/u/new/f" ends at "/home/u" when only that exists.
    while (!existing.exists() && existing.absolutePath() != existing.absoluteFilePath()) {
        existing = QFileInfo(existing.absolutePath());
    }
    return QStorageInfo(existing.absoluteFilePath());
}

void ShowButtonFace(QPushButton *button, const QString &caption, ButtonFace face) {
    button->setText(caption);
    // The style sheet names the faces by this property.
    button->setProperty("skinElement", face == ButtonFace::Start ? QStringLiteral("startbutton") : QStringLiteral("stopbutton"));
    // The style sheet looks at the property only when the button is polished again.
    button->style()->unpolish(button);
    button->style()->polish(button);
}

// The result is negative when start is in the future.
double DaysSince(const QDateTime &start) { return start.msecsTo(QDateTime::currentDateTime()) / 86400000.0; }

QString DriveOf(const QString &path) { return StorageOf(path).rootPath(); }

int GetTextWidth(const QString &text, const QCheckBox *checkBox) {
    return QFontMetrics(checkBox->font()).horizontalAdvance(text);
}

void CenterInGroupBox(QWidget *control, const QGroupBox *groupBox) {
    // Only x changes, and it is taken in the group box's coordinates.
    control->move((groupBox->width() - control->width()) / 2, control->y());
}

int RightOfLabel(const QLabel *label, int gap) { return label->x() + label->width() + gap; }

}  // namespace zeko::app
