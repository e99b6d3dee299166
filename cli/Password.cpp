/*
 * Gets the password for an encrypted archive from the first source that exists: the first line of
 * the given file, then ZEKO_PASSWORD, then a prompt on the controlling terminal with echo turned
 * off. Errors come only from an unreadable file or from the absence of any terminal.
 */
#include "Password.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>

namespace zeko::cli {
namespace {

std::optional<std::string> ReadFirstLine(const std::string &path, std::string &error) {
    std::ifstream in(path);
    if (!in) {
        error = "cannot read the password file '" + path + "': " + std::strerror(errno);
        return std::nullopt;
    }
    std::string line;
    // An empty file gives an empty password, not an error. A CR left by a CRLF line ending is
    // dropped.
    std::getline(in, line);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

// Asks on the controlling terminal with echo off, so that the password shows nowhere.
std::optional<std::string> AskAtTerminal(std::string &error) {
    // Opens /dev/tty rather than standard input, so the prompt still works when the standard
    // streams are redirected.
    const int tty = open("/dev/tty", O_RDWR | O_CLOEXEC);
    if (tty < 0) {
        error = "no password: use --password-file or set ZEKO_PASSWORD";
        return std::nullopt;
    }
    termios saved{};
    const bool isTerminal = tcgetattr(tty, &saved) == 0;
    if (isTerminal) {
        termios quiet = saved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        // TCSAFLUSH discards input typed ahead of the prompt. If tcgetattr fails, the password is
        // read with echo left as it is.
        tcsetattr(tty, TCSAFLUSH, &quiet);
    }
    const char prompt[] = "Password: ";
    (void)!write(tty, prompt, sizeof prompt - 1);
    std::string password;
    char c;
    while (read(tty, &c, 1) == 1 && c != '\n') password.push_back(c);
    if (isTerminal) tcsetattr(tty, TCSAFLUSH, &saved);
    (void)!write(tty, "\n", 1);
    close(tty);
    return password;
}

}  // namespace

std::optional<std::string> ObtainPassword(const std::optional<std::string> &passwordFile, std::string &error) {
    if (passwordFile) return ReadFirstLine(*passwordFile, error);
    if (const char *fromEnvironment = std::getenv("ZEKO_PASSWORD")) return std::string(fromEnvironment);
    return AskAtTerminal(error);
}

}  // namespace zeko::cli
