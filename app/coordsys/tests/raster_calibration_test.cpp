// The raster calibration dialog over the tests' raster plug-in, and the reference-point dialogs:
// taps against drags at two zooms, the zoom's limits, new IDs, editing and removing, what the
// layer keeps after OK and after Cancel, and the point dialogs' texts and limits.
#include "app/coordsys/calibrate_dlg.h"
#include "app/coordsys/ref_point_dialogs.h"
#include "app/coordsys/tests/calibration_fixture.h"
#include "app/forms/tests/page_picture.h"
#include "app/map/map_file.h"
#include "app/map/raster_layer.h"
#include "app/receiver/position/job_coord_system.h"
#include "platform/files/device_folders.h"
#include "platform/files/file_modes.h"
#include "platform/text/code_page.h"
#include "platform/ui/edit.h"
#include "platform/ui/modal_hooks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

using namespace calibration_testing;

// Copies at most one byte less than the id field holds, so a longer text is cut and the id still
// ends in a zero byte. With the 20-byte id that leaves room for 19 characters.
RefPoint Make(const char* id, int x, int y, double X = 0, double Y = 0, double h = 0) {
    RefPoint p{}; // the id's bytes after the text stay zero
    std::memcpy(p.id, id, std::min(std::strlen(id), sizeof(p.id) - 1));
    p.x = x, p.y = y, p.X = X, p.Y = Y, p.height = h;
    return p;
}

TEST(RefPoint, keeps_the_layout_the_plugins_read) {
    RefPoint p = Make("0123456789012345678", -5, 7, 1.5, 2.5, 3.5);
    // The record is read back as raw bytes, not through its members, so a moved or resized field
    // fails here even where all the code still compiles. The second int must start at byte 24, the
    // height at byte 48, and byte 19 must stay zero to end an id of full length.
    unsigned char bytes[56];
    std::memcpy(bytes, &p, sizeof bytes);
    std::int32_t row;
    double height;
    std::memcpy(&row, bytes + 24, 4);
    std::memcpy(&height, bytes + 48, 8);
    EXPECT_EQ(row, 7);
    EXPECT_EQ(height, 3.5);
    EXPECT_EQ(bytes[19], 0);
}

