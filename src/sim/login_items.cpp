#include "sim/login_items.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "desktop_calls/hot_keys.h"
#include "desktop_calls/login_items.h"
#include "platform/atomic_file.h"
#include "platform/json.h"
#include "platform/output.h"
#include "platform/regular_file.h"
#include "sim/json_file.h"
#include "sim/world.h"
#include "sim/world_format.h"

namespace zoral::sim {

using desktop_calls::SMAppServiceStatus;

namespace {

bool fail(platform::ErrorRef* out, platform::ErrorRef error) {
    if (out != nullptr)
        *out = std::move(error);
    return false;
}

platform::ErrorRef serviceError(std::int64_t code, std::string description) {
    return platform::makeError(desktop_calls::smAppServiceErrorDomain, code,
                               std::move(description));
}

// What keeps the file's bytes from being a list of login items, if anything.
std::optional<std::string> readList(const std::vector<std::uint8_t>& bytes,
                                    LoginItemsDescription& read) {
    auto decoded = platform::decodeJson(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
        platform::RepeatedKeys::refused);
    if (!decoded.ok())
        return decoded.error();
    // Read as the part of a world it is; its faults are placed in the file itself.
    constexpr std::string_view part = "loginItems";
    const auto inFile = [&](std::string fault) {
        if (fault.starts_with(std::string(part) + "."))
            fault.erase(0, part.size() + 1);
        return fault;
    };
    try {
        platform::Json world = platform::Json::object();
        world[std::string(part)] = std::move(decoded).value();
        read = parseWorldDescription(world).loginItems;
    } catch (const WorldFileError& error) {
        return inFile(error.what());
    } catch (const json_codec::FormatError& error) {
        return inFile(error.what());
    }
    return std::nullopt;
}

// The file's text: one entry to a line, so that a long list stays well within what is read back.
std::string listText(const platform::Json& status, const platform::Json& items) {
    std::string text = "{\n  \"serviceStatus\": " + status.dump() + ",\n  \"sessionItems\": [";
    for (std::size_t index = 0; index < items.size(); ++index) {
        text += index == 0 ? "\n    " : ",\n    ";
        text += items[index].dump();
    }
    text += items.empty() ? "]\n}\n" : "\n  ]\n}\n";
    return text;
}

}  // namespace

LoginItems& LoginItems::of(World& world) {
    return world.component<LoginItems>();
}

LoginItems& LoginItems::current() {
    return of(World::current());
}

SMAppServiceStatus LoginItems::serviceStatus() const {
    const platform::MutexLock lock(mutex_);
    return status_;
}

void LoginItems::setServiceStatus(SMAppServiceStatus status) {
    {
        const platform::MutexLock lock(mutex_);
        status_ = status;
    }
    changed();
}

void LoginItems::injectRegisterFailure(platform::ErrorRef error) {
    const platform::MutexLock lock(mutex_);
    registerFailure_ = std::move(error);
}

void LoginItems::injectUnregisterFailure(platform::ErrorRef error) {
    const platform::MutexLock lock(mutex_);
    unregisterFailure_ = std::move(error);
}

platform::ErrorRef LoginItems::registerFailure() const {
    const platform::MutexLock lock(mutex_);
    return registerFailure_;
}

platform::ErrorRef LoginItems::unregisterFailure() const {
    const platform::MutexLock lock(mutex_);
    return unregisterFailure_;
}

std::vector<LoginItems::ServiceCall> LoginItems::serviceCalls() const {
    const platform::MutexLock lock(mutex_);
    return calls_;
}

bool LoginItems::registerService(platform::ErrorRef* error) {
    {
        const platform::MutexLock lock(mutex_);
        calls_.push_back(ServiceCall::registerService);
        if (registerFailure_)
            return fail(error, registerFailure_);
        if (status_ == SMAppServiceStatus::enabled)
            return fail(error,
                        serviceError(alreadyRegisteredError, "The service is already registered."));
        if (status_ == SMAppServiceStatus::notFound)
            return fail(error, serviceError(jobPlistNotFoundError, "The service cannot be found."));
        status_ = SMAppServiceStatus::enabled;
    }
    changed();
    return true;
}

bool LoginItems::unregisterService(platform::ErrorRef* error) {
    {
        const platform::MutexLock lock(mutex_);
        calls_.push_back(ServiceCall::unregisterService);
        if (unregisterFailure_)
            return fail(error, unregisterFailure_);
        if (status_ == SMAppServiceStatus::notRegistered || status_ == SMAppServiceStatus::notFound)
            return fail(error, serviceError(jobNotFoundError, "The service is not registered."));
        status_ = SMAppServiceStatus::notRegistered;
    }
    changed();
    return true;
}

std::vector<SessionLoginItem> LoginItems::sessionItems() const {
    const platform::MutexLock lock(mutex_);
    return {items_.begin(), items_.end()};
}

std::uint64_t LoginItems::addSessionItem(std::string url, platform::PlistDictionary properties,
                                         bool resolves) {
    std::uint64_t identifier = 0;
    {
        const platform::MutexLock lock(mutex_);
        identifier = nextItem_++;
        insertItem(items_.end(), {identifier, std::move(url), std::move(properties), resolves});
    }
    changed();
    return identifier;
}

void LoginItems::insertItem(Items::iterator position, SessionLoginItem item) {
    const std::uint64_t identifier = item.identifier;
    places_[identifier] = items_.insert(position, std::move(item));
}

void LoginItems::setSessionListAvailable(bool available) {
    const platform::MutexLock lock(mutex_);
    listAvailable_ = available;
}

bool LoginItems::sessionListAvailable() const {
    const platform::MutexLock lock(mutex_);
    return listAvailable_;
}

void LoginItems::setSnapshotFails(bool fails) {
    const platform::MutexLock lock(mutex_);
    snapshotFails_ = fails;
}

bool LoginItems::snapshotFails() const {
    const platform::MutexLock lock(mutex_);
    return snapshotFails_;
}

std::optional<std::vector<std::uint64_t>> LoginItems::snapshot() const {
    const platform::MutexLock lock(mutex_);
    if (snapshotFails_)
        return std::nullopt;
    std::vector<std::uint64_t> identifiers;
    identifiers.reserve(items_.size());
    std::ranges::transform(items_, std::back_inserter(identifiers), &SessionLoginItem::identifier);
    return identifiers;
}

std::optional<SessionLoginItem> LoginItems::sessionItem(std::uint64_t identifier) const {
    const platform::MutexLock lock(mutex_);
    const auto found = places_.find(identifier);
    if (found == places_.end())
        return std::nullopt;
    return *found->second;
}

std::uint64_t LoginItems::insertSessionItem(std::uint64_t after, const std::string& url,
                                            const platform::PlistDictionary& properties) {
    const std::uint64_t identifier = placeSessionItem(after, url, properties);
    changed();
    return identifier;
}

std::uint64_t LoginItems::placeSessionItem(std::uint64_t after, const std::string& url,
                                           const platform::PlistDictionary& properties) {
    const platform::MutexLock lock(mutex_);
    SessionLoginItem item{nextItem_, url, {}, true};
    // Where the entry was, when the list holds the URL already: the entry after it.
    std::optional<Items::iterator> formerPlace;
    if (const auto existing = std::ranges::find(items_, url, &SessionLoginItem::url);
        existing != items_.end()) {
        item = std::move(*existing);
        places_.erase(item.identifier);
        formerPlace = items_.erase(existing);
    } else {
        ++nextItem_;
    }
    for (const auto& [name, value] : properties)
        item.properties.insert_or_assign(name, value);
    auto position = items_.begin();
    if (after == item.identifier && formerPlace) {
        // After itself: it keeps its place.
        position = *formerPlace;
    } else if (after != 0) {
        const auto predecessor = places_.find(after);
        position = predecessor == places_.end() ? items_.end() : std::next(predecessor->second);
    }
    const std::uint64_t identifier = item.identifier;
    insertItem(position, std::move(item));
    return identifier;
}

bool LoginItems::removeSessionItem(std::uint64_t identifier) {
    {
        const platform::MutexLock lock(mutex_);
        const auto found = places_.find(identifier);
        if (found == places_.end())
            return false;
        items_.erase(found->second);
        places_.erase(found);
    }
    changed();
    return true;
}

void LoginItems::keepIn(std::filesystem::path file, bool load) {
    std::shared_ptr<platform::WrittenBehind> previous;
    {
        const platform::MutexLock lock(mutex_);
        previous = std::move(saves_);
        saveBlocked_ = false;
        lastFailure_.reset();
    }
    // What waits goes to the file it was meant for.
    previous.reset();
    if (load)
        takeUp(file);
    auto saves = std::make_shared<platform::WrittenBehind>("login-items.save", saveDelay,
                                                           [this, file] { return save(file); });
    const platform::MutexLock lock(mutex_);
    saves_ = std::move(saves);
}

bool LoginItems::synchronize() {
    std::shared_ptr<platform::WrittenBehind> saves;
    {
        const platform::MutexLock lock(mutex_);
        saves = saves_;
    }
    return !saves || saves->saveNow();
}

void LoginItems::takeUp(const std::filesystem::path& file) {
    auto read = platform::readRegularFile(file, maxWorldFileSize);
    std::optional<std::string> problem;
    LoginItemsDescription kept;
    if (const auto* failure = std::get_if<platform::FileReadFailure>(&read)) {
        switch (failure->kind) {
            case platform::FileReadFailure::Kind::missing:
                return;
            case platform::FileReadFailure::Kind::unreadable: {
                // Nothing says its content is lost: it is left for the user to mend.
                {
                    const platform::MutexLock lock(mutex_);
                    saveBlocked_ = true;
                }
                platform::output::printLine(
                    "Login items: cannot open " + file.string() + " (" + failure->reason +
                    "); it stays in place, and changes to the login items are kept in memory "
                    "only");
                return;
            }
            case platform::FileReadFailure::Kind::notRegular:
            case platform::FileReadFailure::Kind::tooLarge:
                problem = failure->reason;
                break;
        }
    } else {
        problem = readList(std::get<std::vector<std::uint8_t>>(read), kept);
    }
    if (problem) {
        // Moved aside rather than left to the next save, which would replace it: what may still
        // be recovered from it stays.
        auto aside = platform::setFileAside(file);
        if (const auto* error = std::get_if<std::string>(&aside)) {
            {
                const platform::MutexLock lock(mutex_);
                saveBlocked_ = true;
            }
            platform::output::printLine("Login items: cannot read " + file.string() + " (" +
                                        *problem + ") nor move it aside (" + *error +
                                        "); changes to the login items will not be saved");
        } else {
            platform::output::printLine("Login items: cannot read " + file.string() + " (" +
                                        *problem + "); moved it to " +
                                        std::get<std::filesystem::path>(aside).string());
        }
        return;
    }
    const platform::MutexLock lock(mutex_);
    status_ = kept.serviceStatus;
    items_.clear();
    places_.clear();
    for (SessionLoginItemDescription& item : kept.sessionItems) {
        insertItem(items_.end(),
                   {nextItem_++, std::move(item.url), std::move(item.properties), item.resolves});
    }
}

void LoginItems::changed() {
    std::shared_ptr<platform::WrittenBehind> saves;
    {
        const platform::MutexLock lock(mutex_);
        saves = saves_;
    }
    if (saves)
        saves->changed();
}

bool LoginItems::save(const std::filesystem::path& file) {
    WorldDescription description;
    {
        const platform::MutexLock lock(mutex_);
        // The line was said when the file was found.
        if (saveBlocked_)
            return false;
        description.loginItems.serviceStatus = status_;
        description.loginItems.sessionItems.reserve(items_.size());
        for (const SessionLoginItem& item : items_) {
            description.loginItems.sessionItems.push_back(
                {.url = item.url, .properties = item.properties, .resolves = item.resolves});
        }
    }
    const platform::Json formatted =
        formatWorldDescription(description).value("loginItems", platform::Json::object());
    const std::string text =
        listText(formatted.value("serviceStatus", platform::Json("notRegistered")),
                 formatted.value("sessionItems", platform::Json::array()));
    // The kind leaves out the path, which names a new temporary file at every save.
    struct Failure {
        std::string kind;
        std::string line;
    };
    std::optional<Failure> failure;
    if (text.size() > maxWorldFileSize) {
        failure =
            Failure{"too large", "Login items: not saved: the list would take " +
                                     std::to_string(text.size()) + " bytes, more than the " +
                                     std::to_string(maxWorldFileSize) + " that are read back"};
    } else if (const auto error = platform::writeFileAtomically(
                   file, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()),
                   // Its folder is made when it is missing, and no folder outside it.
                   {.within = file.parent_path()})) {
        failure = Failure{std::to_string(static_cast<int>(error->stage)) + error->reason,
                          "Login items: not saved: " + error->description()};
    }
    std::optional<std::string> line;
    {
        const platform::MutexLock lock(mutex_);
        if (!failure) {
            lastFailure_.reset();
        } else if (lastFailure_ != failure->kind) {
            lastFailure_ = failure->kind;
            line = failure->line;
        }
    }
    if (line)
        platform::output::printLine(*line);
    return !failure;
}

}  // namespace zoral::sim

