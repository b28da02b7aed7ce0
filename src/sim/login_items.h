#pragma once

// What makes applications start at login on the simulated system, in both of the system's forms:
// the main application's service of newer systems (its status, registering and unregistering,
// with failures a test can inject), and the session's login-items list of older ones (entries
// with their URL and properties). Which one the program uses follows the system's version.
//
// As the system keeps them from one session to the next, the service's status and the session's
// list may be kept in a file of the system's own (keepIn), which the next run takes up again. What
// the program or the user changes is written there behind the change, as the settings are
// (platform/written_behind.h): about a second of changes makes one save, on a thread of its own on
// the machine's clock, and the end of the world and the process's termination save at once. An
// entry is found and removed in a time that does not grow with the list.

#include <cstdint>
#include <filesystem>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "desktop_calls/service_management.h"
#include "platform/error.h"
#include "platform/plist_object.h"
#include "platform/thread_safety.h"
#include "platform/written_behind.h"

namespace zoral::sim {

class World;

struct SessionLoginItem {
    std::uint64_t identifier = 0;
    std::string url;
    platform::PlistDictionary properties;
    // False for an entry whose application is gone from the disk: its URL does not resolve.
    bool resolves = true;

    friend bool operator==(const SessionLoginItem&, const SessionLoginItem&) = default;
};

class LoginItems {
public:
    // The codes of the service's errors.
    static constexpr std::int64_t jobNotFoundError = 6;
    static constexpr std::int64_t jobPlistNotFoundError = 8;
    static constexpr std::int64_t alreadyRegisteredError = 12;

    enum class ServiceCall { registerService, unregisterService };

    static LoginItems& of(World& world);
    static LoginItems& current();

    // --- The main application's service
    desktop_calls::SMAppServiceStatus serviceStatus() const;
    void setServiceStatus(desktop_calls::SMAppServiceStatus status);
    // Every register (or unregister) call fails with the error until it is set to null; the
    // status stays as it was.
    void injectRegisterFailure(platform::ErrorRef error);
    void injectUnregisterFailure(platform::ErrorRef error);
    platform::ErrorRef registerFailure() const;
    platform::ErrorRef unregisterFailure() const;
    // The calls the program made, in order.
    std::vector<ServiceCall> serviceCalls() const;

    // Registering makes the service enabled; registering an enabled service fails (it is
    // registered already), as does registering one the system cannot find. Unregistering makes
    // it not registered; unregistering one that is not registered, or cannot be found, fails.
    bool registerService(platform::ErrorRef* error);
    bool unregisterService(platform::ErrorRef* error);

    // --- The session's login items
    std::vector<SessionLoginItem> sessionItems() const;
    // Appends an entry as the user or another program made it; unlike the list's own insertion
    // this may add a URL the list holds already.
    std::uint64_t addSessionItem(std::string url, platform::PlistDictionary properties,
                                 bool resolves = true);
    // Without the list the system opens none; a failing snapshot gives none.
    void setSessionListAvailable(bool available);
    bool sessionListAvailable() const;
    void setSnapshotFails(bool fails);
    bool snapshotFails() const;

    // Used by the platform calls.
    std::optional<std::vector<std::uint64_t>> snapshot() const;
    std::optional<SessionLoginItem> sessionItem(std::uint64_t identifier) const;
    // Inserts after the entry (at the front for 0, at the end for an entry the list does not
    // hold); a URL the list holds already moves there and takes the properties.
    std::uint64_t insertSessionItem(std::uint64_t after, const std::string& url,
                                    const platform::PlistDictionary& properties);
    bool removeSessionItem(std::uint64_t identifier);

    // --- Kept between runs
    // How long after a change its save comes, in seconds of the scheduler's clock.
    static constexpr double saveDelay = 1.0;

    // From now on every change of the service's status or of the session's list is saved, both
    // of them, into the file. With `load`, what the file holds takes their place first; a missing
    // file changes nothing. A file whose content cannot be used (not JSON, nesting too deep, not
    // a list of login items, larger than sim::maxWorldFileSize, or no regular file) changes
    // nothing either: it is moved aside to <file>.corrupt (numbered when earlier copies are
    // there) with one line. One that cannot be opened stays in place, one line says so, and it is
    // never saved over. A save writes no file through a link to what is not a regular file, and
    // makes no folder outside the file's own; a save that fails is said once, for as long as the
    // same fault lasts, and its changes wait for the next save. The injected failures and the
    // list's availability are no part of it.
    void keepIn(std::filesystem::path file, bool load);
    // Saves at once what waits for its save; false when it cannot be saved.
    bool synchronize();

private:
    using Items = std::list<SessionLoginItem>;

    std::uint64_t placeSessionItem(std::uint64_t after, const std::string& url,
                                   const platform::PlistDictionary& properties);
    // Adds the entry before `position`.
    void insertItem(Items::iterator position, SessionLoginItem item) ZORAL_REQUIRES(mutex_);
    // Reads the file into the items, saying what keeps it from being read.
    void takeUp(const std::filesystem::path& file);
    // A change to be saved, when there is a file to keep.
    void changed();
    // Writes the file; false when it could not be written.
    bool save(const std::filesystem::path& file);

    mutable platform::Mutex mutex_;
    desktop_calls::SMAppServiceStatus status_ ZORAL_GUARDED_BY(mutex_) =
        desktop_calls::SMAppServiceStatus::notRegistered;
    platform::ErrorRef registerFailure_ ZORAL_GUARDED_BY(mutex_);
    platform::ErrorRef unregisterFailure_ ZORAL_GUARDED_BY(mutex_);
    std::vector<ServiceCall> calls_ ZORAL_GUARDED_BY(mutex_);
    // In the list's order, each found by its identifier.
    Items items_ ZORAL_GUARDED_BY(mutex_);
    std::unordered_map<std::uint64_t, Items::iterator> places_ ZORAL_GUARDED_BY(mutex_);
    std::uint64_t nextItem_ ZORAL_GUARDED_BY(mutex_) = 1;
    bool listAvailable_ ZORAL_GUARDED_BY(mutex_) = true;
    bool snapshotFails_ ZORAL_GUARDED_BY(mutex_) = false;
    // The file could not be opened and is still in place: it is not saved over.
    bool saveBlocked_ ZORAL_GUARDED_BY(mutex_) = false;
    // The fault the last save met, until a save gets through: said once, not at every save.
    std::optional<std::string> lastFailure_ ZORAL_GUARDED_BY(mutex_);
    // Last, so that its final save finds everything else still there.
    std::shared_ptr<platform::WrittenBehind> saves_ ZORAL_GUARDED_BY(mutex_);
};

}  // namespace zoral::sim
