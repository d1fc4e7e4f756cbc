/*
 * Feeds simulated keys, taps and timer ticks to windows and dialogs and checks which handler gets
 * them and in what order. A plain window records what reaches it, while dialogs look at input for
 * their controls in PreTranslateInput before the controls do. Modal forms are driven from a hook
 * during DoModal, the modeless one directly. The last test scrolls a form's controls and compares
 * their rectangles before and after.
 */
#include "platform/ui/dialog.h"
#include "platform/ui/edit.h"
#include "platform/ui/input_simulation.h"
#include "platform/ui/modal_hooks.h"
#include "ui_test_support.h"

#include <gtest/gtest.h>

namespace {

// Stylus events of every kind go into one list, so the test can compare their order and not just
// their number.
struct Recorder : ui::Window {
    std::vector<int> keys;
    std::vector<std::string> stylus;
    int ticks = 0;
    bool OnKeyDown(int vk, bool) override {
        keys.push_back(vk);
        return true;
    }
    bool OnStylusDown(ui::Point p) override {
        stylus.push_back("down " + std::to_string(p.x) + "," + std::to_string(p.y));
        return true;
    }
    bool OnStylusUp(ui::Point) override {
        stylus.push_back("up");
        return true;
    }
    bool OnDoubleClick(ui::Point) override {
        stylus.push_back("double");
        return true;
    }
    bool OnPressAndHold(ui::Point) override {
        stylus.push_back("hold");
        return true;
    }
    void OnTimer(int id) override {
        // Counts ticks of timer 7 and stops it from inside its own handler on the third.
        if (id == 7 && ++ticks == 3)
            KillTimer(7);
    }
};

TEST(Window, receives_phone_keys_arrows_and_stylus_gestures) {
    Recorder w;
    w.Create(nullptr, ui::Rect{0, 0, 200, 200});
    for (int vk : {ui::VkF3, ui::VkF4, ui::VkF13, ui::VkF14, ui::VkLeft, ui::VkDown, ui::VkReturn})
        ui::SimulateKey(w, vk);
    // The plain numbers check that the key constants have the Windows virtual-key values, F3 being
    // 0x72 and Return 0x0D.
    EXPECT_EQ(w.keys, (std::vector<int>{0x72, 0x73, 0x7C, 0x7D, 0x25, 0x28, 0x0D}));
    ui::SimulateTap(w, {10, 20});
    ui::SimulateDoubleTap(w, {10, 20});
    ui::SimulatePressAndHold(w, {30, 40});
    // The second press of a double tap arrives as "double" in place of another "down", yet it
    // still has its own "up". A hold comes between its "down" and its "up".
    EXPECT_EQ(w.stylus, (std::vector<std::string>{"down 10,20", "up", "down 10,20", "up", "double", "up", "down 30,40",
                                                  "hold", "up"}));
}

TEST(Window, timer_fires_until_killed) {
    Recorder w;
    w.Create(nullptr, ui::Rect{0, 0, 10, 10});
    ASSERT_TRUE(w.SetTimer(7, 10));
    // Stops as soon as three ticks are in; the limit of 100 rounds keeps a dead timer from hanging
    // the test.
    for (int i = 0; i < 100 && w.ticks < 3; ++i)
        ui::ProcessEvents(10);
    // Waits six more timer periods, so a timer that survived KillTimer would push the count past
    // 3.
    ui::ProcessEvents(60);
    EXPECT_EQ(w.ticks, 3);
}

// The keyboard filter of the forms: a tap on an edit opens the on-screen keyboard instead of
// reaching the edit.
class KeyboardFilterDialog : public ui::Dialog {
public:
    KeyboardFilterDialog() : Dialog(300) {}
    int taps = 0;
    // Returning true ends the input here; false lets it go on to the control. Only the press is
    // taken, so the release of the same tap is not counted a second time.
    bool PreTranslateInput(const ui::InputEvent& e) override {
        if (e.kind == ui::InputEvent::StylusDown && e.target == Item(1001)) {
            ++taps;
            Item(1001)->SetText(L"120");
            return true;
        }
        return false;
    }
};

TEST(Dialog, pre_translation_sees_input_for_its_controls_first) {
    ui_test::UseSampleResources();
    KeyboardFilterDialog dlg;
    std::wstring typed, tapped;
    ui::ScopedModalHook hook([&](ui::Dialog&) {
        ui::SimulateTap(*dlg.Item(1001), {5, 5});
        // A tap on another edit, which must leave the count of taps at 1.
        ui::SimulateTap(*dlg.Item(1000), {5, 5});
        dlg.Item(1000)->SetFocus();
        ui::SimulateKey(*dlg.Item(1000), ui::VkA, L'a');
        typed = dlg.Item(1000)->GetText();
        tapped = dlg.Item(1001)->GetText();
        dlg.PressButton(ui::IdCancel);
    });
    dlg.DoModal();
    EXPECT_EQ(dlg.taps, 1);
    EXPECT_EQ(tapped, L"120");
    EXPECT_EQ(typed, L"a"); // other input reaches the edit
}

TEST(Dialog, modeless_dialog_stays_until_it_ends_itself) {
    ui_test::UseSampleResources();
    ui::Dialog about(285);
    // Returns with the dialog on screen instead of waiting for its end, so the steps below need no
    // hook.
    ASSERT_TRUE(about.CreateModeless());
    EXPECT_TRUE(about.IsVisible());
    EXPECT_FALSE(about.IsModal());
    about.PressButton(ui::IdOk);
    EXPECT_TRUE(about.IsEnded());
    EXPECT_EQ(about.Result(), ui::IdOk);
    // Ending a modeless dialog only hides it; the window lasts until DestroyWindow.
    EXPECT_FALSE(about.IsVisible());
    about.DestroyWindow();
    EXPECT_FALSE(about.IsCreated());
}

} // namespace

