// The search window driven as a user would, against a folder tree made for each test: the
// criteria, a stop and a close during a search, and the hand-over of the chosen archives to
// the single repair and to the batch list.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QToolButton>
#include <QTreeWidget>
#include <unistd.h>

#include "DragEdit.h"
#include "IniFile.h"
#include "MainWindowFixture.h"
#include "SearchFrm.h"

using namespace zeko::app;
using namespace zeko::app::test;

namespace {

// Compared verbatim with the texts the scripted message service records.
const QString kCancelQuestion = QStringLiteral("Cancel the current search and close the search window?");
const QString kCancelled = QStringLiteral("Search is cancelled by the user!");

// Each test gets a fresh file tree under the fixture's work folder and the main window's search
// form, shown; messages records every box the window asks for.
class SearchWindow : public MainWindow {
protected:
    // Sizes are chosen for the size case: ten.rar is exactly 10 KB (10240 bytes), nine.rar one
    // byte less. notes.txt does not match the mask, and the mixed-case names test that the masks
    // ignore case.
    void SetUp() override {
        MainWindow::SetUp();
        root = work.filePath(QStringLiteral("tree"));
        const QDateTime yesterday = QDateTime::currentDateTime().addDays(-1);
        for (const auto &[name, size] : std::initializer_list<std::pair<const char *, int>>{
                 {"a.rar", 100}, {"B.RAR", 200}, {".hidden.rar", 300}, {"notes.txt", 400},
                 {"sub/c.rar", 500}, {"sub/ten.rar", 10240}, {"sub/nine.rar", 10239}, {"sub/deeper/d.Rar", 600}}) {
            const QString path = File(QLatin1String(name));
            QDir().mkpath(QFileInfo(path).absolutePath());
            test::WriteText(path, QByteArray(size, 'x'));
            // Every file is dated yesterday, which gives the modified-time cases a fixed baseline.
            QFile file(path);
            file.open(QIODevice::ReadWrite);
            file.setFileTime(yesterday, QFileDevice::FileModificationTime);
        }
        // A loop of links and a folder nobody may read: the walk must still end.
        QFile::link(root, File(QStringLiteral("sub/loop")));
        // The locked folder has no permissions at all, so a non-root walk cannot list it and must
        // skip it without hanging or failing.
        QDir().mkpath(File(QStringLiteral("locked")));
        test::WriteText(File(QStringLiteral("locked/e.rar")), "e");
        QFile::setPermissions(File(QStringLiteral("locked")), QFileDevice::Permissions{});
        // The form is taken from the created main window so the tests use the same instance the
        // window hands archives to.
        window = &Create();
        search = window->SearchForm();
        search->show();
    }

