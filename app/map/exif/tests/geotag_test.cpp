// Geotagging photos: the rationals of the conversions, every fixture photo tagged as the committed
// result that exiftool and exiv2 read (made by data/make_fixtures.py), and every failure leaving
// the photo byte-identical, short writes and a temporary that cannot be made included.
#include "app/map/exif/jpeg_file.h"
#include "platform/files/device_root.h"
#include "platform/time/device_clock.h"

#include <gtest/gtest.h>

#include "app/map/exif/tiff_block.h"

#include <cmath>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The position and time the fixture script tagged with.
constexpr double kLatitude = -33.8568, kLongitude = 151.2153, kAltitude = 58.1234, kDirection = 123.45;

// Reads in binary mode so the bytes are compared exactly. A file that cannot be opened gives an
// empty string, not an error.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

fs::path Data(const std::string& relative) {
    return fs::path(VELTRA_TEST_DATA) / relative;
}

// Picks out each "name": digit pair by pattern, without a JSON parser. One digit is taken as the
// result, and the map hands the fixtures out sorted by name.
std::map<std::string, int> FixtureResults() {
    const std::string text = ReadFile(Data("expected/results.json"));
    std::map<std::string, int> results;
    const std::regex row("\"(\\w+)\": (\\d)");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), row); it != std::sregex_iterator(); ++it) {
        results[(*it)[1]] = std::stoi((*it)[2]);
    }
    return results;
}

// Answers the first number behind the key. A missing key gives NAN, which makes EXPECT_NEAR fail,
// because no comparison with NAN is true. Exponents are not part of the pattern, so "1e-05" would
// be read as 1.
double JsonNumber(const std::string& json, const std::string& key) {
    std::smatch match;
    const std::regex number("\"" + key + "\": (-?[0-9.]+)");
    return std::regex_search(json, match, number) ? std::stod(match[1]) : NAN;
}

class Geotag : public testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time in separate roots. A
        // leftover folder of an earlier process with the same id is cleared next.
        root_ = fs::temp_directory_path() / ("veltra_geotag_" + std::to_string(::getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_);
        // The root must be set before a photo is tagged, since the tests pass device paths such as
        // "jfif.jpg" that are looked up below it.
        ASSERT_TRUE(files::SetDeviceRoot(root_.string()));
        ASSERT_TRUE(devclock::SetSystemTime({2016, 5, 0, 3, 9, 7, 5, 0}));
    }
    void TearDown() override {
        // The clock is shared by the whole process, so its offset is cleared for whatever test
        // runs next.
        devclock::SetOffset(std::chrono::nanoseconds(0));
        fs::remove_all(root_);
    }
    // Copies an input fixture into the device root and answers its device path.
    std::wstring Photo(const std::string& name) {
        // Overwriting lets a test take a fresh copy of the same fixture on every turn of a loop.
        fs::copy_file(Data("inputs/" + name + ".jpg"), root_ / (name + ".jpg"), fs::copy_options::overwrite_existing);
        return std::wstring(name.begin(), name.end()) + L".jpg";
    }
    std::string Bytes(const std::string& name) { return ReadFile(root_ / (name + ".jpg")); }
    // The files of the root (the standard folders every root has are not counted).
    std::size_t FilesInRoot() {
        // A tagging that cleans up leaves a count of 1, the photo itself; a forgotten temporary
        // would make it 2.
        std::size_t n = 0;
        for (const auto& e : fs::directory_iterator(root_))
            n += e.is_directory() ? 0 : 1;
        return n;
    }

    fs::path root_;
};