namespace {

TEST(Dialog, input_on_the_edit_inside_a_combo_box_reaches_pre_translation_as_the_combo_box) {
    ui_test::UseSampleResources();
    struct Filter : ui::Dialog {
        Filter() : Dialog(300) {}
        std::vector<int> targets;
        bool PreTranslateInput(const ui::InputEvent& e) override {
            // The target is tested before its id is read, because this filter sees input of every
            // kind.
            if (e.kind == ui::InputEvent::StylusDown && e.target)
                targets.push_back(e.target->GetId());
            return false;
        }
    } dlg;
    ui::ScopedModalHook hook([&](ui::Dialog& d) {
        ui::Window* description = d.Item(1007);
        ui::Rect r = description->GetClientRect();
        // The middle of the combo box lies over its inner edit, away from the drop-down arrow at
        // the side.
        ui::SimulateTap(*description, {r.right / 2, r.bottom / 2});
        d.PressButton(ui::IdCancel);
    });
    dlg.DoModal();
    // One entry, so the tap is reported once, under the combo box's id and not also for the inner
    // edit.
    EXPECT_EQ(dlg.targets, std::vector<int>{1007});
}

} // namespace

namespace {

TEST(Window, scrolling_children_moves_every_control_of_a_page) {
    ui_test::UseSampleResources();
    ui::Dialog form(300);
    std::vector<ui::Rect> before, after;
    ui::ScopedModalHook hook([&](ui::Dialog& d) {
        for (int id : {1000, 1003, 1})
            before.push_back(d.Item(id)->GetWindowRect());
        // A negative offset moves the controls up by 40 pixels.
        d.ScrollChildren(0, -40);
        for (int id : {1000, 1003, 1})
            after.push_back(d.Item(id)->GetWindowRect());
        d.GotoControl(1001);
        EXPECT_EQ(d.GetFocusControl(), d.Item(1001));
        d.PressButton(ui::IdCancel);
    });
    form.DoModal();
    // The loop reads both lists with the same index, so their lengths must agree first.
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < before.size(); ++i) {
        ui::Rect moved = before[i];
        moved.Offset(0, -40);
        EXPECT_EQ(after[i], moved);
    }
}

} // namespace
