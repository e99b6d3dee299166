// Renders the program's windows into PNG files, in English and German, for the README:
//   zeko_screenshots OUTPUT_DIR SAMPLE_ARCHIVE
// The windows are real; questions are answered by a script so that the bundled sample is
// repaired and its log and result window can be shown.
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTextBlock>
#include <QPushButton>
#include <QTableView>
#include <QTreeWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QVBoxLayout>
#include <functional>

#include "AppLang.h"
#include "CheckUpdateFrm.h"
#include "DownloadFrm.h"
#include "NewVersionFrm.h"
#include "DragEdit.h"
#include "MainFrm.h"
#include "MessageService.h"
#include "MsgFrm.h"
#include "PasswordVault.h"
#include "SaveLogDialog.h"
#include "SearchFrm.h"
#include "SettingsStore.h"
#include "StandardResStrings.h"
#include "ZARNStrings.h"
#include "ZARNUtils.h"

using namespace zeko::app;

namespace {

class NoVault : public PasswordVault {
public:
    QString Read(const QString &, const QString &) override { return {}; }
    void Write(const QString &, const QString &, const QString &) override {}
};

// Answers No to every question and keeps the result window instead of running it.
class Answers : public MessageService {
public:
    MessageButton Show(const MessageRequest &) override { return kButtonNo; }
    bool AskPassword(QWidget *, QString &) override { return false; }
    int ExecDialog(QDialog &dialog) override {
        auto *result = dynamic_cast<TMsgForm *>(&dialog);
        if (!result) {
            if (onOtherDialog) onOtherDialog(dialog);
            return 0;
        }
        resultMessage = result->labMsg->text();
        // The report, titles first, as the window read it.
        const QAbstractItemModel *model = result->ReportList->model();
        columns = model->columnCount();
        reports.clear();
        for (int c = 0; c < columns; ++c) reports << model->headerData(c, Qt::Horizontal).toString();
        for (int r = 0; r < model->rowCount(); ++r) {
            for (int c = 0; c < columns; ++c) reports << model->index(r, c).data().toString();
        }
        return 0;
    }
    QString AskOpenFile(QWidget *, const QString &, const QString &, int &) override { return {}; }
    QStringList AskOpenFiles(QWidget *, const QString &, const QString &, int &) override { return {}; }
    QString AskDirectory(QWidget *, const QString &, const QString &) override { return {}; }
    std::function<void(QDialog &)> onOtherDialog;  // shown instead of run
    QString resultMessage;
    QStringList reports;
    int columns = 0;
};

void Save(QWidget &widget, const QString &path) {
    widget.show();
    QApplication::processEvents();
    widget.grab().save(path);
}

// The password dialog as the program shows it, built the same way.
void SavePasswordDialog(QWidget *parent, const QString &path) {
    QDialog dialog(parent);
    dialog.setWindowTitle(StandardText(QStringLiteral("PasswordDialogCaption")));
    auto *layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(StandardText(QStringLiteral("PasswordDialogPrompt")), &dialog));
    auto *field = new QLineEdit(QStringLiteral("secret"), &dialog);
    field->setEchoMode(QLineEdit::Password);
    layout->addWidget(field);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(new QPushButton(StandardText(QStringLiteral("ButtonOK")), &dialog));
    buttons->addWidget(new QPushButton(StandardText(QStringLiteral("ButtonCancel")), &dialog));
    layout->addLayout(buttons);
    dialog.resize(360, dialog.sizeHint().height());
    Save(dialog, path);
}

// A window drawn without showing it: shown, the update windows would begin their work.
void SaveUnshown(QWidget &widget, const QString &path) {
    widget.ensurePolished();
    if (!widget.testAttribute(Qt::WA_Resized)) widget.adjustSize();
    widget.grab().save(path);
}

// The three windows of the update check, as a user sees them while it runs.
void SaveUpdateWindows(TMainForm &form, const QString &prefix) {
    TCheckUpdateForm check(&form);
    SaveUnshown(check, prefix + QStringLiteral("update-check.png"));
    TNewVersionForm newVersion(&form, QStringLiteral("2,1"));
    newVersion.SetWhatsNew(QStringLiteral("- Faster scans of large archives\n- Saved logs name every mounted drive\n"
                                          "- The update is verified before it is installed"));
    SaveUnshown(newVersion, prefix + QStringLiteral("update-new-version.png"));
    TDownloadForm download(&form, QUrl(QStringLiteral("https://www.quorvane.example/download/zeko-2.1.deb")),
                           QString(64, u'0'));
    download.UpdateProgress(4718592);
    SaveUnshown(download, prefix + QStringLiteral("update-download.png"));
}

// The log's save dialog as the Save Log button opens it, in the folder of the archives.
void SaveLogDialogPicture(TMainForm &form, Answers &answers, const QString &folder, const QString &path) {
    answers.onOtherDialog = [&](QDialog &dialog) {
        if (auto *save = dynamic_cast<TSaveLogDialog *>(&dialog)) {
            save->setDirectory(folder);
            save->selectFile(QStringLiteral("repair.log"));
            Save(*save, path);
            save->hide();
        }
    };
    form.btnSaveLogClick();
    answers.onOtherDialog = nullptr;
}

