// The view draws a line that the position thread is extending.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "app/map/tests/memory_line.h"
#include "app/map/vector_layer.h"
#include "app/map/view_transform.h"

// The main thread draws the line while the logger thread appends to it, so both use its points at
// once.
TEST(LineDrawing, draws_a_line_while_another_thread_extends_it) {
    gdi::MemoryContext dc(200, 200);
    JobIsGeographic = 0;
    JobUnitMetres = 1;
    SetViewTransform(dc, {0, 0, 200, 200}, 0.001, 50, 50, 0);
    MemoryLine line(100000);
    line.AddPoint({0, 0, 0});
    std::atomic<bool> done{false};
    std::thread logger([&] {
        for (int i = 1; i < 2000; ++i)
            line.AddPoint({i * 0.01, (i % 100) * 0.5, 0});
        done = true;
    });
    int frames = 0;
    // Draws at least three frames even when the logger finishes before the first one.
    while (!done || frames < 3) {
        DrawPolylineParts(dc, line);
        ++frames;
    }
    logger.join();
    // One point added before the thread started and 1999 from its loop.
    EXPECT_EQ(line.GetPointCount(), 2000);
    EXPECT_GT(frames, 0);
}
