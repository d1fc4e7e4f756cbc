// The written text form: element formats, number formats, the worked example and the length limit.
#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

#include "coordinates/objects/tulm.h"

namespace {

// The sink is a plain function with no state of its own, so the messages it receives go into this
// global. A test that counts messages clears it first.
std::vector<std::wstring> g_Messages;
void CollectMessage(const wchar_t* text) {
    g_Messages.emplace_back(text);
}

// Redirects library messages into g_Messages for the life of the object. The destructor sets a
// null sink, which means standard error again, not the sink that was set before, so collectors
// must not be nested.
class MessageCollector {
public:
    MessageCollector() {
        g_Messages.clear();
        SetTULMMessageSink(CollectMessage);
    }
    ~MessageCollector() { SetTULMMessageSink(nullptr); }
};

// Builds the plain axis struct the factory calls take. The name goes through TULMCopyText because
// Name is a fixed array of 255, which also cuts a longer name to fit.
CS_AxisInfo Axis(const wchar_t* name, int orientation) {
    CS_AxisInfo axis{orientation, {}};
    TULMCopyText(axis.Name, name);
    return axis;
}

// The format keeps 15 significant digits and turns to an exponent below 1E-04 or from 1E+15 on. So
// 123456789012345 is written in full, while 1234567890123456, one digit longer, is rounded to
// 1.23456789012346E+15.
TEST(CTULMLinearUnit, writes_numbers_in_the_15_digit_g_format) {
    struct Case {
        double value;
        const wchar_t* text;
    };
    const Case cases[] = {
        {1.0, L"UNIT[\"Meter\",1]"},
        {0.017453292519943295, L"UNIT[\"Meter\",0.0174532925199433]"},
        {1e-05, L"UNIT[\"Meter\",1E-05]"},
        {1e20, L"UNIT[\"Meter\",1E+20]"},
        {123456789012345.0, L"UNIT[\"Meter\",123456789012345]"},
        {1234567890123456.0, L"UNIT[\"Meter\",1.23456789012346E+15]"},
        {0.3048006096012192, L"UNIT[\"Meter\",0.304800609601219]"},
        {-2.5, L"UNIT[\"Meter\",-2.5]"},
    };
    CTULMLinearUnit unit;
    unit.SetName(L"Meter");
    for (const Case& c : cases) {
        unit.SetMetersPerUnit(c.value);
        EXPECT_STREQ(unit.GetWKT(), c.text);
    }
}

TEST(CTULMLinearUnit, numbers_ignore_the_program_locale) {
    // A locale with a decimal comma, when the machine has one.
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    // The string setlocale returns may be overwritten by the next setlocale call, so the name is
    // copied before the locale changes.
    const std::string saved = previous != nullptr ? previous : "C";
    // The French locale is tried only when the German one is missing. A failed setlocale changes
    // nothing, so the skip has no locale to restore.
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr && std::setlocale(LC_NUMERIC, "fr_FR.UTF-8") == nullptr)
        GTEST_SKIP() << "no locale with a decimal comma installed";
    CTULMLinearUnit unit;
    unit.SetName(L"Foot");
    unit.SetMetersPerUnit(0.3048);
    // The text is made and copied while the decimal comma is in force. The old locale is put back
    // before the comparison, so later tests do not run under the changed one.
    const std::wstring text = unit.GetWKT();
    std::setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_EQ(text, L"UNIT[\"Foot\",0.3048]");
}

// GetWKT writes to one buffer shared by the objects of the class, so a result holds only until the
// next call. Here the text of a is already replaced by that of b when it is read. FormatWKT writes
// to the caller's buffer and returns it, which is the way to keep two texts at once.
TEST(CTULMLinearUnit, get_wkt_returns_the_class_buffer) {
    CTULMLinearUnit a, b;
    a.SetName(L"A");
    b.SetName(L"B");
    const wchar_t* first = a.GetWKT();
    const wchar_t* second = b.GetWKT();
    EXPECT_EQ(first, second);
    // The unit size was not set, so it is written as its initial value, 0.
    EXPECT_STREQ(first, L"UNIT[\"B\",0]");
    wchar_t own[64];
    EXPECT_EQ(a.FormatWKT(own, 64), own);
    EXPECT_STREQ(own, L"UNIT[\"A\",0]");
}

