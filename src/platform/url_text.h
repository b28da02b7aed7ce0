#pragma once

// Whether a text forms a URL, as the system judges it before it opens one or stores an address.

#include <string_view>

namespace zoral::platform {

// Whether the text forms a URL: a scheme (a letter, then letters, digits, "+", "-" or "."), a
// colon and more, with no blanks or control characters.
bool isValidURL(std::string_view text);

}  // namespace zoral::platform
