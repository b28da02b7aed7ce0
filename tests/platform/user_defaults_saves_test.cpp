// The saves behind the writes: when they come, what they carry, and what they say when they fail.

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/atomic_file.h"
#include "platform/file_descriptor.h"
#include "platform/home.h"
#include "platform/identity.h"
#include "platform/plist_serialization.h"
#include "platform/regular_file.h"
#include "platform/user_defaults.h"
#include "platform/user_defaults_save_thread.h"
#include "platform/user_defaults_storage.h"
#include "platform/user_defaults_termination.h"
#include "platform/written_behind.h"
#include "plist_builders.h"
#include "support/captured_output.h"
#include "support/file_permissions.h"
#include "support/file_text.h"
#include "support/temporary_home.h"
#include "support/virtual_clock.h"

namespace zoral::platform {
namespace {

using plist_builders::readBytes;
using plist_builders::str;

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// Tells the saves of a file apart: each one puts a new file in place, made while the old one was
// still there, so two saves in a row never leave the same file.
class FileReplacements {
public:
    explicit FileReplacements(fs::path path) : path_(std::move(path)), seen_(identity()) {}

    // Whether a save put a new file in place since the last call.
    bool replaced() {
        const auto now = identity();
        const bool changed = now != seen_;
        seen_ = now;
        return changed;
    }

private:
    std::optional<std::pair<dev_t, ino_t>> identity() const {
        struct stat status {};
        if (::stat(path_.c_str(), &status) != 0)
            return std::nullopt;
        return std::pair{status.st_dev, status.st_ino};
    }

    fs::path path_;
    std::optional<std::pair<dev_t, ino_t>> seen_;
};

// Every test gets a home of its own and the virtual clock, and saves behind the writes.
class UserDefaultsSavesTest : public zoral::testing::VirtualClockTest {
protected:
    void TearDown() override {
        setAtomicWriteFailureForTesting(std::nullopt);
        setPropertyListFileSizeLimitForTesting(std::nullopt);
    }

    fs::path preferences() const { return home_.preferences(); }
    fs::path fileOf(std::string_view domain) const {
        return preferences() / (std::string(domain) + ".plist");
    }
    fs::path standardFile() const { return fileOf(identity::bundleIdentifier); }

    // The domain as its file holds it; empty without a file.
    PlistDictionary onDisk(std::string_view domain) const {
        if (!fs::exists(fileOf(domain)))
            return {};
        const auto read = readPlist(readBytes(fileOf(domain)));
        const auto* values = read.object.getIf<PlistDictionary>();
        EXPECT_NE(values, nullptr) << "the root of " << domain << " is no dictionary";
        return values != nullptr ? *values : PlistDictionary{};
    }
    PlistDictionary standardOnDisk() const { return onDisk(identity::bundleIdentifier); }

    UserDefaults& defaults() { return UserDefaults::standard(); }