TEST(CTULMHorizontalDatum, writes_rotations_negated_and_3dim_files_by_name) {
    CTULMEllipsoid bessel;
    bessel.SetName(L"Bessel 1841");
    bessel.SetSemiMajorAxis(6377397.155);
    bessel.SetInverseFlattening(299.1528128);
    CTULMHorizontalDatum datum;
    datum.SetName(L"DHDN");
    datum.SetEllipsoid(&bessel);
    // The three rotations are the fourth to sixth values: 0.25, -0.5, 1 must come out as -0.25,
    // 0.5, -1. The shifts before them and the last value, 2, keep their sign.
    const CTULMWGS84ConversionInfo shift(1.5, 0, 0, 0.25, -0.5, 1, 2);
    datum.SetWGS84Parameters(&shift);
    const CTULM3DIMInfo files(L"BW.lbf", L"BW.cop");
    datum.Set3DIMParameters(&files);
    // The file names are already set here but do not appear, because the datum name lacks the mark
    // 3DIM. The blank before ,TOWGS84 is part of the exact text.
    EXPECT_STREQ(datum.GetWKT(), L"DATUM[\"DHDN\",SPHEROID[\"Bessel 1841\",6377397.155,299.1528128] ,TOWGS84[1.5, "
                                 L"0, 0, -0.25, 0.5, -1, 2]]");
    // Only the name changes, and that alone brings in the THREEDIM element with the files set
    // earlier.
    datum.SetName(L"DHDN 3DIM");
    EXPECT_STREQ(datum.GetWKT(), L"DATUM[\"DHDN 3DIM\",SPHEROID[\"Bessel 1841\",6377397.155,299.1528128] "
                                 L",TOWGS84[1.5, 0, 0, -0.25, 0.5, -1, 2],THREEDIM[\"BW.lbf\",\"BW.cop\"]]");
    datum.SetName(L"DHDN 3dim");
    EXPECT_EQ(std::wstring(datum.GetWKT()).find(L"THREEDIM"), std::wstring::npos) << "the mark is case-sensitive";
}

// The longitude is held in radians and divided by the size of the unit asked for.
// 0.04079234439015428 / 0.0174532925 gives 2.33722917 degrees, and divided by 0.0157079633 it
// gives 2.5969213 grads. Without a unit, degrees are used.
TEST(CTULMPrimeMeridian, writes_in_the_given_unit_or_degrees) {
    CTULMPrimeMeridian paris;
    paris.SetName(L"Paris");
    paris.SetLongitude(0.04079234439015428);
    CTULMAngularUnit grad;
    grad.SetRadiansPerUnit(0.015707963267948967);
    EXPECT_STREQ(paris.GetWKT(), L"PRIMEM[\"Paris\",2.33722917]");
    EXPECT_STREQ(paris.GetWKT(&grad), L"PRIMEM[\"Paris\",2.5969213]");
}

