// Import and Export with the file dialogs and the exchange dialog scripted, and the DXF export's
// layer and field copy against a stand-in export map.
#include <gtest/gtest.h>

#include "app/forms/form_ids.h"
#include "app/forms/map_exporter.h"
#include "app/forms/points_dlg.h"
#include "app/forms/survey_exchange_dlg.h"
#include "app/frame/kvb_app.h"
#include "app/frame/kvb_doc.h"
#include "app/frame/tests/frame_fixture.h"
#include "app/frame/tests/save_dialog_answer.h"
#include "app/map/map_file.h"
#include "app/map/tests/fake_layer.h"
#include "app/storage/dxf/dxf_map.h"
#include "app/storage/dxf/dxf_storage.h"
#include "platform/files/file_modes.h"
#include "platform/files/file_ops.h"
#include "platform/text/utf8.h"
#include "platform/ui/list_box.h"
#include "platform/ui/message_box.h"
#include "platform/ui/modal_hooks.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

namespace {

// An export map whose layers are in memory; `refuse` names a layer it cannot open. Save writes the
// file so that a test sees whether it stays.
class MemoryExportMap : public MapFile {
public:
    // The request is recorded before it is judged, so a refused layer still appears in `opened`. A
    // null result stands for a layer that could not be opened; otherwise the new layer is handed
    // to AddLayer and the caller gets a plain pointer to it.
    MapLayer* OpenLayer(const std::wstring& name, bool create, int geometryKind, int hasZ, bool add) override {
        opened.push_back({name, create, geometryKind, hasZ});
        if (name == refuse || !add)
            return nullptr;
        auto* layer = new FakeLayer(name);
        layer->storage.kind = geometryKind;
        AddLayer(layer);
        return layer;
    }
    int Save(const std::wstring& path) override {
        return files::WriteAnsiTextFile(path, std::string("0\nEOF\n")) ? 1 : 0;
    }
    struct Opened {
        std::wstring name;
        bool create;
        int geometryKind, hasZ;
    };
    std::vector<Opened> opened;
    std::wstring refuse;
};

// Runs the document's Import and Export commands without a user. Two hooks answer the save dialog
// and the file dialog from `file` and `fileType`, which they read when a dialog opens, so a test
// can change the answer between two commands. The DXF export goes through two replaceable static
// functions of CKVBDoc, one making the target map and one copying the features.
class Exchange : public frame_testing::FreshProgramRoot {
protected:
    void SetUp() override {
        FreshProgramRoot::SetUp();
        ui::SetProgramResources(ui::ResourceModule::Embedded("rudizodiv"));
        ASSERT_TRUE(files::CreateFolders(L"\\My Documents"));
        FirstNewDocument = 0;
        // The program's own export map and copy write real drawings; the tests script both or put
        // the program's back.
        static const auto programMap = CKVBDoc::MakeDxfExportMap;
        // Function-local statics are initialised once, by the first SetUp, before the lines below
        // clear the globals. Later tests therefore still receive the program's own functions,
        // although each TearDown leaves both globals null.
        static const auto programCopy = CKVBDoc::CopyJobFeatures;
        programMakeDxf = programMap;
        programCopyFeatures = programCopy;
        CKVBDoc::MakeDxfExportMap = nullptr;
        CKVBDoc::CopyJobFeatures = nullptr;
        doc_ = std::make_unique<CKVBDoc>();
        saveHook_ = std::make_unique<ui::ScopedModalHook>(
            [this](ui::Dialog& shown) { EXPECT_TRUE(frame_testing::AnswerSaveDialog(shown, file, fileType)); });
        fileHook_ =
            std::make_unique<ui::ScopedFileDialogHook>([this](const ui::FileDialogCall& call, std::wstring& path) {
                // The call is recorded before the answer is chosen, so a cancelled dialog counts
                // as well. An empty `file` plays the user's cancel and leaves the path untouched.
                calls.push_back(call);
                if (file.empty())
                    return false;
                path = file;
                call.filterIndex = fileType;
                return true;
            });
    }
    void TearDown() override {
        // Some tests install lambdas that capture their locals by reference. Those locals are gone
        // by now, so the functions are cleared before anything else is torn down.
        CKVBDoc::MakeDxfExportMap = nullptr;
        CKVBDoc::CopyJobFeatures = nullptr;
        // The hooks capture `this`, so they are removed while the members they read still exist.
        // The document goes before the base class takes down the program root.
        fileHook_.reset();
        saveHook_.reset();
        doc_.reset();
        FirstNewDocument = 1;
        FreshProgramRoot::TearDown();
    }
    // A job of two point layers: the first with a numeric and a text field and two points.
    void UseJob(int kind) {
        auto map = std::make_unique<MapFile>();
        auto* first = new FakeLayer(L"\\My Documents\\first.shp");
        first->storage.AddField(kFieldNumeric, L"HEIGHT", 12, 3);
        first->storage.AddField(kFieldText, L"NOTE", 40, 0);
        first->storage.AddPoint({1, 2, 3}, nullptr, nullptr);
        first->storage.AddPoint({4, 5, 6}, nullptr, nullptr);
        map->AddLayer(first);
        // This layer holds lines and has neither fields nor features, so an export also has to
        // handle an empty schema.
        auto* second = new FakeLayer(L"\\My Documents\\second.shp");
        second->storage.kind = kGeometryLine;
        map->AddLayer(second);
        doc_->SetJobMap(std::move(map), kind);
    }
    std::function<std::unique_ptr<Map>(const std::wstring&)> programMakeDxf;
    std::function<bool(Map&, Map&)> programCopyFeatures;
    CKVBApp app_;
    std::unique_ptr<CKVBDoc> doc_;
    std::unique_ptr<ui::ScopedModalHook> saveHook_;
    std::unique_ptr<ui::ScopedFileDialogHook> fileHook_;
    std::vector<ui::FileDialogCall> calls;
    std::wstring file;
    int fileType = -1;
};

TEST_F(Exchange, export_offers_text_for_survey_jobs_only) {
    const std::pair<int, std::vector<std::wstring>> cases[] = {
        {CKVBDoc::kSurveyJob, {L"DXF File (*.dxf)", L"Text File (*.txt)"}},
        {CKVBDoc::kSurveyShapeJob, {L"DXF File (*.dxf)"}},
        {CKVBDoc::kMapJob, {L"DXF File (*.dxf)"}},
    };
    for (const auto& [kind, types] : cases) {
        UseJob(kind);
        std::vector<std::vector<std::wstring>> shown;
        ui::ScopedModalHook hook([&](ui::Dialog& form) {
            ASSERT_NE(dynamic_cast<CSaveDialog*>(&form), nullptr);
            EXPECT_EQ(form.GetText(), L"New");
            auto* box = form.ItemAs<ui::ComboBox>(IDC_SAVE_TYPE);
            shown.emplace_back();
            for (int i = 0; i < box->GetCount(); ++i)
                shown.back().push_back(box->GetLBText(i));
            // Cancelling ends the command after the type list has been read, so no export file
            // name is needed.
            form.PressButton(ui::IdCancel);
        });
        doc_->OnExport();
        // Comparing the whole outer vector also proves that the dialog opened exactly once for
        // this job kind.
        EXPECT_EQ(shown, std::vector<std::vector<std::wstring>>{types});
    }
}

TEST_F(Exchange, text_exchange_shares_its_settings_the_first_time_only) {
    UseJob(CKVBDoc::kSurveyJob);
    std::vector<CSurveyExchangeDlg::Callback> shown;
    std::wstring field = L"Easting";
    // Export opens two dialogs in turn. AnswerSaveDialog returns true for the one it handled;
    // anything else must be the exchange dialog. `file`, `fileType` and `field` are captured by
    // reference, so the import below reuses this hook with another column.
    ui::ScopedModalHook hook([&](ui::Dialog& form) {
        if (frame_testing::AnswerSaveDialog(form, file, fileType))
            return;
        auto* exchange = dynamic_cast<CSurveyExchangeDlg*>(&form);
        ASSERT_NE(exchange, nullptr);
        shown.push_back(exchange->callback);
        EXPECT_EQ(exchange->textFile, file);
        EXPECT_EQ(exchange->layer, doc_->GetJobMap().GetVectorLayer(0));
        // The user adds one more column; OK keeps the choice in the dialog's settings file.
        auto* available = form.ItemAs<ui::ListBox>(IDC_EXCHANGE_AVAILABLE);
        ASSERT_NE(available, nullptr);
        available->PickByUser(available->FindStringExact(-1, field));
        form.PressButton(IDC_EXCHANGE_ADD);
        form.PressButton(ui::IdOk);
    });
    ui::MessageBoxRecorder boxes;
    file = L"\\My Documents\\points.txt";
    fileType = 1;
    doc_->OnExport();
    EXPECT_EQ(boxes.LastText(), L"2 records have been exported");
    std::string text;
    // No import has run yet, but the export has already left its settings for the import side too.
    // The file holds a comma line and then one line per chosen column: Easting gives X, and
    // Altitude later gives Z.
    ASSERT_TRUE(files::ReadAnsiTextFile(L"\\My Documents\\Brenlow\\import.xch", text));
    EXPECT_EQ(text, ",\nX\n");

    field = L"Altitude";
    doc_->OnImport();
    EXPECT_EQ(calls.back().filter, L"Text Files (*.txt)|*.txt| All Files (*.*)|*.*||");
    // The import settings started from the export's: X, and now Z, whose field the file lacks.
    EXPECT_EQ(boxes.LastText(), L"0 records have been imported");
    ASSERT_TRUE(files::ReadAnsiTextFile(L"\\My Documents\\Brenlow\\import.xch", text));
    EXPECT_EQ(text, ",\nX\nZ\n");
    // The import added Z to its own file only. From here on the two settings files differ, and
    // neither command may overwrite the other's.
    ASSERT_TRUE(files::ReadAnsiTextFile(L"\\My Documents\\Brenlow\\export.xch", text));
    EXPECT_EQ(text, ",\nX\n") << "an existing export.xch is kept";
    // One dialog class serves both directions, and the callback it was given tells them apart. The
    // order shows the export first, then the import.
    EXPECT_EQ(shown, (std::vector<CSurveyExchangeDlg::Callback>{&ExportSurveyText, &ImportSurveyText}));

    // Without a vector layer neither command asks for a file.
    doc_->SetJobMap(std::make_unique<MapFile>(), CKVBDoc::kSurveyJob);
    // Both records are emptied so that whatever they hold afterwards comes from the next two
    // commands. `calls` catches a file dialog and `shown` an exchange dialog. A save dialog is
    // answered without being recorded, so the file check backs them up.
    calls.clear();
    shown.clear();
    file = L"\\My Documents\\unasked.txt";
    doc_->OnImport();
    doc_->OnExport();
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(shown.empty());
    EXPECT_FALSE(files::FileExists(file));
}

TEST_F(Exchange, dxf_export_makes_the_layers_with_text_fields_and_leaves_no_file_when_it_fails) {
    UseJob(CKVBDoc::kSurveyShapeJob);
    file = L"\\My Documents\\out.dxf";
    fileType = 0;
    ui::MessageBoxRecorder boxes;

    // No export map yet: the export fails and writes nothing.
    doc_->OnExport();
    EXPECT_EQ(boxes.LastText(), L"Export failed");
    EXPECT_FALSE(files::FileExists(file));

    MemoryExportMap* made = nullptr;
    std::wstring refuse;
    bool copyResult = true;
    int copies = 0;
    // `refuse` and `copyResult` are captured by reference and steer each later export. Every
    // export gets a new map and owns it.
    CKVBDoc::MakeDxfExportMap = [&](const std::wstring& path) -> std::unique_ptr<Map> {
        EXPECT_EQ(path, L"\\My Documents\\out.dxf");
        auto map = std::make_unique<MemoryExportMap>();
        map->refuse = refuse;
        made = map.get();
        return map;
    };
    std::vector<std::vector<FakeStorage::Field>> schemas;
    // Runs while the export still holds its map, which need not outlive the command. The field
    // lists are therefore copied out here instead of keeping pointers to the layers. The cast
    // holds because MemoryExportMap creates only FakeLayer objects.
    CKVBDoc::CopyJobFeatures = [&](Map& source, Map& target) {
        ++copies;
        EXPECT_EQ(&source, &doc_->GetJobMap());
        EXPECT_EQ(target.GetVectorLayerCount(), 2);
        schemas.clear();
        for (int i = 0; i < target.GetVectorLayerCount(); ++i)
            schemas.push_back(static_cast<FakeLayer*>(target.GetVectorLayer(i))->storage.fields);
        return copyResult;
    };
    doc_->OnExport();
    EXPECT_EQ(boxes.LastText(), L"Export succeeded");
    EXPECT_TRUE(files::FileExists(file));
    ASSERT_EQ(schemas.size(), 2u);
    ASSERT_EQ(schemas[0].size(), 2u);
    // A numeric field becomes text of the source width.
    EXPECT_EQ(schemas[0][0].name, L"HEIGHT");
    EXPECT_EQ(schemas[0][0].type, kFieldText);
    EXPECT_EQ(schemas[0][0].width, 12);
    // The source field has 3 decimals; as text the field keeps its width of 12 but has none.
    EXPECT_EQ(schemas[0][0].decimals, 0);
    EXPECT_EQ(schemas[0][1].width, 40);

    // A feature that cannot be copied, then a layer the DXF map cannot open: no file, no copy into
    // a missing layer.
    copyResult = false;
    // The successful export above left out.dxf on disk, so its absence afterwards shows that a
    // failing export with this map removes the file.
    doc_->OnExport();
    EXPECT_EQ(boxes.LastText(), L"Export failed");
    EXPECT_FALSE(files::FileExists(file));
    copyResult = true;
    copies = 0;
    // The map compares this with the name passed to OpenLayer, so it has to be the name under
    // which the export asks for a FakeLayer. With `copies` back at 0, the last check counts this
    // export alone.
    refuse = L"fake";
    doc_->OnExport();
    EXPECT_EQ(boxes.LastText(), L"Export failed");
    EXPECT_FALSE(files::FileExists(file));
    EXPECT_EQ(copies, 0);
}

TEST_F(Exchange, a_dxf_export_copies_its_features_on_a_worker_behind_the_wait_form) {
    UseJob(CKVBDoc::kSurveyShapeJob);
    file = L"\\My Documents\\out.dxf";
    fileType = 0;
    ui::MessageBoxRecorder boxes;
    CKVBDoc::MakeDxfExportMap = [](const std::wstring&) -> std::unique_ptr<Map> {
        return std::make_unique<MemoryExportMap>();
    };
    // Walks Qt's widgets, so it may be called only on the user interface thread: from the timer
    // below and after the export has returned.
    const auto formShown = [] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible() && top->windowTitle() == "Exporting...")
                return true;
        return false;
    };
    // Written by the timer on the user interface thread and polled by the copy on the worker,
    // hence atomic. Once true it stays true, so a form that closes quickly is still noticed.
    std::atomic<bool> seen{false};
    // A QTimer fires only while its thread processes events. If the copy ran on the user interface
    // thread, or OnExport blocked without handling events, the form would never be seen and the
    // copy would give up after 20 seconds.
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] { seen = seen || formShown(); });
    look.start(10);
    std::thread::id copiedOn;
    int layersMade = -1;
    CKVBDoc::CopyJobFeatures = [&](Map&, Map& target) {
        copiedOn = std::this_thread::get_id();
        layersMade = target.GetVectorLayerCount();
        // A copy that outlasts the form's delay: it ends once the form has shown, or reports a hang.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!seen && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // A time-out returns false, which turns the hang into a failed export and not an endless
        // wait.
        return seen.load();
    };
    doc_->OnExport();
    EXPECT_NE(copiedOn, std::this_thread::get_id());
    EXPECT_EQ(layersMade, 2); // the layers and fields were made before the copy, on the UI thread
    EXPECT_TRUE(seen);
    // The form must be gone by the time the command returns.
    EXPECT_FALSE(formShown());
    EXPECT_EQ(boxes.LastText(), L"Export succeeded");
}

