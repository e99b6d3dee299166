// The framework's main window: pages, progress, elapsed time, the repair log, the dispatch of
// engine messages and the single-file repair flow. The product window fills in the hooks.
#pragma once

#include <QDateTime>
#include <QStringList>
#include <QWidget>
#include <memory>

#include "zeko/engine.h"

class QCheckBox;
class QCloseEvent;
class QComboBox;
class QDialog;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QStackedWidget;
class QTimer;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace zeko::app {

class IniFile;
class TDragEdit;
class TSaveLogDialog;
class TSearchForm;
class TSetting;

class TZARNMainForm : public QWidget {
public:
    explicit TZARNMainForm(QWidget *parent = nullptr);
    ~TZARNMainForm() override;

    // Window creation (after construction, so that the product's hooks are in place).
    // Returns true when the program is to end: the command line asked for it after its
    // repair, or the window was closed during that repair.
    bool FormCreate(const QStringList &arguments);
    // Window destruction: saves the settings. Runs when the window is closed, at the latest
    // when it is destroyed.
    void FormDestroy();

    // Engine messages, on the window's thread while the worker waits.
    void DispatchEngineMessage(uint32_t code, uintptr_t argument);
    virtual void GetRepairOptionsStruct(TOptionsStruct *options);

    bool IsStopping() const { return FIsStopping || FIsBatchStopping; }
    bool InRepair() const { return FInRepair; }
    int GetActiveMainTabIndex() const { return FActiveMainTabIndex; }
    int GetActiveSubTabIndex() const { return FActiveSubTabIndex; }
    void LoadLangStrings();

    // Start or stop, as a click on the start button.
    void btnRepairClick();
    // Saves the repair log, by default after the version, system and setting information.
    void btnSaveLogClick();
    QStringList LogLines() const;

    // The Batch Repair page: start or stop a batch, as a click on its start button; the list's
    // operations.
    void btnRepairFilesClick();
    bool InBatchRepair() const { return FInBatchRepair; }
    void AddFileToList(const QString &path);
    // The search window, created with this window and living as long.
    TSearchForm *SearchForm() const { return FSearchForm.get(); }

    // Controls.
    QToolButton *btnRepairTab, *btnBatchRepairTab, *btnOptionsTab, *btnAboutTab, *btnFacebookImage;
    QStackedWidget *Pages;
    QLabel *labSelSrcFile, *labSelDstFile;
    TDragEdit *txtSrcFile;
    QLineEdit *txtDstFile;
    QPushButton *btnSrcMore, *btnSrcSearch, *btnDstMore, *btnRepair;
    QLabel *labProgress, *labConsumedTimePrompt, *labConsumedTime, *labRepairLogPrompt;
    QProgressBar *Gauge;
    QPlainTextEdit *txtRepairLog;
    QPushButton *btnSaveLog, *btnBatchSaveLog;
    // Created with the window, so that its check box keeps its state while the program runs.
    TSaveLogDialog *SaveLogDialog;
    QLabel *labBatchFileListPrompt, *labBatchProgress, *labBatchConsumedTimePrompt, *labBatchConsumedTime;
    QTreeWidget *FileList;
    QPushButton *btnRepairFiles, *btnAddFiles, *btnSearchFiles, *btnRemoveFiles, *btnRemoveAll;
    QProgressBar *BatchGauge;
    QToolButton *btnOptionsSubTab, *btnAdvOptionsSubTab;
    QStackedWidget *OptionsPages;
    QCheckBox *chkOpenFixed;
    QLabel *labTempDir, *labBufSize, *labBufSizeUnit, *labLanguage;
    QLineEdit *txtTempDir;
    QPushButton *btnMoreDir;
    QSpinBox *txtBufSize;
    QCheckBox *chkAutoUpdate;
    QComboBox *cmbLang;
    QLabel *labTitle, *labVersionPrompt, *labVersion, *labCopyright, *labNotice;
    QLabel *labHomepagePrompt, *labHomepage, *labSupportCenterPrompt, *labSupportCenter;
    QLabel *labSupportEmailPrompt, *labSupportEmail, *labIcon;
    QToolButton *imgLogo;
    QPushButton *btnHelp, *btnFacebook, *btnFeedback;

protected:
    // Hooks.
    virtual bool HandleEngineMessage(uint32_t code, uintptr_t argument) = 0;
    virtual QString GetDefaultDstFile(const QString &source) = 0;
    virtual bool IsDstFile() = 0;
    virtual bool IsDstExtValid(const QString &destination);
    virtual bool DstFileExists(const QString &destination);
    virtual bool HasSpaceForDst(const QString &source, const QString &destination);
    virtual bool TempDirExists(const QString &directory);
    virtual bool HasSpaceForTemp(const QString &source, const QString &directory);
    virtual int32_t ExecuteRepair(const QString &source, const QString &destination) = 0;
    virtual void BeginRepair(const QString &source, const QString &destination);
    virtual void EndRepair();
    virtual void EnableControls(bool enabled);
    virtual QString GetSuccessMessage(const QString &source, const QString &destination) = 0;
    virtual void GetResultMessage(const QString &source, const QString &destination, bool &plain, QString &text,
                                  bool stopped, bool succeeded);
    virtual std::unique_ptr<QDialog> CreateResultForm(const QString &message) = 0;
    virtual bool CanOpenDst() = 0;
    virtual void InitProduct() = 0;
    virtual void DoneProduct() = 0;
    virtual void LoadTexts(const IniFile &reader);
    virtual void ApplyTexts();
    virtual void LoadSettings();
    virtual void SaveSettings();
    virtual quint64 GetSrcFileSize(const QString &path);
    virtual void MainTabChanged(int page);
    virtual void BeforeBatch();
    // The repair options, for a saved log: "Setting Information:" up to the separators
    // around "End of Setting Information".
    virtual void WriteSettingInfo(QStringList &lines) = 0;

