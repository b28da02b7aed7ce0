// What starts at login on the simulated system: the main application's service and the
// session's login-items list.

#include "desktop_calls/login_items.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include "desktop_calls/service_management.h"
#include "sim/json_file.h"
#include "sim/login_items.h"
#include "sim/world.h"
#include "support/captured_output.h"
#include "support/file_permissions.h"
#include "support/file_text.h"
#include "support/temporary_home.h"
#include "support/virtual_clock.h"

namespace zoral::sim {
namespace {

namespace ls = desktop_calls::ls;
using desktop_calls::SMAppService;
using desktop_calls::SMAppServiceStatus;
using platform::PlistObject;

TEST(LoginItemsService, RegisteringAndUnregisteringMoveTheStatusOrFail) {
    ScopedWorld world;
    const SMAppService service = SMAppService::mainAppService();
    struct Step {
        bool registering;
        SMAppServiceStatus before;
        std::optional<std::int64_t> error;
        SMAppServiceStatus after;
    };
    using enum SMAppServiceStatus;
    const Step steps[] = {
        {true, notRegistered, std::nullopt, enabled},
        {true, requiresApproval, std::nullopt, enabled},
        {true, enabled, LoginItems::alreadyRegisteredError, enabled},
        {true, notFound, LoginItems::jobPlistNotFoundError, notFound},
        {false, enabled, std::nullopt, notRegistered},
        {false, requiresApproval, std::nullopt, notRegistered},
        {false, notRegistered, LoginItems::jobNotFoundError, notRegistered},
        {false, notFound, LoginItems::jobNotFoundError, notFound},
    };
    for (const Step& step : steps) {
        LoginItems::of(*world).setServiceStatus(step.before);
        platform::ErrorRef error;
        const bool succeeded = step.registering ? service.registerAndReturnError(&error)
                                                : service.unregisterAndReturnError(&error);
        SCOPED_TRACE(std::to_string(step.registering) + " " +
                     std::to_string(static_cast<int>(step.before)));
        EXPECT_EQ(succeeded, !step.error);
        EXPECT_EQ(error ? std::optional(error->code()) : std::nullopt, step.error);
        if (error) {
            EXPECT_EQ(error->domain(), desktop_calls::smAppServiceErrorDomain);
        }
        EXPECT_EQ(service.status(), step.after);
    }
}

TEST(LoginItemsService, AnInjectedFailureLeavesTheStatus) {
    ScopedWorld world;
    LoginItems& items = LoginItems::of(*world);
    const auto failure = platform::makeError("test", 7, "no");
    items.injectRegisterFailure(failure);
    platform::ErrorRef error;
    EXPECT_FALSE(SMAppService::mainAppService().registerAndReturnError(&error));
    EXPECT_EQ(error, failure);
    EXPECT_FALSE(SMAppService::mainAppService().registerAndReturnError(nullptr));
    EXPECT_EQ(items.serviceStatus(), SMAppServiceStatus::notRegistered);
    items.injectRegisterFailure(nullptr);
    EXPECT_TRUE(SMAppService::mainAppService().registerAndReturnError(nullptr));
    EXPECT_EQ(items.serviceCalls().size(), 3u);
}

TEST(SessionLoginItems, InsertingAUrlAgainUpdatesItsEntry) {
    ScopedWorld world;
    LoginItems& items = LoginItems::of(*world);
    const ls::SharedFileListRef list = ls::sharedFileListCreateSessionLoginItems();
    ASSERT_TRUE(list);
    const auto urls = [&] {
        std::vector<std::string> result;
        const auto snapshot = ls::sharedFileListCopySnapshot(list);
        for (const ls::SharedFileListItem item : snapshot.value())
            result.push_back(*ls::sharedFileListItemCopyResolvedURL(item, 0));
        return result;
    };
    const auto hidden = PlistObject::boolean(true);

    const auto mail = ls::sharedFileListInsertItemURL(list, {}, "file:///Mail.app/", {});
    const auto zoral = ls::sharedFileListInsertItemURL(list, {}, "file:///Zoral.app/",
                                                       {{"LoginItemHidden", hidden}});
    EXPECT_EQ(urls(), (std::vector<std::string>{"file:///Zoral.app/", "file:///Mail.app/"}))
        << "no predecessor: at the front";
    ls::sharedFileListInsertItemURL(list, mail, "file:///Notes.app/", {});

    // Again: the same entry, moved and given the properties.
    const auto again = ls::sharedFileListInsertItemURL(
        list, mail, "file:///Zoral.app/", {{"LoginItemHidden", PlistObject::boolean(false)}});
    EXPECT_EQ(again, zoral);
    EXPECT_EQ(urls(), (std::vector<std::string>{"file:///Mail.app/", "file:///Zoral.app/",
                                                "file:///Notes.app/"}));
    EXPECT_EQ(ls::sharedFileListItemCopyProperty(zoral, "LoginItemHidden"),
              PlistObject::boolean(false));
    EXPECT_EQ(ls::sharedFileListInsertItemURL(list, zoral, "file:///Zoral.app/", {}), zoral);
    EXPECT_EQ(urls()[1], "file:///Zoral.app/") << "after itself: it stays";

    EXPECT_EQ(ls::sharedFileListItemRemove(list, zoral), desktop_calls::carbon::noErr);
    EXPECT_EQ(ls::sharedFileListItemRemove(list, zoral), desktop_calls::carbon::paramErr);
    EXPECT_EQ(ls::sharedFileListItemCopyProperty(zoral, "LoginItemHidden"), std::nullopt);
    EXPECT_EQ(ls::sharedFileListItemCopyResolvedURL(zoral, 0), std::nullopt);
    EXPECT_EQ(items.sessionItems().size(), 2u);
}

TEST(SessionLoginItems, TheWorldCanTakeAwayTheListItsSnapshotOrAnEntrysTarget) {
    ScopedWorld world;
    LoginItems& items = LoginItems::of(*world);
    const auto gone = items.addSessionItem("file:///Gone.app/", {}, false);
    EXPECT_EQ(ls::sharedFileListItemCopyResolvedURL(ls::SharedFileListItem(gone), 0), std::nullopt);

    items.setSnapshotFails(true);
    const auto list = ls::sharedFileListCreateSessionLoginItems();
    EXPECT_EQ(ls::sharedFileListCopySnapshot(list), std::nullopt);
    items.setSessionListAvailable(false);
    EXPECT_EQ(ls::sharedFileListCreateSessionLoginItems(), nullptr);
}

// The system keeps what the program and the user change of its login items for the next run, in
// both of its forms: a world that takes the file up starts from what the last one left.
TEST(KeptLoginItems, TheNextRunStartsFromWhatThisOneChanged) {
    const zoral::testing::TemporaryHome home;
    const auto file = home.path() / "Library" / "LoginItems.json";
    const auto hidden = PlistObject::boolean(true);
    {
        ScopedWorld world;
        LoginItems::of(*world).keepIn(file, /*load=*/true);
        ASSERT_TRUE(SMAppService::mainAppService().registerAndReturnError(nullptr));
        const auto list = ls::sharedFileListCreateSessionLoginItems();
        ls::sharedFileListInsertItemURL(list, {}, "file:///Zoral.app/",
                                        {{"LoginItemHidden", hidden}});
        ls::sharedFileListInsertItemURL(list, {}, "file:///Mail.app/", {});
    }
    {
        ScopedWorld world;
        LoginItems& items = LoginItems::of(*world);
        items.keepIn(file, /*load=*/true);
        EXPECT_EQ(items.serviceStatus(), SMAppServiceStatus::enabled);
        const auto kept = items.sessionItems();
        ASSERT_EQ(kept.size(), 2u);
        EXPECT_EQ(kept[0].url, "file:///Mail.app/");
        EXPECT_EQ(kept[1].url, "file:///Zoral.app/");
        EXPECT_EQ(kept[1].properties.at("LoginItemHidden"), hidden);
        // Taking them away is kept too.
        ASSERT_TRUE(SMAppService::mainAppService().unregisterAndReturnError(nullptr));
        const auto list = ls::sharedFileListCreateSessionLoginItems();
        EXPECT_EQ(ls::sharedFileListItemRemove(list, ls::SharedFileListItem(kept[0].identifier)),
                  desktop_calls::carbon::noErr);
    }
    ScopedWorld world;
    LoginItems& items = LoginItems::of(*world);
    items.keepIn(file, /*load=*/true);
    EXPECT_EQ(items.serviceStatus(), SMAppServiceStatus::notRegistered);
    ASSERT_EQ(items.sessionItems().size(), 1u);
    EXPECT_EQ(items.sessionItems()[0].url, "file:///Zoral.app/");
}

// A world that gives its own login items keeps them: the kept file is not taken up, and the next
// change keeps the world's items with it. A file that is missing or cannot be read leaves the
// items as the world has them.
TEST(KeptLoginItems, AWorldsOwnItemsAndAnUnreadableFileLeaveTheItemsAsTheyAre) {
    const zoral::testing::TemporaryHome home;
    const auto file = home.path() / "LoginItems.json";
    struct Case {
        const char* what;
        std::optional<std::string> contents;
        bool load;
    };
    const Case cases[] = {
        {"no file", std::nullopt, true},
        {"not JSON", "{\"serviceStatus\": ", true},
        {"an unknown status", R"({"serviceStatus": "sometimes", "sessionItems": []})", true},
        {"a world that gives its own", R"({"serviceStatus": "enabled", "sessionItems": []})",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(file);
        if (c.contents)
            std::ofstream(file) << *c.contents;
        ScopedWorld world;
        LoginItems& items = LoginItems::of(*world);
        items.setServiceStatus(SMAppServiceStatus::requiresApproval);
        items.addSessionItem("file:///Notes.app/", {});
        items.keepIn(file, c.load);
        EXPECT_EQ(items.serviceStatus(), SMAppServiceStatus::requiresApproval);
        ASSERT_EQ(items.sessionItems().size(), 1u);

        items.addSessionItem("file:///Mail.app/", {});
        ASSERT_TRUE(items.synchronize());
        ScopedWorld next;
        LoginItems& taken = LoginItems::of(*next);
        taken.keepIn(file, /*load=*/true);
        EXPECT_EQ(taken.serviceStatus(), SMAppServiceStatus::requiresApproval);
        EXPECT_EQ(taken.sessionItems().size(), 2u);
    }
}

// The list is saved behind its changes: a burst of them makes one save, about a second after the
// first, and the end of the world saves what still waits. Each save puts a new file in place.
class KeptLoginItemsTest : public zoral::testing::VirtualClockTest {
protected:
    // Whether a save put a new file in place since the last look.
    bool replaced() {
        struct stat status {};
        std::optional<ino_t> now;
        if (::stat(file.c_str(), &status) == 0)
            now = status.st_ino;
        const bool changed = now != seen_;
        seen_ = now;
        return changed;
    }

    std::string text() const { return zoral::testing::fileText(file); }

    zoral::testing::TemporaryHome home;
    zoral::testing::ScopedOutputCapture output;
    std::filesystem::path file = home.path() / "Library" / "LoginItems.json";

private:
    std::optional<ino_t> seen_;
};

TEST_F(KeptLoginItemsTest, ABurstOfChangesIsSavedOnceBehindIt) {
    {
        ScopedWorld world;
        LoginItems& items = LoginItems::of(*world);
        items.keepIn(file, /*load=*/true);
        std::vector<std::uint64_t> added;
        for (int index = 0; index < 200; ++index)
            added.push_back(
                items.addSessionItem("file:///App" + std::to_string(index) + ".app/", {}));
        for (int index = 0; index < 150; ++index)
            items.removeSessionItem(added[static_cast<std::size_t>(index)]);
        items.setServiceStatus(SMAppServiceStatus::enabled);
        EXPECT_FALSE(replaced()) << "saved in the changes";
        scheduler().advance(LoginItems::saveDelay - 0.01);
        EXPECT_FALSE(replaced()) << "saved before the delay was over";
        scheduler().advance(0.02);
        EXPECT_TRUE(replaced());
        scheduler().advance(10);
        EXPECT_FALSE(replaced()) << "saved again with nothing changed";

        items.removeSessionItem(added[150]);
        EXPECT_TRUE(items.synchronize());
        EXPECT_TRUE(replaced()) << "synchronize saves at once";
        items.removeSessionItem(added[151]);
    }
    EXPECT_TRUE(replaced()) << "the world's end saves what waits";
    ScopedWorld next;
    LoginItems& taken = LoginItems::of(*next);
    taken.keepIn(file, /*load=*/true);
    EXPECT_EQ(taken.serviceStatus(), SMAppServiceStatus::enabled);
    ASSERT_EQ(taken.sessionItems().size(), 48U);
    EXPECT_EQ(taken.sessionItems()[0].url, "file:///App152.app/");
    EXPECT_TRUE(output.lines().empty()) << output.text();
}

// A file whose content cannot be used is said once and moved aside, never over an earlier copy,
// and the list starts as the world has it; the next save writes a new file. One that cannot be
// opened stays where it is and is never saved over.
TEST_F(KeptLoginItemsTest, AFileThatCannotBeUsedIsSaidOnceAndKept) {
    namespace fs = std::filesystem;
    const auto nested = [](std::size_t depth) {
        return "{\"serviceStatus\": \"enabled\", \"sessionItems\": " + std::string(depth, '[') +
               std::string(depth, ']') + "}";
    };
    struct Case {
        const char* what;
        std::function<void()> make;
        const char* said;
    };
    const Case cases[] = {
        {"not JSON", [&] { std::ofstream(file) << "{\"serviceStatus\": "; }, "line 1"},
        {"a NUL byte",
         [&] {
             std::string text = R"({"serviceStatus": "enabled", "sessionItems": []})";
             text.insert(21, 1, '\0');
             std::ofstream(file, std::ios::binary) << text;
         },
         "a NUL byte"},
        {"600 deep", [&] { std::ofstream(file) << nested(600); }, "nesting deeper than"},
        {"not a list of login items",
         [&] { std::ofstream(file) << R"({"serviceStatus": "sometimes", "sessionItems": []})"; },
         "(serviceStatus: expected notRegistered, "},
        {"larger than is read",
         [&] {
             std::ofstream(file) << "{}";
             fs::resize_file(file, maxWorldFileSize + 1);
         },
         "larger than"},
        {"a folder", [&] { fs::create_directories(file / "inside"); }, "a directory"},
        {"a named pipe", [&] { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); }, "a named pipe"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(file.parent_path());
        fs::create_directories(file.parent_path());
        std::ofstream(file.string() + ".corrupt") << "an earlier copy";
        c.make();
        const auto made = fs::symlink_status(file);
        const std::uintmax_t size = fs::is_regular_file(made) ? fs::file_size(file) : 0;
        output.clear();
        {
            ScopedWorld world;
            LoginItems& items = LoginItems::of(*world);
            items.keepIn(file, /*load=*/true);
            ASSERT_EQ(output.lines().size(), 1U) << output.text();
            EXPECT_THAT(output.lines()[0], ::testing::HasSubstr(c.said));
            EXPECT_THAT(output.lines()[0],
                        ::testing::HasSubstr("moved it to " + file.string() + ".corrupt.1"));
            EXPECT_EQ(items.serviceStatus(), SMAppServiceStatus::notRegistered);
            EXPECT_TRUE(items.sessionItems().empty());
            const fs::path aside = file.string() + ".corrupt.1";
            EXPECT_EQ(fs::symlink_status(aside).type(), made.type());
            if (fs::is_regular_file(made)) {
                EXPECT_EQ(fs::file_size(aside), size);
            }
            items.addSessionItem("file:///Notes.app/", {});
            EXPECT_TRUE(items.synchronize());
        }
        ScopedWorld next;
        LoginItems& taken = LoginItems::of(*next);
        taken.keepIn(file, /*load=*/true);
        ASSERT_EQ(taken.sessionItems().size(), 1U);
        EXPECT_EQ(zoral::testing::fileText(file.string() + ".corrupt"), "an earlier copy");
        EXPECT_EQ(output.lines().size(), 1U) << output.text();
    }

    // A file that cannot be opened: its content may be fine.
    fs::remove_all(file.parent_path());
    fs::create_directories(file.parent_path());
    std::ofstream(file) << R"({"serviceStatus": "enabled", "sessionItems": []})";
    fs::permissions(file, fs::perms::none);
    output.clear();
    const zoral::testing::ScopedFilePermissions asAUser;
    {
        ScopedWorld world;
        LoginItems& items = LoginItems::of(*world);
        items.keepIn(file, /*load=*/true);
        ASSERT_EQ(output.lines().size(), 1U) << output.text();
        EXPECT_THAT(output.lines()[0], ::testing::HasSubstr("Permission denied"));
        EXPECT_THAT(output.lines()[0], ::testing::HasSubstr("it stays in place"));
        items.addSessionItem("file:///Notes.app/", {});
        EXPECT_FALSE(items.synchronize());
    }
    EXPECT_EQ(output.lines().size(), 1U) << output.text();
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(text(), R"({"serviceStatus": "enabled", "sessionItems": []})");
    EXPECT_FALSE(fs::exists(file.string() + ".corrupt"));
}

// A save that cannot be made is said once, for as long as the same fault lasts, and the changes
// wait in memory for a save that gets through. It writes nothing where a link leads to what is no
// regular file: the device node (of the test's own, in a scratch folder outside the home) and the
// named pipe stay as they are.
TEST_F(KeptLoginItemsTest, AFailedSaveIsSaidOnceAndALinkToWhatIsNoFileIsNotFollowed) {
    namespace fs = std::filesystem;
    const fs::path outside = home.path().string() + "-outside";
    struct Case {
        const char* what;
        std::function<bool(const fs::path&)> make;
        const char* said;
    };
    const Case cases[] = {
        {"a link to a device node",
         [](const fs::path& node) {
             return ::mknod(node.c_str(), S_IFCHR | 0666, ::makedev(1, 3)) == 0;
         },
         "a device, not a regular file"},
        {"a link to a named pipe",
         [](const fs::path& node) { return ::mkfifo(node.c_str(), 0600) == 0; },
         "a named pipe, not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(file.parent_path());
        fs::remove_all(outside);
        fs::create_directories(file.parent_path());
        fs::create_directories(outside);
        const fs::path node = outside / "node";
        if (!c.make(node)) {
            std::cout << c.what << ": not made for this user, skipped\n";
            continue;
        }
        fs::create_symlink(node, file);
        struct stat before {};
        ASSERT_EQ(::lstat(node.c_str(), &before), 0);
        output.clear();
        {
            ScopedWorld world;
            LoginItems& items = LoginItems::of(*world);
            // A world that gives its own list does not read the file.
            items.keepIn(file, /*load=*/false);
            for (int change = 0; change < 3; ++change) {
                items.addSessionItem("file:///App" + std::to_string(change) + ".app/", {});
                scheduler().advance(LoginItems::saveDelay);
            }
            EXPECT_FALSE(items.synchronize());
            ASSERT_EQ(output.lines().size(), 1U) << output.text();
            EXPECT_THAT(
                output.lines()[0],
                ::testing::HasSubstr("Login items: not saved: cannot create " + file.string()));
            EXPECT_THAT(output.lines()[0], ::testing::HasSubstr(c.said));

            // Once the link is gone, the changes that waited are saved.
            fs::remove(file);
            EXPECT_TRUE(items.synchronize());
        }
        struct stat after {};
        ASSERT_EQ(::lstat(node.c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(after.st_rdev, before.st_rdev);
        EXPECT_EQ(std::distance(fs::directory_iterator(outside), fs::directory_iterator()), 1);
        EXPECT_EQ(output.lines().size(), 1U) << output.text();
        ScopedWorld next;
        LoginItems& taken = LoginItems::of(*next);
        taken.keepIn(file, /*load=*/true);
        EXPECT_EQ(taken.sessionItems().size(), 3U);
    }
    fs::remove_all(outside);
}

}  // namespace
}  // namespace zoral::sim
