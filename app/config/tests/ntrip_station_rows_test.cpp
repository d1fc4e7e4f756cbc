// Whole distances in the user's unit, the distance cell and the measurement system of a real
// U.S. locale (made with localedef when the system has none).
#include "app/config/links/ntrip_station_rows.h"
#include "platform/ui/locale.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

TEST(NtripStationRows, distances_are_rounded_half_up_and_right_aligned_with_their_unit) {
    const struct {
        double metres;
        bool miles;
        const wchar_t* cell;
    } cases[] = {
        {12400, false, L"   12 km"}, {12500, false, L"   13 km"}, {1609.35, true, L"    1 mi"},
        {0, false, L"    0 km"},     {123456789, false, L"123457 km"}, {804.6, true, L"    0 mi"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ntrip_rows::DistanceCell(ntrip_rows::WholeDistance(c.metres, c.miles), c.miles), c.cell)
            << c.metres;
    EXPECT_TRUE(ntrip_rows::UsesMiles(L"1"));
    EXPECT_FALSE(ntrip_rows::UsesMiles(L"0"));
    EXPECT_EQ(ntrip_rows::Trimmed("  MP 1  "), L"MP 1");
    EXPECT_EQ(ntrip_rows::Trimmed("   "), L"");
}

TEST(NtripStationRows, carrier_solution_and_nmea_read_as_words) {
    const struct {
        int carrier, solution, nmea;
        const wchar_t *carrierText, *solutionText, *nmeaText;
    } cases[] = {{0, 0, 0, L"No", L"Single Base", L"No"}, {1, 1, 1, L"L1", L"Network", L"Yes"},
                 {2, 0, 0, L"L1&L2", L"Single Base", L"No"}, {7, 3, 2, L"L1&L2", L"Network", L"Yes"}};
    for (const auto& c : cases) {
        NtripStation s;
        s.carrier = c.carrier, s.solution = c.solution, s.nmea = c.nmea;
        s.distance = 12;
        const auto rows = ntrip_rows::DetailRows(s, true);
        ASSERT_EQ(rows.size(), 12u);
        EXPECT_EQ(rows[2].second, L"12 mi");
        EXPECT_EQ(rows[5].second, c.carrierText);
        EXPECT_EQ(rows[10].second, c.solutionText);
        EXPECT_EQ(rows[11].second, c.nmeaText);
    }
}

// glibc reports the U.S. system as 2 through LC_MEASUREMENT; the program sees "1", as the device did.
TEST(NtripStationRows, a_us_locale_measures_in_miles_and_a_german_one_in_kilometres) {
    const std::string dir = std::filesystem::temp_directory_path() / "veltra-locales";
    std::filesystem::create_directories(dir);
    for (const char* name : {"en_US", "de_DE"}) {
        const std::string target = dir + "/" + name + ".UTF-8";
        if (!std::filesystem::exists(target)) {
            const std::string make = std::string("localedef -i ") + name + " -f UTF-8 " + target + " 2>/dev/null";
            if (std::system(make.c_str()) != 0)
                GTEST_SKIP() << "localedef cannot make " << name << " (package locales)";
        }
    }
    // In a child: glibc keeps (and the leak checker reports) the search path a LOCPATH locale load
    // allocates, and the environment changes stay out of the other tests.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::setenv("LOCPATH", dir.c_str(), 1);
        ::unsetenv("LC_ALL");
        int failures = 0;
        const struct {
            const char* locale;
            const wchar_t* system;
        } cases[] = {{"en_US.UTF-8", L"1"}, {"de_DE.UTF-8", L"0"}, {"C", L"0"}, {"xx_XX.UTF-8", L"0"}};
        for (const auto& c : cases) {
            ::setenv("LC_MEASUREMENT", c.locale, 1);
            failures += ui::MeasurementSystem() != c.system;
        }
        ::_exit(failures);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "cases that read the wrong system";
}

} // namespace
