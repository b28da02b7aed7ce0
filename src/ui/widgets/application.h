#pragma once

// The toolkit's application object, which every window and every drawing needs. The program makes
// it at start; code that draws makes sure it exists, so that tests and tools need not.

#include <memory>

struct xcb_connection_t;

namespace zoral::ui {

// Readies the toolkit's environment before anything draws; returns whether the session is
// graphical. Without a graphical session the toolkit draws offscreen.
bool prepareToolkit();

// A connection to the X server the toolkit will draw on, made before the program leaves anything
// in its home: without a server the toolkit would end the process by abort. Held while the
// program's windows make their own, so that a server that resets as its last client leaves does
// not reset in between.
class DisplayHold {
public:
    // None when the toolkit draws elsewhere; throws std::runtime_error, naming the display, when
    // it cannot be reached.
    static std::unique_ptr<DisplayHold> reach();

    ~DisplayHold();
    DisplayHold(const DisplayHold&) = delete;
    DisplayHold& operator=(const DisplayHold&) = delete;

private:
    explicit DisplayHold(xcb_connection_t* connection) : connection_(connection) {}

    xcb_connection_t* connection_;
};

// Makes the application object when there is none yet; main thread only.
void ensureApplication();

// Ends the application object, once the program's windows are gone: while the toolkit's globals
// are all still there (those made after the application go before it at exit, and it would find
// the main thread's storage of them gone). Otherwise it ends at exit.
void endApplication();

}  // namespace zoral::ui
