// The label and scale pages of a layer's property sheet.
// CLabelPage (dialog 288, "Label"): "None" and the layer's fields (picture and sound fields left
// out), rebuilt each time the page shows so that fields just added to the layer appear at once.
// CScalePage (dialog 215, "Scale"): the scale below which the layer is hidden, one of 22 steps from
// 1:10000000 to 1:1; a limit that is not a step opens at the first and becomes it when left.
#pragma once

#include "platform/ui/list_box.h"
#include "platform/ui/property_sheet.h"
#include "platform/ui/range_controls.h"

#include <vector>

class VectorLayer;

class CLabelPage : public ui::PropertyPage {
public:
    static constexpr int kTemplateId = 288;
    CLabelPage();

    bool OnInitDialog() override;
    bool OnSetActive() override;
    bool OnKillActive() override;

    VectorLayer* layer = nullptr;

private:
    void Fill();
    ui::ListBox list_;
    std::vector<int> offered_; // field index of entry n + 1
};

class CScalePage : public ui::PropertyPage {
public:
    static constexpr int kTemplateId = 215;
    static constexpr int kSteps = 22;
    // The scale denominator of each slider position, smallest scale first.
    static const int kDenominators[kSteps];

    CScalePage();

    bool OnInitDialog() override;
    bool OnKillActive() override;
    void OnScroll(ui::Window* bar, int code, int pos) override;

    VectorLayer* layer = nullptr;

private:
    void ShowScale();
    ui::TrackBar slider_;
};
