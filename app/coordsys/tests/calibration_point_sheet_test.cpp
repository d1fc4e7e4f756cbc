// The calibration point sheet: its units, what it writes back, the use flags, the go-to dialog's
// choices and their warnings, and the ID's limit.
#include "app/coordsys/calibration_point_sheet.h"
#include "app/coordsys/tests/calibration_fixture.h"
#include "app/forms/form_ids.h"
#include "app/forms/keyboard_setting.h"
#include "app/forms/goto_dlg.h"
#include "app/forms/tests/page_picture.h"
#include "app/map/vector_layer.h"
#include "app/storage/csv/survey_job.h"
#include "app/storage/gps_data.h"
#include "platform/ui/buttons.h"
#include "platform/ui/edit.h"
#include "platform/ui/input_simulation.h"
#include "platform/ui/modal_hooks.h"

#include <gtest/gtest.h>

namespace {

using namespace calibration_testing;

constexpr double kUsFootMetres = 1200.0 / 3937.0;

class PointSheet : public Forms {
protected:
    // Runs the sheet on `record`; `script` works on it, then OK unless it ended the run.
    int Run(CKLGRLoggedReference& record, const std::function<void(CCalibrationPointSheet&)>& script) {
        CCalibrationPointSheet sheet(L"Calibration Point");
        sheet.SetPoint(&record, &document, Compound(Utm33()));
        int result = 0;
        ui::ScopedModalHook hook([&](ui::Dialog& shown) {
            if (&shown != &sheet)
                return; // the go-to dialog: answered by the test's own hook
            script(sheet);
            if (!sheet.IsEnded())
                sheet.PressButton(ui::IdOk);
        });
        result = sheet.DoModal();
        return result;
    }
    FakeDocument document;
};

TEST_F(PointSheet, shows_lengths_in_the_display_unit_and_writes_back_only_what_changed) {
    document.metresPerDisplayUnit = kUsFootMetres;
    CKLGRLoggedReference record;
    record.m_local = CKRAVGeoPos(1000.0, 2000.0004, 3.0);
    record.m_gnss = CKRAVGeoPos(1000.0, 0.0, 0.0);
    record.m_horizontalRms = 0.01;
    record.m_use = CKLGRLoggedReference::UseBoth;
    Run(record, [](CCalibrationPointSheet& sheet) {
        EXPECT_EQ(sheet.localPage.Item(1139)->GetText(), L"3280.833");
        EXPECT_EQ(sheet.localPage.Item(1057)->GetText(), L"ft");
        EXPECT_TRUE(TakePicture(sheet, "calibration_point_local.png"));
        // Only the northing is typed (the same digits it showed, so it is a change of 0.0001 m).
        sheet.localPage.Item(1140)->SetText(L"6561.668");
        ASSERT_TRUE(sheet.SetActivePage(1));
        EXPECT_EQ(sheet.gnssPage.Item(1143)->GetText(), L"3280.833");
        EXPECT_EQ(sheet.gnssPage.Item(1141)->GetText(), L"0.033");
        EXPECT_TRUE(TakePicture(sheet, "calibration_point_gnss.png"));
    });
    EXPECT_DOUBLE_EQ(record.m_local.x, 1000.0); // untouched: all its digits
    EXPECT_NEAR(record.m_local.y, 2000.0, 0.0005);
    EXPECT_NE(record.m_local.y, 2000.0004);
    EXPECT_DOUBLE_EQ(record.m_gnss.x, 1000.0);
    EXPECT_DOUBLE_EQ(record.m_horizontalRms, 0.01);

    // Typed again, 3280.833 ft goes back as 1000 m within the rounding.
    Run(record, [](CCalibrationPointSheet& sheet) { sheet.localPage.Item(1139)->SetText(L"3280.8330"); });
    EXPECT_NEAR(record.m_local.x, 1000.0, 0.0002);
}

TEST_F(PointSheet, the_check_boxes_give_the_use_flag_and_the_id_keeps_its_limit) {
    const struct {
        bool horizontal, vertical;
        int use;
    } rows[] = {{true, true, 3}, {true, false, 2}, {false, true, 1}, {false, false, 0}};
    for (const auto& row : rows) {
        CKLGRLoggedReference record;
        Run(record, [&](CCalibrationPointSheet& sheet) {
            sheet.localPage.ItemAs<ui::CheckBox>(1265)->SetCheck(row.horizontal ? 1 : 0);
            sheet.localPage.ItemAs<ui::CheckBox>(1266)->SetCheck(row.vertical ? 1 : 0);
        });
        EXPECT_EQ(record.m_use, row.use);
    }
    CKLGRLoggedReference record;
    record.m_name = L"old";
    ui::MessageBoxRecorder boxes;
    Run(record, [](CCalibrationPointSheet& sheet) {
        sheet.localPage.Item(1138)->SetText(std::wstring(129, L'x'));
        EXPECT_FALSE(sheet.SetActivePage(1));
        EXPECT_EQ(sheet.GetActiveIndex(), 0);
        sheet.localPage.Item(1138)->SetText(std::wstring(128, L'x'));
    });
    EXPECT_EQ(boxes.Calls().size(), 1u);
    EXPECT_EQ(record.m_name, std::wstring(128, L'x'));
}

class PointSheetOnJob : public PointSheet {
protected:
    void SetUp() override {
        PointSheet::SetUp();
        job_.SetCoordinateSystem(Compound(Utm33()).c_str());
        ASSERT_EQ(job_.Save(L"\\Jobs\\site.csv"), 1);
        VectorStorage* storage = static_cast<VectorLayer*>(job_.GetVectorLayer(0))->GetStorage();
        AttributeValues values{};
        SetAttributeText(values[0], L"KEYED");
        ASSERT_EQ(storage->AddPoint({461000.0, 5100000.0, 250.0}, values, nullptr), 1);
        GpsData gps;
        gps.status = 5;
        gps.satellites = 9;
        gps.latitude = 46.0;
        gps.longitude = 14.5;
        gps.altitude = 300.0;
        gps.hrms = 0.012f;
        gps.vrms = 0.025f;
        SetAttributeText(values[0], L"MEASURED");
        ASSERT_EQ(storage->AddPoint({461100.0, 5100100.0, 251.0}, values, &gps), 1);
        document.map = &job_;
    }
    // Answers the go-to dialog with feature `feature` (or cancels with -1), then presses `button`.
    void Choose(CCalibrationPointSheet& sheet, ui::Dialog& page, int button, int feature) {
        ui::ScopedModalHook pick([&](ui::Dialog& shown) {
            auto* go = dynamic_cast<CGotoDlg*>(&shown);
            ASSERT_NE(go, nullptr);
            if (feature >= 0)
                go->TapFeature(feature);
            else
                shown.PressButton(ui::IdCancel);
        });
        (void)sheet;
        page.PressButton(button);
    }
    SurveyJob job_;
};

TEST_F(PointSheetOnJob, select_point_takes_a_keyed_point_locally_and_a_measured_one_as_gnss) {
    CKLGRLoggedReference record;
    ui::MessageBoxRecorder boxes;
    Run(record, [&](CCalibrationPointSheet& sheet) {
        Choose(sheet, sheet.localPage, 1299, 1); // measured: refused locally
        EXPECT_EQ(boxes.LastText(), L"The wrong point\nwas chosen.\nPlease  choose\nLocal Point.");
        EXPECT_EQ(boxes.Calls().back().caption, L"Warning");
        EXPECT_EQ(sheet.localPage.Item(1138)->GetText(), L"");
        Choose(sheet, sheet.localPage, 1299, -1); // closed without a choice
        Choose(sheet, sheet.localPage, 1299, 0);
        EXPECT_EQ(sheet.localPage.Item(1138)->GetText(), L"KEYED");
        EXPECT_EQ(sheet.localPage.Item(1139)->GetText(), L"461000");
        ASSERT_TRUE(sheet.SetActivePage(1));
        Choose(sheet, sheet.gnssPage, 1285, 0); // keyed: refused as GNSS
        EXPECT_EQ(boxes.LastText(), L"The wrong point\nwas chosen.\nPlease choose\nGNSS Point.");
        Choose(sheet, sheet.gnssPage, 1285, 1);
        EXPECT_EQ(sheet.gnssPage.Item(1141)->GetText(), L"0.012");
    });
    EXPECT_EQ(boxes.Calls().size(), 2u);
    EXPECT_EQ(record.m_name, L"KEYED");
    EXPECT_DOUBLE_EQ(record.m_local.z, 250.0);
    // 46 N 14.5 E in UTM 33N (the Krüger series: 461283.859 5094169.012), to the millimetre.
    EXPECT_NEAR(record.m_gnss.x, 461283.859, 0.002);
    EXPECT_NEAR(record.m_gnss.y, 5094169.012, 0.002);
    EXPECT_NEAR(record.m_gnss.z, 300.0, 0.001);
    EXPECT_NEAR(record.m_verticalRms, 0.025, 1e-9);
}

} // namespace

