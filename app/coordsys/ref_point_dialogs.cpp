/*
 * Edits one RefPoint in place through a form whose two variants differ in captions and in the
 * remove button. The ID is copied out of the record at construction and written back only in OnOK,
 * after a successful exchange, while coordinates and height pass directly between the fields and
 * the record in DoDataExchange. The record must therefore outlive the dialog.
 */
#include "app/coordsys/ref_point_dialogs.h"

#include "app/coordsys/page_fields.h"
#include "app/forms/input_panel_switch.h"
#include "app/forms/keyboard_setting.h"
#include "platform/text/code_page.h"
#include "platform/text/format.h"
#include "platform/ui/data_exchange.h"
#include "platform/ui/resources.h"

#include <cstring>
#include <cwchar>

namespace {

constexpr int kTemplate = 162;
constexpr int kTitle = 165, kId = 166, kFirstLabel = 163, kSecondLabel = 164;
constexpr int kFirst = 167, kSecond = 168, kHeight = 169, kRemove = 32798;
// One less than the record's 20 bytes, which keeps the last byte free for the terminating zero.
constexpr int kIdLength = 19;
enum Strings {
    IDS_X = 153,
    IDS_LONGITUDE = 154,
    IDS_Y = 155,
    IDS_LATITUDE = 156,
    IDS_NEW_POINT = 158,
    IDS_EDIT_POINT = 159,
    IDS_SAVE = 160,
    IDS_ADD = 161
};

// The height as "%.3lf"; saving changes it only when the text scans as a number.
void ExchangeHeight(ui::DataExchange& dx, int id, double& height) {
    ui::Control* edit = dx.PrepareEditControl(id);
    if (edit == nullptr)
        return;
    if (!dx.Saving()) {
        edit->SetText(text::Format(L"%.3lf", height));
        return;
    }
    double value = 0;
    // Scanning stops at the first character that does not fit, so "12.5 m" gives 12.5; empty text
    // gives no match and keeps the old height.
    if (std::swscanf(edit->GetText().c_str(), L"%lf", &value) == 1)
        height = value;
}

} // namespace

// Reads r at once, so it must not be null. strnlen keeps the read within the 20 bytes even if no
// zero ends the ID.
CRefPointPropertyDlg::CRefPointPropertyDlg(RefPoint* r, bool geo, ui::Window* parent)
    : ui::Dialog(kTemplate, parent), record(r), geographic(geo),
      id(text::AnsiToWide(std::string(r->id, strnlen(r->id, sizeof(r->id))))) {}

bool CRefPointPropertyDlg::OnInitDialog() {
    if (geographic) {
        Attach(kFirst, latitude_);
        Attach(kSecond, longitude_);
        latitude_.SetText(L" 0\u00B0 0' 0.00\" N");
        longitude_.SetText(L" 0\u00B0 0' 0.00\" E");
    }
    if (ui::Control* label = Item(kFirstLabel))
        label->SetText(ui::LoadString(geographic ? IDS_LATITUDE : IDS_X));
    if (ui::Control* label = Item(kSecondLabel))
        label->SetText(ui::LoadString(geographic ? IDS_LONGITUDE : IDS_Y));
    if (auto* edit = ItemAs<ui::Edit>(kId))
        edit->SetLimitText(kIdLength);
    ui::Dialog::OnInitDialog();
    RemoveTitleOk();
    if (!LargeKeyboardOn())
        ShowInputPanel(true);
    return true;
}

void CRefPointPropertyDlg::DoDataExchange(ui::DataExchange& dx) {
    ui::DdxText(dx, kId, id); // the edit's limit keeps typing to 19; OnOK cuts the bytes
    ExchangeHeight(dx, kHeight, record->height);
    if (!geographic) {
        ui::DdxText(dx, kFirst, record->X);
        ui::DdxText(dx, kSecond, record->Y);
        return;
    }
    // On a geographic job the first field is latitude, which the record keeps in Y, so the order
    // is the reverse of the X and Y case above.
    DDX_GeoCoordinate(dx, kFirst, record->Y, L'N', L'S', 1, 0);
    DDX_GeoCoordinate(dx, kSecond, record->X, L'E', L'W', 1, 0);
    longitude_.SetKind(CGeoEdit::Longitude);
    latitude_.SetKind(CGeoEdit::Latitude);
}

void CRefPointPropertyDlg::OnOK() {
    // A failed exchange leaves the dialog open and the record's ID as it was.
    if (!UpdateData(true))
        return;
    // Precomposed ANSI, the default character for what the code page lacks, cut to the record.
    std::string ansi = text::WideToAnsi(id);
    // Counts bytes, not characters: in a double-byte code page 19 typed characters can take more
    // than 19 bytes.
    if (ansi.size() > kIdLength)
        ansi.resize(kIdLength);
    // Clearing all 20 bytes first removes the rest of a longer old ID and supplies the terminator,
    // as at most 19 bytes are copied.
    std::memset(record->id, 0, sizeof(record->id));
    std::memcpy(record->id, ansi.data(), ansi.size());
    ShowInputPanel(false);
    EndDialog(ui::IdOk);
}

void CRefPointPropertyDlg::OnCancel() {
    ShowInputPanel(false);
    ui::Dialog::OnCancel();
}

// The field handler sees each event first; the base class gets only what it does not consume.
bool CRefPointPropertyDlg::PreTranslateInput(const ui::InputEvent& event) {
    static const coordsys::PageFields fields{{kId, kFirst, kSecond, kHeight}, {}, 0};
    return coordsys::PageFieldInput(*this, fields, event, keyboardOpen_) || ui::Dialog::PreTranslateInput(event);
}

bool CNewRefPointPropertyDlg::OnInitDialog() {
    CRefPointPropertyDlg::OnInitDialog();
    if (ui::Control* title = Item(kTitle))
        title->SetText(ui::LoadString(IDS_NEW_POINT));
    if (ui::Control* ok = Item(ui::IdOk))
        ok->SetText(ui::LoadString(IDS_ADD));
    // Only the existing-point form registers a handler for this button.
    if (ui::Control* remove = Item(kRemove))
        remove->Hide();
    return true;
}

CExistRefPointPropertyDlg::CExistRefPointPropertyDlg(RefPoint* r, bool geo, IRefPointCtrl* o, ui::Window* parent)
    : CRefPointPropertyDlg(r, geo, parent), owner(o) {
    OnCommand(kRemove, [this] { OnRemove(); });
}

bool CExistRefPointPropertyDlg::OnInitDialog() {
    CRefPointPropertyDlg::OnInitDialog();
    if (ui::Control* title = Item(kTitle))
        title->SetText(ui::LoadString(IDS_EDIT_POINT));
    if (ui::Control* ok = Item(ui::IdOk))
        ok->SetText(ui::LoadString(IDS_SAVE));
    return true;
}

// Without an owner this just closes the form. The record is not touched after RemovePoint, since
// its owner decides what becomes of it, and the form ends through the cancel path, so OnOK writes
// nothing back.
void CExistRefPointPropertyDlg::OnRemove() {
    if (owner != nullptr)
        owner->RemovePoint(record);
    ShowInputPanel(false);
    ui::Dialog::OnCancel();
}