// The geographic system writes its meridian in degrees, as the reader (and GDAL and ESRI files) take
// it, so that a grad system keeps its meridian through a write and a read.
TEST(CTULMGeographicCoordinateSystem, writes_the_prime_meridian_in_degrees) {
    CTULMCoordinateSystemFactory factory;
    const CS_AngularUnit* grad = factory.CreateAngularUnit(L"grad", 0.015707963267948967);
    const CS_PrimeMeridian* paris = factory.CreatePrimeMeridian(L"Paris", nullptr, 0.04079234439015428);
    const CS_Ellipsoid* clarke =
        factory.CreateFlattenedSphere(L"Clarke 1880 (IGN)", 6378249.2, 293.4660212936269, nullptr);
    CS_WGS84ConversionInfo none{};
    CS_3DIMInfo noFiles{};
    const CS_HorizontalDatum* ntf = factory.CreateHorizontalDatum(L"NTF", 1001, clarke, none, noFiles);
    const CS_GeographicCoordinateSystem* geographic = factory.CreateGeographicCoordinateSystem(
        L"NTF (Paris)", grad, ntf, paris, Axis(L"Lon", CS_AO_East), Axis(L"Lat", CS_AO_North));
    const std::wstring text = geographic->GetWKT();
    // The meridian stays in degrees although the UNIT right after it is the grad; in grads it
    // would read 2.5969213.
    EXPECT_NE(text.find(L"PRIMEM[\"Paris\",2.33722917],UNIT[\"grad\",0.015707963267949]"), std::wstring::npos) << text;
    // The pointers are compared, not the texts: reading the text back must yield the very same
    // system object. A meridian taken as grads on reading would describe a different system.
    EXPECT_EQ(factory.CreateFromWKT(text.c_str()), geographic);

    const CS_LinearUnit* metre = factory.CreateLinearUnit(L"Meters", 1);
    const CS_GeocentricCoordinateSystem* geocentric = factory.CreateGeocentricCoordinateSystem(
        L"NTF geocentric", metre, ntf, paris, Axis(L"X", CS_AO_Other), Axis(L"Y", CS_AO_East), Axis(L"Z", CS_AO_North));
    // A geocentric system has a linear unit only, and its meridian is written in degrees as well.
    EXPECT_NE(std::wstring(geocentric->GetWKT()).find(L"PRIMEM[\"Paris\",2.33722917]"), std::wstring::npos);
    EXPECT_NE(std::wstring(geocentric->GetWKT()).find(L"AXIS[\"X\",OTHER]"), std::wstring::npos);
}

// Checks the text both ways: read and written again it must be identical to the last character,
// and a system built from parts must give the same text. The empty names of the inner systems are
// still written, as a pair of quotes.
TEST(CTULMCompoundCoordinateSystem, writes_the_worked_example) {
    const wchar_t* expected =
        L"COMPD_CS[\"WGS 84\",GEOGCS[\"\",DATUM[\"WGS 84\",SPHEROID[\"WGS 84\",6378137,298.257223563] ,TOWGS84[0, 0, "
        L"0, 0, 0, 0, 0]],PRIMEM[\"Greenwich\",0],UNIT[\"Degrees\",0.0174532925199433],AXIS[\"Long\",East],AXIS["
        L"\"Lat\",North]],VERT_CS[\"\",VERT_DATUM[\"Ellipsoid\",2002],UNIT[\"Meters\",1],AXIS[\"Height\",Up]]]";
    CTULMCoordinateSystemFactory factory;
    const CS_CoordinateSystem* read = factory.CreateFromWKT(expected);
    ASSERT_NE(read, nullptr);
    EXPECT_STREQ(read->GetWKT(), expected);

    // The same system built from its parts.
    CTULMCoordinateSystemFactory parts;
    const CS_Ellipsoid* ellipsoid = parts.CreateFlattenedSphere(L"WGS 84", 6378137, 298.257223563, nullptr);
    // The rotations are given as negative zeros, yet the expected text holds a plain 0 for each.
    // WktComposer::Number turns either zero into 0, so the sign that negating leaves behind never
    // shows.
    const CS_WGS84ConversionInfo zeros{0, 0, 0, -0.0, -0.0, -0.0, 0, {}};
    const CS_3DIMInfo noFiles{};
    const CS_HorizontalDatum* datum = parts.CreateHorizontalDatum(L"WGS 84", 1001, ellipsoid, zeros, noFiles);
    const CS_GeographicCoordinateSystem* head = parts.CreateGeographicCoordinateSystem(
        L"", parts.CreateAngularUnit(L"Degrees", 0.017453292519943295), datum,
        parts.CreatePrimeMeridian(L"Greenwich", nullptr, 0), Axis(L"Long", CS_AO_East), Axis(L"Lat", CS_AO_North));
    const CS_VerticalCoordinateSystem* tail =
        parts.CreateVerticalCoordinateSystem(L"", parts.CreateVerticalDatum(L"Ellipsoid", 2002),
                                             parts.CreateLinearUnit(L"Meters", 1), Axis(L"Height", CS_AO_Up));
    EXPECT_STREQ(parts.CreateCompoundCoordinateSystem(L"WGS 84", head, tail)->GetWKT(), expected);
}

