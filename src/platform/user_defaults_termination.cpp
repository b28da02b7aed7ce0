#include "platform/user_defaults_termination.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <system_error>
#include <utility>

#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include "platform/user_defaults.h"
#include "platform/written_behind.h"

namespace zoral::platform {
namespace {

sigset_t terminationSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    return set;
}

}  // namespace

UserDefaultsTermination::UserDefaultsTermination(Terminate terminate,
                                                 std::chrono::milliseconds grace)
    : terminate_(std::move(terminate)), grace_(grace) {
    const sigset_t set = terminationSignals();
    if (const int error = ::pthread_sigmask(SIG_BLOCK, &set, &previousMask_); error != 0)
        throw std::system_error(error, std::generic_category(), "cannot block SIGTERM and SIGINT");
    signals_ = ::signalfd(-1, &set, SFD_CLOEXEC);
    stop_ = signals_ >= 0 ? ::eventfd(0, EFD_CLOEXEC) : -1;
    if (stop_ < 0) {
        const int error = errno;
        release();
        throw std::system_error(error, std::generic_category(),
                                "cannot wait for SIGTERM and SIGINT");
    }
    waiter_ = std::thread([this] { wait(); });
}

UserDefaultsTermination::~UserDefaultsTermination() {
    // Adding to an eventfd's count does not fail short of overflowing it.
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = ::write(stop_, &one, sizeof one);
    waiter_.join();
    release();
}

void UserDefaultsTermination::release() {
    if (signals_ >= 0)
        ::close(signals_);
    if (stop_ >= 0)
        ::close(stop_);
    ::pthread_sigmask(SIG_SETMASK, &previousMask_, nullptr);
}

void UserDefaultsTermination::wait() {
    using Clock = std::chrono::steady_clock;
    // Once a signal came: which, and until when the program may take to end.
    int ending = 0;
    Clock::time_point endBy;
    for (;;) {
        int timeout = -1;
        if (ending != 0) {
            const auto left =
                std::chrono::ceil<std::chrono::milliseconds>(endBy - Clock::now()).count();
            timeout = static_cast<int>(std::clamp<std::int64_t>(left, 0, 1'000'000));
        }
        pollfd sources[2] = {{signals_, POLLIN, 0}, {stop_, POLLIN, 0}};
        const int ready = ::poll(sources, 2, timeout);
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if ((sources[1].revents & POLLIN) != 0)
            return;
        if (ready == 0) {
            // The program did not end in time: what it changed meanwhile is saved, and it ends.
            saveEverything();
            endBySignal(ending);
        }
        signalfd_siginfo received{};
        if (::read(signals_, &received, sizeof received) != sizeof received)
            continue;
        const int signal = static_cast<int>(received.ssi_signo);
        // At once, should a save be what holds the program up.
        if (ending != 0)
            endBySignal(signal);
        saveEverything();
        ending = signal;
        endBy = Clock::now() + grace_;
        if (terminate_)
            terminate_(signal);
    }
}

void UserDefaultsTermination::saveEverything() {
    (void)UserDefaults::synchronizeAll();
    (void)WrittenBehind::saveAllNow();
}

void UserDefaultsTermination::endBySignal(int signal) {
    // The default action would drop what the program printed and has not written out yet.
    std::fflush(nullptr);
    std::signal(signal, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal);
    ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    ::raise(signal);
    // A signal whose default action does not end the process.
    std::_Exit(128 + signal);
}

}  // namespace zoral::platform
