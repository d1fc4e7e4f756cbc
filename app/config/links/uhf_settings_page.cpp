/*
 * Reads the radio's settings when the page is shown and writes them back on apply, with the
 * sheet's fields as the go-between. OnSetActive stores the reply in the sheet, then Fill builds
 * the controls from it and notes the type in filledType. OnApply sends only if the last read
 * succeeded and filledType still matches the sheet's radio type, so controls built for another
 * radio are never written.
 */
#include "app/config/links/uhf_settings_page.h"

#include "app/config/links/link_resources.h"
#include "app/config/links/receiver_wait.h"
#include "app/config/links/uhf_config_sheet.h"
#include "app/config/links/uhf_radio_tables.h"
#include "app/receiver/gps_com.h"
#include "app/receiver/link_replies.h"
#include "platform/ui/buttons.h"
#include "platform/ui/message_box.h"

#include <vector>

namespace {

constexpr int kPortD = 3;
// Stands for a FEC or scrambler the radio does not have. A reply with it leaves the check box
// alone, and OnApply sends it for types without them.
constexpr int kNotApplicable = 2;

// Each code is kept as item data, so rows and codes need not agree. A code missing from the list
// leaves nothing selected, which OnApply turns into -1.
void SelectCode(ui::ComboBox& box, const std::vector<RadioOption>& options, int code) {
    box.ResetContent();
    for (const RadioOption& option : options) {
        const int index = box.AddString(option.text);
        box.SetItemData(index, option.code);
        if (option.code == code)
            box.SetCurSel(index);
    }
}

} // namespace

CUhfSettingsPage::CUhfSettingsPage() : ui::PropertyPage(IDD_UHF_SETTINGS_PAGE) {
    OnNotify(IDC_UHF_SENSITIVITY, ui::Notify::Scroll, [this] { ShowSensitivity(); });
    OnNotify(IDC_UHF_SENSITIVITY, ui::Notify::Change, [this] { ShowSensitivity(); });
}

CUhfConfigSheet* CUhfSettingsPage::Sheet() const {
    return dynamic_cast<CUhfConfigSheet*>(GetSheet());
}

bool CUhfSettingsPage::OnInitDialog() {
    ui::PropertyPage::OnInitDialog();
    Attach(IDC_UHF_CHANNEL, channels_);
    Attach(IDC_UHF_PROTOCOL, protocols_);
    Attach(IDC_UHF_SPEED, speeds_);
    Attach(IDC_UHF_SENSITIVITY, sensitivity_);
    return true;
}

void CUhfSettingsPage::ShowSensitivity() {
    Item(IDC_UHF_SENSITIVITY_TEXT)->SetText(SensitivityText(sensitivity_.GetPos()));
}

bool CUhfSettingsPage::OnSetActive() {
    CUhfConfigSheet* sheet = Sheet();
    if (sheet == nullptr || sheet->receiver == nullptr)
        return false;
    if (sheet->radioType == kUhfNone || sheet->radioType == kUhfSatelEasy)
        return false;
    // Coming back with the same type keeps the user's edits. A type changed elsewhere in the sheet
    // fails this test and forces a new read.
    if (filledType == sheet->radioType)
        return true;
    // Based on the type known before the read. Fill asks for the port again, because the reply may
    // change the type and with it the port.
    const int port = sheet->GetRadioPort();
    RadioReply reply;
    bool read = false;
    RunReceiverWait([&] { read = sheet->receiver->QueryRadioParameters(port, reply); });
    if (!read || reply.model == kUhfNone || reply.model == kUhfUnknown) {
        ui::MessageBoxById(IDS_UNABLE_TO_READ_RADIO);
        // Keeps OnApply from sending controls that were never filled from the radio.
        readFailed = true;
        return false;
    }
    readFailed = false;
    auto* turnOn = ItemAs<ui::CheckBox>(IDC_UHF_TURN_ON);
    // The power switch is offered for an internal radio or one on port D. A powerState of 0 means
    // on.
    const bool powerShown = !sheet->externalReceiver || port == kPortD;
    turnOn->Show(powerShown);
    if (powerShown)
        turnOn->SetCheck(reply.powerState == 0 ? 1 : 0);
    const int fec = reply.flagE, scrambler = reply.flagD;
    if (fec != kNotApplicable)
        ItemAs<ui::CheckBox>(IDC_UHF_FEC)->SetCheck(fec);
    if (scrambler != kNotApplicable)
        ItemAs<ui::CheckBox>(IDC_UHF_SCRAMBLER)->SetCheck(scrambler);
    sheet->channel = reply.channel;
    sheet->radioType = reply.model;
    sheet->airSpeed = reply.airSpeed;
    // The reply's powerLevel field is what this page shows and sends as the sensitivity.
    sheet->sensitivity = reply.powerLevel;
    sheet->protocol = reply.protocol;
    sheet->powerMode = reply.powerMode;
    sheet->fec = fec;
    sheet->scrambler = scrambler;
    // Last, because Fill takes the channel, protocol, speed, sensitivity and port from the sheet
    // fields set above.
    Fill(reply.model);
    return true;
}

