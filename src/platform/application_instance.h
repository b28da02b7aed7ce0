#pragma once

// One program per home, as the system runs one instance of an application for its user: the
// process that starts first takes the home's lock for the program's identifier, and a later start
// finds it taken and asks the running process to reopen (the system's reopen event) instead of
// running beside it, where two processes would save one settings file.
//
// The lock is a file lock (flock), which the kernel lets go of when its process ends, however it
// ends: a killed program leaves nothing that keeps the next one from starting. The requests go
// through a named pipe beside the lock file. The running process reads it on a thread of its own
// that sleeps until a request comes (an idle program never wakes), and hands each request to the
// program's handler on the main queue. Both files stay when the program ends and are used again
// by the next; the lock file holds the process id of the process that took the lock last, for a
// person who wants to know which process runs.
//
// Only a regular file with no other name serves as the lock file: one that is a symbolic link, a
// second name of a file, a directory, a device or a pipe is neither followed nor written, and a
// request is written into nothing but a named pipe. Without a lock (that file refused, one that
// cannot be opened or made) a start asks the pipe first, and runs only when no program there
// takes the request; it then takes requests itself where it can, so that the next start finds it.
//
// Real on this machine (Linux). The descriptors are closed on exec, so a program started from
// this one does not hold the lock.

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>

namespace zoral::platform {

class ApplicationInstance {
    struct Passkey {
        explicit Passkey() = default;
    };

public:
    // Takes the lock of the identifier in the directory (made when missing) and opens the way
    // for requests: the process is the one that runs. When another process holds the lock, asks
    // it to reopen and answers none. A holder that takes no request (it is ending) is waited for,
    // at most `patience`, and then the lock is taken when it has gone. When the lock cannot be
    // had, asks the pipe, answering none when a process takes the request, and otherwise an
    // instance without the lock (withoutLock() says why) that takes requests. Throws
    // std::system_error (device_or_resource_busy) when the holder neither ends nor listens in that
    // time, and the lock's fault when neither the lock nor the pipe can be had.
    static std::unique_ptr<ApplicationInstance> claim(const std::filesystem::path& directory,
                                                      std::string_view identifier,
                                                      std::chrono::milliseconds patience);

    ApplicationInstance(Passkey, int lock, int requests, std::optional<std::string> withoutLock);
    // Stops listening and lets go of the lock.
    ~ApplicationInstance();
    ApplicationInstance(const ApplicationInstance&) = delete;
    ApplicationInstance& operator=(const ApplicationInstance&) = delete;

    // From now on, each request runs the handler on the main queue, the requests that came since
    // the claim first; called again, replaces it.
    void listen(std::function<void()> handler);
    // Takes no more requests, keeping the lock: a later start waits until this process has
    // ended, and then runs. For a program that is ending.
    void stopListening();

    // Why this process runs without the lock, when it does.
    const std::optional<std::string>& withoutLock() const { return withoutLock_; }

    // The files of the identifier in the directory.
    static std::filesystem::path lockFile(const std::filesystem::path& directory,
                                          std::string_view identifier);
    static std::filesystem::path requestPipe(const std::filesystem::path& directory,
                                             std::string_view identifier);

private:
    static std::unique_ptr<ApplicationInstance> runWithoutLock(
        const std::filesystem::path& pipePath, const std::system_error& fault);
    void watch(std::function<void()> handler);
    void stopWatching();

    // -1 without the lock.
    int lock_;
    // The pipe, open for reading and writing, so that it never reads as ended between writers.
    int requests_;
    // Ends the watching thread's wait.
    int stop_ = -1;
    std::thread watcher_;
    std::optional<std::string> withoutLock_;
};

}  // namespace zoral::platform
