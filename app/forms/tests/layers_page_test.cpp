// The layers page offscreen: its opening rules by map and user, adding before the raster rows,
// removing, the check boxes applied only on OK, the drawn rows, Modify for vector and raster layers,
// and a layer's files swapped for its copy with a new field schema (ogrinfo reads the result).
#include <gtest/gtest.h>

#include "app/forms/points_dlg.h"
#include "app/forms/layer_form_ids.h"
#include "app/forms/layer_form_metrics.h"
#include "app/forms/layer_property_sheet.h"
#include "app/forms/layers_page.h"
#include "app/forms/tests/layer_forms_fixture.h"
#include "app/forms/tests/layer_swap_fixture.h"
#include "app/map/map_file.h"
#include "app/map/raster_layer.h"
#include "app/map/symbols.h"
#include "platform/files/file_find.h"
#include "platform/files/file_ops.h"
#include "platform/gdi/colour.h"
#include "platform/text/utf8.h"
#include "platform/ui/input_simulation.h"
#include "platform/ui/message_box.h"
#include "platform/ui/modal_hooks.h"

#include <functional>

namespace {

// Stands in for the document behind the layers page: it answers from plain fields and records what
// the page asks, so a test sets the answers before the sheet runs and reads the records
// afterwards. The tests open a CLayersSheet modally over a map; a modal hook receives the dialogs
// shown, works the page through its controls and ends the sheet with a button. Rows, map and host
// records are then compared. LayersPageTest does this with fake layers in a NamingMap,
// LayersPageSwap with real shapefiles in a MapFile.
class TestHost : public LayersHost {
public:
    MapLayer* AddLayer(bool background) override {
        addedFor.push_back(background);
        // With `add` unset the answer is null, the same as from a job that adds no layer, so tests
        // that never press Add can leave it empty.
        return add ? add() : nullptr;
    }
    // The null check matters because `logged` is null by default: without it a null layer would
    // count as the one being logged.
    bool IsLoggingInto(const MapLayer* layer) override { return layer != nullptr && layer == logged; }
    int UserStatus() override { return userStatus; }
    void CalibrateImage(RasterLayer* layer) override { calibrated.push_back(layer); }
    void RefreshLayerSymbols() override { ++symbolRefreshes; }
    // Runs the change at once and counts it, so a test can tell whether an edit of the map went
    // through the host or was never attempted.
    void ChangeLayers(const std::function<void()>& change) override {
        ++lockedChanges;
        change();
    }

    // The job behind the Add button. It has to put the layer into the map itself, since the host
    // passes back just the pointer.
    std::function<MapLayer*()> add;
    std::vector<RasterLayer*> calibrated;
    const MapLayer* logged = nullptr;
    int userStatus = 0;
    int symbolRefreshes = 0;
    int lockedChanges = 0;
    std::vector<bool> addedFor;
};

// Builds a vector layer whose geometry comes from `kind`, not from a file. The rows show such a
// layer as "fake" whatever name is given here, so tests tell these layers apart by position,
// geometry or check box. The tests hand the pointer to the map and do not delete it.
FakeLayer* Vector(const std::wstring& name, int kind) {
    auto* layer = new FakeLayer(L"\\My Documents\\" + name);
    layer->storage.kind = kind;
    return layer;
}

class LayersPageTest : public LayerFormsTest {
protected:
    // Runs the page over the map in a sheet; `steps` act on the open page, then the sheet ends with `button`.
    int Run(const std::function<void(CLayersPage&)>& steps, int button = ui::IdOk, int background = 0) {
        CLayersSheet sheet(&map_, &host_);
        // Set before DoModal, so the page already knows at opening whether it lists background
        // files.
        sheet.Page().background = background;
        // The hook also receives dialogs opened while the steps are still running, so it is
        // entered a second time from inside the first call.
        ui::ScopedModalHook hook([&](ui::Dialog& shown) {
            // Comparing addresses keeps the steps from starting again when a dialog opens on top
            // of the sheet.
            if (&shown == &sheet) {
                steps(sheet.Page());
                // Pressed here and not in the steps: an ASSERT that fails inside them returns from
                // that lambda alone, and the sheet still gets its button.
                shown.PressButton(button);
            } else if (nested) {
                // A dialog opened from the page goes to the handler the test has set, which has to
                // close it before the page's own button press can return.
                nested(shown);
            }
        });
        return sheet.DoModal();
    }
    static bool Enabled(CLayersPage& page, int id) { return page.Item(id)->IsEnabled(); }
    // The order is Add, Remove, Modify; the expected lists in the tests rely on it.
    static std::vector<bool> Buttons(CLayersPage& page) {
        return {Enabled(page, IDC_LAYER_ADD), Enabled(page, IDC_LAYER_REMOVE), Enabled(page, IDC_LAYER_MODIFY)};
    }
    // Reads the ticks of the list, not the layers' `shown`; the two can differ until the sheet
    // ends with OK.
    static std::vector<bool> Flags(CLayersPage& page) {
        std::vector<bool> flags;
        for (int i = 0; i < page.List().GetItemCount(); ++i)
            flags.push_back(page.List().GetCheckFlag(i));
        return flags;
    }
    static std::vector<std::wstring> Names(CLayersPage& page) {
        std::vector<std::wstring> names;
        for (int i = 0; i < page.List().GetItemCount(); ++i)
            names.push_back(page.List().GetRow(i).name);
        return names;
    }

