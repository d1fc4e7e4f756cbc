// Giving way to the user during a long map drawing. Map::Draw records when it began; after 500 ms
// a layer's drawing stops as soon as stylus or key input waits, so the view can react and draw
// again later. The tick count is injectable so that tests set the time instead of waiting for it.
#pragma once

#include <cstdint>
#include <functional>

// Milliseconds of a steady clock (the default), or of the test's clock.
uint32_t DrawTickCount();
// Replaces the clock; an empty function puts the steady clock back.
void SetDrawTickSource(std::function<uint32_t()> source);

// The tick count at which the current Map::Draw began.
void SetDrawStart(uint32_t ticks);
uint32_t GetDrawStart();

// False while less than 500 ms have passed since the draw start; after that, whether stylus or
// key input waits (the look removes nothing).
bool IsDrawInterrupted();
// The application's idle step, taken between features.
void DrawIdleStep();
