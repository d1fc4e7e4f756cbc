// The Configuration command on the whole program: the receiver swapped between two simulated
// receivers while the position thread runs and the view ticks, a port that does not open, and the
// base position shown in job coordinates and taken back.
#include "app/frame/tests/configuration_fixture.h"
#include "coordinates/transform/engine/library_state.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

namespace {

using configuration_testing::Configuration;

TEST_F(Configuration, swaps_the_receiver_back_and_forth_while_the_position_thread_runs) {
    StartReceiverOn("COM2", 46.0512345, 14.5054321); // the internal receiver
    StartReceiverOn("COM6", 45.3, 13.9);             // an external one
    ui::MessageBoxRecorder boxes;
    CKVBApp app;
    ASSERT_TRUE(app.InitInstance());
    CKVBDoc* doc = app.GetDocument();
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(doc->Process().IsRunning());
    ASSERT_TRUE(WaitForLatitude(*doc, 46.0512345));

    for (int swap = 0; swap < 6; ++swap) {
        const bool external = swap % 2 == 0;
        const GpsCom* before = doc->Receiver();
        const size_t commandsBefore = sims_[external ? 1 : 0]->ReceivedCommands().size();
        RunCommand(app, [&](CConfigDlg& dialog) {
            dialog.settings.IsExternalGps = external;
            dialog.settings.LastUsedExternalRoverComPort = L"COM6";
        });
        SCOPED_TRACE(swap);
        EXPECT_NE(doc->Receiver(), before) << "a new driver for the new port";
        ASSERT_TRUE(doc->Receiver()->IsOpen());
        EXPECT_TRUE(doc->Process().IsRunning());
        EXPECT_EQ(doc->ready, 1);
        EXPECT_EQ(app.ReceiverConnected, 1);
        // The new receiver was configured, and its position is the one published.
        EXPECT_GT(sims_[external ? 1 : 0]->ReceivedCommands().size(), commandsBefore);
        EXPECT_TRUE(WaitForLatitude(*doc, external ? 45.3 : 46.0512345));
    }
    EXPECT_TRUE(boxes.Calls().empty()) << boxes.LastText();

    // Cancel changes no setting and keeps the driver, but the receiver is configured again.
    const GpsCom* kept = doc->Receiver();
    const size_t commandsBefore = sims_[0]->ReceivedCommands().size();
    RunCommand(app, [](CConfigDlg& dialog) { dialog.settings.IsExternalGps = true; }, ui::IdCancel);
    EXPECT_FALSE(app.IsExternalGps);
    EXPECT_EQ(doc->Receiver(), kept);
    EXPECT_GT(sims_[0]->ReceivedCommands().size(), commandsBefore);
    Exit(app);
}

TEST_F(Configuration, a_port_that_does_not_open_leaves_the_new_driver_unopened_and_unconfigured) {
    StartReceiverOn("COM2", 46.0512345, 14.5054321);
    CKVBApp app;
    ASSERT_TRUE(app.InitInstance());
    CKVBDoc* doc = app.GetDocument();
    ASSERT_TRUE(WaitForLatitude(*doc, 46.0512345));
    {
        ui::MessageBoxRecorder boxes;
        RunCommand(app, [](CConfigDlg& dialog) {
            dialog.settings.IsExternalGps = true;
            dialog.settings.LastUsedExternalRoverComPort = L"COM7"; // nothing there
        });
        ASSERT_FALSE(boxes.Calls().empty());
        EXPECT_EQ(boxes.Calls()[0].text, L"Cannot connect GPS");
    }
    ASSERT_NE(doc->Receiver(), nullptr);
    EXPECT_FALSE(doc->Receiver()->IsOpen());
    EXPECT_TRUE(doc->Process().IsRunning());
    EXPECT_EQ(doc->ready, 1);
    for (int i = 0; i < 5; ++i)
        ui::ProcessEvents(100);
    EXPECT_FALSE(doc->IsPositionValid()) << "an unopened driver publishes nothing";

    // Back on the internal port the receiver opens and publishes again.
    ui::MessageBoxRecorder boxes;
    RunCommand(app, [](CConfigDlg& dialog) { dialog.settings.IsExternalGps = false; });
    EXPECT_TRUE(boxes.Calls().empty()) << boxes.LastText();
    EXPECT_TRUE(doc->Receiver()->IsOpen());
    EXPECT_TRUE(WaitForLatitude(*doc, 46.0512345));
    Exit(app);
}

TEST_F(Configuration, a_program_started_without_a_receiver_replaces_the_driver_each_time) {
    ui::MessageBoxRecorder boxes;
    CKVBApp app;
    ASSERT_TRUE(app.InitInstance());
    CKVBDoc* doc = app.GetDocument();
    ASSERT_EQ(app.ReceiverConnected, 0);
    for (int i = 0; i < 2; ++i) {
        const GpsCom* before = doc->Receiver();
        RunCommand(app, nullptr);
        EXPECT_NE(doc->Receiver(), before) << "the old port counts as empty";
        EXPECT_FALSE(doc->Receiver()->IsOpen());
    }
    EXPECT_EQ(app.ReceiverConnected, 0);
    Exit(app);
}

// The base position of a UTM job as cs2cs gives it (make_configuration_data.sh), rounded to the
// millimetre in the display unit, and the shown value stored back.
TEST_F(Configuration, shows_the_base_position_in_job_coordinates_and_takes_it_back) {
    StartReceiverOn("COM2", 46.0512345, 14.5054321);
    CKVBApp app;
    ASSERT_TRUE(app.InitInstance());
    CKVBDoc* doc = app.GetDocument();
    {
        CriticalSection::Lock lock(doc->Process().Handler().TransformationLock);
        ASSERT_TRUE(doc->CoordSystem().SetWkt(frame_testing::kUtm33, false));
    }
    std::ifstream table(std::string(VELTRA_SOURCE_ROOT) + "/app/frame/tests/data/base_position_utm.txt");
    double lat, lon, h, e, n, z;
    int rows = 0;
    while (table >> lat >> lon >> h >> e >> n >> z) {
        ++rows;
        for (int unit : {0, 1}) {
            SCOPED_TRACE(testing::Message() << lat << " " << lon << " unit " << unit);
            app.SetDistUnits(unit);
            app.BaseLat = lat;
            app.BaseLon = lon;
            app.BaseAlt = h;
            const double perMetre = unit == 0 ? 1.0 : 1.0 / 0.3048;
            double shownX = 0, shownY = 0, shownZ = 0;
            ui::MessageBoxRecorder boxes;
            RunCommand(app, [&](CConfigDlg& dialog) {
                shownX = dialog.baseX;
                shownY = dialog.baseY;
                shownZ = dialog.baseZ;
            });
            EXPECT_NEAR(shownX, std::floor(e * perMetre * 1000 + 0.5) / 1000, 1e-6);
            EXPECT_NEAR(shownY, std::floor(n * perMetre * 1000 + 0.5) / 1000, 1e-6);
            EXPECT_NEAR(shownZ, std::floor(z * perMetre * 1000 + 0.5) / 1000, 1e-6);
            // Stored back from the shown value: within the rounding (half a millimetre of the unit).
            double x2, y2, z2;
            CriticalSection::Lock lock(doc->Process().Handler().TransformationLock);
            ASSERT_TRUE(doc->CoordSystem().FromWgs84(app.BaseLat, app.BaseLon, app.BaseAlt, x2, y2, z2));
            EXPECT_NEAR(x2 * perMetre, shownX, 1e-6);
            EXPECT_NEAR(y2 * perMetre, shownY, 1e-6);
            EXPECT_NEAR(z2 * perMetre, shownZ, 1e-6);
        }
    }
    EXPECT_EQ(rows, 4);
    app.SetDistUnits(0);

    // A base position never set shows the current position, and confirming stores it.
    ASSERT_TRUE(WaitForLatitude(*doc, 46.0512345));
    double x, y, current;
    ASSERT_TRUE(doc->GetCurrentPosition(x, y, current));
    app.BaseLat = app.BaseLon = app.BaseAlt = 999999.0;
    double shownX = 0, shownY = 0;
    RunCommand(app, [&](CConfigDlg& dialog) {
        shownX = dialog.baseX;
        shownY = dialog.baseY;
    });
    EXPECT_NEAR(shownX, std::floor(x * 1000 + 0.5) / 1000, 1e-9);
    EXPECT_NEAR(shownY, std::floor(y * 1000 + 0.5) / 1000, 1e-9);
    EXPECT_NEAR(app.BaseLat, 46.0512345, 1e-7);
    EXPECT_NEAR(app.BaseLon, 14.5054321, 1e-7);
    Exit(app);
}

} // namespace
