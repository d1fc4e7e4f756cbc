// The driver against the simulated receiver over a real pseudo-terminal.
#include "app/receiver/zeb_gps_com.h"

#include "test_link.h"

#include "tools/simreceiver/sim_receiver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

using simreceiver::SimConfig;
using simreceiver::SimFaults;
using simreceiver::SimReceiver;

// A running simulator whose pty is the port "COM4:".
class Simulated {
public:
    // A constructor cannot use ASSERT_TRUE, which returns from the function it stands in, so a
    // failed start is only recorded here. Each test must assert Started() before it opens the
    // driver; after a failed start "COM4" is not linked to this simulator.
    explicit Simulated(const SimConfig& config) : sim_(config) {
        std::string error;
        started_ = sim_.Start(error);
        EXPECT_TRUE(started_) << error;
        if (started_)
            test_link::LinkPort("COM4", sim_.SlavePath());
    }
    SimReceiver& operator*() { return sim_; }
    SimReceiver* operator->() { return &sim_; }
    bool Started() const { return started_; }

private:
    SimReceiver sim_;
    bool started_ = false;
};

// Compares only the sentence word of each entry, its first member. The second member is ignored,
// so an output counts as present whatever is stored beside it.
bool HasOutput(const simreceiver::OutputList& list, const std::string& word) {
    return std::any_of(list.begin(), list.end(), [&](const auto& entry) { return entry.first == word; });
}

// Waits for up to `epochs` epochs and returns the last position published, if any.
bool NextPosition(ZebGpsCom& driver, GpsPositionRecord& position, int tries = 6) {
    // A wait that fails costs one try. The first wait that succeeds ends the loop, and whatever
    // GetPosition then answers is the result: a false from it is not followed by another wait.
    for (int i = 0; i < tries; ++i)
        if (driver.WaitForEpoch())
            return driver.GetPosition(position);
    return false;
}

TEST(ZebGpsComSimulated, finds_identifies_sets_up_and_streams_at_any_probe_rate) {
    // Four different line speeds, each with another receiver port, so the driver must find both by
    // asking and cannot pass by luck with one default. Model 9 is the only row that takes the VCT
    // branch below; 5, 8 and 2 take the VEC branch.
    const struct {
        int baud;
        int port;
        int model;
    } cases[] = {{57600, 0, 5}, {38400, 1, 9}, {4800, 2, 8}, {115200, 3, 2}};
    for (const auto& k : cases) {
        SimConfig config;
        config.baudRate = k.baud;
        config.port = k.port;
        config.model = k.model;
        config.rate = 5;
        // Set so that the outputs checked below come from the driver's own setup commands and not
        // from what the simulator had on at the start.
        config.streamAtPowerUp = false;
        Simulated sim(config);
        ASSERT_TRUE(sim.Started());
        test_link::DeviceRootForTests();
        // Each wrong speed costs one wait; the answered exchanges must not race a short one.
        ZebGpsCom driver(test_link::FastTimings(2000));
        driver.SetNmeaRate(5);
        ASSERT_TRUE(driver.Open(L"COM4:")) << k.baud;
        EXPECT_EQ(driver.CurrentPort(), k.port);
        // Starts at a value that no row of the table uses, so a query that returns true without
        // filling it in still fails the next check.
        int model = -1;
        EXPECT_TRUE(driver.QueryReceiverId(model, 1));
        EXPECT_EQ(model, k.model);

        // A copy of the simulator's state, taken while the driver is open. `outputs` refers into
        // this copy and does not follow later changes, which is why the checks after Close ask for
        // State() again.
        const simreceiver::ReceiverState state = sim->State();
        const simreceiver::OutputList& outputs = state.outputs[k.port];
        // Models 9 and 10 are expected to stream VCT and SQZ, the others VEC instead of both. VCT
        // and VEC must never be on together, so each is checked in both directions.
        const bool vct = k.model == 9 || k.model == 10;
        for (const char* word : {"GGA", "GSA", "SGP", "SGL", "GST", "ZDA", "VTG", "DTM"})
            EXPECT_TRUE(HasOutput(outputs, word)) << word << " at " << k.baud;
        EXPECT_EQ(HasOutput(outputs, "VCT"), vct);
        EXPECT_EQ(HasOutput(outputs, "VEC"), !vct);
        EXPECT_EQ(HasOutput(outputs, "SQZ"), vct);
        EXPECT_EQ(HasOutput(outputs, "GSV"), false);
        // While the driver is open the pair must be 1, 0. After Close it must be 0, 1 again, which
        // shows that the driver put back the values it changed.
        EXPECT_EQ(state.npt[0], 1);
        EXPECT_EQ(state.npt[1], 0);
        EXPECT_TRUE(state.vxcOn);

        GpsPositionRecord pos;
        ASSERT_TRUE(NextPosition(driver, pos)) << k.baud;
        EXPECT_NEAR(pos.latitude, config.track.latitude, 1e-6);
        EXPECT_NEAR(pos.longitude, config.track.longitude, 1e-6);
        EXPECT_NEAR(pos.altitude, config.track.altitude, 1e-3);
        // The height above the ellipsoid is the altitude above mean sea level plus the geoid
        // separation, so this fails if the driver drops the separation or takes it with the wrong
        // sign.
        EXPECT_NEAR(pos.ellipsoidHeight, config.track.altitude + config.track.separation, 1e-3);
        EXPECT_EQ(pos.fixStatus, 5);
        EXPECT_GT(pos.gpsWeek, 0);
        GpsSatelliteTable sky;
        EXPECT_GT(driver.GetSatellites(sky), 0);

        EXPECT_EQ(driver.Close(), 0);
        EXPECT_TRUE(sim->State().outputs[k.port].empty()) << "output switched off at close";
        EXPECT_EQ(sim->State().npt[0], 0) << "the receiver's own NPT restored";
        EXPECT_EQ(sim->State().npt[1], 1);
    }
}

