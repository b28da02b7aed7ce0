#pragma once

// Reading a JSON file that the simulated desktop is handed (a world, a script, a list of login
// items), strictly and within a size limit.

#include <cstddef>
#include <filesystem>
#include <stdexcept>

#include "platform/json.h"

namespace zoral::sim {

// What is wrong with a world file or with a file read for one.
class WorldFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The largest world or script file that is read.
inline constexpr std::size_t maxWorldFileSize = 64 * 1024 * 1024;

// The JSON text of a file; throws WorldFileError that names the path and what is wrong (no such
// file, a directory, a pipe or a device, larger than the limit, unreadable, not JSON, with the
// line and column, or a key written twice in one object, with its place). Nothing but a regular
// file is read, nothing waits for a pipe's writer, and a file over the limit is refused before it
// is read.
platform::Json readJsonFile(const std::filesystem::path& path,
                            std::size_t maxSize = maxWorldFileSize);

}  // namespace zoral::sim