#ifdef VELTRA_FAKE_RASTER_PLUGIN
// Opens a small ungeoreferenced raster through the fake plug-in and keeps its layer for the test.
// `Run` drives the calibration dialog, `pointAnswer` replies to the point dialogs that open over
// it, and `Stored` reads back what reached the layer.
class RasterCalibration : public Forms {
protected:
    void SetUp() override {
        Forms::SetUp();
        std::string programFolder;
        ASSERT_TRUE(files::ToHostPath(files::ProgramFolder(), programFolder));
        std::filesystem::create_directories(programFolder);
        // The library has to be in the program folder before `OpenLayer` runs below. Its name goes
        // with the raster's extension, libfake.so for scan.fake, as libpng.so does for plain.png
        // further down.
        std::filesystem::copy_file(VELTRA_FAKE_RASTER_PLUGIN, programFolder + "/libfake.so",
                                   std::filesystem::copy_options::overwrite_existing);
        const std::string wkt = text::WideToAnsi(Compound(Utm33()));
        ASSERT_TRUE(files::WriteAnsiTextFile(L"\\Jobs\\scan.fake", wkt + "\n0 100 0 50\nungeoreferenced\n"));
        layer_ = dynamic_cast<RasterLayer*>(map_.OpenLayer(L"\\Jobs\\scan.fake", false, 0, 0, true));
        ASSERT_NE(layer_, nullptr);
    }
    // Runs the dialog; `script` works on it (the first paint done), then Enter (OK) unless it ended.
    void Run(CCalibrateDlg& dialog, const std::function<void()>& script) {
        // The hook runs for each modal dialog shown while it is in scope, so it sees the
        // calibration dialog and also the point dialogs that a tap in `script` opens inside it.
        // They are told apart by address. A failed ASSERT inside `script` leaves only that lambda,
        // so the dialog is still closed afterwards.
        ui::ScopedModalHook hook([&](ui::Dialog& shown) {
            if (&shown != &dialog)
                return pointAnswer(shown);
            dialog.Redraw();
            script();
            // A script that pressed Escape has already ended the dialog as cancelled, and an Enter
            // after it would blur the difference between OK and Cancel.
            if (!dialog.IsEnded())
                dialog.PressEnter();
        });
        dialog.DoModal();
    }
    // One press, one move and a release where the move ended. With `from` equal to `to` the stylus
    // does not travel at all; otherwise the distance against the dialog's tolerance decides
    // between tap and drag.
    void Tap(CCalibrateDlg& dialog, ui::Point from, ui::Point to) {
        dialog.OnStylusDown(from);
        dialog.OnStylusMove(to);
        dialog.OnStylusUp(to);
    }
    // Asks for the count first to size the buffer, then fetches points and system text in one
    // call. The text lands in `storedWkt_` as a side effect, so call this before looking at that
    // member. With no points stored the text is still fetched.
    std::vector<RefPoint> Stored() {
        std::vector<RefPoint> points(static_cast<std::size_t>(layer_->GetCalibrationPointCount()));
        char wkt[2048] = {};
        layer_->GetCalibration(points.data(), static_cast<int>(points.size()), wkt, sizeof wkt);
        storedWkt_ = wkt;
        return points;
    }
    MapFile map_;
    RasterLayer* layer_ = nullptr;
    std::string storedWkt_;
    std::vector<std::string> shownDialogs;
    // By default accepts a point dialog unchanged and notes whether it was the one for new points.
    // A test may put its own answer here, even from within a running script, and `shownDialogs`
    // then no longer grows.
    std::function<void(ui::Dialog&)> pointAnswer = [this](ui::Dialog& shown) {
        shownDialogs.push_back(dynamic_cast<CNewRefPointPropertyDlg*>(&shown) ? "new" : "existing");
        shown.PressButton(ui::IdOk);
    };
};

TEST_F(RasterCalibration, taps_add_points_where_they_land_and_drags_pan) {
    CCalibrateDlg dialog(layer_, Compound(Utm33()));
    Run(dialog, [&] {
        ASSERT_NE(dialog.Viewport(), nullptr);
        const int t = dialog.tolerance;
        ASSERT_GT(t, 1);
        Tap(dialog, {100, 50}, {100 + t - 1, 50}); // within the tolerance: a tap at the press
        ASSERT_EQ(dialog.points.size(), 1u);
        EXPECT_EQ(dialog.points[0].x, 100);
        EXPECT_EQ(dialog.points[0].y, 50);
        EXPECT_STREQ(dialog.points[0].id, "0");
        // A move of exactly the tolerance is a drag: the image point first touched follows.
        Tap(dialog, {200, 200}, {200 + t, 200});
        EXPECT_EQ(dialog.points.size(), 1u);
        // The picture moves right with the stylus, so the offset of the view goes the other way by
        // the same number of pixels.
        EXPECT_EQ(dialog.offsetX, -t);
        // Undoes the pan, so that the positions expected after zooming need no term for it.
        dialog.offsetX = 0;
        dialog.ZoomIn();
        const gdi::Rect client = dialog.ui::Dialog::GetClientRect();
        Tap(dialog, {100, 50}, {100, 50});
        ASSERT_EQ(dialog.points.size(), 2u);
        // Zooming keeps the centre of the client area fixed, so at zoom 2 a screen x shows image x
        // W/2 + (x - W/2)/2, which is W/4 + x/2. For a client 480 wide, a tap at 100 gives 120 +
        // 50 = 170. The same holds for y with the height.
        EXPECT_EQ(dialog.points[1].x, client.Width() / 4 + 50);
        EXPECT_EQ(dialog.points[1].y, client.Height() / 4 + 25);
        // A tap on a marker opens that point, not a new one.
        dialog.zoom = 1.0;
        // The zoom was set directly, so the view is painted again before the tap is converted.
        // With the offset still 0, the tap at 101, 51 falls one pixel from the first point on each
        // axis.
        dialog.Redraw();
        Tap(dialog, {101, 51}, {101, 51});
        EXPECT_EQ(dialog.points.size(), 2u);
        EXPECT_TRUE(TakePicture(dialog, "raster_calibration.png"));
    });
    // The two adding taps each opened the dialog for a new point and the tap on the marker opened
    // the other one. The drag opened none.
    EXPECT_EQ(shownDialogs, (std::vector<std::string>{"new", "new", "existing"}));
    const std::vector<RefPoint> stored = Stored();
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_STREQ(stored[1].id, "1");
    EXPECT_NE(storedWkt_.find("UTM 33N"), std::string::npos);
}

