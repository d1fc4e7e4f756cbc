/*
 * Slides the page's child windows by pixel steps while a scroll bar stays pinned at the right
 * edge. CreateScrollBar has to run first, because it stores the client size and reserve that the
 * later arithmetic uses, and a setting change before it stops after the base call. Bar actions and
 * panel changes both end in ScrollBy, which keeps position_, the bar's thumb and the children in
 * step.
 */
#include "app/forms/scroll_property_page.h"

#include "platform/shell/input_panel.h"

#include <algorithm>

CScrollPropertyPage::CScrollPropertyPage(int templateId) : PropertyPage(templateId) {}
CScrollPropertyPage::CScrollPropertyPage(const ui::DialogTemplate& dialogTemplate) : PropertyPage(dialogTemplate) {}

void CScrollPropertyPage::RangeFor(int clientHeight, int& maximum, int& page) {
    maximum = clientHeight + 52;
    page = static_cast<int>(maximum * 0.75);
}

int CScrollPropertyPage::StepFor(int code, int position, int largest, int thumb, bool limitBottom, int clientHeight) {
    // With a client height of 268 and a reserve of 172, largest is 96 and the step 48; a line down
    // from position 60 then moves only the 36 that remain.
    const int step = std::max(largest / 2, 30);
    switch (code) {
    case ui::SbLineUp:
    case ui::SbPageUp:
        return position <= 0 ? 0 : -std::min(step, position);
    case ui::SbLineDown:
    case ui::SbPageDown:
        return position >= largest ? 0 : std::min(step, largest - position);
    case ui::SbThumbPosition:
    case ui::SbThumbTrack:
        return thumb - position;
    case ui::SbTop:
        return -position;
    case ui::SbBottom:
        // For a client height of 268 the limit is 89 - 40 = 49: position 49 still moves 40,
        // position 50 no longer moves.
        return limitBottom && position > clientHeight / 3 - kPanelStep ? 0 : kPanelStep;
    default:
        return 0;
    }
}

void CScrollPropertyPage::CreateScrollBar() {
    created_ = true;
    client_ = GetClientRect();
    bar_.Create(this, ui::Rect{client_.Width() - kBarWidth, 0, client_.Width(), kBarHeight}, kBarId, {"VERTICAL"});
    PlaceBar(kBarHeight);
    position_ = 0;
    // Measured while the bar has its initial height; OnSettingChange later stretches it to the
    // client height, which must not change the reserve.
    reserve_ = barRect_.Height() + 30;
    int maximum = 0, page = 0;
    RangeFor(client_.Height(), maximum, page);
    bar_.SetScrollInfo(0, maximum, page, 0);
    bar_.Hide();
}

void CScrollPropertyPage::PlaceBar(int height) {
    bar_.Move(ui::Rect{client_.Width() - kBarWidth, 0, client_.Width(), height});
    bar_.BringToTop();
    barRect_ = bar_.GetWindowRect();
}

void CScrollPropertyPage::ScrollBy(int step) {
    if (step == 0)
        return;
    position_ += step;
    bar_.SetScrollPos(position_);
    ScrollChildren(0, -step);
    // The bar moved with the other children: back to its place.
    PlaceBar(barRect_.Height());
}

void CScrollPropertyPage::OnSettingChange(int flag, const std::wstring& section) {
    PropertyPage::OnSettingChange(flag, section);
    if (!created_)
        return;
    if (shell::InputPanel::Info().visible) {
        PlaceBar(client_.Height());
        bar_.Show();
        if (scrollDownOnPanel_ && !(position_ > client_.Height() / 3 - kPanelStep))
            ScrollBy(kPanelStep);
    } else {
        // Undoes the whole offset, so the children return to where they stood before scrolling.
        if (position_ > 0)
            ScrollBy(-position_);
        bar_.Hide();
    }
}

void CScrollPropertyPage::OnScroll(ui::Window* bar, int code, int pos) {
    if (bar != &bar_) {
        PropertyPage::OnScroll(bar, code, pos);
        return;
    }
    const int largest = client_.Height() - reserve_;
    ScrollBy(StepFor(code, position_, largest, pos, scrollDownOnPanel_, client_.Height()));
}

bool CScrollPropertyPage::OnKillActive() {
    shell::InputPanel::ForceDown();
    return PropertyPage::OnKillActive();
}
