/*
 * Checks the simulated track without a receiver: how fix scripts are parsed, which fix status they
 * give at an elapsed time, and where the position, velocity and clock stand after moving. Epochs
 * are computed straight from elapsed seconds, so no test has to wait.
 */
#include "tools/simreceiver/sim_track.h"

#include <cmath>
#include <gtest/gtest.h>

namespace simreceiver {
namespace {

TEST(SimTrack, fix_scripts_parse_or_are_refused) {
    struct Row {
        const char* text;
        bool ok;
        std::vector<std::pair<int, double>> steps;
    } rows[] = {
        {"5", true, {{5, 0.0}}},
        {"0:3,1:5,3:10,5", true, {{0, 3.0}, {1, 5.0}, {3, 10.0}, {5, 0.0}}},
        {"1:0.5,4:1.5", true, {{1, 0.5}, {4, 1.5}}},
        {"6", false, {}},
        {"", false, {}},
        {"1:0,5", false, {}},
        {"5,1:2", false, {}},
        {"1:x", false, {}},
        {"3;4", false, {}},
    };
    // A step without a duration reads as 0 seconds and is held, so it may only come last: "5,1:2"
    // is refused. A written 0, as in "1:0,5", is refused too, and a refused text leaves no steps.
    for (const Row& row : rows) {
        std::vector<FixSegment> script;
        std::string error;
        EXPECT_EQ(ParseFixScript(row.text, script, error), row.ok) << row.text;
        EXPECT_EQ(error.empty(), row.ok) << row.text;
        std::vector<std::pair<int, double>> steps;
        for (const FixSegment& step : script)
            steps.emplace_back(step.status, step.seconds);
        EXPECT_EQ(steps, row.steps) << row.text;
    }
}

TEST(SimTrack, fix_status_follows_the_script_and_repeats_a_script_without_a_held_step) {
    TrackConfig held;
    held.fixScript = {{0, 2.0}, {1, 3.0}, {5, 0.0}};
    TrackConfig looping;
    looping.fixScript = {{1, 1.0}, {3, 1.0}};
    struct Row {
        double elapsed;
        int held, looping;
    } rows[] = {{0.0, 0, 1}, {1.99, 0, 3}, {2.0, 1, 1}, {4.99, 1, 1}, {5.0, 5, 3}, {500.5, 5, 1}};
    // The looping script lasts 2 seconds: 4.99 leaves 0.99 and gives 1, while 5.0 leaves 1.0 and
    // gives 3, as a boundary belongs to the next step.
    for (const Row& row : rows) {
        EXPECT_EQ(SimTrack(held).FixStatusAt(row.elapsed), row.held) << row.elapsed;
        EXPECT_EQ(SimTrack(looping).FixStatusAt(row.elapsed), row.looping) << row.elapsed;
    }
}

TEST(SimTrack, moves_along_its_heading_at_its_speed_and_keeps_time) {
    TrackConfig config;
    config.latitude = 46.0;
    config.longitude = 14.0;
    config.speed = 10.0;
    config.heading = 90.0;
    config.startTime = 1700000000;
    const SimTrack track(config);
    const TrackEpoch start = track.At(0.0);
    const TrackEpoch later = track.At(100.25);
    EXPECT_EQ(later.utcSeconds, 1700000100);
    EXPECT_EQ(later.milliseconds, 250);
    EXPECT_NEAR(later.latitude, 46.0, 1e-9);
    // 1002.5 m east at 46 degrees north: the prime-vertical radius there is 6389212.73 m.
    const double expected = 1002.5 / (6389212.73 * std::cos(46.0 * M_PI / 180.0)) * 180.0 / M_PI;
    // The expected change is about 0.01294 degrees, and the tolerance is under a millimetre on the
    // ground.
    EXPECT_NEAR(later.longitude - start.longitude, expected, 1e-8);
    EXPECT_NEAR(later.velocityEast, 10.0, 1e-12);
    // The cosine of 90 degrees is not exactly zero in floating point, hence a tolerance.
    EXPECT_NEAR(later.velocityNorth, 0.0, 1e-12);

    config.heading = 180.0;
    EXPECT_LT(SimTrack(config).At(10.0).latitude, 46.0);
}

} // namespace
} // namespace simreceiver