TEST_F(RasterCalibration, zoom_stays_within_its_limits) {
    CCalibrateDlg dialog(layer_, Compound(Utm33()));
    Run(dialog, [&] {
        for (int i = 0; i < 10; ++i)
            dialog.ZoomIn();
        // Each step doubles the zoom, so ten steps from 1 give 2 to the power of 10.
        EXPECT_EQ(dialog.zoom, 1024.0);
        for (int i = 0; i < 40; ++i)
            dialog.ZoomIn();
        EXPECT_EQ(dialog.zoom, CCalibrateDlg::kMaxZoom);
        // Eighty halvings are more than enough to come down from the upper limit, so the loop ends
        // against the lower one.
        for (int i = 0; i < 80; ++i)
            dialog.ZoomOut();
        EXPECT_EQ(dialog.zoom, CCalibrateDlg::kMinZoom);
        // The painted frame's conversions stay whole numbers at either end.
        int x = 0, y = 0;
        dialog.Viewport()->ScreenToImage({479, 639}, x, y);
        dialog.PressButton(CCalibrateDlg::kZoomIn);
        EXPECT_EQ(dialog.zoom, 2.0 * CCalibrateDlg::kMinZoom);
        dialog.PressEscape();
    });
}

TEST_F(RasterCalibration, remove_takes_the_record_itself_and_ids_count_on_from_the_largest) {
    // The ids leave a gap on purpose: the next one must be 8, one more than the largest, and
    // neither 3, the number of points, nor 2, the first free number.
    const std::vector<RefPoint> start = {Make("0", 10, 10), Make("1", 12, 11), Make("7", 300, 300)};
    // As the dialog saved them: in the job system's ".prj" form.
    std::wstring saved = Compound(Utm33());
    ASSERT_TRUE(NormalizePrjWkt(saved));
    ASSERT_EQ(layer_->SetCalibration(start.data(), 3, text::WideToAnsi(saved).c_str()), 3);
    CCalibrateDlg dialog(layer_, Compound(Utm33()));
    ASSERT_EQ(dialog.points.size(), 3u);
    // The second point lies within the tolerance of the first: Remove on its dialog removes it.
    dialog.RemovePoint(&dialog.points[1]);
    ASSERT_EQ(dialog.points.size(), 2u);
    EXPECT_STREQ(dialog.points[0].id, "0");
    EXPECT_STREQ(dialog.points[1].id, "7");
    pointAnswer = [](ui::Dialog& shown) { shown.PressButton(ui::IdOk); };
    Run(dialog, [&] {
        // Far from both remaining points, so the tap adds one instead of opening a marker.
        Tap(dialog, {150, 150}, {150, 150});
        ASSERT_EQ(dialog.points.size(), 3u);
        EXPECT_STREQ(dialog.points[2].id, "8");
        // The existing point's Remove ends its dialog as cancelled.
        pointAnswer = [](ui::Dialog& shown) { shown.PressButton(32798); };
        Tap(dialog, {10, 10}, {10, 10});
        EXPECT_EQ(dialog.points.size(), 2u);
        EXPECT_STREQ(dialog.points[0].id, "7");
    });
    // Ids 7 and 8 remain, because OK on the calibration dialog writes the list as it stands after
    // both removals.
    EXPECT_EQ(Stored().size(), 2u);
}

