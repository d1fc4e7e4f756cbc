/*
 * Drives the coordinate system dialog by its combo boxes and checks the JobCoordSystem it leaves
 * behind. The fixture puts a small predefined list under a temporary root before each test, and
 * the dialog offers its entries. Run shows the dialog modally and a hook runs the test's script
 * inside DoModal, so expectations on the boxes belong in the script and those on the finished
 * record come after Run has returned. Scripts pick group, datum and projection in that order,
 * because a choice can refill the boxes after it.
 */
#include "app/coordsys/coordinate_system_dlg.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "app/coordsys/coordsys_resources.h"
#include "app/coordsys/projection_templates.h"
#include "app/coordsys/system_names.h"
#include "coordinates/objects/tulm.h"
#include "coordinates/transform/engine/coordinate_system.h"
#include "platform/files/tests/temp_root.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/modal_hooks.h"
#include "platform/ui/resources.h"

namespace {

using coordsys::BuildProjectionTemplate;
using coordsys::ReplaceAll;

// A transverse Mercator system in the form of the delivered list.
std::wstring Utm(const std::wstring& name, int centralMeridian) {
    // The edits are plain text replacements on the shipped template, so each search string has to
    // repeat its wording exactly, odd spaces included. Utm(name, 9) gives that name, central
    // meridian 9, a WGS 84 datum and no false northing.
    std::wstring wkt = ReplaceAll(BuildProjectionTemplate(L"Transverse_Mercator"), L"AUSTRALIA/AGD66-ACT/AMG zone 48", name);
    wkt = ReplaceAll(wkt, L"PARAMETER[\"central_meridian\",105]",
                     L"PARAMETER[\"central_meridian\"," + std::to_wstring(centralMeridian) + L"]");
    // With a shift of seven zeros, WGS 84 input reaches the projection unmoved, which lets the
    // unit test expect the bare false easting on the meridian.
    wkt = ReplaceAll(wkt,
                     L"DATUM[\"ADG66-ACT\",SPHEROID[\"Australian National Spheroid\",6378160,298.25] ,TOWGS84[-129.193,"
                     L"-41.212,130.73,0.246,0.374,0.329,-2.955]]",
                     L"DATUM[\"WGS 84\",SPHEROID[\"WGS 84\",6378137,298.257223563] ,TOWGS84[0,0,0,0,0,0,0]]");
    return ReplaceAll(wkt, L"PARAMETER[\"false_northing\",10000000]", L"PARAMETER[\"false_northing\",0]");
}

// Changes the datum's name and nothing else: ellipsoid and shift stay those of WGS 84. The key
// starts at DATUM[, so the spheroid of the same name is untouched.
std::wstring WithDatum(std::wstring wkt, const std::wstring& datum) {
    return ReplaceAll(wkt, L"DATUM[\"WGS 84\"", L"DATUM[\"" + datum + L"\"");
}

class CoordinateSystemDlgTest : public files::testing::TempRoot {
protected:
    void SetUp() override {
        TempRoot::SetUp();
        ui::SetProgramResources(ui::ResourceModule::Embedded("rudizodiv"));
        std::filesystem::create_directories(Host("Program Files/Veltra Field"));
        // The names split at the slashes into group, datum and projection. The last entry has a
        // usable name on a definition that cannot be read, so it is listed like the others but
        // fails when it is applied.
        WriteList("Predefined.csl",
                  {Utm(L"UTM/WGS 84/UTM zone 31N", 3), Utm(L"UTM/WGS 84/UTM zone 32N", 9),
                   ReplaceAll(BuildProjectionTemplate(L"Oblique_Stereographic_RD2000"), L"VERT_DATUM[\"NAP2004\",2005]",
                              L"VERT_DATUM[\"Ellipsoid\",2002]"),
                   WithDatum(Utm(L"USA/NAD83 (HARN)/Grid H", -75), L"NAD83 (HARN)"),
                   WithDatum(Utm(L"USA/NAD83/Grid N", -81), L"NAD83"),
                   L"COMPD_CS[\"BROKEN/X/Y\",PROJCS[\"\",PROJECTION[\"Transverse_Mercator\"],nonsense]]"});
    }
    void WriteList(const char* file, const std::vector<std::wstring>& lines) {
        std::string bytes;
        // Each character is narrowed to one byte, so the lines have to be ASCII; a semicolon and a
        // line feed end each record.
        for (const auto& line : lines)
            bytes += std::string(line.begin(), line.end()) + ";\n";
        WriteHost(std::string("Program Files/Veltra Field/") + file, bytes);
    }
    // Runs the dialog; `script` acts on it, then presses OK unless it ended the run.
    int Run(JobCoordSystem& record, int distUnits, const std::function<void(CCoordinateSystemDlg&)>& script,
            bool readOnly = false) {
        CCoordinateSystemDlg dialog(record, distUnits, nullptr, readOnly);
        // The hook must be in place before DoModal. Its cast takes the dialog shown for the
        // coordinate system dialog, so a script that opens another one has to set its own hook
        // first, as the definition sheet tests do.
        ui::ScopedModalHook hook([&](ui::Dialog& shown) {
            auto& form = static_cast<CCoordinateSystemDlg&>(shown);
            script(form);
            // A script that pressed Cancel has already settled the result, so OK must not follow
            // it.
            if (!form.IsEnded())
                form.PressButton(ui::IdOk);
        });
        return dialog.DoModal();
    }
    static ui::ComboBox& Box(CCoordinateSystemDlg& dialog, int id) { return *dialog.ItemAs<ui::ComboBox>(id); }
    static std::wstring Text(CCoordinateSystemDlg& dialog, int id) {
        // No selection reads as an empty string, so a test sees a plain mismatch instead of a
        // request for entry -1.
        ui::ComboBox& box = Box(dialog, id);
        return box.GetCurSel() < 0 ? std::wstring() : box.GetLBText(box.GetCurSel());
    }
    static std::vector<std::wstring> Entries(CCoordinateSystemDlg& dialog, int id) {
        std::vector<std::wstring> texts;
        for (int i = 0; i < Box(dialog, id).GetCount(); ++i)
            texts.push_back(Box(dialog, id).GetLBText(i));
        return texts;
    }
    // Picks by the user's hand (whole text).
    static void Pick(CCoordinateSystemDlg& dialog, int id, const std::wstring& text) {
        // The search is exact because a prefix search for NAD83 could stop at NAD83 (HARN). A
        // missing entry fails here and leaves Pick, but the calling script carries on.
        const int index = Box(dialog, id).FindStringExact(-1, text);
        ASSERT_GE(index, 0) << std::string(text.begin(), text.end());
        Box(dialog, id).PickByUser(index);
    }
    static void Choose(CCoordinateSystemDlg& dialog, const std::wstring& g, const std::wstring& d,
                       const std::wstring& p) {
        Pick(dialog, IDC_CS_GROUP, g);
        Pick(dialog, IDC_CS_DATUM, d);
        Pick(dialog, IDC_CS_PROJECTION, p);
    }
    static std::wstring Name(JobCoordSystem& record) {
        return record.SystemObject() != nullptr ? record.SystemObject()->GetName() : L"";
    }
    // Unit 0 is that of the first axis, a linear unit when the horizontal system is projected, as
    // in the test that uses this.
    static const CS_Unit* LinearUnit(JobCoordSystem& record) {
        const CS_CoordinateSystem* horizontal = record.Transformation()->GetHorizontalSystem();
        return horizontal != nullptr ? horizontal->GetUnits(0) : nullptr;
    }
};

TEST_F(CoordinateSystemDlgTest, opens_on_wgs84_and_ok_applies_the_default_entry) {
    JobCoordSystem record;
    const int result = Run(record, 0, [](CCoordinateSystemDlg& dialog) {
        EXPECT_EQ(Text(dialog, IDC_CS_GROUP), L"World Geodetic System");
        EXPECT_EQ(Text(dialog, IDC_CS_DATUM), L"WGS 84");
        EXPECT_EQ(Text(dialog, IDC_CS_PROJECTION), L"Latitude/Longitude");
        EXPECT_EQ(Text(dialog, IDC_CS_VERTICAL), L"Ellipsoid");
        // World Geodetic System is not in the list file. The groups of the file follow, each once,
        // although two entries name UTM and two name USA.
        EXPECT_EQ(Entries(dialog, IDC_CS_GROUP),
                  (std::vector<std::wstring>{L"World Geodetic System", L"UTM", L"NETHERLANDS", L"USA", L"BROKEN"}));
        EXPECT_EQ(Entries(dialog, IDC_CS_VERTICAL), (std::vector<std::wstring>{L"EGM84", L"Ellipsoid", L"MN75"}));
    });
    EXPECT_EQ(result, ui::IdOk);
    EXPECT_EQ(Name(record), L"WGS 84");
    EXPECT_TRUE(record.IsGeographic());
}

TEST_F(CoordinateSystemDlgTest, choices_become_the_job_system) {
    const struct {
        std::wstring group, datum, projection;
        std::wstring name; // of the job system after OK
        int headType;
    } rows[] = {
        {L"UTM", L"WGS 84", L"UTM zone 32N", L"UTM/WGS 84/UTM zone 32N", TULM_ST_PROJECTED},
        // Only projected systems of the datum are listed: the geographic one is derived from the first.
        {L"NETHERLANDS", L"AMERSFOORT", L"Latitude/Longitude", L"NETHERLANDS/AMERSFOORT", TULM_ST_GEOGRAPHIC},
        // "NAD83" is its own datum beside "NAD83 (HARN)", and choosing it picks it.
        {L"USA", L"NAD83", L"Grid N", L"USA/NAD83/Grid N", TULM_ST_PROJECTED},
        {L"USA", L"NAD83 (HARN)", L"Grid H", L"USA/NAD83 (HARN)/Grid H", TULM_ST_PROJECTED},
    };
    for (const auto& row : rows) {
        JobCoordSystem record;
        EXPECT_EQ(Run(record, -1, [&](CCoordinateSystemDlg& dialog) {
                      Choose(dialog, row.group, row.datum, row.projection);
                  }),
                  ui::IdOk);
        EXPECT_EQ(Name(record), row.name);
        EXPECT_EQ(CS_CoordinateSystem::GetSafeSystemType(record.Transformation()->GetHorizontalSystem()), row.headType);
        // Latitude 52, longitude 5, height 10. The result is not compared, since the point lies 80
        // degrees from the meridian of Grid H; the check is that the conversion runs at all.
        double x = 0, y = 0, z = 0;
        EXPECT_TRUE(record.FromWgs84(52.0, 5.0, 10.0, x, y, z)) << std::string(row.name.begin(), row.name.end());
    }
}

TEST_F(CoordinateSystemDlgTest, utm_lists_its_systems_first_and_the_unknown_job_system_is_appended) {
    JobCoordSystem record;
    // The WKT of this system still says WGS 84 as its datum, yet the datum box is to show MYDATUM:
    // the boxes follow the parts of the system's name, not its definition.
    ASSERT_TRUE(record.SetWkt(Utm(L"LOCAL/MYDATUM/My grid", 15), false));
    Run(record, -1, [](CCoordinateSystemDlg& dialog) {
        EXPECT_EQ(Text(dialog, IDC_CS_GROUP), L"LOCAL");
        EXPECT_EQ(Text(dialog, IDC_CS_DATUM), L"MYDATUM");
        EXPECT_EQ(Text(dialog, IDC_CS_PROJECTION), L"My grid");
        Pick(dialog, IDC_CS_GROUP, L"UTM");
        // Unlike LOCAL below, UTM has no Latitude/Longitude entry on top, so picking the group
        // selects its first zone.
        EXPECT_EQ(Entries(dialog, IDC_CS_PROJECTION), (std::vector<std::wstring>{L"UTM zone 31N", L"UTM zone 32N"}));
        EXPECT_EQ(Text(dialog, IDC_CS_PROJECTION), L"UTM zone 31N");
        // Back in the group, the geographic entry comes first; the grid is chosen again.
        Pick(dialog, IDC_CS_GROUP, L"LOCAL");
        EXPECT_EQ(Text(dialog, IDC_CS_PROJECTION), L"Latitude/Longitude");
        Pick(dialog, IDC_CS_PROJECTION, L"My grid");
    });
    EXPECT_EQ(Name(record), L"LOCAL/MYDATUM/My grid");
}

// A setting of 1 gives feet and 2 US feet, while -1 and 0 both end in metres for this list, whose
// systems are written in metres.
TEST_F(CoordinateSystemDlgTest, distance_unit_setting_rewrites_the_linear_unit) {
    const struct {
        int setting;
        const wchar_t* unit;
        double metres;
    } rows[] = {{1, L"Feet", 0.3048}, {2, L"US feet", 0.30480060960122}, {-1, L"Meters", 1.0}, {0, L"Meters", 1.0}};
    for (const auto& row : rows) {
        JobCoordSystem record;
        Run(record, row.setting, [](CCoordinateSystemDlg& dialog) {
            Choose(dialog, L"UTM", L"WGS 84", L"UTM zone 31N");
        });
        ASSERT_NE(LinearUnit(record), nullptr);
        EXPECT_STREQ(LinearUnit(record)->GetName(), row.unit);
        EXPECT_EQ(LinearUnit(record)->GetIUnitsPerUnit(), row.metres);
        // The restarted transformation counts in the unit: 500000 m false easting on the meridian.
        double x = 0, y = 0, z = 0;
        ASSERT_TRUE(record.FromWgs84(0.0, 3.0, 0.0, x, y, z));
        // At latitude 0 on the meridian the easting is the false easting alone. In feet x is about
        // 1640419.948, and times 0.3048 that is 500000 again.
        EXPECT_NEAR(x * row.metres, 500000.0, 1e-6);
    }
}

// Systems from Utm() already stand on Ellipsoid, as the cancel test shows, so the EGM84 row proves
// a change and the Ellipsoid row that choosing the same again keeps it.
TEST_F(CoordinateSystemDlgTest, vertical_datum_choice_sets_name_and_type) {
    const struct {
        const wchar_t* choice;
        const wchar_t* name;
        int type;
    } rows[] = {{L"EGM84", L"EGM84", 2005}, {L"Ellipsoid", L"Ellipsoid", 2002}};
    for (const auto& row : rows) {
        JobCoordSystem record;
        Run(record, -1, [&](CCoordinateSystemDlg& dialog) {
            Choose(dialog, L"UTM", L"WGS 84", L"UTM zone 31N");
            Pick(dialog, IDC_CS_VERTICAL, row.choice);
        });
        const auto* vertical =
            dynamic_cast<const CS_VerticalCoordinateSystem*>(record.Transformation()->GetVerticalSystem());
        ASSERT_NE(vertical, nullptr);
        EXPECT_STREQ(vertical->GetVerticalDatum()->GetName(), row.name);
        EXPECT_EQ(vertical->GetVerticalDatum()->GetDatumType(), row.type);
    }
}

TEST_F(CoordinateSystemDlgTest, cancel_and_a_failed_commit_bring_the_incoming_system_back) {
    const struct {
        const wchar_t* group;
        const wchar_t* datum;
        const wchar_t* projection;
        bool cancel;
        int result;
    } rows[] = {
        {L"NETHERLANDS", L"AMERSFOORT", L"RD NAP Trans 2000", true, ui::IdCancel},
        // An entry the library cannot read: OK ends as Cancel does.
        {L"BROKEN", L"X", L"Y", false, ui::IdCancel},
    };
    for (const auto& row : rows) {
        JobCoordSystem record;
        ASSERT_TRUE(record.SetWkt(Utm(L"UTM/WGS 84/UTM zone 31N", 3), false));
        const int result = Run(record, -1, [&](CCoordinateSystemDlg& dialog) {
            Choose(dialog, row.group, row.datum, row.projection);
            Pick(dialog, IDC_CS_VERTICAL, L"EGM84");
            // In the first row the record now holds the new choice, so Cancel has to put the old
            // system back, not just skip a write. In the BROKEN row the commit fails, and the OK
            // that Run presses must return IdCancel.
            dialog.Chooser().CommitSelection(); // applied at once, as Properties... does
            if (row.cancel)
                dialog.PressButton(ui::IdCancel);
        });
        EXPECT_EQ(result, row.result);
        EXPECT_EQ(Name(record), L"UTM/WGS 84/UTM zone 31N");
        const auto* vertical =
            dynamic_cast<const CS_VerticalCoordinateSystem*>(record.Transformation()->GetVerticalSystem());
        ASSERT_NE(vertical, nullptr);
        // The script picked EGM84, so finding Ellipsoid shows that the vertical part comes back
        // along with the name.
        EXPECT_STREQ(vertical->GetVerticalDatum()->GetName(), L"Ellipsoid");
    }
}

TEST_F(CoordinateSystemDlgTest, read_only_dialog_disables_every_choice_but_properties) {
    JobCoordSystem record;
    Run(
        record, 0,
        [](CCoordinateSystemDlg& dialog) {
            for (int id : {IDC_CS_NEW, IDC_CS_GROUP, IDC_CS_PROJECTION, IDC_CS_DATUM, IDC_CS_VERTICAL})
                EXPECT_FALSE(dialog.Item(id)->IsEnabled()) << id;
            EXPECT_TRUE(dialog.Item(IDC_CS_PROPERTIES)->IsEnabled());
        },
        true);
    EXPECT_EQ(Name(record), L"WGS 84");
}

} // namespace
