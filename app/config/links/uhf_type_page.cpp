/*
 * Carries the radio type and the port's baud rate between the sheet, two combo boxes and the
 * receiver. Opening the page settles the type first, by DetectType when the caller gave none,
 * because the list selection and the forced baud rate both depend on it. From then on
 * sheet->radioType is the shared state: a choice in the list changes it and proposes a baud rate,
 * and leaving the page sends both to the receiver. baudChanged records whether there is a baud
 * rate to send. Receiver traffic runs inside RunReceiverWait, whose lambdas hand results back
 * through captured locals.
 */
#include "app/config/links/uhf_type_page.h"

#include "app/config/links/link_resources.h"
#include "app/config/links/receiver_wait.h"
#include "app/config/links/uhf_config_sheet.h"
#include "app/config/links/uhf_radio_tables.h"
#include "app/receiver/gps_com.h"

namespace {

constexpr int kPortA = 0, kPortB = 1, kPortD = 3;
constexpr int kRs232 = 0, kRs422 = 1;
// These codes serve both as the receiver's baud codes and as positions in the baud list, so the
// list's entries must stay in the order of the codes.
constexpr int kBaud9600 = 5, kBaud38400 = 7;
constexpr int kDetectPauseMs = 7000;

} // namespace

CUhfTypePage::CUhfTypePage() : ui::PropertyPage(IDD_UHF_TYPE_PAGE) {
    OnNotify(IDC_UHF_TYPE, ui::Notify::SelChange, [this] { OnTypeChosen(); });
    OnNotify(IDC_UHF_BAUD, ui::Notify::SelChange, [this] { baudChanged = true; });
}

CUhfConfigSheet* CUhfTypePage::Sheet() const {
    return dynamic_cast<CUhfConfigSheet*>(GetSheet());
}

bool CUhfTypePage::OnInitDialog() {
    ui::PropertyPage::OnInitDialog();
    Attach(IDC_UHF_TYPE, types_);
    Attach(IDC_UHF_BAUD, bauds_);
    CUhfConfigSheet* sheet = Sheet();
    if (sheet == nullptr || sheet->receiver == nullptr)
        return true;
    for (const UhfRadioTypeEntry& entry : UhfRadioTypeTable) {
        if (entry.type == kUhfQuorin && !sheet->externalReceiver)
            continue;
        // The type travels as item data because list positions shift when an entry is skipped;
        // look types up by item data, not by index.
        types_.SetItemData(types_.AddString(entry.text), entry.type);
    }
    DetectType();
    // A type that is not in the list leaves the box without a selection, and OnKillActive then
    // keeps the sheet's type.
    for (int i = 0; i < types_.GetCount(); ++i)
        if (types_.GetItemData(i) == sheet->radioType)
            types_.SetCurSel(i);

    GpsCom& receiver = *sheet->receiver;
    const int port = sheet->GetRadioPort();
    const bool forced = sheet->receiverModel == 10 && sheet->radioType == kUhfKvqMicro;
    // Stays -1 when the query fails. In the forced case that also differs from 38400, so the port
    // is set even without an answer.
    int baudCode = -1;
    RunReceiverWait([&] {
        int code = 0;
        if (receiver.QueryPortSettings(port, code))
            baudCode = code;
        // The KVQ Micro of an RX9A talks at 38400 only.
        if (forced && baudCode != kBaud38400) {
            baudCode = kBaud38400;
            receiver.SetPortSettings(port, kBaud38400, 0);
        }
    });
    bauds_.Enable(!forced);
    bauds_.SetCurSel(baudCode); // no answer: no selection
    return true;
}

