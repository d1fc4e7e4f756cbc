// The Bluetooth long-range link of the receiver's own radio: CBluetoothLongRangeSheet ("Choose
// Bluetooth Connection") with its one page CChooseBthLongRangePage, the devices the receiver may
// connect to and the one chosen, and CBluetoothLongRangeScan ("Bluetooth Long Range Scan"), which
// lets the receiver scan (up to 41.5 s, behind the wait form) and adds a device it found.
#pragma once

#include "platform/ui/list_box.h"
#include "platform/ui/property_sheet.h"

#include <string>
#include <vector>

class GpsCom;

class CBluetoothLongRangeScan : public ui::Dialog {
public:
    CBluetoothLongRangeScan(GpsCom* receiver, const std::vector<std::wstring>* known, ui::Window* parent = nullptr);

    bool OnInitDialog() override;
    void OnOK() override;
    void OnRescan();

    std::wstring chosen; // after OK

private:
    GpsCom* receiver_;
    const std::vector<std::wstring>* known_;
    ui::ListBox list_;
};

class CChooseBthLongRangePage : public ui::PropertyPage {
public:
    CChooseBthLongRangePage();

    bool OnInitDialog() override;
    void OnOK() override;

    GpsCom* receiver = nullptr;
    std::wstring chosen;   // in and out
    std::wstring listText; // in and out: every device followed by ";"

private:
    void OnAdd();
    void OnDelete();

    ui::ListBox list_;
};

class CBluetoothLongRangeSheet : public ui::PropertySheet {
public:
    CBluetoothLongRangeSheet(GpsCom* receiver, int captionId, ui::Window* parent = nullptr);

    CChooseBthLongRangePage page;
};
