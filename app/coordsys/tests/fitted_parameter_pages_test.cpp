// The correction pages of the calibration sheet and their read-only twins: what they show on
// entry in each case, what they build on leaving, and the units they show in.
#include "app/coordsys/calibration_sheet.h"
#include "app/coordsys/coord_system_page.h"
#include "app/coordsys/coordsys_resources.h"
#include "app/coordsys/definition_sheet.h"
#include "app/coordsys/tests/calibration_fixture.h"
#include "app/forms/tests/page_picture.h"
#include "app/receiver/position/job_coord_system.h"
#include "coordinates/objects/fitted_coordinate_systems.h"
#include "platform/ui/edit.h"
#include "platform/ui/modal_hooks.h"

#include <gtest/gtest.h>

namespace {

using namespace calibration_testing;

// Control ids. The calibration pages and their read-only twins use the same ones, the first two on
// the horizontal page and the last on the vertical page.
constexpr int kE0 = 1135, kRotation = 1052, kHeightOffset = 1272;

// Run drives a sheet from inside its own modal loop, since the pages are filled and read while the
// sheet is shown. The plain UTM 33 system in job has no fitted parts, so it serves both as a base
// to fit over and as the case with nothing to load.
class CorrectionPages : public Forms {
protected:
    // Runs the sheet on its horizontal page (or vertical with `page` 2), `script` then ends it.
    void Run(CCalibrationSheet& sheet, int page, const std::function<void()>& script) {
        // The hook must exist before DoModal, which would otherwise have nothing to operate the
        // sheet. A failed ASSERT leaves only the function it stands in, so a script that breaks
        // off still returns here and the sheet is closed.
        ui::ScopedModalHook hook([&](ui::Dialog&) {
            ASSERT_TRUE(sheet.SetActivePage(page));
            script();
            // A script may already have pressed OK or Cancel; a second press on an ended sheet is
            // avoided.
            if (!sheet.IsEnded())
                sheet.PressButton(ui::IdOk);
        });
        sheet.DoModal();
    }
    std::wstring job = Compound(Utm33());
};

TEST_F(CorrectionPages, show_the_fitted_parameters_in_the_systems_unit) {
    // E0 = 1000 m over a base in US survey feet, a rotation of 0.0001 rad.
    const std::wstring fitted =
        FittedWkt(Compound(Utm33(kUsFoot)), 1000.0, 0, 1.0000123456789, 0, 0, 0.0001, 2.5, 0, 0, 0.8, 0.25);
    ASSERT_FALSE(fitted.empty());
    CCalibrationParametersPage horizontal;
    ASSERT_EQ(horizontal.LoadFromWkt(fitted), 1);
    // The unit comes from the projected base system: one US survey foot is 1200/3937 m, about
    // 0.3048006 m.
    EXPECT_NEAR(horizontal.metresPerUnit, 1200.0 / 3937.0, 1e-15);
    // The values are held as rounded for display, not at full precision: 1000 m / 0.3048006 =
    // 3280.8333 feet with four decimals, the scale keeps eleven, and 0.0001 rad becomes
    // 0.005729578 degrees with nine.
    EXPECT_DOUBLE_EQ(horizontal.values[CCalibrationParametersPage::E0], 3280.8333);
    EXPECT_DOUBLE_EQ(horizontal.values[CCalibrationParametersPage::K], 1.00001234568);
    EXPECT_DOUBLE_EQ(horizontal.values[CCalibrationParametersPage::Rotation], 0.005729578);
    CCalibrationVerParametersPage vertical;
    ASSERT_EQ(vertical.LoadFromWkt(fitted), 1);
    // The height offset stays in metres although the base system is in feet. The latitude origin
    // is converted from radians: 0.8 rad is 45.8366236105 degrees.
    EXPECT_DOUBLE_EQ(vertical.values[CCalibrationVerParametersPage::HeightOffset], 2.5);
    EXPECT_DOUBLE_EQ(vertical.values[CCalibrationVerParametersPage::LatitudeOrigin], 45.8366236105);
    // A system without fitted parts loads nothing.
    EXPECT_EQ(horizontal.LoadFromWkt(job), 0);
    EXPECT_EQ(vertical.LoadFromWkt(L"not a system"), 0);
    // A failed load leaves the earlier values in place, so the page still holds the first system's
    // easting.
    EXPECT_DOUBLE_EQ(horizontal.values[CCalibrationParametersPage::E0], 3280.8333);

    CCalibrationSheet sheet(L"\\Jobs\\site.csv", fitted, job, L"Calibration");
    Run(sheet, 1, [&] {
        EXPECT_EQ(sheet.horizontalPage.Item(kRotation)->GetText(), L"0.005729578");
        EXPECT_EQ(sheet.horizontalPage.Item(kE0)->GetText(), L"3280.8333");
        EXPECT_TRUE(TakePicture(sheet, "calibration_hor_correction.png"));
        ASSERT_TRUE(sheet.SetActivePage(2));
        EXPECT_TRUE(TakePicture(sheet, "calibration_ver_correction.png"));
    });
}

TEST_F(CorrectionPages, entry_shows_the_fit_the_identity_or_the_jobs_system_and_decides_manual_entry) {
    // The two fits carry different numbers so that the displayed value reveals its source: 10 and
    // 1.5 come from the job, 30 and 2.5 from the result, and zeros from the identity.
    const std::wstring jobFitted = FittedWkt(job, 10, 20, 1, 0, 0, 0, 1.5);
    const std::wstring madeFit = FittedWkt(job, 30, 40, 1, 0, 0, 0, 2.5);
    const struct {
        const wchar_t* what;
        std::wstring jobWkt, result;
        bool points;
        bool manual;
        double e0, dh;
    } rows[] = {
        {L"a fit and points: read-only fit", job, madeFit, true, false, 30, 2.5},
        {L"a fit without points: typed over it", job, madeFit, false, true, 30, 2.5},
        {L"points but no fit: read-only identity", jobFitted, L"", true, false, 0, 0},
        {L"nothing: the job's fitted system to edit", jobFitted, L"", false, true, 10, 1.5},
        {L"nothing on a plain job: the identity to edit", job, L"", false, true, 0, 0},
    };
    int n = 0;
    for (const auto& row : rows) {
        // A job of its own each: a sheet keeps its points in the job's list file.
        CCalibrationSheet sheet(L"\\Jobs\\entry" + std::to_wstring(++n) + L".csv", row.jobWkt, job, L"Calibration");
        if (row.points)
            sheet.Points().Add(new CKLGRLoggedReference);
        sheet.resultWkt = row.result;
        for (int page = 1; page <= 2; ++page) {
            // The cast gives both branches the common base type, without which the conditional
            // could not bind either page to one reference.
            CCalibrationCorrectionPage& shown =
                page == 1 ? static_cast<CCalibrationCorrectionPage&>(sheet.horizontalPage) : sheet.verticalPage;
            ui::ScopedModalHook hook([&](ui::Dialog&) {
                // Leaving the points page fits again and empties the result: the case's result
                // is put back before the page is entered once more.
                ASSERT_TRUE(sheet.SetActivePage(page));
                sheet.resultWkt = row.result;
                // The page was first entered before the case's result was put back, so entry is
                // repeated by a direct call to make it read the sheet again.
                shown.OnSetActive();
                EXPECT_EQ(shown.manualEntry, row.manual) << row.what;
                const int edit = page == 1 ? kE0 : kHeightOffset;
                EXPECT_EQ(shown.ItemAs<ui::Edit>(edit)->IsReadOnly(), !row.manual) << row.what;
                // Slot 0 is the easting shift on the horizontal page and the height offset on the
                // vertical page, matching the edit chosen above.
                EXPECT_DOUBLE_EQ(shown.values[0], page == 1 ? row.e0 : row.dh) << row.what;
                sheet.PressButton(ui::IdCancel);
            });
            sheet.DoModal();
        }
    }
}

TEST_F(CorrectionPages, typed_parameters_build_the_fitted_system_and_identity_values_build_nothing) {
    CCalibrationSheet sheet(L"\\Jobs\\site.csv", Compound(Utm33(kUsFoot)), job, L"Calibration");
    Run(sheet, 1, [&] {
        CCalibrationParametersPage& page = sheet.horizontalPage;
        // With neither points nor a result the page opens for typing, which the steps below rely
        // on.
        ASSERT_TRUE(page.manualEntry);
        // The identity builds nothing.
        ASSERT_TRUE(sheet.SetActivePage(2));
        EXPECT_TRUE(sheet.resultWkt.empty());
        ASSERT_TRUE(sheet.SetActivePage(1));
        // No fit exists yet, so 100 is taken as metres; 90 is in degrees. Nothing is built until
        // the page is left, which is what the switch to page 2 does.
        page.Item(kE0)->SetText(L"100");
        page.Item(kRotation)->SetText(L"90");
        ASSERT_TRUE(sheet.SetActivePage(2));
        ASSERT_FALSE(sheet.resultWkt.empty());
        // The vertical page starts from that result; its own values join it.
        sheet.verticalPage.Item(kHeightOffset)->SetText(L"1.25");
        // Leaving page 2 adds the height offset to the result. Page 1 now shows the easting in
        // feet, 328.0833, and OK converts it back to about 99.99999 m. That rounding is why the
        // easting check below allows 1e-4.
        ASSERT_TRUE(sheet.SetActivePage(1));
        sheet.PressButton(ui::IdOk);
    });
    CTULMCoordinateSystemFactory factory;
    // dynamic_cast of a null pointer gives null, so a result that does not parse is caught by the
    // assertion before its head and tail are used.
    const auto* fitted =
        dynamic_cast<const CS_CompoundCoordinateSystem*>(factory.CreateFromWKT(sheet.resultWkt.c_str()));
    ASSERT_NE(fitted, nullptr);
    const auto* head = dynamic_cast<const CTULMFittedHorizontalCoordinateSystem*>(fitted->GetHeadCS());
    const auto* tail = dynamic_cast<const CTULMFittedVerticalCoordinateSystem*>(fitted->GetTailCS());
    ASSERT_NE(head, nullptr);
    ASSERT_NE(tail, nullptr);
    // m was 1 until the fit gave the unit; shown again in feet and taken back, 100 m stays 100 m.
    EXPECT_NEAR(head->GetE0(), 100.0, 1e-4);
    // The typed 90 degrees are stored in radians, as pi/2.
    EXPECT_NEAR(head->GetBeta(), 1.5707963267948966, 1e-12);
    EXPECT_DOUBLE_EQ(head->GetK(), 1.0);
    EXPECT_DOUBLE_EQ(tail->GetdH(), 1.25);
    // The fit wraps the projected system and keeps it as its base rather than replacing it.
    EXPECT_EQ(head->GetBaseCoordinateSystem()->GetObjectType(), TULM_PROJECTED_CS);

    // Leaving in manual entry with identity values keeps a result made earlier.
    CCalibrationSheet again(L"\\Jobs\\site.csv", job, job, L"Calibration");
    const std::wstring earlier = FittedWkt(job, 5, 5, 1, 0, 0, 0);
    Run(again, 1, [&] {
        // The result is set after page 1 was entered, so the page has not read it and the edits do
        // not show its shifts of 5.
        again.resultWkt = earlier;
        again.horizontalPage.manualEntry = true;
        // Zero in these five fields, which include kE0 and kRotation, and one in 1019 make up the
        // identity.
        for (int id : {1135, 1136, 1137, 1050, 1052})
            again.horizontalPage.Item(id)->SetText(L"0");
        again.horizontalPage.Item(1019)->SetText(L"1");
        ASSERT_TRUE(again.SetActivePage(2));
        again.PressButton(ui::IdCancel);
    });
    EXPECT_EQ(again.resultWkt, earlier);
}

TEST_F(CorrectionPages, the_definition_sheets_twins_show_a_system_read_only) {
    CTULMCoordinateSystemFactory factory;
    const auto* fitted = dynamic_cast<const CS_CompoundCoordinateSystem*>(factory.CreateFromWKT(
        FittedWkt(Compound(Utm33(kUsFoot)), 1000, 0, 1, 0, 0, 0.0001, 0.3048006096012192).c_str()));
    ASSERT_NE(fitted, nullptr);
    ui::PropertySheet sheet(L"Properties");
    CCSFittedHorParametersPage horizontal;
    CCSFittedVerParametersPage vertical;
    horizontal.system = dynamic_cast<const CTULMFittedHorizontalCoordinateSystem*>(fitted->GetHeadCS());
    vertical.system = dynamic_cast<const CTULMFittedVerticalCoordinateSystem*>(fitted->GetTailCS());
    // Unlike the calibration page, the vertical twin follows this unit: an offset of 0.3048006096
    // m divided by 1200/3937 shows as 1. Both fields have to be set before the sheet runs.
    horizontal.metresPerUnit = vertical.metresPerUnit = 1200.0 / 3937.0;
    sheet.AddPage(horizontal);
    sheet.AddPage(vertical);
    ui::ScopedModalHook hook([&](ui::Dialog&) {
        EXPECT_EQ(horizontal.Item(kE0)->GetText(), L"3280.8333");
        EXPECT_TRUE(horizontal.ItemAs<ui::Edit>(kRotation)->IsReadOnly());
        // Pages are numbered in the order they were added, so 1 is the vertical page.
        ASSERT_TRUE(sheet.SetActivePage(1));
        EXPECT_EQ(vertical.Item(kHeightOffset)->GetText(), L"1");
        EXPECT_TRUE(vertical.ItemAs<ui::Edit>(kHeightOffset)->IsReadOnly());
        sheet.PressButton(ui::IdOk);
    });
    sheet.DoModal();
}

} // namespace

