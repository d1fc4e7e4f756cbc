/*
 * Shows menu items as Qt pop-ups and as two soft-key buttons, and sends the chosen command to the
 * owner. QueryMenuItem is the shared source of an item's state: Fill uses it to build a pop-up,
 * UpdateState to refresh the keys, and the menu hook and ChooseFromMenu to refuse a disabled item.
 * The bar keeps its keys apart from the buttons, so a menu can be set before or after Create.
 * Press refreshes the keys first, then opens a pop-up or routes a command.
 */
#include "platform/ui/menu.h"

#include "platform/ui/modal_hooks.h"
#include "platform/ui/qt_private.h"
#include "platform/ui/screen.h"

#include <QAbstractEventDispatcher>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <optional>

namespace ui {

using detail::Q;

// A key holds either a command or a pop-up, never both; with neither it is disabled. baseText is
// the text as set, while text is what the last update made of it. The pop-up is a copy of the menu
// item, and button stays null until Create.
struct SoftKeyBar::Keys {
    struct Key {
        int command = 0;
        std::wstring text;
        std::wstring baseText;
        bool enabled = true;
        std::optional<MenuItem> popup;
        QPushButton* button = nullptr;
    };
    Key keys[2];
};

int SoftKeyBarHeight() {
    return gdi::MulDiv(26, ScreenDpiY(), 96);
}

MenuItemState QueryMenuItem(CommandTarget& owner, const MenuItem& item) {
    MenuItemState s;
    s.text = item.text;
    s.checked = item.checked ? 1 : 0;
    // Pop-ups and separators have no command to route, so only the grayed flag counts for them.
    if (item.popup || item.separator) {
        s.enabled = !item.grayed;
        return s;
    }
    CommandState state(item.id);
    // The resource's check mark is the starting value, so it stays when the handler does not set
    // one.
    state.SetCheck(s.checked);
    bool handled = owner.RouteUpdate(state);
    // A grayed item stays disabled even if its handler enables it.
    s.enabled = handled && state.Enabled() && !item.grayed;
    s.checked = state.Checked();
    if (state.TextSet())
        s.text = state.Text();
    return s;
}

namespace {

// Searches depth first and returns the first match, or null. The result points into popup and
// lives no longer than it.
const MenuItem* FindItem(const MenuItem& popup, int id) {
    for (const MenuItem& i : popup.items) {
        if (!i.popup && !i.separator && i.id == id)
            return &i;
        if (i.popup)
            if (const MenuItem* found = FindItem(i, id))
                return found;
    }
    return nullptr;
}

void Fill(QMenu& menu, CommandTarget& owner, const MenuItem& popup) {
    for (const MenuItem& item : popup.items) {
        if (item.separator) {
            menu.addSeparator();
            continue;
        }
        MenuItemState s = QueryMenuItem(owner, item);
        if (item.popup) {
            QMenu* sub = menu.addMenu(Q(s.text));
            sub->setEnabled(s.enabled);
            // Nested menus are filled at once, so their update handlers also run before the top
            // menu opens.
            Fill(*sub, owner, item);
            continue;
        }
        QAction* a = menu.addAction(Q(s.text));
        // TrackPopupMenu reads the command id back from this data.
        a->setData(item.id);
        a->setEnabled(s.enabled);
        a->setCheckable(s.checked != 0);
        a->setChecked(s.checked != 0);
    }
}

} // namespace

int TrackPopupMenu(CommandTarget& owner, const MenuItem& popup, Point at, Window* parent) {
    if (const MenuHook& hook = CurrentMenuHook()) {
        // The copy keeps the callable alive while it runs, even if the installed hook changes
        // meanwhile.
        MenuHook pick = hook;
        int id = pick(popup);
        // An id of 0, one not in the menu or one that is disabled counts as no choice, and nothing
        // is routed.
        const MenuItem* item = id ? FindItem(popup, id) : nullptr;
        if (!item || !QueryMenuItem(owner, *item).enabled)
            return 0;
        owner.RouteCommand(id);
        return id;
    }
    QMenu menu(detail::WidgetOf(parent));
    Fill(menu, owner, popup);
    // With a parent widget the point is relative to that widget and is mapped to the screen;
    // without one it is used as a screen position.
    QPoint global(at.x, at.y);
    if (QWidget* w = detail::WidgetOf(parent))
        global = w->mapToGlobal(global);
    QAction* chosen = menu.exec(global);
    if (!chosen)
        return 0;
    int id = chosen->data().toInt();
    owner.RouteCommand(id);
    return id;
}

SoftKeyBar::SoftKeyBar(CommandTarget& owner) : owner_(owner), keys_(std::make_unique<Keys>()) {}

// Defined here because unique_ptr needs the complete Keys type to delete it.
SoftKeyBar::~SoftKeyBar() = default;

bool SoftKeyBar::Create(Window* parent, const Rect& rect) {
    auto* bar = new QWidget(detail::WidgetOf(parent));
    bar->setGeometry(rect.left, rect.top, rect.Width(), rect.Height());
    bar->setAutoFillBackground(true);
    QPalette pal = bar->palette();
    pal.setColor(QPalette::Window, gdi::detail::ToQColor(gdi::GetSysColor(gdi::SysButtonFace)));
    // A disabled key stays readable: this grey has a contrast of 3.5:1 on the button face (the
    // system's grey text would have 2.2:1).
    for (QPalette::ColorRole role : {QPalette::ButtonText, QPalette::WindowText})
        pal.setColor(QPalette::Disabled, role, QColor(96, 96, 96));
    bar->setPalette(pal);
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (int i = 0; i < 2; ++i) {
        auto* b = new QPushButton(bar);
        b->setFlat(true);
        // Keeps Enter in a dialog from pressing a soft key; without focus, a tap also leaves the
        // focus in the control being used.
        b->setAutoDefault(false);
        b->setFocusPolicy(Qt::NoFocus);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        layout->addWidget(b);
        keys_->keys[i].button = b;
        // The index doubles as the SoftKey value, so the order of the buttons must match the enum.
        QObject::connect(b, &QPushButton::clicked, b, [this, i] { Press(static_cast<SoftKey>(i)); });
    }
    Impl()->Bind(bar, true);
    bar->show();
    // The keys follow their update handlers whenever the program goes idle, as the framework's idle
    // processing does.
    if (auto* dispatcher = QAbstractEventDispatcher::instance())
        QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, bar, [this] { UpdateState(); });
    // Shows keys that were set before Create without waiting for the first idle pass.
    UpdateState();
    return true;
}

