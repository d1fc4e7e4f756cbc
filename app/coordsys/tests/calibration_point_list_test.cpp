// The calibration point list: its path, its line format with minimum widths, lines the program
// never writes, and the rounding every calibration form shows numbers with.
#include "app/coordsys/calibration_point_list.h"
#include "app/coordsys/round_to_decimals.h"

#include "platform/files/file_modes.h"
#include "platform/files/file_ops.h"
#include "platform/files/tests/temp_root.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The arguments do not follow the order of a written line: there the two residuals stand between
// the local and the GNSS position.
CKLGRLoggedReference* Point(const std::wstring& name, int use, CKRAVGeoPos local, CKRAVGeoPos gnss, double hr,
                            double vr, double hrms, double vrms) {
    auto* p = new CKLGRLoggedReference;
    p->m_name = name;
    p->m_use = use;
    p->m_local = local;
    p->m_gnss = gnss;
    p->m_horizontalResidual = hr;
    p->m_verticalResidual = vr;
    p->m_horizontalRms = hrms;
    p->m_verticalRms = vrms;
    return p;
}

// Only the last dot counts, so "site.old.csv" keeps its "old". Without a dot nothing of the name
// remains and the result is just "cpl"; with a trailing dot the extension is simply added.
TEST(CalibrationPointList, path_is_cut_after_the_last_dot) {
    const struct {
        const wchar_t* job;
        const wchar_t* list;
    } rows[] = {{L"\\My Documents\\Job1.csv", L"\\My Documents\\Job1.cpl"},
                {L"\\Jobs\\site.old.csv", L"\\Jobs\\site.old.cpl"},
                {L"noextension", L"cpl"},
                {L"\\Jobs\\trailing.", L"\\Jobs\\trailing.cpl"}};
    for (const auto& row : rows)
        EXPECT_EQ(CalibrationPointListPath(row.job), row.list) << row.job;
}

// Behind the separating space, eastings and northings are padded to 13 characters, heights and
// residuals to 8 and RMS values to 6. Positions and RMS values have three decimals, residuals
// five. These are minimum widths, so longer numbers push the rest of the line along.
TEST(CalibrationPointList, lines_keep_minimum_widths_and_read_back_rounded) {
    CKLGRLoggedReferenceArray points;
    points.Add(Point(L"P1", 3, {1000.0, 2000.0, 3.0}, {1234567.1234, 5432109.8765, 301.25}, 0.0, -1.0, 0.012, 0.5));
    // The comma in the name gives this line twelve commas instead of eleven, so the fields can
    // only be told apart by counting from the end. The residual 0.000004 is below the fifth
    // decimal and is written as zero.
    points.Add(Point(L"Gate, north", 1, {-1.5, 2.25, -3.125}, {1.0, 2.0, 3.0}, 0.123456, 0.000004, 1.0, 2.0));
    const std::string text = FormatCalibrationPointList(points);
    EXPECT_EQ(
        text,
        "P1, 3,      1000.000,      2000.000,    3.000,  0.00000, -1.00000,   1234567.123,   5432109.877,  301.250,  "
        "0.012,  0.500\n"
        "Gate, north, 1,        -1.500,         2.250,   -3.125,  0.12346,  0.00000,         1.000,         2.000,    "
        "3.000,  1.000,  2.000\n");
    CKLGRLoggedReferenceArray back;
    ParseCalibrationPointList(text, back);
    ASSERT_EQ(back.GetSize(), 2);
    EXPECT_EQ(back[0]->m_name, L"P1");
    EXPECT_EQ(back[0]->m_use, 3);
    // Compared with the rounded value, as 1234567.1234 lost its fourth decimal when it was
    // written.
    EXPECT_DOUBLE_EQ(back[0]->m_gnss.x, 1234567.123);
    EXPECT_DOUBLE_EQ(back[0]->m_gnss.y, 5432109.877);
    EXPECT_DOUBLE_EQ(back[0]->m_verticalResidual, -1.0);
    EXPECT_DOUBLE_EQ(back[0]->m_verticalRms, 0.5);
    // A name with commas reads back whole, and its fields from their places.
    EXPECT_EQ(back[1]->m_name, L"Gate, north");
    EXPECT_EQ(back[1]->m_use, 1);
    EXPECT_DOUBLE_EQ(back[1]->m_local.z, -3.125);
    EXPECT_DOUBLE_EQ(back[1]->m_horizontalResidual, 0.12346);
    EXPECT_DOUBLE_EQ(back[1]->m_verticalRms, 2.0);
}

