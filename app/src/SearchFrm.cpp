/*
 * Runs the file search dialog. The constructor builds the widgets, routes lf's callbacks to the
 * lf* handlers and fills in the texts through InitUI. A search click copies the criteria into lf's
 * fields through SetSearchCriteria and calls lf.Execute. Found files become rows of the fl tree,
 * each keeping its full path, and the handlers restore the idle state afterwards. ChooseFiles runs
 * the dialog and returns the selected paths only when Add Selected closed it.
 */
#include "SearchFrm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "MessageService.h"
#include "MountTable.h"
#include "ProgramFormat.h"
#include "ProgramResources.h"
#include "ZARNStrings.h"
#include "ZARNUtils.h"

namespace zeko::app {
namespace {

// Height of the advanced options panel, and how far the window moves up or down when the panel is
// shown or hidden.
constexpr int kAdvOptionsHeight = 131;
constexpr int kAdvOptionsMove = 65;
enum ResultColumn { kNameColumn, kDirectoryColumn, kSizeColumn, kCreatedColumn, kAccessedColumn, kModifiedColumn };
// Where a result row keeps its file's full path.
constexpr int kPathRole = Qt::UserRole;

// The system's short date and long time, without the time zone the long format may name.
QString FileTimeText(const QDateTime &time) {
    const QLocale locale;
    QString timeFormat = locale.timeFormat(QLocale::LongFormat);
    // Removing every t drops the zone field from the format, and trimming drops the blank it
    // leaves at an end.
    timeFormat.remove(u't');
    return locale.toString(time.date(), QLocale::ShortFormat) + u' ' + locale.toString(time.time(), timeFormat.trimmed());
}

QSpinBox *SpinBox(QWidget *parent, int maximum) {
    auto *box = new QSpinBox(parent);
    box->setRange(0, maximum);
    return box;
}

}  // namespace

TSearchForm::TSearchForm(QWidget *parent) : QDialog(parent) {
    BuildWindow();
    Timer = new QTimer(this);
    // Ticks once a minute to refresh the consumed-time label while a search runs.
    Timer->setInterval(60000);
    connect(Timer, &QTimer::timeout, this, [this] { ShowConsumedTime(); });
    lf.OnDirChange = [this](const QString &directory) { lfDirChange(directory); };
    lf.OnFound = [this](const TFoundFile &file) { lfFound(file); };
    lf.OnFinished = [this] { lfFinished(); };
    lf.OnCancel = [this] { lfCancel(); };
    lf.OnEnd = [this] { lfEnd(); };
    // InitUI writes its texts into the widgets that BuildWindow has just made, and
    // ClearSearchResults then sets the counters to zero.
    InitUI();
    ClearSearchResults();
    // The window keeps its own minimum, which the advanced options raise by their height; it
    // leaves room for the one spacing they bring.
    layout()->setSizeConstraint(QLayout::SetNoConstraint);
    const QSize minimum = layout()->minimumSize();
    setMinimumSize(minimum.width(), minimum.height() + static_cast<QBoxLayout *>(layout())->spacing());
    resize(965, 595);
}

void TSearchForm::BuildWindow() {
    auto *layout = new QVBoxLayout(this);
    auto *criteria = new QGridLayout;
    labFileName = new QLabel(this);
    cmbFileName = new QComboBox(this);
    labSearchIn = new QLabel(this);
    cmbDirectory = new QComboBox(this);
    cmbDirectory->setEditable(true);
    // Typed text is not added as an item, so the list keeps only the default entry, and
    // currentText is what the search uses.
    cmbDirectory->setInsertPolicy(QComboBox::NoInsert);
    btnSelectDir = new QPushButton(QStringLiteral("..."), this);
    chkSearchSubDirs = new QCheckBox(this);
    chkSearchSubDirs->setChecked(true);
    btnSearch = new QPushButton(this);
    btnSearch->setMinimumHeight(48);
    btnSearch->setStyleSheet(ProgramStyleSheet(QStringLiteral("REPAIR_BUTTONS.qss")));
    labAdvOptions = new QLabel(this);
    btnAdvOptions = new QPushButton(QStringLiteral("&+"), this);
    btnAdvOptions->setFixedWidth(btnAdvOptions->sizeHint().height() + 8);
    labFileName->setBuddy(cmbFileName);
    labSearchIn->setBuddy(cmbDirectory);
    labAdvOptions->setBuddy(btnAdvOptions);
    criteria->addWidget(labFileName, 0, 0);
    criteria->addWidget(cmbFileName, 0, 1, 1, 2);
    criteria->addWidget(labSearchIn, 1, 0);
    criteria->addWidget(cmbDirectory, 1, 1);
    criteria->addWidget(btnSelectDir, 1, 2);
    criteria->addWidget(chkSearchSubDirs, 2, 1);
    auto *advanced = new QHBoxLayout;
    advanced->addStretch();
    advanced->addWidget(labAdvOptions);
    advanced->addWidget(btnAdvOptions);
    criteria->addLayout(advanced, 2, 3);
    // The search button spans rows 0 and 1 of the last column, above the toggle for the advanced
    // options.
    criteria->addWidget(btnSearch, 0, 3, 2, 1);
    criteria->setColumnStretch(1, 1);
    criteria->setColumnMinimumWidth(3, 200);
    layout->addLayout(criteria);

    palAdvOptions = BuildAdvOptions();
    // The panel stays hidden and disabled until btnAdvOptionsClick shows it, so its controls take
    // no focus.
    palAdvOptions->setVisible(false);
    palAdvOptions->setEnabled(false);
    layout->addWidget(palAdvOptions);

    auto *progress = new QHBoxLayout;
    labProgress = new QLabel(this);
    Gauge = new QProgressBar(this);
    Gauge->setTextVisible(false);
    Gauge->setFixedWidth(120);
    // A range of 0 to 1 is the idle bar. btnSearchClick switches it to 0 to 0, which Qt draws as a
    // busy indicator.
    Gauge->setRange(0, 1);
    labCurSearchDir = new QLabel(this);
    labCurSearchDir->setTextFormat(Qt::PlainText);  // a folder's name is never markup
    labCurSearchDir->setMinimumWidth(1);            // a long folder name must not widen the window
    labCurSearchDir->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    labConsumedTimePrompt = new QLabel(this);
    labConsumedTime = new QLabel(this);
    progress->addWidget(labProgress);
    progress->addWidget(Gauge);
    progress->addWidget(labCurSearchDir, 1);
    progress->addWidget(labConsumedTimePrompt);
    progress->addWidget(labConsumedTime);
    layout->addLayout(progress);

    labSearchResults = new QLabel(this);
    fl = new QTreeWidget(this);
    fl->setColumnCount(6);
    fl->setRootIsDecorated(false);
    fl->setSelectionBehavior(QAbstractItemView::SelectRows);
    fl->setEditTriggers(QAbstractItemView::NoEditTriggers);
    fl->setUniformRowHeights(true);
    fl->headerItem()->setTextAlignment(kSizeColumn, Qt::AlignRight | Qt::AlignVCenter);
    // Widths are set for five columns only. The modified column is the last, and the header
    // stretches it.
    for (const auto &[column, width] : {std::pair{kNameColumn, 150}, std::pair{kDirectoryColumn, 250},
                                        std::pair{kSizeColumn, 90}, std::pair{kCreatedColumn, 145},
                                        std::pair{kAccessedColumn, 145}}) {
        fl->setColumnWidth(column, width);
    }
    labSearchResults->setBuddy(fl);
    layout->addWidget(labSearchResults);
    layout->addWidget(fl, 1);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(0);
    btnAddSelected = new QPushButton(this);
    // Select All and Unselect All share one widget with a 6-pixel right margin, so SetMultiSelect
    // can hide both, spacing included, in one step.
    auto *selection = new QWidget(this);
    auto *selectionLayout = new QHBoxLayout(selection);
    selectionLayout->setContentsMargins(0, 0, 6, 0);
    selectionLayout->setSpacing(6);
    btnSelectAll = new QPushButton(selection);
    btnUnselectAll = new QPushButton(selection);
    selectionLayout->addWidget(btnSelectAll);
    selectionLayout->addWidget(btnUnselectAll);
    btnClose = new QPushButton(this);
    btnHelp = new QPushButton(this);
    buttons->addStretch();
    buttons->addWidget(btnAddSelected);
    buttons->addSpacing(17);
    buttons->addWidget(selection);
    buttons->addWidget(btnClose);
    buttons->addSpacing(6);
    buttons->addWidget(btnHelp);
    layout->addLayout(buttons);

    connect(btnSearch, &QPushButton::clicked, this, [this] { btnSearchClick(); });
    connect(btnAdvOptions, &QPushButton::clicked, this, [this] { btnAdvOptionsClick(); });
    connect(btnSelectDir, &QPushButton::clicked, this, [this] { btnSelectDirClick(); });
    connect(btnAddSelected, &QPushButton::clicked, this, [this] { btnAddSelectedClick(); });
    connect(btnSelectAll, &QPushButton::clicked, this, [this] { btnSelectAllClick(); });
    connect(btnUnselectAll, &QPushButton::clicked, this, [this] { btnUnselectAllClick(); });
    // Closing goes through reject, where a running search must be confirmed first.
    connect(btnClose, &QPushButton::clicked, this, &QDialog::close);
    connect(btnHelp, &QPushButton::clicked, this, [this] { OpenHelpFile(this); });
    AddHelpKey(this);
}

QWidget *TSearchForm::BuildAdvOptions() {
    auto *panel = new QWidget(this);
    auto *layout = new QHBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    // Each call makes one checkable, unchecked group box in the panel's row and hands back the box
    // with its grid.
    const auto group = [panel, layout] {
        auto *box = new QGroupBox(panel);
        box->setCheckable(true);
        box->setChecked(false);
        auto *grid = new QGridLayout(box);
        grid->setVerticalSpacing(2);
        layout->addWidget(box);
        return std::pair{box, grid};
    };
    const auto [sizeBox, size] = group();
    gbFileSize = sizeBox;
    chkFileMinSize = new QCheckBox(gbFileSize);
    // Limits are entered in kilobytes. SetSearchCriteria multiplies them by 1024 as 64-bit values.
    txtMinSize = SpinBox(gbFileSize, 1073741824);
    labMinSizeUnit = new QLabel(gbFileSize);
    chkFileMaxSize = new QCheckBox(gbFileSize);
    txtMaxSize = SpinBox(gbFileSize, 1073741824);
    labMaxSizeUnit = new QLabel(gbFileSize);
    size->addWidget(chkFileMinSize, 0, 0);
    size->addWidget(txtMinSize, 0, 1);
    size->addWidget(labMinSizeUnit, 0, 2);
    size->addWidget(chkFileMaxSize, 1, 0);
    size->addWidget(txtMaxSize, 1, 1);
    size->addWidget(labMaxSizeUnit, 1, 2);
    size->setRowStretch(2, 1);

    const auto [attrBox, attributes] = group();
    gbFileAttr = attrBox;
    chkFileReadOnlyAttr = new QCheckBox(gbFileAttr);
    chkFileHiddenAttr = new QCheckBox(gbFileAttr);
    chkFileSystemAttr = new QCheckBox(gbFileAttr);
    chkFileArchiveAttr = new QCheckBox(gbFileAttr);
    attributes->addWidget(chkFileReadOnlyAttr, 0, 0);
    attributes->addWidget(chkFileHiddenAttr, 0, 1);
    attributes->addWidget(chkFileSystemAttr, 1, 0);
    attributes->addWidget(chkFileArchiveAttr, 1, 1);
    attributes->setRowStretch(2, 1);

    const auto [timeBox, times] = group();
    gbFileTime = timeBox;
    // Adds one row of check box, day count from 0 to 999 and unit label to the time group, storing
    // the new widgets through the references.
    const auto timeRow = [times, this](int row, QCheckBox *&check, QSpinBox *&days, QLabel *&unit) {
        check = new QCheckBox(gbFileTime);
        days = SpinBox(gbFileTime, 999);
        unit = new QLabel(gbFileTime);
        times->addWidget(check, row, 0);
        times->addWidget(days, row, 1);
        times->addWidget(unit, row, 2);
    };
    timeRow(0, chkFileCreatedTime, txtFileCreatedTime, labCreatedDays);
    timeRow(1, chkFileLastAccessedTime, txtFileLastAccessedTime, labLastAccessedDays);
    timeRow(2, chkFileModifiedTime, txtFileModifiedTime, labModifiedDays);

    // Every toggle of a group or a check box reruns SetAdvOptControls, and the final call sets the
    // starting state.
    for (QGroupBox *box : {gbFileSize, gbFileAttr, gbFileTime}) {
        connect(box, &QGroupBox::toggled, this, [this] { SetAdvOptControls(); });
    }
    for (QCheckBox *check :
         {chkFileMinSize, chkFileMaxSize, chkFileCreatedTime, chkFileLastAccessedTime, chkFileModifiedTime}) {
        connect(check, &QCheckBox::toggled, this, [this] { SetAdvOptControls(); });
    }
    SetAdvOptControls();
    return panel;
}

void TSearchForm::SetAdvOptControls() {
    for (QGroupBox *box : {gbFileSize, gbFileAttr, gbFileTime}) {
        // First every child takes its group's state. The spin boxes are then set again, so each
        // ends up enabled only when its group and its own check box are both checked. With the
        // size group checked and chkFileMinSize unchecked, txtMinSize stays disabled.
        for (QWidget *control : box->findChildren<QWidget *>()) control->setEnabled(box->isChecked());
    }
    const std::pair<QCheckBox *, QSpinBox *> spins[] = {
        {chkFileMinSize, txtMinSize},
        {chkFileMaxSize, txtMaxSize},
        {chkFileCreatedTime, txtFileCreatedTime},
        {chkFileLastAccessedTime, txtFileLastAccessedTime},
        {chkFileModifiedTime, txtFileModifiedTime},
    };
    for (const auto &[check, spin] : spins) {
        spin->setEnabled(static_cast<QGroupBox *>(check->parentWidget())->isChecked() && check->isChecked());
    }
}

void TSearchForm::InitUI() {
    setWindowTitle(ZarnStr(SSearchTitle));
    const struct {
        QWidget *control;
        ZarnText caption;
    } captions[] = {
        {labFileName, SSearchFileNamePrompt},
        {labSearchIn, SSearchInPrompt},
        {chkSearchSubDirs, SSearchSubDirs},
        {labAdvOptions, SAdvOptionsPrompt},
        {gbFileSize, SAdvOptionsFileSize},
        {chkFileMinSize, SAdvOptionsAtLeast},
        {chkFileMaxSize, SAdvOptionsAtMost},
        {labMinSizeUnit, SSizeKBUnit},
        {labMaxSizeUnit, SSizeKBUnit},
        {gbFileAttr, SAdvOptionsFileAttr},
        {chkFileReadOnlyAttr, SAdvOptionsReadOnly},
        {chkFileHiddenAttr, SAdvOptionsHidden},
        {chkFileSystemAttr, SAdvOptionsSystem},
        {chkFileArchiveAttr, SAdvOptionsArchive},
        {gbFileTime, SAdvOptionsFileTime},
        {chkFileCreatedTime, SAdvOptionsCreatedIn},
        {chkFileLastAccessedTime, SAdvOptionsLastAccessedIn},
        {chkFileModifiedTime, SAdvOptionsModifiedIn},
        {labCreatedDays, SDays},
        {labLastAccessedDays, SDays},
        {labModifiedDays, SDays},
        {labSearchResults, SSearchResultsPrompt},
        {labConsumedTimePrompt, SConsumedTimePromptLabel},
        {btnAddSelected, SAddSelectedCaption},
        {btnSelectAll, SSelectAllCaption},
        {btnUnselectAll, SUnselectAllCaption},
        {btnClose, SCloseCaption},
        {btnHelp, SHelpCaption},
    };
    // Labels and buttons, check boxes included, take setText. Any other control listed is a group
    // box, which takes a title.
    for (const auto &c : captions) {
        if (auto *label = qobject_cast<QLabel *>(c.control)) label->setText(ZarnStr(c.caption));
        else if (auto *button = qobject_cast<QAbstractButton *>(c.control)) button->setText(ZarnStr(c.caption));
        else static_cast<QGroupBox *>(c.control)->setTitle(ZarnStr(c.caption));
    }
    // The caption follows FInSearch, so it is right whether or not a search is running.
    btnSearch->setText(ZarnStr(FInSearch ? SStopSearchCaption : SStartSearchCaption));
    fl->setHeaderLabels({ZarnStr(SSearchResultNameCol), ZarnStr(SSearchResultDirCol), ZarnStr(SSearchResultSizeCol),
                         ZarnStr(SSearchResultCreatedCol), ZarnStr(SSearchResultLastAccessedCol),
                         ZarnStr(SSearchResultLastModifiedCol)});
    ApplyHints();

    FHardDrives.clear();
    // Each local disk mount point is followed by ";". Mounts at / and /home give "/;/home;", the
    // list used for the default entry.
    for (const QString &mountPoint : LocalDiskMountPoints(ReadMountTable())) FHardDrives += mountPoint + u';';
    cmbDirectory->clear();
    // This is the only item. SetSearchCriteria recognises it by comparing the combo's text with
    // DefaultSearchDirItem.
    cmbDirectory->addItem(DefaultSearchDirItem());
    cmbDirectory->setCurrentIndex(0);
    cmbFileName->clear();
    const QStringList filters = ZarnStr(SSearchFileFilter).split(u'|');
    // The filter text alternates captions and masks, separated by "|". Each pair becomes an item
    // with the masks as its data, and an odd last piece is dropped.
    for (qsizetype i = 0; i + 1 < filters.size(); i += 2) cmbFileName->addItem(filters[i], filters[i + 1]);
    cmbFileName->setCurrentIndex(0);
    // The count is read from the tree, so InitUI shows the rows already listed.
    labProgress->setText(FormatText(ZarnStr(SFoundFileCount), {qint64{fl->topLevelItemCount()}}));
    labConsumedTime->setText(FormatElapsedTime(ZarnStr(SConsumedTimeLabel), m_consumedDays));
}

void TSearchForm::ApplyHints() {
    const struct {
        QWidget *control;
        ZarnText hint;
    } hints[] = {
        {cmbDirectory, ScmbDirectoryHint},
        {btnSelectDir, SbtnSelectDirHint},
        {btnAdvOptions, SbtnAdvOptionsHint},
        {gbFileSize, SgbFileSizeHint},
        {chkFileMinSize, SchkFileMinSizeHint},
        {chkFileMaxSize, SchkFileMaxSizeHint},
        {gbFileAttr, SgbFileAttrHint},
        {chkFileReadOnlyAttr, SchkFileReadOnlyAttrHint},
        {chkFileHiddenAttr, SchkFileHiddenAttrHint},
        {chkFileSystemAttr, SchkFileSystemAttrHint},
        {chkFileArchiveAttr, SchkFileArchiveAttrHint},
        {gbFileTime, SgbFileTimeHint},
        {chkFileCreatedTime, SchkFileCreatedTimeHint},
        {chkFileLastAccessedTime, SchkFileLastAccessedTimeHint},
        {chkFileModifiedTime, SchkFileModifiedTimeHint},
        {btnAddSelected, SSearchbtnAddSelectedHint},
        {btnSelectAll, SSearchbtnSelectAllHint},
        {btnUnselectAll, SSearchbtnUnselectAllHint},
        {btnClose, SSearchbtnCloseHint},
    };
    for (const auto &h : hints) h.control->setToolTip(ZarnStr(h.hint));
}

// The text depends on FHardDrives. It therefore matches the combo's item only while FHardDrives is
// as InitUI left it.
QString TSearchForm::DefaultSearchDirItem() const { return FormatText(ZarnStr(SDefaultSearchDirItem), {FHardDrives}); }

void TSearchForm::ClearSearchResults() {
    fl->clear();
    // m_listed is cleared together with the rows, so duplicates are judged within one search.
    m_listed.clear();
    labProgress->setText(FormatText(ZarnStr(SFoundFileCount), {qint64{0}}));
    labCurSearchDir->clear();
    m_consumedDays = 0;
    labConsumedTime->setText(FormatElapsedTime(ZarnStr(SConsumedTimeLabel), 0));
}

void TSearchForm::SetMultiSelect(bool multi) {
    fl->setSelectionMode(multi ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
    btnSelectAll->setVisible(multi);
    btnUnselectAll->setVisible(multi);
    // The buttons' row keeps Add Selected 17 pixels left of the next shown button.
    btnSelectAll->parentWidget()->setVisible(multi);
}

QStringList TSearchForm::ChooseFiles(bool multi) {
    SetMultiSelect(multi);
    // The dialog's own result is not read. m_resultFlag is 1 only when Add Selected closed the
    // window and reject did not refuse the close.
    m_resultFlag = 0;
    Messages().ExecDialog(*this);
    QStringList chosen;
    if (m_resultFlag != 1) return chosen;
    for (int i = 0; i < fl->topLevelItemCount(); ++i) {
        // Paths come from kPathRole of the name column, in tree order.
        if (fl->topLevelItem(i)->isSelected()) chosen << fl->topLevelItem(i)->data(kNameColumn, kPathRole).toString();
    }
    return chosen;
}

void TSearchForm::btnSearchClick() {
    if (FInSearch) {
        // A click during a search cancels it, and lfCancel then reports the cancellation.
        FPromptOnCancel = true;
        lf.Cancel();
        return;
    }
    // Invalid limits leave everything as it was, and the last search's results stay.
    if (!SetSearchCriteria()) return;
    // The results are cleared and the clock started before FInSearch is set and lf.Execute is
    // called.
    ShowButtonFace(btnSearch, ZarnStr(SStopSearchCaption), ButtonFace::Stop);
    ClearSearchResults();
    FStartTime = QDateTime::currentDateTime();
    Timer->start();
    FPromptOnCancel = true;
    FInSearch = true;
    Gauge->setRange(0, 0);  // moves while the search runs
    lf.Execute();
}

bool TSearchForm::SetSearchCriteria() {
    const bool sizes = gbFileSize->isChecked();
    // Kilobytes times 1024 in 64 bits: 10 gives 10240 bytes. A limit that is not checked is 0.
    const quint64 minSize = sizes && chkFileMinSize->isChecked() ? quint64(txtMinSize->value()) * 1024 : 0;
    const quint64 maxSize = sizes && chkFileMaxSize->isChecked() ? quint64(txtMaxSize->value()) * 1024 : 0;
    // Only two checked limits are compared: at least 10 and at most 5 give 10240 > 5120, which is
    // an error, and no search starts.
    if (sizes && chkFileMinSize->isChecked() && chkFileMaxSize->isChecked() && maxSize < minSize) {
        ShowMessage(this, MessageKind::Error, ZarnStr(SInvalidMinMaxFileSize), kButtonOK);
        return false;
    }
    lf.FileMasks = cmbFileName->currentData().toString();
    // Hard-drive mode is chosen only when the text equals the default item exactly. Then the mount
    // point list goes to lf and StayOnFileSystem is set; otherwise the typed text is passed as it
    // is.
    const bool hardDrives = cmbDirectory->currentText() == DefaultSearchDirItem();
    lf.Directories = hardDrives ? FHardDrives : cmbDirectory->currentText();
    lf.StayOnFileSystem = hardDrives;
    lf.Recurse = chkSearchSubDirs->isChecked();
    lf.MinSize = minSize;
    lf.MaxSize = maxSize;
    // With the attribute group off, any file passes. With it on, the checked attributes are ORed,
    // and none checked gives 0.
    lf.Attributes = faAnyFile;
    if (gbFileAttr->isChecked()) {
        lf.Attributes = (chkFileReadOnlyAttr->isChecked() ? faReadOnly : 0) |
                        (chkFileHiddenAttr->isChecked() ? faHidden : 0) |
                        (chkFileSystemAttr->isChecked() ? faSystem : 0) |
                        (chkFileArchiveAttr->isChecked() ? faArchive : 0);
    }
    lf.DateChecks = 0;
    if (gbFileTime->isChecked()) {
        lf.DateChecks = (chkFileCreatedTime->isChecked() ? dcCreatedAfter : 0) |
                        (chkFileLastAccessedTime->isChecked() ? dcAccessedAfter : 0) |
                        (chkFileModifiedTime->isChecked() ? dcModifiedAfter : 0);
    }
    const QDateTime now = QDateTime::currentDateTime();
    // All three dates are always set. A day count of 7 gives now minus 7 * 86400 = 604800 seconds.
    const auto daysAgo = [&now](const QSpinBox *days) { return now.addSecs(-qint64{days->value()} * 86400); };
    lf.CreatedAfter = daysAgo(txtFileCreatedTime);
    lf.AccessedAfter = daysAgo(txtFileLastAccessedTime);
    lf.ModifiedAfter = daysAgo(txtFileModifiedTime);
    return true;
}

void TSearchForm::lfDirChange(const QString &directory) {
    labCurSearchDir->setText(ZarnStr(SCurSearchDirPrompt) + u' ' + directory);
}

void TSearchForm::lfFound(const TFoundFile &file) {
    const QString path = FoundFilePath(file);
    const QString key = path.toCaseFolded();
    if (m_listed.contains(key)) return;  // reached again through an overlapping start directory
    m_listed.insert(key);
    // The size is shown in bytes and the three times through FileTimeText.
    auto *row = new QTreeWidgetItem(fl, {file.Name, file.Directory, QString::number(file.Size), FileTimeText(file.Created),
                                         FileTimeText(file.LastAccessed), FileTimeText(file.LastModified)});
    row->setData(kNameColumn, kPathRole, path);
    row->setTextAlignment(kSizeColumn, Qt::AlignRight | Qt::AlignVCenter);
    labProgress->setText(FormatText(ZarnStr(SFoundFileCount), {qint64{fl->topLevelItemCount()}}));
}

// Both lfFinished and lfCancel run this before their message, so the window is idle while the
// message shows.
void TSearchForm::lfEnd() {
    ShowButtonFace(btnSearch, ZarnStr(SStartSearchCaption), ButtonFace::Start);
    Timer->stop();
    labCurSearchDir->clear();
    FInSearch = false;
    Gauge->setRange(0, 1);
}

void TSearchForm::lfFinished() {
    lfEnd();
    ShowMessage(this, MessageKind::Information,
                FormatText(ZarnStr(SSearchCompleted), {qint64{fl->topLevelItemCount()}}), kButtonOK);
}

void TSearchForm::lfCancel() {
    lfEnd();
    // FPromptOnCancel is false only after reject has confirmed the close, so that path shows no
    // second message.
    if (FPromptOnCancel) ShowMessage(this, MessageKind::Information, ZarnStr(SSearchCancelled), kButtonOK);
}

void TSearchForm::ShowConsumedTime() {
    // A tick that arrives after the search has ended changes nothing.
    if (!FInSearch) return;
    m_consumedDays = DaysSince(FStartTime);
    labConsumedTime->setText(FormatElapsedTime(ZarnStr(SConsumedTimeLabel), m_consumedDays));
}

void TSearchForm::btnAdvOptionsClick() {
    const bool show = palAdvOptions->isHidden();
    const int change = show ? kAdvOptionsHeight : -kAdvOptionsHeight;
    // Showing adds 131 pixels to both the minimum and the window height, and hiding takes them
    // back. The hidden panel is also fixed at a height of 0.
    palAdvOptions->setFixedHeight(show ? kAdvOptionsHeight : 0);
    palAdvOptions->setVisible(show);
    palAdvOptions->setEnabled(show);
    setMinimumHeight(minimumHeight() + change);
    resize(width(), height() + change);
    const QRect screen = this->screen()->availableGeometry();
    // Showing moves the window up by 65, but not above the screen's top: at y 100 it goes to 35,
    // at y 30 to the top. Hiding moves it down by 65 but keeps the frame on the screen.
    const int top = show ? std::max(screen.top(), y() - kAdvOptionsMove)
                         : std::min(screen.bottom() - frameGeometry().height(), y() + kAdvOptionsMove);
    move(x(), top);
    btnAdvOptions->setText(show ? QStringLiteral("&-") : QStringLiteral("&+"));
}

void TSearchForm::btnSelectDirClick() {
    const QString typed = cmbDirectory->currentText();
    const QString directory =
        Messages().AskDirectory(this, ZarnStr(SSelDirDlgCaption), QFileInfo(typed).isDir() ? typed : QString());
    if (directory.isEmpty()) return;
    // Index -1 leaves no item chosen, so the chosen folder stands as typed text instead of the
    // default entry.
    cmbDirectory->setCurrentIndex(-1);
    cmbDirectory->setEditText(directory);
}

void TSearchForm::btnAddSelectedClick() {
    if (fl->selectedItems().isEmpty()) {
        ShowMessage(this, MessageKind::Error, ZarnStr(SSelSearchFile), kButtonOK);
        return;
    }
    // This is set before the close, which goes through reject; a close refused there resets it.
    m_resultFlag = 1;
    // Posted, so that the click has ended before the window closes.
    QMetaObject::invokeMethod(this, &QDialog::close, Qt::QueuedConnection);
}

void TSearchForm::btnSelectAllClick() {
    fl->selectAll();
    // Focus moves to the list so that the selection shows as active.
    fl->setFocus();
}

void TSearchForm::btnUnselectAllClick() { fl->clearSelection(); }

void TSearchForm::reject() {
    if (FInSearch) {
        // Closing during a search, by button or by Escape, needs a Yes, and No is the default.
        if (ShowMessage(this, MessageKind::Confirmation, ZarnStr(SCancelSearchConfirm), kButtonYes | kButtonNo,
                        kButtonNo) != kButtonYes) {
            m_resultFlag = 0;  // a refused close hands nothing back later
            return;
        }
        // This is cleared before the cancel, so lfCancel shows no cancelled message for a close
        // the user has confirmed.
        FPromptOnCancel = false;
        lf.Cancel();
    }
    QDialog::reject();
}

}  // namespace zeko::app
