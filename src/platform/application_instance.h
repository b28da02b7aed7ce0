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
// by the next; the lock file holds the process id of the process that holds the lock, for a
// person who wants to know which process runs.
//
// Real on this machine (Linux). The descriptors are closed on exec, so a program started from
// this one does not hold the lock.

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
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
    // at most `patience`, and then the lock is taken when it has gone. Throws std::system_error
    // when the files cannot be made or opened, or when the holder neither ends nor listens in
    // that time.
    static std::unique_ptr<ApplicationInstance> claim(const std::filesystem::path& directory,
                                                      std::string_view identifier,
                                                      std::chrono::milliseconds patience);

    ApplicationInstance(Passkey, int lock, int requests);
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

    // The files of the identifier in the directory.
    static std::filesystem::path lockFile(const std::filesystem::path& directory,
                                          std::string_view identifier);
    static std::filesystem::path requestPipe(const std::filesystem::path& directory,
                                             std::string_view identifier);

private:
    void watch(std::function<void()> handler);
    void stopWatching();

    int lock_;
    // The pipe, open for reading and writing, so that it never reads as ended between writers.
    int requests_;
    // Ends the watching thread's wait.
    int stop_ = -1;
    std::thread watcher_;
};

}  // namespace zoral::platform
