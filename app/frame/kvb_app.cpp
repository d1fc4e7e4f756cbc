/*
 * Takes the program from start to exit: language, settings and symbols first, then the last job,
 * the receiver and the external devices, and at exit the same connections down again. The
 * application object is itself the settings, so choosing a port, configuring the receiver and
 * saving all work on the same fields. The document owns the receiver driver and the processor that
 * this code opens, starts and stops. Longer receiver exchanges run behind a wait form that keeps
 * events flowing, so handlers can run in the middle of them and the order of steps matters.
 */
#include "app/frame/kvb_app.h"

#include "app/forms/keyboard_setting.h"
#include "app/forms/receiver_exchange.h"
#include "app/frame/about_dlg.h"
#include "app/frame/configure_receiver.h"
#include "app/frame/external_device_settings.h"
#include "app/frame/kvb_doc.h"
#include "app/frame/kvb_view.h"
#include "app/frame/main_frame.h"
#include "app/frame/resource_ids.h"
#include "app/frame/settings_store.h"
#include "app/frame/ui_utils.h"
#include "app/map/symbols.h"
#include "app/receiver/device_serial.h"
#include "app/receiver/socket_gps_com.h"
#include "app/receiver/zeb_gps_com.h"
#include "platform/files/device_folders.h"
#include "platform/files/device_root.h"
#include "platform/registry/registry.h"
#include "platform/ui/message_box.h"
#include "platform/ui/modal_hooks.h"
#include "platform/ui/termination_signals.h"
#include "platform/ui/wait_cursor.h"

// Indexed by device class, so the order matters: class 1 is on COM3 and class 2 on COM2.
const wchar_t* const InternalReceiverPorts[3] = {L"COM1", L"COM3", L"COM2"};

// The first four characters decide: "02171234" gives 1. A serial that is short or not listed gives
// 2.
int DeviceClassFromSerial(const std::wstring& serial) {
    const std::wstring head = serial.substr(0, 4);
    if (head == L"0143")
        return 0;
    if (head == L"0204" || head == L"0217")
        return 1;
    return 2;
}

// A class outside 0 to 2 gets the port of class 2, so the index stays within the table.
const wchar_t* GetInternalReceiverPort(int deviceClass) {
    return InternalReceiverPorts[deviceClass >= 0 && deviceClass <= 2 ? deviceClass : 2];
}

std::wstring LanguageModuleName(const ui::LocaleInfo& locale) {
    std::wstring language = locale.englishLanguage.substr(0, 510);
    // Cuts from the character before the bracket: in "Portuguese (Brazil)" the bracket is at 11,
    // so the erase at 10 leaves "Portuguese" and the module is "PortugueseLang.dll". A bracket at
    // 0 or 1 is left alone, as the cut would leave no name.
    const std::size_t paren = language.find(L'(');
    if (paren != std::wstring::npos && paren >= 2)
        language.erase(paren - 1);
    // These are the Windows identifiers of Chinese for Taiwan and for mainland China. Once the
    // bracket is cut both can have the same name, and the prefix keeps their modules apart.
    if (locale.lcid == 1028)
        language.insert(0, L"T");
    else if (locale.lcid == 2052)
        language.insert(0, L"S");
    return language + L"Lang.dll";
}

// Null when the current application is not a CKVBApp.
CKVBApp* GetKVBApp() {
    return dynamic_cast<CKVBApp*>(ui::Application::Current());
}

CKVBApp::CKVBApp() : ui::Application(L"Veltra Field"), profile_(registry::kCurrentUser, L"Brenlow", L"Veltra Field") {
    OnCommand(ID_APP_ABOUT, [this] { OnAbout(); });
    OnCommand(ID_FILE_NEW, [this] { OnFileNew(); });
    OnCommand(ID_FILE_OPEN, [this] { OnFileOpen(); });
    OnCommand(ID_APP_EXIT, [this] { OnExit(); });
    OnCommand(ID_CONFIGURATION, [this] { OnConfiguration(); });
    OnCommand(ID_OPTIONS, [this] { OnOptions(); });
    // Gives the unit names and decimals values that match the default unit; LoadSettings does it
    // again once the language module and the stored unit are known.
    SetDistUnits(DistUnits);
}