TEST(ZebGpsComSimulated, keeps_publishing_through_damaged_and_noisy_sentences) {
    SimConfig config;
    config.rate = 5;
    Simulated sim(config);
    ASSERT_TRUE(sim.Started());
    ZebGpsCom driver(test_link::FastTimings(600));
    driver.SetNmeaRate(5);
    ASSERT_TRUE(driver.Open(L"COM4:"));

    // The faults are switched on only after Open has succeeded, so the probing and the setup
    // exchanges run over an undamaged line and only the streaming is put under strain.
    SimFaults faults;
    faults.badChecksumEvery = 7;
    faults.truncateEvery = 5;
    faults.garbageEvery = 3;
    sim->SetFaults(faults);
    int published = 0;
    // Each round waits for one epoch at most. The loop ends early at five good records; if 40
    // rounds do not yield five, the check after the loop fails instead of the test hanging.
    for (int i = 0; i < 40 && published < 5; ++i) {
        GpsPositionRecord pos;
        // An epoch whose GGA was damaged before any other got through publishes the empty
        // working position; only records that carry a position are checked.
        if (NextPosition(driver, pos, 1) && (pos.latitude != 0 || pos.longitude != 0)) {
            ++published;
            // Whatever got through is whole: no damaged field reached a record.
            EXPECT_NEAR(pos.latitude, config.track.latitude, 1e-6);
            EXPECT_NEAR(pos.longitude, config.track.longitude, 1e-6);
        }
    }
    EXPECT_GE(published, 5);
    // A default SimFaults turns all three faults off again. The port query after it needs a whole
    // answer, so it must not be sent before this.
    sim->SetFaults({});
    int port = -1, baud = -1;
    EXPECT_TRUE(driver.QueryPort(port, baud)) << "commands still work once the line is clean";
}

TEST(ZebGpsComSimulated, reopens_after_a_silence_and_resumes) {
    SimConfig config;
    config.rate = 5;
    Simulated sim(config);
    ASSERT_TRUE(sim.Started());
    ZebGpsCom driver(test_link::FastTimings(600));
    ASSERT_TRUE(driver.Open(L"COM4:"));
    GpsPositionRecord pos;
    // Proves that positions were flowing before the line goes quiet, so the failed wait below can
    // only come from the silence.
    ASSERT_TRUE(NextPosition(driver, pos));

    SimFaults silent;
    silent.silent = true;
    sim->SetFaults(silent);
    // Longer than 20 silent reads of 50 ms.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    // No epoch can complete on a silent line, so the wait has to give up and return false. The
    // reader must survive this: it is checked as running below, and positions must arrive again
    // without a second Open from the test.
    EXPECT_FALSE(driver.WaitForEpoch());
    sim->SetFaults({});
    EXPECT_TRUE(driver.IsReaderRunning());
    EXPECT_TRUE(NextPosition(driver, pos));
}

TEST(ZebGpsComSimulated, a_receiver_that_never_answers_is_not_opened) {
    SimConfig config;
    // Put into the configuration before Start, not through SetFaults afterwards, so the simulator
    // is already mute when the driver sends its first probe.
    config.faults.neverAnswers = true;
    Simulated sim(config);
    ASSERT_TRUE(sim.Started());
    ZebGpsCom driver(test_link::FastTimings(600));
    EXPECT_FALSE(driver.Open(L"COM4:"));
    EXPECT_FALSE(driver.IsReaderRunning());
    // Close must also report success when Open failed and no reader was ever left running.
    EXPECT_EQ(driver.Close(), 0);
}

} // namespace