namespace {

using namespace calibration_testing;

TEST_F(CorrectionPages, a_localised_job_shows_its_fitted_parameters_on_four_tabs) {
    JobCoordSystem record;
    ASSERT_TRUE(
        record.SetWkt(FittedWkt(Compound(Utm33(kUsFoot)), 1000, 0, 1, 0, 0, 0.0001, 0.3048006096012192), false));
    ui::PropertySheet jobSheet(L"Properties");
    CCoordSystemPage page;
    page.SetRecord(record);
    page.SetReadOnly(true);
    jobSheet.AddPage(page);
    // Stays 0 if the definition sheet never opens, so the check at the end also proves that the
    // hook reached it.
    int tabs = 0;
    // The hook runs for two nested dialogs. The job sheet comes first and fails the cast, so it
    // presses the properties button; that opens the definition sheet, for which the hook is
    // entered again while PressButton is still running. Cancelling the inner sheet returns control
    // here, and the job sheet is then cancelled too.
    ui::ScopedModalHook hook([&](ui::Dialog& shown) {
        if (auto* definition = dynamic_cast<CSheetSystemData*>(&shown)) {
            tabs = definition->GetPageCount();
            ASSERT_TRUE(definition->SetActivePage(2));
            EXPECT_EQ(definition->fittedHorizontalPage.Item(kE0)->GetText(), L"3280.8333");
            ASSERT_TRUE(definition->SetActivePage(3));
            // The horizontal tab shows feet but this one keeps metres, so 0.3048006 m appears as
            // 0.3048 and not as 1.
            EXPECT_EQ(definition->fittedVerticalPage.Item(kHeightOffset)->GetText(), L"0.3048"); // metres
            definition->PressButton(ui::IdCancel);
            return;
        }
        page.PressButton(IDC_CS_PROPERTIES);
        jobSheet.PressButton(ui::IdCancel);
    });
    jobSheet.DoModal();
    EXPECT_EQ(tabs, 4);
}

} // namespace
