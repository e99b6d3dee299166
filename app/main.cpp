// zeko: the desktop program.
#include <QApplication>
#include <csignal>
#include <cstdio>

#include "MainFrm.h"
#include "ProgramCommandLine.h"
#include "ProgramResources.h"

namespace {

constexpr int kExitUsage = 64;

QStringList ArgumentsOf(int argc, char **argv) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

}  // namespace

int main(int argc, char **argv) {
    using namespace zeko::app;
    using Request = ProgramCommandLine::Request;
    // Answered before Qt is started, so that they need no display.
    const ProgramCommandLine early = ParseProgramCommandLine(ArgumentsOf(argc, argv));
    if (early.request == Request::Help) {
        std::fputs(ProgramHelpText().toLocal8Bit().constData(), stdout);
        return 0;
    }
    if (early.request == Request::Version) {
        std::printf("zeko %s\n", ProgramVersion().toLocal8Bit().constData());
        return 0;
    }

    // A file-size limit then makes a write fail, which the report shows, instead of
    // killing the program halfway through an item.
    std::signal(SIGXFSZ, SIG_IGN);
    QApplication application(argc, argv);
    QApplication::setWindowIcon(ProgramPicture(QStringLiteral("zeko.svg")));
    QStringList arguments = QApplication::arguments();
    arguments.removeFirst();
    // Qt has taken out its own options ("-platform", "--style", ...); any other "--" option is
    // unknown.
    const ProgramCommandLine line = ParseProgramCommandLine(arguments);
    if (line.request == Request::UnknownOption) {
        std::fputs(ProgramUsageError(line.unknownOption).toLocal8Bit().constData(), stderr);
        return kExitUsage;
    }
    TMainForm form;
    if (form.FormCreate(arguments)) return 0;  // -E, or the window was closed during that repair
    form.show();
    return QApplication::exec();
}
