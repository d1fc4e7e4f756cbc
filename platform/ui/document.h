// Documents, views, the main frame and the single-document template that binds them. The frame
// routes commands through the active view, the document, itself and then the application.
#pragma once

#include "platform/ui/command.h"
#include "platform/ui/menu.h"
#include "platform/ui/window.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ui {

class View;
class MainFrame;

class Document : public CommandTarget {
public:
    Document() = default;
    ~Document() override;

    // A new document (the framework's New); false ends the new.
    virtual bool OnNewDocument();
    // Opening a document from a device path; false when it could not be opened.
    virtual bool OnOpenDocument(const std::wstring& path);
    virtual void OnCloseDocument();
    // Called before a New or Open replaces the document; false keeps it (the frame does nothing).
    virtual bool SaveModified();

    void SetPathName(const std::wstring& path) { path_ = path; }
    const std::wstring& GetPathName() const { return path_; }
    void SetTitle(const std::wstring& title) { title_ = title; }
    const std::wstring& GetTitle() const { return title_; }
    void SetModifiedFlag(bool modified = true) { modified_ = modified; }
    bool IsModified() const { return modified_; }

    void AddView(View& view);
    void RemoveView(View& view);
    View* GetFirstView() const { return views_.empty() ? nullptr : views_.front(); }
    const std::vector<View*>& Views() const { return views_; }
    // Every view but `sender` gets OnUpdate(sender, hint).
    void UpdateAllViews(View* sender, long hint = 0);

private:
    std::wstring path_;
    std::wstring title_;
    bool modified_ = false;
    std::vector<View*> views_;
};

class View : public Window, public CommandTarget {
public:
    ~View() override;
    Document* GetDocument() const { return document_; }
    virtual void OnInitialUpdate();
    virtual void OnUpdate(View* sender, long hint);
    // The view's drawing; OnPaint calls it with the paint context.
    virtual void OnDraw(gdi::DeviceContext& dc);
    void OnPaint(gdi::DeviceContext& dc) override;

private:
    friend class Document;
    Document* document_ = nullptr;
};

class MainFrame : public Window, public CommandTarget {
public:
    MainFrame();
    ~MainFrame() override;

    // Makes the top-level window (screen-sized), its soft-key bar with menu `resourceId` when the
    // resources hold one, and calls OnCreate; false when OnCreate fails.
    bool LoadFrame(int resourceId);
    // The frame's own creation step (command bar, tray icon...); false fails the frame.
    virtual bool OnCreate();
    // The close box and the Exit path: OnClose by default destroys the frame and quits the program.
    void OnClose() override;
    void DestroyWindow();

    SoftKeyBar& SoftKeys();
    // The client area the view fills (between the top and the soft-key bar).
    Rect GetViewRect() const;
    void SetView(View* view);
    View* GetActiveView() const { return view_; }
    Document* GetActiveDocument() const;
    void SetTitle(const std::wstring& title);

    // Show states as the platform's ShowWindow: minimised, normal.
    void ShowMinimized();
    void ShowNormal();
    // Runs the update handlers of the soft keys (done when the program is idle).
    void UpdateCommandUI();

    bool RouteCommand(int id) override;
    bool RouteUpdate(CommandState& state) override;

private:
    std::unique_ptr<SoftKeyBar> softKeys_;
    View* view_ = nullptr;
};

// The single-document template: the resource id (the document string, the menu, the icon) and the
// factories of the document, frame and view. Document string fields, '\n' separated: window title,
// document name, new-file name, filter name, filter extension, registry file type id and name.
class SingleDocTemplate {
public:
    using DocumentFactory = std::function<std::unique_ptr<Document>()>;
    using FrameFactory = std::function<std::unique_ptr<MainFrame>()>;
    using ViewFactory = std::function<std::unique_ptr<View>()>;

    SingleDocTemplate(int resourceId, DocumentFactory document, FrameFactory frame, ViewFactory view);
    ~SingleDocTemplate();

    int ResourceId() const { return resourceId_; }
    // Field `index` (0 title ... 6) of document string `resourceId`; empty when absent.
    std::wstring GetDocString(int index) const;
    // New (empty path) or Open: makes document, frame and view the first time; false when a part
    // cannot be made or the document's OnNewDocument/OnOpenDocument fails.
    bool OpenDocumentFile(const std::wstring& path);
    Document* GetDocument() const { return document_.get(); }
    MainFrame* GetFrame() const { return frame_.get(); }
    View* GetView() const { return view_.get(); }
    // Destroys frame, view and document (in that order).
    void CloseAll();

private:
    int resourceId_;
    DocumentFactory makeDocument_;
    FrameFactory makeFrame_;
    ViewFactory makeView_;
    std::unique_ptr<Document> document_;
    std::unique_ptr<MainFrame> frame_;
    std::unique_ptr<View> view_;
};

} // namespace ui
