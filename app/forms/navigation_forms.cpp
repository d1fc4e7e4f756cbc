#include "app/forms/navigation_forms.h"

#include "app/forms/stand_in_form.h"
#include "app/map/vector_storage.h"

#include <cwctype>

namespace {

bool SameText(const wchar_t* a, const wchar_t* b) {
    for (; *a != L'\0' && *b != L'\0'; ++a, ++b)
        if (std::towlower(static_cast<wint_t>(*a)) != std::towlower(static_cast<wint_t>(*b)))
            return false;
    return *a == *b;
}

bool SameValue(int type, const AttributeValue& a, const AttributeValue& b) {
    switch (type) {
    case 0:
        return SameText(a.text, b.text);
    case 1:
        return a.number == b.number;
    case 2:
        return (a.logical != 0) == (b.logical != 0);
    case 3:
        return a.date[0] == b.date[0] && a.date[1] == b.date[1] && a.date[2] == b.date[2];
    default:
        return false;
    }
}

} // namespace

void SearchResult::Search(VectorStorage* searched, const AttributeValue* criteria, const int* used) {
    storage = searched;
    features_.clear();
    if (searched == nullptr)
        return;
    const int fields = std::min(searched->GetFieldCount(), kAttributeSlots);
    auto values = std::make_unique<AttributeValue[]>(kAttributeSlots);
    for (int feature = 0; feature < searched->GetFeatureCount(); ++feature) {
        for (int k = 0; k < kAttributeSlots; ++k)
            SetAttributeText(values[k], L"");
        if (searched->ReadAttributes(feature, values.get(), nullptr) == 0)
            continue;
        bool match = true;
        for (int k = 0; k < fields && match; ++k)
            if (used[k] != 0)
                match = SameValue(searched->GetFieldType(k), criteria[k], values[k]);
        if (match)
            features_.push_back(feature);
    }
}

CGotoDlg::CGotoDlg(Map* m, double px, double py, bool geo, int f, ui::Window* parent)
    : ui::Dialog(forms::StandInTemplate(L"Points"), parent), map(m), x(px), y(py), geographic(geo), flags(f) {}

CGotoDestDlg::CGotoDestDlg(Map* m, int layer, bool geo, double px, double py, double tx, double ty, bool lastFeature,
                           ui::Window* parent)
    : ui::Dialog(forms::StandInTemplate(L"Go To"), parent), map(m), layerIndex(layer), geographic(geo), x(px), y(py),
      targetX(tx), targetY(ty), pickedFeature(lastFeature) {}

bool CGotoDestDlg::GetSelectedFeature(int& layer, int& feature) const {
    if (!pickedFeature || featureIndex < 0)
        return false;
    layer = layerIndex;
    feature = featureIndex;
    return true;
}

bool CGotoDestDlg::GetTargetCoordinates(double& tx, double& ty) const {
    if (!typed)
        return false;
    tx = targetX;
    ty = targetY;
    return true;
}

CSearchDlg::CSearchDlg(bool survey, Map* m, ui::Window* parent)
    : ui::Dialog(forms::StandInTemplate(L"Find"), parent), surveyJob(survey), map(m) {}

CSearchResultsDlg::CSearchResultsDlg(double px, double py, bool geo, ui::Window* parent)
    : ui::Dialog(forms::StandInTemplate(L"Results"), parent), x(px), y(py), geographic(geo) {}

CGpsInitDlg::CGpsInitDlg(ui::Window* parent) : ui::Dialog(forms::StandInTemplate(L"Initial Position"), parent) {}