namespace zoral::desktop_calls {

using sim::LoginItems;

SMAppService SMAppService::mainAppService() {
    return SMAppService();
}

SMAppServiceStatus SMAppService::status() const {
    return LoginItems::current().serviceStatus();
}

bool SMAppService::registerAndReturnError(platform::ErrorRef* error) const {
    return LoginItems::current().registerService(error);
}

bool SMAppService::unregisterAndReturnError(platform::ErrorRef* error) const {
    return LoginItems::current().unregisterService(error);
}

namespace ls {

// The session's list; its entries live in the world.
class SharedFileList {};

SharedFileListRef sharedFileListCreateSessionLoginItems() {
    if (!LoginItems::current().sessionListAvailable())
        return nullptr;
    return std::make_shared<SharedFileList>();
}

std::optional<std::vector<SharedFileListItem>> sharedFileListCopySnapshot(
    const SharedFileListRef& list) {
    if (!list)
        return std::nullopt;
    const auto identifiers = LoginItems::current().snapshot();
    if (!identifiers)
        return std::nullopt;
    std::vector<SharedFileListItem> items;
    for (const std::uint64_t identifier : *identifiers)
        items.emplace_back(identifier);
    return items;
}

std::optional<std::string> sharedFileListItemCopyResolvedURL(SharedFileListItem item,
                                                             std::uint32_t flags) {
    // The flags only keep the system from asking the user while it resolves.
    (void)flags;
    const auto entry = LoginItems::current().sessionItem(item.identifier());
    if (!entry || !entry->resolves)
        return std::nullopt;
    return entry->url;
}

std::optional<platform::PlistObject> sharedFileListItemCopyProperty(SharedFileListItem item,
                                                                    std::string_view name) {
    const auto entry = LoginItems::current().sessionItem(item.identifier());
    if (!entry)
        return std::nullopt;
    const auto found = entry->properties.find(name);
    if (found == entry->properties.end())
        return std::nullopt;
    return found->second;
}

SharedFileListItem sharedFileListInsertItemURL(const SharedFileListRef& list,
                                               SharedFileListItem insertAfter,
                                               const std::string& url,
                                               const platform::PlistDictionary& properties) {
    if (!list)
        return {};
    return SharedFileListItem(
        LoginItems::current().insertSessionItem(insertAfter.identifier(), url, properties));
}

OSStatus sharedFileListItemRemove(const SharedFileListRef& list, SharedFileListItem item) {
    if (!list || !LoginItems::current().removeSessionItem(item.identifier()))
        return carbon::paramErr;
    return carbon::noErr;
}

}  // namespace ls
}  // namespace zoral::desktop_calls
