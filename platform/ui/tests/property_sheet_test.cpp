/*
 * Runs property sheets modally within the test process and drives them from a modal hook, which
 * gets control while DoModal is running and there switches pages, edits text and presses buttons.
 * CountingPage records the events that reach it, so the checks made after DoModal can tell the
 * pages that were shown from those that never got a window. The sheet works on the caller's own
 * page objects, so a test can read counters and exchanged values from them once the sheet has
 * ended. Each hook finishes by pressing OK or Cancel, which is what lets DoModal return.
 */
#include "platform/ui/data_exchange.h"
#include "platform/ui/modal_hooks.h"
#include "platform/ui/property_sheet.h"
#include "ui_test_support.h"

#include <gtest/gtest.h>

namespace {

// The template is built in memory, so these tests set up no resource module. The id 1000 has to
// match the one used by DoDataExchange and by the hooks that type into the edit.
ui::DialogTemplate PageTemplate(const wchar_t* caption) {
    ui::DialogTemplate t;
    t.caption = caption;
    t.rect = ui::Rect{0, 0, 150, 100};
    ui::ControlTemplate edit;
    edit.id = 1000;
    edit.kind = ui::ControlKind::Edit;
    edit.keyword = "EDITTEXT";
    edit.rect = ui::Rect{10, 10, 100, 22};
    t.controls.push_back(edit);
    return t;
}

// A page that counts its events and can refuse to be entered or left.
class CountingPage : public ui::PropertyPage {
public:
    explicit CountingPage(const wchar_t* caption) : PropertyPage(PageTemplate(caption)) {}
    int inits = 0, sets = 0, kills = 0, applies = 0, cancels = 0;
    bool refuseSet = false;
    // Starts inside the range 1 to 60, so a page nobody has edited passes its own check.
    int value = 1;