    zoral::testing::ScopedOutputCapture output_;
    zoral::testing::TemporaryHome home_;
};

TEST_F(UserDefaultsSavesTest, WritesAreReadAtOnceAndSavedTogetherWithinTheDelay) {
    FileReplacements saves(standardFile());
    auto dock = UserDefaults::suite("org.example.dock");

    defaults().setObject(str("a"), "first");
    EXPECT_EQ(defaults().stringForKey("first"), "a");
    EXPECT_FALSE(fs::exists(standardFile()));

    scheduler().advance(0.5);
    defaults().setObject(str("b"), "second");
    defaults().removeObjectForKey("first");
    dock->setObject(str("left"), "orientation");
    scheduler().advance(UserDefaults::saveDelay - 0.5 - 0.001);
    EXPECT_FALSE(fs::exists(standardFile()));

    // The delay counts from the first change: the later ones ride along, in every domain.
    scheduler().advance(0.001);
    EXPECT_EQ(standardOnDisk(), (PlistDictionary{{"second", str("b")}}));
    EXPECT_EQ(onDisk("org.example.dock"), (PlistDictionary{{"orientation", str("left")}}));
    EXPECT_TRUE(saves.replaced());

    // Nothing changed, nothing saved.
    scheduler().advance(10 * UserDefaults::saveDelay);
    EXPECT_FALSE(saves.replaced());

    // A change after the save waits a delay of its own.
    defaults().setObject(str("c"), "third");
    scheduler().advance(UserDefaults::saveDelay - 0.001);
    EXPECT_FALSE(saves.replaced());
    scheduler().advance(0.001);
    EXPECT_TRUE(saves.replaced());
    EXPECT_EQ(standardOnDisk(), (PlistDictionary{{"second", str("b")}, {"third", str("c")}}));
    EXPECT_TRUE(output_.lines().empty()) << output_.text();
}

// What waits for its save is saved at once by synchronize, by the program's termination, by a
// reload (which would otherwise read the file without it) and by a relaunch after a normal exit;
// the save behind it then finds nothing left to do.
TEST_F(UserDefaultsSavesTest, WhatWaitsForItsSaveIsSavedAtOnceWhenAsked) {
    struct Case {
        std::string name;
        std::function<void()> save;
    };
    const std::vector<Case> cases = {
        {"synchronize", [this] { EXPECT_TRUE(defaults().synchronize()); }},
        {"termination", [] { EXPECT_TRUE(UserDefaults::synchronizeAll()); }},
        {"reload", [this] { defaults().reload(); }},
        {"relaunch", [] { UserDefaults::resetForTesting(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(preferences());
        UserDefaults::resetForTesting();
        FileReplacements saves(standardFile());
        const double start = scheduler().now().uptimeSeconds();

        defaults().setObject(str("pending"), "key");
        UserDefaults::suite("org.example.dock")->setObject(str("left"), "orientation");
        c.save();

        EXPECT_EQ(scheduler().now().uptimeSeconds(), start);
        EXPECT_TRUE(saves.replaced());
        EXPECT_EQ(standardOnDisk(), (PlistDictionary{{"key", str("pending")}}));
        EXPECT_EQ(defaults().stringForKey("key"), "pending");
        if (c.name != "reload") {
            EXPECT_EQ(onDisk("org.example.dock"), (PlistDictionary{{"orientation", str("left")}}));
        }
        scheduler().advance(UserDefaults::saveDelay);
        EXPECT_FALSE(saves.replaced());
    }
    EXPECT_TRUE(output_.lines().empty()) << output_.text();
}

// A scheduler torn down with the save still waiting drops it: the next change asks for another on
// the scheduler in place then (which may well take the place in memory of the one that went), and
// the changes before it are saved with it.
TEST_F(UserDefaultsSavesTest, ASaveDroppedWithItsSchedulerIsAskedForAgain) {
    {
        const ScopedScheduler gone;
        defaults().setObject(str("before"), "first");
    }
    {
        const ScopedScheduler next;
        defaults().setObject(str("after"), "second");
        next->advance(UserDefaults::saveDelay);
        EXPECT_EQ(standardOnDisk(),
                  (PlistDictionary{{"first", str("before")}, {"second", str("after")}}));
    }
    defaults().setObject(str("last"), "third");
    scheduler().advance(UserDefaults::saveDelay);
    EXPECT_EQ(standardOnDisk().size(), 3U);
}

// On the machine's clock a save behind the writes makes and writes the file on the save thread,
// not on the scheduler's, which serves the main queue. synchronize() waits for a save under way
// there, so that the older values it took never land after the newer ones.
TEST_F(UserDefaultsSavesTest, SavesBehindTheWritesRunOnTheSaveThreadAndLandInOrder) {
    const std::thread::id schedulers = std::this_thread::get_id();
    std::promise<std::thread::id> took;
    std::promise<void> release;
    const std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> first{true};
    detail::setSaveThreadForTesting([&] {
        if (!first.exchange(false))
            return;
        const std::thread::id here = std::this_thread::get_id();
        took.set_value(here);
        if (here != schedulers)
            released.wait();
    });

    defaults().setObject(str("older"), "key");
    scheduler().advance(UserDefaults::saveDelay);
    EXPECT_NE(took.get_future().get(), schedulers);
    // The save holds the older value and has not written it.
    EXPECT_FALSE(fs::exists(standardFile()));

    defaults().setObject(str("newer"), "key");
    auto synchronized = std::async(std::launch::async, [this] { return defaults().synchronize(); });
    EXPECT_EQ(synchronized.wait_for(std::chrono::seconds(0)), std::future_status::timeout);
    release.set_value();
    EXPECT_TRUE(synchronized.get());
    EXPECT_EQ(standardOnDisk(), (PlistDictionary{{"key", str("newer")}}));
    detail::setSaveThreadForTesting(nullptr);
    EXPECT_TRUE(output_.lines().empty()) << output_.text();
}

// Written from many threads while saves run behind them, on the scheduler's thread or on the
// save thread: the file ends with the last values, never with an older copy written late.
TEST_F(UserDefaultsSavesTest, SavesKeepUpWithWritesFromManyThreads) {
    for (const bool onSaveThread : {false, true}) {
        SCOPED_TRACE(onSaveThread ? "on the save thread" : "on the scheduler's thread");
        fs::remove_all(preferences());
        UserDefaults::resetForTesting();
        if (onSaveThread)
            detail::setSaveThreadForTesting([] {});

        constexpr int threads = 8;
        constexpr int writes = 50;
        std::atomic<int> finished{0};
        std::vector<std::thread> workers;
        for (int t = 0; t < threads; ++t) {
            workers.emplace_back([t, &finished, this] {
                const std::string own = "key" + std::to_string(t);
                for (int i = 0; i < writes; ++i) {
                    defaults().setObject(PlistObject::integer(i), own);
                    defaults().setObject(PlistObject::integer(t * writes + i), "shared");
                    if (i % 10 == 0)
                        (void)defaults().synchronize();
                }
                ++finished;
            });
        }
        while (finished.load() < threads)
            scheduler().advance(UserDefaults::saveDelay / 4);
        for (auto& worker : workers)
            worker.join();
        scheduler().advance(UserDefaults::saveDelay);
        // The save thread may still be saving: synchronize() waits for it.
        if (onSaveThread) {
            EXPECT_TRUE(defaults().synchronize());
        }

        const auto inMemory = defaults().dictionaryRepresentation();
        for (int t = 0; t < threads; ++t)
            EXPECT_EQ(defaults().integerForKey("key" + std::to_string(t)), writes - 1);
        EXPECT_EQ(standardOnDisk(), inMemory);
        detail::setSaveThreadForTesting(nullptr);
    }
    EXPECT_TRUE(output_.lines().empty()) << output_.text();
}

// The size of a domain's file is known without writing it: the estimate kept entry by entry is the
// size of the file that XML makes, through every kind of change.
TEST_F(UserDefaultsSavesTest, TheFileSizeKeptEntryByEntryIsTheSizeOfTheFile) {
    const auto xmlSize = [](const PlistDictionary& values) -> std::optional<std::size_t> {
        try {
            return writePlist(PlistObject::dictionary(values), PlistFormat::xml).size();
        } catch (const PlistSerializationError&) {
            return std::nullopt;
        }
    };
    const std::vector<std::pair<std::string, std::optional<PlistObject>>> steps = {
        {"text", str("plain")},
        {"markup <&> and \r", str("a < b && c > d\r\n\ttab")},
        {"caf\xC3\xA9", str("\xF0\x9F\x98\x80")},
        {"bell", str("ring\x07")},  // XML cannot hold it
        {"empty data", PlistObject::data({})},
        {"data", PlistObject::data(PlistData(58, 0xAB))},
        {"more data", PlistObject::data(PlistData(1000, 0x01))},
        {"numbers", PlistObject::array({PlistObject::integer(-7), PlistObject::real(0.1),
                                        PlistObject::real(3.0), PlistObject::boolean(false)})},
        {"nested", PlistObject::dictionary(
                       {{"empty", PlistObject::array()},
                        {"inner", PlistObject::dictionary({{"d", PlistObject::date(Date{1.5})},
                                                           {"e", PlistObject::dictionary()}})}})},
        {"text", str("replaced by a longer text")},
        {"bell", std::nullopt},  // XML can hold the domain again
        {"never stored", std::nullopt},
        {"data", PlistObject::data(PlistData(2, 0xFF))},
        {"text", std::nullopt},
        {"caf\xC3\xA9", std::nullopt},
        {"markup <&> and \r", std::nullopt},
        {"empty data", std::nullopt},
        {"more data", std::nullopt},
        {"numbers", std::nullopt},
        {"nested", std::nullopt},
        {"data", std::nullopt},  // empty again
    };
    PlistDictionary values;
    auto size = detail::DomainFileSize::of(values);
    EXPECT_EQ(size.xml(), xmlSize(values));
    for (const auto& [key, value] : steps) {
        SCOPED_TRACE(key);
        detail::EntryChange change{key, !value, std::nullopt};
        if (value) {
            change.size = detail::xmlEntrySize(key, *value);
            values.insert_or_assign(key, *value);
        } else {
            values.erase(key);
        }
        EXPECT_EQ(size.xmlAfter(change), xmlSize(values));
        size.apply(change);
        EXPECT_EQ(size.xml(), xmlSize(values));
        EXPECT_EQ(detail::DomainFileSize::of(values).xml(), xmlSize(values));
    }
}

// A change whose file could not be read back is refused when it is made, not when it is saved:
// nobody ever reads a value that the next launch would not have.
TEST_F(UserDefaultsSavesTest, AChangeTooLargeForTheFileIsRefusedWhenItIsMade) {
    defaults().setObject(str("small"), "kept");
    ASSERT_TRUE(defaults().synchronize());
    const auto saved = readBytes(standardFile());
    setPropertyListFileSizeLimitForTesting(saved.size() + 2000);
    FileReplacements saves(standardFile());

    defaults().setObject(PlistObject::data(PlistData(3000, 0x5A)), "huge");
    EXPECT_EQ(defaults().objectForKey("huge"), std::nullopt);
    ASSERT_EQ(output_.lines().size(), 1U);
    EXPECT_THAT(output_.lines()[0], HasSubstr(std::string(identity::bundleIdentifier) +
                                              " left as it was: its file would take"));
    // Refused, it asked for no save.
    scheduler().advance(UserDefaults::saveDelay);
    EXPECT_FALSE(saves.replaced());

    // Too large in XML only: taken, and saved in the binary format, which is read back; a second
    // such value would be too much in either.
    defaults().setObject(PlistObject::data(PlistData(1800, 0x5A)), "large");
    defaults().setObject(PlistObject::data(PlistData(600, 0x5A)), "more");
    EXPECT_EQ(defaults().dataForKey("large"), PlistData(1800, 0x5A));
    EXPECT_EQ(defaults().objectForKey("more"), std::nullopt);
    scheduler().advance(UserDefaults::saveDelay);
    EXPECT_EQ(readPlist(readBytes(standardFile())).format, PlistFormat::binary);
    UserDefaults::resetForTesting();
    EXPECT_EQ(defaults().dataForKey("large"), PlistData(1800, 0x5A));
    EXPECT_EQ(output_.lines().size(), 2U) << output_.text();
}

// A disk without room fails every save: that is said once, the old file stays whole, and the
// values wait in memory until a save gets through. The same fault after a save that got through
// is news again.
TEST_F(UserDefaultsSavesTest, AFullDiskIsSaidOnceAndTheNextSaveCatchesUp) {
    defaults().setObject(str("old"), "key");
    ASSERT_TRUE(defaults().synchronize());
    const auto before = readBytes(standardFile());

    setAtomicWriteFailureForTesting(0);
    for (int gesture = 0; gesture < 20; ++gesture) {
        defaults().setObject(PlistObject::integer(gesture), "count");
        scheduler().advance(UserDefaults::saveDelay);
    }
    EXPECT_FALSE(defaults().synchronize());
    EXPECT_EQ(readBytes(standardFile()), before);
    ASSERT_EQ(output_.lines().size(), 1U) << output_.text();
    EXPECT_THAT(output_.lines()[0],
                HasSubstr("cannot save " + std::string(identity::bundleIdentifier)));
    EXPECT_THAT(output_.lines()[0], HasSubstr("No space left on device"));
    EXPECT_EQ(defaults().integerForKey("count"), 19);

    setAtomicWriteFailureForTesting(std::nullopt);
    defaults().setObject(str("new"), "key");
    scheduler().advance(UserDefaults::saveDelay);
    EXPECT_EQ(standardOnDisk(),
              (PlistDictionary{{"key", str("new")}, {"count", PlistObject::integer(19)}}));

    setAtomicWriteFailureForTesting(0);
    defaults().setObject(PlistObject::integer(20), "count");
    scheduler().advance(UserDefaults::saveDelay);
    EXPECT_EQ(output_.lines().size(), 2U) << output_.text();
}

// Behind the writes as in them: a file that cannot be opened is never saved over, and says so once.
TEST_F(UserDefaultsSavesTest, AFileThatCannotBeOpenedIsNeverSavedOverBehindTheWrites) {
    defaults().setObject(str("saved before"), "kept");
    ASSERT_TRUE(defaults().synchronize());
    const auto saved = readBytes(standardFile());
    fs::permissions(standardFile(), fs::perms::none);
    const zoral::testing::ScopedFilePermissions asAUser;
    if (std::ifstream(standardFile()).is_open())
        GTEST_SKIP() << "files stay readable for this user";
    UserDefaults::resetForTesting();
    output_.clear();

    for (int change = 0; change < 5; ++change) {
        defaults().setObject(PlistObject::integer(change), "key");
        scheduler().advance(UserDefaults::saveDelay);
    }
    EXPECT_EQ(defaults().integerForKey("key"), 4);
    EXPECT_FALSE(defaults().synchronize());
    ASSERT_EQ(output_.lines().size(), 1U) << output_.text();
    EXPECT_THAT(output_.lines()[0], HasSubstr("is still in place"));
    fs::permissions(standardFile(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(readBytes(standardFile()), saved);
}

// The preferences folder is there but cannot be written (a read-only home): the line says so,
// rather than that the folder cannot be made.
TEST_F(UserDefaultsSavesTest, AFolderThatCannotBeWrittenIsNamedSo) {
    fs::create_directories(preferences());
    fs::permissions(preferences(), fs::perms::owner_read | fs::perms::owner_exec);
    const zoral::testing::ScopedFilePermissions asAUser;
    const bool writable = std::ofstream(preferences() / "probe").is_open();
    if (!writable) {
        defaults().setObject(str("value"), "key");
        scheduler().advance(UserDefaults::saveDelay);
    }
    fs::permissions(preferences(), fs::perms::owner_all);
    if (writable)
        GTEST_SKIP() << "the folder stays writable for this user";
    ASSERT_EQ(output_.lines().size(), 1U) << output_.text();
    EXPECT_THAT(output_.lines()[0], HasSubstr("cannot write in the folder " +
                                              preferences().string() + ": Permission denied"));
}

// A folder that refuses every file (a read-only home) is said once, not once for each domain and
// save; the values stay in memory and go to disk at the first save after the folder can be written.
// Once said, a fault is said again only after a save succeeded in between.
TEST_F(UserDefaultsSavesTest, AFolderThatRefusesEveryDomainIsSaidOnceAndNothingIsLost) {
    fs::create_directories(preferences());
    fs::permissions(preferences(), fs::perms::owner_read | fs::perms::owner_exec);
    auto dock = UserDefaults::suite("org.example.dock");
    std::size_t lines = 0;
    {
        const zoral::testing::ScopedFilePermissions asAUser;
        if (std::ofstream(preferences() / "probe").is_open()) {
            fs::permissions(preferences(), fs::perms::owner_all);
            GTEST_SKIP() << "the folder stays writable for this user";
        }
        defaults().setObject(str("first"), "key");
        scheduler().advance(UserDefaults::saveDelay);
        dock->setObject(str("left"), "orientation");
        defaults().setObject(str("second"), "key");
        scheduler().advance(UserDefaults::saveDelay);
        EXPECT_FALSE(UserDefaults::synchronizeAll());
        lines = output_.lines().size();
    }
    EXPECT_EQ(lines, 1U) << output_.text();
    EXPECT_THAT(output_.text(), HasSubstr("cannot write in the folder " + preferences().string()));
    EXPECT_EQ(defaults().stringForKey("key"), "second");
    EXPECT_EQ(dock->stringForKey("orientation"), "left");

    fs::permissions(preferences(), fs::perms::owner_all);
    EXPECT_TRUE(UserDefaults::synchronizeAll());
    EXPECT_EQ(standardOnDisk(), (PlistDictionary{{"key", str("second")}}));
    EXPECT_EQ(onDisk("org.example.dock"), (PlistDictionary{{"orientation", str("left")}}));

    fs::permissions(preferences(), fs::perms::owner_read | fs::perms::owner_exec);
    {
        const zoral::testing::ScopedFilePermissions asAUser;
        defaults().setObject(str("third"), "key");
        EXPECT_FALSE(defaults().synchronize());
    }
    fs::permissions(preferences(), fs::perms::owner_all);
    EXPECT_EQ(output_.lines().size(), 2U) << output_.text();
}

// The settings file, or a folder above it, may be a link the user made. A save writes through a
// link to a file that is there, wherever it lies, but makes no folder outside the home, no file
// outside it, and no folder for a link's target: such a place is said once and the values wait in
// memory, as for a folder that cannot be written, until the link is gone.
TEST_F(UserDefaultsSavesTest, ALinkOutOfTheHomeMakesNothingThereAndIsSaidOnce) {
    const fs::path outside = home_.path().string() + "-outside";
    struct Case {
        const char* name;
        fs::path link;
        fs::path target;
        fs::path neverMade;
    };
    const Case cases[] = {
        {"a file in a missing folder outside the home", standardFile(),
         outside / "missing" / "x.plist", outside / "missing"},
        {"a new file outside the home", standardFile(), outside / "x.plist", outside / "x.plist"},
        {"a file in a missing folder of the home", standardFile(),
         home_.path() / "dotfiles" / "missing" / "x.plist", home_.path() / "dotfiles" / "missing"},
        {"a library folder outside the home", home_.path() / "Library", outside,
         outside / "Preferences"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(home_.path() / "Library");
        fs::remove_all(home_.path() / "dotfiles");
        fs::remove_all(outside);
        fs::create_directories(outside);
        fs::create_directories(home_.path() / "dotfiles");
        fs::create_directories(c.link.parent_path());
        fs::create_symlink(c.target, c.link);
        UserDefaults::resetForTesting();
        output_.clear();

        for (int change = 0; change < 3; ++change) {
            defaults().setObject(PlistObject::integer(change), "count");
            scheduler().advance(UserDefaults::saveDelay);
        }
        EXPECT_FALSE(defaults().synchronize());
        EXPECT_FALSE(fs::exists(fs::symlink_status(c.neverMade)));
        ASSERT_EQ(output_.lines().size(), 1U) << output_.text();
        EXPECT_THAT(output_.lines()[0],
                    HasSubstr("cannot save " + std::string(identity::bundleIdentifier)));
        EXPECT_EQ(defaults().integerForKey("count"), 2);

        fs::remove(c.link);
        EXPECT_TRUE(defaults().synchronize());
        EXPECT_EQ(standardOnDisk(), (PlistDictionary{{"count", PlistObject::integer(2)}}));
    }

    // A file that is there is the user's choice of place: it is written through.
    fs::remove(standardFile());
    const fs::path kept = outside / "kept.plist";
    fs::create_symlink(kept, standardFile());
    const auto empty = writePlist(PlistObject::dictionary(), PlistFormat::xml);
    std::ofstream(kept, std::ios::binary)
        .write(reinterpret_cast<const char*>(empty.data()),
               static_cast<std::streamsize>(empty.size()));
    UserDefaults::resetForTesting();
    output_.clear();
    defaults().setObject(str("through"), "key");
    EXPECT_TRUE(defaults().synchronize());
    EXPECT_TRUE(fs::is_symlink(standardFile()));
    EXPECT_EQ(readPlist(readBytes(kept)).object,
              PlistObject::dictionary({{"key", str("through")}}));
    EXPECT_TRUE(output_.lines().empty()) << output_.text();
    fs::remove_all(outside);

    // A home that is not there yet is the program's own: the first save makes it.
    const fs::path fresh = home_.path() / "fresh" / "home";
    {
        const ScopedHomeDirectory notMadeYet(fresh);
        UserDefaults::resetForTesting();
        defaults().setObject(str("first"), "key");
        EXPECT_TRUE(defaults().synchronize());
    }
    UserDefaults::resetForTesting();
    EXPECT_TRUE(fs::is_regular_file(preferencesFile(fresh, identity::bundleIdentifier)));
    EXPECT_TRUE(output_.lines().empty()) << output_.text();
}

// SIGTERM and SIGINT save what waits for its save before the program ends; the program is told on
// the thread that waited for the signal. Each case runs in a process of its own, which the signal
// reaches.
TEST_F(UserDefaultsSavesTest, ATerminationSignalSavesWhatWaitsAndThenEndsTheProgram) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        EXPECT_EXIT(
            {
                std::promise<int> told;
                // Time enough to end its own way, however loaded the machine is.
                const UserDefaultsTermination termination(
                    [&told](int number) { told.set_value(number); }, std::chrono::hours(24));
                const double start = scheduler().now().uptimeSeconds();
                defaults().setObject(str("pending"), "key");
                ::kill(::getpid(), signal);
                const int number = told.get_future().get();
                const auto stored = standardOnDisk();
                const auto found = stored.find("key");
                const std::string value =
                    found != stored.end() ? std::string(*found->second.stringValue()) : "-";
                std::fprintf(stderr, "told %d; on disk: %s; clock moved: %s\n", number,
                             value.c_str(),
                             scheduler().now().uptimeSeconds() == start ? "no" : "yes");
                std::_Exit(0);
            },
            ::testing::ExitedWithCode(0),
            "told " + std::to_string(signal) + "; on disk: pending; clock moved: no");
    }
}

// A program whose main queue is stuck never ends itself: a second signal ends it at once, long
// before its grace is over.
TEST_F(UserDefaultsSavesTest, ASecondTerminationSignalEndsTheProcessAtOnce) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            std::promise<void> told;
            const UserDefaultsTermination termination([&told](int) { told.set_value(); },
                                                      std::chrono::hours(24));
            ::kill(::getpid(), SIGTERM);
            told.get_future().wait();
            ::kill(::getpid(), SIGTERM);
            std::promise<void>().get_future().wait();  // stuck
        },
        ::testing::KilledBySignal(SIGTERM), "");
}

// A program whose main queue stays busy (here: never returns to it) is ended by the signal once
// its grace is over, whatever the main queue holds, with what waited for its save on disk: its
// settings and the other files written behind their changes. The program is a child process of
// its own; this test waits for its end.
TEST_F(UserDefaultsSavesTest, ABusyProgramIsEndedAfterItsGraceWithEverythingSaved) {
    const fs::path other = home_.path() / "other.txt";
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const UserDefaultsTermination termination([](int) {});
        WrittenBehind file("other.save", 1.0, [&] {
            std::ofstream(other) << "saved";
            return true;
        });
        defaults().setObject(str("pending"), "key");
        file.changed();
        ::kill(::getpid(), SIGTERM);
        // The main queue's work goes on and on; the signal is blocked on this thread.
        for (;;)
            ::pause();
    }
    // A generous bound for a loaded machine; a program that never ends fails here, not by hanging.
    const FileDescriptor ended(static_cast<int>(::syscall(SYS_pidfd_open, child, 0)));
    if (ended.valid()) {
        pollfd end{ended.get(), POLLIN, 0};
        if (::poll(&end, 1, 60'000) == 0) {
            ::kill(child, SIGKILL);
            ADD_FAILURE() << "the program did not end";
        }
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
    EXPECT_EQ(WTERMSIG(status), SIGTERM);
    EXPECT_EQ(standardOnDisk(), (PlistDictionary{{"key", str("pending")}}));
    EXPECT_EQ(zoral::testing::fileText(other), "saved");
}

}  // namespace
}  // namespace zoral::platform
