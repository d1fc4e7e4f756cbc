// A job localised end to end: the Calibration command opens the calibration sheet, the control
// points are entered through the point sheet (local coordinates typed, GNSS positions picked from
// the job's logged points), and after OK the job's system is the fit and its logged points are
// KRAV's conversions of their stored WGS 84 positions; the calibration point list keeps the points.
#include <gtest/gtest.h>

#include "app/coordsys/calibration_point_list.h"
#include "app/coordsys/calibration_point_sheet.h"
#include "app/coordsys/calibration_sheet.h"
#include "app/forms/goto_dlg.h"
#include "app/frame/kvb_app.h"
#include "app/frame/kvb_doc.h"
#include "app/frame/tests/simulated_program_fixture.h"
#include "app/frame/tests/logging_fixture.h"
#include "app/storage/csv/survey_job.h"
#include "app/storage/gps_data.h"
#include "coordinates/objects/coordinate_system_factory.h"
#include "coordinates/transform/engine/coordinate_system.h"
#include "coordinates/transform/engine/library_state.h"
#include "platform/files/device_folders.h"
#include "platform/files/file_modes.h"
#include "platform/files/file_ops.h"
#include "platform/ui/message_box.h"
#include "platform/ui/modal_hooks.h"
#include "platform/ui/resources.h"

#include <cmath>
#include <fstream>
#include <numbers>
#include <sstream>

