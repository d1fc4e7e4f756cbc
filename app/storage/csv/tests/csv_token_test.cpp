/*
 * Checks how CSV columns turn into text and back: a token set is created, a token is found in it
 * by column title, and that token formats, parses or writes one value of a point, its attributes
 * or its GPS data. Tokens that depend on the job's coordinate system ask for it through a
 * callback, which the fixture points at a variable the tests set. Because coordinate decimals are
 * settled when a set is built, the job must be chosen before the set is created; the RMS tokens
 * follow a later change of job.
 */
#include <gtest/gtest.h>

#include "app/receiver/position/job_coord_system.h"
#include "app/receiver/position/tests/device_root_fixture.h"
#include "app/storage/csv/csv_token.h"
#include "app/storage/csv/fix_status.h"
#include "coordinates/transform/engine/library_state.h"

#include <cstdio>
#include <string>

namespace {

const std::wstring kGeog = L"GEOGCS[\"WGS 84\",DATUM[\"WGS_1984\",SPHEROID[\"WGS 84\",6378137,298.257223563],"
                           L"TOWGS84[0,0,0,0,0,0,0]],PRIMEM[\"Greenwich\",0],UNIT[\"Degree\",0.0174532925199433]]";

// The linear unit is left to the caller, so two systems can be made that differ in nothing but the
// unit.
std::wstring Utm33(const std::wstring& unit) {
    return L"PROJCS[\"UTM 33\"," + kGeog +
           L",PROJECTION[\"Transverse_Mercator\"],PARAMETER[\"latitude_of_origin\",0],"
           L"PARAMETER[\"central_meridian\",15],PARAMETER[\"scale_factor\",0.9996],PARAMETER[\"false_easting\",500000],"
           L"PARAMETER[\"false_northing\",0]," +
           unit + L"]";
}

// CurrentJob takes no arguments, so a test hands over its job through this variable. Null stands
// for no job; the object stays owned by the test.
JobCoordSystem* currentJob = nullptr;
JobCoordSystem* CurrentJob() {
    return currentJob;
}

class CsvTokenTest : public DeviceRootTest {
protected:
    // The base class goes first, as root_ belongs to it and is passed to the library start.
    void SetUp() override {
        DeviceRootTest::SetUp();
        KRAVStartLibrary(root_.c_str(), files::kProgramFile);
        CsvToken::SetJobSystemSource(CurrentJob);
        currentJob = nullptr;
    }
    // The job systems are locals of the test bodies and are gone by now, so both the pointer and
    // the callback are dropped before the next test.
    void TearDown() override {
        currentJob = nullptr;
        CsvToken::SetJobSystemSource(nullptr);
        DeviceRootTest::TearDown();
    }

