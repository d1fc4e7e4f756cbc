// Adding layers to the job and the background map with the forms and file dialogs scripted: the
// first layer's ".prj" as the job system (checked against cs2cs, make_layer_data.sh), the question
// for a layer in another system, the new-layer types, and every cancel leaving the maps as they were.
#include <gtest/gtest.h>

#include "app/coordsys/calibrate_dlg.h"
#include "app/coordsys/coordinate_system_dlg.h"
#include "app/forms/add_layer_dlg.h"
#include "app/forms/layer_property_sheet.h"
#include "app/forms/points_dlg.h"
#include "app/forms/save_dialog.h"
#include "app/forms/save_dialog_resources.h"
#include "app/frame/kvb_app.h"
#include "app/frame/kvb_doc.h"
#include "app/frame/tests/simulated_program_fixture.h"
#include "app/frame/tests/logging_fixture.h"
#include "app/map/map_file.h"
#include "app/receiver/position/job_coord_system.h"
#include "platform/files/device_folders.h"
#include "platform/files/file_modes.h"
#include "platform/files/file_ops.h"
#include "platform/text/utf8.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/message_box.h"
#include "platform/ui/modal_hooks.h"

#include <filesystem>
#include <fstream>

namespace {

// Drives CKVBDoc::AddLayer and CreateJob with their dialogs answered by two hooks instead of a
// user. A test sets the answers in fields such as addAnswer, systemAnswer, file and newLayerName,
// then calls the document; Answer and the file dialog hook read those fields and append what was
// shown to forms, systemUnits and filters. The test then compares these records, the returned
// layer and the layer counts. The records grow over the whole test, so a test that makes several
// calls clears them in between.
class AddLayer : public frame_testing::ProgramRoot {
protected:
    // The base root comes first, because the folder and the copied layers are made inside it.
    // FirstNewDocument is set to 0 before the document is constructed, and TearDown puts it back
    // to 1.
    void SetUp() override {
        ProgramRoot::SetUp();
        ASSERT_TRUE(files::CreateFolders(L"\\My Documents"));
        FirstNewDocument = 0;
        // The new-layer test expects this 1 in systemUnits, while a first layer with a .prj gives
        // -1 there.
        app_.DistUnits = 1;
        doc_ = std::make_unique<CKVBDoc>();
        // The job starts as a map job without layers, the state in which the first added layer
        // asks for the coordinate system.
        doc_->SetJobMap(std::make_unique<MapFile>(), CKVBDoc::kMapJob);
        // Two names times four extensions give eight files. This form of copy_file throws when a
        // source is missing, so a test cannot go on with half a layer.
        for (const char* name : {"utm33", "etrs33"})
            for (const char* ext : {".shp", ".shx", ".dbf", ".prj"})
                std::filesystem::copy_file(std::string(VELTRA_SOURCE_ROOT) + "/app/frame/tests/data/layers/" + name +
                                               ext,
                                           Host(std::string("My Documents/") + name + ext));
        hook_ = std::make_unique<ui::ScopedModalHook>([this](ui::Dialog& shown) { Answer(shown); });
        // An empty `file` plays the user pressing Cancel. The filter is recorded before that
        // decision, so a cancelled dialog leaves its filter behind too.
        fileHook_ =
            std::make_unique<ui::ScopedFileDialogHook>([this](const ui::FileDialogCall& call, std::wstring& path) {
                filters.push_back(call.filter);
                if (file.empty())
                    return false;
                path = file;
                call.filterIndex = fileType;
                return true;
            });
    }
    // Undoes SetUp in reverse: the hooks hold `this` and one of them reads doc_, so they go before
    // the document, and the document goes before the root it works in.
    void TearDown() override {
        fileHook_.reset();
        hook_.reset();
        doc_.reset();
        FirstNewDocument = 1;
        ProgramRoot::TearDown();
    }
    // Plays the user for each modal form, choosing the branch by the form's dynamic type. Except
    // for the new-file dialog, a known form leaves its name in `forms`, so the tests can compare
    // which forms came and in what order. A form of another type fails the test. An ASSERT in here
    // leaves only this function, not the test that caused the form.
    void Answer(ui::Dialog& shown) {
        if (dynamic_cast<CSaveDialog*>(&shown) != nullptr) {
            // The new layer file: its name and type typed into the new-file dialog.
            auto* types = shown.ItemAs<ui::ComboBox>(IDC_SAVE_TYPE);
            ASSERT_NE(types, nullptr);
            std::wstring offered;
            // The entries are joined with "|" into one string, so the types of this dialog can be
            // checked in `filters` just like the filter of a file dialog.
            for (int i = 0; i < types->GetCount(); ++i)
                offered += types->GetLBText(i) + L"|";
            filters.push_back(offered);
            if (file.empty()) {
                shown.PressButton(ui::IdCancel);
                return;
            }
            // Only the bare name is typed: "\My Documents\points.shp" becomes "points.shp" and
            // then "points". The extension has to come from the type picked below, and the folder
            // from the dialog itself.
            const std::wstring name = file.substr(file.rfind(L'\\') + 1);
            shown.Item(IDC_SAVE_NAME)->SetText(name.substr(0, name.rfind(L'.')));
            types->PickByUser(fileType);
            shown.PressButton(ui::IdOk);
        } else if (dynamic_cast<CAddLayerDlg*>(&shown) != nullptr) {
            forms.push_back("add");
            shown.PressButton(addAnswer);
        } else if (auto* system = dynamic_cast<CCoordinateSystemDlg*>(&shown)) {
            forms.push_back("system");
            // Recorded before the button is pressed, so this is the unit the dialog was opened
            // with.
            systemUnits.push_back(system->DistUnits());
            shown.PressButton(systemAnswer);
        } else if (auto* calibration = dynamic_cast<CCalibrateDlg*>(&shown)) {
            forms.push_back("calibrate");
            EXPECT_NE(calibration->layer, nullptr);
            // NormalizePrjWkt changes its argument in place, so it gets a copy. The calibration
            // form must have received the job's system in this normalised form, not the raw text.
            std::wstring normalised = doc_->CoordSystem().GetWkt();
            NormalizePrjWkt(normalised);
            EXPECT_EQ(calibration->wkt, normalised);
            EXPECT_NE(calibration->document, nullptr);
            shown.PressButton(ui::IdOk);
        } else if (auto* sheet = dynamic_cast<CLayerPropertySheet*>(&shown)) {
            forms.push_back("properties");
            // The layer is null only while the sheet still has to make it, so the name must be in
            // place before OK is pressed.
            if (sheet->layer == nullptr) // a DXF job's new layer: named on the first page
                sheet->GetPage(0)->Item(CLayerPage::kNameId)->SetText(newLayerName);
            shown.PressButton(ui::IdOk);
            if (!shown.IsEnded())
                return; // the name was refused: the run ends with Cancel
            // Reached only when OK ended the sheet. A sheet that opened without a layer must have
            // made one by now; after a refused name it would still be null, hence the return
            // above.
            EXPECT_NE(sheet->layer, nullptr);
        } else {
            ADD_FAILURE() << "unexpected form";
        }
    }
    // Picks an existing file of My Documents for the job map; the `false` selects that map rather
    // than the background map. The result is null when no layer was added. Both answers stay set
    // afterwards, so a later direct AddLayer call would choose the same file again.
    MapLayer* AddExisting(const std::wstring& name) {
        addAnswer = CAddLayerDlg::kSelectExistingId;
        file = L"\\My Documents\\" + name;
        return doc_->AddLayer(false, L"");
    }

