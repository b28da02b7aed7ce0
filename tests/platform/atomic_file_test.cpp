#include "platform/atomic_file.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include "platform/file_descriptor.h"
#include "support/file_text.h"
#include "support/temporary_home.h"

namespace zoral::platform {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// What a node of the file system is, as far as a save could change it.
struct NodeIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    mode_t mode = 0;
    dev_t represents = 0;  // the device a device node stands for

    friend bool operator==(const NodeIdentity&, const NodeIdentity&) = default;
};

std::optional<NodeIdentity> nodeIdentity(const fs::path& path) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0)
        return std::nullopt;
    return NodeIdentity{status.st_dev, status.st_ino, status.st_mode, status.st_rdev};
}

std::vector<std::string> folderEntries(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    return names;
}

std::span<const std::uint8_t> textBytes(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// A save through a link replaces only a regular file. A device, a named pipe or a socket where
// the link leads (or at the path itself) is refused with its kind named, and neither it nor
// anything else in its folder changes: the rename would have put a file of JSON in the place of
// the device. The device nodes are of the test's own, made in a scratch folder outside the home
// (for a user who may make them).
TEST(AtomicWrites, OnlyARegularFileIsReplacedThroughALinkOrAtThePath) {
    const zoral::testing::TemporaryHome home;
    const fs::path outside = home.path().string() + "-outside";
    struct Case {
        const char* what;
        // Makes the node at the place given; false when this user cannot.
        std::function<bool(const fs::path&)> make;
        const char* kind;
        bool throughLink;
    };
    FileDescriptor socketHolder;
    const auto makeSocket = [&](const fs::path& place) {
        socketHolder.reset(::socket(AF_UNIX, SOCK_STREAM, 0));
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string name = place.string();
        if (!socketHolder.valid() || name.size() >= sizeof address.sun_path)
            return false;
        name.copy(address.sun_path, name.size());
        return ::bind(socketHolder.get(), reinterpret_cast<const sockaddr*>(&address),
                      sizeof address) == 0;
    };
    const auto makeDevice = [](const fs::path& place) {
        return ::mknod(place.c_str(), S_IFCHR | 0666, ::makedev(1, 3)) == 0;
    };
    const auto makePipe = [](const fs::path& place) { return ::mkfifo(place.c_str(), 0600) == 0; };
    const Case cases[] = {
        {"a link to a device node", makeDevice, "a device", true},
        {"a link to a named pipe", makePipe, "a named pipe", true},
        {"a link to a socket", makeSocket, "a socket", true},
        {"a device node at the path", makeDevice, "a device", false},
        {"a named pipe at the path", makePipe, "a named pipe", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(home.path() / "Library");
        fs::remove_all(outside);
        fs::create_directories(home.path() / "Library");
        fs::create_directories(outside);
        const fs::path file = home.path() / "Library" / "LoginItems.json";
        const fs::path node = c.throughLink ? outside / "node" : file;
        if (!c.make(node)) {
            std::cout << c.what << ": not made for this user, skipped\n";
            continue;
        }
        if (c.throughLink)
            fs::create_symlink(node, file);
        const auto before = nodeIdentity(node);
        const auto foldersBefore = folderEntries(outside);

        const auto failure = writeFileAtomically(file, textBytes("{\"sessionItems\": []}\n"),
                                                 {.within = home.path() / "Library"});
        ASSERT_TRUE(failure.has_value()) << "replaced";
        EXPECT_EQ(failure->path, file);
        EXPECT_THAT(failure->description(),
                    HasSubstr(std::string(c.kind) + ", not a regular file"));
        if (c.throughLink) {
            EXPECT_THAT(failure->description(), HasSubstr("a link leads it to " + node.string()));
        }
        EXPECT_EQ(nodeIdentity(node), before);
        EXPECT_EQ(folderEntries(outside), foldersBefore);
        if (c.throughLink) {
            EXPECT_TRUE(fs::is_symlink(file));
        }
        EXPECT_EQ(folderEntries(home.path() / "Library"),
                  std::vector<std::string>{"LoginItems.json"})
            << "no temporary file left";
        socketHolder.reset(-1);
    }
    fs::remove_all(outside);

    // A regular file where the link leads is the user's choice of place: it is written through.
    fs::create_directories(outside);
    const fs::path file = home.path() / "Library" / "LoginItems.json";
    fs::remove(file);
    std::ofstream(outside / "kept.json") << "old";
    fs::create_symlink(outside / "kept.json", file);
    EXPECT_FALSE(writeFileAtomically(file, textBytes("new"), {.within = home.path() / "Library"}));
    EXPECT_TRUE(fs::is_symlink(file));
    EXPECT_EQ(zoral::testing::fileText(outside / "kept.json"), "new");
    fs::remove_all(outside);
}

}  // namespace
}  // namespace zoral::platform