    NamingMap map_;
    TestHost host_;
    std::function<void(ui::Dialog&)> nested;
};

// The AXF job leaves just Modify on. User status 1 turns all three buttons off for the job map,
// yet leaves them on when the same user opens the background list.
TEST_F(LayersPageTest, opening_rules_by_map_and_user) {
    map_.AddLayer(Vector(L"trees.shp", kGeometryPoint));
    struct Case {
        const char* label;
        const wchar_t* mapFile;
        int userStatus, background;
        const wchar_t* column;
        std::vector<bool> buttons; // Add, Remove, Modify
    } cases[] = {
        {"map job", L"\\My Documents\\job.map", 0, 0, L"Layers", {true, true, true}},
        {"AXF job", L"\\My Documents\\job.AXF", 0, 0, L"Layers", {false, false, true}},
        {"locked user, job map", L"\\My Documents\\job.map", 1, 0, L"Layers", {false, false, false}},
        {"locked user, background", L"\\My Documents\\Map.bkg", 1, 1, L"Background Map Files", {true, true, true}},
    };
    // One map serves all the cases. Each run ends with Cancel, and the file name and user status
    // are set again before the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        map_.fileName = c.mapFile;
        host_.userStatus = c.userStatus;
        Run(
            [&](CLayersPage& page) {
                EXPECT_EQ(page.List().GetColumnText(0), c.column);
                EXPECT_EQ(Buttons(page), c.buttons);
                // The search starts after row -1, so 0 means the first row is selected as soon as
                // the page opens, without a click.
                EXPECT_EQ(page.List().GetNextSelected(-1), 0);
                EXPECT_EQ(page.List().GetFocusedRow(), 0);
                // Choosing the row again keeps the lock.
                page.List().ClickRowByUser(0);
                EXPECT_EQ(Buttons(page), c.buttons);
            },
            ui::IdCancel, c.background);
    }
}

// Both layers have the same geometry and differ in file name, so the name alone decides whether
// Modify is on. Going back to row 0 shows that the button follows the selection and does not stay
// off.
TEST_F(LayersPageTest, modify_is_off_for_an_osm_layer) {
    map_.AddLayer(Vector(L"roads.shp", kGeometryLine));
    map_.AddLayer(Vector(L"city.OSM", kGeometryLine));
    Run([&](CLayersPage& page) {
        page.List().ClickRowByUser(1);
        EXPECT_EQ(Buttons(page), (std::vector<bool>{true, true, false}));
        page.List().ClickRowByUser(0);
        EXPECT_EQ(Buttons(page), (std::vector<bool>{true, true, true}));
    });
}