CKVBApp::~CKVBApp() {
    // The handler set in InitInstance captures this object, so it must be gone before the object
    // is.
    ui::HandleTerminationSignals(nullptr);
}

// Null until the main window has a document of this type; callers test for it.
CKVBDoc* CKVBApp::GetDocument() const {
    ui::MainFrame* frame = GetMainWindow();
    return frame != nullptr ? dynamic_cast<CKVBDoc*>(frame->GetActiveDocument()) : nullptr;
}

bool CKVBApp::LoadLanguageLibrary() {
    const std::wstring name = files::LanguageFolder() + LanguageModuleName(ui::SystemLocale());
    std::string host;
    if (!files::ToHostPath(name, host))
        return false;
    language_ = ui::ResourceModule::LoadFile(host);
    if (!language_)
        return false;
    // Only a raw pointer is handed over, so language_ must stay loaded until ExitInstance takes
    // the pointer back.
    ui::SetCurrentResources(language_.get());
    return true;
}

namespace {

// The settings store's file as the device names it.
std::wstring StoreDevicePath(const std::string& hostPath) {
    const std::wstring device = files::ToDevicePath(hostPath);
    return device.empty() ? L"\\Windows\\Registry\\HKCU.reg" : device;
}

} // namespace

void CKVBApp::LoadSettings() {
    ReadSettings(profile_, *this);
    // ReadSettings can bring in another DistUnits; this limits it to 0, 1 or 2 and makes the names
    // and decimals follow it.
    SetDistUnits(DistUnits);
    const registry::HiveStatus store = registry::StoreStatus(registry::kCurrentUser);
    // The message is only stored, because this runs before the main window exists; InitInstance
    // shows it through ReportSettingsStore.
    storeMessage_.clear();
    // A damaged store with a kept copy names that copy. Damage without a copy falls to the second
    // message, which names the store's own file.
    if (store.state == registry::HiveStatus::State::Damaged && !store.keptAs.empty())
        storeMessage_ = ui::FormatMessageText(ui::LoadString(IDS_SETTINGS_DAMAGED), {StoreDevicePath(store.keptAs)});
    else if (store.state != registry::HiveStatus::State::Fine)
        storeMessage_ = ui::FormatMessageText(ui::LoadString(IDS_SETTINGS_UNREADABLE),
                                              {StoreDevicePath(registry::HiveFilePath(registry::kCurrentUser))});
}

void CKVBApp::ReportSettingsStore() {
    if (storeMessage_.empty())
        return;
    ui::MessageBox(storeMessage_, ui::MbOk | ui::MbIconWarning);
    // Cleared so that the warning comes up once for each load.
    storeMessage_.clear();
}

void CKVBApp::SaveSettings() {
    // A failed write is reported but not returned, so leaving the program goes on.
    if (!WriteSettings(profile_, *this))
        ui::MessageBox(ui::FormatMessageText(ui::LoadString(IDS_SETTINGS_NOT_SAVED),
                                             {StoreDevicePath(registry::HiveFilePath(registry::kCurrentUser))}),
                       ui::MbOk | ui::MbIconError);
}

// Units 1 and 2 share names and decimals but stay distinct values; anything else becomes 0,
// kilometres and metres. The names are loaded at the call, so a language change needs another
// call.
void CKVBApp::SetDistUnits(int units) {
    if (units == 1 || units == 2) {
        DistUnits = units;
        DistDecimals = DistDecimals2 = 4;
        LongUnitName = ui::LoadString(IDS_MI);
        ShortUnitName = ui::LoadString(IDS_FT);
    } else {
        DistUnits = 0;
        DistDecimals = DistDecimals2 = 3;
        LongUnitName = ui::LoadString(IDS_KM);
        ShortUnitName = ui::LoadString(IDS_M);
    }
}

int CKVBApp::GetScaleSetting() {
    // Goes straight to the stored profile, with 10 when no scale has been saved.
    return profile_.GetInt(kSettingsSection, L"Scale", 10);
}

void CKVBApp::SetScaleSetting(int scale) {
    profile_.WriteInt(kSettingsSection, L"Scale", scale);
}

void CKVBApp::SetRecentJob(const std::wstring& path) {
    // InitInstance reads this entry to choose the job for a plain start.
    profile_.WriteString(L"File", L"Recent", path);
}

