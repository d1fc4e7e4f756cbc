/*
 * Sends a close of the main window through the application's OnExit, and passes it to the base
 * class once CloseForExit has set exiting_ or when this frame is not the application's main
 * window. The tray icon goes in OnDestroy and again in the destructor.
 */
#include "app/frame/main_frame.h"

#include "app/frame/kvb_app.h"
#include "app/frame/resource_ids.h"
#include "platform/ui/resources.h"

CMainFrame::CMainFrame() = default;

CMainFrame::~CMainFrame() {
    trayIcon_.Delete();
}

bool CMainFrame::OnCreate() {
    return ui::MainFrame::OnCreate();
}

bool CMainFrame::AddTrayIcon() {
    return trayIcon_.Add(TrayIconId, ui::LoadIconResource(IDI_PROGRAM), L"",
                         [this](int iconId, int mouseMessage) { OnTrayNotify(iconId, mouseMessage); });
}

void CMainFrame::OnTrayNotify(int iconId, int mouseMessage) {
    if (iconId == TrayIconId && mouseMessage == shell::kMouseDown) {
        ShowNormal();
        SetForeground();
    }
}

void CMainFrame::OnClose() {
    CKVBApp* app = GetKVBApp();
    if (!exiting_ && app != nullptr && app->GetMainWindow() == this) {
        app->OnExit();
        return;
    }
    ui::MainFrame::OnClose();
}

void CMainFrame::CloseForExit() {
    // Set before OnClose runs, which would otherwise hand the close back to OnExit.
    exiting_ = true;
    OnClose();
}

void CMainFrame::OnDestroy() {
    trayIcon_.Delete();
}
