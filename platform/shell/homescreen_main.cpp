// homescreen: the home-screen host as a program, on a device root, with one item library.
//   homescreen [--device-root=DIR] [--screen=WxH[@DPI]] [--library=NAME] [--item=NAME] [--disabled]
//              [--quit-after=SECONDS] [--quit-after-reloads=N] [--screenshot=FILE.png]
// --library defaults to "homelauncher.dll" (libhomelauncher.so beside the program or on the library
// path), --item to "Rudizodiv". With --quit-after the host ends after that many seconds, with
// --quit-after-reloads once its item has reloaded N times, writing the screenshot first when one
// is asked for.
//
// On stdout, for scripts that follow the host: "homescreen: started" once the start is complete
// (listening for broadcasts, item loaded, the Startup folder's programs run), then
// "homescreen: reloads N" after each reload.
#include "platform/files/device_root.h"
#include "platform/shell/home_screen.h"
#include "platform/text/utf8.h"
#include "platform/ui/application.h"

#include <QObject>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

class HomeScreenApp : public ui::Application {
public:
    HomeScreenApp() : ui::Application(L"Home") {}

    bool InitInstance() override {
        const auto& options = GetCommandLine().options;
        auto option = [&](const char* name, const char* fallback) {
            auto it = options.find(name);
            return it == options.end() ? std::string(fallback) : it->second;
        };
        std::fprintf(stderr, "homescreen: device root %s\n", files::DeviceRoot().c_str());
        host_ = std::make_unique<Host>(*this);
        if (!host_->CreateHost())
            return false;
        const std::wstring library = text::Utf8ToWide(option("library", "homelauncher.dll"));
        if (!host_->LoadItem(library, text::Utf8ToWide(option("item", "Rudizodiv")), !options.count("disabled")))
            std::fprintf(stderr, "homescreen: no item from %ls\n", library.c_str());
        // Once, after the item: the programs of the Startup folder (the refresher makes it reload).
        // A program put there later waits for the next start, so followers wait for this line
        // before they change the folder.
        host_->RunStartupPrograms();
        Report("homescreen: started\n");
        shot_ = option("screenshot", "");
        const int reloadsToQuit = options.count("quit-after-reloads") ? std::atoi(option("quit-after-reloads", "1").c_str()) : 0;
        QTimer* watch = new QTimer(&watch_);
        QObject::connect(watch, &QTimer::timeout, [this, reloadsToQuit] {
            if (!host_ || host_->ReloadCount() == reported_)
                return;
            reported_ = host_->ReloadCount();
            Report("homescreen: reloads " + std::to_string(reported_) + "\n");
            if (reloadsToQuit > 0 && reported_ >= reloadsToQuit)
                Finish();
        });
        watch->start(100);
        if (options.count("quit-after")) {
            const int ms = static_cast<int>(std::atof(option("quit-after", "8").c_str()) * 1000);
            QTimer::singleShot(ms, [this] { Finish(); });
        }
        return true;
    }

    static void Report(const std::string& line) {
        std::fputs(line.c_str(), stdout);
        std::fflush(stdout);
    }

    // The screenshot when one is asked for, then the end.
    void Finish() {
        if (finished_)
            return;
        finished_ = true;
        if (!shot_.empty() && host_->GrabToPng(shot_))
            Report(shot_ + "\n");
        Quit(0);
    }

    int ExitInstance() override {
        host_.reset();
        return 0;
    }

private:
    struct Host : shell::HomeScreen {
        explicit Host(HomeScreenApp& app) : app(app) {}
        void OnClose() override { app.Quit(0); }
        HomeScreenApp& app;
    };
    std::unique_ptr<Host> host_;
    QObject watch_;
    int reported_ = 0;
    std::string shot_;
    bool finished_ = false;
};

} // namespace

int main(int argc, char** argv) {
    // The device root: --device-root=DIR, else VELTRA_DEVICE_ROOT, else the default folder.
    std::string root = files::DefaultDeviceRoot();
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]).rfind("--device-root=", 0) == 0)
            root = argv[i] + 14;
    if (!files::SetDeviceRoot(root)) {
        std::fprintf(stderr, "homescreen: cannot use the device root %s\n", root.c_str());
        return 1;
    }
    HomeScreenApp app;
    return app.Run(argc, argv);
}
