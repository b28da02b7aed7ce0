#pragma once

// A file saved behind the changes to what it holds, as the user defaults' files are: the first
// change after a save asks for one `delay` seconds later, on a background queue of the scheduler's
// clock, and that one save writes whatever changed by then, so a burst of changes makes one save
// and the changer never waits for the disk. On the machine's clock the save runs on a thread of its
// own (the scheduler serves every queue on the main thread); on the virtual clock it runs in the
// scheduler's order, so tests stay deterministic. A save dropped with its scheduler before it ran
// is asked for again by the next change.
//
// saveNow() saves at once what waits, after a save under way; so do the owner's end (the
// destructor) and the process's termination, which calls saveAllNow() from any thread. A save that
// fails leaves its changes waiting for the next one.
//
// Every call is safe from any thread. The save is called with no lock of this object's held, one
// save at a time; it takes what the file is to hold under its owner's lock and writes it outside.

#include <functional>
#include <memory>
#include <string>

namespace zoral::platform {

class WrittenBehind {
public:
    // The save: true when the file is in place (or nothing needs to be written), false to keep the
    // changes waiting.
    using Save = std::function<bool()>;

    // `label` names the background queue.
    WrittenBehind(std::string label, double delay, Save save);
    // Saves what waits, after a save under way; no save starts afterwards.
    ~WrittenBehind();
    WrittenBehind(const WrittenBehind&) = delete;
    WrittenBehind& operator=(const WrittenBehind&) = delete;

    // What the file holds changed: a save comes within the delay.
    void changed();
    // Saves at once when a change waits; false when that save failed.
    bool saveNow();
    // Whether a change waits for its save.
    bool isWaiting() const;

    // Saves at once every file of the process whose changes wait: for the process's termination.
    // False when one failed.
    static bool saveAllNow();

    struct Core;

private:
    std::shared_ptr<Core> core_;
};

}  // namespace zoral::platform
