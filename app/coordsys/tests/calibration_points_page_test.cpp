// The points page: residuals against the fit numpy made of the localisation's control points,
// the use flags as state images, the cases that fit nothing, Add, Modify and Remove, and the
// calibration point list the sheet keeps.
#include "app/coordsys/calibration_point_list.h"
#include "app/coordsys/calibration_point_sheet.h"
#include "app/coordsys/calibration_sheet.h"
#include "app/coordsys/tests/calibration_fixture.h"
#include "app/forms/tests/page_picture.h"
#include "coordinates/transform/engine/coordinate_system.h"
#include "platform/files/file_modes.h"
#include "platform/ui/modal_hooks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

namespace {

using namespace calibration_testing;

struct ControlPoint {
    std::wstring name;
    CKRAVGeoPos wgs, local;
    double horizontal, vertical; // numpy's residuals
};

// The localisation's peer data (localisation/tests/data/make_control_points.py).
std::vector<ControlPoint> ControlPoints() {
    std::ifstream file(std::string(VELTRA_SOURCE_ROOT) + "/app/coordsys/localisation/tests/data/control_points.txt");
    std::vector<ControlPoint> points;
    std::string line, kind, name;
    while (std::getline(file, line)) {
        std::istringstream in(line);
        in >> kind;
        if (kind != "point")
            continue;
        ControlPoint p;
        double skip;
        in >> name >> p.wgs.x >> p.wgs.y >> p.wgs.z >> p.local.x >> p.local.y >> p.local.z >> skip >> skip >> skip >>
            p.horizontal >> p.vertical;
        p.name.assign(name.begin(), name.end());
        points.push_back(p);
    }
    return points;
}

const std::wstring kBase = Compound(Utm33());

// The point with its GNSS position in the base system, as the pages keep it.
CKLGRLoggedReference* InBase(const ControlPoint& p, int use) {
    CTULMCoordinateSystemFactory factory;
    CKRAVCoordinateSystem transformation;
    transformation.StartTransfo(factory.CreateFromWKT(kBase.c_str()));
    CKRAVGeoPos wgs = p.wgs;
    CKRAVGeoPosTrans base;
    EXPECT_NE(transformation.TransFromLGWGS84(wgs, base), 0);
    transformation.StopTransfo();
    auto* point = new CKLGRLoggedReference;
    point->m_name = p.name;
    point->m_use = use;
    point->m_local = p.local;
    point->m_gnss = CKRAVGeoPos(base.x, base.y, base.z);
    return point;
}

class PointsPage : public Forms {
protected:
    // Runs the sheet on the points page; `script` works on it, then Cancel unless it ended the run.
    void Run(CCalibrationSheet& sheet, const std::function<void(CCalibrationPointsPage&)>& script) {
        sheet.pointsPage.document = &document;
        ui::ScopedModalHook hook([&](ui::Dialog& shown) {
            if (&shown != &sheet)
                return;
            script(sheet.pointsPage);
            if (!sheet.IsEnded())
                sheet.PressButton(ui::IdCancel);
        });
        sheet.DoModal();
    }
    FakeDocument document;
    const std::wstring jobPath = L"\\Jobs\\site.csv";
};

TEST_F(PointsPage, residuals_are_numpys_to_their_five_decimals) {
    const std::vector<ControlPoint> control = ControlPoints();
    ASSERT_EQ(control.size(), 8u);
    CCalibrationSheet sheet(jobPath, kBase, kBase, L"Calibration");
    for (const ControlPoint& p : control)
        sheet.Points().Add(InBase(p, CKLGRLoggedReference::UseBoth));
    Run(sheet, [&](CCalibrationPointsPage& page) {
        page.Recompute();
        page.RefillList();
        ASSERT_FALSE(sheet.resultWkt.empty());
        for (int i = 0; i < 8; ++i) {
            const auto at = static_cast<std::size_t>(i);
            EXPECT_NEAR(sheet.Points()[i]->m_horizontalResidual, control[at].horizontal, 5e-6) << i;
            EXPECT_NEAR(sheet.Points()[i]->m_verticalResidual, control[at].vertical, 5e-6) << i;
            EXPECT_NEAR(std::stod(page.List().GetItemText(i, 1)), control[at].horizontal, 5e-6) << i;
            EXPECT_EQ(page.List().GetItemText(i, 2).size(), 8u) << "%8.5lf";
            EXPECT_EQ(page.List().GetItemStateImage(i), 4);
        }
        // The four uses side by side for the picture: rows 2 to 4 tapped on to none, vertical and
        // horizontal.
        for (int row = 1; row <= 3; ++row)
            for (int tap = 0; tap < row; ++tap)
                page.List().ClickStateImageByUser(row);
        EXPECT_EQ(sheet.Points()[3]->m_use, CKLGRLoggedReference::UseHorizontal);
        EXPECT_TRUE(TakePicture(sheet, "calibration_points_page.png"));
    });
    EXPECT_NE(sheet.resultWkt.find(L"Fitted"), std::wstring::npos);
}

// Height points on a track fix no gradients: the page says the fit is a shift, and shows the
// shift's residuals numpy gives (localisation/tests/data/make_vertical_cases.py); spread points
// are fitted without the note.
TEST_F(PointsPage, height_points_on_a_line_are_told_and_show_the_shifts_residuals) {
    std::ifstream file(std::string(VELTRA_SOURCE_ROOT) + "/app/coordsys/localisation/tests/data/vertical_cases.txt");
    std::string line;
    int n = 0;
    while (std::getline(file, line)) {
        if (line.rfind("case ", 0) != 0)
            continue;
        std::istringstream head(line.substr(line.find('|') + 1));
        int fixed = 0, count = 0;
        double skip;
        head >> fixed >> skip >> skip >> skip >> skip >> skip >> skip >> count;
        CCalibrationSheet sheet(L"\\Jobs\\line" + std::to_wstring(++n) + L".csv", kBase, kBase, L"Calibration");
        std::vector<double> residuals;
        for (int i = 0; i < count && std::getline(file, line); ++i) {
            std::istringstream row(line);
            ControlPoint p{L"P" + std::to_wstring(i), {}, {}, 0.0, 0.0};
            row >> p.wgs.x >> p.wgs.y >> p.wgs.z >> p.local.z >> p.vertical;
            residuals.push_back(p.vertical);
            sheet.Points().Add(InBase(p, CKLGRLoggedReference::UseVertical));
        }
        Run(sheet, [&](CCalibrationPointsPage& page) {
            page.Recompute();
            page.RefillList();
            ASSERT_FALSE(sheet.resultWkt.empty()) << n;
            const ui::Control* note = page.Item(CCalibrationPointsPage::kFitNoteId);
            ASSERT_NE(note, nullptr);
            EXPECT_EQ(note->GetText().empty(), fixed == 1) << n;
            for (int i = 0; i < count; ++i)
                EXPECT_NEAR(std::stod(page.List().GetItemText(i, 2)), residuals[static_cast<std::size_t>(i)], 6e-6)
                    << n << " point " << i;
            if (n == 1) {
                EXPECT_TRUE(TakePicture(sheet, "calibration_points_on_a_line.png"));
            }
        });
    }
    EXPECT_EQ(n, 6);
}

TEST_F(PointsPage, use_flags_decide_the_columns_and_cases_without_a_fit_leave_no_result) {
    const std::vector<ControlPoint> control = ControlPoints();
    const struct {
        const char* what;
        std::vector<int> uses;
        bool fitted;
    } rows[] = {
        {"all out of use", std::vector<int>(8, 0), false},
        {"vertical only on the first", {1, 3, 3, 3, 3, 3, 3, 3}, true},
        {"horizontal only", {2, 2, 2, 2, 2, 2, 2, 2}, true},
    };
    int n = 0;
    for (const auto& row : rows) {
        // A job of its own each: a sheet keeps its points in the job's list file.
        CCalibrationSheet sheet(L"\\Jobs\\uses" + std::to_wstring(++n) + L".csv", kBase, kBase, L"Calibration");
        for (std::size_t i = 0; i < control.size(); ++i)
            sheet.Points().Add(InBase(control[i], row.uses[i]));
        sheet.Points()[0]->m_horizontalResidual = 0.5; // from an earlier fit
        Run(sheet, [&](CCalibrationPointsPage& page) {
            ASSERT_TRUE(sheet.SetActivePage(1)); // leaving the page fits again
            EXPECT_EQ(sheet.resultWkt.empty(), !row.fitted) << row.what;
            for (int i = 0; i < 8; ++i) {
                const int use = row.uses[static_cast<std::size_t>(i)];
                EXPECT_EQ(page.List().GetItemText(i, 1).empty(), !row.fitted || use < 2) << row.what << i;
                EXPECT_EQ(page.List().GetItemText(i, 2).empty(), !row.fitted || use % 2 == 0) << row.what << i;
                if (!row.fitted) {
                    EXPECT_EQ(sheet.Points()[i]->m_horizontalResidual, -1.0);
                }
            }
        });
    }
    // Seventeen horizontal points are more than the fit takes: no result, every residual -1.
    CCalibrationSheet many(L"\\Jobs\\many.csv", kBase, kBase, L"Calibration");
    for (int i = 0; i < 17; ++i)
        many.Points().Add(InBase(control[static_cast<std::size_t>(i % 8)], 2));
    Run(many, [&](CCalibrationPointsPage& page) {
        page.Recompute();
        EXPECT_TRUE(many.resultWkt.empty());
        for (int i = 0; i < 17; ++i)
            EXPECT_EQ(many.Points()[i]->m_horizontalResidual, -1.0);
    });
}

TEST_F(PointsPage, a_tap_on_the_state_image_moves_the_use_on_and_fits_again) {
    const std::vector<ControlPoint> control = ControlPoints();
    CCalibrationSheet sheet(jobPath, kBase, kBase, L"Calibration");
    for (int i = 0; i < 3; ++i)
        sheet.Points().Add(InBase(control[static_cast<std::size_t>(i)], 0));
    Run(sheet, [&](CCalibrationPointsPage& page) {
        EXPECT_TRUE(sheet.resultWkt.empty());
        // Two taps on each row: none -> vertical -> horizontal.
        for (int i = 0; i < 3; ++i) {
            page.List().ClickStateImageByUser(i);
            page.List().ClickStateImageByUser(i);
        }
        EXPECT_EQ(sheet.Points()[2]->m_use, CKLGRLoggedReference::UseHorizontal);
        EXPECT_FALSE(sheet.resultWkt.empty());
        EXPECT_FALSE(page.List().GetItemText(0, 1).empty());
        EXPECT_TRUE(page.List().GetItemText(0, 2).empty());
        // Two points fit a similarity exactly: the residual shows as zero.
        page.List().ClickStateImageByUser(2);
        page.List().ClickStateImageByUser(2);
        page.List().ClickStateImageByUser(2); // horizontal -> both -> none -> vertical
        EXPECT_EQ(sheet.Points()[2]->m_use, CKLGRLoggedReference::UseVertical);
        EXPECT_EQ(page.List().GetItemText(0, 1), L" 0.00000");
    });
}

TEST_F(PointsPage, add_modify_and_remove_go_through_the_point_sheet_and_the_list_file) {
    document.last[0] = 100, document.last[1] = 200, document.last[2] = 3; // no fix
    {
        CCalibrationSheet sheet(jobPath, kBase, kBase, L"Calibration");
        Run(sheet, [&](CCalibrationPointsPage& page) {
            int sheets = 0;
            ui::ScopedModalHook point([&](ui::Dialog& shown) {
                auto* pointSheet = dynamic_cast<CCalibrationPointSheet*>(&shown);
                ASSERT_NE(pointSheet, nullptr);
                EXPECT_EQ(page.OpenPointSheet(), pointSheet);
                EXPECT_EQ(pointSheet->Caption(), L"Calibration Point");
                ++sheets;
                pointSheet->localPage.Item(1138)->SetText(L"P" + std::to_wstring(sheets));
                // The fifth (an Add) and the seventh (the Modify) are cancelled after a change.
                pointSheet->PressButton(sheets == 5 || sheets == 7 ? ui::IdCancel : ui::IdOk);
            });
            for (int i = 0; i < 6; ++i)
                page.PressButton(1015);
            ASSERT_EQ(sheet.Points().GetSize(), 5);
            const CKLGRLoggedReference& first = *sheet.Points()[0];
            EXPECT_EQ(first.m_use, 3);
            EXPECT_DOUBLE_EQ(first.m_gnss.x, 100.0);
            EXPECT_DOUBLE_EQ(first.m_local.y, 200.0);
            EXPECT_EQ(page.List().GetItemText(4, 0), L"P6");
            // Modify... cancelled leaves the record as it was.
            page.List().SetSelected(1);
            page.PressButton(1134);
            EXPECT_EQ(sheet.Points()[1]->m_name, L"P2");
            // Rows 2 and 5 (indexes 1 and 4) selected and removed.
            page.List().SetSelected(1);
            page.List().SetSelected(4);
            page.PressButton(1023);
            ASSERT_EQ(sheet.Points().GetSize(), 3);
            EXPECT_EQ(sheet.Points()[0]->m_name, L"P1");
            EXPECT_EQ(sheet.Points()[1]->m_name, L"P3");
            EXPECT_EQ(sheet.Points()[2]->m_name, L"P4");
            EXPECT_EQ(page.List().GetItemCount(), 3);
        });
        // Cancelled, yet the list is written when the sheet goes.
    }
    CKLGRLoggedReferenceArray saved;
    ASSERT_TRUE(ReadCalibrationPointList(L"\\Jobs\\site.cpl", saved));
    ASSERT_EQ(saved.GetSize(), 3);
    EXPECT_EQ(saved[2]->m_name, L"P4");
    // The next sheet starts from it.
    CCalibrationSheet again(jobPath, kBase, kBase, L"Calibration");
    EXPECT_EQ(again.Points().GetSize(), 3);
    EXPECT_EQ(again.PointListPath(), L"\\Jobs\\site.cpl");
}

} // namespace