    void TearDown() override {
        // Owner rights are restored first, or the tree could not be removed when the base fixture
        // cleans up.
        QFile::setPermissions(File(QStringLiteral("locked")), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        MainWindow::TearDown();
    }

    QString File(const QString &relative) const { return root + u'/' + relative; }

    // Searches the typed folders and returns what the list shows, as paths below the tree.
    QStringList SearchIn(const QString &directories) {
        // The results are read right after the click, so the search has ended by the time Click
        // returns.
        search->cmbDirectory->setEditText(directories);
        Click(search->btnSearch);
        QStringList found;
        for (int i = 0; i < search->fl->topLevelItemCount(); ++i) {
            const QTreeWidgetItem *row = search->fl->topLevelItem(i);
            // Column 1 is the folder and column 0 the name, so root/sub with c.rar gives
            // "sub/c.rar"; the list is sorted because the walk order is not fixed.
            found << (row->text(1) + u'/' + row->text(0)).mid(root.size() + 1);
        }
        found.sort();
        return found;
    }

    QString root;
    TMainForm *window = nullptr;
    TSearchForm *search = nullptr;
};

}  // namespace

TEST_F(SearchWindow, TheCriteria) {
    // root ignores the missing permissions, so locked/e.rar is found as well.
    const bool root_user = geteuid() == 0;  // root reads the locked folder all the same
    const QStringList everyArchive = root_user ? QStringList{".hidden.rar", "B.RAR", "a.rar", "locked/e.rar", "sub/c.rar",
                                                             "sub/deeper/d.Rar", "sub/nine.rar", "sub/ten.rar"}
                                               : QStringList{".hidden.rar", "B.RAR", "a.rar", "sub/c.rar", "sub/deeper/d.Rar",
                                                             "sub/nine.rar", "sub/ten.rar"};
    struct Case {
        const char *what;
        std::function<void()> set;
        QString directories;  // empty: the tree
        QStringList found;
    };
    // A bound counts only when the group and its own box are both checked, so all three are set.
    const auto checkSizes = [this](int atLeast, int atMost) {
        search->gbFileSize->setChecked(true);
        search->chkFileMinSize->setChecked(true);
        search->chkFileMaxSize->setChecked(true);
        search->txtMinSize->setValue(atLeast);
        search->txtMaxSize->setValue(atMost);
    };
    const auto checkAttributes = [this](QCheckBox *box) {
        search->gbFileAttr->setChecked(true);
        if (box) box->setChecked(true);
    };
    const auto modifiedIn = [this](int days) {
        search->gbFileTime->setChecked(true);
        search->chkFileModifiedTime->setChecked(true);
        search->txtFileModifiedTime->setValue(days);
    };
    // The link sub/loop points back at the root, yet each archive appears once; notes.txt is never
    // found.
    const Case cases[] = {
        {"masks in either case, hidden files, links and unreadable folders", [] {}, {}, everyArchive},
        {"a folder and its subfolder, each file once", [] {}, root + u';' + File(QStringLiteral("sub")), everyArchive},
        {"no subfolders", [this] { search->chkSearchSubDirs->setChecked(false); }, {},
         {".hidden.rar", "B.RAR", "a.rar"}},
        {"the other filter", [this] { search->cmbFileName->setCurrentIndex(1); }, {}, {}},
        {"exactly 10 KB", [&] { checkSizes(10, 10); }, {}, {"sub/ten.rar"}},
        {"the size bounds count only while their group is checked",
         [&] {
             // Bounds are set and then their group is unchecked, so the search must ignore them
             // and find every archive.
             checkSizes(10, 10);
             search->gbFileSize->setChecked(false);
         },
         {}, everyArchive},
        {"attribute group with no box: no hidden file", [&] { checkAttributes(nullptr); }, {},
         QStringList(everyArchive).filter(QRegularExpression(QStringLiteral("^[^.]")))},
        {"only hidden files", [&] { checkAttributes(search->chkFileHiddenAttr); }, {}, {".hidden.rar"}},
        {"archive files: every file but the hidden", [&] { checkAttributes(search->chkFileArchiveAttr); }, {},
         QStringList(everyArchive).filter(QRegularExpression(QStringLiteral("^[^.]")))},
        {"system files: there are none", [&] { checkAttributes(search->chkFileSystemAttr); }, {}, {}},
        {"modified in 0 days: only what changed since the start",
         [&] {
             // c.rar is moved an hour into the future, so only it falls inside a zero-day window;
             // the others stay dated yesterday.
             modifiedIn(0);
             QFile file(File(QStringLiteral("sub/c.rar")));
             file.open(QIODevice::ReadWrite);
             file.setFileTime(QDateTime::currentDateTime().addSecs(3600), QFileDevice::FileModificationTime);
         },
         {}, {"sub/c.rar"}},
        {"modified in 2 days", [&] { modifiedIn(2); }, {}, everyArchive},
        {"a folder that does not exist", [] {}, work.filePath(QStringLiteral("nowhere")), {}},
    };
    // Every case starts from the same state, because the window keeps its settings from one search
    // to the next.
    for (const auto &c : cases) {
        // The window as it comes: the first filter, subfolders, no criteria group.
        search->cmbFileName->setCurrentIndex(0);
        search->chkSearchSubDirs->setChecked(true);
        for (QGroupBox *group : {search->gbFileSize, search->gbFileAttr, search->gbFileTime}) group->setChecked(false);
        for (QCheckBox *box : search->palAdvOptions->findChildren<QCheckBox *>()) box->setChecked(false);
        c.set();
        // Cleared so that only this search's boxes are compared.
        messages.asked.clear();
        EXPECT_EQ(SearchIn(c.directories.isEmpty() ? root : c.directories), c.found) << c.what;
        // Exactly one box per search: the completion message with the count, also when nothing is
        // found.
        EXPECT_EQ(messages.Texts(), std::vector<QString>{QStringLiteral("Search is completed. %1 file(s) found.").arg(c.found.size())})
            << c.what;
        // After a search the label, the button caption, the search state and the current-folder
        // label must all be back at rest.
        EXPECT_EQ(search->labProgress->text(), QStringLiteral("%1 file(s) found").arg(c.found.size())) << c.what;
        EXPECT_EQ(search->btnSearch->text(), QStringLiteral("&Start Search")) << c.what;
        EXPECT_FALSE(search->InSearch()) << c.what;
        EXPECT_TRUE(search->labCurSearchDir->text().isEmpty()) << c.what;
    }
}

// A minimum of 10 above a maximum of 5 must bring an error box and no search.
TEST_F(SearchWindow, AtLeastMoreThanAtMostIsRefused) {
    // A first search fills the list, so it can be checked that the refused search leaves it
    // unchanged.
    SearchIn(root);
    const int listed = search->fl->topLevelItemCount();
    search->gbFileSize->setChecked(true);
    search->chkFileMinSize->setChecked(true);
    search->chkFileMaxSize->setChecked(true);
    search->txtMinSize->setValue(10);
    search->txtMaxSize->setValue(5);
    messages.asked.clear();
    SearchIn(root);
    EXPECT_EQ(messages.Texts(), std::vector<QString>{QStringLiteral(
                                    "For file size, at least value must be less than or equal to at most value! Please "
                                    "correct the values!")});
    EXPECT_EQ(messages.asked[0].kind, MessageKind::Error);
    EXPECT_EQ(search->fl->topLevelItemCount(), listed) << "no search: the results stay";
}

TEST_F(SearchWindow, AStopAndACloseDuringTheWalkOfALargeTree) {
    // 3000 folders keep the walk running well after the first result, so stop and close land
    // mid-search.
    for (int i = 0; i < 3000; ++i) {
        const QString folder = File(QStringLiteral("large/%1").arg(i));
        QDir().mkpath(folder);
        test::WriteText(folder + QStringLiteral("/x.rar"), "x");
    }
    // The first result found: the user stops, or closes and answers Yes.
    const auto onFirstResult = [this](std::function<void()> action) {
        // The flag is shared so the connection, which stays connected, runs the action on the
        // first inserted row only; a second call adds its own connection with its own flag.
        auto done = std::make_shared<bool>(false);
        QObject::connect(search->fl->model(), &QAbstractItemModel::rowsInserted, search, [done, action] {
            if (*done) return;
            *done = true;
            action();
        });
    };
    // A click on the search button while a search runs stops it, which shows the cancel message.
    onFirstResult([this] { Click(search->btnSearch); });
    // Yes is the answer for the close question in the second part.
    messages.answer = [](const MessageRequest &) { return kButtonYes; };
    SearchIn(root);
    EXPECT_EQ(messages.Texts(), std::vector<QString>{kCancelled});
    EXPECT_EQ(search->fl->topLevelItemCount(), 1) << "nothing appears after the stop";
    EXPECT_FALSE(search->InSearch());

    // Closing during the search, through the source box's search button: nothing comes back.
    window->txtSrcFile->setText(QStringLiteral("/kept.rar"));
    messages.asked.clear();
    // ExecDialog hands the dialog to this callback instead of running it; the result stays
    // Rejected because nothing here sets it.
    messages.onDialog = [this, &onFirstResult](QDialog &dialog) {
        dialog.show();
        onFirstResult([this] {
            // A row is selected before the close, so the check below shows that the close with Yes
            // hands no selection back.
            search->fl->topLevelItem(0)->setSelected(true);
            search->close();
        });
        SearchIn(root);
    };
    Click(window->btnSrcSearch);
    // Only the close question appears: a close answered Yes ends the search without the cancel
    // message.
    EXPECT_EQ(messages.Texts(), std::vector<QString>{kCancelQuestion}) << "no cancel message after the close";
    EXPECT_FALSE(search->isVisible());
    EXPECT_EQ(window->txtSrcFile->text(), QStringLiteral("/kept.rar"));
}

TEST_F(SearchWindow, NoToTheCloseQuestionKeepsSearching) {
    // 300 files in one folder keep the walk going after the first row, when the close question is
    // asked.
    for (int i = 0; i < 300; ++i) test::WriteText(File(QStringLiteral("many%1.rar").arg(i)), "m");
    bool asked = false;
    QObject::connect(search->fl->model(), &QAbstractItemModel::rowsInserted, search, [this, &asked] {
        if (asked) return;
        asked = true;
        search->close();
    });
    // No to the close question must leave the window open and let the search finish.
    messages.answer = [](const MessageRequest &) { return kButtonNo; };
    const QStringList found = SearchIn(root);
    EXPECT_TRUE(search->isVisible());
    EXPECT_EQ(messages.asked.front().text, kCancelQuestion);
    EXPECT_EQ(messages.asked.back().text, QStringLiteral("Search is completed. %1 file(s) found.").arg(found.size()));
    // The last file still comes in, so the search was not cut short.
    EXPECT_TRUE(found.contains(QStringLiteral("many299.rar")));
}

// Opened from the source box, the form allows one choice; a click with nothing selected shows a
// message and leaves the window open.
TEST_F(SearchWindow, AddSelectedFillsTheSourceBox) {
    messages.onDialog = [this](QDialog &dialog) {
        dialog.show();
        EXPECT_FALSE(search->btnSelectAll->isVisible()) << "a single choice";
        SearchIn(root);
        Click(search->btnAddSelected);  // nothing selected yet
        EXPECT_TRUE(search->isVisible());
        const auto rows = search->fl->findItems(QStringLiteral("c.rar"), Qt::MatchExactly);
        ASSERT_EQ(rows.size(), 1);
        rows[0]->setSelected(true);
        Click(search->btnAddSelected);
        // The form closes through a posted event, so events must run before it is hidden.
        QCoreApplication::processEvents();  // the posted close
        EXPECT_FALSE(search->isVisible());
    };
    Click(window->btnSrcSearch);
    const auto texts = messages.Texts();
    EXPECT_EQ(std::count(texts.begin(), texts.end(),
                         QStringLiteral("Please select the file(s) to be repaired from the search results!")), 1);
    EXPECT_EQ(window->txtSrcFile->text(), File(QStringLiteral("sub/c.rar")));
    // The destination is the archive's folder plus its base name and "_recovered/": sub/c.rar
    // gives sub/c_recovered/.
    EXPECT_EQ(window->txtDstFile->text(), File(QStringLiteral("sub/c_recovered/")));
}

// A.rar is already listed, so the found a.rar is refused as a duplicate, letter case ignored, and
// one "already exists" box shows; the others follow in result order.
TEST_F(SearchWindow, AddSelectedFillsTheBatchListOncePerFile) {
    Click(window->btnBatchRepairTab);
    window->AddFileToList(File(QStringLiteral("A.rar")));
    QStringList expected{File(QStringLiteral("A.rar"))};
    messages.onDialog = [this, &expected](QDialog &dialog) {
        dialog.show();
        EXPECT_TRUE(search->btnSelectAll->isVisible()) << "a multiple choice";
        // Without subfolders only the three top-level archives are found.
        search->chkSearchSubDirs->setChecked(false);
        SearchIn(root);
        for (int i = 0; i < search->fl->topLevelItemCount(); ++i) {
            const QTreeWidgetItem *row = search->fl->topLevelItem(i);
            if (row->text(0) != QStringLiteral("a.rar")) expected << row->text(1) + u'/' + row->text(0);
        }
        Click(search->btnSelectAll);
        Click(search->btnAddSelected);
        QCoreApplication::processEvents();
    };
    messages.asked.clear();
    Click(window->btnSearchFiles);
    QStringList listed;
    for (int i = 0; i < window->FileList->topLevelItemCount(); ++i) listed << window->FileList->topLevelItem(i)->text(0);
    // A.rar plus B.RAR and .hidden.rar.
    EXPECT_EQ(expected.size(), 3);
    EXPECT_EQ(listed, expected) << "in list order, each once";
    const auto texts = messages.Texts();
    EXPECT_EQ(std::count(texts.begin(), texts.end(), QStringLiteral("File already exists in the list!")), 1);

    // Unselect All and a second use that hands nothing back.
    messages.onDialog = [this](QDialog &dialog) {
        dialog.show();
        EXPECT_EQ(search->fl->topLevelItemCount(), 3) << "the results stay between two uses";
        Click(search->btnUnselectAll);
        EXPECT_TRUE(search->fl->selectedItems().isEmpty());
        Click(search->btnSelectAll);
        Click(search->btnClose);
    };
    Click(window->btnSearchFiles);
    EXPECT_EQ(window->FileList->topLevelItemCount(), 3);
}

// The advanced panel is 131 pixels high, and opening it grows the window and its minimum height by
// exactly that much.
TEST_F(SearchWindow, TheAdvancedOptionsPanelAndItsGroups) {
    const int height = search->height(), minimum = search->minimumHeight();
    EXPECT_FALSE(search->palAdvOptions->isVisible());
    Click(search->btnAdvOptions);
    EXPECT_TRUE(search->palAdvOptions->isVisible());
    EXPECT_EQ(search->palAdvOptions->height(), 131);
    EXPECT_EQ(search->height(), height + 131);
    EXPECT_EQ(search->minimumHeight(), minimum + 131);
    EXPECT_EQ(search->btnAdvOptions->text(), QStringLiteral("&-"));

    EXPECT_FALSE(search->chkFileMinSize->isEnabled());
    search->gbFileSize->setChecked(true);
    EXPECT_TRUE(search->chkFileMinSize->isEnabled());
    // A field is enabled only while both its group and its own box are checked.
    EXPECT_FALSE(search->txtMinSize->isEnabled()) << "until its box is checked";
    search->chkFileMinSize->setChecked(true);
    EXPECT_TRUE(search->txtMinSize->isEnabled());
    search->gbFileSize->setChecked(false);
    EXPECT_FALSE(search->txtMinSize->isEnabled());
    search->gbFileTime->setChecked(true);
    EXPECT_TRUE(search->chkFileModifiedTime->isEnabled());
    EXPECT_FALSE(search->txtFileModifiedTime->isEnabled());

    Click(search->btnAdvOptions);
    EXPECT_FALSE(search->palAdvOptions->isVisible());
    // When hidden, the panel is also disabled.
    EXPECT_FALSE(search->palAdvOptions->isEnabled());
    EXPECT_EQ(search->height(), height);
    EXPECT_EQ(search->minimumHeight(), minimum);
    EXPECT_EQ(search->btnAdvOptions->text(), QStringLiteral("&+"));
}

// The language is changed through the main window's combo box, and the open search form must
// change its texts with it.
TEST_F(SearchWindow, ALanguageChangeReachesTheSearchWindow) {
    const IniFile german(QStringLiteral(ZEKO_LANGUAGE_DIR "/ZEKO_DEU.ini"));
    const auto text = [&german](const char *section, const char *key) {
        return german.ReadString(QLatin1String(section), QLatin1String(key), {});
    };
    search->cmbDirectory->setEditText(root);
    window->cmbLang->setCurrentIndex(window->cmbLang->findData(QStringLiteral("DEU")));
    EXPECT_EQ(search->windowTitle(), text("SearchForm", "SSearchTitle"));
    EXPECT_EQ(search->btnSearch->text(), text("SearchForm", "SStartSearchCaption"));
    EXPECT_EQ(search->btnClose->toolTip(), text("SearchFormHints", "SSearchbtnCloseHint"));
    // Only the part before the first '(' is compared, because the item shown differs from the
    // file's text after it.
    EXPECT_TRUE(search->cmbDirectory->currentText().startsWith(text("SearchForm", "SDefaultSearchDirItem").section(u'(', 0, 0)))
        << "the folder box is refilled with its one item";
    // Puts the first language back so later tests do not run in German.
    AppLang().SetCurLangInfo(LangInfoArray()[0]);
}