    // A close during a repair or a batch asks the stop question; the window goes once the
    // engine ended.
    void closeEvent(QCloseEvent *event) override;
    // The Delete keys of the batch list.
    bool eventFilter(QObject *watched, QEvent *event) override;
    // The first showing starts the update check, once the window is on screen.
    void showEvent(QShowEvent *event) override;

    // The page where a product adds its options, below chkOpenFixed.
    QWidget *OptionsSubPage() const { return m_optionsSubPage; }
    // Where the product puts its stage label, left of labProgress.
    QWidget *ProgressPanel() const { return m_progressPanel; }

    void AddLogLine(const QString &line);
    void AddLogSeparator();
    static const QString &SeparatorLine();
    // The settings object; the product creates it in LoadSettings.
    std::unique_ptr<TSetting> FSetting;
    QString ProgramPath() const;

    bool FInRepair = false;
    bool FIsStopping = false;
    bool FInBatchRepair = false;
    bool FIsBatchStopping = false;
    bool FCheckSrcFileExists = true;

private:
    // What became of one entry of a batch list.
    enum class TBatchStatus { NotRepaired, Successful, Failed, Aborted, Skipped };
    // The to-all answers of one of the batch's questions.
    struct TBatchAnswers {
        bool YesToAll = false;
        bool NoToAll = false;
    };
    // The batch's questions, each with its own to-all answers.
    enum TBatchQuestion { kFileExists, kDstExtInvalid, kNoSpaceForDst, kPathNotExist, kNoSpaceForTemp, kBatchQuestions };
    // The way on after a batch entry's question or check.
    enum class TBatchStep { Go, Skip, Cancel };

    void BuildWindow();
    QWidget *BuildBatchPage();
    void ApplyBatchTexts();
    void btnSrcSearchClick();
    void btnAddFilesClick();
    void btnSearchFilesClick();
    void btnRemoveFilesClick();
    void btnRemoveAllClick();
    void RunBatch();
    TBatchStatus RepairBatchEntry(QTreeWidgetItem *entry, bool &cancelled);
    TBatchStep CheckBatchEntry(const QString &source, const QString &destination);
    TBatchStep AskBatchQuestion(TBatchQuestion question, const QString &text);
    void EndBatch();
    void LogAbortItem(QTreeWidgetItem *entry, const QString &source);
    void LogSkipItem(QTreeWidgetItem *entry, const QString &source);
    void SetStatus(QTreeWidgetItem *entry, TBatchStatus status);
    void ShowBatchProgress(int percent);
    void ShowBatchConsumedTime();
    bool ConfirmBatchStop();
    void MainTabChange(int page);
    void SubTabChange(int page);
    void StartSingleRepair();
    bool ConfirmStop();
    void ShowOutcome(int32_t result, const QString &source, const QString &destination);
    void WriteFooter();
    bool CheckTempDir(const QString &directory);
    void RestoreWindow();
    void ShowConsumedTime();
    bool ProcessCommandLine(const QStringList &arguments);
    void btnSrcMoreClick();
    void btnDstMoreClick();
    void btnMoreDirClick();
    void cmbLangChange();
    void OpenLink(const QString &url, bool localized);
    void CheckForUpdate();

    int FActiveMainTabIndex = 1;
    int FActiveSubTabIndex = 1;
    QDateTime FStartTime;
    QDateTime FBatchStartTime;
    TBatchAnswers FBatchAnswers[kBatchQuestions];
    QTimer *Timer;
    QTimer *BatchTimer;
    std::unique_ptr<TSearchForm> FSearchForm;
    QWidget *m_optionsSubPage;
    QWidget *m_progressPanel;
    QFrame *m_footer;
    bool m_destroyed = false;
    bool m_shown = false;
    bool m_closeAfterRepair = false;
};

}  // namespace zeko::app
