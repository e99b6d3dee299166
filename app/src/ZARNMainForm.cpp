/*
 * Builds and drives the program's main window, with a header of tab buttons over a stack of
 * Repair, Batch, Options and About pages and a footer of link buttons. FormCreate must run after
 * construction: it fills the language list, loads the settings, applies the texts and handles any
 * command line. A single repair starts in StartSingleRepair, which checks the inputs, writes a log
 * header, runs the engine and restores the window on every way out. The flags FInRepair and
 * FIsStopping, together with m_closeAfterRepair, let a stop or close request made during the
 * repair take effect only after the repair returns.
 */
#include "ZARNMainForm.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QRegularExpression>
#include <QStyle>
#include <QUrl>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "AppLang.h"
#include "CheckUpdateFrm.h"
#include "DragEdit.h"
#include "IniFile.h"
#include "MessageService.h"
#include "ProgramCommandLine.h"
#include "ProgramFormat.h"
#include "ProgramResources.h"
#include "SaveLogDialog.h"
#include "SearchFrm.h"
#include "Setting.h"
#include "SpecStrings.h"
#include "StandardResStrings.h"
#include "ZARNPanel.h"
#include "ZARNStrings.h"
#include "ZARNUtils.h"

namespace zeko::app {

namespace {

// Separator of 56 dashes, used both in the on-screen log and in saved log files.
const QString kSeparatorLine(56, u'-');
// Page numbers are 1-based and double as the header buttons' group ids. The stacked widget's index
// is the page number minus one, because the pages are added in this order.
constexpr int kPageRepair = 1, kPageBatch = 2, kPageOptions = 3, kPageAbout = 4;
const QString kProgramTitle = QStringLiteral("Quorvane RAR Repair");

// Every tab button gets the object name "headerButton", which ApplyTexts uses to find them and
// apply the language's button skin. This includes the Options sub-tab buttons.
QToolButton *HeaderButton(QWidget *parent, int tag, QButtonGroup *group) {
    auto *button = new QToolButton(parent);
    button->setObjectName(QStringLiteral("headerButton"));
    button->setCheckable(true);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    group->addButton(button, tag);
    return button;
}

// A "mailto:" link to an address from the settings: whatever it holds stays in the address,
// so that it cannot add headers or attachments.
QString MailtoLink(const QString &address) {
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    url.setPath(address);
    return url.toString(QUrl::FullyEncoded);
}

}  // namespace

// The timer only drives the on-screen elapsed time. At 60000 ms it updates once a minute and is
// started by BeginRepair.
TZARNMainForm::TZARNMainForm(QWidget *parent) : QWidget(parent) {
    BuildWindow();
    SaveLogDialog = new TSaveLogDialog(this);
    Timer = new QTimer(this);
    Timer->setInterval(60000);
    connect(Timer, &QTimer::timeout, this, [this] { ShowConsumedTime(); });
}

TZARNMainForm::~TZARNMainForm() = default;

void TZARNMainForm::BuildWindow() {
    auto *layout = new QVBoxLayout(this);

    auto *header = new TZARNPanel(this);
    header->setObjectName(QStringLiteral("header"));
    auto *headerLayout = new QHBoxLayout(header);
    // The group makes the four tab buttons mutually exclusive, and its idClicked id is the page
    // number passed to MainTabChange.
    auto *tabs = new QButtonGroup(this);
    btnRepairTab = HeaderButton(header, kPageRepair, tabs);
    btnBatchRepairTab = HeaderButton(header, kPageBatch, tabs);
    btnOptionsTab = HeaderButton(header, kPageOptions, tabs);
    btnAboutTab = HeaderButton(header, kPageAbout, tabs);
    headerLayout->addWidget(btnRepairTab);
    headerLayout->addWidget(btnBatchRepairTab);
    headerLayout->addWidget(btnOptionsTab);
    headerLayout->addWidget(btnAboutTab);
    headerLayout->addStretch();
    btnFacebookImage = new QToolButton(header);
    btnFacebookImage->setObjectName(QStringLiteral("followbutton"));
    btnFacebookImage->setIcon(ProgramPicture(QStringLiteral("follow.svg")));
    btnFacebookImage->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    btnFacebookImage->setCursor(Qt::PointingHandCursor);
    headerLayout->addWidget(btnFacebookImage);
    connect(tabs, &QButtonGroup::idClicked, this, [this](int id) { MainTabChange(id); });
    layout->addWidget(header);

    Pages = new QStackedWidget(this);
    // Stretch factor 1 gives the pages all spare height, so the header and footer keep their
    // natural size.
    layout->addWidget(Pages, 1);

    // Repair page.
    auto *repair = new TZARNPanel(Pages);
    auto *repairLayout = new QVBoxLayout(repair);
    auto *files = new QGridLayout;
    files->setHorizontalSpacing(7);
    labSelSrcFile = new QLabel(repair);
    txtSrcFile = new TDragEdit(repair);
    btnSrcMore = new QPushButton(QStringLiteral("..."), repair);
    btnSrcSearch = new QPushButton(repair);
    btnSrcSearch->setIcon(ProgramPicture(QStringLiteral("search.svg")));
    labSelDstFile = new QLabel(repair);
    txtDstFile = new QLineEdit(repair);
    btnDstMore = new QPushButton(QStringLiteral("..."), repair);
    // A long caption in some languages takes a second line rather than the paths' room.
    for (QLineEdit *path : {static_cast<QLineEdit *>(txtSrcFile), txtDstFile}) path->setMinimumWidth(320);
    for (QLabel *caption : {labSelSrcFile, labSelDstFile}) caption->setWordWrap(true);
    btnRepair = new QPushButton(repair);
    btnRepair->setMinimumHeight(48);
    btnRepair->setStyleSheet(ProgramStyleSheet(QStringLiteral("REPAIR_BUTTONS.qss")));
    ShowButtonFace(btnRepair, QString(), ButtonFace::Start);
    labSelSrcFile->setBuddy(txtSrcFile);
    files->addWidget(labSelSrcFile, 0, 0);
    files->addWidget(txtSrcFile, 0, 1);
    files->addWidget(btnSrcMore, 0, 2);
    files->addWidget(btnSrcSearch, 0, 3);
    files->addWidget(labSelDstFile, 1, 0);
    files->addWidget(txtDstFile, 1, 1);
    files->addWidget(btnDstMore, 1, 2);
    // The repair button spans both path rows in the last column. Column 1, which holds the path
    // fields, takes the spare width.
    files->addWidget(btnRepair, 0, 4, 2, 1);
    files->setColumnStretch(1, 1);
    repairLayout->addLayout(files);

    m_progressPanel = new TZARNPanel(repair);
    auto *progress = new QHBoxLayout(m_progressPanel);
    progress->setContentsMargins(0, 0, 0, 0);
    labProgress = new QLabel(m_progressPanel);
    labConsumedTimePrompt = new QLabel(m_progressPanel);
    labConsumedTime = new QLabel(m_progressPanel);
    progress->addWidget(labProgress);
    progress->addStretch();
    progress->addWidget(labConsumedTimePrompt);
    progress->addWidget(labConsumedTime);
    repairLayout->addWidget(m_progressPanel);
    Gauge = new QProgressBar(repair);
    Gauge->setRange(0, 100);
    Gauge->setValue(0);
    Gauge->setTextVisible(false);
    repairLayout->addWidget(Gauge);
    labRepairLogPrompt = new QLabel(repair);
    repairLayout->addWidget(labRepairLogPrompt);
    txtRepairLog = new QPlainTextEdit(repair);
    txtRepairLog->setReadOnly(true);
    txtRepairLog->setLineWrapMode(QPlainTextEdit::NoWrap);
    txtRepairLog->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtRepairLog->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    repairLayout->addWidget(txtRepairLog, 1);
    btnSaveLog = new QPushButton(repair);
    repairLayout->addWidget(btnSaveLog, 0, Qt::AlignRight);
    Pages->addWidget(repair);

    Pages->addWidget(BuildBatchPage());

    // Options page with its two sub-pages.
    auto *options = new TZARNPanel(Pages);
    auto *optionsLayout = new QVBoxLayout(options);
    auto *subTabs = new QButtonGroup(this);
    auto *subHeader = new QHBoxLayout;
    btnOptionsSubTab = HeaderButton(options, 1, subTabs);
    btnAdvOptionsSubTab = HeaderButton(options, 2, subTabs);
    subHeader->addWidget(btnOptionsSubTab);
    subHeader->addWidget(btnAdvOptionsSubTab);
    subHeader->addStretch();
    optionsLayout->addLayout(subHeader);
    connect(subTabs, &QButtonGroup::idClicked, this, [this](int id) { SubTabChange(id); });
    OptionsPages = new QStackedWidget(options);
    optionsLayout->addWidget(OptionsPages, 1);

    m_optionsSubPage = new TZARNPanel(OptionsPages);
    auto *basic = new QVBoxLayout(m_optionsSubPage);
    chkOpenFixed = new QCheckBox(m_optionsSubPage);
    basic->addWidget(chkOpenFixed);
    OptionsPages->addWidget(m_optionsSubPage);

    auto *advanced = new TZARNPanel(OptionsPages);
    auto *grid = new QGridLayout(advanced);
    grid->setHorizontalSpacing(8);
    labTempDir = new QLabel(advanced);
    txtTempDir = new QLineEdit(advanced);
    btnMoreDir = new QPushButton(QStringLiteral("..."), advanced);
    labBufSize = new QLabel(advanced);
    txtBufSize = new QSpinBox(advanced);
    // The buffer size accepts 1 to 65536 in the unit shown by labBufSizeUnit.
    txtBufSize->setRange(1, 65536);
    labBufSizeUnit = new QLabel(advanced);
    chkAutoUpdate = new QCheckBox(advanced);
    labLanguage = new QLabel(advanced);
    cmbLang = new QComboBox(advanced);
    labTempDir->setBuddy(txtTempDir);
    labBufSize->setBuddy(txtBufSize);
    labLanguage->setBuddy(cmbLang);
    grid->addWidget(labTempDir, 0, 0);
    grid->addWidget(txtTempDir, 0, 1, 1, 2);
    grid->addWidget(btnMoreDir, 0, 3);
    grid->addWidget(labBufSize, 1, 0);
    grid->addWidget(txtBufSize, 1, 1);
    grid->addWidget(labBufSizeUnit, 1, 2);
    grid->addWidget(chkAutoUpdate, 2, 0, 1, 4);
    grid->addWidget(labLanguage, 3, 0);
    grid->addWidget(cmbLang, 3, 1, 1, 2);
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(4, 1);
    OptionsPages->addWidget(advanced);
    Pages->addWidget(options);

    // About page: the program's icon beside its facts, the vendor's logo below them.
    auto *about = new TZARNPanel(Pages);
    auto *aboutColumns = new QHBoxLayout(about);
    labIcon = new QLabel(about);
    labIcon->setPixmap(ProgramPicture(QStringLiteral("zeko.svg")).pixmap(96, 96));
    labIcon->setAlignment(Qt::AlignTop);
    aboutColumns->addWidget(labIcon);
    auto *aboutLayout = new QGridLayout;
    aboutColumns->addLayout(aboutLayout, 1);
    aboutLayout->setHorizontalSpacing(10);
    labTitle = new QLabel(about);
    QFont titleFont = labTitle->font();
    titleFont.setPointSize(titleFont.pointSize() + 8);
    titleFont.setBold(true);
    labTitle->setFont(titleFont);
    labVersionPrompt = new QLabel(about);
    labVersion = new QLabel(about);
    labCopyright = new QLabel(about);
    labNotice = new QLabel(about);
    labNotice->setWordWrap(true);
    labHomepagePrompt = new QLabel(about);
    labHomepage = new QLabel(about);
    labSupportCenterPrompt = new QLabel(about);
    labSupportCenter = new QLabel(about);
    labSupportEmailPrompt = new QLabel(about);
    labSupportEmail = new QLabel(about);
    // Rich text makes the labels render their anchors and emit linkActivated. The handlers ignore
    // the clicked href and open the address themselves.
    for (QLabel *link : {labHomepage, labSupportCenter, labSupportEmail}) link->setTextFormat(Qt::RichText);
    connect(labHomepage, &QLabel::linkActivated, this, [this] { OpenLink(QStringLiteral("/rar-repair/"), true); });
    connect(labSupportCenter, &QLabel::linkActivated, this, [this] { OpenLink(QStringLiteral("/support/"), true); });
    // The e-mail label's anchor points at "#". The real address is built by MailtoLink only when
    // the link is clicked.
    connect(labSupportEmail, &QLabel::linkActivated, this, [this] { ShellOpen(this, MailtoLink(SupportEmail())); });
    imgLogo = new QToolButton(about);
    imgLogo->setIcon(ProgramPicture(QStringLiteral("quorvane-logo.svg")));
    imgLogo->setIconSize(QSize(200, 56));
    imgLogo->setAutoRaise(true);
    imgLogo->setCursor(Qt::PointingHandCursor);
    connect(imgLogo, &QToolButton::clicked, this, [this] { OpenLink(QStringLiteral("/"), true); });
    aboutLayout->addWidget(labTitle, 0, 0, 1, 2);
    aboutLayout->addWidget(labVersionPrompt, 1, 0);
    aboutLayout->addWidget(labVersion, 1, 1);
    aboutLayout->addWidget(labCopyright, 2, 0, 1, 2);
    aboutLayout->addWidget(labNotice, 3, 0, 1, 2);
    aboutLayout->addWidget(labHomepagePrompt, 4, 0);
    aboutLayout->addWidget(labHomepage, 4, 1);
    aboutLayout->addWidget(labSupportCenterPrompt, 5, 0);
    aboutLayout->addWidget(labSupportCenter, 5, 1);
    aboutLayout->addWidget(labSupportEmailPrompt, 6, 0);
    aboutLayout->addWidget(labSupportEmail, 6, 1);
    // Row 7 absorbs the spare height, which pushes the logo in row 8 to the bottom of the page.
    aboutLayout->setRowStretch(7, 1);
    aboutLayout->addWidget(imgLogo, 8, 0, 1, 2, Qt::AlignRight);
    aboutLayout->setColumnStretch(1, 1);
    Pages->addWidget(about);

    m_footer = new TZARNPanel(this);
    auto *footer = new QHBoxLayout(m_footer);
    btnHelp = new QPushButton(m_footer);
    btnFacebook = new QPushButton(m_footer);
    btnFeedback = new QPushButton(m_footer);
    footer->addWidget(btnHelp);
    footer->addWidget(btnFacebook);
    footer->addWidget(btnFeedback);
    footer->addStretch();
    layout->addWidget(m_footer);

    connect(btnRepair, &QPushButton::clicked, this, [this] { btnRepairClick(); });
    connect(btnSaveLog, &QPushButton::clicked, this, [this] { btnSaveLogClick(); });
    connect(btnSrcMore, &QPushButton::clicked, this, [this] { btnSrcMoreClick(); });
    connect(btnSrcSearch, &QPushButton::clicked, this, [this] { btnSrcSearchClick(); });
    connect(btnDstMore, &QPushButton::clicked, this, [this] { btnDstMoreClick(); });
    connect(btnMoreDir, &QPushButton::clicked, this, [this] { btnMoreDirClick(); });
    // Any non-empty source text replaces the destination with the default derived from it,
    // including a destination the user had typed before changing the source.
    connect(txtSrcFile, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (!text.isEmpty()) txtDstFile->setText(GetDefaultDstFile(text));
    });
    // A dropped file only sets the text, so the textChanged handler above also fills in the
    // destination.
    txtSrcFile->OnDropFile = [this](const QString &file) { txtSrcFile->setText(file); };
    connect(btnHelp, &QPushButton::clicked, this, [this] { OpenHelpFile(this); });
    AddHelpKey(this);
    connect(btnFeedback, &QPushButton::clicked, this, [this] { OpenLink(QStringLiteral("/contact/"), true); });
    const auto follow = [this] { OpenLink(QStringLiteral("/socialmedia/facebook.htm"), false); };
    connect(btnFacebook, &QPushButton::clicked, this, follow);
    connect(btnFacebookImage, &QToolButton::clicked, this, follow);
}

