// The launcher panel in its host, driven as a user drives it on the X window system: clicks and keys
// on the shown widgets (the panel's gear and icons, the options' buttons, the sheet's tabs, edits
// and check boxes). On a fresh device root the user adds the program as an item, sees its icon,
// starts it from the icon, renames a group and hides another, and all of it is there after the host
// starts again.
#include "launcher/tests/first_icon_pixels.h"
#include "platform/files/tests/temp_root.h"
#include "platform/registry/registry.h"
#include "platform/shell/home_screen.h"
#include "platform/text/utf16.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_target.h"
#include "platform/ui/modal_hooks.h"
#include "platform/ui/qt_private.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QTabBar>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

namespace fs = std::filesystem;

namespace {

QWidget* Widget(const ui::Window* w) {
    return ui::detail::WidgetOf(w);
}

template <class T> std::vector<T*> Shown(QWidget* form) {
    std::vector<T*> found;
    for (T* w : form->findChildren<T*>())
        if (w->isVisible() && w->window() == form->window())
            found.push_back(w);
    std::sort(found.begin(), found.end(),
              [](T* a, T* b) { return a->mapToGlobal(QPoint()).y() < b->mapToGlobal(QPoint()).y(); });
    return found;
}

void ClickButton(QWidget* form, const QString& text) {
    for (QAbstractButton* b : Shown<QAbstractButton>(form))
        if (b->text().remove('&').compare(text, Qt::CaseInsensitive) == 0) {
            QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
            return;
        }
    ADD_FAILURE() << "no button " << text.toStdString();
}

void Type(QLineEdit* edit, const QString& text) {
    QTest::mouseClick(edit, Qt::LeftButton, {}, edit->rect().center());
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
}

// A click where a user's would land: on the widget at that place of the screen.
void ClickAt(QWidget* w, QPoint at) {
    const QPoint global = w->mapToGlobal(at);
    QWidget* target = QApplication::widgetAt(global);
    ASSERT_NE(target, nullptr);
    QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFromGlobal(global));
}

// Runs the event loop until `done`, with one generous deadline that reports a hang.
bool Until(const std::function<bool()>& done) {
    for (int waited = 0; waited < 30000; waited += 50) {
        if (done())
            return true;
        ui::ProcessEvents(50);
    }
    return done();
}

using launcher::testing::FirstIconPixels;

class PanelWalk : public files::testing::TempRoot {
protected:
    void SetUp() override {
        TempRoot::SetUp();
        registry::UnloadHives();
        // The program as run.sh installs it: its file (here a script that says it ran), and its icon
        // module beside it; the panel plug-in in the program folder.
        const std::string folder = Host("Program Files/Veltra Field");
        fs::create_directories(folder);
        std::ofstream(folder + "/Rudizodiv.exe") << "#!/bin/sh\necho ran > '" << Host("My Documents/ran.txt") << "'\n";
        fs::permissions(folder + "/Rudizodiv.exe", fs::perms::owner_all);
        fs::copy_file(VELTRA_PROGRAM_ICON, folder + "/veltra.png");
        std::ofstream(folder + "/Rudizodiv.vrc") << "ICON 183 \"veltra.png\"\n";
        fs::create_symlink(VELTRA_LAUNCHER_PLUGIN, folder + "/libhomelauncher.so");
    }
    void TearDown() override {
        host_.reset();
        registry::UnloadHives();
        TempRoot::TearDown();
    }
    void StartHost() {
        host_.reset();
        registry::UnloadHives();
        host_ = std::make_unique<shell::HomeScreen>();
        ASSERT_TRUE(host_->CreateHost());
        ASSERT_TRUE(host_->LoadItem(L"homelauncher.dll", L"Rudizodiv", true));
        Widget(host_.get())->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Widget(host_.get())));
        ui::ProcessEvents();
    }
    QWidget* Panel() { return Widget(host_->ItemWindow()); }
    void Shot(const std::string& name) {
        host_->GrabToPng(std::string(VELTRA_BINARY_ROOT) + "/launcher_walk_" + name + ".png");
    }
    // Waits, with one generous deadline, for the panel's first icon to differ from `before`.
    bool IconDrawn(const std::vector<gdi::ColorRef>& before) {
        return Until([&] { return FirstIconPixels(host_->Grab()) != before; });
    }
    // The options window while it is shown.
    static QWidget* OptionsWindow() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->windowTitle() == "Options")
                return w;
        return nullptr;
    }
    // A tap on the gear, and the options window it opens from the event loop.
    QWidget* OpenOptions() {
        ClickAt(Panel(), QPoint(8, 8));
        return Until([] { return OptionsWindow() != nullptr; }) ? OptionsWindow() : nullptr;
    }
    std::unique_ptr<shell::HomeScreen> host_;
};

