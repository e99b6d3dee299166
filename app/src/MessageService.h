// Every question and notice the windows show goes through here: one of four kinds of box
// with named buttons. The program shows Qt message boxes; tests install an answerer.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class QDialog;
class QWidget;

namespace zeko::app {

enum class MessageKind { Information, Warning, Error, Confirmation };

enum MessageButton : int {
    kButtonNone = 0,  // the box was closed without a button
    kButtonOK = 1 << 0,
    kButtonCancel = 1 << 1,
    kButtonYes = 1 << 2,
    kButtonNo = 1 << 3,
    kButtonYesToAll = 1 << 4,
    kButtonNoToAll = 1 << 5,
};

struct MessageRequest {
    QWidget *parent;
    MessageKind kind;
    QString text;
    int buttons;  // MessageButton flags
    MessageButton defaultButton;
};

class MessageService {
public:
    virtual ~MessageService() = default;
    virtual MessageButton Show(const MessageRequest &request) = 0;
    // A password dialog: true with the text on OK, false on Cancel.
    virtual bool AskPassword(QWidget *parent, QString &password) = 0;
    // Shows a window of the program modally (the result window) and returns its result.
    virtual int ExecDialog(QDialog &dialog) = 0;
    // An open dialog for one existing file; filter is "description|masks|...", filterIndex
    // counts from 1 and comes back as chosen. Empty when cancelled.
    virtual QString AskOpenFile(QWidget *parent, const QString &directory, const QString &filter, int &filterIndex) = 0;
    // The same for several existing files, in the order the dialog gives them.
    virtual QStringList AskOpenFiles(QWidget *parent, const QString &directory, const QString &filter,
                                     int &filterIndex) = 0;
    // A directory dialog that can create a missing directory. Empty when cancelled.
    virtual QString AskDirectory(QWidget *parent, const QString &caption, const QString &start) = 0;
};

MessageService &Messages();
// Installs another service (tests); null restores the Qt one.
void SetMessageService(MessageService *service);

// Shows a box through the current service.
MessageButton ShowMessage(QWidget *parent, MessageKind kind, const QString &text, int buttons,
                          MessageButton defaultButton = kButtonNone);

}  // namespace zeko::app
