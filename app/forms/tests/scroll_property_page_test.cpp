/*
 * Checks a property page that scrolls its controls while the on-screen input panel is up, first as
 * plain arithmetic through RangeFor and StepFor, then on a real sheet. The live tests open the
 * sheet modally and do their work in a hook that runs while it is open and ends it with a button.
 * Raising or lowering the panel shows or hides the bar and may move the page. The panel's state is
 * shared by the whole process, so a test must leave it down for the next one.
 */
#include "app/forms/scroll_property_page.h"

#include "platform/shell/input_panel.h"
#include "platform/ui/modal_hooks.h"
#include "platform/ui/resources.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

TEST(CScrollPropertyPage, range_and_steps_follow_the_page_height) {
    int maximum = 0, page = 0;
    // The range is the height plus 52, and the thumb is three quarters of that: 300 gives 352 and
    // 264.
    CScrollPropertyPage::RangeFor(300, maximum, page);
    EXPECT_EQ(std::make_pair(maximum, page), std::make_pair(352, 264));
    // A line or page step is half of the largest position but at least 30, cut to what is left:
    // 100 gives 50, 40 gives 30, and a page down from 90 gives 10. The thumb codes return the
    // distance to the thumb, 75 - 20 = 55. The bottom code adds 40; with limitBottom it does so
    // only when the result stays within 100, so 60 moves and 70 does not.
    struct Row {
        int code;
        int position;
        int largest;
        int thumb;
        bool limitBottom;
        int step;
    } rows[] = {
        {ui::SbLineDown, 0, 100, 0, false, 50},   {ui::SbLineDown, 50, 100, 0, false, 50},
        {ui::SbLineDown, 100, 100, 0, false, 0},  {ui::SbPageDown, 90, 100, 0, false, 10},
        {ui::SbLineDown, 0, 40, 0, false, 30},    {ui::SbLineUp, 0, 100, 0, false, 0},
        {ui::SbLineUp, 100, 100, 0, false, -50},  {ui::SbPageUp, 20, 100, 0, false, -20},
        {ui::SbThumbTrack, 20, 100, 75, false, 55}, {ui::SbThumbPosition, 60, 100, 10, false, -50},
        {ui::SbTop, 70, 100, 0, false, -70},      {ui::SbBottom, 70, 100, 0, false, 40},
        {ui::SbBottom, 70, 100, 0, true, 0},      {ui::SbBottom, 60, 100, 0, true, 40},
        {ui::SbEndScroll, 70, 100, 0, false, 0},
    };
    for (const Row& r : rows)
        EXPECT_EQ(CScrollPropertyPage::StepFor(r.code, r.position, r.largest, r.thumb, r.limitBottom, 300), r.step)
            << "code " << r.code << " at " << r.position;
}

const ui::DialogTemplate& TallTemplate() {
    // Static because the returned reference points into the module, which must outlive each page
    // built from it.
    static std::unique_ptr<ui::ResourceModule> module = ui::ResourceModule::Parse(R"(
DIALOG 1 0 0 156 120
CAPTION "Projection"
BEGIN
    LTEXT 1000 6 6 100 10 "Zone"
    EDITTEXT 1001 6 20 100 14
    EDITTEXT 1002 6 96 100 14
END
)");
    return *module->FindDialog(1);
}

class TallPage : public CScrollPropertyPage {
public:
    TallPage() : CScrollPropertyPage(TallTemplate()) {}
    // The base class sets up the page first; the bar is added afterwards and the base's result is
    // passed on.
    bool OnInitDialog() override {
        const bool result = CScrollPropertyPage::OnInitDialog();
        CreateScrollBar();
        return result;
    }
    using CScrollPropertyPage::SetScrollDownOnPanel;
};

// The page made from the template given by the test, in a sheet as the program shows it.
struct Sheet {
    ui::PropertySheet sheet{L"Coordinate System"};
    TallPage page;
    Sheet() { sheet.AddPage(page); }
};

TEST(CScrollPropertyPage, the_bar_follows_the_input_panel_and_scrolls_the_controls) {
    ui::ScopedModalHook hook([](ui::Dialog& d) {
        auto* page = dynamic_cast<TallPage*>(dynamic_cast<ui::PropertySheet&>(d).GetActivePage());
        ASSERT_NE(page, nullptr);
        ui::ScrollBar& bar = page->Bar();
        const int h = page->GetClientRect().Height();
        int min = -1, max = -1;
        bar.GetScrollRange(min, max);
        EXPECT_EQ(std::make_pair(min, max), std::make_pair(0, h + 52));
        EXPECT_EQ(bar.GetPage(), static_cast<int>((h + 52) * 0.75));
        EXPECT_EQ(bar.GetId(), 64000);
        EXPECT_FALSE(bar.IsVisible());

        shell::InputPanel::Show(true); // as the user raises it
        EXPECT_TRUE(bar.IsVisible());
        EXPECT_EQ(bar.GetWindowRect(), (ui::Rect{page->GetClientRect().right - 14, 0, page->GetClientRect().right, h}));
        const int edit = page->Item(1002)->GetWindowRect().top;
        // The controls can scroll only when the page is taller than 172; the assertion below stops
        // the test early otherwise, since a step would then prove nothing.
        const int largest = h - (142 + 30);
        ASSERT_GT(largest, 0);
        bar.ActByUser(ui::SbLineDown);
        const int step = std::min(std::max(largest / 2, 30), largest);
        EXPECT_EQ(page->ScrollPosition(), step);
        // The controls move up by exactly the distance the position grew.
        EXPECT_EQ(page->Item(1002)->GetWindowRect().top, edit - step);
        EXPECT_EQ(bar.GetWindowRect().top, 0); // the bar stays in place
        EXPECT_EQ(bar.GetScrollPos(), step);
        if (const char* keep = std::getenv("VELTRA_SCREENSHOTS"))
            d.GrabToPng(std::string(keep) + "/scroll_page_panel_up.png");

        // Lowering the panel undoes the scrolling, so the controls return to their first place and
        // none stays out of reach once the bar is hidden.
        shell::InputPanel::Show(false);
        EXPECT_EQ(page->ScrollPosition(), 0);
        EXPECT_EQ(page->Item(1002)->GetWindowRect().top, edit);
        EXPECT_FALSE(bar.IsVisible());

        // Pages that ask for it scroll down with the panel, up to a third of their height.
        page->SetScrollDownOnPanel(true);
        shell::InputPanel::Show(true);
        EXPECT_EQ(page->ScrollPosition(), h / 3 - 40 >= 0 ? 40 : 0);
        shell::InputPanel::Show(true); // no change, no broadcast
        EXPECT_EQ(page->ScrollPosition(), h / 3 - 40 >= 0 ? 40 : 0);
        d.PressButton(ui::IdCancel);
    });
    Sheet s;
    s.sheet.DoModal();
    // The panel was raised again before Cancel, so it is put down here to keep the state from
    // reaching the next test.
    shell::InputPanel::Show(false);
}

TEST(CScrollPropertyPage, leaving_the_page_forces_the_panel_down) {
    ui::ScopedModalHook hook([](ui::Dialog& d) {
        shell::InputPanel::Show(true);
        d.PressButton(ui::IdOk);
    });
    Sheet s;
    EXPECT_EQ(s.sheet.DoModal(), ui::IdOk);
    // Nothing in this test lowers the panel, so its state here comes from closing the sheet.
    EXPECT_FALSE(shell::InputPanel::IsVisible());
}

} // namespace
