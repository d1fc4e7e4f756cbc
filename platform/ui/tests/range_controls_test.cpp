/*
 * Sets up a dialog of range controls, moves them as a user would from a modal hook, and then
 * compares the dialog's members and a log of notifications with what was done. The members travel
 * to the controls and back through DoDataExchange, while spin, progress bar and tabs are only
 * observed live in the hook.
 */
#include "platform/ui/data_exchange.h"
#include "platform/ui/dialog.h"
#include "platform/ui/modal_hooks.h"
#include "platform/ui/month_calendar.h"
#include "platform/ui/range_controls.h"
#include "ui_test_support.h"

#include <gtest/gtest.h>

namespace {

class DateDialog : public ui::Dialog {
public:
    DateDialog() : Dialog(320) {}
    // A leap day, valid in 2024; the hook tries the same day in 2023 and expects a refusal.
    ui::Date date{2024, 2, 29};
    int level = 40;
    void DoDataExchange(ui::DataExchange& dx) override {
        ui::DdxMonthCalendar(dx, 1100, date);
        ui::DdxTrackBar(dx, 1101, level);
    }
    bool OnInitDialog() override {
        ItemAs<ui::TrackBar>(1101)->SetRange(0, 100);
        ItemAs<ui::Spin>(1103)->SetRange(1, 3);
        ItemAs<ui::Spin>(1103)->SetBuddy(Item(1102));
        ItemAs<ui::ProgressBar>(1104)->SetRange(0, 100);
        ItemAs<ui::ProgressBar>(1104)->SetStep(40);
        for (const wchar_t* tab : {L"GPS", L"GLONASS", L"Galileo"})
            ItemAs<ui::TabControl>(1105)->InsertItem(-1, tab);
        // The base call comes last, so whatever it puts into the controls meets ranges, buddy and
        // tabs that are already set.
        return Dialog::OnInitDialog();
    }
};

TEST(RangeControls, calendar_track_bar_spin_progress_and_tabs_behave_as_the_forms_expect) {
    ui_test::UseSampleResources();
    DateDialog dlg;
    std::vector<std::string> events;
    dlg.OnNotify(1100, ui::Notify::SelChange, [&] { events.push_back("day"); });
    dlg.OnNotify(1105, ui::Notify::SelChange, [&] { events.push_back("tab"); });
    dlg.OnNotify(1103, ui::Notify::Change, [&] { events.push_back("spin"); });
    std::vector<int> progress;
    ui::ScopedModalHook hook([&](ui::Dialog& d) {
        EXPECT_EQ(d.ItemAs<ui::MonthCalendar>(1100)->GetCurSel(), (ui::Date{2024, 2, 29}));
        EXPECT_EQ(d.ItemAs<ui::TrackBar>(1101)->GetPos(), 40);
        EXPECT_FALSE(d.ItemAs<ui::MonthCalendar>(1100)->SetCurSel(ui::Date{2023, 2, 29}));
        d.ItemAs<ui::MonthCalendar>(1100)->PickByUser(ui::Date{2025, 12, 15});
        d.ItemAs<ui::TrackBar>(1101)->MoveByUser(75);
        ui::Spin* spin = d.ItemAs<ui::Spin>(1103);
        spin->SetPos(2);
        spin->StepByUser(1);
        spin->StepByUser(1); // stays at the top of the range
        EXPECT_EQ(d.Item(1102)->GetText(), L"3");
        ui::ProgressBar* bar = d.ItemAs<ui::ProgressBar>(1104);
        // StepIt returns the position held before the step, so the three calls give 0, 40 and 80;
        // GetPos then adds where the third step landed.
        for (int i = 0; i < 3; ++i)
            progress.push_back(bar->StepIt());
        progress.push_back(bar->GetPos());
        ui::TabControl* tabs = d.ItemAs<ui::TabControl>(1105);
        tabs->SetCurSel(0); // programmatic: no notification
        tabs->PickByUser(2);
        EXPECT_EQ(tabs->GetCurSel(), 2);
        d.PressButton(ui::IdOk);
    });
    EXPECT_EQ(dlg.DoModal(), ui::IdOk);
    EXPECT_EQ(dlg.date, (ui::Date{2025, 12, 15}));
    EXPECT_EQ(dlg.level, 75);
    EXPECT_EQ(progress, (std::vector<int>{0, 40, 80, 20})); // 120 wraps to 20
    // The step that stayed at 3 still notifies, hence two spins. SetPos, the refused date and the
    // programmatic tab change leave no entry.
    EXPECT_EQ(events, (std::vector<std::string>{"day", "spin", "spin", "tab"}));
}

} // namespace