// The Batch Repair page while the second of three archives is repaired, and after the batch.
void SaveBatchPage(TMainForm &form, const QStringList &archives, const QString &prefix) {
    form.btnBatchRepairTab->click();
    form.FileList->clear();
    for (const QString &archive : archives) form.AddFileToList(archive);
    int started = 0;
    const auto connection = QObject::connect(form.txtRepairLog, &QPlainTextEdit::textChanged, &form, [&] {
        if (form.txtRepairLog->document()->lastBlock().text() != ZarnStr(SRepairStart)) return;
        if (++started == 2) form.grab().save(prefix + QStringLiteral("batch-running.png"));
    });
    form.btnRepairFilesClick();
    QObject::disconnect(connection);
    Save(form, prefix + QStringLiteral("batch.png"));
}

// The search window with what it found in a folder, first with the basic options, then with
// the advanced ones.
void SaveSearchWindow(TSearchForm &search, const QString &folder, const QString &prefix) {
    search.show();
    search.cmbDirectory->setEditText(folder);
    search.btnSearchClick();
    search.fl->topLevelItem(0)->setSelected(true);
    Save(search, prefix + QStringLiteral("search.png"));
    search.btnAdvOptionsClick();
    search.gbFileSize->setChecked(true);
    search.chkFileMinSize->setChecked(true);
    search.txtMinSize->setValue(1);
    search.gbFileTime->setChecked(true);
    search.chkFileModifiedTime->setChecked(true);
    search.txtFileModifiedTime->setValue(7);
    search.btnSearchClick();
    Save(search, prefix + QStringLiteral("search-advanced.png"));
    search.btnAdvOptionsClick();
    for (QGroupBox *group : {search.gbFileSize, search.gbFileTime}) group->setChecked(false);
    search.hide();
}

void SaveRepairAndOptionsPages(TMainForm &form, const QString &prefix) {
    form.btnRepairTab->click();
    Save(form, prefix + QStringLiteral("repair.png"));
    form.btnOptionsTab->click();
    form.btnOptionsSubTab->click();
    Save(form, prefix + QStringLiteral("options.png"));
}

}  // namespace

int main(int argc, char **argv) {
    QApplication application(argc, argv);
    if (argc != 3) return 2;
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);
    QTemporaryDir work;
    SettingsStore store(work.filePath(QStringLiteral("settings.ini")));
    SetProgramSettings(&store);
    NoVault vault;
    SetProgramPasswordVault(&vault);
    Answers answers;
    SetMessageService(&answers);
    SetUrlOpener([](const QUrl &) { return true; });  // no file manager opens the repair's output
    QFile::copy(QString::fromLocal8Bit(argv[2]), work.filePath(QStringLiteral("damaged-sample.rar")));
    // A folder of archives for the batch and the search.
    QDir(work.path()).mkpath(QStringLiteral("archives"));
    QStringList archives;
    for (const QString &name : {QStringLiteral("photos-2023.rar"), QStringLiteral("invoices.rar"), QStringLiteral("backup.rar")}) {
        archives << work.filePath(QStringLiteral("archives/") + name);
        QFile::copy(QString::fromLocal8Bit(argv[2]), archives.last());
    }
    // The language files under the name this program goes by.
    QDir(work.path()).mkpath(QStringLiteral("res/Lang"));
    const QStringList scripts = {QStringLiteral("JPN"), QStringLiteral("ARA"), QStringLiteral("RUS"), QStringLiteral("HIN")};
    for (const QString &code : QStringList{QStringLiteral("ENU"), QStringLiteral("DEU")} + scripts) {
        QFile::copy(QStringLiteral(ZEKO_LANGUAGE_DIR "/ZEKO_") + code + QStringLiteral(".ini"),
                    work.filePath(QStringLiteral("res/Lang/") + AppBaseName() + u'_' + code + QStringLiteral(".ini")));
    }
    SetResourceRoot(work.filePath(QStringLiteral("res")));

    TMainForm form;
    form.FormCreate({});
    form.txtTempDir->setText(work.path());
    for (const QString &code : {QStringLiteral("ENU"), QStringLiteral("DEU")}) {
        form.cmbLang->setCurrentIndex(form.cmbLang->findData(code));
        form.txtSrcFile->setText(work.filePath(QStringLiteral("damaged-sample.rar")));
        form.btnRepairClick();
        const QString prefix = out + u'/' + code.toLower() + u'-';
        SaveRepairAndOptionsPages(form, prefix);
        form.btnAdvOptionsSubTab->click();
        Save(form, prefix + QStringLiteral("advanced-options.png"));
        form.btnAboutTab->click();
        Save(form, prefix + QStringLiteral("about.png"));
        form.btnRepairTab->click();
        SavePasswordDialog(&form, prefix + QStringLiteral("password.png"));
        SaveUpdateWindows(form, prefix);
        SaveLogDialogPicture(form, answers, work.filePath(QStringLiteral("archives")), prefix + QStringLiteral("save-log.png"));

        SaveSearchWindow(*form.SearchForm(), work.filePath(QStringLiteral("archives")), prefix);
        SaveBatchPage(form, archives, prefix);
        form.btnRepairTab->click();

        // The result window of the repair above, with the report it showed.
        TMsgForm result(&form, answers.resultMessage.chopped(answers.resultMessage.size() - answers.resultMessage.indexOf(u'<')),
                        answers.reports, answers.columns);
        Save(result, prefix + QStringLiteral("result.png"));
    }
    // The two pages most users see, in other scripts and in a right-to-left language.
    for (const QString &code : scripts) {
        form.cmbLang->setCurrentIndex(form.cmbLang->findData(code));
        SaveRepairAndOptionsPages(form, out + u'/' + code.toLower() + u'-');
    }
    SetMessageService(nullptr);
    return 0;
}