bool TZARNMainForm::FormCreate(const QStringList &arguments) {
    // Each item's data is the language's LangStr. LoadSettings and SaveSettings match settings
    // against that data, so the list must be filled before LoadSettings runs.
    for (const TLangInfo &info : LangInfoArray()) cmbLang->addItem(LanguageItemText(info), info.LangStr);
    LoadSettings();
    const int selected = cmbLang->currentIndex();
    // An empty selection falls back to the first language in LangInfoArray.
    AppLang().SetCurLangInfo(LangInfoArray()[selected < 0 ? 0 : static_cast<size_t>(selected)]);
    LoadLangStrings();
    // These state flags are set only here, not in the constructor, so no repair may start before
    // FormCreate.
    FInRepair = FIsStopping = FInBatchRepair = FIsBatchStopping = false;
    FCheckSrcFileExists = true;
    FActiveMainTabIndex = FActiveSubTabIndex = 1;
    resize(955, 545);
    InitProduct();
    ApplyTexts();
    txtSrcFile->DragAccept(true);
    // The search form must exist before the language combo is connected below, because
    // cmbLangChange calls its InitUI.
    FSearchForm = std::make_unique<TSearchForm>(this);

    // What the first showing does: the Repair page, and from now on a picked language counts.
    btnRepairTab->setFocus();
    btnOptionsSubTab->setChecked(true);
    SubTabChange(1);
    MainTabChange(kPageRepair);
    connect(cmbLang, &QComboBox::currentIndexChanged, this, [this] { cmbLangChange(); });
    // With no arguments this returns false right away. Otherwise its result becomes FormCreate's
    // result.
    return ProcessCommandLine(arguments);
}

