// A message service for tests: answers every question from a script and keeps what was
// asked and shown.
#pragma once

#include <QDialog>
#include <functional>
#include <optional>
#include <vector>

#include "MessageService.h"

namespace zeko::app::test {

class ScriptedMessages : public MessageService {
public:
    ScriptedMessages() { SetMessageService(this); }
    ~ScriptedMessages() override { SetMessageService(nullptr); }

    MessageButton Show(const MessageRequest &request) override {
        asked.push_back(request);
        return answer ? answer(request) : kButtonNone;
    }
    bool AskPassword(QWidget *, QString &value) override {
        ++passwordQuestions;
        if (!password) return false;
        value = *password;
        return true;
    }
    // Rejected unless onDialog set the dialog's result.
    int ExecDialog(QDialog &dialog) override {
        dialog.setResult(QDialog::Rejected);
        if (onDialog) onDialog(dialog);
        ++dialogsShown;
        return dialog.result();
    }
    QString AskOpenFile(QWidget *, const QString &, const QString &, int &) override { return {}; }
    QStringList AskOpenFiles(QWidget *, const QString &directory, const QString &filter, int &filterIndex) override {
        openFilesAsked.push_back({directory, filter, filterIndex});
        filterIndex = chosenFilterIndex;
        return chosenFiles;
    }
    QString AskDirectory(QWidget *, const QString &, const QString &) override { return {}; }

    std::vector<QString> Texts() const {
        std::vector<QString> texts;
        for (const auto &r : asked) texts.push_back(r.text);
        return texts;
    }

    std::function<MessageButton(const MessageRequest &)> answer;
    std::optional<QString> password;
    std::function<void(QDialog &)> onDialog;
    std::vector<MessageRequest> asked;
    // What the open dialog for several files was given, and what it answers.
    struct OpenFilesRequest {
        QString directory, filter;
        int filterIndex;
    };
    std::vector<OpenFilesRequest> openFilesAsked;
    QStringList chosenFiles;
    int chosenFilterIndex = 1;
    int passwordQuestions = 0;
    int dialogsShown = 0;
};

}  // namespace zeko::app::test
