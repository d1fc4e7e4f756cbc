/*
 * Runs a set of dialog pages inside one sheet dialog, with a tab bar below a shared page area.
 * BuildContent makes the area and the tabs, OnInitDialog shows the first page, and later switches
 * go through SetActivePage, which asks the pages' consent around ShowPage. Sheet and pages point
 * at each other without owning, so whichever is destroyed first clears the other's link. The order
 * of pages_ is also the tab order, and active_ indexes it, so each removal has to adjust active_.
 */
#include "platform/ui/property_sheet.h"

#include "platform/ui/qt_private.h"
#include "platform/ui/screen.h"

#include <QSignalBlocker>
#include <QTabBar>
#include <algorithm>

namespace ui {

using detail::Q;

// Pages.

PropertyPage::PropertyPage(int templateId, int captionId) : Dialog(templateId), captionId_(captionId) {}

PropertyPage::PropertyPage(const DialogTemplate& dialogTemplate, int captionId)
    : Dialog(dialogTemplate), captionId_(captionId) {}

// The page's window goes first, then its entry in the sheet. sheet_ is null when the sheet was
// destroyed earlier or has removed the page.
PropertyPage::~PropertyPage() {
    Teardown();
    if (sheet_)
        sheet_->ForgetPage(*this);
}

bool PropertyPage::OnSetActive() {
    return true;
}

// Moves the control values into the page's data; a failed validation returns false and so keeps
// the page active.
bool PropertyPage::OnKillActive() {
    return UpdateData(true);
}

bool PropertyPage::OnApply() {
    OnOK();
    return true;
}

void PropertyPage::OnOK() {
    modified_ = false;
}

void PropertyPage::OnCancel() {}

// The page's own handlers come first, so a page can take IdOk or IdCancel for itself; only when
// unhandled do these two reach the sheet.
bool PropertyPage::RouteCommand(int id) {
    if (HandleOwnCommand(id) || Window::HandleNotify(NotifyInfo{id, Notify::Clicked, -1, -1, {}}))
        return true;
    if ((id == IdOk || id == IdCancel) && sheet_)
        return sheet_->RouteCommand(id);
    return false;
}

bool PropertyPage::IsPageCreated() const {
    return IsCreated();
}

std::wstring PropertyPage::TabText() const {
    if (captionId_)
        return LoadString(captionId_);
    const DialogTemplate* t = Template();
    return t ? t->caption : std::wstring();
}

// The sheet.

struct PropertySheet::Parts {
    std::unique_ptr<Window> area; // the page area
    // Not owned here: the bar is a Qt child of the sheet's host widget, which deletes it.
    QTabBar* tabs = nullptr;
};

namespace {
DialogTemplate SheetTemplate(const std::wstring& caption) {
    DialogTemplate t;
    t.caption = caption;
    return t;
}
} // namespace

PropertySheet::PropertySheet(const std::wstring& caption, Window* parent, int firstPage)
    : Dialog(SheetTemplate(caption), parent), firstPage_(firstPage), caption_(caption),
      parts_(std::make_unique<Parts>()) {}

PropertySheet::~PropertySheet() {
    Teardown();
    for (PropertyPage* p : pages_)
        if (p->sheet_ == this)
            p->sheet_ = nullptr;
}

// Adding a page twice changes nothing. In a running sheet the new page gets its tab at once, but
// becomes active only if no page was.
void PropertySheet::AddPage(PropertyPage& page) {
    if (std::find(pages_.begin(), pages_.end(), &page) != pages_.end())
        return;
    page.sheet_ = this;
    pages_.push_back(&page);
    if (IsCreated()) {
        RefreshTabs();
        if (active_ < 0)
            SetActivePage(static_cast<int>(pages_.size()) - 1);
    }
}

void PropertySheet::RemovePage(PropertyPage& page) {
    int i = GetPageIndex(page);
    if (i >= 0)
        RemovePage(i);
}

void PropertySheet::RemovePage(int index) {
    if (index < 0 || index >= GetPageCount())
        return;
    PropertyPage* page = pages_[static_cast<std::size_t>(index)];
    bool wasActive = index == active_;
    page->Teardown();
    // Cleared so that the page's destructor does not call back into this sheet.
    page->sheet_ = nullptr;
    pages_.erase(pages_.begin() + index);
    if (!IsCreated())
        return;
    if (wasActive) {
        active_ = -1;
        RefreshTabs();
        if (!pages_.empty()) {
            // The page that moved into the freed place comes next, or the new last one: removing
            // index 2 of three pages shows index 1. The removed page is not asked through
            // OnKillActive.
            int next = std::min(index, GetPageCount() - 1);
            ShowPage(next);
            pages_[static_cast<std::size_t>(next)]->OnSetActive();
        }
    } else {
        // The active page itself stays, but its index drops by one when an earlier page goes.
        if (index < active_)
            --active_;
        RefreshTabs();
    }
}

// Called from the page's destructor, so it only drops the entry and corrects active_; no other
// page is shown in its place.
void PropertySheet::ForgetPage(PropertyPage& page) {
    int i = GetPageIndex(page);
    if (i < 0)
        return;
    pages_.erase(pages_.begin() + i);
    if (i == active_)
        active_ = -1;
    else if (i < active_)
        --active_;
}

PropertyPage* PropertySheet::GetPage(int index) const {
    return index >= 0 && index < GetPageCount() ? pages_[static_cast<std::size_t>(index)] : nullptr;
}

int PropertySheet::GetPageIndex(const PropertyPage& page) const {
    auto it = std::find(pages_.begin(), pages_.end(), &page);
    return it == pages_.end() ? -1 : static_cast<int>(it - pages_.begin());
}

PropertyPage* PropertySheet::GetActivePage() const {
    return GetPage(active_);
}

bool PropertySheet::SetActivePage(PropertyPage& page) {
    return SetActivePage(GetPageIndex(page));
}

bool PropertySheet::SetActivePage(int index) {
    if (index < 0 || index >= GetPageCount())
        return false;
    // Before the sheet is built there is nothing to switch, so the index is kept for OnInitDialog.
    if (!IsCreated()) {
        firstPage_ = index;
        return true;
    }
    if (index == active_)
        return true;
    int old = active_;
    if (old >= 0 && !pages_[static_cast<std::size_t>(old)]->OnKillActive()) {
        // After a tap the tab bar already marks the new tab; this moves the mark back to the page
        // that refused to leave.
        RefreshTabs();
        return false;
    }
    ShowPage(index);
    if (!pages_[static_cast<std::size_t>(index)]->OnSetActive()) {
        // The page refused to show: go back to the one we came from.
        if (old >= 0) {
            ShowPage(old);
            pages_[static_cast<std::size_t>(old)]->OnSetActive();
        }
        RefreshTabs();
        return false;
    }
    return true;
}

void PropertySheet::SetTitle(const std::wstring& caption) {
    caption_ = caption;
    SetText(caption);
}

// Makes the window on first use; later calls keep it with the state of its controls. The page is
// built and placed before RunInit, so its initialization finds its controls present and the final
// size set.
bool PropertySheet::CreatePageWindow(PropertyPage& page) {
    if (page.IsCreated())
        return true;
    if (!page.Build(parts_->area.get(), true))
        return false;
    page.Move(Rect{0, 0, parts_->area->GetClientRect().right, parts_->area->GetClientRect().bottom});
    page.RunInit();
    return true;
}

// Only swaps windows and moves the tab mark; asking OnKillActive and OnSetActive is left to the
// callers. If the page's window cannot be made, the current page and active_ stay as they are.
void PropertySheet::ShowPage(int index) {
    PropertyPage* page = GetPage(index);
    if (!page || !CreatePageWindow(*page))
        return;
    for (PropertyPage* p : pages_)
        if (p != page && p->IsCreated())
            p->Hide();
    page->Show();
    active_ = index;
    RefreshTabs();
}

void PropertySheet::RefreshTabs() {
    QTabBar* tabs = parts_->tabs;
    if (!tabs)
        return;
    // Removing and selecting tabs emits currentChanged, which would call SetActivePage in the
    // middle of the rebuild.
    QSignalBlocker block(tabs);
    while (tabs->count())
        tabs->removeTab(0);
    for (PropertyPage* p : pages_)
        tabs->addTab(detail::StripMnemonic(Q(p->TabText())));
    tabs->setCurrentIndex(active_);
}

bool PropertySheet::BuildContent() {
    QWidget* host = detail::WidgetOf(this);
    gdi::Font font;
    font.height = FontHeightForPoints(8);
    host->setFont(gdi::detail::ToQFont(font, font.height));
    host->setWindowTitle(Q(caption_));
    // The page area is as large as the largest page template.
    Rect area{0, 0, 0, 0};
    for (PropertyPage* p : pages_)
        if (const DialogTemplate* t = p->Template()) {
            // Width and height grow separately: pages of 200 x 150 and 180 x 220 pixels give an
            // area of 200 x 220.
            Rect r = DialogToPixels(Rect{0, 0, t->rect.Width(), t->rect.Height()});
            area.right = std::max(area.right, r.right);
            area.bottom = std::max(area.bottom, r.bottom);
        }
    if (area.IsEmpty())
        area = Rect{0, 0, ScreenWidth(), ScreenHeight() / 2};
    area.right = std::min(area.right, ScreenWidth()); // a page a little wider than the screen is cut, not the sheet
    parts_->area = std::make_unique<Window>();
    parts_->area->Create(this, area);
    auto* tabs = new QTabBar(host);
    tabs->setExpanding(false);
    tabs->setShape(QTabBar::RoundedSouth);
    tabs->setElideMode(Qt::ElideNone);
    tabs->setUsesScrollButtons(true); // ten tabs do not fit on the handheld's width
    parts_->tabs = tabs;
    RefreshTabs(); // an empty tab bar measures 0 x 0: measure it with its tabs
    int tabHeight = tabs->sizeHint().height();
    // The tabs, the caption's "ok" and the soft keys stay on the screen under a page that is taller.
    const bool softOk =
        softKeys_ && (softKeys_->KeyCommand(SoftKey::Left) == IdOk || softKeys_->KeyCommand(SoftKey::Right) == IdOk);
    // Soft keys that carry no IdOk cost a second bar. With a screen 640 high, tabs of 30 and bars
    // of 40, the area may be 640 - 30 - 80 = 530 high.
    int bars = SoftKeyBarHeight() * (softKeys_ && !softOk ? 2 : 1);
    area.bottom = std::max(0, std::min(area.bottom, ScreenHeight() - tabHeight - bars));
    parts_->area->Move(area);
    tabs->setGeometry(0, area.bottom, area.right, tabHeight);
    // With the bar itself as context, the connection ends when the bar is deleted.
    QObject::connect(tabs, &QTabBar::currentChanged, tabs, [this](int index) {
        if (!SetActivePage(index))
            RefreshTabs();
    });
    host->resize(area.right, area.bottom + tabHeight);
    return true;
}

bool PropertySheet::OnInitDialog() {
    active_ = -1;
    RefreshTabs();
    if (!pages_.empty()) {
        // A first page out of range, possible since neither the constructor nor later removals
        // check it, becomes page 0.
        int first = firstPage_ >= 0 && firstPage_ < GetPageCount() ? firstPage_ : 0;
        ShowPage(first);
        pages_[static_cast<std::size_t>(first)]->OnSetActive();
    }
    return true;
}

// The active page must agree to be left before any page applies. A page that fails OnApply stops
// the loop and is brought to the front with the sheet still open; the pages before it have already
// applied.
void PropertySheet::OnOK() {
    if (PropertyPage* page = GetActivePage(); page && !page->OnKillActive())
        return;
    for (std::size_t i = 0; i < pages_.size(); ++i) {
        PropertyPage* p = pages_[i];
        if (p->IsCreated() && !p->OnApply()) {
            SetActivePage(static_cast<int>(i));
            return;
        }
    }
    EndDialog(IdOk);
}

// OnKillActive is not asked, so invalid input cannot hold the sheet open.
void PropertySheet::OnCancel() {
    for (PropertyPage* p : pages_)
        if (p->IsCreated())
            p->OnCancel();
    EndDialog(IdCancel);
}

// Takes things down from the inside out: page windows, then the area that holds them, then the
// sheet's own window. The pages stay listed in pages_, and the null tab pointer turns RefreshTabs
// into a no-op until the next BuildContent.
void PropertySheet::Teardown() {
    for (PropertyPage* p : pages_)
        p->Teardown();
    active_ = -1;
    parts_->tabs = nullptr;
    parts_->area.reset();
    Dialog::Teardown();
}

} // namespace ui
