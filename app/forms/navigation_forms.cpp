/*
 * Gives the initial position dialog its caption; the values stay plain members.
 */
#include "app/forms/navigation_forms.h"

#include "app/forms/stand_in_form.h"

CGpsInitDlg::CGpsInitDlg(ui::Window* parent) : ui::Dialog(forms::StandInTemplate(L"Initial Position"), parent) {}
