/*
 * Builds a small program whose view, document, frame and application each register command
 * handlers, then checks who answers a command and how update handlers shape soft keys and menus.
 * Handlers write into a shared Trail, so a test reads there which object acted. The later tests
 * replace modal input with hooks: a recorder answers message boxes, and scoped hooks pick menu
 * items or press dialog buttons, so nothing waits for a user.
 */
#include "platform/ui/application.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_box.h"
#include "platform/ui/modal_hooks.h"
#include "ui_test_support.h"

#include <gtest/gtest.h>

namespace {

struct Trail {
    std::vector<std::string> calls;
};

class TestDocument : public ui::Document {
public:
    // Command 100 is also registered by the view and the application, so it shows who comes first;
    // 101 is the document's alone.
    explicit TestDocument(Trail& t) {
        OnCommand(100, [&t] { t.calls.push_back("document 100"); });
        OnCommand(101, [&t] { t.calls.push_back("document 101"); });
        OnCommand(32788, [&t] { t.calls.push_back("log"); });
        // The text is set only while logging. Otherwise the key falls back to its own text, which
        // is why "Log" returns after "Stop".
        OnUpdateCommand(32788, [this](ui::CommandState& s) {
            s.Enable(canLog);
            if (logging)
                s.SetText(L"Stop");
        });
        // The handler does nothing but has to exist: a command that nobody handles is shown
        // disabled, as 32821 is.
        OnCommand(32822, [] {});
        OnUpdateCommand(32822, [this](ui::CommandState& s) { s.SetCheck(paused ? 1 : 0); });
    }
    bool canLog = true, logging = false, paused = false;
};

class TestView : public ui::View {
public:
    explicit TestView(Trail& t) {
        OnCommand(100, [&t] { t.calls.push_back("view 100"); });
    }
};

class TestFrame : public ui::MainFrame {
public:
    explicit TestFrame(Trail& t) {
        OnCommand(102, [&t] { t.calls.push_back("frame 102"); });
    }
};

class TestApp : public ui::Application {
public:
    explicit TestApp(Trail& t) : Application(L"Veltra Field") {
        OnCommand(100, [&t] { t.calls.push_back("app 100"); });
        OnCommand(103, [&t] { t.calls.push_back("app 103"); });
        OnCommand(57665, [&t] { t.calls.push_back("exit"); });
    }
};

struct Program {
    // The trail stands before the application because members are built in this order and the
    // application's handlers keep a reference to it.
    Trail trail;
    TestApp app{trail};
    Program() {
        ui_test::UseSampleResources();
        app.SetDocumentTemplate(std::make_unique<ui::SingleDocTemplate>(
            164, [this] { return std::make_unique<TestDocument>(trail); },
            [this] { return std::make_unique<TestFrame>(trail); },
            [this] { return std::make_unique<TestView>(trail); }));
        // The default command line makes the document, frame and view; Frame() and Doc() can be
        // used only after this.
        EXPECT_TRUE(app.ProcessShellCommand(ui::CommandLine{}));
    }
    ui::MainFrame& Frame() { return *app.GetMainWindow(); }
    // The cast holds because the template's factory above makes a TestDocument.
    TestDocument& Doc() { return *static_cast<TestDocument*>(app.GetDocumentTemplate()->GetDocument()); }
};

// Row 100 has three candidates and must reach the view alone. Rows 101 to 103 each fall one level
// further, and 104 has no handler, so routing reports false and the trail stays empty.
TEST(CommandRouting, view_then_document_then_frame_then_application) {
    Program p;
    struct Row {
        int id;
        bool handled;
        const char* by;
    } rows[] = {{100, true, "view 100"},
                {101, true, "document 101"},
                {102, true, "frame 102"},
                {103, true, "app 103"},
                {104, false, ""}};
    for (const Row& r : rows) {
        p.trail.calls.clear();
        EXPECT_EQ(p.Frame().RouteCommand(r.id), r.handled) << r.id;
        EXPECT_EQ(p.trail.calls, r.handled ? std::vector<std::string>{r.by} : std::vector<std::string>{});
    }
}

TEST(CommandRouting, update_handlers_enable_check_and_rename_soft_keys_and_menu_items) {
    Program p;
    ui::SoftKeyBar& keys = p.Frame().SoftKeys();
    EXPECT_EQ(keys.KeyText(ui::SoftKey::Left), L"Log");
    EXPECT_TRUE(keys.KeyEnabled(ui::SoftKey::Left));
    p.Doc().logging = true;
    // Changing the document's flag does not touch the key; the update handlers are asked again in
    // this call.
    p.Frame().UpdateCommandUI();
    EXPECT_EQ(keys.KeyText(ui::SoftKey::Left), L"Stop");
    p.Doc().logging = false;
    p.Doc().canLog = false;
    p.Frame().UpdateCommandUI();
    EXPECT_EQ(keys.KeyText(ui::SoftKey::Left), L"Log");
    EXPECT_FALSE(keys.KeyEnabled(ui::SoftKey::Left));
    p.trail.calls.clear();
    keys.Press(ui::SoftKey::Left);
    EXPECT_TRUE(p.trail.calls.empty()); // a disabled key does nothing

    const ui::MenuItem* menu = keys.KeyMenu(ui::SoftKey::Right);
    ASSERT_NE(menu, nullptr);
    p.Doc().paused = true;
    // The item's state is asked for at this moment, so the new paused flag shows without a call to
    // UpdateCommandUI.
    ui::MenuItemState pause = ui::QueryMenuItem(p.Frame(), menu->items[1]);
    EXPECT_TRUE(pause.enabled);
    EXPECT_EQ(pause.checked, 1);
    // Stop (32821) has no handler anywhere: shown disabled, and choosing it does nothing.
    EXPECT_FALSE(ui::QueryMenuItem(p.Frame(), menu->items[0]).enabled);
    // False here means that the command was not carried out, and the trail stays empty until 57665
    // is chosen.
    EXPECT_FALSE(keys.ChooseFromMenu(ui::SoftKey::Right, 32821));
    EXPECT_TRUE(keys.ChooseFromMenu(ui::SoftKey::Right, 57665));
    EXPECT_EQ(p.trail.calls, std::vector<std::string>{"exit"});

    // The hook answers in place of a shown menu. The trail was not cleared, so the second "exit"
    // brings its size to 2.
    ui::ScopedMenuHook pick([](const ui::MenuItem&) { return 57665; });
    keys.Press(ui::SoftKey::Right);
    EXPECT_EQ(p.trail.calls.size(), 2u);
}

TEST(CommandRouting, posted_commands_run_after_the_current_event) {
    Program p;
    // Posting only queues the command, so the trail is still empty until events are processed.
    ui::PostCommand(p.Frame(), 101);
    EXPECT_TRUE(p.trail.calls.empty());
    ui::ProcessEvents();
    EXPECT_EQ(p.trail.calls, std::vector<std::string>{"document 101"});
}

// A recorder made without an answer gives the default button: MbYesNo alone gives Yes, and with
// MbDefButton2 it gives No. A recorder made with IdNo answers No even where Yes is the default.
TEST(MessageBox, the_hook_answers_and_zero_means_the_default_button) {
    struct Row {
        unsigned flags;
        int answer;
    } rows[] = {
        {ui::MbOk, ui::IdOk},
        {ui::MbYesNo | ui::MbIconQuestion, ui::IdYes},
        {ui::MbYesNo | ui::MbDefButton2, ui::IdNo},
        {ui::MbYesNoCancel | ui::MbDefButton3, ui::IdCancel},
        {ui::MbRetryCancel, ui::IdRetry},
        {ui::MbOkCancel | ui::MbDefButton2, ui::IdCancel},
    };
    ui_test::UseSampleResources();
    ui::SetMessageBoxCaption(L"Veltra Field");
    for (const Row& r : rows) {
        // A new recorder for each row starts with no calls, so exactly one must be found after the
        // box.
        ui::MessageBoxRecorder boxes;
        EXPECT_EQ(ui::MessageBoxById(975, r.flags), r.answer) << r.flags;
        ASSERT_EQ(boxes.Calls().size(), 1u);
        EXPECT_EQ(boxes.Calls()[0].text, L"Disconnect data link?");
        EXPECT_EQ(boxes.Calls()[0].caption, L"Veltra Field");
    }
    ui::MessageBoxRecorder no(ui::IdNo);
    EXPECT_EQ(ui::MessageBox(L"Stop logging?", ui::MbYesNo), ui::IdNo);
}

// The outer hook notes 1 and presses button 1, whose handler opens the inner dialog. The inner
// hook notes 2 and cancels, DoModal hands back IdCancel as the third entry, and only then does the
// handler end the outer dialog with IdOk.
TEST(ModalHook, nested_runs_reach_the_innermost_hook) {
    ui_test::UseSampleResources();
    ui::Dialog outer(285);
    std::vector<int> order;
    outer.OnNotify(1, ui::Notify::Clicked, [&] {
        ui::Dialog inner(300);
        // This hook lives only as long as the handler's scope, and while it lives it takes
        // precedence over the outer one.
        ui::ScopedModalHook innerHook([&](ui::Dialog& d) {
            order.push_back(2);
            d.PressButton(ui::IdCancel);
        });
        order.push_back(inner.DoModal());
        outer.EndDialog(ui::IdOk);
    });
    ui::ScopedModalHook hook([&](ui::Dialog& d) {
        order.push_back(1);
        d.PressButton(1);
    });
    EXPECT_EQ(outer.DoModal(), ui::IdOk);
    EXPECT_EQ(order, (std::vector<int>{1, 2, ui::IdCancel}));
}

} // namespace