TEST_F(LayersPageTest, a_vector_layer_added_lands_before_the_raster_rows_which_keep_their_boxes) {
    map_.AddLayer(Vector(L"a.shp", kGeometryPoint));
    auto* scan1 = new RasterLayer(L"\\My Documents\\scan1.tif");
    auto* scan2 = new RasterLayer(L"\\My Documents\\scan2.tif");
    // The cleared box is the marker: its index shows where the first raster row moves as rows are
    // inserted before it.
    scan1->shown = false;
    map_.AddLayer(scan1);
    map_.AddLayer(scan2);
    // One job for each press of Add below. They stay outside the steps because the host calls them
    // later, through `host_.add`.
    std::vector<std::function<MapLayer*()>> adds = {
        [&] {
            MapLayer* layer = Vector(L"b.shp", kGeometryArea);
            map_.AddLayer(layer);
            return layer;
        },
        [&] {
            auto* layer = new RasterLayer(L"\\My Documents\\scan3.tif");
            layer->shown = false;
            map_.AddLayer(layer);
            return layer;
        },
        [] { return nullptr; }, // a job that adds none
        [&]() -> MapLayer* {    // a new DXF layer whose sheet was then cancelled
            // The layer stays in the map although null is returned, so the returned pointer alone
            // does not tell the page whether a row is due.
            map_.AddLayer(Vector(L"c", kGeometryNone));
            return nullptr;
        },
    };
    Run([&](CLayersPage& page) {
        EXPECT_EQ(Flags(page), (std::vector<bool>{true, false, true}));
        // Replaced before each press, because the host runs whatever job is set at that moment.
        host_.add = adds[0];
        page.PressButton(IDC_LAYER_ADD);
        EXPECT_EQ(Names(page), (std::vector<std::wstring>{L"fake", L"fake", L"scan1", L"scan2"}));
        // The new area layer sits at row 1 with geometry 2, and the raster scan1 has moved from
        // row 1 to row 2, where kind 1 marks it.
        EXPECT_EQ(page.List().GetRow(1).geometry, 2);
        EXPECT_EQ(page.List().GetRow(2).kind, 1);
        // The flags were true, false, true. A ticked entry went in at index 1, so scan1's cleared
        // box is now at index 2 and still belongs to scan1.
        EXPECT_EQ(Flags(page), (std::vector<bool>{true, true, false, true}));
        EXPECT_EQ(page.List().GetNextSelected(-1), 3) << "the last row is selected";

        host_.add = adds[1];
        page.PressButton(IDC_LAYER_ADD);
        EXPECT_EQ(Flags(page), (std::vector<bool>{true, true, false, true, false}));

        // Moves the selection off the last row first; otherwise the checks after the next press
        // could not show that Add selects the last row even when no layer came.
        page.List().ClickRowByUser(0);
        host_.add = adds[2];
        page.PressButton(IDC_LAYER_ADD);
        EXPECT_EQ(page.List().GetItemCount(), 5);
        EXPECT_EQ(page.List().GetNextSelected(-1), 4);
        EXPECT_EQ(page.List().GetFocusedRow(), 4);

        host_.add = adds[3];
        page.PressButton(IDC_LAYER_ADD);
        // The layer from the cancelled sheet has its row at index 2, behind the two vector rows
        // and before scan1, whose cleared box moves on to index 3.
        EXPECT_EQ(Flags(page), (std::vector<bool>{true, true, true, false, true, false}));
    });
    // One entry for each of the four presses, false each time because this run leaves `background`
    // at 0.
    EXPECT_EQ(host_.addedFor, (std::vector<bool>{false, false, false, false}));
    // Three layers at the start and three added; the job that returned null without touching the
    // map adds nothing. In the map scan1 is now at 3 and scan2 at 4.
    EXPECT_EQ(map_.GetLayerCount(), 6);
    EXPECT_EQ(map_.GetLayer(3)->shown, false) << "each raster layer keeps its own box";
    EXPECT_EQ(map_.GetLayer(4)->shown, true);
}