    // Returns the buffer even when Format fails, so that tests can check that a failure leaves an
    // empty string; `ok` receives the result when wanted.
    static std::wstring Formatted(CsvToken::Token& token, const MapPoint* point, const AttributeValue* values,
                                  const GpsData* data, bool* ok = nullptr) {
        wchar_t buffer[CsvToken::kFormatCapacity];
        const bool result = token.Format(buffer, CsvToken::kFormatCapacity, point, values, data);
        if (ok != nullptr)
            *ok = result;
        return buffer;
    }
    // Passes the field as a begin and an end pointer, the end being one past its last character.
    static bool Parse(CsvToken::Token& token, const std::wstring& field, MapPoint* point, AttributeValue* values,
                      GpsData* data) {
        return token.Parse(field.data(), field.data() + field.size(), point, values, data);
    }
};

TEST(FixStatus, names_and_lookup) {
    EXPECT_STREQ(FixStatusName(4), L"FLOAT");
    EXPECT_STREQ(FixStatusName(0), L"");
    EXPECT_STREQ(FixStatusName(9), L""); // outside the table: nothing that looks like a fix
    // The lookup minds case: "FIXED" is 5, while "fixed" gives 0 just as an empty name does.
    EXPECT_EQ(FixStatusFromName(L"FIXED"), 5);
    EXPECT_EQ(FixStatusFromName(L"SBAS"), 2);
    EXPECT_EQ(FixStatusFromName(L"fixed"), 0);
    EXPECT_EQ(FixStatusFromName(L""), 0);
}

TEST_F(CsvTokenTest, unknown_title_gives_the_not_used_token_that_touches_nothing) {
    auto set = CsvToken::CreatePointExportTokens();
    EXPECT_EQ(set->DefaultColumn(), L"NotUsed");
    // Titles must match exactly, so "pdop" does not find PDOP, and the other names have no column
    // in this set. All of them lead to one shared token, whose Parse and Format report success
    // while changing and printing nothing.
    for (const wchar_t* title : {L"pdop", L"GLONASS", L"Antenna slant", L""}) {
        CsvToken::Token& token = set->Find(title);
        EXPECT_EQ(&token, &set->Find(L"no such column")) << title;
        MapPoint point{1, 2, 3};
        GpsData data;
        data.pdop = 1.5f;
        AttributeValues values{};
        EXPECT_TRUE(Parse(token, L"7.5", &point, values, &data));
        EXPECT_EQ(point.x, 1);
        EXPECT_EQ(data.pdop, 1.5f);
        bool ok = false;
        EXPECT_EQ(Formatted(token, &point, values, &data, &ok), L"");
        EXPECT_TRUE(ok);
    }
}

TEST_F(CsvTokenTest, time_writes_three_digit_milliseconds_and_reads_old_files_as_before) {
    auto set = CsvToken::CreatePointExportTokens();
    CsvToken::Token& time = set->Find(L"Time");
    GpsData data;
    data.hour = 9;
    data.minute = 5;
    data.second = 3;
    data.millisecond = 7;
    EXPECT_EQ(Formatted(time, nullptr, nullptr, &data), L"09:05:03.007");
    data.millisecond = 123;
    EXPECT_EQ(Formatted(time, nullptr, nullptr, &data), L"09:05:03.123");

    GpsData read;
    // The part behind the point is read as a whole number, not as a fraction: ".7" is 7
    // milliseconds, not 700.
    EXPECT_TRUE(Parse(time, L"09:05:03.7", nullptr, nullptr, &read)); // written before the three digits
    EXPECT_EQ(read.millisecond, 7);
    EXPECT_TRUE(Parse(time, L"10:11", nullptr, nullptr, &read));
    EXPECT_EQ(read.hour, 10);
    EXPECT_EQ(read.minute, 11);
    EXPECT_EQ(read.second, 3); // not in the field: kept
    EXPECT_FALSE(Parse(time, L"noon", nullptr, nullptr, &read));
}

TEST_F(CsvTokenTest, date_writes_padded_and_parses_what_is_there) {
    auto set = CsvToken::CreatePointExportTokens();
    CsvToken::Token& date = set->Find(L"Date");
    GpsData data;
    data.year = 2009;
    data.month = 3;
    data.day = 7;
    EXPECT_EQ(Formatted(date, nullptr, nullptr, &data), L"2009-03-07");

    GpsData read;
    // Set beforehand to show that a date without a day, "2009-3", leaves the old day in place.
    read.day = 21;
    EXPECT_TRUE(Parse(date, L"2009-3", nullptr, nullptr, &read));
    EXPECT_EQ(read.year, 2009);
    EXPECT_EQ(read.month, 3);
    EXPECT_EQ(read.day, 21);
    EXPECT_FALSE(Parse(date, L"no digits", nullptr, nullptr, &read));
}

TEST_F(CsvTokenTest, status_names_and_the_empty_name_of_no_fix) {
    auto set = CsvToken::CreateGnssQualityTokens();
    CsvToken::Token& status = set->Find(L"Status");
    GpsData data;
    data.status = 4;
    bool ok = false;
    EXPECT_EQ(Formatted(status, nullptr, nullptr, &data, &ok), L"FLOAT");
    EXPECT_TRUE(ok);
    data.status = 0;
    EXPECT_EQ(Formatted(status, nullptr, nullptr, &data, &ok), L"");
    // No fix prints as nothing and reports false, but parsing is not symmetric: an unknown name
    // such as "fixed" succeeds and stores 0.
    EXPECT_FALSE(ok);
    EXPECT_TRUE(Parse(status, L"SBAS", nullptr, nullptr, &data));
    EXPECT_EQ(data.status, 2);
    EXPECT_TRUE(Parse(status, L"fixed", nullptr, nullptr, &data));
    EXPECT_EQ(data.status, 0);
}

TEST_F(CsvTokenTest, rms_converts_between_metres_and_the_job_unit) {
    auto set = CsvToken::CreateGnssQualityTokens();
    CsvToken::Token& hrms = set->Find(L"HRMS");
    GpsData data;
    data.hrms = 0.0123f;
    bool ok = true;
    Formatted(hrms, nullptr, nullptr, &data, &ok);
    EXPECT_FALSE(ok); // no job document
    // Without a job the unit is unknown, so the result is false, but the number has been stored
    // all the same.
    EXPECT_FALSE(Parse(hrms, L"2.5", nullptr, nullptr, &data));
    EXPECT_EQ(data.hrms, 2.5f); // left unconverted

    JobCoordSystem metres, feet;
    ASSERT_TRUE(metres.SetWkt(Utm33(L"UNIT[\"Meter\",1]"), false));
    ASSERT_TRUE(feet.SetWkt(Utm33(L"UNIT[\"foot\",0.3048]"), false));
    currentJob = &metres;
    data.hrms = 0.0123f;
    EXPECT_EQ(Formatted(hrms, nullptr, nullptr, &data), L"0.012");
    // The set was built before any job was chosen, yet the unit follows this change. One metre is
    // 1 / 0.3048 = 3.281 feet, and reading 3.281 back gives 1.00005 metres, within the tolerance.
    currentJob = &feet;
    data.hrms = 1.0f;
    EXPECT_EQ(Formatted(hrms, nullptr, nullptr, &data), L"3.281");
    ASSERT_TRUE(Parse(set->Find(L"VRMS"), L"3.281", nullptr, nullptr, &data));
    EXPECT_NEAR(data.vrms, 1.0, 1e-4);
}

TEST_F(CsvTokenTest, numbers_are_stored_at_the_width_of_their_member) {
    auto set = CsvToken::CreatePointExportTokens();
    GpsData data;
    ASSERT_TRUE(Parse(set->Find(L"Month"), L"4", nullptr, nullptr, &data));
    ASSERT_TRUE(Parse(set->Find(L"Day"), L"30", nullptr, nullptr, &data));
    ASSERT_TRUE(Parse(set->Find(L"Year"), L"2009", nullptr, nullptr, &data));
    EXPECT_EQ(data.year, 2009);
    EXPECT_EQ(data.month, 4);
    EXPECT_EQ(data.day, 30);
    // 65537 is 65536 + 1, so a 16-bit member keeps 1. A wider store would spill into a
    // neighbouring member, which the check on the second watches for.
    ASSERT_TRUE(Parse(set->Find(L"Millisecond"), L"65537", nullptr, nullptr, &data));
    EXPECT_EQ(data.millisecond, 1);
    EXPECT_EQ(data.second, 0);
    EXPECT_FALSE(Parse(set->Find(L"Satellites"), L"x", nullptr, nullptr, &data));

    data.latitude = 52.123456789;
    // 1.25 is exact in binary and so a true tie between 1.2 and 1.3; the expected text has it
    // rounded up.
    data.pdop = 1.25f;
    data.offsetBearing = 12.34;
    EXPECT_EQ(Formatted(set->Find(L"Latitude"), nullptr, nullptr, &data), L"52.12345679");
    EXPECT_EQ(Formatted(set->Find(L"PDOP"), nullptr, nullptr, &data), L"1.3");
    EXPECT_EQ(Formatted(set->Find(L"Offset bearing"), nullptr, nullptr, &data), L"12.3");
    EXPECT_EQ(Formatted(set->Find(L"Year"), nullptr, nullptr, &data), L"2009");
}

TEST_F(CsvTokenTest, text_attributes_keep_250_characters) {
    auto set = CsvToken::CreatePointExportTokens();
    AttributeValues values{};
    const std::wstring longText(300, L'a');
    ASSERT_TRUE(Parse(set->Find(L"Description"), longText, nullptr, values, nullptr));
    // Text that is too long is cut, not refused: Parse succeeds and keeps the first 250 of 300
    // characters.
    EXPECT_EQ(std::wstring(values[1].text), std::wstring(250, L'a'));
    ASSERT_TRUE(Parse(set->Find(L"Id"), L"P7", nullptr, values, nullptr));
    EXPECT_EQ(Formatted(set->Find(L"Id"), nullptr, values, nullptr), L"P7");
    EXPECT_EQ(Formatted(set->Find(L"Description"), nullptr, values, nullptr), std::wstring(250, L'a'));
}

TEST_F(CsvTokenTest, coordinates_print_by_the_job_kind_at_the_time_the_set_is_built) {
    MapPoint point{15.123456789, 46.5, 300.12345};
    {
        auto set = CsvToken::CreatePointExportTokens(); // no job: grid decimals
        EXPECT_EQ(Formatted(set->Find(L"X"), &point, nullptr, nullptr), L"15.123");
    }
    // Given no WKT, this system counts as geographic, which is enough to switch X from 3 decimals
    // to 8. Z keeps 3 in both cases.
    JobCoordSystem geographic;
    currentJob = &geographic;
    auto set = CsvToken::CreatePointExportTokens();
    EXPECT_EQ(Formatted(set->Find(L"X"), &point, nullptr, nullptr), L"15.12345679");
    EXPECT_EQ(Formatted(set->Find(L"Z"), &point, nullptr, nullptr), L"300.123");
    // A leading blank is accepted; the failed parse that follows must leave 47.25 untouched.
    ASSERT_TRUE(Parse(set->Find(L"Y"), L" 47.25", &point, nullptr, nullptr));
    EXPECT_EQ(point.y, 47.25);
    EXPECT_FALSE(Parse(set->Find(L"Y"), L"north", &point, nullptr, nullptr));
    EXPECT_EQ(point.y, 47.25);
}

TEST_F(CsvTokenTest, output_that_does_not_fit_fails_instead_of_overrunning) {
    auto set = CsvToken::CreatePointExportTokens();
    // Printed without an exponent, 1e300 has 301 digits before the point, more than the buffer
    // takes.
    MapPoint huge{1e300, 0, 0};
    bool ok = true;
    EXPECT_EQ(Formatted(set->Find(L"X"), &huge, nullptr, nullptr, &ok), L"");
    EXPECT_FALSE(ok);
    // "12.500" needs 7 characters with its terminator. With 4 available, the result is false and
    // an empty string, not a cut number that could be read as another value.
    wchar_t small[4];
    MapPoint point{12.5, 0, 0};
    EXPECT_FALSE(set->Find(L"X").Format(small, 4, &point, nullptr, nullptr));
    EXPECT_EQ(small[0], L'\0');
}

TEST_F(CsvTokenTest, write_prints_ansi_text_to_the_stream) {
    auto set = CsvToken::CreatePointExportTokens();
    AttributeValues values{};
    SetAttributeText(values[0], L"Brücke");
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    GpsData data;
    data.status = 5;
    EXPECT_TRUE(set->Find(L"Id").Write(file, nullptr, values, nullptr));
    EXPECT_TRUE(set->Find(L"Status").Write(file, nullptr, nullptr, &data));
    // No fix writes nothing and returns false, so the stream must end with the FIXED written
    // before.
    data.status = 0;
    EXPECT_FALSE(set->Find(L"Status").Write(file, nullptr, nullptr, &data));
    // A stream open for both directions has to be repositioned between writing and reading.
    std::rewind(file);
    char bytes[32] = {};
    const size_t n = std::fread(bytes, 1, sizeof bytes - 1, file);
    std::fclose(file);
    // The letter ü becomes the single byte FC. The literal is split because the "c" that follows
    // is a hex digit and would be taken into the escape. No separator stands before FIXED, as
    // Write prints the bare value.
    EXPECT_EQ(std::string(bytes, n), "Br\xFC"
                                     "ckeFIXED");
}

} // namespace
