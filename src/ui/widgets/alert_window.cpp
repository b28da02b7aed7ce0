#include "ui/widgets/alert_window.h"

#include <QApplication>
#include <QWidget>
#include <algorithm>
#include <utility>

#include "platform/dispatch.h"
#include "ui/widgets/application.h"
#include "ui/widgets/image_view.h"
#include "ui/widgets/qt_view.h"
#include "ui/widgets/stack_view.h"
#include "ui/widgets/text_field.h"

namespace zoral::ui {

namespace {

// The measures of the system's alerts.
constexpr double iconSide = 56;
constexpr double textWidth = 300;
constexpr double buttonMinimumWidth = 82;
constexpr const char* programIcon = "MenuBarIcon";
constexpr const char* cancelTitle = "Cancel";

// Keeps the window until the main queue's next turn: a press ends the alert from inside its own
// button's click.
void releaseLater(std::shared_ptr<TitledWindow> window) {
    platform::DispatchQueue::main().async([window = std::move(window)] {});
}

}  // namespace

std::shared_ptr<TitledWindow> titledWindowWithNumber(desktop_calls::WindowNumber number) {
    if (QApplication::instance() == nullptr)
        return nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        const View* root = viewOfWidget(widget);
        TitledWindow* window = root != nullptr ? root->window() : nullptr;
        if (window != nullptr && window->windowNumber() == number)
            return window->shared_from_this();
    }
    return nullptr;
}

AlertPanel makeAlertPanel(const desktop_calls::Alert& alert,
                          std::function<void(std::size_t)> pressed) {
    auto icon = std::make_shared<ImageView>(static_cast<int>(iconSide), static_cast<int>(iconSide));
    icon->setImage(alert.icon.value_or(programIcon));

    auto message = TextField::wrappingLabel(alert.messageText);
    message->setFont(Font::boldSystem(13));
    message->setWidth(textWidth);
    std::vector<std::shared_ptr<View>> texts{message};
    if (!alert.informativeText.empty()) {
        auto informative = TextField::wrappingLabel(alert.informativeText);
        informative->setFont(Font::system(11));
        informative->setWidth(textWidth);
        texts.push_back(informative);
    }
    auto textColumn = std::make_shared<StackView>(std::move(texts), LayoutOrientation::vertical);
    textColumn->setAlignment(StackAlignment::leading);
    textColumn->setSpacing(6);
    auto top = std::make_shared<StackView>(std::vector<std::shared_ptr<View>>{icon, textColumn});
    top->setAlignment(StackAlignment::top);
    top->setSpacing(16);

    AlertPanel panel;
    const std::vector<std::string> titles = alert.buttonTitles();
    auto shared = std::make_shared<std::function<void(std::size_t)>>(std::move(pressed));
    for (std::size_t place = 0; place < titles.size(); ++place) {
        auto button = Button::pushButton(titles[place]);
        button->setMinimumWidth(buttonMinimumWidth);
        if (place == 0)
            button->setKeyEquivalent(std::string(Button::returnKey));
        else if (titles[place] == cancelTitle)
            button->setKeyEquivalent(std::string(Button::escapeKey));
        button->setAction([shared, place](Button&) { (*shared)(place); });
        panel.buttons.push_back(std::move(button));
    }
    // Right to left in the order added: the first at the right.
    std::vector<std::shared_ptr<View>> row(panel.buttons.rbegin(), panel.buttons.rend());
    auto buttonRow = std::make_shared<StackView>(std::move(row));
    buttonRow->setSpacing(12);

    auto column = std::make_shared<StackView>(std::vector<std::shared_ptr<View>>{top, buttonRow},
                                              LayoutOrientation::vertical);
    column->setAlignment(StackAlignment::trailing);
    column->setSpacing(20);
    column->setEdgeInsets({20, 20, 20, 20});

    panel.window = std::make_shared<TitledWindow>(column->fittingSize(), TitledWindow::titled);
    panel.window->setContentView(column);
    return panel;
}

AlertWindows::~AlertWindows() {
    while (!shown_.empty())
        (void)takeOff(shown_.begin()->first);
}

std::uint64_t AlertWindows::present(const desktop_calls::Alert& alert,
                                    std::optional<desktop_calls::WindowNumber> sheetWindow,
                                    std::function<void(std::size_t)> pressed) {
    ensureApplication();
    const std::uint64_t id = ++last_;
    Shown shown;
    shown.pressed = std::move(pressed);
    shown.panel = makeAlertPanel(alert, [this, id](std::size_t button) {
        if (auto record = takeOff(id))
            record->pressed(button);
    });
    const std::shared_ptr<TitledWindow> parent =
        sheetWindow ? titledWindowWithNumber(*sheetWindow) : nullptr;
    const std::shared_ptr<TitledWindow> window = shown.panel.window;
    shown.parent = parent;
    shown.isSheet = parent != nullptr;
    shown_.emplace(id, std::move(shown));
    if (parent) {
        // The answer comes through the buttons; the sheet's own completion has nothing to add.
        parent->beginSheet(window);
    } else {
        window->center();
        window->makeKeyAndOrderFront();
    }
    return id;
}

void AlertWindows::dismiss(std::uint64_t shown) {
    (void)takeOff(shown);
}

std::optional<AlertPanel> AlertWindows::panel(std::uint64_t shown) const {
    const auto found = shown_.find(shown);
    if (found == shown_.end())
        return std::nullopt;
    return found->second.panel;
}

std::optional<AlertWindows::Shown> AlertWindows::takeOff(std::uint64_t shown) {
    const auto found = shown_.find(shown);
    if (found == shown_.end())
        return std::nullopt;
    Shown record = std::move(found->second);
    shown_.erase(found);
    const std::shared_ptr<TitledWindow>& window = record.panel.window;
    if (record.isSheet) {
        if (const auto parent = record.parent.lock())
            parent->endSheet(*window);
    } else {
        window->close();
    }
    releaseLater(window);
    return record;
}

}  // namespace zoral::ui