// Five lines go in and two points come out: the short line has three commas, one line is blank and
// the last has none. The text mixes LF and CR LF endings and ends without a terminator.
TEST(CalibrationPointList, reads_any_line_length_and_skips_lines_without_eleven_commas) {
    // A 128-character name with wide numbers: far beyond 249 characters, and its last digit kept
    // (a reader that cut two characters of a Linux line would lose it).
    const std::string name(128, 'N');
    // Several numbers are wider than their minimum, such as 123456.78901 with 12 characters in a
    // field of 8, so a reader that relied on fixed columns would fail here.
    const std::string line = name +
                             ", 2, 1234567890123.456,  -987654321.500, 12345678.900, 123456.78901, -1.00000,         "
                             "5.500,         6.500,    7.500, 99999.999,  0.007";
    const std::string text = "short, 1, 2, 3\n" + line + "\r\n\n,,,,,,,,,,,\nno commas at all";
    CKLGRLoggedReferenceArray points;
    ParseCalibrationPointList(text, points);
    ASSERT_EQ(points.GetSize(), 2);
    EXPECT_EQ(points[0]->m_name, std::wstring(128, L'N'));
    EXPECT_EQ(points[0]->m_use, 2);
    EXPECT_DOUBLE_EQ(points[0]->m_local.x, 1234567890123.456);
    EXPECT_DOUBLE_EQ(points[0]->m_horizontalResidual, 123456.78901);
    EXPECT_DOUBLE_EQ(points[0]->m_horizontalRms, 99999.999);
    EXPECT_DOUBLE_EQ(points[0]->m_verticalRms, 0.007);
    // Eleven commas and nothing else: an unnamed point of zeros.
    EXPECT_EQ(points[1]->m_name, L"");
    EXPECT_DOUBLE_EQ(points[1]->m_gnss.x, 0.0);
}

// Gives the file test a device root of its own; the other tests here work on values in memory and
// need none.
class CalibrationPointFile : public files::testing::TempRoot {};

TEST_F(CalibrationPointFile, writes_crlf_lines_in_the_ansi_code_page_and_reads_them_back) {
    // The folder has to exist before the list is written; the last check of this test uses a
    // missing folder to make writing fail.
    ASSERT_TRUE(files::CreateFolders(L"\\Jobs"));
    CKLGRLoggedReferenceArray points;
    points.Add(Point(L"Müller", 3, {1, 2, 3}, {4, 5, 6}, -1, -1, 0.01, 0.02));
    ASSERT_TRUE(WriteCalibrationPointList(L"\\Jobs\\site.cpl", points));
    std::string bytes;
    ASSERT_TRUE(files::ReadBinaryFile(L"\\Jobs\\site.cpl", bytes));
    // Ten bytes cover the name, comma, space, use flag and comma only if "ü" takes a single byte;
    // in UTF-8 it would take two and the flag's comma would fall outside.
    EXPECT_EQ(bytes.substr(0, 10), "M\xFCller, 3,");
    // FormatCalibrationPointList ends its lines with a bare line feed, so the CR is added on the
    // way to the file.
    EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
    CKLGRLoggedReferenceArray back;
    ASSERT_TRUE(ReadCalibrationPointList(L"\\Jobs\\site.cpl", back));
    ASSERT_EQ(back.GetSize(), 1);
    EXPECT_EQ(back[0]->m_name, L"Müller");
    EXPECT_DOUBLE_EQ(back[0]->m_verticalRms, 0.02);
    // An empty list is an empty file; a missing one reads nothing.
    CKLGRLoggedReferenceArray none;
    ASSERT_TRUE(WriteCalibrationPointList(L"\\Jobs\\empty.cpl", none));
    ASSERT_TRUE(files::ReadBinaryFile(L"\\Jobs\\empty.cpl", bytes));
    EXPECT_TRUE(bytes.empty());
    // The array is still empty from the step before, so the size check shows that a failed read
    // adds no points.
    EXPECT_FALSE(ReadCalibrationPointList(L"\\Jobs\\missing.cpl", none));
    EXPECT_EQ(none.GetSize(), 0);
    // A list that cannot be written leaves the old one.
    EXPECT_FALSE(WriteCalibrationPointList(L"\\Nowhere\\site.cpl", points));
}

// 0.125 and 2.5 are exact in binary, so they are true halves: rounding to even would give 0.12 and
// 2. A negative count of decimals rounds before the decimal point, so -2 takes 1234.5 to the
// nearest hundred, 1200.
TEST(RoundToDecimals, rounds_halves_away_from_zero) {
    const struct {
        double x;
        int n;
        double expected;
    } rows[] = {{0.125, 2, 0.13},
                {-0.125, 2, -0.13},
                {2.5, 0, 3.0},
                {-2.5, 0, -3.0},
                {0.0, 3, 0.0},
                {12.34567, 3, 12.346},
                {3280.8333333, 4, 3280.8333},
                {0.00572957795130823, 10, 0.005729578},
                {1234.5, -2, 1200.0}};
    for (const auto& row : rows)
        EXPECT_DOUBLE_EQ(RoundToDecimals(row.x, row.n), row.expected) << row.x << " " << row.n;
    // EXPECT_DOUBLE_EQ takes -0.0 and 0.0 as equal, so the sign needs its own check; a negative
    // zero could be shown with a minus sign.
    EXPECT_FALSE(std::signbit(RoundToDecimals(0.0, 3)));
}

} // namespace