// A valid source file starts a repair at once, with the command line's open-when-done choice. The
// result is true when the command line asked to exit afterwards, or when the window was closed
// during that repair.
bool TZARNMainForm::ProcessCommandLine(const QStringList &arguments) {
    if (arguments.isEmpty()) return false;
    show();
    const ProgramCommandLine line = ParseProgramCommandLine(arguments);
    // The window is shown first so that this error box and the repair have a visible parent.
    if (!QFileInfo(line.source).isFile()) {
        ShowMessage(this, MessageKind::Error, FormatText(ZarnStr(SOpenFileError), {line.source}), kButtonOK);
        return false;
    }
    txtSrcFile->setText(line.source);
    chkOpenFixed->setChecked(line.openFixed);
    btnRepairClick();
    return line.exitAfter || m_destroyed;
}

// The guard lets FormDestroy run once only, so the settings are saved and DoneProduct is called a
// single time even if it is reached again.
void TZARNMainForm::FormDestroy() {
    if (m_destroyed) return;
    m_destroyed = true;
    SaveSettings();
    DoneProduct();
}

void TZARNMainForm::ApplyTexts() {
    setWindowTitle(kProgramTitle);
    // The skin is optional: without a BUTTON_SKIN resource for the language, the buttons keep
    // their current style.
    if (auto skin = AppLang().CreateResStream(QStringLiteral("BUTTON_SKIN"))) {
        const QString style = QString::fromUtf8(skin->readAll());
        for (QToolButton *button : findChildren<QToolButton *>(QStringLiteral("headerButton"))) button->setStyleSheet(style);
        btnFacebookImage->setStyleSheet(style);
    }
    const struct {
        QAbstractButton *button;
        ZarnText caption;
    } captions[] = {
        {btnRepairTab, SRepairTabCaption}, {btnOptionsTab, SOptionsTabCaption},
        {btnAboutTab, SAboutTabCaption},   {btnOptionsSubTab, SOptionsSubTabCaption},
        {btnAdvOptionsSubTab, SAdvancedOptionsSubTabCaption}, {chkAutoUpdate, SAutoUpdate},
        {btnHelp, SHelpCaption},           {btnFacebook, SFacebookCaption},
        {btnFeedback, SFeedbackCaption},
    };
    for (const auto &c : captions) c.button->setText(ZarnStr(c.caption));
    const struct {
        QLabel *label;
        ZarnText caption;
    } labels[] = {
        {labSelSrcFile, SSelSrcFileLabel},       {labSelDstFile, SSelDstFileLabel},
        {labConsumedTimePrompt, SConsumedTimePromptLabel}, {labRepairLogPrompt, SRepairLogPrompt},
        {labTempDir, STempDirPromptLabel},       {labBufSize, SInternalBufSizeLabel},
        {labBufSizeUnit, SSizeByteUnit},         {labLanguage, SLanguagePromptLabel},
        {labVersionPrompt, SVersionPrompt},      {labHomepagePrompt, SHomepagePrompt},
        {labSupportCenterPrompt, SSupportCenterPrompt}, {labSupportEmailPrompt, SSupportEmailPrompt},
    };
    for (const auto &l : labels) l.label->setText(ZarnStr(l.caption));
    const struct {
        QWidget *control;
        ZarnText hint;
    } hints[] = {
        {btnRepairTab, SbtnRepairTabHint}, {btnOptionsTab, SbtnOptionsTabHint}, {btnAboutTab, SbtnAboutTabHint},
        {txtSrcFile, StxtSrcFileHint},     {btnSrcMore, SbtnSrcMoreHint},       {btnSrcSearch, SbtnSrcSearchHint},
        {txtDstFile, StxtDstFileHint},     {btnDstMore, SbtnDstMoreHint},
    };
    for (const auto &h : hints) h.control->setToolTip(ZarnStr(h.hint));
    // The caption follows the state, so a language change during a single repair keeps "Stop" on
    // the button.
    btnRepair->setText(ZarnStr(FInRepair && !FInBatchRepair ? SStopRepairCaption : SStartRepairCaption));
    btnSaveLog->setText(ZarnStr(SSaveLogCaption));
    ApplyBatchTexts();

    labTitle->setText(kProgramTitle);
    labVersion->setText(ProgramVersion());
    labCopyright->setText(FormatText(ZarnStr(SCopyright), {qint64{QDate::currentDate().year()}}));
    labNotice->setText(CopyrightNotice());
    const QString homepage = VendorHomepage();
    for (const auto &[label, path] : {std::pair{labHomepage, QStringLiteral("/rar-repair/")},
                                      std::pair{labSupportCenter, QStringLiteral("/support/")}}) {
        const QString link = AppLang().LocalizeURL(homepage + path);
        // The URL is HTML-escaped before being placed in both the href and the visible text, so
        // characters such as "&" or quotes cannot break the anchor.
        label->setText(QStringLiteral("<a href=\"%1\">%1</a>").arg(link.toHtmlEscaped()));
    }
    labSupportEmail->setText(QStringLiteral("<a href=\"#\">%1</a>").arg(SupportEmail().toHtmlEscaped()));
    imgLogo->setToolTip(AppLang().LocalizeURL(homepage + u'/'));
    // The image button's picture carries the caption's words, without its accelerator.
    btnFacebookImage->setText(QString(ZarnStr(SFacebookCaption)).remove(QRegularExpression(QStringLiteral("&(?!&)"))));
    btnFacebookImage->setToolTip(btnFacebookImage->text());
    // A language picked during a repair must not reset what the repair shows.
    labProgress->setText(FormatText(ZarnStr(SGaugePercentCompleted), {quint64(Gauge->value())}));
    labConsumedTime->setText(FormatElapsedTime(ZarnStr(SConsumedTimeLabel), FInRepair ? DaysSince(FStartTime) : 0));
}

