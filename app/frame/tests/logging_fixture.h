// The document on a scripted receiver with the position thread running, a job of one fake layer,
// and the forms answered by the test: the fixture of the logging, tick and command tests.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

#include "app/config/averaging_dlg.h"
#include "app/forms/feature_property_dlg.h"
#include "app/forms/goto_dest_dlg.h"
#include "app/forms/goto_dlg.h"
#include "app/forms/search_dlg.h"
#include "app/forms/search_result.h"
#include "app/forms/search_results_dlg.h"
#include "app/forms/static_survey_dlg.h"
#include "app/forms/survey_log_sheet.h"
#include "app/forms/survey_logging_dlg.h"
#include "app/frame/kvb_app.h"
#include "app/frame/kvb_doc.h"
#include "app/frame/resource_ids.h"
#include "app/frame/tests/frame_fixture.h"
#include "app/frame/tests/recording_receiver.h"
#include "app/map/tests/fake_layer.h"
#include "app/receiver/position/geodetic.h"
#include "coordinates/transform/engine/library_state.h"
#include "platform/files/device_folders.h"
#include "platform/files/file_ops.h"
#include "platform/ui/message_box.h"
#include "platform/ui/modal_hooks.h"

namespace frame_testing {

using Sent = std::vector<std::string>;

inline const std::wstring kUtm33 =
    L"PROJCS[\"WGS 84 / UTM zone 33N\",GEOGCS[\"WGS 84\",DATUM[\"WGS_1984\",SPHEROID[\"WGS 84\",6378137,"
    L"298.257223563],TOWGS84[0,0,0,0,0,0,0]],PRIMEM[\"Greenwich\",0],UNIT[\"Degree\",0.0174532925199433]],"
    L"PROJECTION[\"Transverse_Mercator\"],PARAMETER[\"latitude_of_origin\",0],PARAMETER[\"central_meridian\",15],"
    L"PARAMETER[\"scale_factor\",0.9996],PARAMETER[\"false_easting\",500000],PARAMETER[\"false_northing\",0],"
    L"UNIT[\"Meters\",1]]";

class DocumentOnReceiver : public FreshProgramRoot {
protected:
    void SetUp() override {
        FreshProgramRoot::SetUp();
        KRAVStartLibrary(Root().c_str(), files::kProgramFile);
        ui::SetProgramResources(ui::ResourceModule::Embedded("rudizodiv"));
        ASSERT_TRUE(files::CreateFolders(L"\\My Documents"));
        FirstNewDocument = 0;
        app_.SurveyMode = 0;
        app_.SurveyType = 1;
        app_.TimeOnPoint = 0;
        app_.LogMode = 0;
        app_.LogTimeInterval = 1;
        doc_ = std::make_unique<CKVBDoc>();
        ASSERT_TRUE(doc_->CoordSystem().SetWkt(GetWgs84Wkt(), false));
        auto receiver = std::make_unique<RecordingReceiver>();
        gps_ = receiver.get();
        doc_->SetReceiver(std::move(receiver));
        gps_->HoldIdle(true);
        doc_->Process().Start();
        hook_ = std::make_unique<ui::ScopedModalHook>([this](ui::Dialog& shown) { Answer(shown); });
    }
    void TearDown() override {
        hook_.reset();
        gps_->HoldIdle(false);
        doc_.reset();
        FirstNewDocument = 1;
        FreshProgramRoot::TearDown();
    }

    // A job of one layer of geometry `kind` at \My Documents\job.shp.
    FakeLayer& UseLayer(int kind) {
        auto map = std::make_unique<MapFile>();
        auto* layer = new FakeLayer(L"\\My Documents\\job.shp");
        layer->storage.kind = kind;
        map->AddLayer(layer);
        doc_->SetJobMap(std::move(map), CKVBDoc::kMapJob);
        return *layer;
    }
    // Epoch k of a walk east along the equator.
    static GpsPositionRecord Walk(int k) { return Epoch(0.0, 15.0 + 0.0001 * k, 10.0 + k); }
    void Fix(int k) { gps_->Publish(epochAt(k)); }
    // The epochs Fix publishes.
    std::function<GpsPositionRecord(int)> epochAt = Walk;

    // The forms: the sheet (edited by `sheetEdit`, answered `sheetAnswer`), each averaging form after
    // the epochs of `averagingWalk` are published, the feature forms (edited by `featureEdit`)
    // answered `featureAnswer`, the static form with OK.
    void Answer(ui::Dialog& shown) {
        if (auto* sheet = dynamic_cast<CSurveyLogSheet*>(&shown)) {
            ++sheets;
            if (sheetEdit)
                sheetEdit(*sheet);
            // What the test set on a shown page is what the user typed there.
            for (int i = 0; i < sheet->GetPageCount(); ++i)
                if (sheet->GetPage(i)->IsPageCreated())
                    sheet->GetPage(i)->UpdateData(false);
            shown.PressButton(sheetAnswer);
        } else if (auto* averaging = dynamic_cast<CSurveyLoggingDlg*>(&shown)) {
            ++averagings;
            for (int k : averagingWalk)
                Fix(k);
            averaging->remaining = averagingRemaining;
            shown.PressButton(averagingRemaining == 0 ? ui::IdOk : ui::IdCancel);
        } else if (dynamic_cast<CAveragingDlg*>(&shown) != nullptr) {
            ++averagings;
            for (int k : averagingWalk)
                Fix(k);
            shown.PressButton(averagingRemaining == 0 ? ui::IdOk : ui::IdCancel);
        } else if (auto* occupation = dynamic_cast<CStaticSurveyDlg*>(&shown)) {
            occupation->elapsedSeconds = 42;
            shown.PressButton(ui::IdOk);
        } else if (auto* feature = dynamic_cast<CFeaturePropertyDlg*>(&shown)) {
            ++featureForms;
            if (featureEdit)
                featureEdit(*feature);
            shown.PressButton(featureAnswer);
        } else if (!(otherForm && otherForm(shown))) {
            ADD_FAILURE() << "unexpected form";
        }
    }

    CKVBApp app_;
    std::unique_ptr<CKVBDoc> doc_;
    RecordingReceiver* gps_ = nullptr;
    std::unique_ptr<ui::ScopedModalHook> hook_;
    std::function<void(CSurveyLogSheet&)> sheetEdit;
    int sheetAnswer = ui::IdOk;
    // What the user sets on each feature form before it is answered `featureAnswer`.
    std::function<void(CFeaturePropertyDlg&)> featureEdit;
    int featureAnswer = ui::IdOk;
    std::vector<int> averagingWalk;
    int averagingRemaining = 0;
    int sheets = 0, averagings = 0, featureForms = 0;
    // Any other form: true when the test answered it.
    std::function<bool(ui::Dialog&)> otherForm;
};

} // namespace frame_testing
