#include "platform/process_launcher.h"

#include <cerrno>
#include <cmath>
#include <csignal>
#include <ctime>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zoral::platform {

bool startProcessAfterExit(const ProcessLaunch& launch) {
    // Everything the new process needs is made before the fork: between the fork and the exec a
    // copy of a process with threads may only make the calls that are safe in a signal handler.
    std::vector<std::string> words{launch.executable};
    words.insert(words.end(), launch.arguments.begin(), launch.arguments.end());
    std::vector<char*> argv;
    for (auto& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    const double delay = launch.delay > 0 ? launch.delay : 0;
    timespec wait{};
    wait.tv_sec = static_cast<time_t>(std::floor(delay));
    wait.tv_nsec = static_cast<long>((delay - std::floor(delay)) * 1e9);
    sigset_t none;
    sigemptyset(&none);

    // This process keeps the pipe's writing end until it ends; the reading end then reads its
    // end of file.
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0)
        return false;
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(ends[0]);
        ::close(ends[1]);
        return false;
    }
    if (child == 0) {
        // The child leaves at once: the new process is then nobody's child here, and is not left
        // for this process to reap.
        if (::fork() != 0)
            ::_exit(0);
        ::setsid();
        const int reader = ends[0];
        ::close(ends[1]);
        // Nothing of this process's stays open in the new one: not its lock, which would keep
        // the new one from starting.
        if (reader > 3)
            ::close_range(3, static_cast<unsigned>(reader) - 1, 0);
        ::close_range(static_cast<unsigned>(reader) + 1, ~0U, 0);
        while (::nanosleep(&wait, &wait) != 0 && errno == EINTR) {
        }
        char byte = 0;
        for (;;) {
            const auto count = ::read(reader, &byte, 1);
            if (count == 0 || (count < 0 && errno != EINTR))
                break;
        }
        ::close(reader);
        // The signals this process held back are not held back in the new one.
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(ends[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // ends[1] stays open for the rest of this process's life.
    return true;
}

}  // namespace zoral::platform
