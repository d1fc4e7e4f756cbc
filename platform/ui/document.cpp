/*
 * Keeps one document, one frame and one view together and moves commands and updates between them.
 * SingleDocTemplate::OpenDocumentFile builds the three on first use, links them, has the document
 * fill itself and then lets the view draw it; later calls reuse the same objects. Document and
 * View point at each other without ownership, so each destructor clears the link in the other. The
 * template owns all three, and CloseAll must take them apart in its fixed order.
 */
#include "platform/ui/document.h"

#include "platform/ui/application.h"
#include "platform/ui/qt_private.h"
#include "platform/ui/resources.h"
#include "platform/ui/screen.h"

#include <QCoreApplication>
#include <algorithm>

namespace ui {

// Document.

Document::~Document() {
    // Without this, a view that outlives its document would call RemoveView on a destroyed object
    // from its own destructor.
    for (View* v : views_)
        v->document_ = nullptr;
}

bool Document::OnNewDocument() {
    path_.clear();
    modified_ = false;
    return true;
}

bool Document::OnOpenDocument(const std::wstring&) {
    return false;
}

void Document::OnCloseDocument() {}

bool Document::SaveModified() {
    return true;
}

void Document::AddView(View& view) {
    // Adding the same view twice keeps one entry, so UpdateAllViews reaches it once per call.
    if (std::find(views_.begin(), views_.end(), &view) == views_.end())
        views_.push_back(&view);
    view.document_ = this;
}

void Document::RemoveView(View& view) {
    views_.erase(std::remove(views_.begin(), views_.end(), &view), views_.end());
    if (view.document_ == this)
        view.document_ = nullptr;
}

// The loop runs over the live list, so an OnUpdate override must not add or remove views of this
// document. A null sender updates every view.
void Document::UpdateAllViews(View* sender, long hint) {
    for (View* v : views_)
        if (v != sender)
            v->OnUpdate(sender, hint);
}

// View.

View::~View() {
    if (document_)
        document_->RemoveView(*this);
}

void View::OnInitialUpdate() {
    OnUpdate(nullptr, 0);
}

void View::OnUpdate(View*, long) {
    Invalidate();
}

void View::OnDraw(gdi::DeviceContext&) {}

void View::OnPaint(gdi::DeviceContext& dc) {
    OnDraw(dc);
}

// Main frame.

MainFrame::MainFrame() = default;

MainFrame::~MainFrame() {
    // A derived class is already gone here, so its OnDestroy override is not reached; CloseAll
    // calls DestroyWindow earlier, while the whole object exists.
    if (IsCreated())
        DestroyWindow();
}

bool MainFrame::LoadFrame(int resourceId) {
    detail::EnsureStyle();
    auto* host = new detail::HostWidget(nullptr);
    Impl()->Bind(host, true);
    Impl()->id = resourceId;
    host->resize(ScreenWidth(), ScreenHeight());
    gdi::Font font;
    font.height = FontHeightForPoints(8);
    host->setFont(gdi::detail::ToQFont(font, font.height));
    std::wstring docString = LoadString(resourceId);
    host->setWindowTitle(detail::Q(docString.substr(0, docString.find(L'\n'))));
    softKeys_ = std::make_unique<SoftKeyBar>(*this);
    int bar = SoftKeyBarHeight();
    softKeys_->Create(this, Rect{0, ScreenHeight() - bar, ScreenWidth(), ScreenHeight()});
    if (FindMenuResource(resourceId))
        softKeys_->SetMenu(resourceId);
    // OnCreate runs last so that it finds the window and the soft keys ready; on false both are
    // torn down again.
    if (!OnCreate()) {
        DestroyWindow();
        return false;
    }
    return true;
}

bool MainFrame::OnCreate() {
    return true;
}

void MainFrame::OnClose() {
    Application* app = Application::Current();
    if (app && app->GetMainWindow() == this) {
        Hide();
        // The frame cannot delete itself inside its own handler: close after the event.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [app] {
                if (app->GetDocumentTemplate())
                    app->GetDocumentTemplate()->CloseAll();
                app->Quit(0);
            },
            Qt::QueuedConnection);
        return;
    }
    DestroyWindow();
}

void MainFrame::DestroyWindow() {
    // CloseAll and the destructor can both come here; the second call finds no window and does
    // nothing, so OnDestroy runs once per window.
    if (!IsCreated())
        return;
    OnDestroy();
    if (softKeys_)
        softKeys_->Impl()->Unbind();
    softKeys_.reset();
    Impl()->Unbind();
}