// Needs a sheet with a receiver; OnInitDialog checks both before the call. In `found`, kUhfUnknown
// means "leave sheet.radioType as it is", while any other value, kUhfNone included, replaces it at
// the end.
void CUhfTypePage::DetectType() {
    CUhfConfigSheet& sheet = *Sheet();
    GpsCom& receiver = *sheet.receiver;
    const int port = sheet.GetRadioPort();
    int found = kUhfNone;
    RunReceiverWait([&] {
        if (sheet.radioType != kUhfNone && sheet.radioType != kUhfUnknown) {
            receiver.SetRadioOn();
            found = kUhfUnknown; // the caller's type stands
            return;
        }
        if (port == kPortD) {
            int type = kUhfNone;
            if (!receiver.QueryRadioType(kPortD, type))
                type = kUhfNone;
            // Stored at once as a fallback: if the parameters read below name kUhfUnknown, `found`
            // no longer replaces anything and this first answer stands.
            if (type != kUhfUnknown)
                sheet.radioType = type;
            found = type;
            receiver.SetRadioOn();
            if (sheet.receiverModel != 10) {
                receiver.SetRadioTypeD("UNKNOWN");
                sheet.sleep(kDetectPauseMs); // the radio needs this long to find out what it is
            }
            int values[9] = {};
            // The first parameter is the radio type. A failed read keeps the answer of the first
            // query.
            if (receiver.QueryRadioParametersEx(kPortD, values))
                found = values[0];
        } else if (sheet.receiverModel == 10) {
            receiver.SetRadioOn();
            int values[9] = {};
            int type = kUhfNone;
            // Port D is asked first, and port A only when D gives no usable type. If neither does,
            // the result is kUhfNone.
            if (receiver.QueryRadioParametersEx(kPortD, values))
                type = values[0];
            if (type == kUhfNone || type == kUhfUnknown) {
                if (!receiver.QueryRadioType(kPortA, type))
                    type = kUhfNone;
            }
            if (type != kUhfNone && type != kUhfUnknown)
                found = type;
            receiver.SetRadioOn();
        } else {
            // Model 9 is not asked for its type, so it ends with kUhfNone unless the caller
            // already knew the type.
            if (sheet.receiverModel != 9) {
                int type = kUhfNone;
                if (receiver.QueryRadioType(port, type)) {
                    found = type;
                    int values[9] = {};
                    // OnKillActive sends a Satel Easy as kUhfNone, so an answer of "none" needs
                    // this second look: a zero second parameter means Satel Easy, whatever type
                    // the first one names.
                    if (type == kUhfNone && receiver.QueryRadioParametersEx(port, values)) {
                        found = values[0];
                        // A radio that is powered but names no type of its own.
                        if (values[1] == 0)
                            found = kUhfSatelEasy;
                    }
                }
            }
            receiver.SetRadioOn();
        }
    });
    if (found != kUhfUnknown)
        sheet.radioType = found;
    if (sheet.radioType == kUhfUnknown)
        sheet.radioType = kUhfNone;
}

void CUhfTypePage::OnTypeChosen() {
    CUhfConfigSheet* sheet = Sheet();
    const int selected = types_.GetCurSel();
    if (sheet == nullptr || selected < 0)
        return;
    sheet->radioType = static_cast<int>(types_.GetItemData(selected));
    // Choosing "none" leaves the baud box and baudChanged untouched.
    if (sheet->radioType == kUhfNone)
        return;
    bauds_.Enable(sheet->radioType != kUhfKvqMicro);
    const bool licenceFree = sheet->radioType == kUhfLicenseFreeEurope || sheet->radioType == kUhfLicenseFreeAmerica;
    // A new type replaces the baud rate selected before: 9600 for the two licence-free types,
    // 38400 for the others, including the KVQ Micro, whose box is locked.
    bauds_.SetCurSel(licenceFree ? kBaud9600 : kBaud38400);
    baudChanged = true;
}

bool CUhfTypePage::OnKillActive() {
    CUhfConfigSheet* sheet = Sheet();
    if (sheet == nullptr || sheet->receiver == nullptr)
        return true;
    const int selected = types_.GetCurSel();
    if (selected >= 0)
        sheet->radioType = static_cast<int>(types_.GetItemData(selected));
    const int type = sheet->radioType;
    const int port = sheet->GetRadioPort();
    const int baud = bauds_.GetCurSel();
    // An untouched baud rate is not sent, nor is an empty selection (-1), which would be no valid
    // code.
    const bool sendBaud = baudChanged && baud >= 0;
    bool typeSet = false;
    GpsCom& receiver = *sheet->receiver;
    RunReceiverWait([&] {
        if (sheet->receiverModel != 9 && sheet->receiverModel != 10 && port == kPortA)
            receiver.SetPortMode(kPortA, type == kUhfQuorin || type == kUhfDorvo ? kRs422 : kRs232);
        // The receiver has to accept the type before the baud rate is sent; a refusal skips the
        // port settings.
        typeSet = receiver.SetRadioType(port, type == kUhfSatelEasy ? kUhfNone : type);
        if (typeSet && sendBaud)
            receiver.SetPortSettings(port, baud, port == kPortB ? 0 : 2);
    });
    if (!typeSet)
        return false; // no message: the page stays
    // Reached only after the type was accepted. After a refusal the flag stays set, so the next
    // attempt sends the baud rate again.
    baudChanged = false;
    return true;
}

void CUhfTypePage::OnOK() {
    CUhfConfigSheet* sheet = Sheet();
    if (sheet != nullptr && sheet->receiver != nullptr) {
        // This test must come before Satel Easy is turned into kUhfNone below, or a Satel Easy in
        // use would be switched off.
        if (sheet->radioType == kUhfNone)
            RunReceiverWait([&] { sheet->receiver->SetRadioOff(); });
        if (sheet->radioType == kUhfSatelEasy)
            sheet->radioType = kUhfNone; // the caller keeps "None" for it
    }
    ui::PropertyPage::OnOK();
}
