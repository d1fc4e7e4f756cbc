// Dialogs from templates in dialog units, modal (DoModal) or modeless (CreateModeless). The run:
// the window and its controls are made from the template, OnInitDialog runs (by default the data
// exchange into the controls), and the dialog waits for a command. IdOk runs OnOK (by default the
// data exchange out of the controls with validation, and EndDialog(IdOk) only when it succeeds),
// IdCancel and the close box run OnCancel (EndDialog(IdCancel)); Enter sends the default button's
// command, Escape IdCancel. A button click without a handler of its own is routed as a command of
// its id. A top-level dialog or sheet has the handheld's caption "ok" until the form removes it: a
// bar of its own at the bottom of the window (above the soft keys), unless a soft key already sends
// IdOk; while the caption has its "ok" the close box is that "ok", as the handheld had no other close
// on such a dialog, and once it is gone the close box cancels. Under a modal hook (modal_hooks.h) DoModal hands the
// initialised dialog to the hook instead of waiting for the user.
#pragma once

#include "platform/ui/command.h"
#include "platform/ui/control.h"
#include "platform/ui/menu.h"
#include "platform/ui/resources.h"
#include "platform/ui/window.h"

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace ui {

class DataExchange;
namespace detail {
class HostWidget;
}

class Dialog : public Window, public CommandTarget {
public:
    // The template `templateId` of the current resource modules, found when the dialog is created.
    explicit Dialog(int templateId, Window* parent = nullptr);
    // A template given by the program (its own copy).
    explicit Dialog(const DialogTemplate& dialogTemplate, Window* parent = nullptr);
    ~Dialog() override;

    // Runs the dialog modally; its result (IdOk, IdCancel, the EndDialog value), -1 when the template
    // is missing.
    int DoModal();
    bool CreateModeless(Window* parent = nullptr);
    void DestroyWindow();
    void EndDialog(int result);
    bool IsEnded() const { return ended_; }
    int Result() const { return result_; }
    bool IsModal() const { return modal_; }

    // Data exchange with validation: true when every exchange succeeded.
    bool UpdateData(bool saveAndValidate = true);

    virtual bool OnInitDialog();
    virtual void DoDataExchange(DataExchange& dx);
    virtual void OnOK();
    virtual void OnCancel();
    void OnClose() override;

    // The control of `id` (an attached member when there is one); null when there is none.
    Control* Item(int id) const;
    template <class T> T* ItemAs(int id) const { return dynamic_cast<T*>(Item(id)); }
    // Binds a control member of the form to the template's control `id` (a subclassing): the member
    // gets the control's events from now on. False when there is no such control or its kind differs.
    bool Attach(int id, Control& member);
    std::vector<int> ControlIds() const;

    // Test and keyboard seams, acting as the user: a tap on button `id` (or, without such a control,
    // its command), the close box, Enter and Escape.
    void PressButton(int id);
    void PressCloseBox();
    void PressEnter();
    void PressEscape();

    // Soft keys at the bottom of the dialog, from a menu resource; their commands route to the dialog.
    bool SetSoftKeys(int menuId);
    SoftKeyBar* SoftKeys();
    int GetDefaultId() const { return defaultId_; }
    void SetDefaultId(int id) { defaultId_ = id; }
    void CenterWindow();
    // The caption's "ok": forms whose title bar had none remove it in OnInitDialog.
    void RemoveTitleOk();
    bool HasTitleOk() const { return titleOk_; }
    void GotoControl(int id);
    // The control that has the focus within the dialog; null when none has.
    Control* GetFocusControl() const;

    const DialogTemplate* Template() const;
    std::wstring Caption() const;

    bool RouteCommand(int id) override;
    bool RouteUpdate(CommandState& state) override;
    bool HandleNotify(const NotifyInfo& info) override;

protected:
    // Makes the window and the controls into `host` (a page inside a sheet) or as a top-level window.
    bool Build(Window* parent, bool asChild);
    // The frame of a sheet provides its own layout.
    virtual bool BuildContent();
    void RunInit();
    // Puts the title "ok" and the soft keys at the bottom of the window, whatever its height.
    void PlaceBars();
    int BarsHeight() const;
    // Shows the caption's "ok" bar when the caption has its "ok" and no soft key stands in for it.
    void UpdateTitleOkBar();
    friend class detail::HostWidget;
    // Destroys the window and forgets the controls (after a run, or DestroyWindow).
    virtual void Teardown();
    std::function<void()> quit_;
    friend class PropertySheet;
    friend struct detail::WindowImpl;

    int templateId_ = 0;
    std::unique_ptr<DialogTemplate> ownTemplate_;
    Window* parent_ = nullptr;
    bool ended_ = false;
    bool modal_ = false;
    int result_ = 0;
    int defaultId_ = IdOk;
    std::map<int, Control*> controls_;
    std::vector<std::unique_ptr<Control>> ownedControls_;
    std::vector<int> order_;
    std::unique_ptr<SoftKeyBar> softKeys_;
    bool titleOk_ = false;
    std::unique_ptr<SoftKeyBar> okBar_;
    int contentHeight_ = 0; // the window's height without its bars
};

} // namespace ui
