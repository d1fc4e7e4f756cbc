/*
 * Hosts a SystemChooser in a property page: the page passes control events, OK and Cancel on to
 * it, and the chooser acts on the job record. The chooser exists only once SetRecord has been
 * called; until then the handlers do nothing. SetRecord comes before the page is shown, because
 * OnInitDialog is where the chooser is connected to the controls and the system files.
 */
#include "app/coordsys/coord_system_page.h"

#include "app/coordsys/coordsys_resources.h"
#include "app/coordsys/definition_sheet.h"
#include "coordinates/objects/tulm.h"
#include "platform/files/device_folders.h"
#include "platform/ui/screen.h"

CCoordSystemPage::CCoordSystemPage() : ui::PropertyPage(IDD_COORD_SYSTEM_PAGE) {
    // Wraps a chooser method in a handler that looks up chooser_ at the time of the event. The
    // handlers are registered before a chooser exists, and SetRecord may replace it later.
    auto forward = [this](void (SystemChooser::*step)()) {
        return [this, step] {
            if (chooser_)
                (chooser_.get()->*step)();
        };
    };
    OnNotify(IDC_CS_GROUP, ui::Notify::CloseUp, forward(&SystemChooser::OnGroupCloseUp));
    OnNotify(IDC_CS_DATUM, ui::Notify::CloseUp, forward(&SystemChooser::OnDatumCloseUp));
    OnNotify(IDC_CS_PROJECTION, ui::Notify::CloseUp, forward(&SystemChooser::OnProjectionCloseUp));
    OnNotify(IDC_CS_VERTICAL, ui::Notify::CloseUp, forward(&SystemChooser::OnVerticalDatumCloseUp));
    OnCommand(IDC_CS_NEW, forward(&SystemChooser::OnNew));
    OnCommand(IDC_CS_PROPERTIES, forward(&SystemChooser::OnProperties));
}

CCoordSystemPage::~CCoordSystemPage() = default;

void CCoordSystemPage::FittedPagesFor(const CS_CoordinateSystem* system, bool& horizontal, bool& vertical) {
    horizontal = vertical = false;
    const auto* compound = dynamic_cast<const CS_CompoundCoordinateSystem*>(system);
    // A null system or one that is not compound has no fitted parts, so both flags stay false.
    if (compound == nullptr)
        return;
    horizontal = compound->GetHeadCS() != nullptr && compound->GetHeadCS()->GetObjectType() == TULM_FITTED_HORIZONTAL_CS;
    vertical = compound->GetTailCS() != nullptr && compound->GetTailCS()->GetObjectType() == TULM_FITTED_VERTICAL_CS;
}

void CCoordSystemPage::SetRecord(JobCoordSystem& record) {
    // The page has no unit to apply.
    chooser_ = std::make_unique<SystemChooser>(record, -1, readOnly_);
    chooser_->showDefinitionSheet = [](SystemChooser& chooser, bool isNew) {
        bool horizontal = false, vertical = false;
        FittedPagesFor(chooser.System(), horizontal, vertical);
        return ShowDefinitionSheet(chooser, isNew, horizontal, vertical);
    };
}

bool CCoordSystemPage::OnInitDialog() {
    // The chooser takes the read-only flag when it is built, so a later SetReadOnly calls for a
    // new one on the same record. This must happen before Init, which would otherwise set up the
    // outdated chooser.
    if (chooser_ && chooser_->IsReadOnly() != readOnly_)
        SetRecord(chooser_->Record()); // read-only was set after the record
    if (readOnly_)
        for (int id : {IDC_CS_NEW, IDC_CS_GROUP, IDC_CS_PROJECTION, IDC_CS_DATUM, IDC_CS_VERTICAL})
            if (ui::Control* control = Item(id))
                control->Enable(false);
    buttonFont_ = gdi::Font::FromTenthPoints(98, L"Arial", ui::ScreenDpiY(), 700); // 9.75 points
    for (int id : {IDC_CS_NEW, IDC_CS_PROPERTIES})
        if (ui::Control* button = Item(id))
            button->SetFont(buttonFont_);
    ui::PropertyPage::OnInitDialog();
    if (chooser_)
        chooser_->Init(*this, files::PredefinedSystemsFile(), files::UserSystemsFile());
    return true;
}

void CCoordSystemPage::OnOK() {
    if (chooser_)
        chooser_->OnOK();
    ui::PropertyPage::OnOK();
}

void CCoordSystemPage::OnCancel() {
    if (chooser_)
        chooser_->OnCancel();
    ui::PropertyPage::OnCancel();
}