// Four tabs stand before each PARAMETER and are part of the exact text. The angle is passed in
// radians and written in degrees: 0.01 * 180 / pi = 0.572957795130823. The other values are
// written as given, and the base system follows with its own full text.
TEST(CTULMFittedHorizontalCoordinateSystem, writes_the_local_grid_with_tabs_and_beta_in_degrees) {
    CTULMCoordinateSystemFactory factory;
    const CS_CoordinateSystem* base = factory.CreateFromWKT(
        L"GEOGCS[\"G\",DATUM[\"D\",SPHEROID[\"S\",6378137,298.257223563]],PRIMEM[\"Greenwich\",0],UNIT[\"Degrees\","
        L"0.0174532925199433]]");
    ASSERT_NE(base, nullptr);
    const std::wstring baseText = base->GetWKT();
    const CS_FittedCoordinateSystem* fitted =
        factory.CreateFittedHorizontalCoordinateSystem(L"Site", base, 1000, 2000, 1.0001, 0.5, -0.5, 0.01);
    EXPECT_EQ(std::wstring(fitted->GetWKT()),
              L"FITTED_CS[\"Site\",PARAM_MT[\"Local_Grid\",\t\t\t\tPARAMETER[\"E0\",1000],\t\t\t\tPARAMETER[\"N0\","
              L"2000],\t\t\t\tPARAMETER[\"K\",1.0001],\t\t\t\tPARAMETER[\"DE\",0.5],\t\t\t\tPARAMETER[\"DN\",-0.5],"
              L"\t\t\t\tPARAMETER[\"Beta\",0.572957795130823]]," +
                  baseText + L"]");
    // Of the five values only the last two are angles: 0.01 and 0.02 radians become
    // 0.572957795130823 and 1.14591559026165 degrees. The two small factors before them stay
    // unconverted and show the exponent form.
    const CS_FittedCoordinateSystem* vertical =
        factory.CreateFittedVerticalCoordinateSystem(L"Heights", base, 0.25, 1e-6, -2e-6, 0.01, 0.02);
    EXPECT_NE(
        std::wstring(vertical->GetWKT())
            .find(L"PARAM_MT[\"Linear_Correction\",\t\t\t\tPARAMETER[\"dH\",0.25],\t\t\t\tPARAMETER[\"Gl\",1E-06],"
                  L"\t\t\t\tPARAMETER[\"Gg\",-2E-06],\t\t\t\tPARAMETER[\"L0\",0.572957795130823],\t\t\t\t"
                  L"PARAMETER[\"G0\",1.14591559026165]]"),
        std::wstring::npos);
}

// The dimension decides how many axes are written, not how many were set. The datum type was not
// set, so 10000 is its initial value.
TEST(CTULMLocalCoordinateSystem, writes_one_axis_per_dimension) {
    CTULMLinearUnit metre;
    metre.SetName(L"m");
    metre.SetMetersPerUnit(1);
    CTULMLocalDatum datum;
    datum.SetName(L"Site");
    CTULMLocalCoordinateSystem local;
    local.SetName(L"Plant");
    local.SetLinearUnit(&metre);
    local.SetLocalDatum(&datum);
    const CS_AxisInfo x = Axis(L"X", CS_AO_East), y = Axis(L"Y", CS_AO_North), z = Axis(L"Z", CS_AO_Up);
    local.SetAxis(0, &x);
    local.SetAxis(1, &y);
    local.SetAxis(2, &z);
    local.SetDimension(3);
    EXPECT_STREQ(local.GetWKT(), L"LOCAL_CS[\"Plant\",LOCAL_DATUM[\"Site\",10000],UNIT[\"m\",1],AXIS[\"X\",East],AXIS["
                                 L"\"Y\",North],AXIS[\"Z\",Up]]");
    // Axes 1 and 2 are still set from before, but with dimension 1 the text must end after the
    // first axis.
    local.SetDimension(1);
    EXPECT_STREQ(local.GetWKT(), L"LOCAL_CS[\"Plant\",LOCAL_DATUM[\"Site\",10000],UNIT[\"m\",1],AXIS[\"X\",East]]");
}