// The result is a Bluetooth address or a COM port name, with nothing to tell which.
// UsesBluetoothReceiver must test the same flags, since its answer picks the driver that is given
// this text.
std::wstring CKVBApp::GetReceiverPort() const {
    if (ConfigType == 0 && IsExternalGpsBase)
        return IsUsedBaseBluetoothAddress ? LastUsedBaseBluetoothAddress : LastUsedExternalBaseComPort;
    if (ConfigType == 1 && IsExternalGps)
        return IsUsedRoverBluetoothAddress ? LastUsedRoverBluetoothAddress : LastUsedExternalRoverComPort;
    return GetInternalReceiverPort(DeviceClass);
}

bool CKVBApp::UsesBluetoothReceiver() const {
    return (ConfigType == 0 && IsExternalGpsBase && IsUsedBaseBluetoothAddress) ||
           (ConfigType == 1 && IsExternalGps && IsUsedRoverBluetoothAddress);
}

bool CKVBApp::UsesExternalReceiver() const {
    return ConfigType == 0 ? IsExternalGpsBase : IsExternalGps;
}

bool CKVBApp::InitInstance() {
    // Comes first because loading the settings already loads texts for unit names and store
    // messages.
    LoadLanguageLibrary();
    LoadSettings();
    SetLargeKeyboardSetting(&GetUseLargeKeyboard, &SetUseLargeKeyboard);
    if (IsVgaScreen())
        LoadSymbolLibrary(IDB_SYMBOLS_32, 32);
    else
        LoadSymbolLibrary(IDB_SYMBOLS_16, 16);

    SetDocumentTemplate(std::make_unique<ui::SingleDocTemplate>(
        IDR_MAINFRAME, [] { return std::make_unique<CKVBDoc>(); }, [] { return std::make_unique<CMainFrame>(); },
        [] { return std::make_unique<CKVBView>(); }));

    ui::CommandLine command = GetCommandLine();
    // Only a start without a file turns to the recent job; a file named on the command line is
    // kept.
    if (command.action == ui::CommandLine::Action::New) {
        const std::wstring recent = profile_.GetString(L"File", L"Recent");
        if (!recent.empty()) {
            command.action = ui::CommandLine::Action::Open;
            command.file = recent;
        }
    }
    if (!ProcessShellCommand(command))
        return false;

    CMainFrame* frame = dynamic_cast<CMainFrame*>(GetMainWindow());
    CKVBDoc* doc = GetDocument();
    if (frame == nullptr || doc == nullptr)
        return false;
    // A job that did not become ready must not leave its path on the document.
    if (!doc->jobReady)
        doc->SetPathName(L"");
    frame->ShowMinimized();
    frame->ShowNormal();
    frame->SetForeground();
    frame->UpdateWindow();
    broadcasts_.Start();
    ReportSettingsStore();
    // Told to end (a session closing, kill, Ctrl+C): the Exit command's way, answering its questions
    // with their default buttons, since no user may be there to answer.
    ui::HandleTerminationSignals([this] {
        ui::ScopedMessageBoxHook defaults([](const ui::MessageBoxCall& call) { return ui::DefaultAnswer(call.flags); });
        OnExit();
    });

    ui::WaitCursor wait;
    if (UseECompass) {
        doc->Compass().Start();
        doc->Process().Handler().useECompass.store(true);
    }
    doc->Process().Handler().pdopMask.store(static_cast<float>(MaxPDOP));

    wchar_t serial[33] = {};
    GetDeviceSerialNumber(serial);
    // Must be set before ConnectReceiver, which takes the internal port and the driver's receiver
    // kind from it.
    DeviceClass = DeviceClassFromSerial(serial);

    ConnectReceiver(*doc);
    OpenExternalDevices(*doc);
    frame->AddTrayIcon();
    if (OnStarted)
        OnStarted();
    return true;
}

