#include "desktop_calls/alerts.h"

namespace zoral::desktop_calls {

std::vector<std::string> Alert::buttonTitles() const {
    if (buttons_.empty())
        return {"OK"};
    return buttons_;
}

}  // namespace zoral::desktop_calls