// The words and codes are paired by index. Codes 7 and -1 lie just outside the known range of 0 to
// 6 and must give OTHER, the same word as code 0.
TEST(CTULMAxisInfo, writes_each_orientation_word) {
    const wchar_t* words[] = {L"OTHER", L"North", L"South", L"East", L"West", L"Up", L"Down", L"OTHER", L"OTHER"};
    const int codes[] = {0, 1, 2, 3, 4, 5, 6, 7, -1};
    for (int i = 0; i < 9; ++i) {
        const CTULMAxisInfo axis(L"A", codes[i]);
        EXPECT_EQ(std::wstring(axis.GetWKT()), std::wstring(L"AXIS[\"A\",") + words[i] + L"]");
    }
}

// The parameters follow the closing bracket of PROJECTION as elements beside it, not inside it.
// With no parameters the text ends at that bracket.
TEST(CTULMProjection, writes_its_parameters_in_slot_order) {
    CTULMProjection krovak;
    krovak.SetClassName(L"Krovak");
    EXPECT_STREQ(krovak.GetWKT(), L"PROJECTION[\"Krovak\"]");
    const CS_ProjectionParameter a{L"latitude_of_center", 49.5}, b{L"pseudo_standard_parallel_1", 78.5};
    krovak.SetParameter(0, &a);
    krovak.SetParameter(1, &b);
    // The count is set apart from the slots and has to match the number of slots filled.
    krovak.SetNumParameters(2);
    EXPECT_STREQ(krovak.GetWKT(), L"PROJECTION[\"Krovak\"],PARAMETER[\"latitude_of_center\",49.5],PARAMETER["
                                  L"\"pseudo_standard_parallel_1\",78.5]");
}

// Quotes, brackets and commas in a name go into the text exactly as they are, with no escape
// character or doubling.
TEST(CTULMVerticalCoordinateSystem, names_are_written_unescaped) {
    CTULMVerticalDatum datum;
    datum.SetName(L"N\"A[P],");
    datum.SetDatumType(2005);
    EXPECT_STREQ(datum.GetWKT(), L"VERT_DATUM[\"N\"A[P],\",2005]");
}

// A projected system without geographic system and unit whose text has exactly the given length
// (at least 1000): PROJCS["<254 n>",,<projection>,,AXIS["",OTHER],AXIS["",OTHER]] is 297 characters
// beside the projection, which is PROJECTION["<254 c>"] and parameters ,PARAMETER["<name>",0].
class SizedProjected {
public:
    explicit SizedProjected(int length) {
        m_System.SetName(std::wstring(254, L'n').c_str());
        m_Projection.SetClassName(std::wstring(254, L'c').c_str());
        // Takes off the fixed part (297) and the projection with its 254-character class name
        // (268); parameters must fill what is left. For a length of 2047 that is 1482.
        int rest = length - 297 - 268;
        int count = 0;
        while (rest > 0) {
            // A parameter costs 16 characters beside its name, and a name holds at most 254. So
            // 1482 is used up by five full parameters of 270 and a last one of 132, whose name has
            // 116 characters. For 2048 the last name has 117.
            const int nameLength = rest - 16 > 254 ? 254 : rest - 16;
            CS_ProjectionParameter p{{}, 0};
            TULMCopyText(p.Name, std::wstring(static_cast<size_t>(nameLength), L'x').c_str());
            m_Projection.SetParameter(count++, &p);
            rest -= 16 + nameLength;
        }
        m_Projection.SetNumParameters(count);
        m_System.SetProjection(&m_Projection);
    }
    const CTULMProjectedCoordinateSystem& System() const { return m_System; }

private:
    CTULMProjection m_Projection;
    CTULMProjectedCoordinateSystem m_System;
};

