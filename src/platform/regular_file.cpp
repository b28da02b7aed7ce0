#include "platform/regular_file.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/file_descriptor.h"
#include "platform/process_state.h"

namespace zoral::platform {
namespace {

struct SizeLimit {
    std::atomic<std::size_t> bytes{maxPropertyListFileSize};
};

std::atomic<std::size_t>& sizeLimit() {
    return processPart<SizeLimit>().bytes;
}

// Set-aside copies are numbered up to here; past it the file stays where it is.
constexpr int maxSetAsideCopies = 1000;

// Moves the file to `to` unless something is there already; 0, or the error.
int moveWithoutReplacing(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // A file system that cannot refuse to replace: look first.
    struct stat existing {};
    if (::lstat(to.c_str(), &existing) == 0)
        return EEXIST;
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

FileReadFailure tooLarge(std::size_t maxSize) {
    return {FileReadFailure::Kind::tooLarge, "larger than " + std::to_string(maxSize) + " bytes"};
}

}  // namespace

std::string kindOfFile(mode_t mode) {
    if (S_ISREG(mode))
        return "a regular file";
    if (S_ISDIR(mode))
        return "a directory";
    if (S_ISFIFO(mode))
        return "a named pipe";
    if (S_ISSOCK(mode))
        return "a socket";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "a device";
    if (S_ISLNK(mode))
        return "a symbolic link";
    return "not a regular file";
}

std::size_t propertyListFileSizeLimit() {
    return sizeLimit().load();
}

void setPropertyListFileSizeLimitForTesting(std::optional<std::size_t> limit) {
    sizeLimit().store(limit.value_or(maxPropertyListFileSize));
}

std::variant<std::vector<std::uint8_t>, FileReadFailure> readRegularFile(
    const std::filesystem::path& path, std::size_t maxSize) {
    // What is no regular file is refused before it is opened: opening a device may act on it.
    struct stat named {};
    if (::stat(path.c_str(), &named) == 0 && !S_ISREG(named.st_mode))
        return FileReadFailure{FileReadFailure::Kind::notRegular, kindOfFile(named.st_mode)};
    // Opening a pipe without O_NONBLOCK waits for a writer; with it, the open returns and the
    // check below refuses what is not a regular file (one that took the name meanwhile). Regular
    // files ignore the flag.
    const int opened = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (opened < 0) {
        const int error = errno;
        return FileReadFailure{
            error == ENOENT ? FileReadFailure::Kind::missing : FileReadFailure::Kind::unreadable,
            std::strerror(error)};
    }
    const FileDescriptor file(opened);
    struct stat status {};
    if (::fstat(file.get(), &status) != 0)
        return FileReadFailure{FileReadFailure::Kind::unreadable, std::strerror(errno)};
    if (!S_ISREG(status.st_mode))
        return FileReadFailure{FileReadFailure::Kind::notRegular, kindOfFile(status.st_mode)};
    if (status.st_size < 0 || static_cast<std::uintmax_t>(status.st_size) > maxSize)
        return tooLarge(maxSize);

    // One byte more than the file's size, so that its end is seen in one read; a file that
    // grows meanwhile is read on, up to one byte past the limit.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(status.st_size) + 1);
    std::size_t filled = 0;
    for (;;) {
        if (filled == bytes.size()) {
            if (filled > maxSize)
                return tooLarge(maxSize);
            bytes.resize(std::min(bytes.size() * 2, maxSize + 1));
        }
        const ssize_t count = ::read(file.get(), bytes.data() + filled, bytes.size() - filled);
        if (count < 0) {
            if (errno == EINTR)
                continue;
            return FileReadFailure{FileReadFailure::Kind::unreadable, std::strerror(errno)};
        }
        if (count == 0)
            break;
        filled += static_cast<std::size_t>(count);
    }
    if (filled > maxSize)
        return tooLarge(maxSize);
    bytes.resize(filled);
    return bytes;
}

std::variant<std::filesystem::path, std::string> setFileAside(const std::filesystem::path& path) {
    for (int copy = 0; copy < maxSetAsideCopies; ++copy) {
        std::filesystem::path aside = path.string() + ".corrupt";
        if (copy > 0)
            aside += "." + std::to_string(copy);
        const int error = moveWithoutReplacing(path, aside);
        if (error == 0)
            return aside;
        if (error != EEXIST)
            return std::string(std::strerror(error));
    }
    return std::string("every name for a copy is taken");
}

}  // namespace zoral::platform
