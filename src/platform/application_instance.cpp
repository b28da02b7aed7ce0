#include "platform/application_instance.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/dispatch.h"
#include "platform/file_descriptor.h"
#include "platform/regular_file.h"

namespace zoral::platform {

namespace {

// The one byte a request is.
constexpr char reopenRequest = 'r';

// How long a start waits between two looks at a holder that neither listens nor ends.
constexpr auto retryInterval = std::chrono::milliseconds(50);

[[noreturn]] void fail(int error, const std::string& what) {
    throw std::system_error(error, std::generic_category(), what);
}

// The lock file, made when missing. Only a regular file with no other name is taken: the process
// id written into it would follow a link, or a second name, to a file elsewhere, and a device or
// a pipe is no lock. On a home that cannot be written an existing file still serves: a lock needs
// no right to write.
FileDescriptor openLockFile(const std::filesystem::path& path) {
    const auto refuse = [&](int error, const std::string& kind) {
        fail(error, "cannot lock " + path.string() + ", " + kind);
    };
    struct stat found {};
    if (::lstat(path.c_str(), &found) == 0 && !S_ISREG(found.st_mode)) {
        refuse(S_ISDIR(found.st_mode)   ? EISDIR
               : S_ISLNK(found.st_mode) ? ELOOP
                                        : EPERM,
               kindOfFile(found.st_mode));
    }
    constexpr int flags = O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC;
    FileDescriptor lock(::open(path.c_str(), O_RDWR | O_CREAT | flags, 0644));
    if (!lock.valid() && (errno == EROFS || errno == EACCES)) {
        const int refused = errno;
        lock.reset(::open(path.c_str(), O_RDONLY | flags));
        if (!lock.valid())
            errno = refused;
    }
    if (!lock.valid())
        fail(errno, "cannot open " + path.string());
    struct stat opened {};
    if (::fstat(lock.get(), &opened) != 0)
        fail(errno, "cannot open " + path.string());
    // What took the name between the look and the open.
    if (!S_ISREG(opened.st_mode))
        refuse(EPERM, kindOfFile(opened.st_mode));
    if (opened.st_nlink != 1)
        refuse(EMLINK, "a file with " + std::to_string(opened.st_nlink) + " names");
    return lock;
}

void writeProcessId(int lock) {
    const std::string text = std::to_string(::getpid()) + "\n";
    // Not written on a home that cannot be written; the lock holds all the same.
    if (::ftruncate(lock, 0) != 0)
        return;
    [[maybe_unused]] const auto written = ::pwrite(lock, text.data(), text.size(), 0);
}

// The pipe, made when missing (or when something else took its name), opened for reading and
// writing without blocking.
int openRequestPipe(const std::filesystem::path& path) {
    struct stat found {};
    if (::lstat(path.c_str(), &found) == 0 && !S_ISFIFO(found.st_mode))
        ::unlink(path.c_str());
    if (::mkfifo(path.c_str(), 0600) != 0 && errno != EEXIST)
        fail(errno, "cannot make " + path.string());
    FileDescriptor pipe(::open(path.c_str(), O_RDWR | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
    if (!pipe.valid())
        fail(errno, "cannot open " + path.string());
    struct stat opened {};
    if (::fstat(pipe.get(), &opened) != 0 || !S_ISFIFO(opened.st_mode))
        fail(EPERM, "cannot take requests through " + path.string() + ", not a named pipe");
    return pipe.release();
}

// What keeps requests from going through the pipe, when it is not a named pipe; the holder made
// one there, so something else took its place since.
std::optional<std::string> pipeFault(const std::filesystem::path& path) {
    struct stat found {};
    if (::lstat(path.c_str(), &found) != 0)
        return path.string() + " is gone";
    if (!S_ISFIFO(found.st_mode))
        return path.string() + " is " + kindOfFile(found.st_mode) + ", not a named pipe";
    return std::nullopt;
}

// Writes a request into the pipe when a process reads it; false when none does. Nothing but a
// named pipe is written to: a byte written into a file that took its place reaches nobody.
bool askToReopen(const std::filesystem::path& path) {
    if (pipeFault(path))
        return false;
    const FileDescriptor pipe(::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
    struct stat opened {};
    if (!pipe.valid() || ::fstat(pipe.get(), &opened) != 0 || !S_ISFIFO(opened.st_mode))
        return false;
    // A reader that goes between the open and the write would end this process with SIGPIPE:
    // the signal is held back meanwhile, and taken back if it came.
    sigset_t brokenPipe;
    sigset_t before;
    sigemptyset(&brokenPipe);
    sigaddset(&brokenPipe, SIGPIPE);
    ::pthread_sigmask(SIG_BLOCK, &brokenPipe, &before);
    const auto written = ::write(pipe.get(), &reopenRequest, 1);
    const int error = errno;
    if (written < 0 && error == EPIPE) {
        const timespec now{};
        ::sigtimedwait(&brokenPipe, nullptr, &now);
    }
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
    // A full pipe holds requests that the holder has still to read: this one is among them.
    return written == 1 || (written < 0 && error == EAGAIN);
}

}  // namespace

std::filesystem::path ApplicationInstance::lockFile(const std::filesystem::path& directory,
                                                    std::string_view identifier) {
    return directory / (std::string(identifier) + ".lock");
}

std::filesystem::path ApplicationInstance::requestPipe(const std::filesystem::path& directory,
                                                       std::string_view identifier) {
    return directory / (std::string(identifier) + ".reopen");
}

std::unique_ptr<ApplicationInstance> ApplicationInstance::claim(
    const std::filesystem::path& directory, std::string_view identifier,
    std::chrono::milliseconds patience) {
    std::error_code notMade;
    std::filesystem::create_directories(directory, notMade);
    const std::filesystem::path lockPath = lockFile(directory, identifier);
    const std::filesystem::path pipePath = requestPipe(directory, identifier);
    const auto giveUp = std::chrono::steady_clock::now() + patience;
    for (;;) {
        FileDescriptor lock;
        try {
            lock = openLockFile(lockPath);
        } catch (const std::system_error& fault) {
            // A folder that could not be made says why, rather than that the file is missing.
            if (notMade && fault.code() == std::errc::no_such_file_or_directory)
                fail(notMade.value(), "cannot make " + directory.string());
            return runWithoutLock(pipePath, fault);
        }
        if (::flock(lock.get(), LOCK_EX | LOCK_NB) == 0) {
            writeProcessId(lock.get());
            const int pipe = openRequestPipe(pipePath);
            return std::make_unique<ApplicationInstance>(Passkey{}, lock.release(), pipe,
                                                         std::nullopt);
        }
        const int error = errno;
        if (error != EWOULDBLOCK && error != EINTR)
            fail(error, "cannot lock " + lockPath.string());
        if (askToReopen(pipePath))
            return nullptr;
        if (std::chrono::steady_clock::now() >= giveUp) {
            const auto fault = pipeFault(pipePath);
            fail(EBUSY, "the process that holds " + lockPath.string() + " does not answer" +
                            (fault ? ": " + *fault : ""));
        }
        std::this_thread::sleep_for(retryInterval);
    }
}

std::unique_ptr<ApplicationInstance> ApplicationInstance::runWithoutLock(
    const std::filesystem::path& pipePath, const std::system_error& fault) {
    // A program may run here already, itself without the lock or holding it from before the
    // lock file became unusable: asked, it shows its window and this start ends.
    if (askToReopen(pipePath))
        return nullptr;
    // Runs without it, and takes the requests of later starts where the pipe can be made.
    int pipe = -1;
    try {
        pipe = openRequestPipe(pipePath);
    } catch (const std::system_error&) {
        throw fault;
    }
    return std::make_unique<ApplicationInstance>(Passkey{}, -1, pipe, std::string(fault.what()));
}

ApplicationInstance::ApplicationInstance(Passkey, int lock, int requests,
                                         std::optional<std::string> withoutLock)
    : lock_(lock), requests_(requests), withoutLock_(std::move(withoutLock)) {}

ApplicationInstance::~ApplicationInstance() {
    stopListening();
    if (lock_ >= 0)
        ::close(lock_);
}

void ApplicationInstance::listen(std::function<void()> handler) {
    stopWatching();
    if (requests_ < 0)
        return;
    stop_ = ::eventfd(0, EFD_CLOEXEC);
    if (stop_ < 0)
        fail(errno, "cannot listen for requests");
    watcher_ = std::thread([this, handler = std::move(handler)] { watch(handler); });
}

void ApplicationInstance::stopListening() {
    stopWatching();
    if (requests_ >= 0) {
        ::close(requests_);
        requests_ = -1;
    }
}

void ApplicationInstance::stopWatching() {
    if (!watcher_.joinable())
        return;
    // Adding to an eventfd's count does not fail short of overflowing it.
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = ::write(stop_, &one, sizeof one);
    watcher_.join();
    ::close(stop_);
    stop_ = -1;
}

void ApplicationInstance::watch(std::function<void()> handler) {
    for (;;) {
        std::array<pollfd, 2> sources{{{requests_, POLLIN, 0}, {stop_, POLLIN, 0}}};
        if (::poll(sources.data(), sources.size(), -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if ((sources[1].revents & POLLIN) != 0)
            return;
        std::array<char, 64> received{};
        const auto count = ::read(requests_, received.data(), received.size());
        for (ssize_t i = 0; i < count; ++i) {
            if (received[static_cast<std::size_t>(i)] == reopenRequest)
                DispatchQueue::main().async(handler);
        }
    }
}

}  // namespace zoral::platform
