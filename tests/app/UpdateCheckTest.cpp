// The update check at start against a server on 127.0.0.1: the versions that are offered or
// not, the what's-new text, the failures that show nothing, and the download that is kept
// only when its SHA-256 matches.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCryptographicHash>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "CheckUpdateFrm.h"
#include "DownloadFrm.h"
#include "IniFile.h"
#include "LocalHttpServer.h"
#include "MainWindowFixture.h"
#include "NewVersionFrm.h"
#include "SettingsStore.h"
#include "UpdateNetwork.h"
#include "WebUpdate.h"

namespace zeko::app::test {
namespace {

// Four 16-bit parts packed into 64 bits, with major in the top part.
constexpr quint64 kOwn = (quint64{9} << 48) | (quint64{1} << 32);  // 9.1.0.0

TEST(UpdateVersion, AnnouncedVersionsAgainstTheOwn) {
    // Parts may be split by dots or commas with spaces around them, and they fill from the top
    // with missing parts at 0. A part that isn't a number becomes 0 in its place, as in 9.x.5.
    // 65537 keeps only its low 16 bits, giving kOwn | 1. Text with no number parses to 0, and with
    // an own version of 0 even 10 is not offered.
    const struct {
        QString announced;
        quint64 own;
        quint64 parsed;
        bool offered;
    } cases[] = {
        {QStringLiteral("9,2"), kOwn, (quint64{9} << 48) | (quint64{2} << 32), true},
        {QStringLiteral("9.1.0.0"), kOwn, kOwn, false},
        {QStringLiteral("9.0.9.9"), kOwn, (quint64{9} << 48) | (quint64{9} << 16) | 9, false},
        {QStringLiteral("9.1.0.65537"), kOwn, kOwn | 1, true},
        {QStringLiteral(" 9, 1, 2"), kOwn, kOwn | (quint64{2} << 16), true},
        {QStringLiteral("9.x.5"), kOwn, (quint64{9} << 48) | (quint64{5} << 16), false},
        {QStringLiteral("10"), 0, quint64{10} << 48, false},
        {QStringLiteral("abc"), kOwn, 0, false},
        {QString(), kOwn, 0, false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(ParseVersion(c.announced), c.parsed) << c.announced.toStdString();
        // The same strings are read through an update description, where the text handed back is
        // the announced value trimmed.
        const IniFile description = IniFile::FromText(QStringLiteral("[update]\nnewversion=") + c.announced);
        QString text;
        EXPECT_EQ(IsNewVersionAvailable(description, c.own, text), c.offered) << c.announced.toStdString();
        EXPECT_EQ(text, c.announced.trimmed());
    }
}

TEST(UpdateVersion, OnlyHttpsOrLoopbackHttpIsAsked) {
    const struct {
        const char *url;
        bool allowed;
    } cases[] = {
        {"https://updates.example/update/zeko/zeko.inf", true}, {"http://127.0.0.1:8080/a", true},
        {"http://[::1]:8080/a", true},                          {"http://updates.example/a", false},
        {"http://192.0.2.1/a", false},                           {"ftp://127.0.0.1/a", false},
        {"file:///etc/passwd", false},                           {"relative/path", false},
    };
    for (const auto &c : cases) EXPECT_EQ(IsAllowedUpdateUrl(QUrl(QString::fromLatin1(c.url))), c.allowed) << c.url;
}

class UpdateCheck : public MainWindow {
protected:
    void SetUp() override {
        MainWindow::SetUp();
        // HOME points into the work directory, so a download lands under home/Downloads, where
        // Downloads() looks.
        env.Set("HOME", work.filePath(QStringLiteral("home")).toLocal8Bit());
        // The stored homepage makes the check ask the local server, and AutoUpdate on makes the
        // check run at start.
        store->WriteString(MiscKey(AppBaseName()), QStringLiteral("Homepage"), server.Base());
        store->WriteBool(MiscKey(AppBaseName()), QStringLiteral("AutoUpdate"), true);
        messages.onDialog = [this](QDialog &dialog) { OnDialog(dialog); };
        // The abort question is always answered Yes; every other message, the install question
        // included, gets installAnswer.
        messages.answer = [this](const MessageRequest &request) {
            return request.text == QStringLiteral("Would you like to abort the download process?") ? kButtonYes
                                                                                                    : installAnswer;
        };
        FileFixedVersion v{};
        GetFileFixedVersion(v);
        // One major version above the running program, written with a comma.
        newer = QStringLiteral("%1,%2").arg(v.major + 1).arg(v.minor);
    }

    // The windows of the check run for real; the new-version window is answered by script.
    void OnDialog(QDialog &dialog) {
        // Records the type of every dialog, so a test can count which windows opened.
        dialogs << QString::fromLatin1(typeid(dialog).name());
        if (auto *form = dynamic_cast<TNewVersionForm *>(&dialog)) {
            shownPrompt = form->labNewVersionPrompt->text();
            shownWhatsNew = form->txtWhatsNew->toPlainText();
            // The new-version window is never executed; the result set here alone decides whether
            // the download starts.
            dialog.setResult(upgrade ? QDialog::Accepted : QDialog::Rejected);
            return;
        }
        if (auto *download = dynamic_cast<TDownloadForm *>(&dialog)) currentDownload = download;
        // Check and download windows run their own event loop until their work ends, and only then
        // is the count raised.
        if (dynamic_cast<TCheckUpdateForm *>(&dialog) || dynamic_cast<TDownloadForm *>(&dialog)) {
            dialog.exec();
            ++checkWindowsEnded;
        }
    }

    // The description of a release at /release/zeko-2.deb with the given checksum.
    void Announce(const QString &version, const QByteArray &release, const QString &sha256,
                  const QByteArray &whatsNew = "Faster scans\nFewer questions") {
        QString description = QStringLiteral("[update]\nnewversion=%1\nfile=%2/release/zeko-2.deb\n").arg(version, server.Base());
        // A null checksum leaves the sha256 line out altogether.
        if (!sha256.isNull()) description += QStringLiteral("sha256=") + sha256 + u'\n';
        description += QStringLiteral("[whatsnew]\nfile=%1/whatsnew.txt\n").arg(server.Base());
        // Each response gives status, body, redirect target and a last field that is -1 here and
        // 1000 for the slow download below.
        server.Serve(QStringLiteral("/update/zeko/zeko.inf"), {200, description.toUtf8(), {}, -1});
        server.Serve(QStringLiteral("/whatsnew.txt"), {200, whatsNew, {}, -1});
        server.Serve(QStringLiteral("/release/zeko-2.deb"), {200, release, {}, -1});
    }

    static QString Sha256(const QByteArray &bytes) {
        return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
    }

    // Starts the window as the program does; the check runs once the window is on screen.
    TMainForm &StartProgram() {
        TMainForm &window = Create();
        // The check starts once the window is shown, and it runs with its nested dialog loops
        // inside this pass of the event loop.
        QApplication::processEvents();
        return window;
    }

    QStringList Downloads() const {
        // Hidden files count too, so a partly written file is found whatever its name.
        return QDir(work.filePath(QStringLiteral("home/Downloads"))).entryList(QDir::Files | QDir::Hidden);
    }

    LocalHttpServer server;
    QString newer;
    bool upgrade = false;
    MessageButton installAnswer = kButtonNo;
    QStringList dialogs;
    QString shownPrompt, shownWhatsNew;
    TDownloadForm *currentDownload = nullptr;
    // Counts check or download windows whose exec has returned.
    int checkWindowsEnded = 0;
};

TEST_F(UpdateCheck, ANewerVersionIsShownWithWhatIsNew) {
    const struct {
        QByteArray whatsNew;
        QString shown;
    } cases[] = {
        {"Faster scans\nFewer questions", QStringLiteral("Faster scans\nFewer questions")},
        {"", QStringLiteral("Sorry but no what's new information available!")},
    };
    for (const auto &c : cases) {
        // The fixture carries state across passes, so the requests here and the counter below are
        // reset for each case.
        server.requests.clear();
        Announce(newer, "release", Sha256("release"), c.whatsNew);
        StartProgram();
        // The prompt shows the version with dots instead of the comma.
        const QString dotted = QString(newer).replace(u',', u'.');
        EXPECT_EQ(shownPrompt, QStringLiteral("<B>A new version(%1) is available. Please find the what's new "
                                              "information below:</B>").arg(dotted));
        EXPECT_EQ(shownWhatsNew, c.shown);
        // With upgrade false the new-version window is rejected, so only the description and the
        // what's-new text are fetched.
        EXPECT_EQ(server.requests, (QStringList{QStringLiteral("/update/zeko/zeko.inf"), QStringLiteral("/whatsnew.txt")}))
            << "No: nothing is downloaded";
        EXPECT_EQ(checkWindowsEnded, 1);
        checkWindowsEnded = 0;
    }
}

TEST_F(UpdateCheck, NothingIsShownWithoutANewerVersionOrAnAnswer) {
    FileFixedVersion v{};
    GetFileFixedVersion(v);
    // The running version in four dotted parts, so the "equal" case announces exactly that
    // version.
    const QString own = QStringLiteral("%1.%2.%3.%4").arg(v.major).arg(v.minor).arg(v.patch).arg(v.build);
    // Each case changes the server before the start; "server down" comes last because the test
    // never reopens the server.
    const struct {
        const char *what;
        std::function<void()> prepare;
    } cases[] = {
        {"equal", [&] { Announce(own, "r", Sha256("r")); }},
        {"lower", [&] { Announce(QStringLiteral("0.9"), "r", Sha256("r")); }},
        {"404", [&] { server.Serve(QStringLiteral("/update/zeko/zeko.inf"), {404, "gone", {}, -1}); }},
        {"redirect elsewhere",
         [&] { server.Serve(QStringLiteral("/update/zeko/zeko.inf"), {302, "", "http://192.0.2.1/zeko.inf", -1}); }},
        {"server down", [&] { server.Close(); }},
    };
    for (const auto &c : cases) {
        c.prepare();
        dialogs.clear();
        messages.asked.clear();
        checkWindowsEnded = 0;
        StartProgram();
        // Only the check window opens, no message is asked and the main window stays up.
        EXPECT_EQ(dialogs.size(), 1) << c.what << ": only the check window";
        EXPECT_EQ(checkWindowsEnded, 1) << c.what;
        EXPECT_TRUE(messages.asked.empty()) << c.what;
        EXPECT_TRUE(form->isVisible()) << c.what;
    }
}

TEST_F(UpdateCheck, AVerifiedReleaseGoesToTheDesktopAndTheProgramEnds) {
    const QByteArray release(200000, 'z');
    // The checksum is upper case and must still match the lower-case hex the server's bytes hash
    // to.
    Announce(newer, release, Sha256(release).toUpper());
    upgrade = true;
    installAnswer = kButtonYes;
    StartProgram();
    const QStringList files = Downloads();
    ASSERT_EQ(files.size(), 1);
    // The kept file gets its own name, zeko-update-….deb, not the server's file name.
    EXPECT_TRUE(files[0].startsWith(QStringLiteral("zeko-update-")) && files[0].endsWith(QStringLiteral(".deb")));
    const QString path = work.filePath(QStringLiteral("home/Downloads/") + files[0]);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), release);
    // opened holds what the program hands to the desktop to open; it must be exactly the kept
    // file.
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], QUrl::fromLocalFile(path));
    EXPECT_EQ(messages.Texts(), (std::vector<QString>{QStringLiteral(
                                    "Download completed successfully. Would you like to install the latest version now?")}));
    // The program ends on a later event, so the window is checked only after another pass.
    QApplication::processEvents();
    EXPECT_FALSE(form->isVisible()) << "the program ends";
}

