/*
 * Turns argv into a CommandLine in one pass, then checks the options against each other; HelpText
 * returns the usage text. Arguments that do not start with '-' are archives, as are "-", the empty
 * string and everything after "--". Options are found in two lookup tables that map each spelling
 * to a CommandLine member pointer: one for bool flags and one for options that take text. "--lang"
 * is handled apart because its text is converted through LanguageFromCode. Any error returns
 * nothing and leaves one message in error.
 */
#include "CommandLine.h"

#include <map>

#include "LanguageCodes.h"

namespace zeko::cli {
namespace {

// Maps each flag spelling to the bool member it sets, so that parsing writes through a member
// pointer instead of needing one branch per option. Short and long spellings share a member, so
// "-v" and "--verbose" are the same switch. The map is a function-local static and is built once,
// on first use.
const std::map<std::string, bool CommandLine::*> &Flags() {
    static const std::map<std::string, bool CommandLine::*> flags = {
        {"--fast", &CommandLine::fast},         {"--keep-main-header", &CommandLine::keepMainHeader},
        {"--volume", &CommandLine::volume},     {"--solid", &CommandLine::solid},
        {"--encrypted", &CommandLine::encrypted}, {"-v", &CommandLine::verbose},
        {"--verbose", &CommandLine::verbose},   {"-q", &CommandLine::quiet},
        {"--quiet", &CommandLine::quiet},       {"-h", &CommandLine::help},
        {"--help", &CommandLine::help},         {"--version", &CommandLine::version},
    };
    return flags;
}

// Same scheme for options that take a text value. When an option is repeated, the value given last
// is the one kept.
const std::map<std::string, std::optional<std::string> CommandLine::*> &Values() {
    static const std::map<std::string, std::optional<std::string> CommandLine::*> values = {
        {"-o", &CommandLine::output},          {"--output", &CommandLine::output},
        {"--output-root", &CommandLine::outputRoot}, {"--password-file", &CommandLine::passwordFile},
        {"--temp-dir", &CommandLine::tempDir}, {"--json", &CommandLine::json},
    };
    return values;
}

}  // namespace

std::optional<CommandLine> ParseCommandLine(int argc, char **argv, std::string &error) {
    CommandLine line;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // An archive named like an option can still be given after "--": "-- -x" makes "-x" an
        // archive.
        if (optionsEnded || arg == "-" || arg.empty() || arg[0] != '-') {
            line.archives.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        std::optional<std::string> attached;
        // Only long options accept "--name=value": "--output=dir" splits into "--output" and the
        // attached "dir". "-o=dir" is not split and ends as an unknown option.
        if (const size_t eq = arg.find('='); arg.starts_with("--") && eq != std::string::npos) {
            attached = arg.substr(eq + 1);
            arg.resize(eq);
        }
        // Prefers the attached value. Otherwise it consumes the next argument whatever it looks
        // like, so "-o -v" sets output to "-v". Advancing i keeps the loop from reading that
        // argument again.
        const auto takeValue = [&]() -> std::optional<std::string> {
            if (attached) return attached;
            if (i + 1 < argc) return std::string(argv[++i]);
            error = "option " + arg + " needs a value";
            return std::nullopt;
        };
        // A flag with an attached value, such as "--fast=1", skips this branch and is not in
        // Values. It therefore reaches the unknown-option error, reported as "--fast" because arg
        // was cut at '='.
        if (const auto flag = Flags().find(arg); flag != Flags().end() && !attached) {
            line.*(flag->second) = true;
        } else if (const auto value = Values().find(arg); value != Values().end()) {
            const auto text = takeValue();
            if (!text) return std::nullopt;
            line.*(value->second) = *text;
        } else if (arg == "--lang") {
            const auto text = takeValue();
            if (!text) return std::nullopt;
            line.language = LanguageFromCode(*text);
            if (!line.language) {
                error = "unknown language code '" + *text + "' (use a three-letter code such as DEU, or a language identifier)";
                return std::nullopt;
            }
        } else {
            error = "unknown option " + arg;
            return std::nullopt;
        }
    }
    // Done after the loop, so --password-file implies --encrypted wherever it appears on the line.
    if (line.passwordFile) line.encrypted = true;
    // Help and version return before the checks below, so "--help" needs no archive and
    // conflicting options go unreported.
    if (line.help || line.version) return line;
    if (line.archives.empty()) {
        error = "no archive given";
        return std::nullopt;
    }
    // The checks run in this order, and only the first one that fails is reported.
    if (line.output && line.archives.size() > 1) {
        error = "-o names the output of one archive; use --output-root for several";
        return std::nullopt;
    }
    if (line.output && line.outputRoot) {
        error = "-o and --output-root exclude each other";
        return std::nullopt;
    }
    if (line.verbose && line.quiet) {
        error = "-v and -q exclude each other";
        return std::nullopt;
    }
    return line;
}

// The exit statuses listed match the constants in CommandLine.h and ExitCodeOf, which gives 128
// plus the signal number.
std::string HelpText() {
    return R"(Usage: zeko-repair [OPTIONS] ARCHIVE...

Repairs damaged RAR archives (RAR 1.5 to 4.x and RAR 5.0). Each archive is scanned byte
by byte for file headers that are still intact, rebuilt into clean temporary archives, and
decoded item by item; whatever each item yields is written to the output directory, and a table
shows how much of every item was recovered. The damaged archive itself is never changed,
and no file already in the output directory is ever replaced: an item whose name is taken
is saved as "NAME (1).EXT", "NAME (2).EXT", ... and the log says so. An item counts as
fully recovered only when all of its bytes reached its file. Control characters in item
names are printed escaped (\033, \n, ...).

Output:
  -o, --output DIR       output directory of the (single) archive
                         (default: the archive path without its extension + "_recovered")
      --output-root DIR  put one NAME_recovered directory per archive under DIR
      --temp-dir DIR     directory for the rebuilt archive (default: $TMPDIR or /tmp)

Repair options:
      --fast             fast scan and recovery: skip the data of every item found
      --keep-main-header use the archive's own main header instead of a new one
      --volume           the archive is one volume of a multi-volume set: every
                         volume of the set beside it (name.part1.rar, ... or
                         name.rar, name.r00, ...) is repaired with it as one
      --solid            the archive is solid
      --encrypted        the items (or their headers too) are protected by a password,
                         taken from --password-file, else $ZEKO_PASSWORD, else asked at
                         the terminal
      --password-file F  read the password from the first line of file F
                         (implies --encrypted; never give a password on the command line)
      --lang CODE        language of the engine's messages: a three-letter code
                         (ENU, DEU, FRA, JPN, ...) or a Windows language identifier
                         (default: from $LANGUAGE, $LC_ALL, $LC_MESSAGES or $LANG)

Messages:
  -v, --verbose          also print the scan's log lines
  -q, --quiet            print only errors and the summary
      --json FILE        write the results as JSON to FILE ("-" for standard output)
  -h, --help             show this help
      --version          show the version

Exit status:
  0    every item listed in every archive was fully recovered
  1    some item was only partly recovered or not at all
  2    nothing was recovered, or a repair failed (missing or unreadable archive,
       output directory that cannot be created, ...)
  64   usage error (unknown option or language code, missing argument)
  129  stopped by SIGHUP, 130 by Ctrl-C (SIGINT), 143 by SIGTERM: the running repair
       was stopped cleanly and left no temporary file behind
)";
}

}  // namespace zeko::cli