void TZARNMainForm::LoadLangStrings() {
    LoadTexts(IniFile(AppLang().GetLangIniFileName()));
    // Every window follows: a right-to-left language lays them out from the right.
    QGuiApplication::setLayoutDirection(IsRightToLeft(AppLang().CurLangInfo().LangID) ? Qt::RightToLeft : Qt::LeftToRight);
}

void TZARNMainForm::LoadTexts(const IniFile &reader) {
    // Both the program's own strings and the standard strings come from the same language INI
    // reader. The standard strings also get an English fallback table.
    LoadZARNStrings(&reader);
    LoadStandardResStrings(&reader, StandardTexts(), EnglishStandardTexts());
}

void TZARNMainForm::LoadSettings() {
    chkOpenFixed->setChecked(FSetting->TZARNSetting::OpenFixed);
    txtTempDir->setText(FSetting->TempDir);
    txtBufSize->setValue(FSetting->BufSize);
    chkAutoUpdate->setChecked(FSetting->AutoUpdate);
    // Matching is exact and case-sensitive against each item's LangStr. An unknown stored language
    // selects the first item.
    const int index = cmbLang->findData(FSetting->Language, Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive);
    cmbLang->setCurrentIndex(index < 0 ? 0 : index);
}

void TZARNMainForm::SaveSettings() {
    FSetting->TZARNSetting::OpenFixed = chkOpenFixed->isChecked();
    FSetting->TempDir = txtTempDir->text();
    FSetting->BufSize = txtBufSize->value();
    FSetting->AutoUpdate = chkAutoUpdate->isChecked();
    const int index = cmbLang->currentIndex();
    // A negative index maps to the first language, so a valid LangStr is always stored.
    FSetting->Language = LangInfoArray()[index < 0 ? 0 : static_cast<size_t>(index)].LangStr;
}

