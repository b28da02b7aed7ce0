// What starts at login on the simulated system: the main application's service and the
// session's login-items list.

#include "desktop_calls/login_items.h"

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "desktop_calls/service_management.h"
#include "sim/login_items.h"
#include "sim/world.h"
#include "support/temporary_home.h"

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
        ScopedWorld next;
        LoginItems& taken = LoginItems::of(*next);
        taken.keepIn(file, /*load=*/true);
        EXPECT_EQ(taken.serviceStatus(), SMAppServiceStatus::requiresApproval);
        EXPECT_EQ(taken.sessionItems().size(), 2u);
    }
}

}  // namespace
}  // namespace zoral::sim