namespace {

struct ControlPoint {
    std::string name;
    double lat, lon, h; // WGS 84, radians and metres
    double e, n, z;     // local
};

// The localisation's peer data (app/coordsys/localisation/tests/data/make_control_points.py).
std::vector<ControlPoint> ControlPoints() {
    std::ifstream file(std::string(VELTRA_SOURCE_ROOT) + "/app/coordsys/localisation/tests/data/control_points.txt");
    std::vector<ControlPoint> points;
    std::string line, kind;
    while (std::getline(file, line)) {
        std::istringstream in(line);
        ControlPoint p;
        if (in >> kind && kind == "point" && in >> p.name >> p.lat >> p.lon >> p.h >> p.e >> p.n >> p.z)
            points.push_back(p);
    }
    return points;
}

std::wstring Text(double value) {
    return std::to_wstring(value); // six decimals: the local values are given to the micrometre
}

class Localisation : public frame_testing::ProgramRoot {
protected:
    void SetUp() override {
        ProgramRoot::SetUp();
        ASSERT_TRUE(files::CreateFolders(L"\\My Documents"));
        FirstNewDocument = 0;
        doc_ = std::make_unique<CKVBDoc>();
    }
    void TearDown() override {
        doc_.reset();
        FirstNewDocument = 1;
        ProgramRoot::TearDown();
    }
    // A CSV job in UTM 33N whose logged points carry the control points' GPS data.
    void MakeJob(const std::vector<ControlPoint>& control) {
        ASSERT_TRUE(doc_->CoordSystem().SetWkt(frame_testing::kUtm33, false));
        auto job = std::make_unique<SurveyJob>();
        job->SetCoordinateSystem(doc_->CoordSystem().GetWkt());
        ASSERT_EQ(job->Save(path_), 1);
        VectorStorage* storage = static_cast<VectorLayer*>(job->GetVectorLayer(0))->GetStorage();
        for (const ControlPoint& p : control) {
            AttributeValues values{};
            SetAttributeText(values[0], std::wstring(p.name.begin(), p.name.end()) + L"-gnss");
            GpsData gps;
            gps.status = 4;
            gps.satellites = 11;
            gps.latitude = p.lat * 180.0 / std::numbers::pi;
            gps.longitude = p.lon * 180.0 / std::numbers::pi;
            gps.altitude = p.h;
            gps.hrms = 0.015f;
            gps.vrms = 0.03f;
            ASSERT_EQ(storage->AddPoint({1.0, 2.0, 3.0}, values, &gps), 1);
        }
        doc_->SetJobMap(std::move(job), CKVBDoc::kSurveyJob);
        doc_->SetPathName(path_);
        doc_->jobReady = 1;
    }
    const std::wstring path_ = L"\\My Documents\\site.csv";
    CKVBApp app_;
    std::unique_ptr<CKVBDoc> doc_;
};

TEST_F(Localisation, the_calibration_command_fits_the_job_to_points_entered_in_the_sheet) {
    const std::vector<ControlPoint> control = ControlPoints();
    ASSERT_EQ(control.size(), 8u);
    MakeJob(control);
    std::size_t next = 0;
    ui::MessageBoxRecorder boxes;
    ui::ScopedModalHook hook([&](ui::Dialog& shown) {
        if (auto* go = dynamic_cast<CGotoDlg*>(&shown)) {
            go->TapFeature(static_cast<int>(next)); // the point's own logged position
        } else if (auto* point = dynamic_cast<CCalibrationPointSheet*>(&shown)) {
            const ControlPoint& p = control[next];
            point->localPage.Item(1138)->SetText(std::wstring(p.name.begin(), p.name.end()));
            point->localPage.Item(1139)->SetText(Text(p.e));
            point->localPage.Item(1140)->SetText(Text(p.n));
            point->localPage.Item(1141)->SetText(Text(p.z));
            ASSERT_TRUE(point->SetActivePage(1));
            point->gnssPage.PressButton(1285);
            point->PressButton(ui::IdOk);
        } else if (auto* sheet = dynamic_cast<CCalibrationSheet*>(&shown)) {
            for (next = 0; next < control.size(); ++next)
                sheet->pointsPage.PressButton(1015);
            EXPECT_EQ(sheet->Points().GetSize(), 8);
            sheet->PressButton(ui::IdOk);
        } else {
            ADD_FAILURE() << "unexpected form";
        }
    });
    doc_->OnCalibration();
    EXPECT_TRUE(boxes.Calls().empty()) << boxes.LastText();

    // The job's system is the fit.
    const std::wstring fitted = doc_->CoordSystem().GetWkt();
    EXPECT_NE(fitted.find(L"COMPD_CS[\"Fitted\""), std::wstring::npos) << std::string(fitted.begin(), fitted.end());
    EXPECT_NE(fitted.find(L"Local_Grid"), std::wstring::npos);
    EXPECT_NE(fitted.find(L"Linear_Correction"), std::wstring::npos);

    // Each logged point is KRAV's conversion of its stored WGS 84 position into it.
    CTULMCoordinateSystemFactory factory;
    CKRAVCoordinateSystem transformation;
    ASSERT_NE(transformation.StartTransfo(factory.CreateFromWKT(fitted.c_str())), 0);
    VectorStorage* storage = static_cast<VectorLayer*>(doc_->GetJobMap().GetVectorLayer(0))->GetStorage();
    ASSERT_EQ(storage->GetFeatureCount(), 8);
    for (int i = 0; i < 8; ++i) {
        const ControlPoint& p = control[static_cast<std::size_t>(i)];
        AttributeValues values{};
        GpsData stored;
        ASSERT_EQ(storage->ReadAttributes(i, values, &stored), 1);
        const double toRadians = std::numbers::pi / 180.0;
        CKRAVGeoPos wgs(stored.latitude * toRadians, stored.longitude * toRadians, stored.altitude);
        CKRAVGeoPosTrans expected;
        ASSERT_NE(transformation.TransFromLGWGS84(wgs, expected), 0);
        MapPoint point;
        ASSERT_EQ(storage->GetPoint(i, point), 1);
        // The CSV job keeps millimetres.
        EXPECT_NEAR(point.x, expected.x, 0.0005 + 1e-9) << i;
        EXPECT_NEAR(point.y, expected.y, 0.0005 + 1e-9) << i;
        EXPECT_NEAR(point.z, expected.z, 0.0005 + 1e-9) << i;
        // A good fit: within a centimetre of the local coordinates.
        EXPECT_NEAR(point.x, p.e, 0.01) << i;
        EXPECT_NEAR(point.z, p.z, 0.01) << i;
    }
    transformation.StopTransfo();

    // The calibration point list holds the points, with the GNSS positions in the base system.
    CKLGRLoggedReferenceArray saved;
    ASSERT_TRUE(ReadCalibrationPointList(L"\\My Documents\\site.cpl", saved));
    ASSERT_EQ(saved.GetSize(), 8);
    EXPECT_EQ(saved[7]->m_name, L"P8");
    EXPECT_EQ(saved[0]->m_use, 3);
    EXPECT_NEAR(saved[0]->m_local.x, control[0].e, 0.0005);
    EXPECT_GT(saved[0]->m_gnss.y, 5000000.0); // UTM northing near 46 N
    EXPECT_NEAR(saved[0]->m_horizontalRms, 0.015, 1e-6);
    EXPECT_GE(saved[0]->m_horizontalResidual, 0.0);
}

} // namespace
