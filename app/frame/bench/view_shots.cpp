// Screenshots of the main window in states a user reaches through commands, to look at (not run by
// the tests; view_shots.sh prepares the device and the simulated receiver and runs it):
//   turned.png      the background map (no raster) turned with the course, at 1:1,000;
//   axf_job.png     an AXF job of trees, roads and parcels laid out around the position, north up,
//                   at 1:1,000;
//   stakeout.png    the stakeout panel with a tree of that job as the target;
//   navigation.png  the navigation panel with typed target coordinates;
//   shape_job.png   a survey shapefile job (points with their GPS data) over the background map,
//                   whose plots are a GDAL-made shapefile with a holed polygon, at 1:10,000.
//   veltra_view_shots --device-root=DIR --out=DIR
#include "app/forms/goto_dlg.h"
#include "app/forms/goto_dest_dlg.h"
#include "app/frame/kvb_app.h"
#include "app/frame/kvb_doc.h"
#include "app/frame/kvb_view.h"
#include "app/frame/library_messages.h"
#include "app/frame/timed_run.h"
#include "app/storage/axf/axf_layer.h"
#include "app/storage/axf/axf_map.h"
#include "app/storage/shape/survey_shape_file.h"
#include "coordinates/objects/tulm_library.h"
#include "coordinates/transform/engine/library_state.h"
#include "platform/files/device_folders.h"
#include "platform/files/device_root.h"
#include "platform/ui/application.h"
#include "platform/ui/modal_hooks.h"
#include "platform/ui/resources.h"
#include "platform/ui/window.h"

#include <sqlite3.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace {

CKVBApp theApp;

bool Fail(const char* what) {
    std::fprintf(stderr, "view_shots: %s\n", what);
    return false;
}

CKVBView* View() {
    return theApp.GetMainWindow() != nullptr ? dynamic_cast<CKVBView*>(theApp.GetMainWindow()->GetActiveView())
                                             : nullptr;
}

// Lets the window tick and paint for `ms` milliseconds.
void Run(int ms) {
    for (int t = 0; t < ms; t += 50)
        ui::ProcessEvents(50);
}

bool Shot(const std::string& out, const char* name) {
    Run(1500);
    const std::string path = out + "/" + name;
    if (!theApp.GetMainWindow()->GrabToPng(path))
        return Fail("cannot write a screenshot");
    std::printf("%s\n", path.c_str());
    return true;
}

void ScaleTo(CKVBView& view, double scale) {
    for (int i = 0; i < CKVBView::kScaleCount && view.Scale() < scale; ++i)
        view.ZoomIn();
    for (int i = 0; i < CKVBView::kScaleCount && view.Scale() > scale; ++i)
        view.ZoomOut();
}

