// The application object: one per program. Run() brings the framework up (the Qt application, the
// screen metrics and device root of the command line, the single-instance guard), calls InitInstance,
// runs the message loop until the main frame closes or Quit is called, and calls ExitInstance. The
// command line: "[options] [file]" where a file asks for Open and no file for New; options
// "--screen=WxH[@DPI]" and "--device-root=DIR" (others are kept for the program).
#pragma once

#include "platform/ui/command.h"
#include "platform/ui/document.h"
#include "platform/ui/screen.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ui {

struct CommandLine {
    enum class Action { New, Open };
    Action action = Action::New;
    std::wstring file;
    std::map<std::string, std::string> options; // "--name=value" as name -> value, "--flag" as flag -> ""
};

// Parses arguments (without the program name).
CommandLine ParseCommandLine(const std::vector<std::string>& args);

class Application : public CommandTarget {
public:
    explicit Application(std::wstring title);
    ~Application() override;
    static Application* Current();

    // The framework's start: returns the exit code.
    int Run(int argc, char** argv);
    virtual bool InitInstance();
    virtual int ExitInstance();

    const std::wstring& Title() const { return title_; }
    const CommandLine& GetCommandLine() const { return commandLine_; }
    // Enables the single-instance rule on `deviceRoot` before Run (skipped when empty).
    void SetSingleInstanceRoot(const std::string& deviceRoot, const std::string& name);

    void SetDocumentTemplate(std::unique_ptr<SingleDocTemplate> docTemplate);
    SingleDocTemplate* GetDocumentTemplate() const { return template_.get(); }
    // New or Open as the command line asks; false when the template cannot do it.
    bool ProcessShellCommand(const CommandLine& commandLine);
    MainFrame* GetMainWindow() const;

    // Ends the message loop with `code` (the frame's close does it with 0).
    void Quit(int code = 0);
    bool IsRunning() const { return running_; }

private:
    std::wstring title_;
    CommandLine commandLine_;
    std::string guardRoot_;
    std::string guardName_;
    std::unique_ptr<SingleDocTemplate> template_;
    bool running_ = false;
    struct Loop;
    std::unique_ptr<Loop> loop_;
};

// Shows a message box for a failure before any application object runs (the program cannot start):
// makes the Qt application for it when a display is there (or QT_QPA_PLATFORM names a platform).
// False when no box could be shown; the caller has written the text elsewhere too.
bool ShowStartFailure(int argc, char** argv, const std::wstring& text, const std::wstring& caption);

} // namespace ui