void TZARNMainForm::cmbLangChange() {
    const int index = cmbLang->currentIndex();
    // An index of -1 (an empty or cleared combo) leaves the current language in place.
    if (index < 0) return;
    AppLang().SetCurLangInfo(LangInfoArray()[static_cast<size_t>(index)]);
    LoadLangStrings();
    ApplyTexts();
    FSearchForm->InitUI();
}

// Precondition: page is 1 to 4, since it indexes the button array and the stacked widget directly.
void TZARNMainForm::MainTabChange(int page) {
    FActiveMainTabIndex = page;
    QToolButton *const tabs[] = {btnRepairTab, btnBatchRepairTab, btnOptionsTab, btnAboutTab};
    tabs[page - 1]->setChecked(true);
    Pages->setCurrentIndex(page - 1);
    // The link buttons show only on the two work pages. The whole footer is hidden on About, and
    // Options re-shows its last chosen sub-page.
    const bool work = page == kPageRepair || page == kPageBatch;
    btnFacebook->setVisible(work);
    btnFeedback->setVisible(work);
    btnHelp->setVisible(page != kPageAbout);
    m_footer->setVisible(page != kPageAbout);
    if (page == kPageOptions) SubTabChange(FActiveSubTabIndex);
    MainTabChanged(page);
}