// A job of a point, a line and an area shapefile layer; the points carry a text, a number, a
// yes/no and a date.
struct ExportJob {
    std::unique_ptr<MapFile> map = std::make_unique<MapFile>();
    std::vector<std::vector<std::wstring>> pointTexts; // as the export formats them
};

// Builds the layers through MapFile itself, so real shapefiles are written under the job folder,
// which has to exist beforehand. The layers are opened in the order points, lines, areas, and
// callers rely on the points being layer 0.
ExportJob MakeExportJob() {
    ExportJob job;
    auto* points = static_cast<VectorLayer*>(
        job.map->OpenLayer(L"\\My Documents\\job\\stakes.shp", true, kGeometryPoint, 1, true));
    auto* lines =
        static_cast<VectorLayer*>(job.map->OpenLayer(L"\\My Documents\\job\\fences.shp", true, kGeometryLine, 1, true));
    auto* areas =
        static_cast<VectorLayer*>(job.map->OpenLayer(L"\\My Documents\\job\\fields.shp", true, kGeometryArea, 1, true));
    // Assertions that return early need a void function, so a failure is reported here and the
    // unfinished job returned. Its empty pointTexts tells the caller to stop.
    EXPECT_TRUE(points && lines && areas);
    if (!points || !lines || !areas)
        return job;
    VectorStorage* p = points->GetStorage();
    // The order of these calls fixes the value indices used below: 0 name, 1 height, 2 checked, 3
    // date.
    EXPECT_EQ(p->AddField(kFieldText, L"NAME", 20, 0), 1);
    EXPECT_EQ(p->AddField(kFieldNumeric, L"HEIGHT", 10, 2), 1);
    EXPECT_EQ(p->AddField(kFieldLogical, L"CHECKED", 1, 0), 1);
    EXPECT_EQ(p->AddField(kFieldDate, L"SET", 8, 0), 1);
    // The coordinates are multiples of 1/8, which a double holds exactly, so their printed digits
    // carry no rounding noise. The rows also cover a zero height, a whole number, a false and
    // dates at the ends of a year.
    const struct {
        MapPoint at;
        const wchar_t* name;
        double height;
        bool checked;
        int day, month, year;
    } stakes[] = {{{500100.25, 6500200.5, 10.125}, L"north stake", 1.5, true, 3, 4, 2024},
                  {{500110.75, 6500190.25, 11.5}, L"south", 100, false, 31, 12, 1999},
                  {{500105, 6500195, 0}, L"zero", 0, true, 1, 1, 1900}};
    for (const auto& stake : stakes) {
        AttributeValues values{};
        SetAttributeText(values[0], stake.name);
        values[1].number = stake.height;
        values[2].logical = stake.checked ? 1 : 0;
        // Dates are stored as day, month, year, in that order.
        values[3].date[0] = stake.day;
        values[3].date[1] = stake.month;
        values[3].date[2] = stake.year;
        EXPECT_EQ(p->AddPoint(stake.at, values, nullptr), 1);
        std::vector<std::wstring> texts;
        for (int f = 0; f < 4; ++f)
            texts.push_back(ExportValueText(p->GetFieldType(f), values[f], p->GetFieldDecimals(f), AttributeWords{}));
        job.pointTexts.push_back(texts);
    }
    // Entry 0 holds the fence and entry 1 the field, matching the order of `targets`. The area
    // repeats its first vertex at the end to close the ring.
    const std::vector<std::vector<MapPoint>> shapes[2] = {
        {{{500000, 6500000, 1}, {500050.5, 6500020.25, 2}, {500080, 6500090, 3}}},
        {{{500200, 6500200, 0}, {500300, 6500200, 0}, {500300, 6500300, 0}, {500200, 6500200, 0}}}};
    VectorStorage* targets[2] = {lines->GetStorage(), areas->GetStorage()};
    for (int k = 0; k < 2; ++k) {
        EXPECT_EQ(targets[k]->AddField(kFieldText, L"NOTE", 20, 0), 1);
        for (const auto& vertices : shapes[k]) {
            std::unique_ptr<Line> line = targets[k]->NewLine();
            for (const MapPoint& v : vertices)
                line->AddPoint(v);
            AttributeValues values{};
            SetAttributeText(values[0], k == 0 ? L"fence" : L"field");
            EXPECT_EQ(targets[k]->AddLine(*line, values), 1);
        }
    }
    return job;
}