TEST_F(PanelWalk, add_the_program_start_it_from_its_icon_rename_groups_and_restart) {
    StartHost();
    Shot("fresh");
    const auto empty = FirstIconPixels(host_->Grab());

    // The gear opens the options (a window of its own); Add, the item editor: name and path typed,
    // OK, OK.
    std::vector<std::wstring> seen;
    {
        ui::ScopedModalHook hook([&](ui::Dialog& d) {
            seen.push_back(d.GetText());
            QWidget* form = Widget(&d);
            const auto edits = Shown<QLineEdit>(form);
            ASSERT_GE(edits.size(), 2u);
            Type(edits[0], "Veltra");
            Type(edits[1], "\\Program Files\\Veltra Field\\Rudizodiv.exe");
            ClickButton(form, "OK");
        });
        QWidget* options = OpenOptions();
        ASSERT_NE(options, nullptr) << "the gear opens the options";
        ClickButton(options, "Add");
        ClickButton(options, "OK");
        ASSERT_TRUE(Until([&] { return !OptionsWindow(); }));
    }
    EXPECT_EQ(seen, std::vector<std::wstring>{L"File"});
    ui::ProcessEvents(); // the reload the options' OK broadcast
    ASSERT_TRUE(IconDrawn(empty)) << "the program's icon is shown";
    Shot("with_icon");

    // The icon starts the program.
    ClickAt(Panel(), QPoint(10, 30));
    EXPECT_TRUE(Until([&] { return fs::exists(Host("My Documents/ran.txt")); }))
        << "a tap on the icon starts the program";

    // Options, its sheet's Main page: the first group renamed, the fourth hidden.
    seen.clear();
    {
        ui::ScopedModalHook hook([&](ui::Dialog& d) {
            seen.push_back(d.GetText());
            QWidget* form = Widget(&d);
            auto tabs = Shown<QTabBar>(form);
            ASSERT_FALSE(tabs.empty());
            QTabBar* bar = tabs.back();
            int main = -1;
            for (int i = 0; i < bar->count(); ++i)
                if (bar->tabText(i) == "Main")
                    main = i;
            ASSERT_GE(main, 0);
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(main).center());
            ui::ProcessEvents();
            const auto names = Shown<QLineEdit>(form);
            const auto checks = Shown<QCheckBox>(form);
            ASSERT_EQ(names.size(), 8u);
            ASSERT_EQ(checks.size(), 8u);
            EXPECT_EQ(names[0]->text(), "Main");
            Type(names[0], "Survey");
            QTest::mouseClick(checks[3], Qt::LeftButton, {}, checks[3]->rect().center());
            d.GrabToPng(std::string(VELTRA_BINARY_ROOT) + "/launcher_walk_groups.png");
            ClickButton(form, "ok");
        });
        QWidget* options = OpenOptions();
        ASSERT_NE(options, nullptr);
        ClickButton(options, "Options");
        ClickButton(options, "OK");
        ASSERT_TRUE(Until([&] { return !OptionsWindow(); }));
    }
    ASSERT_EQ(seen.size(), 1u);
    ui::ProcessEvents();
    Shot("renamed");

    // The host starts again: the item, its icon and the groups are as the user left them.
    StartHost();
    ASSERT_TRUE(IconDrawn(empty)) << "the icon is back after the restart";
    Shot("restarted");
    // The settings file's lines (the test carries no copy of the plug-in's reader).
    std::ifstream in(Host("Windows/Rudizodiv.dat"), std::ios::binary);
    const std::wstring file = text::Utf16LeToWide(std::string(std::istreambuf_iterator<char>(in), {}));
    EXPECT_NE(file.find(L"\r\nSurvey\r\n1\r\n"), std::wstring::npos) << "the renamed group, shown";
    EXPECT_NE(file.find(L"\r\nWeb\r\n0\r\n"), std::wstring::npos) << "the fourth group, hidden";
    EXPECT_NE(file.find(L"\r\n1\r\nVeltra\r\n\\Program Files\\Veltra Field\\Rudizodiv.exe\r\n"), std::wstring::npos);
}

} // namespace