TEST_F(RasterCalibration, points_of_another_system_are_left_out_but_cancel_keeps_them_in_the_layer) {
    const std::vector<RefPoint> start = {Make("0", 10, 10), Make("1", 40, 20)};
    std::wstring other = Compound(Utm33());
    ASSERT_TRUE(NormalizePrjWkt(other));
    // The searched text is exactly 20 characters long, the count passed to `replace`. Only the
    // central meridian changes, from 15 to 21, so this one parameter is enough to make the stored
    // system a different one.
    other.replace(other.find(L"central_meridian\",15"), 20, L"central_meridian\",21");
    ASSERT_EQ(layer_->SetCalibration(start.data(), 2, text::WideToAnsi(other).c_str()), 2);
    {
        CCalibrateDlg dialog(layer_, Compound(Utm33()));
        EXPECT_TRUE(dialog.points.empty());
        Run(dialog, [&] { dialog.PressEscape(); });
    }
    EXPECT_EQ(Stored().size(), 2u);
    CCalibrateDlg dialog(layer_, Compound(Utm33()));
    // An empty script lets `Run` press Enter. OK then writes the dialog's empty list and the job's
    // own system over what the layer held.
    Run(dialog, [] {});
    EXPECT_TRUE(Stored().empty());
    EXPECT_NE(storedWkt_.find("\"central_meridian\",15"), std::string::npos);
}
#endif

