/*
 * Carries a program from its command line to its exit code around one Qt event loop. Run prepares
 * the screen, the instance guard and the fonts, then hands over to InitInstance, which may open a
 * document through the template. Quit and Run share the Loop record, so a quit works both before
 * the loop starts and while it runs. ExitInstance supplies the code that Run returns.
 */
#include "platform/ui/application.h"

#include "platform/gdi/qt_bridge.h"
#include "platform/ui/message_box.h"
#include "platform/ui/single_instance.h"

#include <QApplication>
#include <QEventLoop>
#include <cstdlib>

namespace ui {

namespace {
Application* current = nullptr;
}

// `loop` points to an object on Run's stack and is set only while that loop runs; otherwise Quit
// just leaves its request in the other two fields.
struct Application::Loop {
    QEventLoop* loop = nullptr;
    bool quitRequested = false;
    int code = 0;
};

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
    CommandLine c;
    for (const std::string& a : args) {
        if (a.rfind("--", 0) == 0) {
            std::size_t eq = a.find('=');
            // The name starts at position 2, so its length is eq - 2: in "--screen=800x480" eq is
            // 8 and the name has 6 characters. A repeated option keeps its last value.
            c.options[a.substr(2, eq == std::string::npos ? std::string::npos : eq - 2)] =
                eq == std::string::npos ? std::string() : a.substr(eq + 1);
        } else if (c.file.empty()) {
            // Only the first plain argument becomes the file; later ones are passed over.
            c.action = CommandLine::Action::Open;
            c.file = QString::fromLocal8Bit(a.c_str()).toStdWString();
        }
    }
    return c;
}

Application::Application(std::wstring title) : title_(std::move(title)), loop_(std::make_unique<Loop>()) {
    current = this;
}

Application::~Application() {
    // Released first, while Current() still returns this object.
    template_.reset();
    if (current == this)
        current = nullptr;
}

Application* Application::Current() {
    return current;
}

bool Application::InitInstance() {
    return true;
}

int Application::ExitInstance() {
    return loop_->code;
}

void Application::SetSingleInstanceRoot(const std::string& deviceRoot, const std::string& name) {
    guardRoot_ = deviceRoot;
    guardName_ = name;
}

void Application::SetDocumentTemplate(std::unique_ptr<SingleDocTemplate> docTemplate) {
    template_ = std::move(docTemplate);
}

bool Application::ProcessShellCommand(const CommandLine& commandLine) {
    if (!template_)
        return false;
    return template_->OpenDocumentFile(commandLine.action == CommandLine::Action::Open ? commandLine.file
                                                                                       : std::wstring());
}

MainFrame* Application::GetMainWindow() const {
    return template_ ? template_->GetFrame() : nullptr;
}

void Application::Quit(int code) {
    loop_->code = code;
    loop_->quitRequested = true;
    if (loop_->loop)
        loop_->loop->exit(code);
}

int Application::Run(int argc, char** argv) {
    // Declared before the guard and the font, so it is destroyed after them when Run returns.
    std::unique_ptr<QApplication> ownApp;
    if (!QCoreApplication::instance())
        ownApp = std::make_unique<QApplication>(argc, argv);
    // Read after the QApplication is built, because Qt takes the arguments it knows out of argc
    // and argv.
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i)
        args.emplace_back(argv[i]);
    commandLine_ = ParseCommandLine(args);
    if (auto it = commandLine_.options.find("screen"); it != commandLine_.options.end()) {
        ScreenMetrics m = Screen();
        if (ParseScreenOption(it->second, m))
            SetScreen(m);
    }
    std::unique_ptr<SingleInstanceGuard> guard;
    if (!guardRoot_.empty()) {
        guard = std::make_unique<SingleInstanceGuard>(guardRoot_, guardName_);
        // Ends with 0 before InitInstance; ExitInstance is not called either.
        if (!guard->Acquire())
            return 0;
        guard->SetRaiseHandler([this] {
            if (MainFrame* f = GetMainWindow()) {
                f->ShowNormal();
                f->SetForeground();
            }
        });
    }
    gdi::detail::EnsureFonts();
    KeepPopupsOnProgramScreen();
    gdi::Font font;
    font.height = FontHeightForPoints(8);
    QApplication::setFont(gdi::detail::ToQFont(font, font.height));
    SetMessageBoxCaption(title_);
    // Cleared before InitInstance, so a Quit made inside it counts and one made before Run does
    // not.
    loop_->quitRequested = false;
    loop_->code = 0;
    if (!InitInstance()) {
        if (template_)
            template_->CloseAll();
        return ExitInstance();
    }
    // A quit during InitInstance had no loop to stop; starting one now would wait for a second
    // quit.
    if (!loop_->quitRequested) {
        QEventLoop loop;
        loop_->loop = &loop;
        running_ = true;
        loop_->code = loop.exec();
        running_ = false;
        loop_->loop = nullptr;
    }
    // The code is taken before the documents close, so a Quit from a closing frame cannot change
    // what Run returns.
    int code = ExitInstance();
    if (template_)
        template_->CloseAll();
    return code;
}

bool ShowStartFailure(int argc, char** argv, const std::wstring& text, const std::wstring& caption) {
    std::unique_ptr<QApplication> ownApp;
    if (!QCoreApplication::instance()) {
        // Without a display Qt would abort the program instead of showing anything.
        if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("QT_QPA_PLATFORM"))
            return false;
        ownApp = std::make_unique<QApplication>(argc, argv);
    }
    MessageBox(text, MbOk | MbIconError, caption);
    return true;
}

} // namespace ui
