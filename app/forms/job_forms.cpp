/*
 * Builds placeholder dialogs from one shared template and keeps the constructor arguments in
 * members, where a caller or test can read them. The add-layer dialog is the exception: it
 * reshapes the template to offer two choices and reports the choice through its result code.
 */
#include "app/forms/job_forms.h"

#include "app/forms/stand_in_form.h"

CLayersSheet::CLayersSheet(Map* m, ui::Window* parent)
    : ui::Dialog(forms::StandInTemplate(L"Layers"), parent), map(m) {}

CPointsDlg::CPointsDlg(Map* m, bool geo, FileMenuAttribute* codes, CKVBDoc* doc, ui::Window* parent)
    : ui::Dialog(forms::StandInTemplate(L"Points"), parent), map(m), geographic(geo), featureCodes(codes),
      document(doc) {}

// An empty caption falls back to "Properties", so the sheet has a title in either case.
CJobPropertySheet::CJobPropertySheet(JobCoordSystem& s, const std::wstring& caption, int page, ui::Window* parent)
    : ui::Dialog(forms::StandInTemplate(caption.empty() ? L"Properties" : caption), parent), system(s),
      activePage(page) {}

namespace {
// The stand-in's buttons: New..., Existing... and Cancel.
ui::DialogTemplate AddLayerTemplate() {
    ui::DialogTemplate form = forms::StandInTemplate(L"Add Layer");
    // Copied before the first control is changed, so the second button inherits the template's
    // original settings and its left and right edges.
    ui::ControlTemplate existing = form.controls[0];
    form.controls[0].id = CAddLayerDlg::IdNewLayer;
    form.controls[0].text = L"New...";
    existing.id = CAddLayerDlg::IdExistingLayer;
    existing.keyword = "PUSHBUTTON";
    existing.text = L"Existing...";
    // The copy needs its own vertical place or it would cover the first button: from 20 to 34, so
    // 14 units high.
    existing.rect = {existing.rect.left, 20, existing.rect.right, 34};
    form.controls.push_back(existing);
    return form;
}
} // namespace

CAddLayerDlg::CAddLayerDlg(ui::Window* parent) : ui::Dialog(AddLayerTemplate(), parent) {
    // Each button ends the dialog with its own id, which lets the caller tell a new layer from an
    // existing one.
    OnCommand(IdNewLayer, [this] { EndDialog(IdNewLayer); });
    OnCommand(IdExistingLayer, [this] { EndDialog(IdExistingLayer); });
}

CLayerPropertySheet::CLayerPropertySheet(Map* m, VectorLayer* l, const std::wstring& title, ui::Window* parent)
    : ui::Dialog(forms::StandInTemplate(title.empty() ? L"Layer" : title), parent), map(m), layer(l) {}

CSurveyExchangeDlg::CSurveyExchangeDlg(const std::wstring& settings, const std::wstring& text, VectorLayer* l,
                                       Direction d, ui::Window* parent)
    : ui::Dialog(forms::StandInTemplate(d == kImport ? L"Import" : L"Export"), parent), settingsFile(settings),
      textFile(text), layer(l), direction(d) {}