// Pins the limit from both sides: 2047 characters fit, since the buffer of 2048 also holds the
// terminator, and one more gives an empty text. Unlike the compound system, a projected system
// shows no message for this.
TEST(CTULMProjectedCoordinateSystem, text_of_2048_characters_is_dropped_silently) {
    MessageCollector messages;
    SizedProjected fits(2047);
    EXPECT_EQ(std::wstring(fits.System().GetWKT()).size(), 2047u);
    SizedProjected tooLong(2048);
    ASSERT_EQ(std::wstring(tooLong.System().GetWKT()), L"");
    // The buffer starts with text in it, so the check can tell a buffer that was emptied from one
    // that was left alone.
    wchar_t small[10] = L"unchanged";
    EXPECT_STREQ(tooLong.System().FormatWKT(small, 10), L"");
    EXPECT_TRUE(g_Messages.empty());
}

// A compound system of about 2900 characters: a fitted head over a vertical tail, every name 254
// characters long.
struct LongCompound {
    CTULMVerticalDatum datum;
    CTULMLinearUnit unit;
    CTULMVerticalCoordinateSystem tail;
    CTULMAxisInfo axis{std::wstring(254, L'a').c_str(), CS_AO_Up};
    CTULMFittedVerticalCoordinateSystem head; // any system will do as the head here
    CTULMCompoundCoordinateSystem compound;
    int length = 0;

    // Fills in the parts before the system that uses them. The head is based on the tail, so the
    // long tail text occurs twice in the compound text and pushes it over the limit, while head
    // and tail alone still fit.
    LongCompound() {
        datum.SetName(std::wstring(254, L'd').c_str());
        unit.SetName(std::wstring(254, L'u').c_str());
        tail.SetName(std::wstring(254, L't').c_str());
        tail.SetVerticalDatum(&datum);
        tail.SetVerticalUnit(&unit);
        tail.SetAxis(0, &axis);
        head.SetName(std::wstring(254, L'h').c_str());
        head.SetBaseCoordinateSystem(&tail);
        compound.SetName(std::wstring(254, L'c').c_str());
        compound.SetHeadCS(&head);
        compound.SetTailCS(&tail);
        const std::wstring headText = head.GetWKT(), tailText = tail.GetWKT();
        // Adds up the expected length by hand, since the compound's own text comes back empty: 14
        // fixed characters, the 254 of the name, and both parts.
        length = static_cast<int>(std::wstring(L"COMPD_CS[\"\",,]").size() + 254 + headText.size() + tailText.size());
    }
};

TEST(CTULMCompoundCoordinateSystem, text_too_long_shows_its_length) {
    MessageCollector messages;
    LongCompound c;
    ASSERT_GT(c.length, 2047);
    // Building the object has already written texts, so the list is cleared to count only the
    // messages of the call below.
    g_Messages.clear();
    EXPECT_STREQ(c.compound.GetWKT(), L"");
    ASSERT_EQ(g_Messages.size(), 1u);
    // The message gives the full length that was needed, not the length at which writing stopped.
    EXPECT_EQ(g_Messages[0], L"WKT length: " + std::to_wstring(c.length) + L" > 2048");

    // Without a head and with a short name, what remains is the tail. It fits the class buffer but
    // not the 100 characters below, so only the caller's limit can make the next call fail.
    c.compound.SetHeadCS(nullptr);
    c.compound.SetName(L"short");
    wchar_t buffer[100];
    const int shortLength = static_cast<int>(std::wstring(c.compound.GetWKT()).size());
    ASSERT_GT(shortLength, 100);
    ASSERT_LT(shortLength, 2048);
    g_Messages.clear();
    EXPECT_STREQ(c.compound.FormatWKT(buffer, 100), L"");
    ASSERT_EQ(g_Messages.size(), 1u);
    // The message names 2048 even though the limit that failed was 100.
    EXPECT_EQ(g_Messages[0], L"WKT length: " + std::to_wstring(shortLength) + L" > 2048");
}

TEST(CTULMCompoundCoordinateSystem, message_goes_to_standard_error_without_a_sink) {
    SetTULMMessageSink(nullptr);
    LongCompound c;
    // Capture starts after the object is built, so only the message of the compound call is
    // caught.
    testing::internal::CaptureStderr();
    c.compound.GetWKT();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "WKT length: " + std::to_string(c.length) + " > 2048\n");
}

} // namespace