// Reads a path of the machine running the tests, not one under the program root. Nothing checks
// the open: a missing file gives an empty string, and the comparison using it then fails. Binary
// mode keeps the line ends as stored.
std::string ReadHostFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

const std::string kPeerData = std::string(VELTRA_SOURCE_ROOT) + "/app/forms/tests/data/peer/";

// Neither GDAL nor ezdxf runs here. Their readings are stored beside a stored drawing, and byte
// equality with that drawing makes them hold for the fresh export. A change in the writer's output
// therefore needs the drawing and both readings renewed together.
TEST_F(Exchange, dxf_export_of_a_job_reads_in_gdal_and_ezdxf_as_the_job) {
    ASSERT_TRUE(files::CreateFolders(L"\\My Documents\\job"));
    CKVBDoc::MakeDxfExportMap = programMakeDxf;
    CKVBDoc::CopyJobFeatures = programCopyFeatures;
    ExportJob job = MakeExportJob();
    ASSERT_FALSE(job.pointTexts.empty());
    doc_->SetJobMap(std::move(job.map), CKVBDoc::kMapJob);
    ui::MessageBoxRecorder boxes;
    file = L"\\My Documents\\job_export.dxf";
    fileType = 0;
    doc_->OnExport();
    EXPECT_EQ(boxes.LastText(), L"Export succeeded");
    std::string bytes;
    ASSERT_TRUE(files::ReadBinaryFile(file, bytes));
    // When the variable is set, the fresh drawing is also written to that folder. This comes
    // before the byte comparison, so the file is available even if the comparison fails.
    if (const char* out = std::getenv("VELTRA_PEER_OUT"))
        std::ofstream(std::string(out) + "/job_export.dxf", std::ios::binary) << bytes;
    // The peers' readings are of this very drawing.
    EXPECT_EQ(bytes, ReadHostFile(kPeerData + "job_export.dxf"));

    // ezdxf: a clean audit, one INSERT per feature on its layer, each with the formatted values.
    std::istringstream ezdxf(ReadHostFile(kPeerData + "job_export.dxf.ezdxf.txt"));
    std::string line;
    ASSERT_TRUE(std::getline(ezdxf, line));
    EXPECT_EQ(line, "audit errors 0");
    std::map<std::string, int> inserts;
    std::vector<std::vector<std::string>> stakeAttribs;
    std::string layer;
    while (std::getline(ezdxf, line)) {
        if (line.rfind("INSERT ", 0) == 0) {
            // "INSERT " is 7 characters long, so the layer name runs from there to the next space.
            // `layer` then keeps its value over the following lines, which is how an ATTRIB line
            // finds its INSERT.
            layer = line.substr(7, line.find(' ', 7) - 7);
            ++inserts[layer];
            if (layer == "stakes")
                stakeAttribs.emplace_back();
        } else if (line.rfind("  ATTRIB ", 0) == 0 && layer == "stakes") {
            stakeAttribs.back().push_back(line.substr(9));
        }
    }
    EXPECT_EQ(inserts, (std::map<std::string, int>{{"stakes", 3}, {"fences", 1}, {"fields", 1}}));
    // The sizes must agree before the loop indexes both lists with the same number. Rows are
    // matched by position, so the drawing has to keep the stakes in the order they were added.
    ASSERT_EQ(stakeAttribs.size(), job.pointTexts.size());
    const char* tags[] = {"NAME", "HEIGHT", "CHECKED", "SET"};
    for (size_t i = 0; i < stakeAttribs.size(); ++i) {
        ASSERT_EQ(stakeAttribs[i].size(), 4u) << i;
        for (size_t f = 0; f < 4; ++f)
            EXPECT_EQ(stakeAttribs[i][f], std::string(tags[f]) + "=" + text::WideToUtf8(job.pointTexts[i][f])) << i;
    }

    // GDAL: the features per DXF layer, and the vertices to the writer's precision.
    std::istringstream ogr(ReadHostFile(kPeerData + "job_export.dxf.ogrinfo.txt"));
    // The features per layer, and apart from them the attribute texts GDAL draws for each INSERT.
    std::map<std::string, int> perLayer, textsPerLayer;
    std::vector<std::string> geometries;
    std::string featureLayer;
    while (std::getline(ogr, line)) {
        if (const size_t at = line.find("Layer (String) = "); at != std::string::npos) {
            featureLayer = line.substr(at + 17);
            ++perLayer[featureLayer];
        } else if (line.find("Text (String) = ") != std::string::npos) {
            // A text is first counted as a feature by its Layer line, then moved to the other
            // tally here; this relies on Layer coming before Text within a feature. For the
            // stakes, 3 inserts and 3 x 4 attribute texts count 15, and taking off 12 leaves 3.
            --perLayer[featureLayer];
            ++textsPerLayer[featureLayer];
        } else if (line.rfind("  POINT", 0) == 0 || line.rfind("  LINESTRING", 0) == 0 ||
                   line.rfind("  POLYGON", 0) == 0)
            geometries.push_back(line.substr(2));
    }
    EXPECT_EQ(perLayer, (std::map<std::string, int>{{"stakes", 3}, {"fences", 1}, {"fields", 1}}));
    EXPECT_EQ(textsPerLayer, (std::map<std::string, int>{{"stakes", 12}, {"fences", 1}, {"fields", 1}}));
    auto hasGeometry = [&](const std::string& prefix) {
        return std::any_of(geometries.begin(), geometries.end(),
                           [&](const std::string& g) { return g.rfind(prefix, 0) == 0; });
    };
    EXPECT_TRUE(hasGeometry("POINT Z (500100.25 6500200.5 10.125)"));
    EXPECT_TRUE(hasGeometry("POINT Z (500110.75 6500190.25 11.5)"));
    EXPECT_TRUE(hasGeometry("LINESTRING Z (500000 6500000 1,500050.5 6500020.25 2,500080 6500090 3)"));
    // The area comes back as a closed line string and not as a polygon, with its first vertex
    // repeated at the end.
    EXPECT_TRUE(hasGeometry("LINESTRING Z (500200 6500200 0,500300 6500200 0,500300 6500300 0,500200 6500200 0)"));
}

