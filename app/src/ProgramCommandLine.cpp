/*
 * Parses the program's arguments in one pass. "--" ends the options, other arguments starting with
 * "--" go to TakeLongOption, switch groups found by SwitchLetters set the O and E flags, and the
 * first argument left over becomes the source. The help, usage and version texts for the caller to
 * print are also built here.
 */
#include "ProgramCommandLine.h"

#include <algorithm>
#include <optional>

#include "ZARNUtils.h"

namespace zeko::app {
namespace {

bool IsLetterRun(QStringView text) {
    if (text.isEmpty()) return false;
    for (QChar c : text) {
        if (!c.isLetter()) return false;
    }
    return true;
}

bool IsSwitchLetter(QChar c) { return c.toUpper() == u'O' || c.toUpper() == u'E'; }

// The letters of a switch group, or nothing when the argument is a path.
std::optional<QStringView> SwitchLetters(const QString &argument) {
    // A lone "-" or "/" is a path, and so is anything with a non-letter after its first character,
    // as "/usr/bin" or "-1".
    if (argument.size() < 2 || !IsLetterRun(QStringView(argument).mid(1))) return std::nullopt;
    const QStringView letters = QStringView(argument).mid(1);
    if (argument[0] == u'-') return letters;
    // "/oe" is a switch group, but "/home" is a path, since h and m are no switch letters.
    if (argument[0] == u'/' && std::all_of(letters.begin(), letters.end(), IsSwitchLetter)) return letters;
    return std::nullopt;
}

void TakeLongOption(const QString &argument, ProgramCommandLine &line) {
    using Request = ProgramCommandLine::Request;
    // The first --help or --version fixes the request; a later one and any unknown option leave it
    // as it is. Only the first unknown option is kept, and a --help after it still replaces
    // UnknownOption: "--x --help" asks for help.
    const bool answered = line.request == Request::Help || line.request == Request::Version;
    const bool help = argument == QLatin1String("--help");
    if (help || argument == QLatin1String("--version")) {
        if (!answered) line.request = help ? Request::Help : Request::Version;
    } else if (line.unknownOption.isEmpty()) {
        line.unknownOption = argument;
        if (!answered) line.request = Request::UnknownOption;
    }
}

}  // namespace

ProgramCommandLine ParseProgramCommandLine(const QStringList &arguments) {
    ProgramCommandLine line;
    bool optionsEnded = false;
    for (const QString &argument : arguments) {
        if (!optionsEnded && argument == QLatin1String("--")) {
            optionsEnded = true;
        } else if (!optionsEnded && argument.startsWith(QLatin1String("--"))) {
            TakeLongOption(argument, line);
        } else if (const auto letters = optionsEnded ? std::nullopt : SwitchLetters(argument)) {
            // In a "-" group, letters other than O and E are passed over. The flags can only be
            // turned on.
            for (QChar c : *letters) {
                line.openFixed = line.openFixed || c.toUpper() == u'O';
                line.exitAfter = line.exitAfter || c.toUpper() == u'E';
            }
        } else if (line.source.isEmpty()) {
            line.source = argument;
        }
    }
    return line;
}

QString ProgramHelpText() {
    return QStringLiteral(R"(Usage: zeko [-O] [-E] [--] [ARCHIVE]

Repairs damaged RAR archives in a window. With ARCHIVE, the window starts repairing it at once.

  -O, /O      open the directory of the recovered items after a successful repair
  -E, /E      end the program once the result of that repair has been shown
              (switch letters may be combined: -OE, /oe)
  --          what follows is the archive, even when it begins with "-" or "/"
  --help      show this help and end
  --version   show the version and end
)");
}

QString ProgramUsageError(const QString &option) {
    return QStringLiteral("zeko: unknown option '%1'\nUsage: zeko [-O] [-E] [--] [ARCHIVE]\n"
                          "Try 'zeko --help' for more information.\n")
        .arg(option);
}

QString ProgramVersion() {
    FileFixedVersion version{};
    GetFileFixedVersion(version);
    return QStringLiteral("%1.%2.%3.%4").arg(version.major).arg(version.minor).arg(version.patch).arg(version.build);
}

}  // namespace zeko::app