TEST_F(UpdateCheck, AFailedLaunchOrAKeptReleaseLetsTheProgramRun) {
    const struct {
        MessageButton install;
        bool desktopTakesIt;
        std::vector<QString> texts;
    } cases[] = {
        {kButtonYes, false,
         {QStringLiteral("Download completed successfully. Would you like to install the latest version now?"),
          QStringLiteral("Error: Cannot launch the installer!")}},
        {kButtonNo, true,
         {QStringLiteral("Download completed successfully. Would you like to install the latest version now?")}},
    };
    Announce(newer, "release", Sha256("release"));
    upgrade = true;
    for (const auto &c : cases) {
        installAnswer = c.install;
        // With desktopOpens false, opening the file fails and gives the launch error; answering No
        // launches nothing, so only the question is asked.
        desktopOpens = c.desktopTakesIt;
        messages.asked.clear();
        StartProgram();
        EXPECT_EQ(messages.Texts(), c.texts);
        QApplication::processEvents();
        EXPECT_TRUE(form->isVisible());
    }
    const QStringList files = Downloads();
    // Files from both passes stay, each under its own name.
    EXPECT_EQ(files.size(), 2) << "two runs keep two distinct files";
}

TEST_F(UpdateCheck, AWrongOrMissingChecksumLeavesNoFile) {
    // Each bad checksum, whether wrong, absent, of the wrong length or not hexadecimal, ends in
    // the same failure message.
    const struct {
        const char *what;
        QString sha256;
    } cases[] = {
        {"wrong", Sha256("another release")},
        {"missing", QString()},
        {"not hexadecimal", QString(64, u'g')},
        {"too short", Sha256("release").left(63)},
    };
    upgrade = true;
    installAnswer = kButtonYes;
    for (const auto &c : cases) {
        Announce(newer, "release", c.sha256);
        messages.asked.clear();
        StartProgram();
        EXPECT_EQ(messages.Texts(), (std::vector<QString>{QStringLiteral("Error: Download failed!")})) << c.what;
        // No file is left under Downloads and nothing is handed to the desktop.
        EXPECT_TRUE(Downloads().isEmpty()) << c.what;
        EXPECT_TRUE(opened.empty()) << c.what;
    }
}

