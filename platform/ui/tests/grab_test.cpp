/*
 * Takes pictures of two dialogs and of a main frame and compares their sizes, control rectangles
 * and single pixels with what the templates and the drawing code call for. The dialogs are
 * measured and grabbed inside a modal hook, because their windows exist only during DoModal; the
 * frame is opened through a document template and grabbed directly. Each picture is also saved as
 * a PNG in the build folder. The expected numbers hold for the screen that the sample resources
 * set up.
 */
#include "platform/ui/dialog.h"
#include "platform/ui/document.h"
#include "platform/ui/modal_hooks.h"
#include "platform/ui/screen.h"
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
    // Three pixels per unit across, 156 x 3 = 468, and 3.25 down: 129 x 3.25 = 419.25, cut to 419.
    EXPECT_EQ(shot.Width(), 468);                           // 156 x 129 dialog units at 192 dpi
    EXPECT_EQ(shot.Height(), 419 + ui::SoftKeyBarHeight()); // and the caption's "ok" below
    EXPECT_EQ(iconRect, (ui::Rect{36, 39, 96, 104}));
    // The icon's blue disc sits where the template puts the icon.
    EXPECT_EQ(shot.GetPixel(iconRect.left + 10, iconRect.top + 10), gdi::Rgb(0, 64, 160));
    EXPECT_TRUE(shot.SavePng(VELTRA_BINARY_ROOT "/about_dialog.png"));
}

} // namespace

namespace {

TEST(Dialog, grabbed_form_places_every_control_at_its_template_position) {
    ui_test::UseSampleResources();
    ui::Dialog form(300);
    gdi::Bitmap shot;
    std::vector<std::pair<int, ui::Rect>> rects;
    ui::ScopedModalHook hook([&](ui::Dialog& d) {
        for (int id : {1000, 1003, 1004, 1006, 1})
            rects.push_back({id, d.Item(id)->GetWindowRect()});
        // Has to come before the button ends the form.
        shot = d.Grab();
        d.PressButton(ui::IdCancel);
    });
    form.DoModal();
    // The checks below index into the list, so a hook that did not finish must stop the test here.
    ASSERT_EQ(rects.size(), 5u);
    // Edges are scaled one by one and then rounded, not the sizes. The check box runs from 54 x
    // 3.25 = 175.5, rounded to 176, to 64 x 3.25 = 208, so it is 32 pixels high.
    EXPECT_EQ(rects[0].second, (ui::Rect{210, 13, 462, 52}));  // edit 70,4 84x12
    EXPECT_EQ(rects[1].second, (ui::Rect{18, 176, 378, 208})); // check box 6,54 120x10
    EXPECT_EQ(rects[3].second.left, 210);                      // combo 70,112: one line high
    EXPECT_LT(rects[3].second.Height(), ui::DialogYToPixels(60));
    EXPECT_EQ(rects[4].second, (ui::Rect{90, 488, 225, 533})); // OK 30,150 45x14
    EXPECT_EQ(shot.Width(), 480);
    EXPECT_EQ(shot.Height(), 553 + ui::SoftKeyBarHeight()); // the caption's "ok" below the template
    EXPECT_TRUE(shot.SavePng(VELTRA_BINARY_ROOT "/settings_dialog.png"));
}

} // namespace

namespace {

class MapView : public ui::View {
public:
    // The fill has to come first, since it covers the whole client area and would wipe out the
    // line and the text. The line joins opposite corners, so the test can work out a point on it
    // for any size of view.
    void OnDraw(gdi::DeviceContext& dc) override {
        ui::Rect r = GetClientRect();
        dc.FillSolidRect(r, gdi::Rgb(230, 240, 255));
        dc.SelectPen({gdi::PenStyle::Solid, 3, gdi::Rgb(200, 0, 0)});
        dc.MoveTo(0, 0);
        dc.LineTo(r.right, r.bottom);
        dc.SetBkMode(gdi::BkMode::Transparent);
        dc.TextOut(20, 20, L"Map view");
    }
};

TEST(MainFrame, frame_fills_the_screen_with_the_view_above_the_soft_keys) {
    ui_test::UseSampleResources();
    // The three functions make the document, the frame and the view; the template calls them when
    // a document is opened, so there is no frame before that.
    ui::SingleDocTemplate docs(
        164, [] { return std::make_unique<ui::Document>(); }, [] { return std::make_unique<ui::MainFrame>(); },
        [] { return std::make_unique<MapView>(); });
    ASSERT_TRUE(docs.OpenDocumentFile(L""));
    ui::MainFrame& frame = *docs.GetFrame();
    frame.ShowNormal();
    gdi::Bitmap shot = frame.Grab();
    EXPECT_EQ(shot.Width(), 480);
    EXPECT_EQ(shot.Height(), 640);
    // The view ends at 588, which leaves 52 of the 640 rows to the soft keys.
    EXPECT_EQ(frame.GetViewRect(), (ui::Rect{0, 0, 480, 588}));
    // Well away from the line, which at x = 400 is down at y = 490, so this shows the background.
    EXPECT_EQ(shot.GetPixel(400, 100), gdi::Rgb(230, 240, 255));
    // Half of 480 and half of 588; the pen is 3 pixels wide, so rounding cannot miss it.
    EXPECT_EQ(shot.GetPixel(240, 294), gdi::Rgb(200, 0, 0)); // on the diagonal
    EXPECT_EQ(frame.SoftKeys().KeyText(ui::SoftKey::Left), L"Log");
    EXPECT_EQ(frame.SoftKeys().KeyText(ui::SoftKey::Right), L"Menu");
    EXPECT_TRUE(shot.SavePng(VELTRA_BINARY_ROOT "/main_frame.png"));
    // Ends the frame as well, so the reference taken above must not be used after this.
    docs.CloseAll();
    EXPECT_EQ(docs.GetFrame(), nullptr);
}

} // namespace
