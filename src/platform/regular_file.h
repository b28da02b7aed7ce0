#pragma once

// Reading a whole file the way the readers of stored property lists need it: only a regular file
// is read (a pipe or a device at the path could block the reader for ever, and a directory is no
// file), and one larger than the limit is refused before a byte of it is read. A symbolic link is
// followed.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <sys/types.h>

namespace zoral::platform {

// The largest property-list file that is read back, by user defaults and documents alike: such
// files are small, and reading must stay bounded.
inline constexpr std::size_t maxPropertyListFileSize = 64 * 1024 * 1024;

// The limit in force: maxPropertyListFileSize, unless a test set a smaller one.
std::size_t propertyListFileSizeLimit();
// Sets the limit in force, so that a test need not make files of that size; nullopt restores it.
void setPropertyListFileSizeLimitForTesting(std::optional<std::size_t> limit);

// What kind of file the mode is of, as a line says it: "a regular file", "a directory", "a named
// pipe", "a socket", "a device", "a symbolic link" (as lstat finds one).
std::string kindOfFile(mode_t mode);

struct FileReadFailure {
    enum class Kind {
        missing,     // nothing at the path (a link to nothing included)
        notRegular,  // a directory, a pipe, a socket or a device
        tooLarge,
        unreadable,  // it could not be opened or read: permission, a link loop, an I/O error
    };
    Kind kind;
    // What is wrong, without the path ("Permission denied", "a named pipe").
    std::string reason;
};

std::variant<std::vector<std::uint8_t>, FileReadFailure> readRegularFile(
    const std::filesystem::path& path, std::size_t maxSize = propertyListFileSizeLimit());

// Moves a file whose content cannot be used out of the way of the next save, which would replace
// it, to the first free name of <file>.corrupt, <file>.corrupt.1, ... (never over an earlier
// copy): what may still be recovered from it stays. A link is moved itself, not what it names.
// Returns the name it took, or what kept it in place.
std::variant<std::filesystem::path, std::string> setFileAside(const std::filesystem::path& path);

}  // namespace zoral::platform
