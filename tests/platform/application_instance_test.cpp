#include "platform/application_instance.h"

#include <cerrno>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <system_error>

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/dispatch.h"
#include "platform/file_descriptor.h"
#include "platform/process_launcher.h"
#include "platform/scheduler.h"
#include "support/file_permissions.h"
#include "support/file_text.h"
#include "support/temporary_home.h"
#include "support/virtual_clock.h"

namespace zoral::platform {
namespace {

using std::chrono::milliseconds;

constexpr std::string_view identifier = "io.zoral.Zoral";

class ApplicationInstanceTest : public zoral::testing::VirtualClockTest {
protected:
    std::unique_ptr<ApplicationInstance> claim(milliseconds patience = milliseconds(0)) {
        return ApplicationInstance::claim(directory, identifier, patience);
    }

    // Runs the main queue until the listener has handed this many requests over; the listener's
    // thread submits them, and the drive waits for it.
    void awaitRequests(int count) {
        scheduler().drive([&] { return requests == count; }, DispatchTime::never(),
                          /*waitWhenIdle=*/true);
    }

    zoral::testing::TemporaryHome home;
    std::filesystem::path directory = home.path() / "Library" / "Running";
    int requests = 0;
};

// The first start holds the lock; a second one finds it taken, asks the first to reopen and does
// not run. A request that came before the holder listened is handed over when it does, each on the
// main queue.
TEST_F(ApplicationInstanceTest, ASecondStartAsksTheRunningOneToReopen) {
    const auto running = claim();
    ASSERT_NE(running, nullptr);
    EXPECT_EQ(zoral::testing::fileText(ApplicationInstance::lockFile(directory, identifier)),
              std::to_string(::getpid()) + "\n");

    EXPECT_EQ(claim(), nullptr) << "asked before the holder listens";
    running->listen([&] {
        EXPECT_TRUE(isMainThread());
        ++requests;
    });
    awaitRequests(1);
    EXPECT_EQ(claim(), nullptr);
    awaitRequests(2);
    scheduler().runUntilIdle();
    EXPECT_EQ(requests, 2);
}

// A program that ended, however it ended, leaves its files behind: they keep no start from
// running, and the new holder takes requests through them. Something else in the pipe's place is
// replaced by a pipe.
TEST_F(ApplicationInstanceTest, WhatAnEndedProgramLeftKeepsNoStartFromRunning) {
    struct Left {
        const char* what;
        bool pipeIsAFile;
    };
    for (const Left& left : {Left{"the files of a holder that was killed", false},
                             Left{"a file where the pipe was", true}}) {
        SCOPED_TRACE(left.what);
        std::filesystem::remove_all(directory);
        std::filesystem::create_directories(directory);
        std::ofstream(ApplicationInstance::lockFile(directory, identifier)) << "999999\n";
        const auto pipe = ApplicationInstance::requestPipe(directory, identifier);
        if (left.pipeIsAFile)
            std::ofstream(pipe) << "left";
        else
            ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);

        requests = 0;
        const auto running = claim();
        ASSERT_NE(running, nullptr);
        EXPECT_EQ(zoral::testing::fileText(ApplicationInstance::lockFile(directory, identifier)),
                  std::to_string(::getpid()) + "\n");
        running->listen([&] { ++requests; });
        EXPECT_EQ(claim(), nullptr);
        awaitRequests(1);
    }
}

// The lock goes with its holder: the next start runs. A holder that stopped taking requests (it is
// ending) is not asked: a start that cannot wait says so, rather than report a reopen nobody takes.
TEST_F(ApplicationInstanceTest, AnEndingHolderIsWaitedForAndNotAsked) {
    auto running = claim();
    ASSERT_NE(running, nullptr);
    running->listen([&] { ++requests; });
    running->stopListening();
    try {
        (void)claim();
        ADD_FAILURE() << "a start beside a holder that takes no requests";
    } catch (const std::system_error& error) {
        EXPECT_EQ(error.code(), std::errc::device_or_resource_busy);
    }
    running.reset();
    EXPECT_NE(claim(), nullptr);
    scheduler().runUntilIdle();
    EXPECT_EQ(requests, 0);
}

// The lock file is the program's own. A link, a second name of a file elsewhere, a pipe, a folder
// or a file that cannot be opened in its place is neither followed nor written: what a link leads
// to keeps its text (and a link to nothing makes nothing), the start runs without the lock and
// says why, and it takes the requests of the next start, which shows its window instead of
// running beside it.
TEST_F(ApplicationInstanceTest, ALockFileThatIsNotTheProgramsOwnIsNeitherFollowedNorWritten) {
    namespace fs = std::filesystem;
    const fs::path outside = home.path().string() + "-outside";
    const fs::path notes = outside / "notes";
    const fs::path lock = ApplicationInstance::lockFile(directory, identifier);
    struct Case {
        const char* what;
        std::function<void()> make;
        const char* said;
    };
    const Case cases[] = {
        {"a link to a file outside the home", [&] { fs::create_symlink(notes, lock); },
         "a symbolic link"},
        {"a link to nothing outside the home",
         [&] { fs::create_symlink(outside / "missing", lock); }, "a symbolic link"},
        {"a second name of a file outside the home", [&] { fs::create_hard_link(notes, lock); },
         "a file with 2 names"},
        {"a named pipe", [&] { ASSERT_EQ(::mkfifo(lock.c_str(), 0600), 0); }, "a named pipe"},
        {"a folder", [&] { fs::create_directories(lock / "inside"); }, "a directory"},
        {"a file that cannot be opened",
         [&] {
             std::ofstream(lock) << "999999\n";
             fs::permissions(lock, fs::perms::none);
         },
         "Permission denied"},
    };
    const zoral::testing::ScopedFilePermissions asAUser;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(directory);
        fs::remove_all(outside);
        fs::create_directories(directory);
        fs::create_directories(outside);
        std::ofstream(notes) << "the user's notes\n";
        c.make();
        requests = 0;

        const auto first = claim();
        ASSERT_NE(first, nullptr);
        ASSERT_TRUE(first->withoutLock().has_value());
        EXPECT_THAT(*first->withoutLock(), ::testing::HasSubstr(c.said));
        first->listen([&] { ++requests; });
        EXPECT_EQ(claim(), nullptr) << "a second start runs beside the first";
        awaitRequests(1);

        EXPECT_EQ(zoral::testing::fileText(notes), "the user's notes\n");
        EXPECT_FALSE(fs::exists(fs::symlink_status(outside / "missing")));
        EXPECT_EQ(fs::hard_link_count(notes),
                  c.said == std::string("a file with 2 names") ? 2U : 1U);
    }
    fs::remove_all(outside);
}

