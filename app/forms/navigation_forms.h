// The forms of Find, Go To, Stakeout and the known-point initialisation: the go-to list, the
// destination form, the search form with its result lists, and the receiver's initial position.
// The receiver's initial position is a stand-in until its own layout comes: it shows its caption
// with OK and Cancel and hands back what its caller set.
#pragma once

#include "app/forms/goto_dest_dlg.h"
#include "app/forms/goto_dlg.h"
#include "app/forms/search_dlg.h"
#include "app/forms/search_result.h"
#include "app/forms/search_results_dlg.h"
#include "platform/ui/dialog.h"

// The receiver's initial position: latitude, longitude (degrees) and height (metres).
class CGpsInitDlg : public ui::Dialog {
public:
    explicit CGpsInitDlg(ui::Window* parent = nullptr);
    double latitude = 0, longitude = 0, height = 0;
};
