/*
 * Runs the GPX track writer on a device folder tree and compares the track file it leaves with
 * text built from the template or spelled out here. A test installs a template beside the program,
 * or leaves it out, builds the writer on the track path, feeds it fixes and reads the file back
 * from the host side. The check of the template's point format is also tried by itself on a table
 * of formats. The last tests tie one fixed track to a committed file and to what gpsbabel and
 * ogrinfo printed for it, so the track and those files must change together.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/receiver/position/gpx_writer.h"
#include "app/receiver/position/tests/device_root_fixture.h"
#include "platform/files/file_modes.h"
#include "platform/files/file_ops.h"

namespace {

// A path on the device; HostPath turns it into the host path under which the tests read or plant
// the file.
const wchar_t* const kTrack = L"\\My Documents\\Brenlow\\gpx.gpx";

// Reads in binary mode so that the CR LF line ends stay visible to the comparisons. A file that
// cannot be opened gives an empty string, the same as an empty file.
std::string ReadAll(const std::string& hostPath) {
    std::ifstream in(hostPath, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

// The search goes on one character after each hit, so overlapping matches count as well: "aa" is
// found twice in "aaa".
size_t CountOf(const std::string& text, const std::string& what) {
    size_t count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}

// The date is the same for every fix, so a time of 00:00:00 after 23:59:59 stays on 15 December
// and does not roll over to the next day.
GpsData Fix(double latitude, double longitude, double height, int hour, int minute, int second) {
    GpsData data;
    data.latitude = latitude;
    data.longitude = longitude;
    data.altitude = height;
    data.year = 2026;
    data.month = 12;
    data.day = 15;
    data.hour = static_cast<uint16_t>(hour);
    data.minute = static_cast<uint16_t>(minute);
    data.second = static_cast<uint16_t>(second);
    data.status = 1;
    return data;
}

// The template delivered with the program; its lines as the writer writes them (CR LF).
std::vector<std::string> TemplateLines() {
    // getline removes only the LF, so the CR LF added below matches as long as the template's
    // lines arrive without a CR of their own.
    std::ifstream in(VELTRA_SOURCE_ROOT "/data/program/gpx.txt");
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line))
        lines.push_back(line + "\r\n");
    return lines;
}

class GpxWriterTest : public DeviceRootTest {
protected:
    // The base class goes first because CreateFolders needs the device root it sets up; the
    // track's folder then exists before a test plants a file or builds a writer.
    void SetUp() override {
        DeviceRootTest::SetUp();
        ASSERT_TRUE(files::CreateFolders(L"\\My Documents\\Brenlow"));
    }
    void InstallTemplate() { InstallBesideProgram(VELTRA_SOURCE_ROOT "/data/program/gpx.txt", L"gpx.txt"); }
    // Puts a template of the test's own where the writer looks for it. The temporary stream closes
    // at the end of the statement, so the content is on disk before a writer is built.
    void WriteTemplate(const std::string& content) {
        std::ofstream(HostPath(files::GpxTemplateFile()), std::ios::binary) << content;
    }
    std::string Track() { return ReadAll(HostPath(kTrack)); }
};

TEST_F(GpxWriterTest, every_epoch_leaves_a_complete_document) {
    InstallTemplate();
    const std::vector<std::string> lines = TemplateLines();
    ASSERT_EQ(lines.size(), 9u);
    const std::string header = lines[0] + lines[1] + lines[2] + lines[3] + lines[4];
    const std::string footer = lines[6] + lines[7] + lines[8];

    GpxWriter writer(kTrack);
    EXPECT_TRUE(writer.Error().empty());
    // Construction alone already writes header and footer, so a track without points is a closed
    // document too.
    EXPECT_EQ(Track(), header + footer);
    // The values cover both signs, the smallest step that nine decimals can show, a height of zero
    // that must still print as 0.000, and one-digit times that need their leading zero.
    const GpsData fixes[] = {Fix(48.123456789, 2.5, 101.25, 23, 59, 58), Fix(-33.5, -70.25, -12.5, 23, 59, 59),
                             Fix(0.000000001, -179.999999999, 0, 0, 0, 0)};
    const char* const written[] = {
        "<trkpt lat=\"48.123456789\" "
        "lon=\"2.500000000\"><ele>101.250</ele><time>2026-12-15T23:59:58Z</time></trkpt>\r\n",
        "<trkpt lat=\"-33.500000000\" "
        "lon=\"-70.250000000\"><ele>-12.500</ele><time>2026-12-15T23:59:59Z</time></trkpt>\r\n",
        "<trkpt lat=\"0.000000001\" "
        "lon=\"-179.999999999\"><ele>0.000</ele><time>2026-12-15T00:00:00Z</time></trkpt>\r\n"};
    std::string points;
    for (int i = 0; i < 3; ++i) {
        writer.AddPoint(&fixes[i]);
        points += written[i];
        // The whole file is read while the writer is still alive, so AddPoint must have the point
        // and the footer on disk when it returns. The new point has to land between the earlier
        // points and the footer, with no second footer left behind.
        EXPECT_EQ(Track(), header + points + footer) << "after point " << i;
    }
    // A missing fix is ignored, and the file stays the same byte for byte.
    writer.AddPoint(nullptr);
    EXPECT_EQ(Track(), header + points + footer);
}

TEST_F(GpxWriterTest, reenabling_continues_in_a_new_segment) {
    InstallTemplate();
    // A null path gives a writer that is switched off: it takes points without creating a file.
    GpxWriter writer(nullptr);
    EXPECT_FALSE(writer.IsActive());
    const GpsData fix = Fix(1, 2, 3, 4, 5, 6);
    writer.AddPoint(&fix);
    EXPECT_FALSE(files::FileExists(kTrack));

    writer.Enable(kTrack);
    writer.AddPoint(&fix);
    writer.Enable(kTrack); // already active: the same file goes on
    writer.AddPoint(&fix);
    EXPECT_EQ(CountOf(Track(), "<trkseg>"), 1u);
    EXPECT_EQ(CountOf(Track(), "<trkpt "), 2u);

    // Enabling with null switches the writer off. The next Enable finds the finished file and goes
    // on in it: the three points stay together, split two and one over two segments.
    writer.Enable(nullptr);
    writer.Enable(kTrack);
    writer.AddPoint(&fix);
    const std::string track = Track();
    EXPECT_EQ(CountOf(track, "<trkseg>"), 2u);
    EXPECT_EQ(CountOf(track, "</trkseg>"), 2u);
    EXPECT_EQ(CountOf(track, "<trkpt "), 3u);
    // The new segment opens right after the old one closed, and the document ends with the footer.
    EXPECT_NE(track.find("</trkpt>\r\n</trkseg>\r\n<trkseg>\r\n<trkpt "), std::string::npos);
    // 27 is the length of the three closing lines with their line ends: 11 + 8 + 8.
    EXPECT_EQ(track.substr(track.size() - 27), "</trkseg>\r\n</trk>\r\n</gpx>\r\n");
}

TEST_F(GpxWriterTest, file_without_segment_end_is_recreated) {
    InstallTemplate();
    // Without a segment end there is no place to continue from, so the writer starts the file
    // afresh from the template instead of adding to it.
    std::ofstream(HostPath(kTrack)) << "<gpx>not a track</gpx>\n";
    GpxWriter writer(kTrack);
    const GpsData fix = Fix(1, 2, 3, 4, 5, 6);
    writer.AddPoint(&fix);
    const std::string track = Track();
    EXPECT_EQ(track.find("not a track"), std::string::npos);
    // rfind with position 0 can only match at the very start, which makes it a "begins with" test.
    EXPECT_EQ(track.rfind("<?xml", 0), 0u);
    EXPECT_EQ(CountOf(track, "<trkpt "), 1u);
}

TEST_F(GpxWriterTest, missing_template_leaves_the_track_untouched) {
    std::ofstream(HostPath(kTrack), std::ios::binary) << "old content";
    GpxWriter writer(kTrack);
    const GpsData fix = Fix(1, 2, 3, 4, 5, 6);
    writer.AddPoint(&fix);
    // Being active does not mean that points are written: the writer stays switched on without a
    // template, and only Error tells that something is wrong.
    EXPECT_TRUE(writer.IsActive());
    EXPECT_NE(writer.Error().find(L"gpx.txt"), std::wstring::npos);
    EXPECT_EQ(Track(), "old content");
}

TEST_F(GpxWriterTest, refused_point_format_writes_nothing) {
    // The pattern has the right number of conversions, nine, but the first would take a double for
    // a pointer. The writer must refuse it before it creates the track, and name the conversion in
    // its error.
    WriteTemplate("<gpx><trk>\n<trkseg>\n<trkpt>%s %f %f %d %d %d %d %d %d</trkpt>\n</trkseg>\n</trk></gpx>\n");
    GpxWriter writer(kTrack);
    const GpsData fix = Fix(1, 2, 3, 4, 5, 6);
    writer.AddPoint(&fix);
    EXPECT_FALSE(files::FileExists(kTrack));
    EXPECT_NE(writer.Error().find(L"%s"), std::wstring::npos);
}

TEST(CheckGpxPointFormat, accepts_only_three_doubles_then_six_integers) {
    struct Case {
        const char* format;
        bool ok;
    };
    // The two accepted rows show what is free: any floating conversion in the first three places,
    // any int-sized one in the other six, plus widths, precisions and a literal %%. Each refused
    // row breaks one thing, since a conversion that does not fit its argument is undefined
    // behaviour in printf. Even %c is refused, although it takes an int.
    const Case cases[] = {
        {"<p a=\"%.9f\" b=\"%.9lf\"><e>%8.3f</e><t>%04d-%02d-%02dT%02d:%02d:%02dZ</t></p>\n", true},
        {"%e %G %a %i %u %x %X %o %hd 100%%", true},
        {"%f %f %d %d %d %d %d %d", false},       // a double missing
        {"%f %f %f %d %d %d %d %d %d %d", false}, // an integer too many
        {"%d %f %f %f %d %d %d %d %d", false},    // out of order
        {"%f %f %f %d %d %d %d %d %s", false},    // reads a pointer
        {"%f %f %f %d %d %d %d %d %n", false},    // writes memory
        {"%*f %f %f %d %d %d %d %d %d", false},   // takes a width argument
        {"%f %.*f %f %d %d %d %d %d %d", false},  // takes a precision argument
        {"%Lf %f %f %d %d %d %d %d %d", false},   // reads a long double
        {"%f %f %f %lld %d %d %d %d %d", false},  // reads a long long
        {"%f %f %f %d %d %d %d %d %c", false},
        {"%f %f %f %d %d %d %d %d %d %", false}, // unfinished conversion
        {"", false},
    };
    for (const Case& c : cases) {
        std::string problem;
        EXPECT_EQ(CheckGpxPointFormat(c.format, problem), c.ok) << c.format;
        // The problem text is filled exactly when the format is refused, so a caller can show it
        // as the reason.
        EXPECT_EQ(problem.empty(), c.ok) << c.format;
    }
}

// The track of the peer check: written by the writer, compared with the committed file, which
// gpsbabel and ogrinfo read (their outputs are committed beside it by make_gpx_peer_data.sh).
const GpsData kPeerTrack[] = {Fix(47.397141234, 8.549276543, 488.123, 23, 59, 57),
                              Fix(47.397152871, 8.549301119, 488.207, 23, 59, 58),
                              Fix(-33.856784001, 151.215297002, 4.5, 23, 59, 59),
                              Fix(0.000000001, -179.999999999, -0.25, 0, 0, 0), Fix(-89.5, 0.0, 2800.75, 12, 30, 45)};

TEST_F(GpxWriterTest, track_matches_the_file_the_peers_read) {
    InstallTemplate();
    {
        // The inner block ends the writer's life before the file is copied and compared.
        GpxWriter writer(kTrack);
        for (const GpsData& fix : kPeerTrack)
            writer.AddPoint(&fix);
    }
    // Setting the variable renews the sample from the current writer, even when the comparison
    // below fails. The committed outputs of both tools then have to be made again as well.
    if (const char* out = std::getenv("VELTRA_GPX_SAMPLE_OUT"))
        std::filesystem::copy_file(HostPath(kTrack), out, std::filesystem::copy_options::overwrite_existing);
    EXPECT_EQ(Track(), ReadAll(VELTRA_TEST_DATA "/peer_track.gpx"));
}

// gpsbabel -i gpx ... -o unicsv: "No,Latitude,Longitude,Altitude,Date,Time".
TEST(GpxWriterPeers, gpsbabel_reads_every_point_and_time) {
    std::ifstream in(VELTRA_TEST_DATA "/peer_track.gpsbabel.csv");
    std::string line;
    ASSERT_TRUE(std::getline(in, line));
    EXPECT_EQ(line.rfind("No,Latitude,Longitude,Altitude,Date,Time", 0), 0u) << line;
    size_t row = 0;
    while (std::getline(in, line)) {
        // Checked before the table is indexed, so a surplus row ends the test instead of reading
        // past the end; missing rows show up in the count after the loop.
        ASSERT_LT(row, std::size(kPeerTrack));
        const GpsData& fix = kPeerTrack[row];
        int no, year, month, day, hour, minute, second;
        double latitude, longitude, altitude;
        // Ten fields: the row number, three decimals, three parts of the date and three of the
        // time. Whatever follows the seconds is not looked at.
        ASSERT_EQ(std::sscanf(line.c_str(), "%d,%lf,%lf,%lf,%d/%d/%d,%d:%d:%d", &no, &latitude, &longitude, &altitude,
                              &year, &month, &day, &hour, &minute, &second),
                  10)
            << line;
        EXPECT_NEAR(latitude, fix.latitude, 1e-6) << line; // gpsbabel prints 6 decimals
        EXPECT_NEAR(longitude, fix.longitude, 1e-6);
        // Rounding to one decimal can be off by 0.05, as for 2800.75; the extra 0.0001 absorbs the
        // binary rounding of such a tie.
        EXPECT_NEAR(altitude, fix.altitude, 0.0501); // and 1 decimal
        EXPECT_EQ((std::vector<int>{year, month, day, hour, minute, second}),
                  (std::vector<int>{fix.year, fix.month, fix.day, fix.hour, fix.minute, fix.second}));
        ++row;
    }
    EXPECT_EQ(row, std::size(kPeerTrack));
}

// ogrinfo -ro -al -q track_points: one "ele (Real) = " and "time (DateTime) = " and a POINT per feature.
TEST(GpxWriterPeers, ogrinfo_reads_every_point_and_time) {
    std::ifstream in(VELTRA_TEST_DATA "/peer_track.ogrinfo.txt");
    std::string line;
    std::vector<std::string> elevations, times, points;
    while (std::getline(in, line)) {
        // The value starts three characters after the place found, the length of " = ". A line
        // without it yields no value and shows up as a missing entry in the size checks below.
        const size_t at = line.find(" = ");
        if (line.find("ele (Real)") != std::string::npos && at != std::string::npos)
            elevations.push_back(line.substr(at + 3));
        else if (line.find("time (DateTime)") != std::string::npos && at != std::string::npos)
            times.push_back(line.substr(at + 3));
        else if (line.find("POINT (") != std::string::npos)
            points.push_back(line.substr(line.find("POINT (") + 7));
        EXPECT_EQ(line.find("ERROR"), std::string::npos) << line;
        EXPECT_EQ(line.find("Warning"), std::string::npos) << line;
    }
    // The three lists are matched by position, so their sizes must agree before the loop; an
    // unreadable file fails here with empty lists.
    ASSERT_EQ(points.size(), std::size(kPeerTrack));
    ASSERT_EQ(times.size(), std::size(kPeerTrack));
    ASSERT_EQ(elevations.size(), std::size(kPeerTrack));
    for (size_t i = 0; i < points.size(); ++i) {
        const GpsData& fix = kPeerTrack[i];
        double longitude, latitude;
        // A POINT names the longitude first, the other way round from the arguments of Fix.
        ASSERT_EQ(std::sscanf(points[i].c_str(), "%lf %lf", &longitude, &latitude), 2) << points[i];
        EXPECT_NEAR(latitude, fix.latitude, 1e-9) << points[i];
        EXPECT_NEAR(longitude, fix.longitude, 1e-9);
        EXPECT_NEAR(std::stod(elevations[i]), fix.altitude, 1e-9);
        char expected[64];
        // The suffix +00 shows that the time was read as UTC; the first point must give
        // "2026/12/15 23:59:57+00".
        std::snprintf(expected, sizeof expected, "%04d/%02d/%02d %02d:%02d:%02d+00", fix.year, fix.month, fix.day,
                      fix.hour, fix.minute, fix.second);
        EXPECT_EQ(times[i], expected);
    }
}

} // namespace
