// CRawDataPage ("Recording"): whether the receiver records raw data for post-processing, to which
// of its memories and at which interval, and the file it writes now (from the receiver). The storage
// cannot change while the receiver records. Its values end in the settings through the
// configuration dialog; recording itself is started elsewhere.
#pragma once

#include "app/forms/receiver_access.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/edit.h"
#include "platform/ui/property_sheet.h"

class CRawDataPage : public ui::PropertyPage {
public:
    explicit CRawDataPage(ReceiverAccess receiver = {});

    bool OnInitDialog() override;
    bool OnKillActive() override;
    void OnOK() override;
    void DoDataExchange(ui::DataExchange& dx) override;
    bool PreTranslateInput(const ui::InputEvent& event) override;

    int storage = 0;       // RawDataStorage or BaseRawDataStorage: 0 internal, 1 card, 2 USB
    int record = 0;        // RecRawData
    int recordGpx = 0;     // its box is always hidden
    float interval = 1.0f; // seconds: RawDataIntervalExtended or BaseRawDataIntervalExtended
    int externalReceiver = 0; // the application uses an external receiver, given by the owner

private:
    void ShowCurrentFile();

    ReceiverAccess receiver_;
    ui::ComboBox storageList_;
    ui::Edit intervalEdit_;
    int storageIndex_ = 0;
    static bool keyboardOpen_;
};

// CRoverAdvancedConfigPage ("Advanced"): whether the rover uses the coordinate transformation that
// comes with RTCM corrections.
class CRoverAdvancedConfigPage : public ui::PropertyPage {
public:
    CRoverAdvancedConfigPage();
    void DoDataExchange(ui::DataExchange& dx) override;

    int rtcmCoordTransform = 0; // RTCMCoordTransform
};