bool SoftKeyBar::SetMenu(int menuId) {
    const MenuResource* m = FindMenuResource(menuId);
    // An unknown menu leaves the present keys unchanged.
    return m && SetMenu(*m);
}

bool SoftKeyBar::SetMenu(const MenuResource& menu) {
    for (int i = 0; i < 2; ++i) {
        Keys::Key& k = keys_->keys[i];
        // Both keys are cleared first, so a menu with one entry leaves the right key blank and
        // disabled. Entries after the second are ignored.
        k.command = 0;
        k.text.clear();
        k.baseText.clear();
        k.popup.reset();
        if (static_cast<std::size_t>(i) < menu.items.size()) {
            const MenuItem& item = menu.items[static_cast<std::size_t>(i)];
            k.text = k.baseText = item.text;
            if (item.popup)
                k.popup = item;
            else
                k.command = item.id;
        }
    }
    UpdateState();
    return true;
}

void SoftKeyBar::SetKey(SoftKey key, int commandId, const std::wstring& text) {
    Keys::Key& k = keys_->keys[static_cast<int>(key)];
    k.command = commandId;
    k.text = k.baseText = text;
    // Without this reset Press would open the old pop-up instead of sending the new command.
    k.popup.reset();
    UpdateState();
}

std::wstring SoftKeyBar::KeyText(SoftKey key) const {
    return keys_->keys[static_cast<int>(key)].text;
}
int SoftKeyBar::KeyCommand(SoftKey key) const {
    return keys_->keys[static_cast<int>(key)].command;
}
bool SoftKeyBar::KeyEnabled(SoftKey key) const {
    return keys_->keys[static_cast<int>(key)].enabled;
}

const MenuItem* SoftKeyBar::KeyMenu(SoftKey key) const {
    const auto& k = keys_->keys[static_cast<int>(key)];
    // The pointer refers to the key's own copy and is invalid after the next SetMenu or SetKey.
    return k.popup ? &*k.popup : nullptr;
}

// Runs before each wait of the event loop, so the owner's update handlers are called often and
// should be quick.
void SoftKeyBar::UpdateState() {
    for (Keys::Key& k : keys_->keys) {
        if (k.command) {
            MenuItem item;
            item.id = k.command;
            // Starting from baseText lets a renamed key return to its own text once the handler
            // stops setting one.
            item.text = k.baseText;
            MenuItemState s = QueryMenuItem(owner_, item);
            k.enabled = s.enabled;
            k.text = s.text;
        } else {
            k.enabled = k.popup.has_value();
        }
        if (k.button) {
            k.button->setText(detail::StripMnemonic(Q(k.text)));
            k.button->setEnabled(k.enabled);
        }
    }
}

void SoftKeyBar::Press(SoftKey key) {
    // The state may have changed since the last idle pass, so it is checked again before acting.
    UpdateState();
    Keys::Key& k = keys_->keys[static_cast<int>(key)];
    if (!k.enabled)
        return;
    if (k.popup) {
        QWidget* b = k.button;
        // The button's position is relative to the bar, which is passed as the parent: a right key
        // at x 120 gives Point{120, 0}, mapped to the screen from there.
        Point at = b ? Point{b->x(), b->y()} : Point{};
        TrackPopupMenu(owner_, *k.popup, at, this);
        return;
    }
    if (k.command)
        owner_.RouteCommand(k.command);
}

bool SoftKeyBar::ChooseFromMenu(SoftKey key, int commandId) {
    const MenuItem* popup = KeyMenu(key);
    const MenuItem* item = popup ? FindItem(*popup, commandId) : nullptr;
    // Only the chosen item's handler runs here, and no menu is shown.
    if (!item || !QueryMenuItem(owner_, *item).enabled)
        return false;
    owner_.RouteCommand(commandId);
    return true;
}

} // namespace ui
