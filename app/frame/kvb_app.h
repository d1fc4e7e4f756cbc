// The application object: start-up (language module, registry key and settings, symbol library,
// document template and last job, main window, receiver and external devices, notification
// icon), the Exit command and the exit, and the settings it holds as its own members.
#pragma once

#include "app/frame/app_settings.h"
#include "platform/registry/profile.h"
#include "platform/shell/broadcast_listener.h"
#include "platform/ui/application.h"
#include "platform/ui/locale.h"
#include "platform/ui/resources.h"

#include <functional>
#include <memory>
#include <string>

class CKVBDoc;

// Internal receiver port by device class.
extern const wchar_t* const InternalReceiverPorts[3];
// "0143" gives 0, "0204" and "0217" give 1, anything else 2.
int DeviceClassFromSerial(const std::wstring& serial);
const wchar_t* GetInternalReceiverPort(int deviceClass);
// The language module's file name for a locale: "<language>Lang.dll", the language cut before
// " (", with "T" in front for 1028 and "S" for 2052.
std::wstring LanguageModuleName(const ui::LocaleInfo& locale);

class CKVBApp : public ui::Application, public AppSettings {
public:
    CKVBApp();
    ~CKVBApp() override;

    bool InitInstance() override;
    int ExitInstance() override;

    void OnExit();
    void OnFileNew();
    void OnFileOpen();
    void OnAbout();
    // The Configuration command (kvb_app_configuration.cpp) and the Options command
    // (kvb_app_options.cpp).
    void OnConfiguration();
    void OnOptions();

    std::wstring GetReceiverPort() const;
    bool UsesBluetoothReceiver() const;
    bool UsesExternalReceiver() const;

    // Reads the settings; a store found damaged or unreadable is told to the user once the main
    // window shows.
    void LoadSettings();
    // Writes the settings; a store that cannot be written is told to the user (the changes are lost).
    void SaveSettings();
    void SetDistUnits(int units);
    int GetScaleSetting();
    void SetScaleSetting(int scale);
    void SetRecentJob(const std::wstring& path);
    registry::Profile& Profile() { return profile_; }

    // Brings the connected receiver into the state the settings describe.
    void ConfigureReceiver();
    void DisconnectDataLink();
    int GetBaseRadioPort();

    bool LoadLanguageLibrary();
    ui::ResourceModule* LanguageLibrary() const { return language_.get(); }

    CKVBDoc* GetDocument() const;

    // Runs at the end of a successful start-up (unattended runs hook in here).
    std::function<void()> OnStarted;

    int DeviceClass = 2;
    int ReceiverConnected = 0;
    int RadioType = 10; // 10: the receiver was not asked yet
    int DistDecimals = 3;
    int DistDecimals2 = 3;
    std::wstring LongUnitName;
    std::wstring ShortUnitName;

private:
    // The receiver steps of start-up: driver, open, configuration, position thread.
    void ConnectReceiver(CKVBDoc& doc);
    void OpenExternalDevices(CKVBDoc& doc);
    // The stored base position as the configuration shows it (job coordinates in the display unit,
    // to the millimetre), or the current position while none was set; and the shown one taken back.
    void ShowBasePosition(CKVBDoc& doc, double& x, double& y, double& z) const;
    void TakeBasePosition(CKVBDoc& doc, double x, double y, double z);

    // Tells the user of a settings store that could not be read at start.
    void ReportSettingsStore();

    registry::Profile profile_;
    std::unique_ptr<ui::ResourceModule> language_;
    // Setting changes broadcast by the other programs on the device reach the windows through it.
    shell::BroadcastListener broadcasts_;
    std::wstring storeMessage_; // shown once the main window is up
};

// The running application object; null outside the program and the tests that make one.
CKVBApp* GetKVBApp();