TEST(GeotagConversions, angles_altitudes_and_directions_become_the_rationals_exif_readers_expect) {
    struct Angle {
        double degrees;
        std::uint32_t d, m, thousandthsOfSecond;
    };
    // -33.8568 loses its sign: 33 degrees, 0.8568 * 60 = 51.408 gives 51 minutes, and 0.408 * 60 =
    // 24.48 seconds gives 24480 thousandths. 12.999999 stays just below 13 degrees, with 59.9964
    // seconds written as 59996.
    const Angle angles[] = {{45.5, 45, 30, 0}, {-33.8568, 33, 51, 24480}, {12.999999, 12, 59, 59996}, {0, 0, 0, 0}};
    for (const Angle& a : angles) {
        Exif::Rational dms[3];
        Exif::AngleToRationals(a.degrees, dms);
        EXPECT_EQ(dms[0].numerator, a.d) << a.degrees;
        EXPECT_EQ(dms[1].numerator, a.m) << a.degrees;
        EXPECT_EQ(dms[2].numerator, a.thousandthsOfSecond) << a.degrees;
        EXPECT_EQ(dms[0].denominator * dms[1].denominator, 1u);
        EXPECT_EQ(dms[2].denominator, 1000u);
    }
    // These values show rounding, not cutting: 123.4567 is 123456.7 thousandths and becomes
    // 123457, where cutting would give 123456. The numerator is unsigned, so a negative altitude
    // is passed as its absolute value.
    EXPECT_EQ(Exif::ThousandthsRational(123.4567).numerator, 123457u);
    EXPECT_EQ(Exif::ThousandthsRational(std::fabs(-12.3456)).numerator, 12346u);
    EXPECT_EQ(Exif::ThousandthsRational(359.99).numerator, 359990u);
}

TEST_F(Geotag, every_fixture_is_tagged_as_the_peers_read_it_or_left_byte_identical) {
    const std::map<std::string, int> results = FixtureResults();
    // Without this check an empty or unreadable results file would let the loop below pass with
    // nothing tested.
    ASSERT_GE(results.size(), 10u);
    for (const auto& [name, expected] : results) {
        const std::wstring photo = Photo(name);
        // The device clock runs on: set it just before each tagging whose bytes are compared.
        ASSERT_TRUE(devclock::SetSystemTime({2016, 5, 0, 3, 9, 7, 5, 0}));
        // Standard output is captured because a segment that ends too early is reported there, and
        // the fixture short_app1 must give exactly that message while the others print nothing.
        testing::internal::CaptureStdout();
        const int result = Exif::GeotagJpegFile(photo, kLatitude, kLongitude, kAltitude, kDirection);
        const std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_EQ(result, expected) << name;
        if (expected == 1) {
            EXPECT_EQ(Bytes(name), ReadFile(Data("expected/" + name + ".jpg"))) << name;
        } else {
            EXPECT_EQ(Bytes(name), ReadFile(Data("inputs/" + name + ".jpg"))) << name;
        }
        EXPECT_EQ(printed, name == "short_app1" ? "Oops! We can't read enough\n" : "") << name;
        EXPECT_EQ(FilesInRoot(), 1u) << name << ": a temporary was left";
        // The photo is removed so that the next fixture's file count again starts from an empty
        // root.
        fs::remove(root_ / (name + ".jpg"));
    }
}

// Tags nothing itself. It checks the readings stored beside the expected photos, so the byte
// comparison in the previous test rests on files whose position, date and time two independent
// readers understood.
TEST_F(Geotag, the_committed_peer_readings_agree_with_the_position_written) {
    const std::map<std::string, int> results = FixtureResults();
    ASSERT_GE(results.size(), 10u);
    for (const auto& [name, expected] : results) {
        if (expected != 1 || name == "app0_marker_bytes") {
            continue;
        }
        const std::string json = ReadFile(Data("expected/" + name + ".exiftool.json"));
        // One thousandth of a second of arc is 1/3600000 degree, about 2.78e-7, so the tolerance
        // allows one unit of the last written place. The altitude may be off by half a thousandth:
        // 58.1234 is stored as 58.123.
        EXPECT_NEAR(JsonNumber(json, "GPSLatitude"), kLatitude, 2.8e-7) << name;
        EXPECT_NEAR(JsonNumber(json, "GPSLongitude"), kLongitude, 2.8e-7) << name;
        EXPECT_NEAR(JsonNumber(json, "GPSAltitude"), kAltitude, 0.0005) << name;
        EXPECT_NE(json.find("\"GPSMapDatum\": \"WGS-84\""), std::string::npos) << name;
        EXPECT_NE(json.find("\"GPSDateStamp\": \"2016:05:03\""), std::string::npos) << name;
        EXPECT_NE(json.find("\"GPSTimeStamp\": \"09:07:05\""), std::string::npos) << name;
        const std::string exiv2 = ReadFile(Data("expected/" + name + ".exiv2.txt"));
        // exiv2 shows the stored rationals themselves: 33 degrees, 51 minutes and 24480/1000
        // seconds, which is 33.8568 without its sign.
        EXPECT_NE(exiv2.find("33/1 51/1 24480/1000"), std::string::npos) << name;
        EXPECT_NE(exiv2.find("9/1 7/1 5/1"), std::string::npos) << name;
    }
}

