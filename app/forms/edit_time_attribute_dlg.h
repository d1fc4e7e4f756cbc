// The time editor of one attribute value ("Edit", template 289): hours, minutes and seconds in
// three boxes, each checked by the framework's integer exchange and range check (0 to 23, 0 to 59,
// 0 to 59) on OK. Its boxes follow the forms' keyboard rule.
#pragma once

#include "platform/ui/dialog.h"
#include "platform/ui/edit.h"

class CEditTimeAttributeDlg : public ui::Dialog {
public:
    explicit CEditTimeAttributeDlg(ui::Window* parent = nullptr);

    bool OnInitDialog() override;
    void DoDataExchange(ui::DataExchange& dx) override;
    bool PreTranslateInput(const ui::InputEvent& event) override;

    int hours = 0, minutes = 0, seconds = 0;

private:
    ui::Edit boxes_[3];
    static inline bool keyboardOpen_ = false;
};