// Page 1 is the basic options and any other value checks the advanced button. The stacked index is
// page minus one.
void TZARNMainForm::SubTabChange(int page) {
    FActiveSubTabIndex = page;
    (page == 1 ? btnOptionsSubTab : btnAdvOptionsSubTab)->setChecked(true);
    OptionsPages->setCurrentIndex(page - 1);
}

void TZARNMainForm::MainTabChanged(int) {}

void TZARNMainForm::btnSrcMoreClick() {
    // filterIndex is passed in and written back by the dialog. The chosen filter and the file's
    // folder (with a trailing "/") are kept for the next time.
    int filterIndex = FSetting->OpenFilterIndex;
    const QString file = Messages().AskOpenFile(this, FSetting->OpenDirectory, SpecStr(SOpenFilter), filterIndex);
    if (file.isEmpty()) return;
    FSetting->OpenDirectory = QFileInfo(file).absolutePath() + u'/';
    FSetting->OpenFilterIndex = filterIndex;
    txtSrcFile->setText(file);
}

void TZARNMainForm::btnDstMoreClick() {
    const QString directory = Messages().AskDirectory(this, ZarnStr(SSelDstFileLabel), txtDstFile->text());
    // A trailing "/" is added if missing, so "C:/out" becomes "C:/out/".
    if (!directory.isEmpty()) txtDstFile->setText(directory.endsWith(u'/') ? directory : directory + u'/');
}

void TZARNMainForm::btnMoreDirClick() {
    const QString directory = Messages().AskDirectory(this, ZarnStr(SSelectTempDirectory), txtTempDir->text());
    if (!directory.isEmpty()) txtTempDir->setText(directory);
}

void TZARNMainForm::OpenLink(const QString &path, bool localized) {
    // The path is appended to the vendor homepage. Only localized links pass through LocalizeURL,
    // and every link gets AddTrackingCode before being opened.
    QString url = VendorHomepage() + path;
    if (localized) url = AppLang().LocalizeURL(url);
    ShellOpen(this, AddTrackingCode(url));
}

void TZARNMainForm::AddLogLine(const QString &line) { txtRepairLog->appendPlainText(line); }

void TZARNMainForm::AddLogSeparator() { AddLogLine(kSeparatorLine); }

// Returns the static separator, so the reference stays valid for the life of the program.
const QString &TZARNMainForm::SeparatorLine() { return kSeparatorLine; }

void TZARNMainForm::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // m_shown makes the update check happen on the first showing only.
    if (m_shown) return;
    m_shown = true;
    // Queued, so the check runs after the show event has returned and the window is on screen
    // before any update dialog appears.
    QMetaObject::invokeMethod(this, [this] { CheckForUpdate(); }, Qt::QueuedConnection);
}

void TZARNMainForm::CheckForUpdate() {
    if (!chkAutoUpdate->isChecked()) return;
    TCheckUpdateForm form(this);
    Messages().ExecDialog(form);
    // The update form can ask the program to end, and then the main window closes.
    if (form.EndProgram()) close();
}

QStringList TZARNMainForm::LogLines() const {
    QString text = txtRepairLog->toPlainText();
    // An empty log gives an empty list rather than one empty line, which a plain split would
    // return.
    return text.isEmpty() ? QStringList() : text.split(u'\n');
}

QString TZARNMainForm::ProgramPath() const { return QCoreApplication::applicationFilePath(); }

void TZARNMainForm::DispatchEngineMessage(uint32_t code, uintptr_t argument) {
    // For progress messages, argument holds the address of a one-byte percentage. Every other code
    // goes to HandleEngineMessage.
    if (code == MSG_PROGRESS) {
        const int percent = *reinterpret_cast<const uint8_t *>(argument);
        // The gauge and its label are touched only when the percentage changes, so repeated
        // reports of the same value cost nothing.
        if (percent != Gauge->value()) {
            Gauge->setValue(percent);
            labProgress->setText(FormatText(ZarnStr(SGaugePercentCompleted), {quint64(percent)}));
        }
        return;
    }
    HandleEngineMessage(code, argument);
}

void TZARNMainForm::GetRepairOptionsStruct(TOptionsStruct *) {}

// StartSingleRepair runs the whole repair before returning. A close requested meanwhile sets
// m_closeAfterRepair, and the close is done here once the repair is over.
void TZARNMainForm::btnRepairClick() {
    if (!FInRepair) {
        StartSingleRepair();
        if (m_closeAfterRepair) close();
        return;
    }
    // A click during a repair only sets FIsStopping after confirmation; nothing is stopped here.
    if (ConfirmStop()) FIsStopping = true;
}

bool TZARNMainForm::ConfirmStop() {
    // The box defaults to No, so pressing Enter does not abort the repair.
    return ShowMessage(this, MessageKind::Warning, ZarnStr(SAbortRepairWarning), kButtonYes | kButtonNo, kButtonNo) ==
           kButtonYes;
}

