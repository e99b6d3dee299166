// zeko: the desktop program.
#include <QApplication>

#include "MainFrm.h"

int main(int argc, char **argv) {
    QApplication application(argc, argv);
    zeko::app::TMainForm form;
    QStringList arguments = QApplication::arguments();
    arguments.removeFirst();
    if (form.FormCreate(arguments)) return 0;  // -E: the repair of the command line is done
    form.show();
    return QApplication::exec();
}
