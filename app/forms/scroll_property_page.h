// CScrollPropertyPage: a property page whose controls scroll while the soft input panel is up, so
// the lower ones do not stay hidden under it. Subclasses call CreateScrollBar in their OnInitDialog
// (after the base's); the bar (id 64000, 14 x 142 pixels) then appears at the page's right edge
// whenever the panel goes up and the page scrolls back to the top and hides it when the panel goes
// down. Positions are pixels, 0 at the top; the largest is the client height less the reserve (the
// bar's height at creation plus 30).
#pragma once

#include "platform/ui/property_sheet.h"
#include "platform/ui/range_controls.h"

class CScrollPropertyPage : public ui::PropertyPage {
public:
    static constexpr int kBarId = 64000;
    static constexpr int kBarWidth = 14;
    static constexpr int kBarHeight = 142;
    static constexpr int kPanelStep = 40;

    explicit CScrollPropertyPage(int templateId);
    explicit CScrollPropertyPage(const ui::DialogTemplate& dialogTemplate);

    void CreateScrollBar();
    int ScrollPosition() const { return position_; }
    ui::ScrollBar& Bar() { return bar_; }

    bool OnKillActive() override;
    void OnSettingChange(int flag, const std::wstring& section) override;
    void OnScroll(ui::Window* bar, int code, int pos) override;

    // The bar's range for a client height: maximum h + 52, page 75 % of that.
    static void RangeFor(int clientHeight, int& maximum, int& page);
    // The move of a scroll action from `position` (0 when there is none): line and page steps are
    // half the largest position but at least 30, within 0 and the largest; the thumb moves to its
    // place; top goes to 0; bottom goes 40 down unless `limitBottom` and the position is beyond a
    // third of the client height less 40.
    static int StepFor(int code, int position, int largest, int thumb, bool limitBottom, int clientHeight);

protected:
    // Raising the panel also scrolls 40 pixels down (and "bottom" stops a third of the way).
    void SetScrollDownOnPanel(bool on) { scrollDownOnPanel_ = on; }

private:
    void ScrollBy(int step);
    void PlaceBar(int height);

    ui::ScrollBar bar_;
    ui::Rect client_;
    ui::Rect barRect_;
    int position_ = 0;
    int reserve_ = 0;
    bool created_ = false;
    bool scrollDownOnPanel_ = false;
};