void CKVBApp::ConnectReceiver(CKVBDoc& doc) {
    // Read before the flags are forced below, so a configuration naming the internal receiver
    // still gives the internal port here and is caught by the comparison.
    std::wstring port = GetReceiverPort();
    const bool bluetooth = UsesBluetoothReceiver();
    if (DeviceClass == 0 || DeviceClass == 1) {
        // These handhelds have no internal receiver: a configuration naming it cannot connect.
        IsExternalGps = true;
        IsExternalGpsBase = true;
        if (port == GetInternalReceiverPort(DeviceClass))
            port.clear();
    }
    std::unique_ptr<GpsCom> driver;
    if (bluetooth)
        driver = std::make_unique<SocketGpsCom>();
    else
        driver = std::make_unique<ZebGpsCom>();
    driver->SetReceiverKind(DeviceClass);
    driver->SetNmeaRate(2);
    // The document gets the driver even if no port can be opened, so a receiver that is not null
    // is not necessarily an open one.
    doc.SetReceiver(std::move(driver));

    if (port.empty()) {
        ui::MessageBoxById(IDS_CANNOT_CONNECT_GPS);
        return;
    }
    // A serial port is opened as "COM1:", while a Bluetooth address is passed unchanged.
    if (!bluetooth)
        port += L":";
    // Open finds the receiver's baud rate: up to a command's wait at each rate.
    const ReceiverOpenResult opened = OpenReceiver(IDS_WAIT_CONNECT, *doc.Receiver(), port);
    if (opened == ReceiverOpenResult::Abandoned)
        return; // the program is ending: Exit follows
    if (opened == ReceiverOpenResult::Failed) {
        ui::MessageBoxById(IDS_CANNOT_CONNECT_GPS);
        return;
    }
    // The receiver is configured before the processor starts. ConfigureReceiver finds the driver
    // through the document, so SetReceiver must have come first.
    ConfigureReceiver();
    ReceiverConnected = 1;
    doc.Process().Start();
}

void CKVBApp::OpenExternalDevices(CKVBDoc& doc) {
    const external_devices::Drivers drivers{&doc.Marker(), &doc.CableLocator1(), &doc.CableLocator2(),
                                            &doc.RangeFinder()};
    // The rows point into this object's own settings, so clearing a port below changes the setting
    // itself.
    for (const ExternalDeviceSetting& d : ExternalDeviceSettings(*this)) {
        if (d.port->empty())
            continue;
        if (!external_devices::OpenDriver(drivers, d.name, *d.port, d.baudIndex ? *d.baudIndex : 0)) {
            // The device then counts as not used, and the loop goes on to the next one.
            d.port->clear();
            ui::MessageBoxById(IDS_CANNOT_CONNECT_DEVICE);
        }
    }
}

int CKVBApp::ExitInstance() {
    // Saved while the language module is still in place, since a failed save loads its message
    // from the resources.
    SaveSettings();
    if (language_) {
        // The current resources point into the module and must be unset before it is freed.
        ui::SetCurrentResources(nullptr);
        language_.reset();
    }
    return ui::Application::ExitInstance();
}

void CKVBApp::ConfigureReceiver() {
    CKVBDoc* doc = GetDocument();
    if (doc == nullptr || doc->Receiver() == nullptr)
        return;
    GpsCom* receiver = doc->Receiver();
    // The exchange works on a copy of the settings, which is taken over whole afterwards; a
    // setting changed elsewhere while the exchange runs is overwritten.
    ReceiverSetup setup(*this, RadioType);
    RunReceiverExchange(IDS_WAIT_CONFIGURE, [&] { setup.Run(*receiver, doc); });
    static_cast<AppSettings&>(*this) = setup;
    RadioType = setup.RadioType;
    // Shown after the exchange has ended, so no message box interrupts the commands.
    for (int messageId : setup.Messages)
        ui::MessageBoxById(messageId);
}

int CKVBApp::GetBaseRadioPort() {
    CKVBDoc* doc = GetDocument();
    // Type 10 makes the receiver be asked, and its answer is kept in RadioType. Without an answer
    // it stays 10 and the next call asks again.
    if (RadioType == 10 && doc != nullptr && doc->Receiver() != nullptr) {
        GpsCom* receiver = doc->Receiver();
        int type = 0;
        bool answered = false;
        RunReceiverExchange(IDS_WAIT_CONFIGURE, [&] { answered = receiver->QueryRadioType(3, type); });
        if (answered)
            RadioType = type;
    }
    return RadioType == 3 ? 3 : 0;
}

