/*
 * Keeps one process-wide list of name=value lines for the standard dialog texts. The list starts
 * as the built-in English list and can be replaced from a language file's section. Lookups scan
 * the current list first and fall back to the English list, so a partial translation still yields
 * every text.
 */
#include "StandardResStrings.h"

#include <optional>

#include "IniFile.h"

namespace zeko::app {

QStringList EnglishStandardTexts() {
    return {
        QStringLiteral("ButtonOK=OK"),
        QStringLiteral("ButtonCancel=Cancel"),
        QStringLiteral("ButtonYes=&Yes"),
        QStringLiteral("ButtonNo=&No"),
        QStringLiteral("ButtonYesToAll=Yes to &All"),
        QStringLiteral("ButtonNoToAll=N&o to All"),
        QStringLiteral("ButtonAbort=&Abort"),
        QStringLiteral("ButtonRetry=&Retry"),
        QStringLiteral("ButtonIgnore=&Ignore"),
        QStringLiteral("ButtonClose=&Close"),
        QStringLiteral("ButtonHelp=&Help"),
        QStringLiteral("CaptionInformation=Information"),
        QStringLiteral("CaptionWarning=Warning"),
        QStringLiteral("CaptionError=Error"),
        QStringLiteral("CaptionConfirmation=Confirm"),
        QStringLiteral("FileDialogOpen=Open"),
        QStringLiteral("FileDialogSaveAs=Save As"),
        QStringLiteral("FileDialogSave=Save"),
        QStringLiteral("FileDialogLookIn=Look in:"),
        QStringLiteral("FileDialogFileName=File name:"),
        QStringLiteral("FileDialogFileType=Files of type:"),
        QStringLiteral("FileDialogSelectFolder=Select Folder"),
        QStringLiteral("PasswordDialogCaption=Password"),
        QStringLiteral("PasswordDialogPrompt=Enter the password of the archive:"),
    };
}

void LoadStandardResStrings(const IniFile *reader, QStringList &list, const QStringList &englishList) {
    // A null reader leaves the list as it was, so the current texts stay.
    if (!reader) return;
    const QStringList lines = reader->ReadSection(QStringLiteral("StandardResStrings"));
    list = lines.isEmpty() ? englishList : lines;
}

QStringList &StandardTexts() {
    // Built on the first call and returned by reference, so callers can replace the list in place.
    static QStringList texts = EnglishStandardTexts();
    return texts;
}

QString StandardText(const QString &name) {
    // The '=' in the prefix keeps ButtonYes from matching the line ButtonYesToAll=Yes to &All.
    const QString prefix = name + u'=';
    const auto find = [&](const QStringList &lines) -> std::optional<QString> {
        for (const QString &line : lines) {
            if (line.startsWith(prefix)) return line.mid(prefix.size());
        }
        return std::nullopt;
    };
    if (auto text = find(StandardTexts())) return *text;
    // Empty when neither list has the name.
    return find(EnglishStandardTexts()).value_or(QString());
}

}  // namespace zeko::app
