// The report the screen checks read (a tool that tests): for each text, whether it is cut short
// and how much of it scrolling can bring into sight, where only a scroll view that shows a
// scroller counts as one that scrolls; and the focused control with its ring.

#include "ui/widgets/view_report.h"

#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/ui_world.h"
#include "ui/widgets/button.h"
#include "ui/widgets/event_pump.h"
#include "ui/widgets/qt_view.h"
#include "ui/widgets/scroll_view.h"
#include "ui/widgets/stack_view.h"
#include "ui/widgets/table_view.h"
#include "ui/widgets/text_field.h"
#include "ui/widgets/titled_window.h"

namespace zoral::ui {
namespace {

struct Line {
    std::string kind;
    int x = 0, y = 0, width = 0, height = 0;
    int neededWidth = 0, neededHeight = 0;
    int reachWidth = 0, reachHeight = 0;
};

// The report's item and row lines by their text; its other lines by their first word, in order.
struct Report {
    std::map<std::string, Line> texts;
    std::map<std::string, std::vector<std::string>> others;
};

Report parse(const std::string& text) {
    Report report;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        Line parsed;
        words >> parsed.kind;
        if (parsed.kind != "item" && parsed.kind != "row") {
            report.others[parsed.kind].push_back(line.substr(parsed.kind.size() + 1));
            continue;
        }
        std::string skip;
        int rx = 0;
        int ry = 0;
        words >> parsed.x >> parsed.y >> parsed.width >> parsed.height >> skip >>
            parsed.neededWidth >> parsed.neededHeight >> skip >> rx >> ry >> parsed.reachWidth >>
            parsed.reachHeight;
        const std::size_t quote = line.find('"');
        report.texts[line.substr(quote + 1, line.size() - quote - 2)] = parsed;
    }
    return report;
}

class ViewReportTest : public testing::UiWorldTest {};

class ReportedRows final : public TableViewDataSource, public TableViewDelegate {
public:
    std::int64_t numberOfRows(TableView&) override { return 3; }
    std::shared_ptr<View> viewForRow(TableView&, const std::string&, std::int64_t row) override {
        return TextField::label("Row " + std::to_string(row));
    }
};

TEST_F(ViewReportTest, SaysWhatIsCutAndWhatScrollingCanBringIntoSight) {
    // Two pages of ten lines in views 100 points tall: one with a scroller, one without.
    const auto page = [](const std::string& name, bool scroller) {
        std::vector<std::shared_ptr<View>> lines;
        for (int line = 1; line <= 10; ++line)
            lines.push_back(TextField::label(name + " " + std::to_string(line)));
        auto view = std::make_shared<ScrollView>();
        view->setDocumentView(
            std::make_shared<StackView>(std::move(lines), LayoutOrientation::vertical));
        view->setHasVerticalScroller(scroller);
        view->setWidth(120);
        view->setHeight(100);
        return view;
    };
    auto button = Button::pushButton("Go");
    auto cut = TextField::label("A caption longer than its room");
    cut->setWidth(60);
    ReportedRows rows;
    auto table = std::make_shared<TableView>();
    table->addColumn("col");
    table->setDataSource(&rows);
    table->setDelegate(&rows);
    table->reloadData();
    table->selectRow(1);
    table->setWidth(80);
    table->setHeight(3 * table->rowHeight());
    auto window = std::make_shared<TitledWindow>(platform::CGSize{420, 200});
    window->setContentView(std::make_shared<StackView>(
        std::vector<std::shared_ptr<View>>{
            button, cut,
            std::make_shared<StackView>(std::vector<std::shared_ptr<View>>{
                page("Scrolled", true), page("Fixed", false), table})},
        LayoutOrientation::vertical));
    window->makeKeyAndOrderFront();
    window->contentView()->layoutSubtreeIfNeeded();
    processToolkitEvents();

    const Report report = parse(describeWindows());
    ASSERT_EQ(report.others.at("window").size(), 1U);

    const Line& caption = report.texts.at("A caption longer than its room");
    EXPECT_EQ(caption.width, 60);
    EXPECT_GT(caption.neededWidth, caption.width) << "cut short";
    EXPECT_LE(report.texts.at("Scrolled 1").neededWidth, report.texts.at("Scrolled 1").width)
        << "a label with room for its text";

    // Below the views' bottom: the whole line with a scroller, none of it without.
    const Line& scrolled = report.texts.at("Scrolled 10");
    const Line& fixed = report.texts.at("Fixed 10");
    EXPECT_GT(scrolled.y, 100);
    EXPECT_EQ(scrolled.reachWidth, scrolled.width);
    EXPECT_EQ(scrolled.reachHeight, scrolled.height);
    EXPECT_EQ(fixed.reachWidth * fixed.reachHeight, 0);
    const Line& top = report.texts.at("Fixed 1");
    EXPECT_EQ(top.reachHeight, top.height) << "in sight from the start";

    // Only the scroller's view scrolls, down, by what its document stands out.
    const std::vector<std::string>& scrolls = report.others.at("scroll");
    ASSERT_EQ(scrolls.size(), 2U);
    int scrolling = 0;
    for (const std::string& line : scrolls) {
        std::istringstream words(line);
        int x = 0, y = 0, w = 0, h = 0, across = -1, down = -1;
        std::string range;
        words >> x >> y >> w >> h >> range >> across >> down;
        EXPECT_EQ(across, 0);
        scrolling += down > 0 ? 1 : 0;
    }
    EXPECT_EQ(scrolling, 1);

    // A table's rows, and which is selected.
    EXPECT_EQ(report.others.at("table"), std::vector<std::string>{"3 1"});
    EXPECT_EQ(report.texts.at("Row 2").kind, "row");
    EXPECT_EQ(caption.kind, "item");

    // The focused control, and the ring round it while it has the focus.
    qtWidget(*button)->setFocus(Qt::TabFocusReason);
    const Report focused = parse(describeWindows());
    ASSERT_EQ(focused.others.at("focus").size(), 1U);
    EXPECT_NE(focused.others.at("focus").front().find("\"Go\""), std::string::npos);
    ASSERT_EQ(focused.others.at("ring").size(), 1U);
    const Line& go = focused.texts.at("Go");
    std::istringstream ring(focused.others.at("ring").front());
    int x = 0, y = 0, w = 0, h = 0;
    ring >> x >> y >> w >> h;
    EXPECT_TRUE(x < go.x && y < go.y && x + w > go.x + go.width && y + h > go.y + go.height)
        << "round the button: " << focused.others.at("ring").front();
    qtWidget(*button)->clearFocus();
    EXPECT_FALSE(parse(describeWindows()).others.contains("ring"));
    window->close();
}

}  // namespace
}  // namespace zoral::ui
