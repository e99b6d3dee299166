// The search window: finds archives by name, folder, size, attributes and times, lists them as
// they are found and hands the chosen ones to the main window, one for a single repair or
// several for the batch list. Created once with the main window and shown modally per use.
#pragma once

#include <QDateTime>
#include <QDialog>
#include <QSet>
#include <QStringList>

#include "FileSearch.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTimer;
class QTreeWidget;

namespace zeko::app {

class TSearchForm : public QDialog {
public:
    explicit TSearchForm(QWidget *parent);

    // Shows the window modally for a single or a multiple choice; the full paths of the
    // chosen files, in list order, when the user closed it with Add Selected.
    QStringList ChooseFiles(bool multi);

    void SetMultiSelect(bool multi);
    // Applies the current language's texts; after every change of language.
    void InitUI();
    void ClearSearchResults();
    bool InSearch() const { return FInSearch; }
    // 1 when the user closed the window with Add Selected, 0 otherwise.
    int ResultFlag() const { return m_resultFlag; }

    void btnSearchClick();
    void btnAdvOptionsClick();

    QLabel *labFileName, *labSearchIn, *labAdvOptions, *labProgress, *labCurSearchDir;
    QLabel *labConsumedTimePrompt, *labConsumedTime, *labSearchResults;
    QComboBox *cmbFileName, *cmbDirectory;
    QPushButton *btnSelectDir, *btnSearch, *btnAdvOptions;
    QCheckBox *chkSearchSubDirs;
    QWidget *palAdvOptions;
    QGroupBox *gbFileSize, *gbFileAttr, *gbFileTime;
    QCheckBox *chkFileMinSize, *chkFileMaxSize;
    QSpinBox *txtMinSize, *txtMaxSize;
    QLabel *labMinSizeUnit, *labMaxSizeUnit;
    QCheckBox *chkFileReadOnlyAttr, *chkFileHiddenAttr, *chkFileSystemAttr, *chkFileArchiveAttr;
    QCheckBox *chkFileCreatedTime, *chkFileLastAccessedTime, *chkFileModifiedTime;
    QSpinBox *txtFileCreatedTime, *txtFileLastAccessedTime, *txtFileModifiedTime;
    QLabel *labCreatedDays, *labLastAccessedDays, *labModifiedDays;
    QProgressBar *Gauge;
    QTreeWidget *fl;
    QPushButton *btnAddSelected, *btnSelectAll, *btnUnselectAll, *btnClose, *btnHelp;

protected:
    // Every close request: during a search it asks first.
    void reject() override;

private:
    void BuildWindow();
    QWidget *BuildAdvOptions();
    void ApplyHints();
    // Sets the criteria of lf from the controls; false when they contradict each other.
    bool SetSearchCriteria();
    void SetAdvOptControls();
    void ShowConsumedTime();
    void lfDirChange(const QString &directory);
    void lfFound(const TFoundFile &file);
    void lfFinished();
    void lfCancel();
    void lfEnd();
    void btnAddSelectedClick();
    void btnSelectAllClick();
    void btnUnselectAllClick();
    void btnSelectDirClick();
    QString DefaultSearchDirItem() const;

    QString FHardDrives;
    bool FInSearch = false;
    bool FPromptOnCancel = true;
    QDateTime FStartTime;
    double m_consumedDays = 0;
    int m_resultFlag = 0;
    // The listed files' full paths in case-folded form: a file reached twice is listed once.
    QSet<QString> m_listed;
    TFileSearch lf;
    QTimer *Timer;
};

}  // namespace zeko::app
