/*
 * Lets the user pick the field that labels a layer and the scale limit for showing it, and writes
 * each choice into the layer when the page is left. Both pages work through a layer pointer that
 * may be null: the controls still come up, but nothing is read or stored. The label page keeps
 * offered_ in step with its list box, so that a list position can be turned back into a storage
 * field index. The scale page uses the slider position as an index into kDenominators, both to
 * show the scale and to store it.
 */
#include "app/forms/label_scale_pages.h"

#include "app/forms/attribute_text.h"
#include "app/forms/form_ids.h"
#include "app/forms/layer_form_ids.h"
#include "app/map/vector_layer.h"
#include "platform/ui/resources.h"

#include <algorithm>
#include <cwchar>

namespace {
constexpr int kFieldNameLength = 51; // 50 characters and the terminator
}

CLabelPage::CLabelPage() : ui::PropertyPage(kTemplateId) {}

bool CLabelPage::OnInitDialog() {
    Attach(IDC_LABEL_FIELDS, list_);
    ui::PropertyPage::OnInitDialog();
    Fill();
    return true;
}

bool CLabelPage::OnSetActive() {
    if (!ui::PropertyPage::OnSetActive())
        return false;
    Fill();
    return true;
}

// Rebuilds the list from the storage as it is now. OnSetActive may ask for this too, so the list
// box is checked first and the old rows and indexes are dropped together.
void CLabelPage::Fill() {
    if (!list_.IsCreated())
        return;
    list_.ResetContent();
    offered_.clear();
    list_.AddString(ui::LoadString(IDS_NO_LABEL));
    VectorStorage* storage = layer != nullptr ? layer->GetStorage() : nullptr;
    if (storage == nullptr)
        return;
    const FieldKindWords words{ui::LoadString(IDS_PICTURE_WORD), ui::LoadString(IDS_SOUND_WORD),
                               ui::LoadString(IDS_TIME_WORD)};
    for (int field = 0; field < storage->GetFieldCount(); ++field) {
        wchar_t name[kFieldNameLength] = {};
        storage->GetFieldName(field, name, kFieldNameLength);
        name[kFieldNameLength - 1] = L'\0';
        if (storage->GetFieldType(field) == kFieldText) {
            const TextFieldKind kind = TextFieldKindByName(name, words);
            if (kind == TextFieldKind::Image || kind == TextFieldKind::Voice)
                continue; // a picture or a recording is no label
        }
        list_.AddString(name);
        // Added together with the row to keep the two in step: with fields 0 text, 1 picture and 2
        // number, offered_ becomes {0, 2}.
        offered_.push_back(field);
    }
    const auto at = std::find(offered_.begin(), offered_.end(), layer->labelField);
    // The added 1 skips the "None" row: label field 2 sits at position 1 of {0, 2}, so entry 2 is
    // selected. A label field that is not offered selects "None".
    list_.SetCurSel(at == offered_.end() ? 0 : static_cast<int>(at - offered_.begin()) + 1);
}

bool CLabelPage::OnKillActive() {
    if (!ui::PropertyPage::OnKillActive())
        return false;
    if (layer != nullptr) {
        const int entry = list_.IsCreated() ? list_.GetCurSel() : -1;
        // Undoes the mapping of Fill: entry 2 gives offered_[1]. "None" (0) and no selection (-1)
        // both store -1.
        layer->labelField = entry >= 1 && entry <= static_cast<int>(offered_.size()) ? offered_[entry - 1] : -1;
    }
    return true;
}

const int CScalePage::kDenominators[kSteps] = {10000000, 5000000, 2000000, 1000000, 500000, 200000, 100000, 50000,
                                               20000,    10000,   5000,    2000,    1000,   500,    200,    100,
                                               50,       20,      10,      5,       2,      1};

CScalePage::CScalePage() : ui::PropertyPage(kTemplateId) {}

bool CScalePage::OnInitDialog() {
    Attach(IDC_SCALE_SLIDER, slider_);
    ui::PropertyPage::OnInitDialog();
    slider_.SetRange(0, kSteps - 1);
    const int* end = kDenominators + kSteps;
    // A limit of 50000 is found at index 7 and puts the slider there.
    const int* at = layer != nullptr ? std::find(kDenominators, end, layer->visibilityLimit) : end;
    slider_.SetPos(at == end ? 0 : static_cast<int>(at - kDenominators));
    ShowScale();
    return true;
}

void CScalePage::ShowScale() {
    const int position = std::clamp(slider_.GetPos(), 0, kSteps - 1);
    wchar_t text[32];
    std::swprintf(text, 32, L"%d:%d", 1, kDenominators[position]);
    if (ui::Control* label = Item(IDC_SCALE_TEXT))
        label->SetText(text);
}

void CScalePage::OnScroll(ui::Window* bar, int code, int pos) {
    // Every move of the slider but the end of tracking shows the new scale.
    if (bar == &slider_ && code >= ui::SbLineUp && code <= ui::SbBottom)
        ShowScale();
    ui::PropertyPage::OnScroll(bar, code, pos);
}

bool CScalePage::OnKillActive() {
    if (!ui::PropertyPage::OnKillActive())
        return false;
    if (layer != nullptr)
        layer->visibilityLimit = kDenominators[std::clamp(slider_.GetPos(), 0, kSteps - 1)];
    return true;
}
