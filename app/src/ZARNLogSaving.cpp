// The main window's saving of the repair log.
#include "LogFile.h"
#include "MessageService.h"
#include "SaveLogDialog.h"
#include "SystemInformation.h"
#include "ZARNMainForm.h"
#include "ZARNStrings.h"

namespace zeko::app {

void TZARNMainForm::btnSaveLogClick() {
    const QString path = SaveLogDialog->Execute();
    // An empty path from the dialog means the save was cancelled, and nothing is written.
    if (path.isEmpty()) return;
    QStringList lines;
    // With system information the file holds an information section, two blank lines and then the
    // log section, each titled between separator lines; without it the file holds only the log's
    // own lines.
    if (SaveLogDialog->IncludeSysInfo()) {
        const QString &separator = SeparatorLine();
        lines << separator << ZarnStr(SInfoSectionTitle) << separator;
        lines << SystemInformation(separator);
        WriteSettingInfo(lines);
        lines << QString() << QString();
        lines << separator << ZarnStr(SLogSectionTitle) << separator;
        lines << LogLines() << separator;
    } else {
        lines = LogLines();
    }
    QString error;
    // Only a failed write shows anything: the error text that WriteLogFile filled in.
    if (!WriteLogFile(path, lines, error)) ShowMessage(this, MessageKind::Error, error, kButtonOK, kButtonOK);
}

}  // namespace zeko::app