TEST_F(Exchange, a_dxf_export_carries_line_breaks_and_a_failed_one_keeps_the_earlier_file) {
    ASSERT_TRUE(files::CreateFolders(L"\\My Documents\\job"));
    CKVBDoc::MakeDxfExportMap = programMakeDxf;
    CKVBDoc::CopyJobFeatures = programCopyFeatures;
    ExportJob job = MakeExportJob();
    auto* stakes = static_cast<VectorLayer*>(job.map->GetVectorLayer(0));
    AttributeValues values{};
    SetAttributeText(values[0], L"line1\r\nline2");
    // Added before the map moves into the document. It follows the three stakes, so it is read
    // back below as feature 3 of 4.
    ASSERT_EQ(stakes->GetStorage()->AddPoint({500101, 6500201, 1}, values, nullptr), 1);
    doc_->SetJobMap(std::move(job.map), CKVBDoc::kMapJob);
    ui::MessageBoxRecorder boxes;
    file = L"\\My Documents\\breaks.dxf";
    fileType = 0;
    doc_->OnExport();
    ASSERT_EQ(boxes.LastText(), L"Export succeeded");
    std::string exported;
    ASSERT_TRUE(files::ReadBinaryFile(file, exported));
    // No carriage return may reach the file at all, so the break has to be written in another
    // form, which the reader turns back into CR LF.
    EXPECT_EQ(exported.find('\r'), std::string::npos);
    {
        // The scope closes this map before the next export targets the same file.
        DxfMap reread(file);
        ASSERT_EQ(reread.Open(file), 1);
        DxfStorage* storage = reread.GetStorage(0);
        ASSERT_NE(storage, nullptr);
        ASSERT_EQ(storage->GetFeatureCount(), 4);
        AttributeValues read{};
        ASSERT_EQ(storage->ReadAttributes(3, read, nullptr), 1);
        EXPECT_EQ(std::wstring(read[0].text), L"line1\r\nline2");
    }
    // A layer whose name holds a line break cannot be exported: the export fails and the
    // earlier file is left whole.
    struct TwoLineLayer : FakeLayer {
        TwoLineLayer() : FakeLayer(L"\\My Documents\\job\\two.shp") {}
        // Only the reported name holds the break; the path given to the base class is an ordinary
        // one.
        std::wstring GetName() override { return L"two\r\nlines"; }
    };
    auto broken = std::make_unique<MapFile>();
    broken->AddLayer(new TwoLineLayer);
    doc_->SetJobMap(std::move(broken), CKVBDoc::kMapJob);
    doc_->OnExport();
    EXPECT_EQ(boxes.LastText(), L"Export failed");
    std::string after;
    ASSERT_TRUE(files::ReadBinaryFile(file, after));
    EXPECT_EQ(after, exported);
    // The failed attempt must not leave its temporary file beside the kept drawing.
    EXPECT_FALSE(files::FileExists(L"\\My Documents\\breaks.tmp"));
}