namespace {

// The modem link as the receiver reports it: up in states 4 and 5; `gprs` 0 is a GSM call.
struct DataLinkState {
    bool up = false;
    int gprs = 0;
};

DataLinkState QueryDataLink(GpsCom& receiver) {
    DataLinkState link;
    int state = 0;
    // The state counts only when the receiver answered; otherwise the link stays down and
    // AskDisconnect asks nothing.
    link.up = receiver.QueryModemSignal(link.gprs, state) && (state == 4 || state == 5);
    return link;
}

// A kind other than 0 or 1 sends no command at all.
void DropDataLink(GpsCom& receiver, const DataLinkState& link) {
    if (link.gprs == 0) {
        receiver.Reserved113();
    } else if (link.gprs == 1) {
        receiver.MountPointOff();
        receiver.DirectIpOff();
    }
}

bool AskDisconnect(const DataLinkState& link) {
    return link.up && ui::MessageBoxById(IDS_DISCONNECT_LINK, ui::MbYesNo | ui::MbIconQuestion) == ui::IdYes;
}

} // namespace

void CKVBApp::OnExit() {
    CKVBDoc* doc = GetDocument();
    // Comes before any change, so refusing here leaves the program running as it was.
    if (doc != nullptr && !doc->ConfirmStopLogging())
        return;
    // The receiver is closed and the processor stopped while the wait form turns the event loop:
    // the view's tick must not take that for a loss of lock, so it waits from here on.
    if (doc != nullptr)
        doc->ready = 0;
    if (doc != nullptr && doc->Receiver() != nullptr) {
        GpsCom* receiver = doc->Receiver();
        const bool recordingOff = RecRawData && !UsesExternalReceiver();
        const bool localOff = RTCMCoordTransform;
        DataLinkState link;
        // The exit talks to the receiver twice: the first exchange finds out about the link, then
        // the user is asked, and the second acts on the answer and closes.
        RunReceiverExchange(IDS_WAIT_CLOSE, [&] {
            if (recordingOff)
                receiver->SetRecording(false);
            if (localOff)
                receiver->SetLocalCoordSystem(false);
            int model = 0;
            receiver->QueryReceiverId(model, 0);
            // For model 10 the link is not queried and stays down, so no question follows.
            if (model != 10)
                link = QueryDataLink(*receiver);
        });
        const bool drop = AskDisconnect(link);
        GPSProcess& process = doc->Process();
        RunReceiverExchange(IDS_WAIT_CLOSE, [&] {
            if (drop)
                DropDataLink(*receiver, link);
            // The receiver is closed before the processor is stopped, and both come after the link
            // commands, which need the receiver open.
            receiver->Close();
            process.Stop();
        });
    } else if (doc != nullptr) {
        doc->Process().Stop();
    }
    if (CMainFrame* frame = dynamic_cast<CMainFrame*>(GetMainWindow()))
        frame->CloseForExit();
    else
        Quit(0);
}

void CKVBApp::DisconnectDataLink() {
    CKVBDoc* doc = GetDocument();
    if (doc == nullptr || doc->Receiver() == nullptr)
        return;
    GpsCom* receiver = doc->Receiver();
    DataLinkState link;
    // Two exchanges with the question between them, as in OnExit, but the receiver stays open.
    RunReceiverExchange(IDS_WAIT_CLOSE, [&] { link = QueryDataLink(*receiver); });
    if (AskDisconnect(link))
        RunReceiverExchange(IDS_WAIT_CLOSE, [&] { DropDataLink(*receiver, link); });
}

void CKVBApp::OnFileNew() {
    CKVBDoc* doc = GetDocument();
    // A new job may start with no document present, while OnFileOpen needs one because the
    // document itself does the opening.
    if (doc != nullptr && !doc->ConfirmStopLogging())
        return;
    if (GetDocumentTemplate() != nullptr)
        GetDocumentTemplate()->OpenDocumentFile(L"");
}

void CKVBApp::OnFileOpen() {
    CKVBDoc* doc = GetDocument();
    if (doc == nullptr || !doc->ConfirmStopLogging())
        return;
    doc->OnOpenDocument(L"");
}

void CKVBApp::OnAbout() {
    CKVBDoc* doc = GetDocument();
    // Holds back the view's tick while the modal dialog runs, as OnExit does; it is set to 1 again
    // afterwards.
    if (doc != nullptr)
        doc->ready = 0;
    CAboutDlg about(GetMainWindow());
    about.DoModal();
    if (doc != nullptr)
        doc->ready = 1;
}
