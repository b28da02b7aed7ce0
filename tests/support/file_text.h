#pragma once

// A file's whole content as text, for tests that compare what was written; empty when the file
// cannot be read. Read through the stream's buffer: the optimiser warns of a null dereference
// inside the character iterators' reads.

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace zoral::testing {

inline std::string fileText(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

}  // namespace zoral::testing