TEST_F(Exchange, a_dxf_export_that_fails_leaves_no_file_behind) {
    CKVBDoc::MakeDxfExportMap = programMakeDxf;
    CKVBDoc::CopyJobFeatures = programCopyFeatures;
    // The fake's lines cannot be read back: the copy fails at the first one.
    auto map = std::make_unique<MapFile>();
    auto* broken = new FakeLayer(L"\\My Documents\\broken.shp");
    broken->storage.kind = kGeometryLine;
    std::unique_ptr<Line> line = broken->storage.NewLine();
    line->AddPoint({1, 2, 3});
    ASSERT_EQ(broken->storage.AddLine(*line, nullptr), 1);
    // The fake counts features by its points, so the line added above would not be visited without
    // this entry. Names and descriptions grow along with it to keep the three lists the same
    // length.
    broken->storage.points.push_back({1, 2, 3}); // the feature the fake counts
    broken->storage.names.emplace_back();
    broken->storage.descriptions.emplace_back();
    map->AddLayer(broken);
    doc_->SetJobMap(std::move(map), CKVBDoc::kMapJob);
    ui::MessageBoxRecorder boxes;
    file = L"\\My Documents\\failed.dxf";
    fileType = 0;
    doc_->OnExport();
    EXPECT_EQ(boxes.LastText(), L"Export failed");
    // Unlike the test before, there is no earlier drawing to keep, so neither the drawing nor a
    // side file with the same stem may exist.
    for (const wchar_t* name : {L"failed.dxf", L"failed.tmp", L"failed.dfs", L"failed.dft", L"failed.prj"})
        EXPECT_FALSE(files::FileExists(std::wstring(L"\\My Documents\\") + name)) << name;
}

} // namespace
