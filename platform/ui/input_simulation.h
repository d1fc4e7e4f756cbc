// Input as the user gives it: the events take the same way as real input (pre-translation, the
// window's handlers, then the control), for tests and for the program's on-screen keyboards.
#pragma once

#include "platform/ui/window.h"

namespace ui {

// A key press and release of virtual key `vk`; `ch` is the character it types (0: none).
void SimulateKey(Window& target, int vk, wchar_t ch = 0);
void SimulateKeyDown(Window& target, int vk, bool repeat = false);
void SimulateKeyUp(Window& target, int vk);
// Stylus events at `p` in the target's client coordinates.
void SimulateStylusDown(Window& target, Point p);
void SimulateStylusMove(Window& target, Point p);
void SimulateStylusUp(Window& target, Point p);
void SimulateTap(Window& target, Point p);
void SimulateDoubleTap(Window& target, Point p);
// Down, held still past the press-and-hold time (events run meanwhile), then up.
void SimulatePressAndHold(Window& target, Point p);

} // namespace ui

namespace ui {

// Input put in the queue to be delivered after the current event, as input that arrives while the
// program is busy drawing. IsInputWaiting sees it without taking it.
void PostStylusDown(Window& target, Point p);
void PostKeyDown(Window& target, int vk);
// Whether stylus or key input waits in the queue; the look removes nothing.
bool IsInputWaiting();
// The application's idle step (the framework's idle handler with count 0): the soft keys' update
// handlers of the main window run. Takes no input from the queue.
void RunIdleStep();

} // namespace ui