TEST_F(UpdateCheck, AnAbortDuringASlowDownloadLeavesNoFile) {
    const QByteArray release(100000, 'a');
    Announce(newer, release, Sha256(release));
    // The 1000 in place of -1 makes the server stall on the release, which calls onStalled.
    server.Serve(QStringLiteral("/release/zeko-2.deb"), {200, release, {}, 1000});
    QFileDevice::Permissions whileWritten;
    // Runs while the download waits: notes the partial file's permissions, then queues a click on
    // Abort so it happens in the download window's loop after this callback returns.
    server.onStalled = [&] {
        const QStringList files = Downloads();
        if (files.size() == 1) whileWritten = QFile::permissions(work.filePath(QStringLiteral("home/Downloads/") + files[0]));
        QMetaObject::invokeMethod(currentDownload->btnAbort, &QPushButton::click, Qt::QueuedConnection);
    };
    upgrade = true;
    StartProgram();
    // Owner read and write only, while the file is still being written.
    EXPECT_EQ(whileWritten, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
                                QFileDevice::WriteUser) << "the partial file is the owner's alone";
    // The abort is confirmed first, then reported as a failed download.
    EXPECT_EQ(messages.Texts(), (std::vector<QString>{QStringLiteral("Would you like to abort the download process?"),
                                                       QStringLiteral("Error: Download failed!")}));
    EXPECT_TRUE(Downloads().isEmpty());
    EXPECT_TRUE(opened.empty());
}

TEST_F(UpdateCheck, WithAutoUpdateOffTheServerHearsNothing) {
    Announce(newer, "release", Sha256("release"));
    store->WriteBool(MiscKey(AppBaseName()), QStringLiteral("AutoUpdate"), false);
    StartProgram();
    // An extra pass of the event loop gives a late check the chance to show itself.
    QApplication::processEvents();
    EXPECT_TRUE(server.requests.isEmpty());
    EXPECT_TRUE(dialogs.isEmpty());
}

}  // namespace
}  // namespace zeko::app::test