// A start writes its request into nothing but a named pipe. When something else took the pipe's
// place while the program runs (a file, a link to a pipe elsewhere) that program cannot be asked:
// the start says so, rather than that the window shows, and writes nothing there.
TEST_F(ApplicationInstanceTest, ARequestGoesIntoNothingButANamedPipe) {
    namespace fs = std::filesystem;
    const fs::path pipe = ApplicationInstance::requestPipe(directory, identifier);
    const fs::path elsewhere = home.path() / "elsewhere";
    ASSERT_EQ(::mkfifo(elsewhere.c_str(), 0600), 0);
    // Keeps a reader on the pipe elsewhere, so that a request written there would be taken.
    const FileDescriptor reader(::open(elsewhere.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    ASSERT_TRUE(reader.valid());
    struct Case {
        const char* what;
        std::function<void()> make;
        const char* said;
    };
    const Case cases[] = {
        {"a file", [&] { std::ofstream(pipe) << "left"; }, "a regular file"},
        {"a link to a named pipe elsewhere", [&] { fs::create_symlink(elsewhere, pipe); },
         "a symbolic link"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto running = claim();
        ASSERT_NE(running, nullptr);
        running->listen([&] { ++requests; });
        fs::remove(pipe);
        c.make();
        try {
            (void)claim();
            ADD_FAILURE() << "the start took itself for asked";
        } catch (const std::system_error& error) {
            EXPECT_EQ(error.code(), std::errc::device_or_resource_busy);
            EXPECT_THAT(error.what(),
                        ::testing::HasSubstr(std::string(c.said) + ", not a named pipe"));
        }
        char taken = 0;
        EXPECT_LT(::read(reader.get(), &taken, 1), 1) << "a request went elsewhere";
        if (fs::is_regular_file(fs::symlink_status(pipe))) {
            EXPECT_EQ(zoral::testing::fileText(pipe), "left");
        }
        scheduler().runUntilIdle();
        EXPECT_EQ(requests, 0);
    }
}

// A directory that cannot be made is said, not passed over.
TEST_F(ApplicationInstanceTest, AHomeThatCannotHoldTheLockIsSaid) {
    std::ofstream(home.path() / "file") << "not a folder";
    EXPECT_THROW((void)ApplicationInstance::claim(home.path() / "file" / "Running", identifier,
                                                  milliseconds(0)),
                 std::system_error);
}

// A process started after this one ends starts once the lock this one held is free: a program
// that starts itself again is not refused by its own lock. Here a child process holds the lock,
// asks for the start at once and lingers a little before it ends (a start that did not wait would
// find the lock held meanwhile); what it started says what it found through a pipe.
TEST(StartProcessAfterExit, StartsOnceTheProcessEndedAndLetGoOfItsLock) {
    const zoral::testing::TemporaryHome home;
    const std::filesystem::path directory = home.path() / "Running";
    const std::filesystem::path answer = home.path() / "answer";
    ASSERT_EQ(::mkfifo(answer.c_str(), 0600), 0);
    const std::string lock = ApplicationInstance::lockFile(directory, identifier).string();
    const ProcessLaunch launch{
        .executable = "/bin/sh",
        // The lock is looked at first: the answer's pipe waits for its reader.
        .arguments = {"-c", "if flock -n '" + lock +
                                "' true; then found=free; else found=held; fi;"
                                " echo $found >'" +
                                answer.string() + "'"},
        .delay = 0};

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const auto running = ApplicationInstance::claim(directory, identifier, milliseconds(0));
        const bool started = running && startProcessAfterExit(launch);
        const timespec linger{0, 200'000'000};
        ::nanosleep(&linger, nullptr);
        ::_exit(started ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // Blocks until the started process writes.
    EXPECT_EQ(zoral::testing::fileText(answer), "free\n");
}

}  // namespace
}  // namespace zoral::platform