TEST_F(Geotag, a_photo_without_exif_gets_the_gps_only_block_ahead_of_its_app0) {
    const std::string before = ReadFile(Data("inputs/jfif.jpg"));
    ASSERT_EQ(Exif::GeotagJpegFile(Photo("jfif"), 45.5, 7.25, 10, 0), 1);
    const std::string after = Bytes("jfif");
    // The length word 0x0164 is 356: 2 for itself, 6 for the signature and 348 for the block. The
    // literal is split before "Exif" because the E would otherwise be read as another hex digit of
    // \x64, and the explicit size keeps the zero bytes.
    EXPECT_EQ(after.substr(0, 12), std::string("\xFF\xD8\xFF\xE1\x01\x64"
                                               "Exif\0\0",
                                               12));
    EXPECT_EQ(after.substr(12, 4), std::string("II*\0", 4));
    // The rest of the photo starts behind SOI (2 bytes), the APP1 marker (2) and the segment
    // (356).
    EXPECT_EQ(after.substr(2 + 2 + 356), before.substr(2)) << "APP0 and the rest follow unchanged";
    // IFD0 restates the JFIF header's resolution: no unit, 1 by 1.
    Exif::TiffBlock block(reinterpret_cast<const std::uint8_t*>(after.data()) + 12, 348);
    ASSERT_TRUE(block.IsSound());
    const Exif::Entry* unit = block.GetIfd0()->FindEntry(296);
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit->valueBytes[0], 1);
    const Exif::Entry* x = block.GetIfd0()->FindEntry(282);
    ASSERT_NE(x, nullptr);
    // Offsets in the block count from the TIFF header, which stands 12 bytes into the file, so 12
    // is added to find the rational 1/1.
    EXPECT_EQ(after.substr(12 + x->offset, 8), std::string("\x01\0\0\0\x01\0\0\0", 8));
}

TEST_F(Geotag, a_complete_gps_directory_is_rewritten_in_place_and_a_partial_one_keeps_its_tags) {
    const std::string complete = ReadFile(Data("inputs/gps_complete.jpg"));
    ASSERT_EQ(Exif::GeotagJpegFile(Photo("gps_complete"), 1, 2, 3, 4), 1);
    // An unchanged file size shows that the values were overwritten where they stood and no
    // directory was added.
    EXPECT_EQ(Bytes("gps_complete").size(), complete.size());
    const std::string partial = ReadFile(Data("expected/gps_without_direction.exiftool.json"));
    EXPECT_EQ(partial.find("GPSImgDirection"), std::string::npos) << "a missing tag is not added";
}

TEST_F(Geotag, a_direction_out_of_range_or_an_unusable_position_changes_nothing) {
    // 359.99 is the largest direction tried that is accepted; 359.995 in the table below is
    // already refused.
    EXPECT_EQ(Exif::GeotagJpegFile(Photo("exif_little_endian"), 1, 2, 3, 359.99), 1);
    struct Case {
        double latitude, longitude, altitude, direction;
    };
    // Each row has one unusable value: a direction too large, negative or not a number, a latitude
    // or longitude off the globe, or an altitude that is infinite or too large. 1e10 metres would
    // need 1e13 thousandths, more than a 32-bit numerator holds.
    const Case refused[] = {{1, 2, 3, 359.995}, {1, 2, 3, -1},  {1, 2, 3, NAN},      {NAN, 2, 3, 4},
                            {91, 2, 3, 4},      {1, 181, 3, 4}, {1, 2, INFINITY, 4}, {1, 2, 1e10, 4}};
    for (const Case& c : refused) {
        const std::wstring photo = Photo("exif_big_endian");
        EXPECT_EQ(Exif::GeotagJpegFile(photo, c.latitude, c.longitude, c.altitude, c.direction), 0) << c.direction;
        EXPECT_EQ(Bytes("exif_big_endian"), ReadFile(Data("inputs/exif_big_endian.jpg")));
    }
    EXPECT_EQ(Exif::GeotagJpegFile(L"missing.jpg", 1, 2, 3, 4), 0);
}