namespace {

// With the large keyboard on, a tap on a writable field of the point sheet opens the keyboard with
// its text and the field takes the keyboard's text; the GNSS page's read-only fields open none.
TEST_F(PointSheet, the_large_keyboard_serves_the_writable_fields) {
    StoreLargeKeyboard(true);
    auto centre = [](ui::Window& control) {
        const ui::Rect r = control.GetClientRect();
        return ui::Point{r.Width() / 2, r.Height() / 2};
    };
    CKLGRLoggedReference record;
    record.m_local = CKRAVGeoPos(12.5, 0, 0);
    std::vector<std::wstring> shown;
    Run(record, [&](CCalibrationPointSheet& sheet) {
        ui::ScopedModalHook keyboard([&](ui::Dialog& d) {
            shown.push_back(d.Item(IDC_KEYBOARD_EDIT)->GetText());
            d.Item(IDC_KEYBOARD_EDIT)->SetText(L"99.25");
            d.PressButton(ui::IdOk);
        });
        auto* easting = sheet.localPage.ItemAs<ui::Edit>(1139);
        ui::SimulateTap(*easting, centre(*easting));
        EXPECT_EQ(easting->GetText(), L"99.25");
        ASSERT_TRUE(sheet.SetActivePage(1));
        auto* rms = sheet.gnssPage.ItemAs<ui::Edit>(1141);
        ui::SimulateTap(*rms, centre(*rms));
    });
    EXPECT_EQ(shown, (std::vector<std::wstring>{L"12.5"}));
    EXPECT_DOUBLE_EQ(record.m_local.x, 99.25);
}

} // namespace
