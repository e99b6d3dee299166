// The desktop program's command line:
//   zeko [--help] [--version] [-O] [-E] [--] [ARCHIVE]
// Switch letters come after "-" or "/", alone or combined ("-OE", "/oe"), in any letter case.
// Since a path on this system may begin with "/", an argument after "/" is a switch group
// only when all its letters are switch letters; after "-", letters the program does not know
// are passed over. Arguments after "--" are never switches.
#pragma once

#include <QString>
#include <QStringList>

namespace zeko::app {

struct ProgramCommandLine {
    enum class Request { Run, Help, Version, UnknownOption };
    Request request = Request::Run;
    QString source;          // the first argument that is no switch; empty when there is none
    bool openFixed = false;  // O: open the directory of the recovered items afterwards
    bool exitAfter = false;  // E: end the program once the result has been shown
    QString unknownOption;   // the first "--" option the program does not know
};

// --help and --version win over an unknown option wherever they stand.
ProgramCommandLine ParseProgramCommandLine(const QStringList &arguments);

QString ProgramHelpText();
QString ProgramUsageError(const QString &option);
// The program's version as four numbers joined by ".".
QString ProgramVersion();

}  // namespace zeko::app
