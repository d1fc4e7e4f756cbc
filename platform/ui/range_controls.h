// Controls that hold a position in a range: track bars, progress bars, up-down (spin) controls and
// scroll bars. Like the platform's, a scroll bar does not move itself: it reports the user's action
// to its parent (Window::OnScroll) and the owner sets the new position.
#pragma once

#include "platform/ui/control.h"

namespace ui {

enum ScrollCode {
    SbLineUp = 0,
    SbLineDown = 1,
    SbPageUp = 2,
    SbPageDown = 3,
    SbThumbPosition = 4,
    SbThumbTrack = 5,
    SbTop = 6,
    SbBottom = 7,
    SbEndScroll = 8
};

class TrackBar : public Control {
public:
    TrackBar() : Control(ControlKind::TrackBar) {}
    void SetRange(int min, int max);
    int GetRangeMin() const;
    int GetRangeMax() const;
    void SetPos(int pos);
    int GetPos() const;
    void SetPageSize(int size);
    void SetLineSize(int size);
    void SetTicFreq(int freq);
    // A user's move to `pos`: notifies Scroll and Change.
    void MoveByUser(int pos);
};

class ProgressBar : public Control {
public:
    ProgressBar() : Control(ControlKind::Progress) {}
    void SetRange(int min, int max);
    int SetPos(int pos); // the previous position
    int GetPos() const;
    int GetRangeMax() const;
    void SetStep(int step);
    int StepIt(); // the previous position; wraps to the minimum past the maximum
};

class Spin : public Control {
public:
    Spin() : Control(ControlKind::Spin) {}
    void SetRange(int min, int max);
    void SetPos(int pos);
    int GetPos() const;
    // An edit whose text shows the position (the platform's buddy with SETBUDDYINT).
    void SetBuddy(Window* buddy);
    // A user's tap on the up (+1) or down (-1) arrow: moves within the range, notifies Change.
    void StepByUser(int delta);

private:
    Window* buddy_ = nullptr;
};

class ScrollBar : public Control {
public:
    ScrollBar() : Control(ControlKind::ScrollBar) {}
    bool IsVertical() const;
    void SetScrollRange(int min, int max);
    void SetScrollInfo(int min, int max, int page, int pos);
    void GetScrollRange(int& min, int& max) const;
    int GetPage() const;
    int SetScrollPos(int pos); // the previous position
    int GetScrollPos() const;
    // A user's action on the bar: the parent's OnScroll gets it, the bar does not move.
    void ActByUser(ScrollCode code, int thumbPos = 0);
};

} // namespace ui
