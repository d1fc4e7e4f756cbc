/*
 * Shows and edits the raw-data recording values, and holds the small page with the RTCM
 * transformation check box. The storage is translated twice: OnInitDialog turns the stored kind
 * into a list position, and OnOK turns the selection back into a kind. The other values pass
 * through DoDataExchange. The interval is checked when the page is left, and the current file is
 * read from the receiver once, on opening.
 */
#include "app/config/raw_data_page.h"

#include "app/config/raw_data_settings.h"
#include "app/config/receiver_config_resources.h"
#include "app/forms/keyboard_tap.h"
#include "platform/ui/data_exchange.h"
#include "platform/ui/message_box.h"
#include "platform/ui/resources.h"
#include "platform/ui/wait_cursor.h"

// Static, so all instances of the page share one keyboard state.
bool CRawDataPage::keyboardOpen_ = false;

CRawDataPage::CRawDataPage(ReceiverAccess receiver)
    : ui::PropertyPage(IDD_RAW_DATA_PAGE), receiver_(std::move(receiver)) {}

bool CRawDataPage::OnInitDialog() {
    ui::WaitCursor wait;
    Attach(IDC_RAW_STORAGE, storageList_);
    Attach(IDC_RAW_INTERVAL, intervalEdit_);
    ShowInputPanelOnFocus(*this, IDC_RAW_INTERVAL);
    // The kind is kept as item data because it can differ from the position: on model 10, USB is
    // kind 2 at position 1.
    for (const RawDataStorageKind& kind : RawDataStorageKinds(CachedReceiverModel(receiver_)))
        storageList_.SetItemData(storageList_.AddString(ui::LoadString(kind.textId)), kind.kind);
    // A stored kind the model does not offer falls back to the first entry; card (1) on model 10
    // shows as internal memory, and OK then stores 0.
    storageIndex_ = 0;
    for (int i = 0; i < storageList_.GetCount(); ++i)
        if (storageList_.GetItemData(i) == storage)
            storageIndex_ = i;
    ui::PropertyPage::OnInitDialog();
    if (record)
        storageList_.Enable(false);
    if (ui::Control* gpx = Item(IDC_RAW_RECORD_GPX))
        gpx->Hide();
    // ShowCurrentFile below only hides controls or sets their text, so these four stay hidden even
    // when a file is shown.
    if (externalReceiver)
        for (int id : {IDC_RAW_FOLDER_LABEL, IDC_RAW_FOLDER, IDC_RAW_LOCATION_LABEL, IDC_RAW_LOCATION})
            if (ui::Control* control = Item(id))
                control->Hide();
    ShowCurrentFile();
    return true;
}

void CRawDataPage::ShowCurrentFile() {
    std::wstring path;
    GpsCom* receiver = receiver_ ? receiver_() : nullptr;
    // Without recording or without a receiver the path stays empty; a failed query clears whatever
    // it may have left. An empty path hides all the file controls.
    if (record && receiver && !receiver->QueryCurrentFile(path))
        path.clear();
    if (path.size() > 260)
        path.resize(260);
    const int ids[] = {IDC_RAW_FILE_LABEL, IDC_RAW_FILE, IDC_RAW_FOLDER_LABEL, IDC_RAW_FOLDER, IDC_RAW_LOCATION_LABEL,
                       IDC_RAW_LOCATION};
    if (path.empty()) {
        for (int id : ids)
            if (ui::Control* control = Item(id))
                control->Hide();
        return;
    }
    const RawDataFileParts parts = SplitCurrentFile(path);
    const std::pair<int, std::wstring> values[] = {
        {IDC_RAW_FILE, parts.file},
        {IDC_RAW_FOLDER, parts.hasFolder ? parts.folder : ui::LoadString(IDS_FOLDER_NONE)},
        {IDC_RAW_LOCATION, parts.location}};
    for (const auto& [id, text] : values)
        if (ui::Control* control = Item(id))
            control->SetText(text);
}

void CRawDataPage::DoDataExchange(ui::DataExchange& dx) {
    // storageIndex_ is a list position, not a storage kind, and means something only once
    // OnInitDialog has filled the list.
    ui::DdxComboIndex(dx, IDC_RAW_STORAGE, storageIndex_);
    ui::DdxCheck(dx, IDC_RAW_RECORD, record);
    ui::DdxCheck(dx, IDC_RAW_RECORD_GPX, recordGpx);
    ui::DdxText(dx, IDC_RAW_INTERVAL, interval);
}

bool CRawDataPage::OnKillActive() {
    // Reads the edit's text directly, so a bad entry is refused before the base class is called;
    // false keeps the page open.
    if (!IsAcceptedRawDataInterval(RawDataIntervalHundredths(intervalEdit_.GetText()))) {
        ui::MessageBoxById(IDS_BAD_RAW_DATA_INTERVAL);
        return false;
    }
    return ui::PropertyPage::OnKillActive();
}

void CRawDataPage::OnOK() {
    const int selected = storageList_.GetCurSel();
    // With nothing selected, the storage given by the owner is kept.
    if (selected >= 0)
        storage = static_cast<int>(storageList_.GetItemData(selected));
    ui::PropertyPage::OnOK();
}

bool CRawDataPage::PreTranslateInput(const ui::InputEvent& event) {
    // A tap that opens the keyboard is consumed here, so the focus has to be set by hand.
    if (OpenKeyboardOnTap(event, intervalEdit_, keyboardOpen_)) {
        intervalEdit_.SetFocus();
        return true;
    }
    return ui::PropertyPage::PreTranslateInput(event);
}

CRoverAdvancedConfigPage::CRoverAdvancedConfigPage() : ui::PropertyPage(IDD_ROVER_ADVANCED_PAGE) {}

void CRoverAdvancedConfigPage::DoDataExchange(ui::DataExchange& dx) {
    ui::DdxCheck(dx, IDC_RTCM_COORD_TRANSFORM, rtcmCoordTransform);
}
