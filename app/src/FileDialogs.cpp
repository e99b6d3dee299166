/*
 * Each dialog is made through CreateDialog, which switches to Qt's own dialog and sets its labels
 * from StandardText. The open and folder variants then set the file mode and the filters.
 */
#include "FileDialogs.h"

#include "StandardResStrings.h"

namespace zeko::app {
namespace {

std::unique_ptr<QFileDialog> CreateDialog(QWidget *parent, const QString &caption, const QString &directory,
                                          const char *acceptText) {
    auto dialog = std::make_unique<QFileDialog>(parent, caption, directory);
    LocalizeFileDialog(*dialog, acceptText);
    return dialog;
}

}  // namespace

void LocalizeFileDialog(QFileDialog &dialog, const char *acceptText) {
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setLabelText(QFileDialog::LookIn, StandardText(QStringLiteral("FileDialogLookIn")));
    dialog.setLabelText(QFileDialog::FileName, StandardText(QStringLiteral("FileDialogFileName")));
    dialog.setLabelText(QFileDialog::FileType, StandardText(QStringLiteral("FileDialogFileType")));
    dialog.setLabelText(QFileDialog::Accept, StandardText(QLatin1String(acceptText)));
    dialog.setLabelText(QFileDialog::Reject, StandardText(QStringLiteral("ButtonCancel")));
}

QStringList QtNameFilters(const QString &filter) {
    const QStringList parts = filter.split(u'|');
    QStringList filters;
    // Parts are read two at a time and an odd last part is dropped: "RAR files|*.rar|All|*" gives
    // "RAR files (*.rar)" and "All (*)". A description that already has a bracket is kept as it
    // is.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i];
        if (!description.contains(u'(')) description += QStringLiteral(" (") + parts[i + 1] + u')';
        filters << description;
    }
    return filters;
}

std::unique_ptr<QFileDialog> CreateOpenFileDialog(QWidget *parent, const QString &directory,
                                                  const QStringList &filters, QFileDialog::FileMode mode) {
    // The caption and the accept button both use the "FileDialogOpen" text.
    auto dialog = CreateDialog(parent, StandardText(QStringLiteral("FileDialogOpen")), directory, "FileDialogOpen");
    dialog->setFileMode(mode);
    dialog->setNameFilters(filters);
    return dialog;
}

std::unique_ptr<QFileDialog> CreateDirectoryDialog(QWidget *parent, const QString &caption, const QString &start) {
    auto dialog = CreateDialog(parent, caption, start, "FileDialogSelectFolder");
    dialog->setFileMode(QFileDialog::Directory);
    // Only directories are listed.
    dialog->setOption(QFileDialog::ShowDirsOnly);
    return dialog;
}

}  // namespace zeko::app