TEST_F(LayersPageTest, remove_refuses_a_layer_being_logged_and_takes_out_row_and_flag) {
    FakeLayer* logged = Vector(L"a.shp", kGeometryPoint);
    map_.AddLayer(logged);
    map_.AddLayer(Vector(L"b.shp", kGeometryLine));
    auto* scan = new RasterLayer(L"\\My Documents\\scan.tif");
    scan->shown = false;
    map_.AddLayer(scan);
    // Row 0 is selected at opening, so the first press of Remove below meets the logged layer
    // without a click.
    host_.logged = logged;
    ui::MessageBoxRecorder boxes;
    Run([&](CLayersPage& page) {
        page.PressButton(IDC_LAYER_REMOVE);
        // An ASSERT, because the text of the last message means nothing if no box was shown.
        ASSERT_EQ(boxes.Calls().size(), 1u);
        EXPECT_EQ(boxes.LastText(), L"Cannot remove this layer.\nThe layer is currently used for data logging.");
        EXPECT_EQ(map_.GetLayerCount(), 3);

        page.List().ClickRowByUser(1);
        page.PressButton(IDC_LAYER_REMOVE);
        EXPECT_EQ(map_.GetLayerCount(), 2);
        // With the middle row gone the raster row moves from 2 to 1 and brings its cleared box
        // along; a flag left behind would show up as true, true.
        EXPECT_EQ(Names(page), (std::vector<std::wstring>{L"fake", L"scan"}));
        EXPECT_EQ(Flags(page), (std::vector<bool>{true, false}));
        EXPECT_EQ(page.List().GetNextSelected(-1), 1) << "the same row index";
        EXPECT_EQ(Buttons(page), (std::vector<bool>{true, true, false})) << "a raster row after a removal";
    });
    EXPECT_EQ(boxes.Calls().size(), 1u);
    // The refusal came before any change was asked for, so the one count belongs to the removal of
    // b.shp.
    EXPECT_EQ(host_.lockedChanges, 1) << "the map changed once, under the document's lock";
}

TEST_F(LayersPageTest, check_boxes_toggle_in_their_cell_and_reach_the_layers_only_on_ok) {
    map_.AddLayer(Vector(L"a.shp", kGeometryPoint));
    map_.AddLayer(Vector(L"b.shp", kGeometryLine));
    // Cancel goes first because it must leave both layers ticked, which is the state the OK run
    // starts from.
    for (int button : {ui::IdCancel, ui::IdOk}) {
        SCOPED_TRACE(button);
        Run(
            [&](CLayersPage& page) {
                CLayerListCtrl& list = page.List();
                const ui::Rect row1 = list.GetItemRect(1);
                const int middle = (row1.top + row1.bottom) / 2;
                // Outside the cell: the row is selected, the box stays.
                ui::SimulateTap(list, {row1.left + CLayerListCtrl::CheckCellWidth() + 2, middle});
                // This tap lands two pixels right of the check cell's edge and the next one two
                // pixels left of it, so together they pin the width of the area that toggles.
                EXPECT_EQ(list.GetNextSelected(-1), 1);
                EXPECT_EQ(Flags(page), (std::vector<bool>{true, true}));
                ui::SimulateTap(list, {row1.left + CLayerListCtrl::CheckCellWidth() - 2, middle});
                EXPECT_EQ(Flags(page), (std::vector<bool>{true, false}));
                EXPECT_TRUE(map_.GetLayer(1)->shown) << "not before OK";
            },
            button);
        // Layer 1 is still shown after Cancel and hidden after OK.
        EXPECT_EQ(map_.GetLayer(1)->shown, button != ui::IdOk);
        EXPECT_TRUE(map_.GetLayer(0)->shown);
    }
}

