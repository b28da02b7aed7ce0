#include "ui/widgets/follow_appearance.h"

#include <QApplication>
#include <QPalette>
#include <QToolTip>
#include <QWidget>
#include <algorithm>
#include <memory>
#include <vector>

#include "desktop/system_appearance.h"
#include "platform/process_state.h"
#include "ui/widgets/application.h"
#include "ui/widgets/color.h"
#include "ui/widgets/qt_painting.h"
#include "ui/widgets/qt_view.h"

namespace zoral::ui {

namespace {

// The colour as it shows over the background: the toolkit's styles draw some roles as gradients
// and frames, which take an opaque colour better than a translucent one.
QColor over(const Color& colour, const desktop_calls::RGBColor& background,
            AppearanceName appearance) {
    const desktop_calls::RGBColor top = colour.resolved(appearance);
    const auto mix = [&](double a, double b) { return a * top.alpha + b * (1 - top.alpha); };
    return toQColor({mix(top.red, background.red), mix(top.green, background.green),
                     mix(top.blue, background.blue), 1});
}

QPalette paletteFor(AppearanceName appearance) {
    const desktop_calls::RGBColor window =
        Color(SystemColor::windowBackground).resolved(appearance);
    const desktop_calls::RGBColor base = Color(SystemColor::controlBackground).resolved(appearance);
    const desktop_calls::RGBColor button = Color(SystemColor::control).resolved(appearance);
    const QColor label = over(SystemColor::label, window, appearance);
    QPalette palette(toQColor(button), toQColor(window));
    palette.setColor(QPalette::Base, toQColor(base));
    palette.setColor(QPalette::AlternateBase, over(SystemColor::separator, base, appearance));
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText,
                            QPalette::BrightText, QPalette::ToolTipText})
        palette.setColor(role, label);
    palette.setColor(QPalette::ToolTipBase, toQColor(window));
    palette.setColor(QPalette::PlaceholderText,
                     over(SystemColor::secondaryLabel, base, appearance));
    const QColor turnedOff = over(SystemColor::tertiaryLabel, window, appearance);
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, turnedOff);
    palette.setColor(QPalette::Highlight,
                     toQColor(Color(SystemColor::controlAccent).resolved(appearance)));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::Link, toQColor(Color(SystemColor::link).resolved(appearance)));
    return palette;
}

void apply(AppearanceName appearance) {
    ensureApplication();
    const QPalette palette = paletteFor(appearance);
    // The application's palette, and the tooltips' own; every widget takes it again, parents
    // before their children (which take what their parent shows).
    QApplication::setPalette(palette);
    QToolTip::setPalette(palette);
    QWidgetList widgets = QApplication::allWidgets();
    const auto depth = [](const QWidget* widget) {
        int levels = 0;
        for (; widget != nullptr; widget = widget->parentWidget())
            ++levels;
        return levels;
    };
    std::ranges::stable_sort(widgets, {}, depth);
    for (QWidget* widget : widgets) {
        // A tooltip on screen was given the tooltips' palette as its own when it was made.
        if (widget->inherits("QTipLabel"))
            widget->setPalette(palette);
        QEvent change(QEvent::ApplicationPaletteChange);
        QCoreApplication::sendEvent(widget, &change);
    }
    // What the views resolved for themselves, resolved again; then everything drawn anew.
    std::vector<std::weak_ptr<View>> views;
    for (QWidget* widget : QApplication::allWidgets()) {
        if (View* view = viewOfWidget(widget))
            views.push_back(view->weak_from_this());
    }
    for (const auto& weak : views) {
        if (const auto view = weak.lock())
            view->viewDidChangeEffectiveAppearance();
    }
    for (QWidget* widget : QApplication::allWidgets())
        widget->update();
}

struct AppearanceFollower {
    AppearanceFollower()
        : observation(desktop::observeThemeChanges(
              [](desktop::SystemAppearance) { apply(systemAppearanceName()); })) {
        apply(systemAppearanceName());
    }
    ~AppearanceFollower() {
        platform::DistributedNotificationCenter::defaultCenter().removeObserver(observation);
    }
    AppearanceFollower(const AppearanceFollower&) = delete;
    AppearanceFollower& operator=(const AppearanceFollower&) = delete;

    platform::ObserverToken observation;
};

}  // namespace

void followSystemAppearance() {
    (void)platform::processPart<AppearanceFollower>();
}

}  // namespace zoral::ui
