// homescreen: the home-screen host as a program, on a device root, with one item library.
//   homescreen [--device-root=DIR] [--screen=WxH[@DPI]] [--library=NAME] [--item=NAME] [--disabled]
//              [--quit-after=SECONDS] [--screenshot=FILE.png]
// --library defaults to "homelauncher.dll" (libhomelauncher.so beside the program or on the library
// path), --item to "Rudizodiv". With --quit-after the host ends after that many seconds, writing
// the screenshot first when one is asked for.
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
        host_->RunStartupPrograms();
        // Each reload is reported on stdout, for scripts that follow the host.
        QTimer* watch = new QTimer(&watch_);
        QObject::connect(watch, &QTimer::timeout, [this] {
            if (host_ && host_->ReloadCount() != reported_) {
                reported_ = host_->ReloadCount();
                std::printf("homescreen: reloads %d\n", reported_);
                std::fflush(stdout);
            }
        });
        watch->start(100);
        if (options.count("quit-after")) {
            const int ms = static_cast<int>(std::atof(option("quit-after", "8").c_str()) * 1000);
            const std::string shot = option("screenshot", "");
            QTimer::singleShot(ms, [this, shot] {
                if (!shot.empty() && host_->GrabToPng(shot))
                    std::printf("%s\n", shot.c_str());
                Quit(0);
            });
        }
        return true;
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
