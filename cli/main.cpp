// zeko-repair: repairs damaged RAR archives from a shell, a script or a server.
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <system_error>

#include "CommandLine.h"
#include "Console.h"
#include "Json.h"
#include "LanguageCodes.h"
#include "Password.h"
#include "RepairJob.h"

namespace fs = std::filesystem;
using namespace zeko::cli;

namespace {

// Stores the signal's number; main stops taking further archives once it is nonzero and names the
// cause in its summary.
void OnStopSignal(int signal) { g_interrupted = signal; }

// Ctrl-C, a service manager's SIGTERM and a closed terminal's SIGHUP all stop the running
// repair cleanly, so that the engine still removes what it made; a second one ends the
// program at once.
void CatchStopSignals() {
    struct sigaction action {};
    action.sa_handler = &OnStopSignal;
    // SA_RESETHAND puts the default action back after the first delivery, which is what lets a
    // second signal end the program.
    action.sa_flags = SA_RESETHAND;
    // No further signals are blocked while the handler runs.
    sigemptyset(&action.sa_mask);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
}

// Follows the order LANGUAGE, LC_ALL, LC_MESSAGES, LANG: the first variable that is set and
// nonempty decides, and only the first entry of a colon list such as "de:en" counts. If that entry
// names no known language, or is "C" or "POSIX", the later variables are not consulted and the
// default applies.
uint16_t LanguageOfEnvironment() {
    for (const char *name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char *value = std::getenv(name);
        if (!value || !*value) continue;
        const std::string first(value, std::strcspn(value, ":"));
        if (const auto language = zeko::LanguageFromLocale(first)) return *language;
        break;
    }
    // 1033 is the table's first entry, "ENU" for en_US.
    return 1033;
}

// An explicit output wins; otherwise the directory is the archive's stem plus "_recovered", placed
// under the output root when one is given, else beside the archive. For example /data/a.rar gives
// /data/a_recovered, or /out/a_recovered with root /out; the stem of a.part1.rar is a.part1.
fs::path OutputFor(const CommandLine &line, const fs::path &archive) {
    if (line.output) return *line.output;
    const std::string name = archive.stem().string() + "_recovered";
    return line.outputRoot ? fs::path(*line.outputRoot) / name : archive.parent_path() / name;
}

// What can be told before the engine runs; nothing is written when it fails.
std::string CheckSource(const fs::path &archive) {
    std::error_code error;
    // The error is not read: a path whose status cannot be taken has no existing type and is
    // reported as missing.
    const fs::file_status status = fs::status(archive, error);
    if (!fs::exists(status)) return "'" + archive.string() + "': no such file";
    if (fs::is_directory(status)) return "'" + archive.string() + "' is a directory, not an archive";
    // access checks readability for the real user, and errno then holds its reason.
    if (access(archive.c_str(), R_OK) != 0) return "'" + archive.string() + "' cannot be read: " + std::strerror(errno);
    return {};
}

std::string MakeOutputDirectory(const fs::path &output) {
    std::error_code error;
    // An existing directory is no error here; the is_directory test below is what catches a plain
    // file of that name, for which no error code is set.
    fs::create_directories(output, error);
    if (error || !fs::is_directory(output)) {
        return "cannot create the output directory '" + output.string() + "': " +
               (error ? error.message() : std::string("a file of that name is in the way"));
    }
    return {};
}

// Every status other than Full and Partial is reported as "none".
const char *StatusName(ItemStatus status) {
    switch (status) {
        case ItemStatus::Full: return "full";
        case ItemStatus::Partial: return "partial";
        default: return "none";
    }
}

// Writes one object per archive: source, output, the options it ran with, one entry per report
// row, the errors and the result. A source that failed before the engine ran gets the same shape
// with an empty item list.
void WriteJsonArchive(JsonWriter &json, const RepairJob &job, const RepairOutcome &outcome) {
    json.BeginObject();
    json.Key("archive").String(job.archive.string());
    json.Key("output").String(job.output.string());
    json.Key("options").BeginObject();
    json.Key("fast").Bool(job.fast);
    json.Key("keepMainHeader").Bool(job.keepMainHeader);
    json.Key("volume").Bool(job.volume);
    json.Key("solid").Bool(job.solid);
    json.Key("encrypted").Bool(job.encrypted);
    json.Key("tempDir");
    job.tempDir ? json.String(job.tempDir->string()) : json.Null();
    json.Key("language").Number(uint64_t{job.language});
    json.EndObject();
    json.Key("items").BeginArray();
    for (const auto &row : outcome.rows) {
        json.BeginObject();
        json.Key("number").Number(row.number);
        // The row's name and status text are taken from report cells 1 and 5.
        json.Key("name").String(row.cells[1]);
        json.Key("originalSize").Number(row.originalSize);
        json.Key("recoveredSize").Number(row.recoveredSize);
        json.Key("ratio").Number(row.ratio);
        json.Key("status").String(StatusName(row.status));
        json.Key("statusText").String(row.cells[5]);
        json.EndObject();
    }
    json.EndArray();
    json.Key("errors").BeginArray();
    for (const auto &error : outcome.errors) json.String(error);
    json.EndArray();
    json.Key("itemCount");
    // Null when the engine never reported an item count.
    outcome.itemCount ? json.Number(*outcome.itemCount) : json.Null();
    json.Key("result").Number(int64_t{outcome.result});
    json.Key("interrupted").Bool(outcome.interrupted);
    json.Key("elapsedSeconds").Number(outcome.seconds);
    json.Key("exitCode").Number(int64_t{outcome.exitCode});
    json.EndObject();
}

// Counts archives by exit code and keeps the largest code seen as the program's own. Codes
// all-recovered, some-not-recovered and nothing-recovered give one of each count and the largest
// of the three.
struct Tally {
    size_t full = 0, partial = 0, failed = 0;
    int exitCode = kExitAllRecovered;

