/*
 * Tests the parts the grid classes rest on: the numbered error log, the file wrapper and the base
 * class of the grid transformations. The log test writes to a log of its own. The other two
 * provoke failures and read what the library's shared log gained, so the wording and layout of the
 * reports are part of what is checked.
 */
#include "coordinates/transform/engine/tests/test_root.h"
#include "coordinates/transform/grids/ct_file.h"
#include "coordinates/transform/grids/geo2d_trans_base.h"
#include "coordinates/transform/grids/grid_error_log.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string LibraryLog() {
    return krav_test::ReadHostFile(krav_test::DeviceRoot() + "/_err.err");
}

// What the library's log gained while `action` ran.
template <class Action> std::string LoggedBy(Action action) {
    // The shared log keeps the reports of earlier tests, so just the text past its former length
    // is returned; otherwise an old report could satisfy a search.
    const size_t before = LibraryLog().size();
    action();
    return LibraryLog().substr(before);
}

TEST(GridErrorLog, writes_a_banner_once_then_numbered_reports) {
    // Writing a file puts the logs folder in place before the log is opened in it.
    krav_test::WriteDeviceFile("logs/readme.txt", "x");
    GridErrorLog log;
    EXPECT_EQ(log.Report(0, "module", "detail"), 0);
    EXPECT_FALSE(log.IsOpen()); // a report of 0 writes nothing and opens nothing
    ASSERT_EQ(log.Open("\\logs\\own.err", nullptr), 0);
    // Report hands back the code it was given, whether or not it knows a message for it, so a
    // caller can report and return in one statement.
    EXPECT_EQ(log.Report(12, "CTest::Run", nullptr), 12);
    EXPECT_EQ(log.Report(30002, nullptr, "x.las"), 30002);
    EXPECT_EQ(log.LastCode(), 30002);
    EXPECT_STREQ(log.LogPath(), "\\logs\\own.err");
    log.Close();
    const std::string text = krav_test::ReadHostFile(krav_test::DeviceRoot() + "/logs/own.err");
    ASSERT_EQ(text.rfind("\r\n\r\n**********", 0), 0u); // date line first
    const size_t banner = text.find("\r\n**Session \r\n\r\n**********");
    ASSERT_NE(banner, std::string::npos);
    // The search starts at banner + 4, past the start of the first "**Session", so a hit would be
    // a second banner.
    EXPECT_EQ(text.find("**Session", banner + 4), std::string::npos);
    EXPECT_NE(text.find("\r\n\r\n  Error No  12:\tUnrecognized error\r\n  in module\tCTest::Run\r\n"),
              std::string::npos);
    EXPECT_NE(text.find("\r\n\r\n  Error No  30002:\tfile opening error\r\n          :\tx.las\r\n"), std::string::npos);
    EXPECT_STREQ(log.MessageFor(30025), "input point is out of bounds of NADCON grids");
    EXPECT_STREQ(log.MessageFor(-7), "Unrecognized error");
}

TEST(CTFile, reports_a_missing_file_and_reads_lines_without_their_ends) {
    CTFile missing;
    ASSERT_EQ(missing.SetPath("\\nowhere\\grid.las"), 1);
    // One failed CanOpen leaves two reports, the missing file and the refused access mode, both
    // with the path as the module.
    const std::string logged = LoggedBy([&missing] { EXPECT_FALSE(missing.CanOpen()); });
    EXPECT_NE(logged.find("Error No  30000:\tno such file\r\n  in module\t\\nowhere\\grid.las"), std::string::npos);
    EXPECT_NE(
        logged.find("Error No  30008:\tcan not open file with given access mode\r\n  in module\t\\nowhere\\grid.las"),
        std::string::npos);
    EXPECT_EQ(missing.Open(nullptr, "rb"), 0);
    EXPECT_EQ(missing.GetLength(), 0);
    EXPECT_EQ(missing.Tell(), -1);

    krav_test::WriteDeviceFile("lines.txt", "abc\r\ndef\nghi\r");
    CTFile file;
    ASSERT_EQ(file.Open("lines.txt", "rb"), 1);
    EXPECT_EQ(file.GetLength(), 13);
    char buffer[32];
    // CR LF and a lone LF both end a line and are dropped. The last line has no LF, so its CR
    // stays as content.
    const char* expected[] = {"abc", "def", "ghi\r"};
    for (const char* line : expected) {
        ASSERT_NE(file.ReadLine(buffer, sizeof buffer), nullptr);
        EXPECT_STREQ(buffer, line);
    }
    EXPECT_EQ(file.ReadLine(buffer, sizeof buffer), nullptr);

    CTFile written;
    ASSERT_EQ(written.Open("\\written.txt", "wb"), 1);
    EXPECT_NE(written.WriteLine("row"), -1);
    written.Close();
    EXPECT_EQ(krav_test::ReadHostFile(krav_test::DeviceRoot() + "/written.txt"), "row\r\n");
    // Remove deletes the file and also clears the stored path.
    EXPECT_EQ(written.Remove(), 0);
    EXPECT_STREQ(written.GetPath(), "");
}

TEST(CTGeo2DTransBase, creates_no_model_itself_and_says_why) {
    krav_test::WriteDeviceFile("models/readme.txt", "x");
    struct Case {
        int id;
        const char* folder;
        const char* report;
    };
    // Each case stops update at a different point: an ID outside the known ones, a known ID for
    // which this base class creates nothing, and a folder that does not exist.
    const Case cases[] = {
        {5, "\\models", "Error No  30021:\tinvalid unique ID"},
        {1, "\\models", "Error No  30022:\tcan not create model"},
        {0, "\\no models",
         "Error No  30009:\tno such directory\r\n  in module\tCTGeo2DTransBase::update\r\n"
         "          :\t\\no models"},
    };
    for (const Case& c : cases) {
        CTGeo2DTransBase base;
        const std::string logged = LoggedBy([&] { EXPECT_EQ(base.update(c.id, c.folder), nullptr); });
        EXPECT_NE(logged.find(c.report), std::string::npos) << c.id;
    }
    CTGeo2DTransBase base;
    // The folder is kept, with a backslash added at its end, even though this update creates no
    // model.
    base.update(1, "\\models");
    EXPECT_STREQ(base.GetDataFolder(), "\\models\\");
    EXPECT_EQ(base.CreateByName("nadcon", "\\models", nullptr), nullptr); // names compare exactly
    double x = 0, y = 0;
    // With no model created, both directions return the error code 30019 instead of a shift.
    EXPECT_EQ(base.iForward(1.0, 2.0, &x, &y), 30019);
    EXPECT_EQ(base.iBackward(1.0, 2.0, &x, &y), 30019);
    EXPECT_EQ(base.Release(), nullptr);
    EXPECT_EQ(base.GetState(), 2);
    EXPECT_EQ(base.SetUserValue(7), 7);
}

} // namespace
