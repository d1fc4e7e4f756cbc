/*
 * Computes what the panel shows and how it reacts, without touching a window. Layout turns a
 * group's settings into cell sizes and page dimensions, which paging, PageCells and HitTest all
 * reuse. LayoutTabs must run before tabs can be hit or scrolled, because it records which tabs
 * fitted and where it stopped. A pen gesture stores its target in PenDown, and PenUp compares that
 * with the release target to launch, page, switch groups or scroll tabs. The list of enabled
 * groups is kept non-empty, which the group switching relies on.
 */
#include "launcher/panel_model.h"

#include "platform/files/file_ops.h"

#include <algorithm>

namespace launcher {

PanelModel::PanelModel(LauncherModel& model, PanelActions actions) : model_(model), actions_(std::move(actions)) {
    RebuildEnabledGroups();
    SelectFirstEnabledGroup();
}

// Works out one group's cell grid from the settings. Rows and columns stay 0 when no cell fits,
// and callers treat a page size of 0 as a page without items.
GroupLayout PanelModel::Layout(int group) const {
    const LauncherSettings& s = model_.settings;
    const LauncherGroup& g = model_.groups[group];
    GroupLayout l;
    l.nameWidth = g.iconNameEnable ? g.iconNameWidth : 0;
    l.nameHeight = g.iconNameEnable && g.iconNameBottom ? g.iconNameHeight : 0;
    const int h = s.systemHeight;
    const int m = s.menuBarMargin;
    if (s.groupNameEnable) {
        // Only one of the two spaces is set, so the icon area shrinks on the bar's side. At height
        // 320 with margin 0, a bottom bar starts at 299 and reserves 18 pixels; a top bar starts
        // at 0 and reserves 20.
        if (s.menuAtBottom) {
            l.tabBarY = h - m - 21;
            l.bottomSpace = m + 18;
        } else {
            l.tabBarY = m;
            l.topSpace = m + kTabBarHeight;
        }
    }
    // A name below the icon shares its width, a name beside it adds to it. With a 32 pixel icon
    // and a 60 pixel name that is 60 or 92; a horizontal margin of 2 makes the cell 64 or 96 wide.
    const int iconWidth =
        g.iconNameBottom && g.iconNameEnable ? std::max(g.iconSize, l.nameWidth) : g.iconSize + l.nameWidth;
    l.cellWidth = 2 * g.hMargin + iconWidth;
    l.cellHeight = g.iconSize + 2 * g.vMargin + l.nameHeight;
    // A cell larger than the icon area (or a degenerate one from a hand-edited file) gives an empty page.
    if (l.cellWidth > 0 && l.cellHeight > 0) {
        l.columns = std::max(0, (width_ - g.winLeftMargin - g.winRightMargin) / l.cellWidth);
        l.rows = std::max(0, (h - g.winTopMargin - l.topSpace - l.bottomSpace - g.winBottomMargin) / l.cellHeight);
    }
    return l;
}

// Asks for room for one row of icons per enabled group, plus its margins and the tab bar, and
// returns the largest of these.
int PanelModel::RequiredHeight() const {
    const LauncherSettings& s = model_.settings;
    int need = 0;
    for (int g : enabled_) {
        const GroupLayout l = Layout(g);
        const LauncherGroup& group = model_.groups[g];
        const int h = (s.groupNameEnable ? s.menuBarMargin + kTabBarHeight : 0) + group.winTopMargin + group.iconSize +
                      2 * group.vMargin + l.nameHeight + group.winBottomMargin;
        need = std::max(need, h);
    }
    return need;
}

int PanelModel::ComputePanelHeight() {
    RebuildEnabledGroups();
    // Written back into the settings and only ever raised here: a larger configured height is
    // kept.
    model_.settings.systemHeight = std::max(model_.settings.systemHeight, RequiredHeight());
    return model_.settings.systemHeight;
}

// Collects the enabled groups in ascending order. If there are none, group 0 is switched on in the
// model itself, so the list has at least one entry for front() and for the modulo in NextEnabled.
void PanelModel::RebuildEnabledGroups() {
    enabled_.clear();
    for (int g = 0; g < kGroupCount; ++g)
        if (model_.groups[g].groupCheck)
            enabled_.push_back(g);
    if (enabled_.empty()) {
        model_.groups[0].groupCheck = 1;
        enabled_.push_back(0);
    }
}

void PanelModel::SelectFirstEnabledGroup() {
    RebuildEnabledGroups();
    current_ = enabled_.front();
}

int PanelModel::Refresh() {
    refreshPending = false;
    firstItem_.fill(0);
    RebuildEnabledGroups();
    // The current group is kept if it is still enabled; otherwise the first enabled one takes
    // over.
    if (std::find(enabled_.begin(), enabled_.end(), current_) == enabled_.end())
        current_ = enabled_.front();
    firstTab_ = 0;
    // With no tabs recorded, tab hits and automatic tab scrolling rest until LayoutTabs runs
    // again.
    tabs_.clear();
    tabsRanOut_ = false;
    return ComputePanelHeight();
}

bool PanelModel::HasSeveralPages() const {
    const int size = Layout().PageSize();
    return size > 0 && static_cast<int>(CurrentGroup().items.size()) > size;
}

// Moves on by a full page and wraps to the start: ten items at four per page give 0, 4, 8, then 0.
// Each group keeps its own position.
void PanelModel::NextPage() {
    const int size = Layout().PageSize();
    if (size <= 0)
        return;
    int& first = firstItem_[current_];
    first += size;
    if (first >= static_cast<int>(CurrentGroup().items.size()))
        first = 0;
}

void PanelModel::PreviousPage() {
    const int size = Layout().PageSize();
    if (size <= 0)
        return;
    int& first = firstItem_[current_];
    first -= size;
    if (first < 0) {
        const int count = static_cast<int>(CurrentGroup().items.size());
        // Going back from the start lands on the last page that has items. Ten items at four per
        // page give (9 / 4) * 4 = 8; eight items give 4, where dividing the plain count would give
        // an empty page at 8.
        first = count > 0 ? ((count - 1) / size) * size : 0;
    }
}

int PanelModel::NextEnabled(int group, int step) const {
    auto it = std::find(enabled_.begin(), enabled_.end(), group);
    const int n = static_cast<int>(enabled_.size());
    int i = it == enabled_.end() ? 0 : static_cast<int>(it - enabled_.begin());
    // The added n brings a negative remainder back into range: from index 0 with step -1 and three
    // groups, -1 becomes 2. A group that is not in the list counts as index 0.
    return enabled_[((i + step) % n + n) % n];
}

bool PanelModel::TabShown(int group) const {
    return std::any_of(tabs_.begin(), tabs_.end(), [group](const Tab& t) { return t.group == group; });
}

// Checks only the range, not whether the group is enabled; a number out of range leaves the
// current group as it is.
void PanelModel::SetCurrentGroup(int group) {
    if (group >= 0 && group < kGroupCount)
        current_ = group;
}

// Scrolls the tab bar only if tabs have been laid out and the new group's tab is not among them.
void PanelModel::NextGroup() {
    current_ = NextEnabled(current_, 1);
    if (!tabs_.empty() && !TabShown(current_))
        ScrollTabs();
}

void PanelModel::PreviousGroup() {
    current_ = NextEnabled(current_, -1);
    if (!tabs_.empty() && !TabShown(current_)) {
        auto it = std::find(enabled_.begin(), enabled_.end(), current_);
        const int index = static_cast<int>(it - enabled_.begin());
        // Stepping left past the first shown tab scrolls back by one. After wrapping from the
        // first group to the last, the new group's own tab becomes the first one shown.
        firstTab_ = firstTab_ > 0 && index < firstTab_ ? firstTab_ - 1 : index;
    }
}

// Continues from where the last LayoutTabs stopped. If tab 4 of six did not fit, the bar next
// starts at 4; once the remaining tabs fit, the following scroll returns to 0.
void PanelModel::ScrollTabs() {
    const int n = static_cast<int>(enabled_.size());
    int next = 0;
    if (tabsRanOut_ || lastGroup_ != kGroupCount - 1) {
        next = stoppedAt_ >= 0 ? stoppedAt_ : n;
        // A first tab too wide for the bar stops the layout at itself; stepping over it keeps the
        // scroll from standing still.
        if (next == firstTab_)
            ++next;
    }
    firstTab_ = next >= n ? 0 : next;
}

// Places tabs from the first visible one until one does not fit, and records the stop for
// ScrollTabs and AllTabsShown. With the bar switched off, the old results are still cleared.
void PanelModel::LayoutTabs(const std::function<int(const std::wstring&)>& textWidth) {
    const LauncherSettings& s = model_.settings;
    tabs_.clear();
    tabsRanOut_ = false;
    stoppedAt_ = -1;
    lastGroup_ = -1;
    if (!s.groupNameEnable)
        return;
    if (firstTab_ >= static_cast<int>(enabled_.size()))
        firstTab_ = 0;
    int x = TabsStart();
    const int end = TabsEnd();
    for (int i = firstTab_; i < static_cast<int>(enabled_.size()); ++i) {
        const int g = enabled_[i];
        lastGroup_ = g;
        // A fixed width is the least a tab has: a longer name ("Utilities" at the default 35 pixels)
        // widens its tab instead of being cut.
        const int name = textWidth(model_.groups[g].groupName);
        // With a fixed width of 35, a 20 pixel name gives a 45 pixel tab and a 40 pixel name one
        // of 50.
        const int w = (s.groupLabelFixWidth ? std::max(s.groupLabelWidth, name) : name) + 10;
        if (x + w > end) {
            tabsRanOut_ = true;
            stoppedAt_ = i;
            break;
        }
        tabs_.push_back({g, x, x + w});
        x += w;
    }
}

bool PanelModel::InTabBand(int y) const {
    if (!model_.settings.groupNameEnable)
        return false;
    const int top = Layout().tabBarY;
    return y >= top && y < top + kTabBarHeight;
}

std::vector<PanelModel::Cell> PanelModel::PageCells() const {
    std::vector<Cell> cells;
    const LauncherGroup& g = CurrentGroup();
    const GroupLayout l = Layout();
    const int first = firstItem_[current_];
    // A page size of 0 makes the end no greater than the start, so no cell is produced; the last
    // page ends with the items.
    const int end = std::min<int>(first + l.PageSize(), static_cast<int>(g.items.size()));
    int x = g.winLeftMargin;
    int y = g.winTopMargin + l.topSpace;
    for (int i = first; i < end; ++i) {
        // Uses the same margins as the column count in Layout, so lines break after that many
        // cells: at width 480 without margins, seven cells of 64 reach 448 and the eighth starts a
        // new line.
        if (x + l.cellWidth > width_ - g.winRightMargin) {
            x = g.winLeftMargin;
            y += l.cellHeight;
        }
        cells.push_back({i, {x, y, x + l.cellWidth, y + l.cellHeight}});
        x += l.cellWidth;
    }
    return cells;
}

// Cells are tested before the tab bar, and tabs before the icon zones, so the earlier one wins
// where they overlap. The third tab shown gives -10 - 2 = -12.
int PanelModel::HitTest(int x, int y) const {
    for (const Cell& c : PageCells())
        if (c.rect.Contains(x, y))
            return c.item;
    if (!InTabBand(y))
        return kHitNothing;
    for (std::size_t j = 0; j < tabs_.size(); ++j)
        if (x >= tabs_[j].left && x < tabs_[j].right)
            return kHitFirstTab - static_cast<int>(j);
    const LauncherSettings& s = model_.settings;
    if (x < 20 && s.gearIconEnable)
        return kHitSettings;
    // At width 480 this covers x from 443 to 459, and the right arrow begins at 461.
    if (x > width_ - 38 && x < width_ - 20 && s.arrowIconEnable)
        return kHitLeftArrow;
    if (x > width_ - 20 && s.arrowIconEnable)
        return kHitRightArrow;
    return kHitNothing;
}

void PanelModel::PenDown(int x, int y) {
    pressed_ = HitTest(x, y);
    handled_ = false;
}

// Decides by pressed target p and release target r. A gesture already marked handled, such as a
// press-and-hold, only clears the pressed state.
void PanelModel::PenUp(int x, int y) {
    const int p = pressed_;
    if (handled_) {
        pressed_ = kHitNothing;
        return;
    }
    const int r = HitTest(x, y);
    const bool several = enabled_.size() >= 2;
    const LauncherSettings& s = model_.settings;
    if (r >= 0 && r == p) {
        // Copied, so the strings stay valid if the launched action changes the group's items.
        const LauncherItem item = CurrentGroup().items[r];
        pressed_ = kHitNothing;
        LaunchItem(item.fileName, item.commandLine);
        return;
    }
    // Read before the moves below, since a group switch can change the first shown tab.
    const bool pagedOrSwitchedAll = AllTabsShown() || !several;
    if (p >= 0 && r == kHitNothing)
        NextPage();
    // The item rules exclude one another, so at most one applies. Dragging to the neighbouring
    // item switches the group, dragging further turns the page: from item 2 to 3 is the next
    // group, from 2 to 9 the next page, and the reverse drags go back.
    if (r >= 0 && r == p + 1 && several)
        NextGroup();
    if (s.tapEmptyAdvances && p == kHitNothing && r == kHitNothing && several)
        NextGroup();
    if (r >= 0 && p == r + 1 && several)
        PreviousGroup();
    if (r >= 0 && r > p + 1)
        NextPage();
    if (r >= 0 && r < p - 1)
        PreviousPage();
    if (s.groupNameEnable && InTabBand(y)) {
        if (p == kHitSettings && r == kHitSettings) {
            if (actions_.openOptions)
                actions_.openOptions();
        } else if (p == kHitRightArrow && r == kHitRightArrow) {
            // One arrow turns pages forward. The other turns them back when all tabs are visible
            // or only one group is enabled, and otherwise scrolls the tabs; reverseArrow swaps the
            // two sides.
            if (!s.reverseArrow)
                NextPage();
            else if (pagedOrSwitchedAll)
                PreviousPage();
            else
                ScrollTabs();
        } else if (p == kHitLeftArrow && r == kHitLeftArrow) {
            if (s.reverseArrow)
                NextPage();
            else if (pagedOrSwitchedAll)
                PreviousPage();
            else
                ScrollTabs();
        } else if (r <= kHitFirstTab) {
            const int j = kHitFirstTab - r;
            const int group = j < static_cast<int>(tabs_.size()) ? tabs_[j].group : -1;
            // Tapping the current tab turns its page, and tapping another tab selects that group.
            // A gesture that ends on a tab but began elsewhere scrolls the bar.
            if (r == p && group == current_)
                NextPage();
            else if (r == p && group >= 0)
                current_ = group;
            else if (r != p)
                ScrollTabs();
        }
    }
    pressed_ = kHitNothing;
}

void PanelModel::LaunchItem(const std::wstring& file, const std::wstring& arguments) {
    // The root "\" is accepted by its text alone, and names starting with "#" are not looked up as
    // folders. A folder is passed as the argument of the file explorer, so the item's own
    // arguments are not used.
    if (file == L"\\" || (!file.empty() && file[0] != L'#' && files::FolderExists(file))) {
        if (actions_.execute)
            actions_.execute(L"fexplore.exe", file);
    } else if (file == L"#Settings") {
        if (actions_.openOptions)
            actions_.openOptions();
    } else if (file == L"#Arrow up") {
        PreviousPage();
    } else if (file == L"#Arrow down") {
        NextPage();
    } else if (file == L"#Arrow left") {
        PreviousGroup();
    } else if (file == L"#Arrow right") {
        NextGroup();
    } else if (actions_.execute) {
        // Everything else ends here with its arguments, including "#" names that match none of the
        // commands exactly.
        actions_.execute(file, arguments);
    }
}

std::wstring FitName(const std::wstring& name, int room, const std::function<int(const std::wstring&)>& textWidth) {
    if (textWidth(name) <= room - 2)
        return name;
    std::wstring s = name;
    while (!s.empty() && textWidth(s) > room - 2)
        s.pop_back();
    // The dots replace characters rather than being added. At 6 pixels per character and a room of
    // 50, "Calculator" is cut to eight characters and becomes "Calcul..". With fewer than two
    // characters left the result is just the dots, even if they are wider than the room.
    if (s.size() >= 2)
        s.replace(s.size() - 2, 2, L"..");
    else
        s = L"..";
    return s;
}

} // namespace launcher
