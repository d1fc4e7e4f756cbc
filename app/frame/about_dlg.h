// The About box (template 285): the program icon, name, version line and a short note. It follows
// the screen's orientation with the layouts of templates 100 (portrait) and 200 (landscape).
#pragma once

#include "platform/ui/dialog.h"

class CAboutDlg : public ui::Dialog {
public:
    explicit CAboutDlg(ui::Window* parent = nullptr);

    bool OnInitDialog() override;
    void OnSize(int width, int height) override;

    // Moves the controls to the entries of layout template `layoutId`, stopping at the first id the
    // box lacks; false when the template is missing.
    bool ApplyLayout(int layoutId);
};

// The version line: string 234 with the program's FileVersion.
std::wstring AboutVersionText();
