// The small window shown while the update check runs; it runs the check once it is on
// screen and closes itself when the check has ended.
#pragma once

#include <QDialog>
#include <memory>

class QLabel;
class QPushButton;

namespace zeko::app {

class TWebUpdate;

class TCheckUpdateForm : public QDialog {
public:
    explicit TCheckUpdateForm(QWidget *owner);
    ~TCheckUpdateForm() override;

    // After the check: the new release went to the installer and the program is to end.
    bool EndProgram() const { return FEndProgram; }

    QLabel *labMsg;
    QPushButton *btnClose;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void RunCheck();

    std::unique_ptr<TWebUpdate> FWebUpdate;
    bool FStarted = false;
    bool FEndProgram = false;
};

}  // namespace zeko::app
