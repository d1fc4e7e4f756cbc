/*
 * Polls the receiver's modem state with two timers. The slow one calls Tick, which starts a read
 * through poll_; the fast one calls Collect until a result is there and is then stopped. Apply
 * turns the state into text or closes the dialog.
 */
#include "app/config/links/dialing_dialog.h"

#include "app/config/links/link_resources.h"
#include "app/receiver/gps_com.h"
#include "platform/ui/resources.h"

namespace {

int dots = 0; // of the program run

} // namespace

int CDialingDialog::DotCount() {
    return dots;
}

void CDialingDialog::ResetDotCount() {
    dots = 0;
}

CDialingDialog::CDialingDialog(GpsCom* receiver, ui::Window* parent)
    : ui::Dialog(IDD_DIALING, parent), receiver_(receiver) {
    OnCommand(ui::IdCancel, [this] { EndDialog(ui::IdCancel); }); // "Close"
}

bool CDialingDialog::OnInitDialog() {
    ui::Dialog::OnInitDialog();
    if (name.empty())
        Show(IDS_DIALING, false);
    else
        Show(IDS_DIALING_NAME, true);
    SetTimer(kTimerId, tickMs);
    return true;
}

void CDialingDialog::Show(int stringId, bool withName, int dotCount) {
    std::wstring text = withName ? ui::FormatMessageText(ui::LoadString(stringId), {name}) : ui::LoadString(stringId);
    text.append(static_cast<std::size_t>(dotCount), L'.');
    if (ui::Control* status = Item(IDC_DIALING_STATUS))
        status->SetText(text);
}

void CDialingDialog::OnTimer(int id) {
    if (id == kTimerId)
        Tick();
    else if (id == kCollectTimerId && Collect())
        KillTimer(kCollectTimerId);
}

void CDialingDialog::Tick() {
    if (receiver_ == nullptr)
        return;
    // The collect timer is set only when a read was started; the slow timer keeps running beside
    // it.
    if (poll_.Start([this] { return receiver_->QueryModem(read_); }))
        SetTimer(kCollectTimerId, kCollectMs);
}

bool CDialingDialog::Collect() {
    const int result = poll_.TakeResult();
    if (result < 0)
        return false;
    if (result == 1)
        Apply(read_); // a failed read changes nothing
    return true;
}

void CDialingDialog::Apply(int readState) {
    state = readState;
    if (state < 2 || state > 5) {
        Show(IDS_DIALING_FAILED, false);
        EndDialog(ui::IdCancel);
    } else if (state == 5) {
        Show(IDS_DIALING_SUCCEEDED, false);
        // Success ends with IdCancel just as failure does, so a caller must tell them apart by
        // state, not by the dialog result.
        EndDialog(ui::IdCancel);
    } else if (!name.empty()) {
        Show(IDS_DIALING_PROGRESS, true, dots);
        // Successive reads show 0, 1, 2, 3 and again 0 dots; the next dialog carries on from the
        // count left here.
        dots = (dots + 1) % 4;
    }
}