// The AXF job from the tests' schema, its features removed, then laid out through the job's own
// storages around (lat, lon): 12 trees 10 m apart, two roads and two parcels.
bool MakeAxfJob(const std::string& host, const std::wstring& device, double lat, double lon) {
    std::remove(host.c_str());
    std::ifstream in(std::string(VELTRA_SOURCE_ROOT) + "/app/storage/axf/tests/data/job.sql");
    std::stringstream script;
    script << in.rdbuf() << "DELETE FROM Trees; DELETE FROM Roads; DELETE FROM Wells; DELETE FROM Parcels;";
    sqlite3* db = nullptr;
    const bool made = sqlite3_open(host.c_str(), &db) == SQLITE_OK &&
                      sqlite3_exec(db, script.str().c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    if (!made)
        return Fail("cannot make the AXF job");
    SqlCompact::Map map(device);
    if (map.Open(device) != 1)
        return Fail("the AXF job does not open");
    auto storage = [&](int i) -> SqlCompact::Storage& {
        return static_cast<SqlCompact::Layer*>(map.GetVectorLayer(i))->GetAxfStorage();
    };
    // Metres to degrees here.
    const double dy = 1 / 111132.0, dx = 1 / (111320.0 * std::cos(lat * 0.017453292519943295));
    AttributeValues values{};
    SetAttributeText(values[0], L"Oak");
    values[1].number = 12;
    SetAttributeText(values[5], L"Gravel");
    values[7].number = 1;
    for (int i = 0; i < 12; ++i)
        if (storage(0).AddPoint({lon + (-12 + (i % 4) * 10) * dx, lat + (-14 + (i / 4) * 14) * dy, 0}, values,
                                nullptr) != 1)
            return Fail(("a tree was refused: " + std::to_string(storage(0).GetFeatureCount())).c_str());
    for (int layer = 0; layer < map.GetVectorLayerCount(); ++layer) {
        SqlCompact::Storage& s = storage(layer);
        if (s.GetGeometryType() != kGeometryLine && s.GetGeometryType() != kGeometryArea)
            continue;
        const bool area = s.GetGeometryType() == kGeometryArea;
        for (int f = 0; f < 2; ++f) {
            auto line = s.NewLine();
            const double ox = f == 0 ? -28 : 6, oy = f == 0 ? 6 : -26;
            const double corners[5][2] = {{0, 0}, {18, 2}, {20, 14}, {2, 12}, {0, 0}};
            if (area)
                for (const auto& c : corners)
                    line->AddPoint({lon + (ox + c[0]) * dx, lat + (oy + c[1]) * dy, 0});
            else
                for (int v = 0; v < 6; ++v)
                    line->AddPoint({lon + (-50 + v * 20) * dx, lat + (f == 0 ? -6 + v * 2 : 30 - v * 12) * dy, 0});
            AttributeValues none{};
            if (s.AddLine(*line, none) != 1)
                return Fail("a road or parcel was refused");
        }
    }
    return true;
}

// A survey point job kept as a shapefile in UTM 33N, the background map's system: 15 points 12 m apart
// along the courtyard of the demonstration farm (the background's holed polygon, 120 m north-west
// of the receiver's start), each with the GPS data logging stores.
bool MakeShapeJob(const std::wstring& device) {
    SurveyShapeFile map(kGeometryPoint);
    map.SetCoordinateSystem(
        L"PROJCS[\"WGS 84 / UTM zone 33N\",GEOGCS[\"WGS 84\",DATUM[\"WGS_1984\",SPHEROID[\"WGS 84\",6378137,"
        L"298.257223563]],PRIMEM[\"Greenwich\",0],UNIT[\"degree\",0.0174532925199433]],"
        L"PROJECTION[\"Transverse_Mercator\"],PARAMETER[\"latitude_of_origin\",0],PARAMETER[\"central_meridian\",15],"
        L"PARAMETER[\"scale_factor\",0.9996],PARAMETER[\"false_easting\",500000],PARAMETER[\"false_northing\",0],"
        L"UNIT[\"metre\",1]]");
    if (map.Save(device) != 1)
        return Fail("cannot make the shapefile job");
    VectorStorage* storage = static_cast<VectorLayer*>(map.GetVectorLayer(0))->GetStorage();
    const double startEasting = 461740, startNorthing = 5099859;
    for (int i = 0; i < 15; ++i) {
        GpsData data;
        data.altitude = 300;
        data.satellites = 9;
        data.status = 5;
        data.pdop = 1.6f;
        const MapPoint point{startEasting - 200 + (i % 5) * 24, startNorthing + 80 + (i / 5) * 40, data.altitude};
        if (storage->AddPoint(point, nullptr, &data) != 1)
            return Fail("a point of the shapefile job was refused");
    }
    return true;
}

bool Shots(const std::string& out) {
    CKVBView* view = View();
    if (view == nullptr)
        return Fail("no map view");
    for (int i = 0; i < 300 && !view->PositionValid(); ++i)
        Run(100);
    if (!view->PositionValid())
        return Fail("no position from the receiver");
    for (int i = 0; i < 100 && std::abs(view->Fix().course - 90) > 1; ++i)
        Run(100);

    ScaleTo(*view, 0.001);
    theApp.MapOrientation = 1;
    if (!Shot(out, "turned.png"))
        return false;
    theApp.MapOrientation = 0;

    const std::wstring job = L"\\My Documents\\Survey.axf";
    std::string host;
    if (!files::ToHostPath(job, host) || !MakeAxfJob(host, job, view->Fix().latitude, view->Fix().longitude))
        return false;
    CKVBDoc* doc = theApp.GetDocument();
    if (!doc->OnOpenDocument(job))
        return Fail("the document did not open the AXF job");
    ScaleTo(*view, 0.001);
    if (!Shot(out, "axf_job.png"))
        return false;

    // Stakeout to tree 6 (layer 0 holds the trees).
    {
        ui::ScopedModalHook answer([](ui::Dialog& d) {
            if (auto* list = dynamic_cast<CGotoDlg*>(&d)) {
                list->TapFeature(6);
            } else {
                d.PressButton(ui::IdCancel);
            }
        });
        doc->OnStakeout();
    }
    if (!doc->stakeoutActive)
        return Fail("stakeout did not start");
    if (!Shot(out, "stakeout.png"))
        return false;
    {
        ui::ScopedMessageBoxHook no([](const ui::MessageBoxCall&) { return ui::IdNo; });
        doc->OnStakeout(); // "Stake another point?" No
    }

    // Go To typed coordinates 60 m north-east of the position.
    {
        const double lat = view->Fix().latitude, lon = view->Fix().longitude;
        ui::ScopedModalHook answer([=](ui::Dialog& d) {
            if (auto* dest = dynamic_cast<CGotoDestDlg*>(&d)) {
                dest->TypeTarget(lon + 42 / (111320.0 * std::cos(lat * 0.017453292519943295)), lat + 42 / 111132.0);
                d.PressButton(ui::IdOk);
            } else {
                d.PressButton(ui::IdCancel);
            }
        });
        doc->OnGoTo();
    }
    if (!doc->navigating)
        return Fail("navigation did not start");
    if (!Shot(out, "navigation.png"))
        return false;

    const std::wstring shapeJob = L"\\My Documents\\Walk.shp";
    if (!MakeShapeJob(shapeJob))
        return false;
    if (!doc->OnOpenDocument(shapeJob))
        return Fail("the document did not open the shapefile job");
    ScaleTo(*view, 0.0001);
    return Shot(out, "shape_job.png");
}

// Runs the shots once the program has started, then leaves through the Exit command.
class ShotsWindow : public ui::Window {
public:
    explicit ShotsWindow(std::string out) : out_(std::move(out)) {}
    void OnTimer(int id) override {
        KillTimer(id);
        done = Shots(out_);
        theApp.OnExit();
    }
    bool done = false;

private:
    std::string out_;
};

} // namespace

int main(int argc, char** argv) {
    std::string root, out = ".";
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--device-root=", 0) == 0)
            root = arg.substr(14);
        else if (arg.rfind("--out=", 0) == 0)
            out = arg.substr(6);
    }
    if (root.empty() || !files::SetDeviceRoot(root))
        return Fail("usage: veltra_view_shots --device-root=DIR --out=DIR"), 2;
    KRAVStartLibrary(files::DeviceRoot().c_str(), files::ProgramFile().c_str());
    SetUiThread();
    SetTULMMessageSink(ShowLibraryMessage);
    ui::SetProgramResources(ui::ResourceModule::Embedded("rudizodiv"));
    ui::ScopedMessageBoxHook unattended(UnattendedMessageBoxAnswer());
    ShotsWindow shots(out);
    theApp.OnStarted = [&shots] {
        shots.Create(theApp.GetMainWindow(), ui::Rect{0, 0, 0, 0});
        shots.SetTimer(1, 100);
    };
    const int code = theApp.Run(argc, argv);
    SetTULMMessageSink(nullptr);
    return code == 0 && shots.done ? 0 : 1;
}