void TZARNMainForm::closeEvent(QCloseEvent *event) {
    if (FInBatchRepair) {
        // The batch runs inside this window's event loop: the window can go only after it.
        event->ignore();
        // Setting m_closeAfterRepair makes the window close once the stopped batch returns.
        if (ConfirmBatchStop()) FIsBatchStopping = m_closeAfterRepair = true;
        return;
    }
    if (FInRepair) {
        // The repair runs inside this window's event loop: the window can go only after it.
        event->ignore();
        // btnRepairClick sees m_closeAfterRepair after StartSingleRepair returns and calls close
        // again. By then FInRepair is false, so that close succeeds.
        if (ConfirmStop()) FIsStopping = m_closeAfterRepair = true;
        return;
    }
    // Settings are saved before the window is accepted for closing.
    FormDestroy();
    event->accept();
}

void TZARNMainForm::StartSingleRepair() {
    const QString source = txtSrcFile->text(), destination = txtDstFile->text();
    // The source is checked in trimmed form, but the text as typed is used from here on.
    if (source.trimmed().isEmpty()) {
        ShowMessage(this, MessageKind::Information, ZarnStr(SEmptySrcFileError), kButtonOK);
        return;
    }
    // The existence check can be turned off through FCheckSrcFileExists, which FormCreate sets to
    // true.
    if (FCheckSrcFileExists && !QFileInfo(source).isFile()) {
        ShowMessage(this, MessageKind::Information,
                    FormatText(ZarnStr(SSrcFileNotExistError), {QFileInfo(source).fileName()}), kButtonOK);
        return;
    }
    if (destination.trimmed().isEmpty()) {
        ShowMessage(this, MessageKind::Information, ZarnStr(SEmptyDstFileError), kButtonOK);
        return;
    }
    ShowButtonFace(btnRepair, ZarnStr(SStopRepairCaption), ButtonFace::Stop);
    btnRepairFiles->setEnabled(false);
    txtRepairLog->clear();
    // The repair button itself stays enabled so that it can serve as the stop button.
    EnableControls(false);

    // Whatever happens from here on, the window is put back.
    struct Restore {
        TZARNMainForm *form;
        ~Restore() { form->RestoreWindow(); }
    } restore{this};

    const QString fullSource = QFileInfo(source).absoluteFilePath();
    const QString fullDestination = QFileInfo(destination).absoluteFilePath();
    // The log header is written and the timer started before the checks, so a cancelled repair
    // still leaves a header followed by the abort line.
    BeginRepair(fullSource, fullDestination);

    // earlyEnd logs that the repair of this file was aborted. It writes no footer, since
    // WriteFooter runs only after ExecuteRepair.
    const auto earlyEnd = [&] { AddLogLine(FormatText(ZarnStr(SRepairAbort), {QFileInfo(source).fileName()})); };
    const auto confirmed = [&](const QString &text) {
        // Confirmation boxes default to Yes, so Enter lets the repair go on.
        return ShowMessage(this, MessageKind::Confirmation, text, kButtonYes | kButtonNo, kButtonYes) == kButtonYes;
    };
    // A destination that names a file needs a valid extension, an existing or creatable folder and
    // permission to overwrite. A destination that names a folder is simply created with mkpath.
    if (IsDstFile()) {
        const QString directory = QFileInfo(fullDestination).absolutePath();
        const QString name = QFileInfo(destination).fileName();
        if (!IsDstExtValid(destination) && !confirmed(FormatText(ZarnStr(SDstFileExtWarning), {name}))) return earlyEnd();
        if (!QFileInfo(directory).isDir()) {
            if (!confirmed(FormatText(ZarnStr(SPathNotExistWarning), {directory, name}))) return earlyEnd();
            if (!QDir().mkpath(directory)) {
                ShowMessage(this, MessageKind::Error, FormatText(ZarnStr(SCreateDirError), {directory}), kButtonOK);
                return earlyEnd();
            }
        }
        if (DstFileExists(destination) && !confirmed(FormatText(ZarnStr(SFileExistWarning), {name}))) return earlyEnd();
    } else if (!QDir().mkpath(fullDestination)) {
        ShowMessage(this, MessageKind::Error, FormatText(ZarnStr(SCreateDirError), {destination}), kButtonOK);
        return earlyEnd();
    }
    if (!HasSpaceForDst(source, destination) &&
        !confirmed(FormatText(ZarnStr(SFreeSpacesNotEnoughForDstWarning), {DriveOf(fullDestination), destination}))) {
        return earlyEnd();
    }
    const QString tempDir = txtTempDir->text();
    // CheckTempDir runs only when TempDirExists reports the folder as missing, and it may create
    // the folder.
    if (!TempDirExists(tempDir) && !CheckTempDir(tempDir)) return earlyEnd();
    if (!HasSpaceForTemp(source, tempDir) &&
        !confirmed(FormatText(ZarnStr(SFreeSpacesNotEnoughForTempFileWarning), {DriveOf(tempDir)}))) {
        return earlyEnd();
    }

    const int32_t result = ExecuteRepair(fullSource, fullDestination);
    WriteFooter();
    // A window closed during the repair shows no outcome: the user is leaving.
    if (!m_closeAfterRepair) ShowOutcome(result, source, destination);
}

