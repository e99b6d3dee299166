// The main window as the program creates it, with every question answered by a script, the
// settings and the language files in a temporary directory and the desktop's opener replaced.
#pragma once

#include <gtest/gtest.h>

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QUrl>
#include <functional>
#include <memory>

#include "AppLang.h"
#include "AppTestSupport.h"
#include "MainFrm.h"
#include "MsgFrm.h"
#include "PasswordVault.h"
#include "RarFixture.h"
#include "ScriptedMessages.h"
#include "SettingsStore.h"
#include "ZARNUtils.h"

namespace zeko::app::test {

namespace fixture = zeko::test;

class MemoryVault : public PasswordVault {
public:
    QString Read(const QString &, const QString &) override { return stored; }
    void Write(const QString &, const QString &, const QString &password) override { stored = password; }
    QString stored;
};

inline QString Separator() { return QString(56, u'-'); }

// A click of the mouse, as a user gives it.
inline void Click(QWidget *button) { QTest::mouseClick(button, Qt::LeftButton); }

// Runs action once, while the repair runs, as soon as the log's last line is line.
inline void WhenLogShows(TMainForm &window, const QString &line, std::function<void()> action) {
    auto done = std::make_shared<bool>(false);
    QObject::connect(window.txtRepairLog, &QPlainTextEdit::textChanged, &window, [&window, line, action, done] {
        if (*done || window.txtRepairLog->document()->lastBlock().text() != line) return;
        *done = true;
        action();
    });
}

inline const QString kFirstEngineLine = QStringLiteral("Analyzing the source file ...");
inline const QString kStopQuestion = QStringLiteral("The repair process is still in progress. Are you sure to abort it?");
inline const QString kEncryptionQuestion =
    QStringLiteral("Is the corrupt RAR archive encrypted? If you are not sure or don't know, then select 'No'.");

class MainWindow : public ::testing::Test {
protected:
    void SetUp() override {
        store = std::make_unique<SettingsStore>(work.filePath(QStringLiteral("settings.ini")));
        SetProgramSettings(store.get());
        // No window of a test asks a server for updates unless the test wants it to.
        store->WriteBool(MiscKey(AppBaseName()), QStringLiteral("AutoUpdate"), false);
        SetProgramPasswordVault(&vault);
        // The language files, named after this program, where the window looks for them.
        QDir(work.path()).mkpath(QStringLiteral("res/Lang"));
        for (const QString &code : {QStringLiteral("ENU"), QStringLiteral("DEU"), QStringLiteral("ARA")}) {
            QFile::copy(QStringLiteral(ZEKO_LANGUAGE_DIR "/ZEKO_") + code + QStringLiteral(".ini"),
                        work.filePath(QStringLiteral("res/Lang/") + AppBaseName() + u'_' + code + QStringLiteral(".ini")));
        }
        SetResourceRoot(work.filePath(QStringLiteral("res")));
        QDir(work.path()).mkpath(QStringLiteral("tmp"));
        env.Set("LANGUAGE", "en_US");
        messages.answer = [](const MessageRequest &) { return kButtonNo; };  // not encrypted
        SetUrlOpener([this](const QUrl &url) {
            opened.push_back(url);
            return desktopOpens;
        });
        messages.onDialog = [this](QDialog &dialog) {
            auto *result = dynamic_cast<TMsgForm *>(&dialog);
            if (!result) return;
            resultTitle = result->windowTitle();
            resultMessage = result->labMsg->text();
            const QAbstractItemModel *model = result->ReportList->model();
            for (int row = 0; row < model->rowCount(); ++row) {
                std::vector<QString> cells;
                for (int column = 0; column < model->columnCount(); ++column) {
                    cells.push_back(model->index(row, column).data().toString());
                }
                resultRows.push_back(cells);
            }
        };
    }

    void TearDown() override {
        form.reset();
        SetUrlOpener({});
        SetResourceRoot({});
        SetProgramPasswordVault(nullptr);
        SetProgramSettings(nullptr);
    }

    // As the program starts its window; beforeCreate runs between construction and creation.
    TMainForm &Create(const QStringList &arguments = {}, const std::function<void(TMainForm &)> &beforeCreate = {}) {
        form.reset();  // the window before saves its settings first
        form = std::make_unique<TMainForm>();
        if (beforeCreate) beforeCreate(*form);
        exitAfterCommandLine = form->FormCreate(arguments);
        if (exitAfterCommandLine) return *form;
        form->show();
        form->txtTempDir->setText(work.filePath(QStringLiteral("tmp")));
        return *form;
    }

    QString BigSparseSource() {
        const QString big = work.filePath(QStringLiteral("big.rar"));
        QFile file(big);
        file.open(QIODevice::WriteOnly);
        file.resize(qint64{48} << 30);
        return big;
    }

    bool WasAsked(const QString &text) const {
        const auto texts = messages.Texts();
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }

    QString WriteArchive(const QString &name, const std::vector<fixture::FixtureItem> &items) {
        const auto archive = fixture::StoredArchive(items);
        const QString path = work.filePath(name);
        test::WriteText(path, QByteArray(reinterpret_cast<const char *>(archive.bytes.data()),
                                         static_cast<qsizetype>(archive.bytes.size())));
        return path;
    }

    bool TempDirIsEmpty() const { return QDir(work.filePath(QStringLiteral("tmp"))).isEmpty(); }

    QTemporaryDir work;
    std::unique_ptr<SettingsStore> store;
    MemoryVault vault;
    test::EnvironmentGuard env;
    test::ScriptedMessages messages;
    std::unique_ptr<TMainForm> form;
    bool exitAfterCommandLine = false;
    std::vector<QUrl> opened;   // what the desktop was asked to open
    bool desktopOpens = true;   // whether it could
    QString resultTitle, resultMessage;
    std::vector<std::vector<QString>> resultRows;
};


}  // namespace zeko::app::test
