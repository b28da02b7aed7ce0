#pragma once

// Pictures of the simulated desktop as gestures go (worlds/desktop_painter.h paints them). The
// picturing tooltips stand between a gesture and the program's tooltips: they pass every call
// on and take a picture when the gesture proposes an action and when it has ended, named by the
// gesture's number and the phase ("gesture-003-proposed.png", "gesture-003-proposed-2.png",
// "gesture-003-ended.png"), each with a caption under the displays that says which gesture, where
// it began and which action it shows. The number is the one in the gesture's header in the log:
// the gestures that acted before it, plus one. A gesture that did nothing leaves its number to the
// next, whose pictures carry a letter after it ("gesture-003b-proposed.png"). A proposal is
// pictured once its live preview has glided to the proposal's frame, or at once when the gesture
// moves on before that, so that every picture shows the screen as it was while that proposal stood.
// Main thread only.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "engine/tooltips/tooltips.h"

namespace zoral::worlds {

class PicturingTooltips final : public engine::Tooltips {
public:
    // Pictures go into the folder, which is made when missing; a picture that cannot be written
    // is reported once on the output and the run goes on.
    explicit PicturingTooltips(std::filesystem::path folder);

    // The tooltips that the calls go on to: those of the engine attached now.
    void drawOver(std::shared_ptr<engine::Tooltips> tooltips) { tooltips_ = std::move(tooltips); }

    void update(const engine::Action& action, engine::TooltipDrawing drawing,
                platform::CGPoint point) override;
    void hide() override;
    void fadeTooltips(double duration) override;
    void livePreview(const engine::Action& action, const std::shared_ptr<desktop::Window>& window,
                     const desktop::Screen& screen) override;

    // The run's last line on the pictures: how many were written, and where.
    std::string summary() const;

private:
    struct Pending;

    // Paints the desktop into the running gesture's picture of the phase, under the caption's
    // words, when called.
    std::function<void()> picture(const std::string& phase, const std::string& what);
    // Takes the proposal's picture now, when it is still to be taken.
    void takePending();

    std::shared_ptr<engine::Tooltips> tooltips_;
    std::filesystem::path folder_;
    // The running gesture's number in the log, and how many pictured gestures had it so far.
    std::int64_t gesture_ = 0;
    int sameNumber_ = 0;
    // Within the running gesture: whether it showed anything, where it began, and how many
    // proposals were pictured.
    bool active_ = false;
    std::string origin_;
    int proposals_ = 0;
    std::optional<engine::Action> lastProposed_;
    // The last proposal's picture while it waits for the preview to settle.
    std::shared_ptr<Pending> pending_;
    // Every name given in this run, so that no picture takes another's.
    std::set<std::string> names_;
    // Shared with the delayed picture of a gesture's end, which may outlive the tooltips.
    std::shared_ptr<int> written_ = std::make_shared<int>(0);
    std::shared_ptr<bool> failed_ = std::make_shared<bool>(false);
};

}  // namespace zoral::worlds