    bool OnInitDialog() override {
        ++inits;
        return PropertyPage::OnInitDialog();
    }
    bool OnSetActive() override {
        ++sets;
        return !refuseSet;
    }
    // The count goes up before the base class answers, so refused attempts to leave are counted
    // too.
    bool OnKillActive() override {
        ++kills;
        return PropertyPage::OnKillActive();
    }
    bool OnApply() override {
        ++applies;
        return true;
    }
    void OnCancel() override { ++cancels; }
    void DoDataExchange(ui::DataExchange& dx) override {
        // The transfer comes before the range check, so the check sees the number just read from
        // the edit: 60 passes, 61 is refused.
        ui::DdxText(dx, 1000, value);
        ui::DdvMinMax(dx, value, 1, 60);
    }
};

TEST(PropertySheet, pages_are_made_on_first_show_and_ok_reaches_only_made_pages) {
    CountingPage a(L"A"), b(L"B"), c(L"C");
    ui::PropertySheet sheet(L"Log");
    sheet.AddPage(a);
    sheet.AddPage(b);
    sheet.AddPage(c);
    ui::ScopedModalHook hook([&](ui::Dialog&) {
        EXPECT_TRUE(a.IsPageCreated());
        EXPECT_FALSE(b.IsPageCreated());
        // Switching is what creates b's window, so it has to come before the next line uses b's
        // edit.
        EXPECT_TRUE(sheet.SetActivePage(1));
        b.Item(1000)->SetText(L"42");
        sheet.PressButton(ui::IdOk);
    });
    EXPECT_EQ(sheet.DoModal(), ui::IdOk);
    EXPECT_EQ((std::vector<int>{a.inits, b.inits, c.inits}), (std::vector<int>{1, 1, 0}));
    EXPECT_EQ((std::vector<int>{a.applies, b.applies, c.applies}), (std::vector<int>{1, 1, 0}));
    EXPECT_EQ(b.value, 42);
    EXPECT_EQ(b.kills, 1); // OK asks the active page once
    // The windows are gone when DoModal returns, but the page objects live on with their counters
    // and values.
    EXPECT_FALSE(a.IsPageCreated());
}

TEST(PropertySheet, a_page_that_does_not_validate_keeps_the_user_on_it) {
    CountingPage a(L"A"), b(L"B");
    ui::PropertySheet sheet(L"Log");
    sheet.AddPage(a);
    sheet.AddPage(b);
    ui::MessageBoxRecorder boxes;
    ui::ScopedModalHook hook([&](ui::Dialog&) {
        a.Item(1000)->SetText(L"61");
        EXPECT_FALSE(sheet.SetActivePage(1));
        EXPECT_EQ(sheet.GetActiveIndex(), 0);
        sheet.PressButton(ui::IdOk);
        EXPECT_FALSE(sheet.IsEnded());
        a.Item(1000)->SetText(L"60");
        sheet.PressButton(ui::IdOk);
    });
    EXPECT_EQ(sheet.DoModal(), ui::IdOk);
    // One box for the refused switch to page 1 and one for the refused OK. The second OK, with 60,
    // adds none.
    EXPECT_EQ(boxes.Calls().size(), 2u);
    EXPECT_EQ(boxes.LastText(), L"Please enter an integer between 1 and 60.");
    // The switch failed on leaving a, before b was given a window.
    EXPECT_EQ(b.inits, 0);
    EXPECT_EQ(a.value, 60);
}

TEST(PropertySheet, a_page_refusing_activation_sends_the_sheet_back) {
    CountingPage a(L"A"), b(L"B");
    b.refuseSet = true;
    ui::PropertySheet sheet(L"Log");
    sheet.AddPage(a);
    sheet.AddPage(b);
    ui::ScopedModalHook hook([&](ui::Dialog&) {
        EXPECT_FALSE(sheet.SetActivePage(1));
        EXPECT_EQ(sheet.GetActiveIndex(), 0);
        EXPECT_EQ(a.sets, 2); // entered at start and again after the refusal
        sheet.PressButton(ui::IdCancel);
    });
    EXPECT_EQ(sheet.DoModal(), ui::IdCancel);
    EXPECT_EQ(a.cancels, 1);
    EXPECT_EQ(b.cancels, 1); // its window was made when it was asked
}

TEST(PropertySheet, pages_added_and_removed_while_running) {
    CountingPage a(L"A"), b(L"B"), c(L"C");
    // The last argument is the index of the page to start on, so b opens first and a is never
    // created.
    ui::PropertySheet sheet(L"Options", nullptr, 1);
    sheet.AddPage(a);
    sheet.AddPage(b);
    ui::ScopedModalHook hook([&](ui::Dialog&) {
        EXPECT_EQ(sheet.GetActivePage(), &b);
        sheet.AddPage(c);
        EXPECT_EQ(sheet.GetPageCount(), 3);
        EXPECT_FALSE(c.IsPageCreated());
        sheet.RemovePage(b); // the active one: the next page takes over
        EXPECT_EQ(sheet.GetActivePage(), &c);
        EXPECT_TRUE(c.IsPageCreated());
        EXPECT_FALSE(b.IsPageCreated());
        // After b went, the list was a, c. Taking out index 0 removes a, and the active page c
        // moves from index 1 to 0.
        sheet.RemovePage(0);
        EXPECT_EQ(sheet.GetPageCount(), 1);
        EXPECT_EQ(sheet.GetActiveIndex(), 0);
        sheet.PressButton(ui::IdOk);
    });
    EXPECT_EQ(sheet.DoModal(), ui::IdOk);
    EXPECT_EQ(a.inits, 0);
    EXPECT_EQ(c.applies, 1);
    EXPECT_EQ(b.applies, 0);
}

} // namespace

namespace {

// The forms' shape: the sheet's subclass owns its pages as members, which go before the sheet.
class LogSheet : public ui::PropertySheet {
public:
    // The members are already constructed when the constructor body runs, so their addresses can
    // be handed to the sheet here.
    LogSheet() : PropertySheet(L"Log") {
        AddPage(attributes);
        AddPage(antenna);
    }
    CountingPage attributes{L"Attributes"};
    CountingPage antenna{L"Antenna"};
};

TEST(PropertySheet, a_sheet_owning_its_pages_runs_and_goes_away_cleanly) {
    for (int run = 0; run < 2; ++run) {
        auto sheet = std::make_unique<LogSheet>();
        ui::ScopedModalHook hook([&](ui::Dialog&) {
            sheet->SetActivePage(1);
            sheet->PressButton(run == 0 ? ui::IdOk : ui::IdCancel);
        });
        EXPECT_EQ(sheet->DoModal(), run == 0 ? ui::IdOk : ui::IdCancel);
        EXPECT_EQ(sheet->antenna.inits, 1);
        // Destroys the pages and then the base sheet while the hook is still installed. The base
        // destructor must therefore not touch its pages.
        sheet.reset();
    }
}

} // namespace
