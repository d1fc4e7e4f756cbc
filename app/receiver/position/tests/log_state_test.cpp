/*
 * Checks the state that decides, position by position, whether a logging run adds a vertex to a
 * line or stores a point in a layer. A run is set up with Reset, an optional epoch rate, and Start
 * for lines or StartVertices for points; Step then takes one position at a time until Stop or the
 * end of a manual run. Lines and layers are kept in memory so their content can be read back. The
 * recovery test writes to the device tree, because there the saved file itself is what matters.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/map/attribute_value.h"
#include "app/receiver/position/log_state.h"
#include "app/receiver/position/tests/device_root_fixture.h"
#include "app/receiver/position/tests/test_map.h"
#include "platform/files/file_ops.h"

namespace {

// The 1-based step numbers at which a vertex was added over `steps` steps of a moving position.
std::vector<int> VertexSteps(LogState& state, int steps) {
    std::vector<int> added;
    // x grows by one at every step, so no position equals the last vertex and the rule against
    // repeated vertices cannot hide a step.
    for (int i = 1; i <= steps; ++i)
        if (state.Step(1000.0 + i, 2000.0, 0.0, false, nullptr))
            added.push_back(i);
    return added;
}

TEST(LogState, time_mode_adds_vertices_at_whole_elapsed_seconds) {
    struct Case {
        int epochsPerSecond;
        double interval;
        std::vector<int> expected;
    };
    // The first step always adds a vertex, then the interval counts in epochs: 5 s at one per
    // second is every 5 steps, at two per second every 10, so the next after 11 would be 21, past
    // the 16 steps taken.
    const Case cases[] = {
        {1, 5.0, {1, 6, 11, 16}},
        {2, 5.0, {1, 11}},
        {1, 2.5, {1, 4, 7, 10, 13, 16}}, // elapsed seconds are whole: every third step
    };
    for (const Case& c : cases) {
        LogState state;
        state.Reset();
        state.SetEpochsPerSecond(c.epochsPerSecond);
        MemoryLine line;
        // The arguments are the line, the layer for recovery files, the mode, the interval and the
        // slot. Mode 0 goes by time and the result 0 means that the run has started.
        ASSERT_EQ(state.Start(&line, nullptr, 0, c.interval, 0), 0);
        EXPECT_EQ(VertexSteps(state, 16), c.expected) << c.epochsPerSecond << " " << c.interval;
    }
}

TEST(LogState, time_mode_skips_a_vertex_equal_to_the_last) {
    LogState state;
    state.Reset();
    MemoryLine line;
    state.Start(&line, nullptr, 0, 1.0, 0);
    EXPECT_TRUE(state.Step(5, 6, 0, false, nullptr));
    // Only the height differs here, and the vertex is still skipped: the comparison looks at x and
    // y alone.
    EXPECT_FALSE(state.Step(5, 6, 1, false, nullptr));
    EXPECT_TRUE(state.Step(5, 7, 0, false, nullptr));
    EXPECT_EQ(line.GetPointCount(), 2);
}

TEST(LogState, distance_mode_restarts_the_sum_at_each_vertex) {
    // Geographic job, 10 m interval, steps of 4 m northwards (in degrees of the equatorial sphere).
    const double step = 4.0 / 111319.49079327358;
    LogState state;
    state.Reset();
    MemoryLine line;
    state.Start(&line, nullptr, 1, 10.0, 0);
    std::vector<int> added;
    for (int i = 0; i < 10; ++i)
        if (state.Step(2.0, 48.0 + i * step, 0, true, nullptr))
            added.push_back(i);
    // The first step at once; then the summed 12 m reach 10 m at the third step after, and the
    // excess is dropped.
    EXPECT_EQ(added, (std::vector<int>{0, 3, 6, 9}));

    // Standing still adds nothing after the first vertex.
    LogState still;
    still.Reset();
    MemoryLine stillLine;
    still.Start(&stillLine, nullptr, 1, 10.0, 0);
    for (int i = 0; i < 20; ++i)
        still.Step(2.0, 48.0, 0, true, nullptr);
    EXPECT_EQ(stillLine.GetPointCount(), 1);
}

TEST(LogState, manual_mode_adds_one_vertex_and_disarms) {
    LogState state;
    state.Reset();
    MemoryLine line;
    state.Start(&line, nullptr, 2, 0, 0);
    EXPECT_TRUE(state.IsActive());
    // Mode 2 takes the next position and switches itself off; another vertex needs another Start.
    EXPECT_TRUE(state.Step(1, 2, 3, false, nullptr));
    EXPECT_FALSE(state.IsActive());
    EXPECT_FALSE(state.Step(4, 5, 6, false, nullptr));
    EXPECT_EQ(line.GetPointCount(), 1);
}

TEST(LogState, unknown_mode_leaves_the_slot_idle) {
    LogState state;
    state.Reset();
    MemoryLine line;
    MemoryLayer layer(L"\\My Documents\\job.shp");
    AttributeValues next{};
    SetAttributeText(next[0], L"0001");
    EXPECT_EQ(state.Start(&line, nullptr, 3, 5, 0), -1);
    EXPECT_FALSE(state.IsActive());
    // StartVertices knows fewer modes than Start: the manual mode 2, valid for a line, is refused
    // here and leaves the slot idle.
    state.StartVertices(&layer, next, 2, 5, false);
    EXPECT_FALSE(state.IsActive());
}

TEST(LogState, stop_closes_an_area_only_when_asked) {
    for (bool close : {true, false}) {
        LogState state;
        state.Reset();
        MemoryLine line;
        state.Start(&line, nullptr, 0, 1.0, 0);
        state.Step(0, 0, 1, false, nullptr);
        state.Step(10, 0, 2, false, nullptr);
        state.Step(10, 10, 3, false, nullptr);
        state.Stop(close);
        EXPECT_FALSE(state.IsActive());
        const std::vector<MapPoint> points = line.Points();
        ASSERT_EQ(points.size(), close ? 4u : 3u);
        if (close) {
            // The closing vertex repeats the first one with its height, 1, and not the height of
            // the last vertex, 3.
            EXPECT_EQ(points[3].x, 0);
            EXPECT_EQ(points[3].z, 1);
        }
    }
}

TEST(LogState, point_logging_stores_names_and_honours_fixed_only) {
    MemoryLayer layer(L"\\My Documents\\job.csv");
    AttributeValues next{};
    SetAttributeText(next[0], L"0099");
    LogState state;
    state.Reset();
    // The last argument restricts storing to fixes of status 5. The run keeps using the caller's
    // layer and next, so both must outlive it.
    state.StartVertices(&layer, next, 0, 1.0, true);
    GpsData fixed, floating;
    fixed.status = 5;
    floating.status = 4;
    // The result true only says that the step was due; whether a point was stored shows in the
    // layer.
    EXPECT_TRUE(state.Step(1, 2, 3, false, &floating)); // counted, not stored
    EXPECT_EQ(std::wstring(next[0].text), L"0099");
    EXPECT_TRUE(state.Step(4, 5, 6, false, &fixed));
    ASSERT_EQ(layer.storage.stored.size(), 1u);
    EXPECT_EQ(layer.storage.stored[0].name, L"0099");
    EXPECT_EQ(layer.storage.stored[0].point.y, 5);
    EXPECT_EQ(layer.storage.stored[0].data.status, 5);
    // The name advances in the caller's own array, and only after a point has been stored under
    // the old one.
    EXPECT_EQ(std::wstring(next[0].text), L"0100");
}

TEST(LogState, trajectory_points_carry_every_value_and_a_refused_store_is_flagged_until_one_succeeds) {
    MemoryLayer layer(L"\\My Documents\\job.dxf");
    AttributeValues next{};
    SetAttributeText(next[0], L"0007");
    SetAttributeText(next[1], L"fence");
    LogState state;
    state.Reset();
    // The filler adds per-fix values just before a point is stored. It works on a copy of the
    // run's values, which is why next[2] is still empty at the end.
    state.SetPointFiller([](VectorLayer&, AttributeValue* values, const GpsData* data) {
        SetAttributeText(values[2], std::to_wstring(data->satellites));
    });
    state.StartVertices(&layer, next, 0, 1.0, false);
    GpsData data;
    data.satellites = 9;
    EXPECT_TRUE(state.Step(1, 2, 3, false, &data));
    EXPECT_FALSE(state.StoreFailed());
    layer.storage.acceptPoints = false;
    // A refused store does not change what Step returns; StoreFailed is the only sign of it here.
    EXPECT_TRUE(state.Step(2, 2, 3, false, &data));
    EXPECT_TRUE(state.StoreFailed());
    EXPECT_EQ(std::wstring(next[0].text), L"0008") << "a refused point keeps its name";
    EXPECT_TRUE(state.Step(3, 2, 3, false, &data));
    EXPECT_TRUE(state.StoreFailed());
    layer.storage.acceptPoints = true;
    // The two refused positions are lost and not tried again: the second stored point has x = 4
    // but takes the next free name, 0008, so the names show no gap.
    EXPECT_TRUE(state.Step(4, 2, 3, false, &data));
    EXPECT_FALSE(state.StoreFailed());
    ASSERT_EQ(layer.storage.stored.size(), 2u);
    for (const StoredPoint& point : layer.storage.stored) {
        EXPECT_EQ(point.description, L"fence");
        EXPECT_EQ(point.third, L"9");
    }
    EXPECT_EQ(layer.storage.stored[1].name, L"0008");
    EXPECT_EQ(layer.storage.stored[1].point.x, 4);
    EXPECT_EQ(std::wstring(next[2].text), L"") << "the filled fields belong to the stored point only";

    // A new run starts without the failure of the last one.
    layer.storage.acceptPoints = false;
    // Raises the flag once more, so that the check below proves that StartVertices clears it.
    state.Step(5, 2, 3, false, &data);
    state.Stop(false);
    state.StartVertices(&layer, next, 0, 1.0, false);
    EXPECT_FALSE(state.StoreFailed());
}

class LogStateRecoveryTest : public DeviceRootTest {};

TEST_F(LogStateRecoveryTest, recovery_file_after_ten_seconds_of_logging) {
    struct Case {
        int epochsPerSecond, slot;
        int firstSave;
        std::wstring file;
    };
    // A save falls due after ten seconds counted in epochs: step 10 at one per second, step 20 at
    // two. Slot 0 adds only .log to the layer's path; slot 1 puts its number before it, so the
    // slots do not overwrite each other.
    const Case cases[] = {{1, 0, 10, L"\\My Documents\\job.shp.log"}, {2, 1, 20, L"\\My Documents\\job.shp.1.log"}};
    ASSERT_TRUE(files::CreateFolders(L"\\My Documents"));
    for (const Case& c : cases) {
        MemoryLayer layer(L"\\My Documents\\job.shp");
        MemoryLine line;
        LogState state;
        state.Reset();
        state.SetEpochsPerSecond(c.epochsPerSecond);
        state.Start(&line, &layer, 0, 1.0, c.slot);
        for (int i = 1; i < c.firstSave; ++i)
            state.Step(i, 0, 0, false, nullptr);
        EXPECT_FALSE(files::FileExists(c.file));
        // At one epoch per second this is 9, as steps 1 to 9 each added a vertex; at two it is 10,
        // from the odd steps up to 19.
        const int before = line.GetPointCount();
        state.Step(c.firstSave, 0, 0, false, nullptr);
        ASSERT_TRUE(files::FileExists(c.file));
        // The save holds the line as it was before this step's vertex.
        MemoryLine recovered;
        // LoadRecoveryLog appends .log itself, so the four characters are cut off; 1 means that
        // the line was loaded.
        ASSERT_EQ(recovered.LoadRecoveryLog(c.file.substr(0, c.file.size() - 4)), 1);
        EXPECT_EQ(recovered.GetPointCount(), before);
        EXPECT_GT(before, 0);
        // The file is removed so that finding it again proves a second save.
        ASSERT_TRUE(files::DeleteFile(c.file));
        // The counter restarted at the save: the next save comes as many steps later.
        for (int i = 1; i < c.firstSave; ++i)
            state.Step(c.firstSave + i, 0, 0, false, nullptr);
        EXPECT_FALSE(files::FileExists(c.file));
        state.Step(2 * c.firstSave, 0, 0, false, nullptr);
        EXPECT_TRUE(files::FileExists(c.file));
        ASSERT_TRUE(files::DeleteFile(c.file));
    }
}

TEST(IncrementPointName, digits_advance_others_stay) {
    struct Case {
        std::wstring in, out;
    };
    // Only names made entirely of digits advance. The result is padded to at least four places, so
    // 12 becomes 0013, and it grows when needed, from 9999 to 10000. One other character, even a
    // space, or an empty name leaves the text as it is.
    for (const Case& c : {Case{L"0001", L"0002"}, Case{L"0999", L"1000"}, Case{L"9999", L"10000"}, Case{L"12", L"0013"},
                          Case{L"P12", L"P12"}, Case{L"", L""}, Case{L"1 2", L"1 2"}}) {
        std::wstring name = c.in;
        IncrementPointName(name);
        EXPECT_EQ(name, c.out) << std::string(c.in.begin(), c.in.end());
    }
}

} // namespace