TEST_F(LayersPageTest, rows_draw_box_sample_and_name_and_the_area_sample_follows_its_pattern) {
    ASSERT_TRUE(TheSymbols.Load(ui::LoadBitmapResource(334), 32));
    FakeLayer* area = Vector(L"fields.shp", kGeometryArea);
    area->colorIndex = 6;  // red
    area->fillPattern = 4; // diagonal
    FakeLayer* line = Vector(L"roads.shp", kGeometryLine);
    line->colorIndex = 3;
    line->penWidth = 3;
    FakeLayer* point = Vector(L"trees.shp", kGeometryPoint);
    point->symbolIndex = 2;
    point->shown = false;
    FakeLayer* mixed = Vector(L"any.mif", kGeometryNone);
    // The layer has no geometry kind of its own; this single point is what gives its row geometry
    // 0.
    mixed->storage.points.push_back({});
    map_.AddLayer(area);
    map_.AddLayer(line);
    map_.AddLayer(point);
    map_.AddLayer(mixed);
    map_.AddLayer(new RasterLayer(L"\\My Documents\\scan.tif"));
    Run([&](CLayersPage& page) {
        CLayerListCtrl& list = page.List();
        EXPECT_EQ(list.GetRow(3).geometry, 0) << "a mixed layer shows its last feature's kind";
        Screenshot(*page.GetSheet(), "layers_sheet.png");

        const ui::Rect rect = list.GetItemRect(0);
        const int width = rect.right - rect.left, height = rect.bottom - rect.top;
        const gdi::ColorRef window = gdi::GetSysColor(gdi::SysWindow);
        // Draws one row into a bitmap of its own with the row's corner at 0,0, so the pixel
        // positions below are relative to the row and not to the list.
        auto drawn = [&](int row) {
            gdi::Bitmap bitmap(width, height);
            {
                // The context lives in an inner block so that it is gone before the bitmap is
                // returned.
                gdi::DeviceContext dc(bitmap);
                list.OnDrawItem(dc, row, ui::Rect{0, 0, width, height}, false, false);
            }
            return bitmap;
        };
        // The sample is a square of 10.5 points, starting 19.5 points from the left and centred in
        // the row. In a row 30 pixels high with a side of 14, top is 8 and bottom 22.
        const int side = layer_forms::PointsY(10.5f);
        const int left = layer_forms::PointsX(19.5f), top = (height - side) / 2;
        const int right = left + layer_forms::PointsX(10.5f), bottom = top + side;

        gdi::Bitmap areaRow = drawn(0);
        std::uint16_t pattern[8];
        area->GetFillPattern(pattern);
        // Counts the pixels compared: if the sample shrank to nothing the loop would pass without
        // testing anything, and the check after it catches that.
        int checked = 0;
        for (int y = top + 1; y < bottom - 1; ++y)
            for (int x = left + 1; x < right - 1; ++x, ++checked) {
                // The 8 by 8 pattern repeats from the bitmap's corner, not from the sample's, and
                // the highest bit is the leftmost pixel: x % 8 of 0 reads bit 7, and 3 reads bit
                // 4. A set bit shows the window colour, a clear one the layer's colour.
                const bool bit = (pattern[y % 8] >> (7 - x % 8)) & 1;
                ASSERT_EQ(areaRow.GetPixel(x, y), bit ? window : area->GetColor()) << x << "," << y;
            }
        EXPECT_GT(checked, 100);
        for (int x = left; x < right; ++x)
            EXPECT_EQ(areaRow.GetPixel(x, top), area->GetColor()) << "the outline";

        // The line runs from lower left to upper right, so the lower right corner has to keep the
        // window colour.
        gdi::Bitmap lineRow = drawn(1);
        EXPECT_EQ(lineRow.GetPixel(left + 1, bottom - 2), line->GetColor()) << "lower left";
        EXPECT_EQ(lineRow.GetPixel(right - 3, top + 1), line->GetColor()) << "upper right";
        EXPECT_EQ(lineRow.GetPixel(right - 2, bottom - 2), window);

        // The check cell: ticked and unticked rows differ there, and only there before the sample.
        gdi::Bitmap pointRow = drawn(2);
        int differing = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < CLayerListCtrl::CheckCellWidth(); ++x)
                differing += lineRow.GetPixel(x, y) != pointRow.GetPixel(x, y);
        EXPECT_GT(differing, 0);
        int symbolPixels = 0;
        for (int y = 0; y < height; ++y)
            for (int x = left; x < left + 32; ++x)
                symbolPixels += pointRow.GetPixel(x, y) != window;
        EXPECT_GT(symbolPixels, 0) << "the point symbol";

        gdi::Bitmap rasterRow = drawn(4);
        int rasterPixels = 0;
        for (int y = 0; y < height; ++y)
            for (int x = left; x < left + 32; ++x)
                rasterPixels += rasterRow.GetPixel(x, y) != window;
        EXPECT_GT(rasterPixels, 200) << "the image mark";
    });
}

