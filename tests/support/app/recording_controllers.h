#pragma once

// Stand-ins for the status item and the preferences window that record what they are asked, in
// order, and keep the completions they are given until the user's part is played through them.
// Tests give them to the program in place of the real controllers and read the calls. A stand-in
// for the program itself records what its windows and menus ask of it.

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/preferences_presenter.h"
#include "app/program_controls.h"
#include "app/status_item_controller.h"

namespace zoral::app {

// Told of every call, by its name: lets a test put the calls among the log's lines.
using CallNote = std::function<void(const std::string& call)>;

// The calls a stand-in was asked, in order, each told to the note as it is recorded.
class CallLog {
public:
    explicit CallLog(CallNote note) : note_(std::move(note)) {}

    void record(std::string call);
    const std::vector<std::string>& calls() const { return calls_; }

private:
    CallNote note_;
    std::vector<std::string> calls_;
};

class RecordingStatusItem final : public StatusItemController {
public:
    explicit RecordingStatusItem(CallNote note = {}) : log_(std::move(note)) {}

    void setUpStatusItem() override;
    // A stand-in puts nothing in the status bar.
    std::shared_ptr<desktop_calls::StatusItem> statusItem() const override { return nullptr; }
    const std::vector<std::string>& calls() const { return log_.calls(); }

private:
    CallLog log_;
};

// The calls are named "show", "showTab(<tab>)", "requireAccessibility", "showWelcome" and
// "showWhatsNew"; a sheet shown for the permission records "accessibilitySheet".
class RecordingPreferencesController : public PreferencesPresenter {
public:
    explicit RecordingPreferencesController(CallNote note = {}) : log_(std::move(note)) {}

    void show() override;
    void showTab(settings::PreferencesTab tab) override;
    void requireAccessibility(Completion completion) override;
    void showWelcome(Completion completion) override;
    void showWhatsNew(Completion completion) override;

    const std::vector<std::string>& calls() const { return log_.calls(); }

    // The user's part: ends the Accessibility sheet, finishes the welcome tour or the "What's
    // New" popover. Each runs the completion kept for it, once; false when none is waiting.
    bool endAccessibilitySheet();
    bool finishWelcome();
    bool finishWhatsNew();

private:
    void record(std::string call) { log_.record(std::move(call)); }
    static bool runOnce(Completion& completion);

    CallLog log_;
    Completion sheetEnded_;
    Completion welcomeFinished_;
    Completion whatsNewFinished_;
};

// The calls are named "restartCore", "relaunch" and "terminate"; the preferences window and the
// status item are the stand-ins above.
class RecordingProgram final : public ProgramControls {
public:
    explicit RecordingProgram(CallNote note = {}) : log_(std::move(note)) {}

    PreferencesPresenter& preferencesController() override { return preferences_; }
    void restartCore() override { log_.record("restartCore"); }
    void relaunch(double /*delay*/) override { log_.record("relaunch"); }
    void terminate() override { log_.record("terminate"); }
    StatusItemController& statusItem() const override { return statusItem_; }

    const std::vector<std::string>& calls() const { return log_.calls(); }

private:
    CallLog log_;
    RecordingPreferencesController preferences_;
    mutable RecordingStatusItem statusItem_;
};

}  // namespace zoral::app
