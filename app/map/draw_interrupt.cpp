/*
 * Keeps the start tick of the drawing and an optional replacement clock for the whole program, and
 * measures one against the other to decide when waiting input may stop a drawing.
 */
#include "app/map/draw_interrupt.h"

#include "platform/ui/input_simulation.h"

#include <chrono>

namespace {

std::function<uint32_t()>& Source() {
    static std::function<uint32_t()> source;
    return source;
}

uint32_t drawStart = 0;

} // namespace

uint32_t DrawTickCount() {
    if (Source())
        return Source()();
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

void SetDrawTickSource(std::function<uint32_t()> source) {
    Source() = std::move(source);
}

void SetDrawStart(uint32_t ticks) {
    drawStart = ticks;
}

uint32_t GetDrawStart() {
    return drawStart;
}

// A start of 4294967200 and a present count of 304 give 400, so the drawing goes on.
bool IsDrawInterrupted() {
    // Unsigned difference: right across a wrap of the tick count too.
    if (DrawTickCount() - drawStart < 500)
        return false;
    return ui::IsInputWaiting();
}

void DrawIdleStep() {
    ui::RunIdleStep();
}
