/*
 * Runs a SystemChooser in a modal dialog: list and button events go straight to the chooser, which
 * works on the caller's record. The chooser is a member built with the dialog, so the handlers can
 * use it without a check, and the record must outlive the dialog. OnInitDialog connects it to the
 * controls.
 */
#include "app/coordsys/coordinate_system_dlg.h"

#include "app/coordsys/coordsys_resources.h"
#include "app/coordsys/definition_sheet.h"
#include "platform/files/device_folders.h"
#include "platform/ui/screen.h"

CCoordinateSystemDlg::CCoordinateSystemDlg(JobCoordSystem& system, int distUnits, ui::Window* parent, bool readOnly)
    : ui::Dialog(IDD_COORDINATE_SYSTEM, parent), system_(system), distUnits_(distUnits), readOnly_(readOnly),
      chooser_(system, distUnits, readOnly) {
    OnNotify(IDC_CS_GROUP, ui::Notify::CloseUp, [this] { chooser_.OnGroupCloseUp(); });
    OnNotify(IDC_CS_DATUM, ui::Notify::CloseUp, [this] { chooser_.OnDatumCloseUp(); });
    OnNotify(IDC_CS_PROJECTION, ui::Notify::CloseUp, [this] { chooser_.OnProjectionCloseUp(); });
    OnNotify(IDC_CS_VERTICAL, ui::Notify::CloseUp, [this] { chooser_.OnVerticalDatumCloseUp(); });
    chooser_.showDefinitionSheet = [](SystemChooser& chooser, bool isNew) {
        return ShowDefinitionSheet(chooser, isNew);
    };
    OnCommand(IDC_CS_NEW, [this] { chooser_.OnNew(); });
    OnCommand(IDC_CS_PROPERTIES, [this] { chooser_.OnProperties(); });
}

bool CCoordinateSystemDlg::OnInitDialog() {
    // Properties stays enabled, so a read-only definition can still be opened.
    if (readOnly_)
        for (int id : {IDC_CS_NEW, IDC_CS_GROUP, IDC_CS_PROJECTION, IDC_CS_DATUM, IDC_CS_VERTICAL})
            if (ui::Control* control = Item(id))
                control->Enable(false);
    buttonFont_ = gdi::Font::FromTenthPoints(98, L"Arial", ui::ScreenDpiY(), 700); // 9.75 points
    for (int id : {IDC_CS_NEW, IDC_CS_PROPERTIES})
        if (ui::Control* button = Item(id))
            button->SetFont(buttonFont_);
    ui::Dialog::OnInitDialog();
    CenterWindow();
    chooser_.Init(*this, files::PredefinedSystemsFile(), files::UserSystemsFile());
    return true;
}

void CCoordinateSystemDlg::OnOK() {
    // The dialog closes either way; when the chooser's OnOK returns false, the caller gets
    // IdCancel.
    EndDialog(chooser_.OnOK() ? ui::IdOk : ui::IdCancel);
}

void CCoordinateSystemDlg::OnCancel() {
    // The chooser handles the cancel before the dialog ends, while its controls still exist.
    chooser_.OnCancel();
    EndDialog(ui::IdCancel);
}