void CUhfSettingsPage::Fill(int type) {
    CUhfConfigSheet& sheet = *Sheet();
    filledType = type;
    const bool link = HasLinkSettings(type);
    for (int id : {IDC_UHF_PROTOCOL_LABEL, IDC_UHF_PROTOCOL, IDC_UHF_SPEED_LABEL, IDC_UHF_SPEED,
                   IDC_UHF_SENSITIVITY_LABEL, IDC_UHF_SENSITIVITY, IDC_UHF_SENSITIVITY_TEXT})
        Item(id)->Show(link);
    for (int id : {IDC_UHF_FEC, IDC_UHF_SCRAMBLER})
        Item(id)->Show(HasFecAndScrambler(type));

    const int port = sheet.GetRadioPort();
    int count = 0;
    std::vector<double> first(RadioReply::kChannels), second(RadioReply::kChannels);
    bool table = false;
    RunReceiverWait([&] {
        table = sheet.receiver->QueryRadioChannels(port, count, reinterpret_cast<char*>(first.data()),
                                                   reinterpret_cast<char*>(second.data()));
    });
    if (!table || count <= 0) {
        table = false;
        count = DefaultChannelCount(type);
    }
    channels_.ResetContent();
    const int base = FirstChannelNumber(type);
    // The buffers hold kChannels entries, so a larger count must not index past them; those rows
    // get frequency 0. A rover shows the first column, a base the second.
    for (int i = 0; i < count; ++i) {
        // Without the receiver's table there is no frequency to show: the channel number alone.
        const double frequency = i < RadioReply::kChannels ? (sheet.rover ? first : second)[static_cast<std::size_t>(i)] : 0;
        channels_.AddString(table ? ChannelText(i + base, frequency) : std::to_wstring(i + base));
    }
    // Channel numbers start at base: for KVN, channel 3 is row 2. A channel outside the list
    // leaves nothing selected.
    const int index = sheet.channel - base;
    if (index >= 0 && index < channels_.GetCount())
        channels_.SetCurSel(index);

    SelectCode(protocols_, ProtocolListFor(type), sheet.protocol);
    SelectCode(speeds_, SpeedListFor(type), sheet.airSpeed);
    if (link) {
        sensitivity_.SetRange(0, 3);
        if (sheet.sensitivity >= 0 && sheet.sensitivity <= 3) {
            sensitivity_.SetPos(sheet.sensitivity);
            ShowSensitivity();
        }
    }
}

bool CUhfSettingsPage::OnApply() {
    CUhfConfigSheet* sheet = Sheet();
    // The page still closes normally here, but nothing is sent to the radio.
    if (sheet == nullptr || sheet->receiver == nullptr || readFailed || filledType != sheet->radioType) {
        ui::PropertyPage::OnOK();
        return true;
    }
    const int type = sheet->radioType;
    sheet->channel = channels_.GetCurSel() + FirstChannelNumber(type);
    if (HasLinkSettings(type)) {
        const int speed = speeds_.GetCurSel(), protocol = protocols_.GetCurSel();
        sheet->airSpeed = speed < 0 ? -1 : static_cast<int>(speeds_.GetItemData(speed));
        sheet->protocol = protocol < 0 ? -1 : static_cast<int>(protocols_.GetItemData(protocol));
        sheet->sensitivity = sensitivity_.GetPos();
    } else {
        // Marks the three values as not applying to this type.
        sheet->airSpeed = sheet->protocol = sheet->sensitivity = -1;
    }
    auto* turnOn = ItemAs<ui::CheckBox>(IDC_UHF_TURN_ON);
    const int port = sheet->GetRadioPort();
    const bool powerShown = !sheet->externalReceiver || port == kPortD;
    const bool switchOn = powerShown && turnOn->GetCheck() == 1;
    // Where the switch is not shown, powerMode goes back as it was read.
    if (powerShown)
        sheet->powerMode = switchOn ? 0 : 1;
    const bool fecShown = HasFecAndScrambler(type);
    sheet->fec = fecShown ? ItemAs<ui::CheckBox>(IDC_UHF_FEC)->GetCheck() == 1 : kNotApplicable;
    sheet->scrambler = fecShown ? ItemAs<ui::CheckBox>(IDC_UHF_SCRAMBLER)->GetCheck() == 1 : kNotApplicable;
    bool saved = false;
    CUhfConfigSheet& s = *sheet;
    // Power goes on before the parameters and off after them, so the radio is not shut down ahead
    // of its own settings. The separate off command is sent only for types 0 to 3; for the others
    // an unchecked switch is told by powerMode 1 alone.
    RunReceiverWait([&] {
        if (switchOn)
            s.receiver->SetRadioOn();
        saved = s.receiver->SetRadioParameters(port, type, s.airSpeed, s.channel, s.sensitivity, s.protocol,
                                               s.powerMode, s.fec, s.scrambler);
        if (fecShown && powerShown && !switchOn)
            s.receiver->SetRadioOff();
    });
    if (!saved)
        ui::MessageBoxById(IDS_UNABLE_TO_SAVE_RADIO); // the sheet still closes
    ui::PropertyPage::OnOK();
    return true;
}
