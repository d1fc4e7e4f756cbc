/*
 * Shows the e-compass check box and calibration button, and applies the chosen option to the
 * compass. The button and the option step run the same modal calibration dialog.
 */
#include "app/devices/e_compass_page.h"

#include "app/devices/e_compass_resources.h"
#include "app/devices/user_calibration_dlg.h"
#include "platform/ui/data_exchange.h"
#include "platform/ui/message_box.h"
#include "platform/ui/screen.h"
#include "platform/ui/wait_cursor.h"

CECompassPage::CECompassPage(ECompass& compass) : ui::PropertyPage(IDD_ECOMPASS_PAGE), compass_(compass) {
    OnCommand(IDC_ECOMPASS_CALIBRATE, [this] { RunCompassUserCalibration(compass_, this); });
}

bool CECompassPage::OnInitDialog() {
    ui::PropertyPage::OnInitDialog();
    // Kept in a member so that the font lasts as long as the page whose button uses it.
    font_ = gdi::Font::FromTenthPoints(98, L"Arial", ui::ScreenDpiY(), 700); // 9.75 points, bold
    if (ui::Control* button = Item(IDC_ECOMPASS_CALIBRATE))
        button->SetFont(font_);
    return true;
}

void CECompassPage::DoDataExchange(ui::DataExchange& dx) {
    ui::PropertyPage::DoDataExchange(dx);
    ui::DdxCheck(dx, IDC_ECOMPASS_USE, useECompass);
}

int RunCompassUserCalibration(ECompass& compass, ui::Window* parent) {
    CUserCalibrationDlg dialog(compass, parent);
    return dialog.DoModal();
}

void ApplyECompassOption(ECompass& compass, int& useECompass, ui::Window* parent) {
    if (useECompass) {
        {
            ui::WaitCursor wait;
            compass.Start();
        }
        if (!compass.IsCalibrationLoaded()) {
            if (ui::MessageBoxById(IDS_ECOMPASS_NOT_CALIBRATED, ui::MbYesNo | ui::MbIconQuestion) == ui::IdYes)
                RunCompassUserCalibration(compass, parent);
            // Asked again because the calibration may have been declined or may have ended without
            // one being loaded; the dialog's result is not consulted.
            if (!compass.IsCalibrationLoaded()) {
                ui::MessageBoxById(IDS_ECOMPASS_CANNOT_USE, ui::MbOk);
                useECompass = 0;
            }
        }
    }
    // Not an else branch: the value may just have been set to 0 above, and the compass started
    // there must then stop.
    if (!useECompass)
        compass.Stop();
}
