// CAddAttributeDlg ("Add Attribute", template 130): the name, kind, maximum characters or digits
// and digits after the decimal point of one field. The name box lists the special names; the kind
// box offers the text kinds only on a restricted layer. The size boxes follow the kind (and hide
// for an automatic GPS-quality name); in edit mode name and kind are fixed and sizes cannot
// shrink. On OK a Numeric width becomes the stored width (digits, sign, point; exactly 10 digits
// and no sign for integers of a MIF layer). The "Mandatory" box is never shown: a new field is
// not mandatory and a special or automatic name clears the flag.
#pragma once

#include <memory>
#include <string>

#include "app/map/auto_attribute.h"
#include "platform/gdi/gdi_objects.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/dialog.h"
#include "platform/ui/edit.h"

class CAddAttributeDlg : public ui::Dialog {
public:
    // geometryKind: 1 point, 2 line, 3 area, 0 mixed. saveCaption: the OK button reads "Save".
    CAddAttributeDlg(int geometryKind, int saveCaption, int restricted, int integerWidth,
                     ui::Window* parent = nullptr);

    bool OnInitDialog() override;
    void DoDataExchange(ui::DataExchange& dx) override;
    void OnOK() override;
    void OnCancel() override;
    bool PreTranslateInput(const ui::InputEvent& event) override;

    // The kind box's choice and the name box's pick and typing, as the user makes them.
    void OnKindChange();
    void OnNamePick();
    void OnNameTyped();

    std::wstring name;
    int kind = 0;
    int width = 15;
    int minimumWidth = 1;
    int decimals = 0;
    int minimumDecimals = 0;
    unsigned char mandatory = 0;
    unsigned char editMode = 0;

private:
    // Shows and enables the controls for the kind in the box; `previous` is the kind it replaced.
    void SetControlsForKind(int previous);
    int SelectedKind() const;
    bool IsAutomaticTextName(const std::wstring& text) const;

    int geometryKind_;
    int saveCaption_;
    int restricted_;
    int integerWidth_;
    int shownKind_ = 0;
    bool keyboardOpen_ = false;
    ui::ComboBox nameBox_;
    ui::ComboBox kindBox_;
    ui::Edit widthEdit_;
    ui::Edit decimalsEdit_;
    gdi::Font bold_;
    std::unique_ptr<AutoAttributeList> automatic_;
};
