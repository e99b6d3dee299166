// The program's own message boxes, as the Qt service shows them.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include "AppTestSupport.h"
#include "MessageService.h"
#include "ShownText.h"

using namespace zeko::app;

TEST(AppMessageBoxes, ShowNamesAsPlainText) {
    const QString text = QStringLiteral("Fail to repair file '/data/<b>x</b>.rar'!");
    QString shown;
    QTimer::singleShot(0, [&shown] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        shown = test::ShownText(box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label")));
        box->buttons().first()->click();
    });
    EXPECT_EQ(ShowMessage(nullptr, MessageKind::Information, text, kButtonOK), kButtonOK);
    EXPECT_EQ(shown, text);
}
