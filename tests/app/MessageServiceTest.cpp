// The program's own message boxes and file dialogs, as the Qt service shows them.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QPushButton>
#include <QMessageBox>
#include <QTimer>

#include "AppTestSupport.h"
#include "FileDialogs.h"
#include "IniFile.h"
#include "MessageService.h"
#include "ShownText.h"
#include "StandardResStrings.h"

using namespace zeko::app;

// The box is modal, so ShowMessage runs its own event loop and does not return until a button is
// pressed; the zero-delay timer fires inside that loop, reads the label and clicks, and only then
// can the return value be checked. The <b> tags in the name must come back as typed, which holds
// only if the label shows plain text rather than rich text.
TEST(AppMessageBoxes, ShowNamesAsPlainText) {
    const QString text = QStringLiteral("Fail to repair file '/data/<b>x</b>.rar'!");
    QString shown;
    QTimer::singleShot(0, [&shown] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        // The box is taken from the active modal widget because ShowMessage is given no parent and
        // returns no handle to it.
        ASSERT_NE(box, nullptr);
        shown = test::ShownText(box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label")));
        // Pressing the first button ends the box's loop, so ShowMessage returns it; with only
        // kButtonOK offered, that button is OK.
        box->buttons().first()->click();
    });
    EXPECT_EQ(ShowMessage(nullptr, MessageKind::Information, text, kButtonOK), kButtonOK);
    EXPECT_EQ(shown, text);
}

TEST(AppMessageBoxes, FileAndFolderDialogsSpeakTheLanguage) {
    const IniFile german(QStringLiteral(ZEKO_LANGUAGE_DIR "/ZEKO_DEU.ini"));
    // Fills the shared StandardTexts() from the German file, with the English texts as fallback;
    // the last line puts English back so later tests do not see German.
    LoadStandardResStrings(&german, StandardTexts(), EnglishStandardTexts());
    const auto text = [](const char *name) { return StandardText(QLatin1String(name)); };
    // If the German file had not loaded, every comparison below would be English against English
    // and prove nothing, so the test stops here.
    ASSERT_EQ(text("FileDialogLookIn"), QStringLiteral("Suchen in:"));
    const auto open = CreateOpenFileDialog(nullptr, QDir::tempPath(), {QStringLiteral("RAR files (*.rar)")});
    const auto folder = CreateDirectoryDialog(nullptr, QStringLiteral("Verzeichnis wählen:"), QDir::tempPath());
    for (QFileDialog *dialog : {open.get(), folder.get()}) {
        EXPECT_TRUE(dialog->testOption(QFileDialog::DontUseNativeDialog)) << "the desktop's dialog would not take the texts";
        EXPECT_EQ(dialog->labelText(QFileDialog::LookIn), text("FileDialogLookIn"));
        EXPECT_EQ(dialog->labelText(QFileDialog::FileName), text("FileDialogFileName"));
        EXPECT_EQ(dialog->labelText(QFileDialog::FileType), text("FileDialogFileType"));
        EXPECT_EQ(dialog->labelText(QFileDialog::Reject), text("ButtonCancel"));
    }
    EXPECT_EQ(open->windowTitle(), text("FileDialogOpen"));
    EXPECT_EQ(open->labelText(QFileDialog::Accept), text("FileDialogOpen"));
    EXPECT_EQ(open->fileMode(), QFileDialog::ExistingFile);
    EXPECT_EQ(folder->windowTitle(), QStringLiteral("Verzeichnis wählen:"));
    EXPECT_EQ(folder->labelText(QFileDialog::Accept), text("FileDialogSelectFolder"));
    EXPECT_EQ(folder->fileMode(), QFileDialog::Directory);

    // What a user sees on the shown dialog's buttons.
    open->show();
    // Captions are read from the shown dialog's push buttons, since that is where the Accept and
    // Reject labels appear to a user.
    QStringList captions;
    for (const QPushButton *button : open->findChildren<QPushButton *>()) captions << button->text();
    EXPECT_TRUE(captions.contains(text("FileDialogOpen"))) << captions.join(u',').toStdString();
    EXPECT_TRUE(captions.contains(text("ButtonCancel")));
    // Shared state: without this every later test would run with German texts.
    StandardTexts() = EnglishStandardTexts();
}
