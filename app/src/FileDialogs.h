// The program's file and folder dialogs, in the current language: the texts come from the
// language file's standard texts. Qt draws the dialogs itself, since the desktop's own
// dialogs take no texts from the program.
#pragma once

#include <QFileDialog>
#include <QStringList>
#include <memory>

namespace zeko::app {

// An open dialog for one existing file, or several with ExistingFiles; filters in Qt's form
// ("RAR files (*.rar)").
std::unique_ptr<QFileDialog> CreateOpenFileDialog(QWidget *parent, const QString &directory,
                                                  const QStringList &filters,
                                                  QFileDialog::FileMode mode = QFileDialog::ExistingFile);
// Qt draws the dialog, with the labels and the accept button (a standard text's name) of the
// current language.
void LocalizeFileDialog(QFileDialog &dialog, const char *acceptText);
// "description|masks|description|masks" as Qt's "description (masks)" filters.
QStringList QtNameFilters(const QString &filter);
// A dialog that picks a directory, starting at start, and can create one.
std::unique_ptr<QFileDialog> CreateDirectoryDialog(QWidget *parent, const QString &caption, const QString &start);

}  // namespace zeko::app
