#pragma once

// Opening a link with the application the system has for it (a browser for web addresses, the
// mail program for mail addresses, the file's application for a file).
//
// Only the declaration lives here; the simulated desktop (sim/) defines it.

#include <string_view>

#include "platform/url_text.h"

namespace zoral::desktop_calls {

// False when the text forms no URL or no application opens its scheme.
bool openURL(std::string_view url);

}  // namespace zoral::desktop_calls