    CKVBApp app_;
    std::unique_ptr<CKVBDoc> doc_;
    std::unique_ptr<ui::ScopedModalHook> hook_;
    std::unique_ptr<ui::ScopedFileDialogHook> fileHook_;
    // The defaults lead to an accepted existing layer; a test changes only the answer it is about.
    int addAnswer = CAddLayerDlg::kSelectExistingId;
    int systemAnswer = ui::IdOk;
    // Full device path for the file dialog or the new-file dialog; empty means that the dialog is
    // cancelled.
    std::wstring file;
    std::wstring newLayerName;
    // Index of the type to choose. It counts from 0 in the new-file dialog's list; -1 stays in
    // place for tests that open existing files.
    int fileType = -1;
    std::vector<std::string> forms;
    std::vector<int> systemUnits;
    std::vector<std::wstring> filters;
};

// One document goes through three additions: the first layer sets the job system, the second is
// refused with No, and the same file is then accepted with Yes. Each step relies on the layer
// count left by the one before.
TEST_F(AddLayer, the_first_layers_prj_becomes_the_job_system_and_another_system_is_questioned) {
    MapLayer* layer = AddExisting(L"utm33.shp");
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(forms, (std::vector<std::string>{"add", "system", "properties"}));
    EXPECT_EQ(systemUnits, std::vector<int>{-1}) << "the unit of the .prj is left alone";
    EXPECT_EQ(filters.back(), L"Shape Files (*.shp)|*.shp|MapInfo Files (*.mif)|*.mif|Text Files (*.csv)|*.csv||");
    EXPECT_FALSE(doc_->CoordSystem().IsGeographic());
    EXPECT_EQ(JobIsGeographic, 0);

    std::ifstream table(std::string(VELTRA_SOURCE_ROOT) + "/app/frame/tests/data/utm33_points.txt");
    double lat, lon, h, e, n, z;
    int rows = 0;
    while (table >> lat >> lon >> h >> e >> n >> z) {
        ++rows;
        double x, y, zz;
        // The document's transformation lock is held around this direct use of the job system. It
        // is taken anew for each row, since the lock object goes at the end of the pass.
        CriticalSection::Lock lock(doc_->Process().Handler().TransformationLock);
        ASSERT_TRUE(doc_->CoordSystem().FromWgs84(lat, lon, h, x, y, zz));
        EXPECT_NEAR(x, e, 0.001) << lat << " " << lon;
        EXPECT_NEAR(y, n, 0.001) << lat << " " << lon;
        EXPECT_NEAR(zz, z, 0.001) << lat << " " << lon;
    }
    // A missing or unreadable table would make the loop run zero times and check nothing; the
    // count turns that into a failure.
    EXPECT_EQ(rows, 4);

    // A layer in ETRS89: the question, with No as its default; No removes the layer.
    ui::MessageBoxRecorder boxes(ui::IdNo);
    // The first addition left three entries, which would hide that the second layer shows only
    // "add".
    forms.clear();
    EXPECT_EQ(AddExisting(L"etrs33.shp"), nullptr);
    ASSERT_EQ(boxes.Calls().size(), 1u);
    EXPECT_EQ(boxes.LastText(), L"Coordinate system of the layer does not match current map settings.\n"
                                L"Are you sure you want to add this layer to the current map?");
    EXPECT_EQ(boxes.Calls()[0].flags, ui::MbYesNo | ui::MbIconWarning | ui::MbDefButton2);
    EXPECT_EQ(forms, std::vector<std::string>{"add"}) << "no system dialog for a second layer";
    EXPECT_EQ(doc_->GetJobMap().GetLayerCount(), 1);

    // Yes keeps it.
    ui::MessageBoxRecorder yes(ui::IdYes);
    // The second recorder is created while the first still exists, and the newer one answers.
    // Adding the same file again can work because No left no trace of it: the count goes from 1 to
    // 2.
    EXPECT_NE(AddExisting(L"etrs33.shp"), nullptr);
    EXPECT_EQ(doc_->GetJobMap().GetLayerCount(), 2);
}

// The system is compared as full WKT, not just as geographic or projected, so a different
// geographic system would be noticed. JobIsGeographic has to follow the job system: 1 here again,
// 0 after the accepted layer in the first test.
TEST_F(AddLayer, cancelling_the_system_of_a_first_layer_puts_the_previous_system_back) {
    const std::wstring before = doc_->CoordSystem().GetWkt();
    ASSERT_TRUE(doc_->CoordSystem().IsGeographic());
    systemAnswer = ui::IdCancel;
    EXPECT_EQ(AddExisting(L"utm33.shp"), nullptr);
    EXPECT_EQ(doc_->GetJobMap().GetLayerCount(), 0);
    EXPECT_TRUE(doc_->CoordSystem().IsGeographic()) << "the layer's system went with the layer";
    EXPECT_EQ(doc_->CoordSystem().GetWkt(), before);
    EXPECT_EQ(JobIsGeographic, 1);
}

TEST_F(AddLayer, cancels_and_unreadable_files_leave_the_maps_as_they_were) {
    ui::MessageBoxRecorder boxes;
    addAnswer = ui::IdCancel;
    EXPECT_EQ(doc_->AddLayer(false, L""), nullptr);
    addAnswer = CAddLayerDlg::kSelectExistingId;
    file.clear(); // the file dialog is cancelled
    EXPECT_EQ(doc_->AddLayer(false, L""), nullptr);
    // Neither cancel may show a message; only the unreadable files below do. This has to be
    // checked before them, as the recorder keeps all its calls.
    EXPECT_TRUE(boxes.Calls().empty());

    file = L"\\My Documents\\missing.shp";
    EXPECT_EQ(doc_->AddLayer(false, L""), nullptr);
    EXPECT_EQ(boxes.LastText(), L"Cannot open file \\My Documents\\missing.shp");
    EXPECT_EQ(boxes.Calls().back().flags, ui::MbOk | ui::MbIconError);
    // An ECW image has no plug-in here.
    ASSERT_TRUE(files::WriteAnsiTextFile(L"\\My Documents\\photo.ecw", std::string("ecw")));
    file = L"\\My Documents\\photo.ecw";
    EXPECT_EQ(doc_->AddLayer(true, L""), nullptr);
    EXPECT_EQ(boxes.LastText(), L"Cannot open file \\My Documents\\photo.ecw");
    // rfind with position 0 can match only at the start, so a result of 0 means "begins with". The
    // rest of the filter is left open.
    EXPECT_EQ(filters.back().rfind(L"Shape File (*.shp)|*.shp|ECW Files (*.ecw)|*.ecw|", 0), 0u);
    EXPECT_EQ(doc_->GetJobMap().GetLayerCount(), 0);
    EXPECT_EQ(doc_->GetBackgroundMap().GetLayerCount(), 0);

    // Job kinds other than map and DXF jobs add nothing.
    doc_->SetJobMap(std::make_unique<MapFile>(), CKVBDoc::kSurveyJob);
    forms.clear();
    // The refusal comes before the first form, which is why `forms` must stay empty even though
    // addAnswer and file would allow a layer.
    EXPECT_EQ(doc_->AddLayer(false, L""), nullptr);
    EXPECT_TRUE(forms.empty());
}

#ifdef VELTRA_FAKE_RASTER_PLUGIN
// Both images go into the same document, so the order of the cases matters: only the first finds a
// job without layers and is asked for the system. No "add" is expected for either, because
// AddLayer with `true` goes straight to the file dialog.
TEST_F(AddLayer, an_image_turns_the_map_north_up_and_one_without_georeference_is_calibrated) {
    // The tests' raster plug-in serves the extension "fake" from beside the program.
    std::string programFolder;
    // The plug-in has to lie in the program folder before the first image is opened. The folder is
    // created first because copy_file makes no parent folders.
    ASSERT_TRUE(files::ToHostPath(files::ProgramFolder(), programFolder));
    std::filesystem::create_directories(programFolder);
    std::filesystem::copy_file(VELTRA_FAKE_RASTER_PLUGIN, programFolder + "/libfake.so");
    const std::string wkt = text::WideToUtf8(doc_->CoordSystem().GetWkt());
    // Both files carry the job's own WKT and the same numbers; the extra last line of scan.fake is
    // the one difference, so it alone leads to the calibration form.
    ASSERT_TRUE(files::WriteAnsiTextFile(L"\\My Documents\\placed.fake", wkt + "\n0 100 0 50\n"));
    ASSERT_TRUE(files::WriteAnsiTextFile(L"\\My Documents\\scan.fake", wkt + "\n0 100 0 50\nungeoreferenced\n"));
    struct Case {
        const wchar_t* name;
        std::vector<std::string> forms;
    } cases[] = {
        {L"placed.fake", {"system"}}, // the job's first layer, and the job has no system yet
        {L"scan.fake", {"calibrate"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(text::WideToUtf8(c.name));
        forms.clear();
        // Set again in each pass, because the pass before left it at 0 and the check at the end
        // would then prove nothing.
        doc_->Settings().MapOrientation = 1;
        addAnswer = CAddLayerDlg::kSelectExistingId;
        file = std::wstring(L"\\My Documents\\") + c.name;
        MapLayer* layer = doc_->AddLayer(true, L"");
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(layer->GetKind(), MapLayer::kRaster);
        EXPECT_EQ(forms, c.forms);
        EXPECT_EQ(doc_->Settings().MapOrientation, 0);
    }
}
#endif

// Creates one file for each of the eight types in a single job, so only the first pass meets a job
// without layers. The kind is read back from the layer's storage, and for shapefiles also from the
// file header, where types with heights have their own numbers: 3 for lines.shp, 13 for
// lines3d.shp.
TEST_F(AddLayer, a_new_layer_file_takes_its_kind_and_heights_from_the_chosen_type) {
    struct Case {
        int typeIndex; // the filter entry, 0 the first
        const wchar_t* name;
        int geometryKind;
        int shapeType; // of a shapefile's header; 0 for the other formats
    };
    const Case cases[] = {
        {0, L"points.shp", kGeometryPoint, 1},
        {1, L"lines.shp", kGeometryLine, 3},
        {2, L"areas.shp", kGeometryArea, 5},
        {3, L"points3d.shp", kGeometryPoint, 11},
        {4, L"lines3d.shp", kGeometryLine, 13},
        {5, L"areas3d.shp", kGeometryArea, 15},
        {6, L"any.mif", 0, 0},
        {7, L"survey.csv", kGeometryPoint, 0},
    };
    addAnswer = CAddLayerDlg::kCreateNewId;
    bool first = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typeIndex);
        forms.clear();
        systemUnits.clear();
        file = std::wstring(L"\\My Documents\\") + c.name;
        fileType = c.typeIndex;
        MapLayer* layer = doc_->AddLayer(false, L"");
        ASSERT_NE(layer, nullptr);
        // An ASSERT, because the static_cast below is valid only for a vector layer.
        ASSERT_EQ(layer->GetKind(), MapLayer::kVector);
        EXPECT_EQ(static_cast<VectorLayer*>(layer)->GetStorage()->GetGeometryType(), c.geometryKind);
        // Only a job without layers asks for its system, in the display unit.
        const std::vector<std::string> expected = first ? std::vector<std::string>{"add", "system", "properties"}
                                                        : std::vector<std::string>{"add", "properties"};
        EXPECT_EQ(forms, expected);
        // The 1 is the DistUnits given to the application in SetUp. Later passes must record
        // nothing, since the system dialog does not open.
        EXPECT_EQ(systemUnits, first ? std::vector<int>{1} : std::vector<int>{});
        if (c.shapeType != 0) {
            std::ifstream shp(Host("My Documents/" + std::string(c.name, c.name + wcslen(c.name))), std::ios::binary);
            // A shapefile header stores the shape type in bytes 32 to 35, low byte first, so 36
            // bytes are enough and byte 32 holds the whole value for types up to 15. If the file
            // cannot be read the array stays zero and the check fails, as 0 is never expected
            // here.
            char header[36] = {};
            shp.read(header, sizeof header);
            EXPECT_EQ(static_cast<unsigned char>(header[32]), c.shapeType);
        }
        first = false;
    }
    EXPECT_EQ(filters.back().rfind(L"Point Shape File (*.shp)|Line Shape File (*.shp)|", 0), 0u);
    EXPECT_EQ(doc_->GetJobMap().GetVectorLayerCount(), 8);
}

// A DXF job has no file to choose, so the "add" form is missing from the expected list. The second
// call keeps newLayerName at "Trees" and so runs into the duplicate; "system" is missing there
// because the drawing already has a layer.
TEST_F(AddLayer, a_dxf_jobs_new_layer_is_named_in_the_sheet_and_made_in_its_drawing) {
    doc_->SetJobMap(CKVBDoc::CreateJobMap(L"\\My Documents\\site.dxf", 0), CKVBDoc::kDxfJob);
    ui::MessageBoxRecorder boxes;
    newLayerName = L"Trees";
    MapLayer* layer = doc_->AddLayer(false, L"");
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(forms, (std::vector<std::string>{"system", "properties"}));
    EXPECT_EQ(layer->GetName(), L"Trees") << "a layer of the drawing, not a file";
    EXPECT_EQ(doc_->GetJobMap().GetVectorLayerCount(), 1);
    EXPECT_TRUE(boxes.Calls().empty());

    // The drawing has that layer already: the sheet stays on its first page, and Cancel adds none.
    forms.clear();
    EXPECT_EQ(doc_->AddLayer(false, L""), nullptr);
    EXPECT_EQ(forms, std::vector<std::string>{"properties"});
    EXPECT_EQ(boxes.LastText(), L"Cannot add layer.");
    EXPECT_EQ(doc_->GetJobMap().GetVectorLayerCount(), 1);
}

// A new DXF or map job gets layers until the user says No to "Add another layer?" or a layer is
// not added; a new AXF job is refused before anything is made.
TEST_F(AddLayer, a_new_dxf_or_map_job_adds_layers_until_the_user_stops) {
    struct Case {
        const char* label;
        std::wstring path;
        std::vector<int> answers; // to "Add another layer?"
        // One for the first layer plus one for each Yes that led to a layer: Yes, No gives 2 for
        // the DXF job, while the Yes of plan2 is followed by a cancelled file and leaves 1.
        int layers;
    };
    const Case cases[] = {
        {"dxf, two layers then No", L"\\My Documents\\site.dxf", {ui::IdYes, ui::IdNo}, 2},
        {"map, one layer then No", L"\\My Documents\\plan.map", {ui::IdNo}, 1},
        {"map, Yes then a cancelled file", L"\\My Documents\\plan2.map", {ui::IdYes}, 1},
    };
    for (const Case& c : cases) {
        size_t asked = 0;
        int names = 0;
        ui::ScopedMessageBoxHook answer([&](const ui::MessageBoxCall& call) {
            EXPECT_EQ(call.text, L"Add another layer?") << c.label;
            EXPECT_LT(asked, c.answers.size()) << c.label;
            // A question beyond the scripted answers is reported above and then answered No, which
            // ends the adding instead of reading past the vector.
            const int reply = asked < c.answers.size() ? c.answers[asked] : ui::IdNo;
            ++asked;
            // The map job's second file is cancelled.
            if (reply == ui::IdYes && c.path.find(L"plan2") != std::wstring::npos)
                file.clear();
            // Each further layer gets a new name, Layer1 after Layer0, because a drawing refuses a
            // name it already has.
            newLayerName = L"Layer" + std::to_wstring(++names);
            return reply;
        });
        newLayerName = L"Layer0";
        addAnswer = CAddLayerDlg::kSelectExistingId;
        // Set again for each case, as the hook may have cleared it.
        file = L"\\My Documents\\utm33.shp";
        // CreateJob reports 1 even when the last layer was cancelled: the job stays with the
        // layers it has by then.
        ASSERT_EQ(doc_->CreateJob(c.path, 0), 1) << c.label;
        EXPECT_EQ(asked, c.answers.size()) << c.label;
        EXPECT_EQ(doc_->GetJobMap().GetVectorLayerCount(), c.layers) << c.label;
    }
    ui::MessageBoxRecorder boxes;
    forms.clear();
    EXPECT_EQ(doc_->CreateJob(L"\\My Documents\\site.AXF", 0), 0);
    // The map job of the last case is gone too; the refused job leaves the document without one.
    EXPECT_EQ(doc_->GetJobKind(), CKVBDoc::kNoJob);
    EXPECT_TRUE(boxes.Calls().empty());
    EXPECT_TRUE(forms.empty());
    EXPECT_FALSE(files::FileExists(L"\\My Documents\\site.AXF"));
}

} // namespace
