// The launcher panel's state and rules without a window: the layout of the current group (cells,
// rows, columns, pages, the tab bar), hit testing, the pen-up rules, paging, switching and
// scrolling groups, and what an item launch does. The window (panel_window.h) paints from it and
// feeds it the pen; what reaches outside (starting programs, the options dialog) goes through the
// PanelActions it is given.
//
// Hit codes: an item index (0 or more) of the current group; -1 nothing; -2 the settings icon;
// -3 the left arrow zone; -4 the right arrow zone; -10 - j the j-th tab shown.
#pragma once

#include "launcher/launcher_settings.h"

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace launcher {

inline constexpr int kHitNothing = -1;
inline constexpr int kHitSettings = -2;
inline constexpr int kHitLeftArrow = -3;
inline constexpr int kHitRightArrow = -4;
inline constexpr int kHitFirstTab = -10;
inline constexpr int kTabBarHeight = 20;
inline constexpr int kArrowSize = 18;

struct PanelActions {
    // Starts a program or opens a document through the shell ("fexplore.exe" with a folder).
    std::function<void(const std::wstring& file, const std::wstring& arguments)> execute;
    // Opens the options dialog as a modeless window.
    std::function<void()> openOptions;
};

struct CellRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
};

// Layout quantities of one group at panel width W and height H (= system_height).
struct GroupLayout {
    int nameWidth = 0;  // N
    int nameHeight = 0; // NH
    int tabBarY = 0;    // meaningful when the tab bar is shown
    int topSpace = 0;   // above the icon area (tab bar at the top)
    int bottomSpace = 0;
    int cellWidth = 0;
    int cellHeight = 0;
    int columns = 0;
    int rows = 0;
    int PageSize() const { return rows * columns; }
};

class PanelModel {
public:
    explicit PanelModel(LauncherModel& model, PanelActions actions = {});

    LauncherModel& Model() { return model_; }
    const LauncherGroup& CurrentGroup() const { return model_.groups[current_]; }
    int Current() const { return current_; }
    void SetWidth(int width) { width_ = width; }
    int Width() const { return width_; }
    int Height() const { return model_.settings.systemHeight; }

    GroupLayout Layout(int group) const;
    GroupLayout Layout() const { return Layout(current_); }
    // The tallest enabled group's need (enabling group 0 when none is), and system_height raised to it.
    int RequiredHeight() const;
    int ComputePanelHeight();

    // Selects the first enabled group (creation, options closed).
    void SelectFirstEnabledGroup();
    const std::vector<int>& EnabledGroups() const { return enabled_; }
    void RebuildEnabledGroups();
    // The query-refresh work: pages to 0, enabled groups, tab scrolling reset, panel height.
    int Refresh();
    bool refreshPending = true;

    // Page of the current group.
    int FirstItem() const { return firstItem_[current_]; }
    int FirstItem(int group) const { return firstItem_[group]; }
    void NextPage();
    void PreviousPage();
    bool HasSeveralPages() const;
    void NextGroup();
    void PreviousGroup();
    void ScrollTabs();
    void SetCurrentGroup(int group);

    // The cells of the current page, item index and rectangle, as paint lays them out.
    struct Cell {
        int item;
        CellRect rect;
    };
    std::vector<Cell> PageCells() const;

    // The tabs as the last paint laid them out: measured with `textWidth` (pixels of a name).
    struct Tab {
        int group;
        int left;
        int right;
    };
    void LayoutTabs(const std::function<int(const std::wstring&)>& textWidth);
    const std::vector<Tab>& Tabs() const { return tabs_; }
    int FirstTab() const { return firstTab_; }
    bool AllTabsShown() const { return firstTab_ == 0 && !tabsRanOut_; }
    int TabsStart() const { return model_.settings.gearIconEnable ? 20 : 0; }
    int TabsEnd() const { return model_.settings.arrowIconEnable ? width_ - 38 : width_; }
    bool InTabBand(int y) const;

    int HitTest(int x, int y) const;

    // The pen gesture. Down records the pressed target; the window handles press-and-hold (name tip,
    // gear program, options) and marks the gesture handled; Up applies the rules.
    int Pressed() const { return pressed_; }
    void PenDown(int x, int y);
    void SetHandled() { handled_ = true; }
    bool Handled() const { return handled_; }
    void ClearPressed() { pressed_ = kHitNothing; }
    void PenUp(int x, int y);

    // Opens an item's file: a folder or "\" in "fexplore.exe", the "#..." commands, else the shell.
    void LaunchItem(const std::wstring& file, const std::wstring& arguments);

private:
    int NextEnabled(int group, int step) const;
    bool TabShown(int group) const;

    LauncherModel& model_;
    PanelActions actions_;
    int width_ = 480;
    int current_ = 0;
    std::array<int, kGroupCount> firstItem_{};
    std::vector<int> enabled_;
    int firstTab_ = 0; // index into enabled_
    std::vector<Tab> tabs_;
    bool tabsRanOut_ = false;
    int stoppedAt_ = -1;  // index into enabled_ of the tab that did not fit
    int lastGroup_ = -1;  // the last group the paint considered
    int pressed_ = kHitNothing;
    bool handled_ = false;
};

// Shortens `name` for a room of `room` pixels: a name wider than room - 2 loses characters until it
// fits there, then its last two remaining characters become "..".
std::wstring FitName(const std::wstring& name, int room, const std::function<int(const std::wstring&)>& textWidth);

} // namespace launcher
