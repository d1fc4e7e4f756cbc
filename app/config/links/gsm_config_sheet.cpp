/*
 * Asks for the phone number and PIN of a GSM connection, with the rows shown depending on the
 * sheet's role and pinShown. OnInitDialog works out pinAsked_ and phoneAsked_, and the later
 * methods use these flags to decide which fields to read. OnApply checks the texts and then calls
 * OnOK, which writes them to the sheet and remembers the number with its PIN. The owner must
 * therefore set the sheet's fields before the page opens.
 */
#include "app/config/links/gsm_config_sheet.h"

#include "app/config/link_lists/link_fields.h"
#include "app/config/links/link_resources.h"
#include "app/config/links/link_text.h"
#include "app/forms/keyboard_tap.h"
#include "platform/text/code_page.h"
#include "platform/ui/edit.h"
#include "platform/ui/resources.h"

#include <vector>

bool CGsmSettingsPage::keyboardOpen_ = false;

namespace {

constexpr int kPinLimit = 8;
constexpr int kPhoneLimit = 21;
constexpr std::size_t kStoredPhone = 20;

} // namespace

CGsmSettingsPage::CGsmSettingsPage() : ui::PropertyPage(IDD_GSM_SETTINGS_PAGE) {
    OnNotify(IDC_GSM_PHONE, ui::Notify::CloseUp, [this] { OnPhoneChosen(); });
}

CGsmSettingsPage::~CGsmSettingsPage() = default;

bool CGsmSettingsPage::OnInitDialog() {
    ui::PropertyPage::OnInitDialog();
    Attach(IDC_GSM_PHONE, phones_);
    auto* sheet = dynamic_cast<CGsmConfigSheet*>(GetSheet());
    if (sheet == nullptr)
        return true;
    auto* pin = ItemAs<ui::Edit>(IDC_GSM_PIN);
    // A rover is always asked for the number, and for the PIN only when pinShown is set. A base
    // with pinShown set is asked for the PIN alone.
    pinAsked_ = sheet->pinShown != 0 || sheet->role == CGsmConfigSheet::kBase;
    phoneAsked_ = sheet->role != CGsmConfigSheet::kBase || !sheet->pinShown;
    if (sheet->role == CGsmConfigSheet::kBase) {
        if (sheet->pinShown) {
            // Only the PIN: its row moves to the top left.
            phones_.Hide();
            Item(IDC_GSM_PHONE_LABEL)->Hide();
            ui::Control* label = Item(IDC_GSM_PIN_LABEL);
            const ui::Rect l = label->GetWindowRect();
            label->Move({20, 20, 20 + l.Width(), 20 + l.Height()});
            const ui::Rect e = pin->GetWindowRect();
            // The label starts at 20, so width plus 30 leaves a gap of 10: a label 60 wide ends at
            // 80 and the box starts at 90.
            const int left = l.Width() + 30;
            pin->Move({left, 20, left + e.Width(), 20 + e.Height()});
            pin->SetText(sheet->pin);
        }
    } else {
        std::vector<GsmData> records(GsmDataList::kBlock);
        int count = 0;
        list_.CopyAll(records.data(), count);
        // Repeated numbers are added once, so OnPhoneChosen has to look a number up by its text,
        // not by its index.
        for (int i = 0; i < count; ++i)
            link_text::AddUniqueString(phones_, text::AnsiToWide(records[static_cast<std::size_t>(i)].phone));
        phones_.SetText(sheet->phone);
        pin->SetText(sheet->pin);
        if (!sheet->pinShown) {
            pin->Hide();
            Item(IDC_GSM_PIN_LABEL)->Hide();
        }
    }
    if (pinAsked_) {
        pin->SetLimitText(kPinLimit);
        pin->SetDigitsOnly(true);
        pin->SetPassword(true);
    }
    if (phoneAsked_)
        phones_.SetLimitText(kPhoneLimit);
    return true;
}

void CGsmSettingsPage::OnPhoneChosen() {
    const int selected = phones_.GetCurSel();
    // Picking a number fills in its PIN, which has a purpose only when both rows are asked.
    if (selected < 0 || !phoneAsked_ || !pinAsked_)
        return;
    const std::string chosen = text::WideToAnsi(phones_.GetLBText(selected));
    for (int i = 0; i < list_.GetCount(); ++i)
        if (chosen == list_.GetAt(i).phone) {
            Item(IDC_GSM_PIN)->SetText(text::AnsiToWide(list_.GetAt(i).pin));
            return;
        }
}

bool CGsmSettingsPage::OnApply() {
    // A field that is not asked counts as empty here and in OnOK, whatever its hidden control
    // holds.
    const std::wstring pin = pinAsked_ ? Item(IDC_GSM_PIN)->GetText() : L"";
    const std::wstring phone = phoneAsked_ ? phones_.GetText() : L"";
    if (!link_text::CheckCommandTexts({{&pin, 9, L"The PIN"}, {&phone, 20, L"The phone number"}}))
        return false;
    OnOK();
    return true;
}

void CGsmSettingsPage::OnOK() {
    if (auto* sheet = dynamic_cast<CGsmConfigSheet*>(GetSheet())) {
        sheet->pin = pinAsked_ ? Item(IDC_GSM_PIN)->GetText() : L"";
        sheet->phone = phoneAsked_ ? phones_.GetText() : L"";
        // Records are looked up by number, so a PIN entered alone goes to the sheet but not into
        // the list.
        if (!sheet->phone.empty()) {
            GsmData record;
            linklists::SetField(record.pin, text::WideToAnsi(link_text::Cut(sheet->pin, kPinLimit)));
            // The record takes at most 20 characters, while the sheet keeps the number as typed.
            linklists::SetField(record.phone, text::WideToAnsi(link_text::Cut(sheet->phone, kStoredPhone)));
            list_.AddOrUpdate(record);
        }
    }
    ui::PropertyPage::OnOK();
}

bool CGsmSettingsPage::PreTranslateInput(const ui::InputEvent& event) {
    if (keyboardOpen_)
        return true;
    // Both OK and Cancel return nonzero, so a tap that opened the keyboard goes no further.
    if (link_text::OpenKeyboardOnComboTap(event, phones_, keyboardOpen_) != 0)
        return true;
    if (auto* pin = ItemAs<ui::Edit>(IDC_GSM_PIN); pin && OpenKeyboardOnTap(event, *pin, keyboardOpen_) != 0)
        return true;
    return ui::PropertyPage::PreTranslateInput(event);
}

CGsmConfigSheet::CGsmConfigSheet(GpsCom* receiver, int captionId, int role, ui::Window* parent, int firstPage)
    : ui::PropertySheet(ui::LoadString(captionId), parent, firstPage), receiver(receiver), role(role) {
    // page_ is a member, so it is already constructed here and lives as long as the sheet.
    AddPage(page_);
}
