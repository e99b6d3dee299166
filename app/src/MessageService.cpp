#include "MessageService.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "StandardResStrings.h"

namespace zeko::app {
namespace {

struct ButtonSpec {
    MessageButton button;
    const char *name;
    QMessageBox::ButtonRole role;
};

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
        static const std::pair<QMessageBox::Icon, const char *> kinds[] = {
            {QMessageBox::Information, "CaptionInformation"},
            {QMessageBox::Warning, "CaptionWarning"},
            {QMessageBox::Critical, "CaptionError"},
            {QMessageBox::Question, "CaptionConfirmation"},
        };
        const auto &[icon, caption] = kinds[static_cast<int>(request.kind)];
        QMessageBox box(icon, StandardText(QLatin1String(caption)), request.text, QMessageBox::NoButton, request.parent);
        std::vector<std::pair<QAbstractButton *, MessageButton>> added;
        for (const ButtonSpec &spec : kButtons) {
            if (!(request.buttons & spec.button)) continue;
            QPushButton *button = box.addButton(StandardText(QLatin1String(spec.name)), spec.role);
            if (spec.button == request.defaultButton) box.setDefaultButton(button);
            if (spec.button == kButtonCancel) box.setEscapeButton(button);
            added.emplace_back(button, spec.button);
        }
        box.exec();
        for (const auto &[button, value] : added) {
            if (box.clickedButton() == button) return value;
        }
        return kButtonNone;
    }

    bool AskPassword(QWidget *parent, QString &password) override {
        QDialog dialog(parent);
        dialog.setWindowTitle(StandardText(QStringLiteral("PasswordDialogCaption")));
        auto *layout = new QVBoxLayout(&dialog);
        layout->addWidget(new QLabel(StandardText(QStringLiteral("PasswordDialogPrompt")), &dialog));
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
};

MessageService *g_installed = nullptr;

}  // namespace

MessageService &Messages() {
    static QtMessageService qtService;
    return g_installed ? *g_installed : qtService;
}

void SetMessageService(MessageService *service) { g_installed = service; }

MessageButton ShowMessage(QWidget *parent, MessageKind kind, const QString &text, int buttons,
                          MessageButton defaultButton) {
    return Messages().Show({parent, kind, text, buttons, defaultButton});
}

}  // namespace zeko::app
