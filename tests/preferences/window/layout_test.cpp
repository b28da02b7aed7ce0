// The preferences window's pages at the sizes a person gives the window: the smallest it takes, a
// narrow one, a wide one and zoomed. At each, on every tab, no two controls side by side cover
// each other, every control gets the size it needs and every label shows the whole of its
// wrapped text.

#include <QLabel>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "preferences_world.h"
#include "support/screenshots.h"
#include "ui/widgets/qt_view.h"

namespace zoral::preferences {
namespace {

// Where a widget stands, for the failure messages.
std::string describe(const QWidget& widget) {
    std::ostringstream text;
    if (const auto* label = qobject_cast<const QLabel*>(&widget))
        text << "label \"" << label->text().toStdString() << "\"";
    else
        text << widget.metaObject()->className();
    const QRect r = widget.geometry();
    text << " at " << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
    return text.str();
}

// The text's own room: the label's rectangle less its margins.
std::optional<std::string> clippedText(const QLabel& label) {
    if (label.text().isEmpty())
        return std::nullopt;
    const QRect room = label.contentsRect();
    const QFontMetrics metrics = label.fontMetrics();
    const QRect needed =
        label.wordWrap()
            ? metrics.boundingRect(QRect(0, 0, room.width(), QWIDGETSIZE_MAX),
                                   Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, label.text())
            : QRect(0, 0, metrics.horizontalAdvance(label.text()), metrics.height());
    if (needed.width() <= room.width() && needed.height() <= room.height())
        return std::nullopt;
    std::ostringstream text;
    text << describe(label) << " needs " << needed.width() << "x" << needed.height();
    return text.str();
}

// Every label in the tree under the view that cuts its text short.
void collectClippedTexts(const ui::View& view, std::vector<std::string>& faults) {
    if (view.isHidden())
        return;
    if (const auto* label = qobject_cast<const QLabel*>(ui::qtWidget(view))) {
        if (auto clipped = clippedText(*label))
            faults.push_back(*clipped);
    }
    for (const auto& subview : view.subviews())
        collectClippedTexts(*subview, faults);
}

class PreferencesLayoutTest : public testing::PreferencesWorldTest {};

TEST_F(PreferencesLayoutTest, NoControlCoversAnotherAndNoTextIsCutAtAnyWidth) {
    open();
    const auto& tabs = split().contentViewControllers();
    const auto checkEveryTab = [&](const std::string& what) {
        for (std::size_t index = 0; index < tabs.size(); ++index) {
            SCOPED_TRACE(what + ", tab " + tabs[index]->tabTitle());
            clickRow(static_cast<std::int64_t>(index));
            ui::flushLayout();
            ui::testing::expectNothingClippedOrOverlapping(*tabs[index]->view());
            std::vector<std::string> faults;
            collectClippedTexts(*tabs[index]->view(), faults);
            for (const std::string& fault : faults)
                ADD_FAILURE() << fault;
        }
    };
    struct Size {
        const char* what;
        platform::CGSize content;
    };
    // Window sizes with the title bar and toolbar (52 points) taken off.
    const Size sizes[] = {
        {"smallest", window().contentMinSize()},
        {"narrow, 530 x 346", {530, 346 - ui::TitledWindow::toolbarTitleBarHeight}},
        {"wide, 1070 x 724", {1070, 724 - ui::TitledWindow::toolbarTitleBarHeight}},
    };
    for (const Size& size : sizes) {
        window().setContentSize(size.content);
        checkEveryTab(size.what);
    }
    window().toggleFullScreen();
    EXPECT_EQ(window().frame(), platform::CGRect(0, 0, 1440, 900 - 25)) << "below the menu bar";
    checkEveryTab("zoomed");
}

}  // namespace
}  // namespace zoral::preferences
