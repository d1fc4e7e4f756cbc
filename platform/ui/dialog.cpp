/*
 * Builds a window from a dialog template, runs it modally or modeless, and routes key presses,
 * clicks and commands to handlers. DoModal and CreateModeless both go through Build and RunInit;
 * EndDialog records the result, and Teardown undoes what Build made. ownedControls_ keeps the
 * objects made from the template, controls_ maps an id to the object that currently stands for it,
 * which Attach can replace, and order_ keeps the template order for focus and radio groups.
 * Commands meet in RouteCommand, where registered handlers come before OnOK and OnCancel.
 */
#include "platform/ui/dialog.h"

#include "platform/ui/buttons.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/data_exchange.h"
#include "platform/ui/edit.h"
#include "platform/ui/modal_hooks.h"
#include "platform/ui/qt_private.h"
#include "platform/ui/screen.h"

#include <QApplication>
#include <QComboBox>
#include <QEventLoop>
#include <QGroupBox>

namespace ui {

namespace detail {
QWidget* CreateAnyControlWidget(const ControlTemplate& t, QWidget* parent, int fontHeight);
void SetRadioGroup(QWidget* w, int group);
} // namespace detail

using detail::Q;

Dialog::Dialog(int templateId, Window* parent) : templateId_(templateId), parent_(parent) {}

// Works on its own copy of the template, so the caller's may go away after construction.
Dialog::Dialog(const DialogTemplate& dialogTemplate, Window* parent)
    : templateId_(dialogTemplate.id), ownTemplate_(std::make_unique<DialogTemplate>(dialogTemplate)), parent_(parent) {}

Dialog::~Dialog() {
    Teardown();
}

const DialogTemplate* Dialog::Template() const {
    // A copied template wins over the resource lookup. The result can be null, which callers have
    // to check.
    return ownTemplate_ ? ownTemplate_.get() : FindDialogResource(templateId_);
}

std::wstring Dialog::Caption() const {
    if (IsCreated())
        return GetText();
    const DialogTemplate* t = Template();
    return t ? t->caption : std::wstring();
}

bool Dialog::Build(Window* parent, bool asChild) {
    // A dialog can be built more than once; controls from an earlier run must go before new ones
    // are added.
    Teardown();
    detail::EnsureStyle();
    QWidget* parentWidget = detail::WidgetOf(parent);
    auto* host = new detail::HostWidget(asChild ? parentWidget : nullptr);
    if (!asChild) {
        if (parentWidget)
            host->setParent(parentWidget->window(), Qt::Dialog);
        else
            host->setWindowFlags(Qt::Dialog);
    }
    Impl()->Bind(host, true);
    Impl()->id = templateId_;
    // Cleared before OnInitDialog runs, so that an EndDialog call made there is kept.
    ended_ = false;
    result_ = 0;
    if (!BuildContent()) {
        Teardown();
        return false;
    }
    const QSize content = host->size();
    // Height of the template's content without any bars. The bar code computes from this value, so
    // it must be taken before a bar is added.
    contentHeight_ = content.height();
    if (softKeys_)
        softKeys_->Create(this, Rect{0, content.height(), content.width(), content.height() + SoftKeyBarHeight()});
    titleOk_ = !asChild;
    UpdateTitleOkBar();
    return true;
}

void Dialog::UpdateTitleOkBar() {
    QWidget* host = detail::WidgetOf(this);
    if (!host)
        return;
    // A soft key that already sends IdOk makes the extra ok bar redundant, so the bar is shown
    // only when neither key does.
    const bool softOk = softKeys_ && softKeys_->IsCreated() &&
                        (softKeys_->KeyCommand(SoftKey::Left) == IdOk || softKeys_->KeyCommand(SoftKey::Right) == IdOk);
    const bool wanted = titleOk_ && !softOk;
    if (wanted && !okBar_) {
        okBar_ = std::make_unique<SoftKeyBar>(*this);
        okBar_->SetKey(SoftKey::Right, IdOk, L"ok");
        okBar_->Create(this, Rect{0, contentHeight_, host->width(), contentHeight_ + SoftKeyBarHeight()});
    } else if (!wanted) {
        okBar_.reset();
    }
    // Starts from contentHeight_ and not from the current height, so repeated calls do not make
    // the window grow. With content of 200 and two bars of 26 the height is 252.
    host->resize(host->width(), contentHeight_ + BarsHeight());
    PlaceBars();
}

int Dialog::BarsHeight() const {
    int bars = (softKeys_ && softKeys_->IsCreated() ? 1 : 0) + (okBar_ ? 1 : 0);
    return bars * SoftKeyBarHeight();
}

void Dialog::PlaceBars() {
    QWidget* host = detail::WidgetOf(this);
    if (!host)
        return;
    // Stacks from the bottom up: in a host 252 high with bars of 26, the soft keys go to 226 and
    // the ok bar to 200.
    int bottom = host->height();
    for (SoftKeyBar* bar : {softKeys_.get(), okBar_.get()}) {
        QWidget* w = bar ? detail::WidgetOf(bar) : nullptr;
        if (!w)
            continue;
        bottom -= SoftKeyBarHeight();
        w->setGeometry(0, bottom, host->width(), SoftKeyBarHeight());
        w->raise();
    }
}

void Dialog::RemoveTitleOk() {
    // This also changes OnClose, which from now on sends IdCancel instead of IdOk.
    titleOk_ = false;
    UpdateTitleOkBar();
}

bool Dialog::BuildContent() {
    const DialogTemplate* t = Template();
    QWidget* host = detail::WidgetOf(this);
    if (!t || !host)
        return false;
    // Points to pixels at 72 points per inch: 9 points at 96 dpi are 9 * 96 / 72 = 12, stored as
    // -12.
    int fontHeight = -std::abs(gdi::MulDiv(t->fontPoints, ScreenDpiY(), 72));
    gdi::Font font;
    font.face = t->fontFace;
    font.height = fontHeight;
    host->setFont(gdi::detail::ToQFont(font, fontHeight));
    host->setWindowTitle(Q(t->caption));
    Rect size = DialogToPixels(Rect{0, 0, t->rect.Width(), t->rect.Height()});
    host->resize(size.Width(), size.Height());

    int group = 0;
    bool first = true;
    for (const ControlTemplate& ct : t->controls) {
        // Group 0 is already open for the first control, so a GROUP flag there does not advance
        // the number. GROUP on the first and fourth controls gives 0, 0, 0, 1.
        if (ct.Has("GROUP") && !first)
            ++group;
        first = false;
        QWidget* w = detail::CreateAnyControlWidget(ct, host, fontHeight);
        if (!w)
            continue;
        Rect r = DialogToPixels(ct.rect);
        int height = r.Height();
        if (auto* combo = qobject_cast<QComboBox*>(w)) {
            // The template's height includes the opened list; the box itself is one line high.
            height = std::min(height, combo->sizeHint().height());
        }
        w->setGeometry(r.left, r.top, r.Width(), height);
        if (ct.kind == ControlKind::RadioButton)
            detail::SetRadioGroup(w, group);
        if (ct.Has("DISABLED"))
            w->setEnabled(false);
        if (ct.Has("HIDDEN"))
            w->hide();
        // A group box goes behind its siblings so that it does not cover the controls inside its
        // frame.
        if (qobject_cast<QGroupBox*>(w))
            w->lower();
        std::unique_ptr<Control> control = detail::MakeControl(ct.kind);
        // The flags, widget and id are set before OnAttached, so a subclass can use them in its
        // set-up.
        control->flags_ = ct.flags;
        control->Impl()->Bind(w, false);
        control->Impl()->id = ct.id;
        // When ids repeat, the first control keeps the id for lookups. The later ones are still
        // owned and still listed in order_.
        if (!controls_.count(ct.id))
            controls_[ct.id] = control.get();
        order_.push_back(ct.id);
        if (ct.keyword == "DEFPUSHBUTTON")
            defaultId_ = ct.id;
        control->OnAttached();
        // The list gets what the box did not use: a template height of 80 pixels with a box of 22
        // leaves 58.
        if (auto* combo = dynamic_cast<ComboBox*>(control.get()))
            combo->SetDropDownHeight(r.Height() - height);
        // Moving the unique_ptr does not move the object, so the raw pointer in controls_ stays
        // valid.
        ownedControls_.push_back(std::move(control));
    }
    // With every control in place, each text takes the room beside it.
    for (const auto& control : ownedControls_)
        detail::FitWidthToText(detail::WidgetOf(control.get()));
    return true;
}

void Dialog::Teardown() {
    if (!IsCreated()) {
        controls_.clear();
        ownedControls_.clear();
        order_.clear();
        return;
    }
    // Runs first, while handlers can still reach the controls.
    OnDestroy();
    // The bare pointers are dropped before ownedControls_ destroys the objects behind them.
    controls_.clear();
    order_.clear();
    // The soft key object and its menu are kept for the next Build; the ok bar is made anew when
    // needed.
    if (softKeys_)
        softKeys_->Impl()->Unbind();
    okBar_.reset();
    titleOk_ = false;
    ownedControls_.clear();
    Impl()->Unbind();
}

void Dialog::RunInit() {
    // A true result asks for the default focus; false means that OnInitDialog has placed the focus
    // itself.
    if (OnInitDialog()) {
        for (int id : order_) {
            Control* c = Item(id);
            QWidget* w = detail::WidgetOf(c);
            // Uses isHidden because DoModal calls this before the window is shown, when isVisible
            // would be false for every control.
            if (w && w->isEnabled() && !w->isHidden() && w->focusPolicy() != Qt::NoFocus && c->HasFlag("TABSTOP")) {
                w->setFocus();
                break;
            }
        }
    }
}

int Dialog::DoModal() {
    if (!Build(parent_, false))
        return -1;
    // Set before RunInit so that EndDialog, called from OnInitDialog, does not take the modeless
    // path and hide the window.
    modal_ = true;
    CenterWindow();
    RunInit();
    // A dialog ended during OnInitDialog is never shown; its result is returned at once.
    if (!ended_) {
        const ModalHook& hook = CurrentModalHook();
        QWidget* host = detail::WidgetOf(this);
        if (hook) {
            host->show();
            ModalHook run = hook; // the hook may install another one while it runs
            run(*this);
            // A hook that returns without ending the dialog counts as a cancel.
            if (!ended_)
                EndDialog(IdCancel);
        } else {
            host->setWindowModality(Qt::ApplicationModal);
            host->show();
            QEventLoop loop;
            quit_ = [&loop] { loop.quit(); };
            // Showing the window can run handlers that end the dialog. A quit before exec would
            // have no effect on the loop, so the flag is tested again.
            if (!ended_)
                loop.exec();
            // The function holds a reference to `loop`, which is about to go out of scope.
            quit_ = nullptr;
        }
    }
    // Copied before Teardown, whose OnDestroy call could still change result_.
    int result = result_;
    Teardown();
    modal_ = false;
    return result;
}

bool Dialog::CreateModeless(Window* parent) {
    if (!Build(parent ? parent : parent_, false))
        return false;
    modal_ = false;
    CenterWindow();
    detail::WidgetOf(this)->show();
    // Unlike in DoModal, the window is already shown when OnInitDialog runs.
    RunInit();
    return true;
}

void Dialog::DestroyWindow() {
    Teardown();
}

void Dialog::EndDialog(int result) {
    ended_ = true;
    result_ = result;
    // A running loop is told to quit and DoModal tears down afterwards. Under a modal hook only
    // the two fields above change. A modeless dialog is hidden but not destroyed, so its controls
    // can still be read.
    if (quit_)
        quit_();
    else if (!modal_ && IsCreated())
        Hide();
}

bool Dialog::UpdateData(bool saveAndValidate) {
    DataExchange dx(*this, saveAndValidate);
    DoDataExchange(dx);
    return !dx.Failed();
}

bool Dialog::OnInitDialog() {
    UpdateData(false);
    return true;
}

void Dialog::DoDataExchange(DataExchange&) {}

void Dialog::OnOK() {
    // A failed check leaves the dialog open for the user to correct the entry.
    if (!UpdateData(true))
        return;
    EndDialog(IdOk);
}

void Dialog::OnCancel() {
    EndDialog(IdCancel);
}

void Dialog::OnClose() {
    RouteCommand(titleOk_ ? IdOk : IdCancel);
}

Control* Dialog::Item(int id) const {
    auto it = controls_.find(id);
    return it == controls_.end() ? nullptr : it->second;
}

bool Dialog::Attach(int id, Control& member) {
    Control* current = Item(id);
    // Attaching the same member again succeeds without doing anything; an id that the dialog lacks
    // fails.
    if (!current || current == &member)
        return current == &member;
    // Besides equal kinds, a Button member may take over any control whose class derives from
    // Button, and a Bitmap member an Icon.
    bool compatible = current->Kind() == member.Kind() ||
                      (member.Kind() == ControlKind::Button && dynamic_cast<Button*>(current)) ||
                      (member.Kind() == ControlKind::Bitmap && current->Kind() == ControlKind::Icon);
    if (!compatible)
        return false;
    QWidget* w = detail::WidgetOf(current);
    member.flags_ = current->flags_;
    member.Impl()->Bind(w, false);
    member.Impl()->id = id;
    // Entered before OnAttached, so Item(id) already returns the member there. The map holds a
    // bare pointer and does not own the member; the replaced object stays in ownedControls_.
    controls_[id] = &member;
    member.OnAttached();
    return true;
}

std::vector<int> Dialog::ControlIds() const {
    return order_;
}

void Dialog::PressButton(int id) {
    if (auto* b = dynamic_cast<Button*>(Item(id))) {
        b->Click();
        return;
    }
    // An id without a control is sent as a plain command; a control that is not a button is left
    // alone.
    if (!Item(id))
        RouteCommand(id);
}

void Dialog::PressCloseBox() {
    OnClose();
}

void Dialog::PressEnter() {
    if (Item(defaultId_))
        PressButton(defaultId_);
    else
        RouteCommand(defaultId_);
}

void Dialog::PressEscape() {
    RouteCommand(IdCancel);
}

bool Dialog::SetSoftKeys(int menuId) {
    if (!softKeys_)
        softKeys_ = std::make_unique<SoftKeyBar>(*this);
    bool ok = softKeys_->SetMenu(menuId);
    // Before the window exists only the menu is stored, and Build creates the bar. Afterwards the
    // ok bar has to be reconsidered, since the new menu may bring or remove an IdOk key.
    if (IsCreated()) {
        if (!softKeys_->IsCreated()) {
            QWidget* host = detail::WidgetOf(this);
            softKeys_->Create(this, Rect{0, contentHeight_, host->width(), contentHeight_ + SoftKeyBarHeight()});
        }
        UpdateTitleOkBar();
    }
    return ok;
}

SoftKeyBar* Dialog::SoftKeys() {
    return softKeys_.get();
}

void Dialog::CenterWindow() {
    QWidget* w = detail::WidgetOf(this);
    if (!w || !w->isWindow())
        return;
    QWidget* over = w->parentWidget() ? w->parentWidget()->window() : nullptr;
    QRect area = over ? over->geometry() : QRect(0, 0, ScreenWidth(), ScreenHeight());
    // Centres over the parent's top-level window, or the screen without one: a parent at x 100 and
    // 400 wide puts a dialog 300 wide at 100 + (400 - 300) / 2 = 150.
    w->move(area.x() + (area.width() - w->width()) / 2, area.y() + (area.height() - w->height()) / 2);
}

void Dialog::GotoControl(int id) {
    if (Control* c = Item(id)) {
        c->SetFocus();
        if (auto* e = dynamic_cast<Edit*>(c))
            e->SetSel(0, -1);
    }
}

Control* Dialog::GetFocusControl() const {
    for (const auto& [id, c] : controls_)
        if (c->HasFocus())
            return c;
    return nullptr;
}

bool Dialog::RouteCommand(int id) {
    if (HandleOwnCommand(id))
        return true;
    // The call is qualified on purpose: Dialog::HandleNotify passes clicks back to RouteCommand,
    // so calling it here could recurse without end.
    if (Window::HandleNotify(NotifyInfo{id, Notify::Clicked, -1, -1, {}}))
        return true;
    if (id == IdOk) {
        // Counts as handled even when validation keeps the dialog open.
        OnOK();
        return true;
    }
    if (id == IdCancel) {
        OnCancel();
        return true;
    }
    return false;
}

bool Dialog::RouteUpdate(CommandState& state) {
    if (HandleOwnUpdate(state))
        return true;
    // IdOk and IdCancel count as handled without a registered command because RouteCommand has a
    // fallback for both.
    return HasOwnCommand(state.Id()) || state.Id() == IdOk || state.Id() == IdCancel;
}

bool Dialog::HandleNotify(const NotifyInfo& info) {
    if (Window::HandleNotify(info))
        return true;
    if (info.code != Notify::Clicked)
        return false;
    // Only clicks with a known command go on to RouteCommand; others are reported as unhandled.
    if (HasOwnCommand(info.id) || info.id == IdOk || info.id == IdCancel)
        return RouteCommand(info.id);
    return false;
}

} // namespace ui
