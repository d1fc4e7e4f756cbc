// Property sheets and their pages. A page's window is made when the page is first shown (its
// OnInitDialog then runs); leaving a page asks its OnKillActive (by default the data exchange out of
// its controls with validation), and entering one asks its OnSetActive; either can refuse by
// returning false, and the sheet stays on (or returns to) the page it came from. Pages may be added
// and removed while the sheet runs; the pages are owned by the form, not by the sheet. OK: the
// active page's OnKillActive (a refusal keeps the sheet open), then OnApply of every page whose window
// was made, in order (a page that was never shown is not reached); IdOk ends the run. Cancel: OnCancel
// of the made pages, IdCancel ends the run.
#pragma once

#include "platform/ui/dialog.h"

#include <vector>

namespace ui {

class PropertySheet;

class PropertyPage : public Dialog {
public:
    // `captionId` 0 keeps the template's caption as the tab text.
    explicit PropertyPage(int templateId, int captionId = 0);
    explicit PropertyPage(const DialogTemplate& dialogTemplate, int captionId = 0);
    // A page that goes before its sheet (a member of the sheet's subclass) leaves the sheet.
    ~PropertyPage() override;

    virtual bool OnSetActive();
    virtual bool OnKillActive();
    // OK reached this made page; the default runs OnOK and succeeds.
    virtual bool OnApply();
    void OnOK() override;
    void OnCancel() override;
    // OK and Cancel pressed inside the page go to the sheet.
    bool RouteCommand(int id) override;

    PropertySheet* GetSheet() const { return sheet_; }
    bool IsPageCreated() const;
    std::wstring TabText() const;
    void SetModified(bool changed = true) { modified_ = changed; }
    bool IsModified() const { return modified_; }

private:
    friend class PropertySheet;
    PropertySheet* sheet_ = nullptr;
    int captionId_;
    bool modified_ = false;
};

class PropertySheet : public Dialog {
public:
    explicit PropertySheet(const std::wstring& caption, Window* parent = nullptr, int firstPage = 0);
    ~PropertySheet() override;

    void AddPage(PropertyPage& page);
    // Removes a page (destroying its window); when it was active, the next page (or the previous
    // for the last one) becomes active.
    void RemovePage(PropertyPage& page);
    void RemovePage(int index);
    int GetPageCount() const { return static_cast<int>(pages_.size()); }
    PropertyPage* GetPage(int index) const;
    int GetPageIndex(const PropertyPage& page) const;
    int GetActiveIndex() const { return active_; }
    PropertyPage* GetActivePage() const;
    // Switches pages as a tap on the tab does; false when the old page or the new one refused.
    bool SetActivePage(int index);
    bool SetActivePage(PropertyPage& page);
    void SetTitle(const std::wstring& caption);

    void OnOK() override;
    void OnCancel() override;
    bool OnInitDialog() override;

protected:
    bool BuildContent() override;
    void Teardown() override;

private:
    void ShowPage(int index);
    bool CreatePageWindow(PropertyPage& page);
    void RefreshTabs();
    void ForgetPage(PropertyPage& page);
    friend class PropertyPage;
    std::vector<PropertyPage*> pages_;
    int active_ = -1;
    int firstPage_;
    std::wstring caption_;
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

} // namespace ui
