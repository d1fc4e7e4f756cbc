/*
 * Checks the declination computed from a WMM coefficient file against official values and at the
 * edges: no file, no closing lines, numbers out of range, the poles. A test that needs a file or a
 * date puts it in place before it constructs the model, and makes a new model after changing
 * either. The official values come from a CSV table, filtered to the dates a calendar day can
 * express.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/receiver/position/magnetic_declination.h"
#include "app/receiver/position/tests/device_root_fixture.h"

namespace {

struct TestValue {
    double year, heightKm, latitude, longitude, declination;
};

// The official WMM2025 test values (decimal_year,height_km,lat,lon,X,Y,Z,H,F,incl,decl).
std::vector<TestValue> ReadTestValues() {
    std::vector<TestValue> rows;
    std::ifstream in(VELTRA_TEST_DATA "/wmm2025_test_values.csv");
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) {
        std::vector<double> cells;
        std::stringstream fields(line);
        std::string cell;
        while (std::getline(fields, cell, ','))
            cells.push_back(std::stod(cell));
        // Lines of another length are left out silently, and a file that cannot be opened gives no
        // rows at all; the test notices both through its count of 100.
        if (cells.size() == 11)
            rows.push_back({cells[0], cells[1], cells[2], cells[3], cells[10]});
    }
    return rows;
}

class MagneticDeclinationTest : public DeviceRootTest {};

TEST_F(MagneticDeclinationTest, official_test_values_at_their_dates) {
    InstallBesideProgram(VELTRA_TEST_DATA "/WMM.COF", L"WMM.COF");
    const std::vector<TestValue> rows = ReadTestValues();
    ASSERT_EQ(rows.size(), 100u);
    int checked = 0;
    for (const TestValue& row : rows) {
        // The model's date is year + day of year / 365: day 365 of the year before gives the whole
        // year exactly (30 December in a leap year). Half years fall between two days and are
        // not reachable exactly; they are left out.
        const int year = static_cast<int>(row.year);
        if (row.year != year)
            continue;
        const int before = year - 1;
        const bool leap = (before % 4 == 0 && before % 100 != 0) || before % 400 == 0;
        // For 2025.0 the year before is 2024, a leap year, so 30 December is its day 365 and the
        // model's date becomes 2024 + 365 / 365 = 2025.
        SetDeviceDate(before, 12, leap ? 30 : 31);
        MagneticDeclination model;
        ASSERT_TRUE(model.IsLoaded());
        ASSERT_DOUBLE_EQ(model.DecimalYear(), row.year);
        // The table has heights in kilometres and Compute takes metres: 28 becomes 28000.
        EXPECT_NEAR(model.Compute(row.latitude, row.longitude, row.heightKm * 1000.0), row.declination, 0.01)
            << row.year << " " << row.latitude << " " << row.longitude << " " << row.heightKm;
        ++checked;
    }
    // Without this count, a loop that skipped every row would pass.
    EXPECT_EQ(checked, 50);
}

TEST_F(MagneticDeclinationTest, first_of_january_counts_one_day) {
    InstallBesideProgram(VELTRA_TEST_DATA "/WMM.COF", L"WMM.COF");
    SetDeviceDate(2026, 1, 1);
    MagneticDeclination model;
    // 1 January is day 1, not day 0, so the date is already 1/365 past the whole year.
    EXPECT_DOUBLE_EQ(model.DecimalYear(), 2026 + 1.0 / 365);
}

TEST_F(MagneticDeclinationTest, missing_model_gives_zero_everywhere) {
    MagneticDeclination model;
    EXPECT_FALSE(model.IsLoaded());
    EXPECT_EQ(model.Compute(45, 10, 0), 0.0);
    EXPECT_EQ(model.Compute(-80, 120, 1000), 0.0);
}

TEST_F(MagneticDeclinationTest, file_without_end_line_loads_all_rows) {
    // The same coefficients without the two closing "9999" lines.
    std::ifstream in(VELTRA_TEST_DATA "/WMM.COF");
    std::ofstream out(HostPath(files::BesideProgram(L"WMM.COF")));
    std::string line;
    // rfind from position 0 can match at the start of the line and nowhere else, so the condition
    // is a starts-with test.
    while (std::getline(in, line))
        if (line.rfind("9999", 0) != 0)
            out << line << "\n";
    out.close();
    SetDeviceDate(2024, 12, 30);
    MagneticDeclination model;
    ASSERT_TRUE(model.IsLoaded());
    // First official row of 2025.0.
    EXPECT_NEAR(model.Compute(89, -121, 28000), -99.77, 0.01);
}

TEST_F(MagneticDeclinationTest, numbers_beyond_the_doubles_give_a_finite_declination) {
    // A coefficient beyond the doubles is skipped; one so large that the field sums overflow, or an
    // epoch that far, gives no correction rather than NaN.
    const char* cases[][2] = {
        {"    2025.0            WMM-2025        11/13/2024", "  1  0  -29e351.8       0.0       12.0        0.0"},
        {"    2025.0            WMM-2025        11/13/2024", "  1  0  -1e308       1e308       1e308        0.0"},
        {"    1e308            WMM-2025        11/13/2024", "  1  0  -29351.8       0.0       12.0        0.0"},
    };
    SetDeviceDate(2024, 12, 30);
    for (const auto& c : cases) {
        // The unnamed stream closes at the end of the statement, so the file is complete before
        // the model is constructed; the next case overwrites it.
        std::ofstream(HostPath(files::BesideProgram(L"WMM.COF"))) << c[0] << "\n" << c[1] << "\n";
        MagneticDeclination model;
        // A model counts as loaded even in the first case, where the one coefficient row is
        // skipped.
        ASSERT_TRUE(model.IsLoaded()) << c[1];
        for (double latitude : {90.0, 46.5, 0.0}) {
            const double declination = model.Compute(latitude, 14.5, 300);
            EXPECT_TRUE(std::isfinite(declination) && std::fabs(declination) <= 180.0) << c[1] << " " << latitude;
        }
    }
}

TEST_F(MagneticDeclinationTest, geographic_pole_gives_finite_declination) {
    InstallBesideProgram(VELTRA_TEST_DATA "/WMM.COF", L"WMM.COF");
    SetDeviceDate(2024, 12, 30);
    MagneticDeclination model;
    for (double latitude : {90.0, -90.0}) {
        const double declination = model.Compute(latitude, 30, 0);
        EXPECT_TRUE(std::isfinite(declination)) << latitude;
        // LastElements belongs to the Compute call just made. A horizontal field this strong shows
        // that the finite angle came from the coefficients and is not the plain zero of a model
        // without a file.
        EXPECT_GT(model.LastElements().horizontalIntensity, 1000.0);
    }
}

} // namespace
