// The handheld's own Bluetooth devices: CBluetoothScan ("Bluetooth Scan") finds the devices in reach,
// leaves out those the caller already knows, and returns the device string of the one chosen once
// CPinCode ("Set PIN") has stored or revoked its PIN.
//
// The receiver page adds a Bluetooth receiver with it:
//     CBluetoothScan scan(&listed, parent);
//     if (scan.DoModal() == ui::IdOk) use(scan.chosen);
#pragma once

#include "platform/ui/dialog.h"
#include "platform/ui/edit.h"
#include "platform/ui/list_box.h"

#include <string>
#include <vector>

class CPinCode : public ui::Dialog {
public:
    CPinCode(const std::wstring& device, ui::Window* parent = nullptr);

    bool OnInitDialog() override;
    // An empty PIN revokes the device's PIN; a PIN replaces it. The dialog closes only when that
    // succeeded, and stays open without a message otherwise.
    void OnOK() override;

private:
    std::wstring device_;
    ui::Edit pin_;
};

class CBluetoothScan : public ui::Dialog {
public:
    // `known`: the device strings the caller lists already (not owned; may be null).
    CBluetoothScan(const std::vector<std::wstring>* known, ui::Window* parent = nullptr);

    bool OnInitDialog() override;
    // "Add Selected": the PIN dialog for the selected device; its OK makes the device the result.
    void OnOK() override;
    void OnRescan();

    std::wstring chosen; // after OK

private:
    const std::vector<std::wstring>* known_;
    ui::ListBox list_;
};
