#pragma once

#include <algorithm>
#include <string_view>

namespace zoral::platform::ascii {

// Equal but for the case of the letters A to Z; other bytes must match exactly.
inline bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    const auto lower = [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [&](char x, char y) { return lower(x) == lower(y); });
}

}  // namespace zoral::platform::ascii
