// Import and Export with the file dialogs and the exchange dialog scripted, and the DXF export's
// layer and field copy against a stand-in export map.
#include <gtest/gtest.h>

#include "app/forms/job_forms.h"
#include "app/frame/kvb_app.h"
#include "app/frame/kvb_doc.h"
#include "app/frame/tests/frame_fixture.h"
#include "app/map/map_file.h"
#include "app/map/tests/fake_layer.h"
#include "platform/files/file_modes.h"
#include "platform/files/file_ops.h"
#include "platform/ui/message_box.h"
#include "platform/ui/modal_hooks.h"

namespace {

// An export map whose layers are in memory; `refuse` names a layer it cannot open. Save writes the
// file so that a test sees whether it stays.
class MemoryExportMap : public MapFile {
public:
    MapLayer* OpenLayer(const std::wstring& name, bool create, int geometryKind, int hasZ, bool add) override {
        opened.push_back({name, create, geometryKind, hasZ});
        if (name == refuse || !add)
            return nullptr;
        auto* layer = new FakeLayer(name);
        layer->storage.kind = geometryKind;
        AddLayer(layer);
        return layer;
    }
    int Save(const std::wstring& path) override { return files::WriteAnsiTextFile(path, std::string("0\nEOF\n")) ? 1 : 0; }
    struct Opened {
        std::wstring name;
        bool create;
        int geometryKind, hasZ;
    };
    std::vector<Opened> opened;
    std::wstring refuse;
};

class Exchange : public frame_testing::FreshProgramRoot {
protected:
    void SetUp() override {
        FreshProgramRoot::SetUp();
        ui::SetProgramResources(ui::ResourceModule::Embedded("rudizodiv"));
        ASSERT_TRUE(files::CreateFolders(L"\\My Documents"));
        FirstNewDocument = 0;
        doc_ = std::make_unique<CKVBDoc>();
        fileHook_ = std::make_unique<ui::ScopedFileDialogHook>([this](const ui::FileDialogCall& call, std::wstring& path) {
            calls.push_back(call);
            if (file.empty())
                return false;
            path = file;
            call.filterIndex = fileType;
            return true;
        });
    }
    void TearDown() override {
        CKVBDoc::MakeDxfExportMap = nullptr;
        CKVBDoc::CopyJobFeatures = nullptr;
        fileHook_.reset();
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
        auto* second = new FakeLayer(L"\\My Documents\\second.shp");
        second->storage.kind = kGeometryLine;
        map->AddLayer(second);
        doc_->SetJobMap(std::move(map), kind);
    }
    CKVBApp app_;
    std::unique_ptr<CKVBDoc> doc_;
    std::unique_ptr<ui::ScopedFileDialogHook> fileHook_;
    std::vector<ui::FileDialogCall> calls;
    std::wstring file;
    int fileType = -1;
};

TEST_F(Exchange, export_offers_text_for_survey_jobs_only) {
    const std::pair<int, std::wstring> cases[] = {
        {CKVBDoc::kSurveyJob, L"DXF File (*.dxf)|*.dxf|Text File (*.txt)|*.txt||"},
        {CKVBDoc::kSurveyShapeJob, L"DXF File (*.dxf)|*.dxf||"},
        {CKVBDoc::kMapJob, L"DXF File (*.dxf)|*.dxf||"},
    };
    for (const auto& [kind, filter] : cases) {
        UseJob(kind);
        calls.clear();
        doc_->OnExport(); // cancelled
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].filter, filter);
        EXPECT_EQ(calls[0].title, L"New");
    }
}

TEST_F(Exchange, text_exchange_shares_its_settings_the_first_time_only) {
    UseJob(CKVBDoc::kSurveyJob);
    std::vector<CSurveyExchangeDlg::Direction> shown;
    ui::ScopedModalHook hook([&](ui::Dialog& form) {
        auto* exchange = dynamic_cast<CSurveyExchangeDlg*>(&form);
        ASSERT_NE(exchange, nullptr);
        shown.push_back(exchange->direction);
        EXPECT_EQ(exchange->textFile, file);
        EXPECT_EQ(exchange->layer, doc_->GetJobMap().GetVectorLayer(0));
        // The dialog keeps its choices in its settings file.
        EXPECT_TRUE(files::WriteAnsiTextFile(exchange->settingsFile, std::string(exchange->direction ? "export" : "import")));
        exchange->recordCount = 7;
        form.PressButton(ui::IdOk);
    });
    ui::MessageBoxRecorder boxes;
    file = L"\\My Documents\\points.txt";
    fileType = 1;
    doc_->OnExport();
    EXPECT_EQ(boxes.LastText(), L"7 records have been exported");
    std::string text;
    ASSERT_TRUE(files::ReadAnsiTextFile(L"\\My Documents\\Brenlow\\import.xch", text));
    EXPECT_EQ(text, "export");

    doc_->OnImport();
    EXPECT_EQ(calls.back().filter, L"Text Files (*.txt)|*.txt| All Files (*.*)|*.*||");
    EXPECT_EQ(boxes.LastText(), L"7 records have been imported");
    ASSERT_TRUE(files::ReadAnsiTextFile(L"\\My Documents\\Brenlow\\export.xch", text));
    EXPECT_EQ(text, "export") << "an existing export.xch is kept";
    EXPECT_EQ(shown, (std::vector<CSurveyExchangeDlg::Direction>{CSurveyExchangeDlg::kExport, CSurveyExchangeDlg::kImport}));

    // Without a vector layer neither command asks for a file.
    doc_->SetJobMap(std::make_unique<MapFile>(), CKVBDoc::kSurveyJob);
    calls.clear();
    doc_->OnImport();
    doc_->OnExport();
    EXPECT_TRUE(calls.empty());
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
    CKVBDoc::MakeDxfExportMap = [&](const std::wstring& path) -> std::unique_ptr<Map> {
        EXPECT_EQ(path, L"\\My Documents\\out.dxf");
        auto map = std::make_unique<MemoryExportMap>();
        map->refuse = refuse;
        made = map.get();
        return map;
    };
    std::vector<std::vector<FakeStorage::Field>> schemas;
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
    EXPECT_EQ(schemas[0][0].decimals, 0);
    EXPECT_EQ(schemas[0][1].width, 40);

    // A feature that cannot be copied, then a layer the DXF map cannot open: no file, no copy into
    // a missing layer.
    copyResult = false;
    doc_->OnExport();
    EXPECT_EQ(boxes.LastText(), L"Export failed");
    EXPECT_FALSE(files::FileExists(file));
    copyResult = true;
    copies = 0;
    refuse = L"fake";
    doc_->OnExport();
    EXPECT_EQ(boxes.LastText(), L"Export failed");
    EXPECT_FALSE(files::FileExists(file));
    EXPECT_EQ(copies, 0);
}

} // namespace