void TZARNMainForm::ShowOutcome(int32_t result, const QString &source, const QString &destination) {
    const bool stopped = IsStopping();
    bool plain = true;
    QString text;
    // GetResultMessage treats a non-zero result as success.
    GetResultMessage(source, destination, plain, text, stopped, result != 0);
    if (!text.trimmed().isEmpty()) {
        // The log gets a text-only copy of the message, since the message itself may be HTML.
        AddLogLine(HTMLToText(text));
        if (plain) {
            ShowMessage(this, MessageKind::Information, text, kButtonOK);
        } else if (const auto form = CreateResultForm(text)) {
            Messages().ExecDialog(*form);
        }
    }
    // The destination is opened only after a successful, unstopped repair when CanOpenDst and the
    // option allow it. A ShellOpen result of 32 or less is treated as failure.
    if (result != 0 && !stopped && CanOpenDst() && chkOpenFixed->isChecked() && ShellOpen(this, destination) <= 32) {
        // Without a file manager the box is all the user gets: it names where the result is.
        const QString where = FormatText(ZarnStr(SResultDirectory), {QDir::cleanPath(QFileInfo(destination).absoluteFilePath())});
        ShowMessage(this, MessageKind::Error,
                    FormatText(ZarnStr(SFOpenRunError), {destination}) + QStringLiteral("\n\n") + where, kButtonOK);
    }
}

// Returns whether the folder exists at the end. Declining the prompt returns false with no
// message. A failed creation is shown and logged.
bool TZARNMainForm::CheckTempDir(const QString &directory) {
    if (QFileInfo(directory).isDir()) return true;
    if (ShowMessage(this, MessageKind::Confirmation, FormatText(ZarnStr(SCreateTempDirPrompt), {directory}),
                    kButtonYes | kButtonNo, kButtonYes) == kButtonYes &&
        !QDir().mkpath(directory)) {
        const QString text = FormatText(ZarnStr(SCreateTempDirError), {directory});
        ShowMessage(this, MessageKind::Information, text, kButtonOK);
        AddLogLine(text);
    }
    return QFileInfo(directory).isDir();
}

// EndRepair comes last, so FInRepair stays true while the controls are being re-enabled.
void TZARNMainForm::RestoreWindow() {
    ShowButtonFace(btnRepair, ZarnStr(SStartRepairCaption), ButtonFace::Start);
    btnRepairFiles->setEnabled(true);
    EnableControls(true);
    EndRepair();
}

void TZARNMainForm::BeginRepair(const QString &source, const QString &destination) {
    FInRepair = true;
    // Resetting FIsStopping keeps a stop request left over from an earlier repair from ending this
    // one.
    FIsStopping = false;
    AddLogLine(ZarnStr(SRepairStart));
    AddLogSeparator();
    // The source size is 0 when the file does not exist, as GetSrcFileSize reports.
    AddLogLine(FormatText(ZarnStr(SRepairSrcFile), {source, GetSrcFileSize(source)}));
    AddLogLine(FormatText(ZarnStr(SRepairDstFile), {destination}));
    AddLogSeparator();
    FStartTime = QDateTime::currentDateTime();
    labConsumedTime->setText(FormatElapsedTime(ZarnStr(SConsumedTimeLabel), 0));
    Timer->start();
}

void TZARNMainForm::WriteFooter() {
    // The timer is stopped first, so no tick updates the label after the final elapsed time is
    // written.
    Timer->stop();
    AddLogSeparator();
    AddLogLine(FormatElapsedTime(ZarnStr(SConsumedTime), DaysSince(FStartTime)));
    AddLogSeparator();
    AddLogLine(ZarnStr(SRepairEnd));
    AddLogSeparator();
}

void TZARNMainForm::ShowConsumedTime() {
    // The FInRepair guard ignores a tick that arrives after the repair has ended.
    if (FInRepair) labConsumedTime->setText(FormatElapsedTime(ZarnStr(SConsumedTimeLabel), DaysSince(FStartTime)));
}

void TZARNMainForm::EndRepair() {
    Timer->stop();
    FInRepair = false;
    FIsStopping = false;
}

void TZARNMainForm::EnableControls(bool enabled) {
    // The list includes the Batch page's controls, so neither page can be edited while a single
    // repair runs.
    for (QWidget *control : std::initializer_list<QWidget *>{txtSrcFile, btnSrcMore, btnSrcSearch, txtDstFile,
                                                             btnDstMore, btnSaveLog, btnAddFiles, btnSearchFiles,
                                                             btnRemoveFiles, btnRemoveAll, btnBatchSaveLog}) {
        control->setEnabled(enabled);
    }
}

void TZARNMainForm::GetResultMessage(const QString &source, const QString &destination, bool &plain, QString &text,
                                     bool stopped, bool succeeded) {
    plain = true;
    // A stop takes priority: a stopped repair reports the user abort even if the result was
    // success. Only the success message is non-plain.
    if (stopped) {
        text = ZarnStr(SRepairUserAbort);
    } else if (succeeded) {
        text = GetSuccessMessage(source, destination);
        plain = false;
    } else {
        text = FormatText(ZarnStr(SRepairFail), {source});
    }
}

bool TZARNMainForm::IsDstExtValid(const QString &) { return true; }
bool TZARNMainForm::DstFileExists(const QString &destination) { return QFileInfo::exists(destination); }
bool TZARNMainForm::HasSpaceForDst(const QString &, const QString &) { return true; }
bool TZARNMainForm::TempDirExists(const QString &) { return true; }
bool TZARNMainForm::HasSpaceForTemp(const QString &, const QString &) { return true; }

quint64 TZARNMainForm::GetSrcFileSize(const QString &path) {
    const QFileInfo info(path);
    // A missing path gives size 0 rather than an error.
    return info.exists() ? static_cast<quint64>(info.size()) : 0;
}

}  // namespace zeko::app