TEST_F(Geotag, the_temporary_takes_the_first_free_name_and_a_taken_one_is_left_alone) {
    const std::wstring photo = Photo("exif_big_endian");
    // The stream is a temporary object, so the file is written and closed at the end of this
    // statement, before the tagging looks for a free name.
    std::ofstream(root_ / "exif_big_endian.jpg_") << "someone else's file";
    ASSERT_TRUE(devclock::SetSystemTime({2016, 5, 0, 3, 9, 7, 5, 0}));
    ASSERT_EQ(Exif::GeotagJpegFile(photo, kLatitude, kLongitude, kAltitude, kDirection), 1);
    EXPECT_EQ(ReadFile(root_ / "exif_big_endian.jpg_"), "someone else's file");
    // With "_" taken, the temporary is made as "__"; it is gone afterwards because it was renamed
    // over the photo.
    EXPECT_FALSE(fs::exists(root_ / "exif_big_endian.jpg__"));
    EXPECT_EQ(Bytes("exif_big_endian"), ReadFile(Data("expected/exif_big_endian.jpg")));
}

// Runs a tagging in a child under a resource limit (as root, file modes cannot make writes fail).
int TagUnderLimit(const std::wstring& photo, int resource, rlim_t limit) {
    // The limit is set in a child so that it ends with the child and cannot affect later tests.
    // The child hands back the tagging result as its exit status and leaves through _exit, without
    // running the parent's exit handlers.
    const pid_t child = ::fork();
    if (child == 0) {
        // A write past the file size limit normally ends the process with this signal. Ignored, it
        // makes the write fail with an error, which is the path to be tested.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit small{limit, limit};
        ::setrlimit(resource, &small);
        ::_exit(Exif::GeotagJpegFile(photo, 1, 2, 3, 4));
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child ended by a signal gives -1, which matches neither result of a tagging.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(Geotag, a_short_write_or_a_temporary_that_cannot_be_made_leaves_the_photo_whole) {
    // One photo has to grow and the other only has values replaced in place; both must survive a
    // write that stops partway.
    for (const char* name : {"exif_big_endian", "gps_complete"}) {
        const std::wstring photo = Photo(name);
        EXPECT_EQ(TagUnderLimit(photo, RLIMIT_FSIZE, 700), 0) << name;
        EXPECT_EQ(Bytes(name), ReadFile(Data(std::string("inputs/") + name + ".jpg"))) << name;
        EXPECT_EQ(FilesInRoot(), 1u) << name << ": the temporary must be removed";
        fs::remove(root_ / (std::string(name) + ".jpg"));
    }
    // A photo whose name has the file system's full length leaves no room for the temporary's "_".
    const std::string longest(255 - 4, 'p');
    // 251 letters and ".jpg" make 255 characters, so the temporary's name would need 256.
    fs::copy_file(Data("inputs/jfif.jpg"), root_ / (longest + ".jpg"));
    const std::wstring photo(longest.begin(), longest.end());
    EXPECT_EQ(Exif::GeotagJpegFile(photo + L".jpg", 1, 2, 3, 4), 0);
    EXPECT_EQ(ReadFile(root_ / (longest + ".jpg")), ReadFile(Data("inputs/jfif.jpg")));
    EXPECT_EQ(FilesInRoot(), 1u);
    // With 250 letters the photo's name has 254 characters and the temporary's exactly 255, which
    // still fits.
    fs::copy_file(Data("inputs/jfif.jpg"), root_ / (longest.substr(1) + ".jpg"));
    EXPECT_EQ(Exif::GeotagJpegFile(photo.substr(1) + L".jpg", 1, 2, 3, 4), 1) << "one character shorter works";
}

} // namespace