    void Add(int code) {
        exitCode = std::max(exitCode, code);
        if (code == kExitAllRecovered) ++full;
        else if (code == kExitSomeNotRecovered) ++partial;
        else ++failed;
    }
};

}  // namespace

int main(int argc, char **argv) {
    // A file-size limit then makes a write fail, which the report shows, instead of
    // killing the program halfway through an item.
    signal(SIGXFSZ, SIG_IGN);
    // Without TZ the C library looks at /etc/localtime again for every local time it
    // converts, and the UnRAR library converts several for each item. Naming the same
    // file once keeps the local time as it is and spares those looks.
    setenv("TZ", ":/etc/localtime", 0);
    // Also receives the password error below.
    std::string usageError;
    const auto line = ParseCommandLine(argc, argv, usageError);
    if (!line) {
        std::fprintf(stderr, "zeko-repair: %s\nTry 'zeko-repair --help' for more information.\n", usageError.c_str());
        return kExitUsage;
    }
    if (line->help) {
        std::fputs(HelpText().c_str(), stdout);
        return 0;
    }
    if (line->version) {
        std::printf("zeko-repair %s\n", ZEKO_VERSION);
        return 0;
    }

    RepairJob options;
    options.fast = line->fast;
    options.keepMainHeader = line->keepMainHeader;
    options.volume = line->volume;
    options.solid = line->solid;
    options.encrypted = line->encrypted;
    if (line->tempDir) options.tempDir = *line->tempDir;
    // A language on the command line wins; the environment is only the fallback.
    options.language = line->language.value_or(LanguageOfEnvironment());
    // The password is obtained once, before any archive is touched; failing to get it ends the run
    // with the usage code.
    if (options.encrypted) {
        const auto password = ObtainPassword(line->passwordFile, usageError);
        if (!password) {
            std::fprintf(stderr, "zeko-repair: %s\n", usageError.c_str());
            return kExitUsage;
        }
        options.password = *password;
    }

    // With "-" the JSON goes to stdout, so the console's own output moves to stderr and does not
    // mix with it.
    const bool jsonToStdout = line->json && *line->json == "-";
    Console console(line->verbose, line->quiet, jsonToStdout ? stderr : stdout);
    JsonWriter json;
    // The document is built in any case and only written out when a JSON destination was given.
    json.BeginObject().Key("archives").BeginArray();
    // Signals are caught only from here on, so an interrupt during the password prompt keeps its
    // default action.
    CatchStopSignals();

    Tally tally;
    // A stop signal lets the current archive finish its repair and skips the rest.
    for (size_t i = 0; i < line->archives.size() && !g_interrupted; ++i) {
        // Each archive gets its own copy of the shared options.
        RepairJob job = options;
        job.archive = line->archives[i];
        job.output = OutputFor(*line, job.archive);
        std::string problem = CheckSource(job.archive);
        // The output directory is made only for a source that passed its checks.
        if (problem.empty()) problem = MakeOutputDirectory(job.output);
        // A source that cannot be repaired counts as nothing recovered, still gets its JSON entry,
        // and the loop goes on to the next archive.
        if (!problem.empty()) {
            console.Error(problem);
            RepairOutcome failed;
            failed.errors.push_back(problem);
            failed.exitCode = kExitNothingRecovered;
            if (line->json) WriteJsonArchive(json, job, failed);
            tally.Add(failed.exitCode);
            continue;
        }
        console.BeginArchive(job.archive.string(), job.output.string(), i, line->archives.size());
        const RepairOutcome outcome = RunRepairJob(job, console);
        console.EndArchive(outcome);
        if (line->json) WriteJsonArchive(json, job, outcome);
        tally.Add(outcome.exitCode);
    }
    // The exit code written here is the one before any failure to write the JSON out.
    json.EndArray().Key("exitCode").Number(int64_t{tally.exitCode}).EndObject();

    char summary[160];
    // A longer summary is cut to fit the buffer; the temporary string behind c_str lives until the
    // call returns.
    std::snprintf(summary, sizeof summary, "%zu archive(s): %zu fully recovered, %zu partly recovered, %zu failed or empty%s",
                  line->archives.size(), tally.full, tally.partial, tally.failed,
                  g_interrupted ? ("; stopped by " + StopCause()).c_str() : "");
    console.Summary(summary);

    if (line->json) {
        // A failed open or write of the named file raises the exit code to at least nothing
        // recovered.
        if (jsonToStdout) {
            std::printf("%s\n", json.Text().c_str());
        } else if (!(std::ofstream(*line->json) << json.Text() << '\n')) {
            console.Error("cannot write the JSON result to '" + *line->json + "'");
            tally.exitCode = std::max(tally.exitCode, kExitNothingRecovered);
        }
    }
    return tally.exitCode;
}
