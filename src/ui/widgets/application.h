#pragma once

// The toolkit's application object, which every window and every drawing needs. The program makes
// it at start; code that draws makes sure it exists, so that tests and tools need not.

namespace zoral::ui {

// Makes the application object when there is none yet; main thread only.
void ensureApplication();

// Ends the application object, once the program's windows are gone: while the toolkit's globals
// are all still there (those made after the application go before it at exit, and it would find
// the main thread's storage of them gone). Otherwise it ends at exit.
void endApplication();

}  // namespace zoral::ui
