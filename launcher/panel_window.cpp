/*
 * Shows the launcher panel and links window events to the panel model. Pen events go into panel_,
 * and painting reads the pressed code, layout, tabs and cells back from it, so the pen handlers
 * change state and invalidate rather than draw the panel. CreatePanel has to succeed before pen
 * events arrive, because their handlers use tip_ without testing it. A pending refresh marks the
 * icons as not built and starts a timer; until it fires, PaintPanel leaves the icons out. Image
 * lists are filled in item order, so one index serves both an item and its icon.
 */
#include "launcher/panel_window.h"

#include "launcher/item_icons.h"
#include "launcher/options_dialog.h"
#include "platform/gdi/colour.h"
#include "platform/shell/shell_execute.h"

#include <algorithm>

namespace launcher {

namespace {

constexpr gdi::ColorRef kWhite = gdi::Rgb(255, 255, 255);
constexpr int kTabHeight = 19;

// A file that gives a null bitmap falls back to the built-in one, so arrows and settings icon need
// no null test when painted.
gdi::Bitmap LoadOr(const std::wstring& file, int builtIn) {
    gdi::Bitmap b = LoadBitmapFile(file);
    return b.IsNull() ? BuiltInBitmap(builtIn) : b;
}

gdi::Bitmap Inverted(const gdi::Bitmap& b) {
    gdi::Bitmap out(b.Width(), b.Height());
    gdi::DeviceContext dc(out);
    // NotSrcCopy writes the inverse of each source pixel, so white becomes black; the source
    // bitmap keeps its colours for the unpressed state.
    dc.BitBlt(0, 0, b.Width(), b.Height(), b, 0, 0, gdi::Rop::NotSrcCopy);
    return out;
}

} // namespace

// The pop-up that shows an item's name on press-and-hold.
class PanelWindow::NameTip : public ui::Window {
public:
    void OnPaint(gdi::DeviceContext& dc) override {
        const ui::Rect r = GetClientRect();
        dc.SelectPen(gdi::Pen{gdi::PenStyle::Solid, 1, gdi::Rgb(0, 0, 0)});
        dc.SelectBrush(gdi::Brush::SolidColor(gdi::GetSysColor(gdi::SysInfoBackground)));
        dc.Rectangle(0, 0, r.right, r.bottom);
        dc.SelectFont(font);
        dc.SetBkMode(gdi::BkMode::Transparent);
        dc.SetTextColor(gdi::GetSysColor(gdi::SysInfoText));
        ui::Rect inner = r;
        // DtNoPrefix keeps an ampersand in an item's name visible instead of turning it into an
        // underline.
        dc.DrawText(text, inner, gdi::DtCenter | gdi::DtVCenter | gdi::DtSingleLine | gdi::DtNoPrefix);
    }
    // Filled in by OnPressAndHold just before the tip is shown.
    std::wstring text;
    gdi::Font font;
};

// Both callbacks capture this, so the window must stay at its address while panel_ can call them.
// The model is held by reference and has to outlive the window.
PanelWindow::PanelWindow(LauncherModel& model, const HomeScreenServices* services)
    : model_(model), services_(services),
      panel_(model, PanelActions{[this](const std::wstring& f, const std::wstring& a) { Execute(f, a); },
                                 [this] { OpenOptions(); }}) {
    font_.face = L"Tahoma";
    font_.height = 13;
    font_.weight = 700;
    currentFont_ = font_;
    // The underline is the only difference from font_ and marks the current group's tab.
    currentFont_.underline = true;
}

PanelWindow::~PanelWindow() {
    CloseModelessOptions(this);
    // Cleared only when it still points here, so another panel registered in the meantime stays
    // registered.
    if (LibraryPanel() == this)
        LibraryPanel() = nullptr;
    KillTimer(kIconTimer);
}

// Without a parent the panel is 480 wide; the height comes from the stored settings. On failure it
// returns before the tip exists.
bool PanelWindow::CreatePanel(ui::Window* parent) {
    const int width = parent ? parent->GetClientRect().Width() : 480;
    if (!Create(parent, ui::Rect{0, 0, width, model_.settings.systemHeight}))
        return false;
    SetText(L"Rudizodiv");
    panel_.SetWidth(width);
    tip_ = std::make_unique<NameTip>();
    // The size is only a placeholder: OnPressAndHold moves the tip to fit its text before showing
    // it.
    tip_->Create(this, ui::Rect{0, 0, 10, 10});
    tip_->font = font_;
    tip_->Hide();
    LoadGroupBitmaps();
    panel_.SelectFirstEnabledGroup();
    // Lets the first query-refresh message through in OnUserMessage, which is what starts the icon
    // timer; no icons are built here.
    panel_.refreshPending = true;
    return true;
}

std::wstring PanelWindow::TipText() const {
    return tip_ && tip_->IsVisible() ? tip_->text : std::wstring();
}

void PanelWindow::LoadGroupBitmaps() {
    for (int g = 0; g < kGroupCount; ++g) {
        const LauncherGroup& group = model_.groups[g];
        GroupImages& im = images_[g];
        // No built-in fallback here: a null background is a normal state, and PaintPanel then
        // skips that layer.
        im.background = LoadBitmapFile(group.backBmpFile);
        // The file numbers do not follow the reading order: 3 is the previous arrow, 2 the next
        // arrow, and the one without a number the tab scroll arrow.
        im.previous = LoadOr(group.arrowBmpFile3, 109);
        im.next = LoadOr(group.arrowBmpFile2, 110);
        im.tabScroll = LoadOr(group.arrowBmpFile, 111);
        im.settings = LoadOr(group.settingBmpFile, 114);
    }
}

// Starts from new lists each time, so icons of removed items do not linger. Exactly one icon per
// item has to be added, in item order, because PaintPanel looks icons up by item index.
void PanelWindow::BuildIconLists() {
    for (int g = 0; g < kGroupCount; ++g) {
        GroupImages& im = images_[g];
        im.large = gdi::ImageList(32, 32);
        im.small = gdi::ImageList(16, 16);
        for (const LauncherItem& item : model_.groups[g].items) {
            im.large.AddMasked(FindItemIcon(item, 32), kMagenta);
            im.small.AddMasked(FindItemIcon(item, 16), kMagenta);
        }
    }
    iconsBuilt_ = true;
}

void PanelWindow::OptionsClosed() {
    panel_.SelectFirstEnabledGroup();
    LoadGroupBitmaps();
    // Icons are rebuilt by way of the next query-refresh message, not directly.
    panel_.refreshPending = true;
}

// Prefers the host's own launch function and falls back to the platform shell when there are no
// services or the entry is empty.
void PanelWindow::Execute(const std::wstring& file, const std::wstring& arguments) {
    if (services_ && services_->execute)
        services_->execute(file.c_str(), arguments.c_str());
    else
        shell::ShellExecute(file, arguments);
}

void PanelWindow::OpenOptions() {
    OpenModelessOptions(this);
}

// Returns 1 only when a pending refresh was carried out, and 0 in the other cases. The new height
// goes back through the record in lParam, which may be null.
std::intptr_t PanelWindow::OnUserMessage(int message, std::intptr_t, std::intptr_t lParam) {
    if (message == shell::kItemClearCache)
        return 0;
    if (message == shell::kItemQueryRefresh) {
        if (!panel_.refreshPending)
            return 0;
        const int height = panel_.Refresh();
        if (auto* record = reinterpret_cast<HomeScreenItem*>(lParam))
            record->height = height;
        // The items may have changed, so the old lists must not be indexed until the timer has
        // rebuilt them.
        iconsBuilt_ = false;
        // A setting of 3 gives 1500 milliseconds; a negative one is held at 0.
        SetTimer(kIconTimer, std::max(0, model_.settings.showIconSec) * 500);
        return 1;
    }
    return 0;
}

void PanelWindow::OnTimer(int id) {
    if (id != kIconTimer)
        return;
    // Makes the timer fire once per refresh; left running, it would rebuild the icons over and
    // over.
    KillTimer(kIconTimer);
    BuildIconLists();
    Invalidate();
}

void PanelWindow::OnSize(int width, int) {
    panel_.SetWidth(width);
    Invalidate();
}

int PanelWindow::TextWidth(const std::wstring& text, bool current) const {
    // Serves only for measuring text, so a single pixel is enough.
    gdi::MemoryContext dc(1, 1);
    dc.SelectFont(current ? currentFont_ : font_);
    return dc.GetTextExtent(text).cx;
}

void PanelWindow::OnPaint(gdi::DeviceContext& dc) {
    const ui::Rect r = GetClientRect();
    // The client area can be empty, and the minimum of 1 keeps the bitmap valid; the copy below
    // still uses the real size.
    gdi::MemoryContext off(std::max(1, r.Width()), std::max(1, r.Height()));
    PaintPanel(off);
    dc.BitBlt(0, 0, r.Width(), r.Height(), off.GetBitmap(), 0, 0, gdi::Rop::SrcCopy);
}

void PanelWindow::DrawTab(gdi::DeviceContext& dc, const PanelModel::Tab& tab, int index, int y) {
    const LauncherSettings& s = model_.settings;
    const bool current = tab.group == panel_.Current();
    // Tab codes count downwards from kHitFirstTab, so the tab at index 2 is pressed when the code
    // is kHitFirstTab - 2.
    const bool pressed = panel_.Pressed() == kHitFirstTab - index;
    const bool bottom = s.menuAtBottom != 0;
    const int l = tab.left, r = tab.right - 1;
    const int top = y, base = y + kTabHeight - 1;
    // The tab opens towards the icon area: below the bar at the top, above it at the bottom.
    const int closed = bottom ? base : top;
    const int open = bottom ? top : base;
    // These three values let one drawing sequence serve both bar positions. With y = 0 a bar at
    // the top has closed 0, open 18 and step 1, so the corners start at row 2; a bar at the bottom
    // has closed 18, open 0 and step -1, and they start at row 16.
    const int step = bottom ? -1 : 1;
    if (pressed)
        dc.FillSolidRect(ui::Rect{l + 1, top + 1, r, base}, gdi::GetSysColor(gdi::SysHighlight));
    // PaintPanel has already set the home screen's text colour, so borders match the names.
    const gdi::ColorRef line = dc.GetTextColor();
    dc.SelectPen(gdi::Pen{gdi::PenStyle::Solid, 1, line});
    if (s.tabBorder) {
        dc.MoveTo(l, open);
        dc.LineTo(l, closed + 2 * step);
        dc.LineTo(l + 2, closed);
        dc.LineTo(r - 2, closed);
        dc.LineTo(r, closed + 2 * step);
        // LineTo leaves out its end point, so the line aims one pixel further to cover the open
        // row; r + 1 below does the same for the last column.
        dc.LineTo(r, open + step);
        if (s.tabBorder3d) {
            dc.SelectPen(gdi::Pen{gdi::PenStyle::Solid, 1, kWhite});
            dc.MoveTo(l + 1, open);
            dc.LineTo(l + 1, closed + 2 * step);
            dc.LineTo(l + 2, closed + step);
            dc.LineTo(r - 2, closed + step);
            // The line that closes the tab is drawn after this and needs the text colour again.
            dc.SelectPen(gdi::Pen{gdi::PenStyle::Solid, 1, line});
        }
    }
    // Only the current tab stays open towards the icons. The others get this line even when
    // borders are turned off.
    if (!current) {
        dc.MoveTo(l, open);
        dc.LineTo(r + 1, open);
    }
    const std::wstring& name = model_.groups[tab.group].groupName;
    dc.SelectFont(current ? currentFont_ : font_);
    ui::Rect text{l + 1, top + 1, r, base};
    // The text box loses one pixel on each side, so a tab 40 wide has room for 38. Longer names
    // are left-aligned to keep their beginning readable.
    const bool fits = dc.GetTextExtent(name).cx <= (tab.right - tab.left) - 2;
    dc.DrawText(name, text, (fits ? gdi::DtCenter : gdi::DtLeft) | gdi::DtVCenter | gdi::DtSingleLine | gdi::DtNoPrefix);
}

// Paints from back to front, so the order of the steps matters. The size is taken from the target
// bitmap and given to the model before the layout is asked for.
void PanelWindow::PaintPanel(gdi::DeviceContext& dc) {
    const LauncherSettings& s = model_.settings;
    const int w = dc.Target().Width();
    const int h = dc.Target().Height();
    panel_.SetWidth(w);
    const int g = panel_.Current();
    const LauncherGroup& group = model_.groups[g];
    const GroupImages& im = images_[g];
    const GroupLayout l = panel_.Layout();

    // 1. The home screen's background and text colour.
    ui::Window* parent = GetParent();
    gdi::ColorRef textColour = gdi::Rgb(0, 0, 0);
    // A result of 0 means that the host painted nothing, and the panel then fills itself with
    // white, as it does without a parent.
    if (!parent || !ui::SendUserMessage(parent, shell::kHostDrawBackground, reinterpret_cast<std::intptr_t>(&dc),
                                            reinterpret_cast<std::intptr_t>(this)))
        dc.FillSolidRect(ui::Rect{0, 0, w, h}, kWhite);
    if (parent)
        textColour = static_cast<gdi::ColorRef>(ui::SendUserMessage(parent, shell::kHostTextColour));
    dc.SetBkMode(gdi::BkMode::Transparent);
    dc.SetTextColor(textColour);

    // 2. The group's background bitmap.
    if (!im.background.IsNull()) {
        // Stretched, the bitmap covers the whole panel; otherwise it appears once at the top left
        // in its own size, without tiling. Magenta pixels let the home screen show through.
        if (group.stretchBackBmp)
            dc.TransparentBlt(0, 0, w, h, im.background, 0, 0, im.background.Width(), im.background.Height(), kMagenta);
        else
            dc.TransparentBlt(0, 0, im.background.Width(), im.background.Height(), im.background, 0, 0,
                              im.background.Width(), im.background.Height(), kMagenta);
    }

    // 3.-6. Tab bar, frame lines, arrows and the settings icon.
    if (s.groupNameEnable) {
        const int y = l.tabBarY;
        // Has to run before Tabs() is read, since the tab positions depend on the measured names.
        panel_.LayoutTabs([this](const std::wstring& t) { return TextWidth(t, false); });
        const auto& tabs = panel_.Tabs();
        for (std::size_t j = 0; j < tabs.size(); ++j)
            DrawTab(dc, tabs[j], static_cast<int>(j), y);
        // The same row as the open side in DrawTab, so the line continues the tabs' edge.
        const int base = s.menuAtBottom ? y : y + kTabHeight - 1;
        dc.SelectPen(gdi::Pen{gdi::PenStyle::Solid, 1, textColour});
        if (s.tabLineExtend) {
            // Without tabs both ends become w: the first segment crosses the full width and the
            // second is empty.
            const int first = tabs.empty() ? w : tabs.front().left;
            const int last = tabs.empty() ? w : tabs.back().right;
            dc.MoveTo(0, base);
            dc.LineTo(first, base);
            dc.MoveTo(last, base);
            dc.LineTo(w, base);
        }
        if (s.tabLineWrapAround) {
            // The frame runs along both sides and the edge opposite the tab bar.
            const int far = s.menuAtBottom ? 0 : h - 1;
            dc.MoveTo(0, base);
            dc.LineTo(0, far);
            dc.LineTo(w - 1, far);
            dc.LineTo(w - 1, base);
        }
        const bool several = panel_.HasSeveralPages();
        // A pressed arrow is copied inverted and opaque, without scaling; otherwise it is scaled
        // to kArrowSize with white left transparent.
        auto arrow = [&](const gdi::Bitmap& b, int x, int hit) {
            if (panel_.Pressed() == hit)
                dc.BitBlt(x, y, kArrowSize, kArrowSize, Inverted(b), 0, 0, gdi::Rop::SrcCopy);
            else
                dc.TransparentBlt(x, y, kArrowSize, kArrowSize, b, 0, 0, b.Width(), b.Height(), kWhite);
        };
        if (s.arrowIconEnable) {
            // Reversing swaps the pictures, not the places: the slot at w - 38 keeps kHitLeftArrow
            // and the one at w - 20 keeps kHitRightArrow.
            const int leftX = s.reverseArrow ? w - 20 : w - 38;
            const int rightX = s.reverseArrow ? w - 38 : w - 20;
            const int leftHit = s.reverseArrow ? kHitRightArrow : kHitLeftArrow;
            const int rightHit = s.reverseArrow ? kHitLeftArrow : kHitRightArrow;
            // The first arrow's slot has two uses. With hidden tabs and at least two enabled
            // groups it shows the tab scroll arrow, even for a single page; otherwise it shows the
            // previous arrow, if there are several pages.
            if (panel_.AllTabsShown() || panel_.EnabledGroups().size() < 2) {
                if (several)
                    arrow(im.previous, leftX, leftHit);
            } else {
                arrow(im.tabScroll, leftX, leftHit);
            }
            if (several)
                arrow(im.next, rightX, rightHit);
        }
        if (s.gearIconEnable) {
            if (panel_.Pressed() == kHitSettings)
                dc.BitBlt(0, y, kArrowSize, kArrowSize, Inverted(im.settings), 0, 0, gdi::Rop::SrcCopy);
            else
                dc.TransparentBlt(0, y, kArrowSize, kArrowSize, im.settings, 0, 0, im.settings.Width(),
                                  im.settings.Height(), kWhite);
        }
    }

    // 7.-8. The items of the page and their names.
    const bool nameBelow = group.iconNameEnable && group.iconNameBottom;
    // Size 24 is scaled down from the 32 pixel icons, while 23 is scaled up from the 16 pixel
    // ones.
    const gdi::ImageList& list = group.iconSize > 23 ? im.large : im.small;
    // Selected again because DrawTab may have left the underlined font in place.
    dc.SelectFont(font_);
    for (const PanelModel::Cell& cell : panel_.PageCells()) {
        const ui::Rect rect{cell.rect.left, cell.rect.top, cell.rect.right, cell.rect.bottom};
        if (panel_.Pressed() == cell.item)
            dc.FillSolidRect(rect, gdi::GetSysColor(gdi::SysHighlight));
        int ix = rect.left + group.hMargin;
        const int iy = rect.top + group.vMargin;
        // Centres the icon over a wider name: size 32 with a name width of 60 moves it 14 pixels
        // right. A narrower name moves it by 0.
        if (nameBelow)
            ix += (std::max(group.iconSize, l.nameWidth) - group.iconSize) / 2;
        // The count test covers items that have no icon in the list; their cell is drawn without
        // one.
        if (iconsBuilt_ && cell.item < list.Count()) {
            if (group.iconSize == list.CellWidth()) {
                list.Draw(dc, cell.item, ix, iy);
            } else {
                // At other sizes the icon is taken out on a magenta ground, which the scaled copy
                // then leaves transparent.
                const gdi::Bitmap image = list.GetImage(cell.item, kMagenta);
                dc.TransparentBlt(ix, iy, group.iconSize, group.iconSize, image, 0, 0, image.Width(), image.Height(),
                                  kMagenta);
            }
        }
        if (l.nameWidth <= 0)
            continue;
        std::wstring name = model_.groups[g].items[cell.item].name;
        auto width = [&dc](const std::wstring& t) { return dc.GetTextExtent(t).cx; };
        ui::Rect room;
        int flags = gdi::DtSingleLine | gdi::DtNoPrefix;
        if (nameBelow) {
            // Below the icon only the first word is shown: "File Viewer" becomes "File". Without a
            // space, find returns npos and the whole name stays.
            name = name.substr(0, name.find(L' '));
            room = ui::Rect{rect.left, iy + group.iconSize, rect.right, iy + group.iconSize + l.nameHeight};
            flags |= gdi::DtCenter | gdi::DtVCenter;
        } else {
            room = ui::Rect{ix + group.iconSize, rect.top, ix + group.iconSize + l.nameWidth, rect.bottom};
            flags |= gdi::DtLeft | gdi::DtVCenter;
        }
        name = FitName(name, room.Width(), width);
        dc.DrawText(name, room, flags);
    }
}

bool PanelWindow::OnStylusDown(ui::Point p) {
    panel_.PenDown(p.x, p.y);
    holdPoint_ = p;
    Invalidate();
    // Paints at once, so the highlight shows while the pen is still down.
    UpdateWindow();
    return true;
}

// Codes from 0 up are item indices and show the name tip. Negative codes count only while the tab
// bar is enabled: the settings icon runs its own program if one is set, and a tab opens the
// options.
bool PanelWindow::OnPressAndHold(ui::Point p) {
    const LauncherSettings& s = model_.settings;
    const int hit = panel_.Pressed();
    if (hit >= 0 && hit < static_cast<int>(panel_.CurrentGroup().items.size())) {
        tip_->text = panel_.CurrentGroup().items[hit].name;
        // Adds 3 pixels on each side: a name 50 wide gives a tip of 56 by 19, the 13 being the
        // font height.
        const int tw = TextWidth(tip_->text, false) + 6;
        const int th = 13 + 6;
        // Places the corner up and left of the pen, but not beyond the panel's top or left edge.
        const int x = std::max(0, p.x - 10), y = std::max(0, p.y - 10);
        tip_->Move(ui::Rect{x, y, x + tw, y + th});
        tip_->BringToTop();
        tip_->Show();
        tip_->Invalidate();
        panel_.SetHandled();
    } else if (s.groupNameEnable) {
        if (hit == kHitSettings && !s.gearIconPath.empty()) {
            Execute(s.gearIconPath, s.gearIconCmd);
            panel_.SetHandled();
            // Without this the redraw would still show the icon inverted.
            panel_.ClearPressed();
            Invalidate();
        } else if (hit <= kHitFirstTab) {
            OpenOptions();
            panel_.SetHandled();
        }
    }
    return true;
}

bool PanelWindow::OnStylusUp(ui::Point p) {
    // Hidden before the model handles the pen-up, whether or not a hold had shown it.
    tip_->Hide();
    panel_.PenUp(p.x, p.y);
    Invalidate();
    return true;
}

} // namespace launcher
