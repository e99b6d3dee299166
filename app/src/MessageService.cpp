/*
 * Supplies the Qt-backed MessageService that Messages() returns unless SetMessageService has
 * installed another, and routes ShowMessage through whichever is current. Captions and button
 * texts are looked up by name through StandardText, so they follow the loaded language. The
 * open-file dialogs share one helper that converts the filter string and carries the filter index,
 * counted from 1, in and out.
 */
#include "MessageService.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "FileDialogs.h"
#include "StandardResStrings.h"

namespace zeko::app {
namespace {

struct ButtonSpec {
    MessageButton button;
    const char *name;
    QMessageBox::ButtonRole role;
};

// Buttons are added in this order; their roles let Qt place them by the platform's convention.
constexpr ButtonSpec kButtons[] = {
    {kButtonYes, "ButtonYes", QMessageBox::YesRole},
    {kButtonYesToAll, "ButtonYesToAll", QMessageBox::YesRole},
    {kButtonNo, "ButtonNo", QMessageBox::NoRole},
    {kButtonNoToAll, "ButtonNoToAll", QMessageBox::NoRole},
    {kButtonOK, "ButtonOK", QMessageBox::AcceptRole},
    {kButtonCancel, "ButtonCancel", QMessageBox::RejectRole},
};

class QtMessageService final : public MessageService {
public:
    MessageButton Show(const MessageRequest &request) override {
        // Indexed by the MessageKind value, so this table must keep the enum's order: Information,
        // Warning, Error, Confirmation.
        static const std::pair<QMessageBox::Icon, const char *> kinds[] = {
            {QMessageBox::Information, "CaptionInformation"},
            {QMessageBox::Warning, "CaptionWarning"},
            {QMessageBox::Critical, "CaptionError"},
            {QMessageBox::Question, "CaptionConfirmation"},
        };
        const auto &[icon, caption] = kinds[static_cast<int>(request.kind)];
        QMessageBox box(icon, StandardText(QLatin1String(caption)), request.text, QMessageBox::NoButton, request.parent);
        box.setTextFormat(Qt::PlainText);  // names in the texts are never markup
        std::vector<std::pair<QAbstractButton *, MessageButton>> added;
        for (const ButtonSpec &spec : kButtons) {
            if (!(request.buttons & spec.button)) continue;
            QPushButton *button = box.addButton(StandardText(QLatin1String(spec.name)), spec.role);
            // A defaultButton of kButtonNone matches no entry, leaving the box's own default.
            if (spec.button == request.defaultButton) box.setDefaultButton(button);
            // With Cancel as the escape button, Escape answers kButtonCancel.
            if (spec.button == kButtonCancel) box.setEscapeButton(button);
            added.emplace_back(button, spec.button);
        }
        box.exec();
        // The clicked button is matched back to its flag; a close that clicked none of them gives
        // kButtonNone.
        for (const auto &[button, value] : added) {
            if (box.clickedButton() == button) return value;
        }
        return kButtonNone;
    }

    int ExecDialog(QDialog &dialog) override { return dialog.exec(); }

    QString AskOpenFile(QWidget *parent, const QString &directory, const QString &filter, int &filterIndex) override {
        const QStringList files = AskFiles(parent, directory, filter, filterIndex, QFileDialog::ExistingFile);
        return files.isEmpty() ? QString() : files.first();
    }

    QStringList AskOpenFiles(QWidget *parent, const QString &directory, const QString &filter,
                             int &filterIndex) override {
        return AskFiles(parent, directory, filter, filterIndex, QFileDialog::ExistingFiles);
    }

    QString AskDirectory(QWidget *parent, const QString &caption, const QString &start) override {
        const auto dialog = CreateDirectoryDialog(parent, caption, start);
        // Empty both when cancelled and when the dialog was accepted with nothing selected.
        if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty()) return {};
        return dialog->selectedFiles().first();
    }

    bool AskPassword(QWidget *parent, QString &password) override {
        QDialog dialog(parent);
        dialog.setWindowTitle(StandardText(QStringLiteral("PasswordDialogCaption")));
        auto *layout = new QVBoxLayout(&dialog);
        layout->addWidget(new QLabel(StandardText(QStringLiteral("PasswordDialogPrompt")), &dialog));
        // The field starts with the caller's password; on Cancel the caller's string stays
        // untouched.
        auto *field = new QLineEdit(password, &dialog);
        field->setEchoMode(QLineEdit::Password);
        layout->addWidget(field);
        auto *buttons = new QDialogButtonBox(&dialog);
        buttons->addButton(StandardText(QStringLiteral("ButtonOK")), QDialogButtonBox::AcceptRole);
        buttons->addButton(StandardText(QStringLiteral("ButtonCancel")), QDialogButtonBox::RejectRole);
        QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
        QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
        layout->addWidget(buttons);
        if (dialog.exec() != QDialog::Accepted) return false;
        password = field->text();
        return true;
    }

private:
    // With filters {A, B}, an index of 2 preselects B, and if the user accepts under A it comes
    // back as 1. An index out of range leaves the dialog's own choice, and a cancel leaves
    // filterIndex unchanged.
    static QStringList AskFiles(QWidget *parent, const QString &directory, const QString &filter, int &filterIndex,
                                QFileDialog::FileMode mode) {
        const QStringList filters = QtNameFilters(filter);
        const auto dialog = CreateOpenFileDialog(parent, directory, filters, mode);
        if (filterIndex >= 1 && filterIndex <= filters.size()) dialog->selectNameFilter(filters[filterIndex - 1]);
        if (dialog->exec() != QDialog::Accepted) return {};
        const qsizetype chosen = filters.indexOf(dialog->selectedNameFilter());
        if (chosen >= 0) filterIndex = static_cast<int>(chosen) + 1;
        return dialog->selectedFiles();
    }
};

// Not owned: an installed service must outlive its installation.
MessageService *g_installed = nullptr;

}  // namespace

MessageService &Messages() {
    // The Qt service is built on the first call and used whenever none is installed.
    static QtMessageService qtService;
    return g_installed ? *g_installed : qtService;
}

void SetMessageService(MessageService *service) { g_installed = service; }

MessageButton ShowMessage(QWidget *parent, MessageKind kind, const QString &text, int buttons,
                          MessageButton defaultButton) {
    return Messages().Show({parent, kind, text, buttons, defaultButton});
}

}  // namespace zeko::app