SoftKeyBar& MainFrame::SoftKeys() {
    if (!softKeys_)
        softKeys_ = std::make_unique<SoftKeyBar>(*this);
    return *softKeys_;
}

Rect MainFrame::GetViewRect() const {
    Rect c = GetClientRect();
    c.bottom -= SoftKeyBarHeight();
    return c;
}

void MainFrame::SetView(View* view) {
    view_ = view;
}

Document* MainFrame::GetActiveDocument() const {
    return view_ ? view_->GetDocument() : nullptr;
}

void MainFrame::SetTitle(const std::wstring& title) {
    if (IsCreated())
        detail::WidgetOf(this)->setWindowTitle(detail::Q(title));
}

void MainFrame::ShowMinimized() {
    if (QWidget* w = detail::WidgetOf(this))
        w->showMinimized();
}

void MainFrame::ShowNormal() {
    if (QWidget* w = detail::WidgetOf(this))
        w->showNormal();
}

void MainFrame::UpdateCommandUI() {
    if (softKeys_)
        softKeys_->UpdateState();
}

bool MainFrame::RouteCommand(int id) {
    Document* doc = GetActiveDocument();
    Application* app = Application::Current();
    // The first target that handles the command ends the search, so a view's handler hides one for
    // the same id in the document, the frame or the application.
    return (view_ && view_->HandleOwnCommand(id)) || (doc && doc->HandleOwnCommand(id)) || HandleOwnCommand(id) ||
           (app && app->HandleOwnCommand(id));
}

bool MainFrame::RouteUpdate(CommandState& state) {
    Document* doc = GetActiveDocument();
    Application* app = Application::Current();
    CommandTarget* route[] = {view_, doc, this, app};
    for (CommandTarget* t : route)
        if (t && t->HandleOwnUpdate(state))
            return true;
    // A command with a handler but no update handler also counts as routed. This second pass
    // starts only after no target took the update, so an application's update handler wins over a
    // view's plain command handler.
    for (CommandTarget* t : route)
        if (t && t->HasOwnCommand(state.Id()))
            return true;
    return false;
}

// Single-document template.

SingleDocTemplate::SingleDocTemplate(int resourceId, DocumentFactory document, FrameFactory frame, ViewFactory view)
    : resourceId_(resourceId), makeDocument_(std::move(document)), makeFrame_(std::move(frame)),
      makeView_(std::move(view)) {}

SingleDocTemplate::~SingleDocTemplate() {
    CloseAll();
}

std::wstring SingleDocTemplate::GetDocString(int index) const {
    std::wstring s = LoadString(resourceId_);
    // Each round drops one field: for "Shop\nOrder\nNew", index 1 leaves "Order\nNew" and returns
    // "Order", while index 3 runs out of separators and returns empty.
    for (int i = 0; i < index; ++i) {
        std::size_t nl = s.find(L'\n');
        if (nl == std::wstring::npos)
            return {};
        s = s.substr(nl + 1);
    }
    return s.substr(0, s.find(L'\n'));
}

bool SingleDocTemplate::OpenDocumentFile(const std::wstring& path) {
    bool created = false;
    if (!document_) {
        document_ = makeDocument_ ? makeDocument_() : nullptr;
        frame_ = makeFrame_ ? makeFrame_() : nullptr;
        view_ = makeView_ ? makeView_() : nullptr;
        // Any of the three may be null at this point; CloseAll checks each before using it.
        if (!document_ || !frame_ || !view_ || !frame_->LoadFrame(resourceId_)) {
            CloseAll();
            return false;
        }
        document_->AddView(*view_);
        view_->Create(frame_.get(), frame_->GetViewRect(), 0xE900);
        frame_->SetView(view_.get());
        created = true;
    } else if (!document_->SaveModified()) {
        return false;
    }
    bool ok = path.empty() ? document_->OnNewDocument() : document_->OnOpenDocument(path);
    if (!ok) {
        // Only a set built by this call is dropped on failure; a frame that was already open stays
        // with its document.
        if (created)
            CloseAll();
        return false;
    }
    // The path is stored only after a successful open, so a failed one keeps the previous path.
    if (!path.empty())
        document_->SetPathName(path);
    view_->OnInitialUpdate();
    std::wstring title = GetDocString(0);
    frame_->SetTitle(title.empty() ? document_->GetTitle() : title);
    frame_->UpdateCommandUI();
    return true;
}

void SingleDocTemplate::CloseAll() {
    if (document_)
        document_->OnCloseDocument();
    if (frame_)
        frame_->DestroyWindow();
    // The view goes before the document because its destructor still calls RemoveView there.
    view_.reset();
    frame_.reset();
    document_.reset();
}

} // namespace ui