TEST_F(LayersPageTest, modify_opens_the_layer_properties_or_the_calibration) {
    FakeLayer* layer = Vector(L"trees.shp", kGeometryPoint);
    map_.AddLayer(layer);
    auto* scan = new RasterLayer(L"\\My Documents\\scan.tif");
    map_.AddLayer(scan);
    // Both passes use the same layers; as a background list the properties must open read-only.
    for (int background : {0, 1}) {
        SCOPED_TRACE(background);
        std::vector<std::string> forms;
        nested = [&](ui::Dialog& shown) {
            if (auto* sheet = dynamic_cast<CLayerPropertySheet*>(&shown)) {
                forms.push_back("properties");
                EXPECT_EQ(sheet->Caption(), L"Layer Properties");
                EXPECT_EQ(sheet->layer, layer);
                EXPECT_EQ(sheet->readOnly, background == 1);
                EXPECT_EQ(sheet->GetActiveIndex(), 0);
                layer->visibilityLimit = 2000;
                shown.PressButton(ui::IdOk);
            }
        };
        Run(
            [&](CLayersPage& page) {
                // Row 0, the vector layer, is selected at opening, so this press opens the
                // property sheet. The press after the click on row 1 goes to the host and opens no
                // property sheet, which is why `forms` holds one entry.
                page.PressButton(IDC_LAYER_MODIFY);
                page.List().ClickRowByUser(1);
                page.PressButton(IDC_LAYER_MODIFY);
            },
            ui::IdCancel, background);
        EXPECT_EQ(forms, (std::vector<std::string>{"properties"}));
        EXPECT_EQ(host_.calibrated, (std::vector<RasterLayer*>{scan})) << "the image is calibrated by the document";
        // The records outlive a pass; without this the second pass would find two calibrated
        // layers.
        host_.calibrated.clear();
        // OK saved the display settings beside the layer.
        EXPECT_TRUE(files::FileExists(L"\\My Documents\\trees.drw"));
        // A .drw left from the first pass would let the second pass find the file without having
        // saved it.
        files::DeleteFile(L"\\My Documents\\trees.drw");
    }
}

