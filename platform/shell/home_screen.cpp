/*
 * Hosts one item window whose code lives in a loadable library. LoadItem fills the record shared
 * with the item and obtains its window; a timer then drives QueryRefresh, and Layout applies the
 * height the item wrote into the record. A reload broadcast leads through OnSettingChange to
 * ReloadItem, which repeats the load with the remembered names. The item window must be deleted
 * before its library is unloaded.
 */
#include "platform/shell/home_screen.h"

#include "platform/files/file_find.h"
#include "platform/shell/broadcast.h"
#include "platform/shell/setting_change.h"
#include "platform/shell/special_folders.h"
#include "platform/shell/shell_execute.h"
#include "platform/ui/screen.h"

#include <algorithm>
#include <cstdio>

namespace shell {

namespace {

constexpr int kRefreshTimer = 1;
constexpr int kRefreshMilliseconds = 2000;
constexpr int kSettingsButtonId = 100;
constexpr int kSettingsButtonHeight = 40;

int Execute(const wchar_t* file, const wchar_t* arguments) {
    return ShellExecute(file ? file : L"", arguments ? arguments : L"") ? 1 : 0;
}

// Static, because the item keeps reaching it through the record for as long as it is loaded.
const HomeScreenServices kServices = {&Execute};

} // namespace

HomeScreen::HomeScreen() = default;

HomeScreen::~HomeScreen() {
    UnloadItem();
}

// Only a window that cannot be made is a failure. Without the listener the host still runs, but
// misses reload broadcasts from other processes.
bool HomeScreen::CreateHost() {
    const ui::ScreenMetrics& screen = ui::Screen();
    if (!Create(nullptr, ui::Rect{0, 0, screen.width, screen.height}))
        return false;
    SetText(L"Home");
    settingsButton_.Create(this,
                           ui::Rect{screen.width - 160, screen.height - kSettingsButtonHeight - 8, screen.width - 8,
                                    screen.height - 8},
                           kSettingsButtonId, {}, L"Settings");
    OnNotify(kSettingsButtonId, ui::Notify::Clicked, [this] { RunItemSettings(); });
    SetTimer(kRefreshTimer, kRefreshMilliseconds);
    if (!listener_.Start())
        std::fprintf(stderr, "home screen: no broadcast listener in %s\n", BroadcastFolder().c_str());
    return true;
}

int HomeScreen::RunStartupPrograms() {
    std::wstring folder;
    if (!GetSpecialFolderPath(kCsidlStartup, folder))
        return 0;
    int started = 0;
    // Folders and hidden files are skipped, and only programs that really started are counted.
    for (const files::FindData& entry : files::ListFiles(folder + L"\\*.*"))
        if (!(entry.attributes & (files::kAttributeDirectory | files::kAttributeHidden)) &&
            ShellExecute(folder + L"\\" + entry.name, L""))
            ++started;
    return started;
}

// The names are stored before anything can fail, so a later reload broadcast tries the same
// library again. A disabled item makes no window and gives false, yet its library stays loaded and
// RunItemSettings still works.
bool HomeScreen::LoadItem(const std::wstring& library, const std::wstring& itemName, bool enabled) {
    UnloadItem();
    libraryName_ = library;
    itemName_ = itemName;
    enabled_ = enabled;
    if (!library_.Load(library)) {
        std::fprintf(stderr, "home screen: %s\n", library_.LastError().c_str());
        return false;
    }
    auto initialize =
        library_.Function<InitializePanelItemFunction>(ItemEntryName(kInitializeItemOrdinal));
    if (!initialize)
        return false;
    // The record points into itemName_, so that string must not change while the item lives. The
    // height is 0 until the item reports one.
    record_ = HomeScreenItem{itemName_.c_str(), enabled ? 1 : 0, &library_, 0, &kServices};
    itemWindow_ = static_cast<ui::Window*>(initialize(&record_, static_cast<ui::Window*>(this)));
    if (!itemWindow_)
        return false;
    // The first query at once from the event loop, the others on the 2-s timer.
    Post([this] { QueryRefresh(); });
    return true;
}

// The window's destructor is code of the library, hence the order: clear-cache, delete, unload.
// The names stay for ReloadItem, and a call without an item does no harm.
void HomeScreen::UnloadItem() {
    if (itemWindow_) {
        ui::SendUserMessage(itemWindow_, kItemClearCache);
        delete itemWindow_;
        itemWindow_ = nullptr;
    }
    library_.Unload();
}

bool HomeScreen::ReloadItem() {
    // Counted before the load, so failed reloads count as well.
    ++reloads_;
    return LoadItem(libraryName_, itemName_, enabled_);
}

std::intptr_t HomeScreen::RunItemSettings() {
    if (!library_.IsLoaded())
        return -1;
    auto options = library_.Function<PanelOptionsDlgProcFunction>(ItemEntryName(kItemOptionsOrdinal));
    return options ? options(static_cast<ui::Window*>(this)) : -1;
}

// Started programs are reaped first, so this happens on each round even when there is no item.
bool HomeScreen::QueryRefresh() {
    ReapStartedPrograms();
    if (!itemWindow_)
        return false;
    const bool relayout = ui::SendUserMessage(itemWindow_, kItemQueryRefresh, 0,
                                                 reinterpret_cast<std::intptr_t>(&record_)) == 1;
    if (relayout)
        Layout();
    return relayout;
}

void HomeScreen::Layout() {
    if (itemWindow_)
        itemWindow_->Move(ui::Rect{0, 0, GetClientRect().Width(), record_.height});
    Invalidate();
}

std::intptr_t HomeScreen::OnUserMessage(int message, std::intptr_t wParam, std::intptr_t lParam) {
    if (message == kHostDrawBackground && wParam) {
        auto* dc = reinterpret_cast<gdi::DeviceContext*>(wParam);
        auto* item = reinterpret_cast<ui::Window*>(lParam);
        // The item's position is passed on so that the shade under it continues the host's own;
        // without an item the shade starts at the top.
        const ui::Rect r = item ? item->GetWindowRect() : ui::Rect{};
        DrawBackground(*dc, r.left, r.top, dc->Target().Width(), dc->Target().Height());
        return 1;
    }
    if (message == kHostTextColour)
        return static_cast<std::intptr_t>(textColour_);
    return 0;
}

void HomeScreen::OnSettingChange(int flag, const std::wstring&) {
    if (flag != kHomeScreenReload || libraryName_.empty())
        return;
    // From the event loop, never inside whoever broadcast: that may be code of the library itself.
    Post([this] { ReloadItem(); });
}

void HomeScreen::DrawBackground(gdi::DeviceContext& dc, int x, int y, int width, int height) const {
    const int total = std::max(1, GetClientRect().Height());
    for (int row = 0; row < height; ++row) {
        // t runs from 0 at the top of the host to 255 at its bottom, and the clamp holds it there
        // for rows outside. In a host 640 high, row 320 gives t = 127 and the colour (194, 215,
        // 240). The minimum of 1 for total prevents a division by zero.
        const int t = std::clamp((y + row) * 255 / total, 0, 255);
        dc.FillSolidRect(ui::Rect{0, row, width, row + 1}, gdi::Rgb(215 - t / 6, 230 - t / 8, 250 - t / 12));
    }
    (void)x;
}

void HomeScreen::OnPaint(gdi::DeviceContext& dc) {
    const ui::Rect r = GetClientRect();
    DrawBackground(dc, 0, 0, r.Width(), r.Height());
}

void HomeScreen::OnTimer(int id) {
    if (id == kRefreshTimer)
        QueryRefresh();
}

void HomeScreen::OnSize(int, int) {
    Layout();
}

} // namespace shell
