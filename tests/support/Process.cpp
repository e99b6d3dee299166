/*
 * Forks a child that runs argv[0] with stdout and stderr on pipes and stdin on /dev/null. The
 * parent then polls both pipes until each hits end of file, collecting their text and passing each
 * complete stdout line to onLine. Last, it reaps the child to get its exit code.
 */
#include "Process.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

namespace zeko::test {

ProcessResult RunProcess(const std::vector<std::string> &argv, const ProcessOptions &options) {
    int out[2], err[2];
    if (pipe(out) != 0 || pipe(err) != 0) throw std::runtime_error("pipe");
    const pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork");
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        dup2(err[1], STDERR_FILENO);
        // The original pipe descriptors must go so that only stdout and stderr hold the write
        // ends.
        for (int fd : {out[0], out[1], err[0], err[1]}) close(fd);
        const int devNull = open("/dev/null", O_RDONLY);
        dup2(devNull, STDIN_FILENO);
        setsid();  // no controlling terminal: nothing can ask at one
        if (options.fileSizeLimit) {
            const rlimit limit{*options.fileSizeLimit, *options.fileSizeLimit};
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        for (const auto &name : options.unset) unsetenv(name.c_str());
        for (const auto &[name, value] : options.environment) setenv(name.c_str(), value.c_str(), 1);
        std::vector<char *> args;
        for (const auto &a : argv) args.push_back(const_cast<char *>(a.c_str()));
        args.push_back(nullptr);
        // execv takes the path as given, with no PATH search; if it fails the child exits with
        // 127.
        execv(args[0], args.data());
        _exit(127);
    }
    // Without closing its own write ends, the parent's reads would never return 0 and the loop
    // would never end.
    close(out[1]);
    close(err[1]);

    ProcessResult result;
    std::string pending;
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    for (int open = 2; open > 0;) {
        // A failed poll, such as one interrupted by a signal, is simply retried.
        if (poll(fds, 2, -1) < 0) continue;
        for (int i = 0; i < 2; ++i) {
            // POLLHUP is included so a closed pipe is read down to 0 and retired; retired slots
            // have fd -1.
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
            char buffer[4096];
            const ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
            if (got <= 0) {
                close(fds[i].fd);
                fds[i].fd = -1;
                --open;
                continue;
            }
            (i == 0 ? result.out : result.err).append(buffer, static_cast<size_t>(got));
            if (i == 0 && options.onLine) {
                pending.append(buffer, static_cast<size_t>(got));
                // A trailing part without a newline stays pending and is never passed on: "a\nb"
                // calls onLine with "a" only.
                for (size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1)) {
                    options.onLine(pending.substr(0, end), pid);
                }
            }
        }
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A child ended by signal 9 reports 137.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

}  // namespace zeko::test
