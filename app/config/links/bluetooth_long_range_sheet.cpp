/*
 * Lets the user keep a list of long-range Bluetooth devices and choose one of them. The sheet
 * hands the receiver to its single page, which unpacks `listText` into a list control; adding
 * opens the scan dialog, which asks the receiver for devices and offers those not yet listed.
 * Edits live in the control until OK packs them back into `listText` and `chosen`, so both must be
 * set before the page opens and read after it closes.
 */
#include "app/config/links/bluetooth_long_range_sheet.h"

#include "app/config/links/link_resources.h"
#include "app/config/links/long_range_list.h"
#include "app/config/links/receiver_wait.h"
#include "app/receiver/gps_com.h"
#include "app/receiver/link_replies.h"
#include "platform/text/code_page.h"
#include "platform/ui/resources.h"

#include <algorithm>
#include <cstring>
#include <memory>

CBluetoothLongRangeScan::CBluetoothLongRangeScan(GpsCom* receiver, const std::vector<std::wstring>* known,
                                                 ui::Window* parent)
    : ui::Dialog(IDD_BLUETOOTH_LONG_RANGE_SCAN, parent), receiver_(receiver), known_(known) {
    OnCommand(IDC_BTH_RESCAN, [this] { OnRescan(); });
}

bool CBluetoothLongRangeScan::OnInitDialog() {
    ui::Dialog::OnInitDialog();
    Attach(IDC_BTH_DEVICES, list_);
    SetSoftKeys(IDM_BTH_CANCEL);
    // The scan runs once the dialog is on screen.
    Post([this] { OnRescan(); });
    return true;
}

void CBluetoothLongRangeScan::OnRescan() {
    list_.ResetContent();
    std::vector<std::wstring> found;
    // Without a receiver the scan simply shows an empty list.
    if (receiver_ != nullptr) {
        // The work captures locals by reference, so it relies on RunReceiverWait not returning
        // before it has finished. The list control is filled only afterwards.
        RunReceiverWait([&] {
            BthDevice* devices = nullptr;
            int count = 0;
            if (!receiver_->StartBluetoothScan() || !receiver_->GetBluetoothScanResults(devices, count))
                return;
            // The array is taken over from the receiver and freed when this block ends.
            std::unique_ptr<BthDevice[]> owned(devices);
            // The driver keeps a found device as its name and its address; the device text is both.
            for (int i = 0; i < count; ++i) {
                const BthDevice& d = owned[static_cast<std::size_t>(i)];
                // The length is bounded by the array size because a name or address that fills its
                // array need not be zero-terminated.
                std::string text(d.first, strnlen(d.first, sizeof d.first));
                const std::string address(d.second, strnlen(d.second, sizeof d.second));
                // The space is put in only between two parts: a device without a name is listed by
                // its address alone.
                if (!address.empty())
                    text += (text.empty() ? "" : " ") + address;
                found.push_back(text::AnsiToWide(text));
            }
        });
    }
    // Whole texts are compared, so a listed device that now reports another name is offered again.
    for (const std::wstring& device : found)
        if (known_ == nullptr || std::find(known_->begin(), known_->end(), device) == known_->end())
            list_.AddString(device);
    if (list_.GetCount() > 0)
        list_.SetCurSel(0);
}

void CBluetoothLongRangeScan::OnOK() {
    const int selected = list_.GetCurSel();
    // With nothing selected OK has no effect and the dialog stays open.
    if (selected < 0)
        return;
    chosen = list_.GetText(selected);
    EndDialog(ui::IdOk);
}

CChooseBthLongRangePage::CChooseBthLongRangePage() : ui::PropertyPage(IDD_CHOOSE_BTH_LONG_RANGE_PAGE) {
    OnCommand(IDC_BTH_ADD, [this] { OnAdd(); });
    OnCommand(IDC_BTH_DELETE, [this] { OnDelete(); });
}

bool CChooseBthLongRangePage::OnInitDialog() {
    ui::PropertyPage::OnInitDialog();
    Attach(IDC_BTH_INSTRUMENTS, list_);
    for (const std::wstring& device : SplitLongRangeList(listText))
        list_.AddString(device);
    if (list_.GetCount() > 0) {
        // Selects the device chosen before, or the first one when it is no longer in the list.
        const int same = [&] {
            for (int i = 0; i < list_.GetCount(); ++i)
                if (list_.GetText(i) == chosen)
                    return i;
            return 0;
        }();
        list_.SetCurSel(same);
    }
    return true;
}

void CChooseBthLongRangePage::OnAdd() {
    std::vector<std::wstring> known;
    // Taken from the control and not from `listText`, so that devices added or deleted since the
    // page opened are considered.
    for (int i = 0; i < list_.GetCount(); ++i)
        known.push_back(list_.GetText(i));
    CBluetoothLongRangeScan scan(receiver, &known, this);
    // AddString gives the index of the new entry, which becomes the selection.
    if (scan.DoModal() == ui::IdOk)
        list_.SetCurSel(list_.AddString(scan.chosen));
}

void CChooseBthLongRangePage::OnDelete() {
    const int selected = list_.GetCurSel();
    if (selected >= 0)
        list_.DeleteString(selected);
    // The selection moves to the entry before the deleted one: deleting index 2 selects 1,
    // deleting index 0 selects the new first entry.
    if (list_.GetCount() > 0)
        list_.SetCurSel(selected > 0 ? selected - 1 : 0);
}

void CChooseBthLongRangePage::OnOK() {
    const int selected = list_.GetCurSel();
    // The results are stored only here and only with a selection; otherwise both keep their
    // earlier values.
    if (selected >= 0) {
        chosen = list_.GetText(selected);
        std::vector<std::wstring> entries;
        for (int i = 0; i < list_.GetCount(); ++i)
            entries.push_back(list_.GetText(i));
        listText = JoinLongRangeList(entries);
    }
    ui::PropertyPage::OnOK();
}

CBluetoothLongRangeSheet::CBluetoothLongRangeSheet(GpsCom* receiver, int captionId, ui::Window* parent)
    : ui::PropertySheet(ui::LoadString(captionId), parent) {
    // Set before the page is added, since OnAdd passes this pointer on to the scan dialog.
    page.receiver = receiver;
    AddPage(page);
}
