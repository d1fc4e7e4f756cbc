#include "platform/ui/dialog.h"
#include "platform/ui/modal_hooks.h"
#include "platform/ui/static_controls.h"
#include "ui_test_support.h"

#include <gtest/gtest.h>

namespace {

TEST(Dialog, grabbed_about_box_has_the_template_size_and_its_icon) {
    ui_test::UseSampleResources();
    ui::Dialog about(285);
    gdi::Bitmap shot;
    ui::Rect iconRect;
    ui::ScopedModalHook hook([&](ui::Dialog& d) {
        d.Item(1270)->SetText(L"Version: 1.0.0.1");
        iconRect = d.Item(201)->GetWindowRect();
        shot = d.Grab();
        d.PressButton(ui::IdOk);
    });
    EXPECT_EQ(about.DoModal(), ui::IdOk);
    ASSERT_FALSE(shot.IsNull());
    EXPECT_EQ(shot.Width(), 468); // 156 x 129 dialog units at 192 dpi
    EXPECT_EQ(shot.Height(), 419);
    EXPECT_EQ(iconRect, (ui::Rect{36, 39, 96, 104}));
    // The icon's blue disc sits where the template puts the icon.
    EXPECT_EQ(shot.GetPixel(iconRect.left + 10, iconRect.top + 10), gdi::Rgb(0, 64, 160));
    EXPECT_TRUE(shot.SavePng(VELTRA_BINARY_ROOT "/about_dialog.png"));
}

} // namespace