// The swap on real files: a shapefile layer, then one more behind it, in a map file.
class LayersPageSwap : public LayerSwapFixture {
protected:
    // The order counts: the base writes pts, its files are copied as `other`, the map opens both,
    // and then the wider copy is written. The tests start with pts still open and newpts lying
    // beside it.
    void SetUp() override {
        LayerSwapFixture::SetUp();
        ui::SetProgramResources(ui::ResourceModule::Embedded("rudizodiv"));
        for (const char* ext : {".shp", ".shx", ".dbf"})
            std::filesystem::copy_file(Host(std::string("My Documents/pts") + ext),
                                       Host(std::string("My Documents/other") + ext));
        ASSERT_NE(map_.OpenLayer(L"\\My Documents\\pts.shp", false, 0, 0, true), nullptr);
        ASSERT_NE(map_.OpenLayer(L"\\My Documents\\other.shp", false, 0, 0, true), nullptr);
        WriteCopy();
    }
    // Modify on the first row, its sheet reporting the copy.
    void ModifyWithCopy() {
        CLayersSheet sheet(&map_, &host_);
        ui::ScopedModalHook hook([&](ui::Dialog& shown) {
            // This sheet opens from inside the press of Modify below, so this branch runs while
            // the other one is still waiting.
            if (auto* properties = dynamic_cast<CLayerPropertySheet*>(&shown)) {
                properties->newLayerName = L"newpts";
                shown.PressButton(ui::IdOk);
            } else if (&shown == &sheet) {
                sheet.Page().PressButton(IDC_LAYER_MODIFY);
                // When the press returns, the property sheet has closed and the swap has been
                // tried; the row must carry the old name whether it worked or not.
                EXPECT_EQ(sheet.Page().List().GetRow(0).name, L"pts");
                shown.PressButton(ui::IdOk);
            }
        });
        sheet.DoModal();
    }
    int FieldCount(int layer) {
        // The cast is needed to reach the storage and is valid because the layers opened here are
        // vector layers.
        return static_cast<VectorLayer*>(map_.GetVectorLayer(layer))->GetStorage()->GetFieldCount();
    }
    // The pattern covers whatever files belong to the copy, so one that stays behind is enough to
    // make this true.
    bool CopyLeft() { return !files::ListFiles(L"\\My Documents\\newpts.*").empty(); }

    MapFile map_;
    TestHost host_;
};

TEST_F(LayersPageSwap, the_copy_replaces_the_layer_which_opens_again_in_its_place) {
    ui::MessageBoxRecorder boxes;
    ModifyWithCopy();
    EXPECT_TRUE(boxes.Calls().empty());
    EXPECT_EQ(host_.lockedChanges, 1);
    ASSERT_EQ(map_.GetVectorLayerCount(), 2);
    EXPECT_EQ(map_.GetVectorLayer(0)->GetFileName(), L"\\My Documents\\pts.shp");
    EXPECT_EQ(map_.GetVectorLayer(1)->GetFileName(), L"\\My Documents\\other.shp");
    // Name, kind and height plus the added depth.
    EXPECT_EQ(FieldCount(0), 4);
    EXPECT_EQ(static_cast<VectorLayer*>(map_.GetVectorLayer(0))->GetStorage()->GetFeatureCount(), 5);
    EXPECT_FALSE(CopyLeft());
    // Read by ogrinfo from disk, so this tests the files themselves and not what the map holds in
    // memory; 7.0 is the width and the decimals of the added field.
    EXPECT_NE(OgrSummary("My Documents/pts.shp").find("depth: Integer (7.0)"), std::string::npos);
}

TEST_F(LayersPageSwap, a_copy_failing_half_way_keeps_the_old_layer_and_says_so) {
    ui::MessageBoxRecorder boxes;
    {
        // The fault lasts for this block alone, so the checks after it read the files without it.
        files::ScopedCopyFault fault(3);
        ModifyWithCopy();
    }
    ASSERT_EQ(boxes.Calls().size(), 1u);
    EXPECT_EQ(boxes.LastText(), L"Cannot save \\My Documents\\pts.shp");
    ASSERT_EQ(map_.GetVectorLayerCount(), 2);
    EXPECT_EQ(map_.GetVectorLayer(0)->GetFileName(), L"\\My Documents\\pts.shp") << "opened again";
    // Three fields mean that the old files are back under the layer, not a mix with the four-field
    // copy.
    EXPECT_EQ(FieldCount(0), 3);
    // After a failure the copy stays on disk, while the .swap files must be gone.
    EXPECT_TRUE(CopyLeft());
    EXPECT_TRUE(files::ListFiles(L"\\My Documents\\*.swap").empty());
    const std::string summary = OgrSummary("My Documents/pts.shp");
    EXPECT_NE(summary.find("Feature Count: 5"), std::string::npos) << summary;
    EXPECT_EQ(summary.find("depth"), std::string::npos) << summary;
}

} // namespace