#ifdef VELTRA_GDAL_RASTER_PLUGIN
// Follows the points from the taps into the image's files and out again through a separate
// program, so it needs `gdalinfo` on the path.
TEST_F(Forms, a_png_calibrated_in_the_dialog_lists_its_points_as_gcps_to_gdalinfo) {
    std::string programFolder;
    ASSERT_TRUE(files::ToHostPath(files::ProgramFolder(), programFolder));
    std::filesystem::create_directories(programFolder);
    std::filesystem::copy_file(VELTRA_GDAL_RASTER_PLUGIN, programFolder + "/libpng.so",
                               std::filesystem::copy_options::overwrite_existing);
    std::filesystem::copy_file(std::string(VELTRA_SOURCE_ROOT) + "/app/map/raster_gdal/tests/data/plain.png",
                               Host("Jobs/plain.png"));
    MapFile map;
    auto* layer = dynamic_cast<RasterLayer*>(map.OpenLayer(L"\\Jobs\\plain.png", false, 0, 0, true));
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->IsGeoreferenced(), 0);
    CCalibrateDlg dialog(layer, Compound(Utm33()));
    int added = 0;
    ui::ScopedModalHook hook([&](ui::Dialog& shown) {
        if (&shown != &dialog) {
            // X and Y of the spot: 10 m a pixel east and south of 500000 5100000.
            auto& point = static_cast<CRefPointPropertyDlg&>(shown);
            // The tap at 20, 0 becomes 500200, 5100000, and the one at 10, 30 becomes 500100,
            // 5099700. These are the pairs looked for in the listing.
            point.Item(167)->SetText(std::to_wstring(500000 + 10 * point.record->x));
            point.Item(168)->SetText(std::to_wstring(5100000 - 10 * point.record->y));
            ++added;
            shown.PressButton(ui::IdOk);
            return;
        }
        dialog.Redraw();
        // Apart by the tolerance (19 image pixels here) on one axis at least, or a tap picks.
        for (ui::Point p : {ui::Point{0, 0}, ui::Point{20, 0}, ui::Point{10, 30}}) {
            dialog.OnStylusDown(p);
            dialog.OnStylusUp(p);
        }
        dialog.PressEnter();
    });
    dialog.DoModal();
    EXPECT_EQ(added, 3);
    const std::string listing = Host("gdalinfo.txt");
    // `map` still holds the layer open here, so the points must already be on disk when the dialog
    // has closed with OK.
    ASSERT_EQ(std::system(("gdalinfo '" + Host("Jobs/plain.png") + "' > '" + listing + "'").c_str()), 0);
    std::ifstream in(listing);
    const std::string info((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(info.find("GCP[  0]: Id=0"), std::string::npos) << info;
    EXPECT_NE(info.find("(20,0) -> (500200,5100000,0)"), std::string::npos) << info;
    EXPECT_NE(info.find("GCP[  2]: Id=2"), std::string::npos) << info;
    EXPECT_NE(info.find("(10,30) -> (500100,5099700,0)"), std::string::npos) << info;
    EXPECT_NE(info.find("UTM 33N"), std::string::npos) << info;
}
#endif

// Needs no raster, so these tests also run in a build without either plug-in.
class ReferencePointDialog : public Forms {
protected:
    ui::MessageBoxRecorder boxes_; // a refusal would show one: none is expected
};

TEST_F(ReferencePointDialog, new_and_existing_points_show_their_buttons_and_keep_the_limits) {
    const struct {
        bool geographic, existing;
        const wchar_t *ok, *first;
        bool remove;
        const char* picture;
    } rows[] = {{true, false, L"Add", L"Latitude", false, "reference_point_geographic.png"},
                {false, true, L"Save", L"X", true, "reference_point_projected.png"}};
    for (const auto& row : rows) {
        RefPoint record = Make("0", 1, 2, 14.5, 46.25, 1.0);
        std::unique_ptr<CRefPointPropertyDlg> dialog;
        if (row.existing)
            dialog = std::make_unique<CExistRefPointPropertyDlg>(&record, row.geographic, nullptr);
        else
            dialog = std::make_unique<CNewRefPointPropertyDlg>(&record, row.geographic);
        ui::ScopedModalHook hook([&](ui::Dialog&) {
            EXPECT_EQ(dialog->Item(ui::IdOk)->GetText(), row.ok);
            EXPECT_EQ(dialog->Item(163)->GetText(), row.first);
            EXPECT_EQ(dialog->Item(32798)->IsVisible(), row.remove);
            // The id field has 20 bytes, one of them for the closing zero.
            EXPECT_EQ(dialog->ItemAs<ui::Edit>(166)->GetLimitText(), 19);
            EXPECT_TRUE(TakePicture(*dialog, row.picture));
            // Setting the text from code gets past the limit on typing, so the cut to 19 has to
            // happen when the dialog reads the field.
            dialog->Item(166)->SetText(L"Straßenecke-Nord-1234567"); // 24: more than a record holds
            dialog->Item(169)->SetText(L"12.34567");
            dialog->PressButton(ui::IdOk);
        });
        EXPECT_EQ(dialog->DoModal(), ui::IdOk);
        // The ß becomes the single byte DF. The literal is split after it because the following
        // "e" is a hex digit and would be taken into the escape.
        EXPECT_EQ(std::string(record.id), "Stra\xDF"
                                          "enecke-Nord-12")
            << "19 ANSI bytes";
        // The height is taken from the text with all its decimals, not rounded to the three that
        // the dialog displays.
        EXPECT_EQ(record.height, 12.34567);
        if (row.geographic) {
            // The first field shows the latitude, which the record keeps in Y, so this also
            // catches the two being swapped. The values pass through text and back, hence the
            // small allowance.
            EXPECT_NEAR(record.Y, 46.25, 1e-6);
            EXPECT_NEAR(record.X, 14.5, 1e-6);
        }
    }
    // Shown again, the height has three decimals; a text that does not scan keeps it.
    RefPoint record = Make("0", 1, 2, 0, 0, 12.34567);
    CExistRefPointPropertyDlg dialog(&record, false, nullptr);
    ui::ScopedModalHook hook([&](ui::Dialog&) {
        EXPECT_EQ(dialog.Item(169)->GetText(), L"12.346");
        dialog.Item(169)->SetText(L"high");
        dialog.PressButton(ui::IdOk);
    });
    dialog.DoModal();
    // The record keeps the full value, not the 12.346 on show, and the unreadable text is passed
    // over without a message.
    EXPECT_EQ(record.height, 12.34567);
    EXPECT_TRUE(boxes_.Calls().empty()) << text::WideToAnsi(boxes_.LastText());
}

} // namespace
