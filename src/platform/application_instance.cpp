#include "platform/application_instance.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <ctime>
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

namespace zoral::platform {

namespace {

// The one byte a request is.
constexpr char reopenRequest = 'r';

// How long a start waits between two looks at a holder that neither listens nor ends.
constexpr auto retryInterval = std::chrono::milliseconds(50);

[[noreturn]] void fail(int error, const std::string& what) {
    throw std::system_error(error, std::generic_category(), what);
}

// The lock file, created when missing. On a home that cannot be written an existing file still
// serves: a lock needs no right to write.
int openLockFile(const std::filesystem::path& path) {
    int lock = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (lock < 0 && (errno == EROFS || errno == EACCES)) {
        const int refused = errno;
        lock = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (lock < 0)
            errno = refused;
    }
    if (lock < 0)
        fail(errno, "cannot open " + path.string());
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
    const int pipe = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (pipe < 0)
        fail(errno, "cannot open " + path.string());
    return pipe;
}

// Writes a request into the pipe when a process reads it; false when none does.
bool askToReopen(const std::filesystem::path& path) {
    const int pipe = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (pipe < 0)
        return false;
    // A reader that goes between the open and the write would end this process with SIGPIPE:
    // the signal is held back meanwhile, and taken back if it came.
    sigset_t brokenPipe;
    sigset_t before;
    sigemptyset(&brokenPipe);
    sigaddset(&brokenPipe, SIGPIPE);
    ::pthread_sigmask(SIG_BLOCK, &brokenPipe, &before);
    const auto written = ::write(pipe, &reopenRequest, 1);
    const int error = errno;
    if (written < 0 && error == EPIPE) {
        const timespec now{};
        ::sigtimedwait(&brokenPipe, nullptr, &now);
    }
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
    ::close(pipe);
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
    // A directory that cannot be made shows as a file that cannot be opened.
    std::error_code ignored;
    std::filesystem::create_directories(directory, ignored);
    const std::filesystem::path lockPath = lockFile(directory, identifier);
    const std::filesystem::path pipePath = requestPipe(directory, identifier);
    const auto giveUp = std::chrono::steady_clock::now() + patience;
    for (;;) {
        const int lock = openLockFile(lockPath);
        if (::flock(lock, LOCK_EX | LOCK_NB) == 0) {
            writeProcessId(lock);
            int pipe = -1;
            try {
                pipe = openRequestPipe(pipePath);
            } catch (...) {
                ::close(lock);
                throw;
            }
            return std::make_unique<ApplicationInstance>(Passkey{}, lock, pipe);
        }
        const int error = errno;
        ::close(lock);
        if (error != EWOULDBLOCK && error != EINTR)
            fail(error, "cannot lock " + lockPath.string());
        if (askToReopen(pipePath))
            return nullptr;
        if (std::chrono::steady_clock::now() >= giveUp)
            fail(EBUSY, "the process that holds " + lockPath.string() + " does not answer");
        std::this_thread::sleep_for(retryInterval);
    }
}

ApplicationInstance::ApplicationInstance(Passkey, int lock, int requests)
    : lock_(lock), requests_(requests) {}

ApplicationInstance::~ApplicationInstance() {
    stopListening();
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
