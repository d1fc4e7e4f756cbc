/*
 * Checks scripted antenna and satellite conditions and refused commands by calling the simulator's
 * functions directly, with no serial line or running receiver. Script texts are parsed into steps,
 * and antenna scripts are then applied at chosen elapsed times and compared with the expected
 * receiver state. The satellite limit is followed from the epoch into the built sentences, which
 * are read back by field number.
 */
#include "tools/simreceiver/sim_conditions.h"

#include <gtest/gtest.h>

#include "tools/simreceiver/receiver_protocol.h"
#include "tools/simreceiver/tests/sentence_fields.h"

namespace simreceiver {
namespace {

using testing::SplitFields;

using Steps = std::vector<std::pair<int, double>>;

// Turns a script into pairs of value and seconds, so that a whole script compares with a table row
// in one expectation. In those rows 0 seconds marks a held step, one written without a duration.
Steps StepsOf(const ConditionScript& script) {
    Steps steps;
    for (const ConditionStep& step : script)
        steps.emplace_back(step.value, step.seconds);
    return steps;
}

TEST(SimConditions, scripts_parse_or_are_refused) {
    struct Row {
        bool antenna;
        const char* text;
        bool ok;
        Steps steps;
    } rows[] = {
        {true, "connected:5,shorted:2.5,none", true, {{1, 5.0}, {2, 2.5}, {0, 0.0}}},
        {true, "none:1,connected:1", true, {{0, 1.0}, {1, 1.0}}},
        {true, "open", false, {}},
        {true, "Connected", false, {}},
        {true, "none,connected", false, {}},
        {true, "shorted:0", false, {}},
        {false, "8:5,3:10,0", true, {{8, 5.0}, {3, 10.0}, {0, 0.0}}},
        {false, "100", false, {}},
        {false, "-1", false, {}},
        {false, "4:2s", false, {}},
        {false, "", false, {}},
    };
    for (const Row& row : rows) {
        ConditionScript script;
        std::string error;
        const bool ok =
            row.antenna ? ParseAntennaScript(row.text, script, error) : ParseSatelliteScript(row.text, script, error);
        EXPECT_EQ(ok, row.ok) << row.text;
        EXPECT_EQ(error.empty(), row.ok) << row.text;
        // A refused text must also leave the script empty: in "none,connected" the first word is
        // valid, but keeping its step would fail here.
        EXPECT_EQ(StepsOf(script), row.steps) << row.text;
    }
}

TEST(SimConditions, the_antenna_follows_its_script_and_a_script_without_a_held_step_repeats) {
    SimConditions held, looping;
    std::string error;
    ASSERT_TRUE(ParseAntennaScript("connected:2,shorted:1,none", held.antenna, error));
    ASSERT_TRUE(ParseAntennaScript("none:1,connected:1", looping.antenna, error));
    struct Row {
        double elapsed;
        bool heldConnected, heldShorted, loopingConnected;
    } rows[] = {{0.0, true, false, false}, {1.99, true, false, true}, {2.0, true, true, false},
                {2.99, true, true, false}, {3.0, false, false, true}, {100.5, false, false, false}};
    // A step ends just before its last instant, so 2.0 already gives shorted. The looping script
    // lasts 2 seconds: 100.5 leaves 0.5 and falls in its first step, while 3.0 leaves 1.0 and
    // falls in its second.
    for (const Row& row : rows) {
        ReceiverState a, b;
        ApplyAntennaCondition(held, row.elapsed, a);
        ApplyAntennaCondition(looping, row.elapsed, b);
        EXPECT_EQ(a.antennaConnected, row.heldConnected) << row.elapsed;
        EXPECT_EQ(a.antennaShorted, row.heldShorted) << row.elapsed;
        EXPECT_EQ(b.antennaConnected, row.loopingConnected) << row.elapsed;
        EXPECT_FALSE(b.antennaShorted) << row.elapsed;
    }
    // Without a script the state the commands left stays.
    ReceiverState state;
    // No row above yields this pair, shorted yet not connected, so a state taken from a script
    // step would show.
    state.antennaConnected = false;
    state.antennaShorted = true;
    ApplyAntennaCondition(SimConditions{}, 5.0, state);
    EXPECT_FALSE(state.antennaConnected);
    EXPECT_TRUE(state.antennaShorted);
}

TEST(SimConditions, the_satellite_limit_reaches_every_sentence_that_counts_or_marks_used_satellites) {
    TrackConfig config;
    config.startTime = 1700000000;
    TrackEpoch epoch = SimTrack(config).At(0.0);
    ReceiverState state;
    const auto countsOf = [&](int limit) {
        epoch.usedLimit = limit;
        // The counts below pick sentences by index, so they need one sentence per name, in the
        // order asked for.
        const std::vector<std::string> sentences = EpochSentences(epoch, state, {"GGA", "GSA", "SGP", "SGL", "VEC"});
        int gsaListed = 0, marked = 0;
        for (int i = 3; i <= 14; ++i)
            gsaListed += SplitFields(sentences[1])[i].empty() ? 0 : 1;
        // The used marks stand in every eighth field from field 9 on: 9, 17, 25 and so forth.
        for (int s : {2, 3}) {
            const std::vector<std::string> f = SplitFields(sentences[s]);
            for (size_t i = 9; i < f.size(); i += 8)
                marked += f[i] == "U" ? 1 : 0;
        }
        return std::vector<int>{std::atoi(SplitFields(sentences[0])[7].c_str()), gsaListed, marked,
                                std::atoi(SplitFields(sentences[4])[3].c_str())};
    };
    // The sky has 11 satellites at 10 degrees or more that are not SBAS: 7 GPS, 3 GLONASS, 1 QZSS.
    EXPECT_EQ(countsOf(-1), (std::vector<int>{11, 10, 10, 11}));
    EXPECT_EQ(countsOf(3), (std::vector<int>{3, 3, 3, 3}));
    EXPECT_EQ(countsOf(0), (std::vector<int>{0, 0, 0, 0}));
    // A limit above what the sky offers changes nothing, just like -1.
    EXPECT_EQ(countsOf(40), countsOf(-1));
}

TEST(SimConditions, refuses_set_commands_that_begin_with_a_refused_word) {
    SimConditions conditions;
    conditions.refused = {"POS", "ANP,OWN"};
    struct Row {
        const char* line;
        bool refused;
    } rows[] = {
        {"$PZEBS,POS,4600.0,N,01400.0,E,10.0*3A", true},
        {"$PZEBS,POS*00", true},
        {"$PZEBS,ANP,OWN,ANT1", true},
        {"$PZEBS,ANP,OUT,OFF", false},
        {"$PZEBS,POSX,1", false},
        {"$PZEBQ,POS", false},
        {"$PZEBS,REC,Y", false},
    };
    // An entry must end at a field boundary: POS matches before a comma or an asterisk, but not in
    // POSX. ANP,OWN spans two fields, so ANP,OUT passes, and so does the $PZEBQ line although it
    // names POS.
    for (const Row& row : rows)
        EXPECT_EQ(RefusesCommand(conditions, row.line), row.refused) << row.line;
}

} // namespace
} // namespace simreceiver
