/*
 * Checks the single-instance lock, the parsing of the command line and the life cycle of an
 * application. The guard tests run both instances inside one process and turn the event loop by
 * hand to deliver the raise request. The life-cycle test passes one Log to the application,
 * document and frame, which append a word at each stage, and compares the whole sequence for three
 * command lines.
 */
#include "platform/ui/application.h"
#include "platform/ui/single_instance.h"
#include "ui_test_support.h"

#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// The process id keeps parallel runs apart. Within one run the same name gives the same folder,
// and mkdir -p accepts one that exists.
std::string FreshRoot(const char* name) {
    std::string dir = ::testing::TempDir() + "/ui_root_" + name + "_" + std::to_string(getpid());
    std::string cmd = "mkdir -p '" + dir + "'";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    return dir;
}

// Two guards in one process do compete, because flock ties the lock to each separate open of the
// file.
TEST(SingleInstanceGuard, second_instance_on_a_root_raises_the_first_and_ends) {
    std::string root = FreshRoot("one");
    ui::SingleInstanceGuard first(root, "rudizodiv");
    int raised = 0;
    first.SetRaiseHandler([&] { ++raised; });
    ASSERT_TRUE(first.Acquire());
    ui::SingleInstanceGuard second(root, "rudizodiv");
    EXPECT_FALSE(second.Acquire());
    // The request already waits in the socket, but the first guard reads it only while events are
    // processed. The loop stops at the first raise and gives up after 50 rounds.
    for (int i = 0; i < 50 && raised == 0; ++i)
        ui::ProcessEvents(10);
    EXPECT_EQ(raised, 1);

    ui::SingleInstanceGuard elsewhere(FreshRoot("two"), "rudizodiv");
    EXPECT_TRUE(elsewhere.Acquire()); // another device root runs beside it
    EXPECT_NE(ui::SingleInstanceGuard::ServerName(root, "rudizodiv"),
              ui::SingleInstanceGuard::ServerName(FreshRoot("two"), "rudizodiv"));
}

TEST(SingleInstanceGuard, the_root_is_free_again_when_the_first_ends) {
    std::string root = FreshRoot("three");
    {
        ui::SingleInstanceGuard first(root, "rudizodiv");
        ASSERT_TRUE(first.Acquire());
    }
    ui::SingleInstanceGuard next(root, "rudizodiv");
    EXPECT_TRUE(next.Acquire());
}

// The arguments come without the program's name. An option without "=" is still stored under its
// key, and an empty list means a new document.
TEST(ParseCommandLine, file_means_open_and_options_are_kept) {
    ui::CommandLine c = ui::ParseCommandLine({"--screen=640x480", "--device-root=/tmp/d", "job.csv", "--safe"});
    EXPECT_EQ(c.action, ui::CommandLine::Action::Open);
    EXPECT_EQ(c.file, L"job.csv");
    EXPECT_EQ(c.options["screen"], "640x480");
    EXPECT_EQ(c.options["device-root"], "/tmp/d");
    EXPECT_TRUE(c.options.count("safe"));
    EXPECT_EQ(ui::ParseCommandLine({}).action, ui::CommandLine::Action::New);
}

struct Log {
    std::vector<std::string> steps;
};

class LifeDocument : public ui::Document {
public:
    explicit LifeDocument(Log& l) : log(l) {}
    ~LifeDocument() override { log.steps.push_back("document gone"); }
    bool OnNewDocument() override {
        log.steps.push_back("new");
        return ui::Document::OnNewDocument();
    }
    // No file is read: the path alone decides, so "bad.csv" stands for a document that fails to
    // open.
    bool OnOpenDocument(const std::wstring& path) override {
        log.steps.push_back("open");
        return path == L"good.csv";
    }
    Log& log;
};

class LifeFrame : public ui::MainFrame {
public:
    explicit LifeFrame(Log& l) : log(l) {}
    void OnDestroy() override { log.steps.push_back("frame destroyed"); }
    Log& log;
};

class LifeApp : public ui::Application {
public:
    LifeApp(Log& l, ui::CommandLine::Action action) : Application(L"Veltra Field"), log(l), action_(action) {}
    bool InitInstance() override {
        log.steps.push_back("init");
        SetDocumentTemplate(std::make_unique<ui::SingleDocTemplate>(
            164, [this] { return std::make_unique<LifeDocument>(log); },
            [this] { return std::make_unique<LifeFrame>(log); }, [] { return std::make_unique<ui::View>(); }));
        ui::CommandLine c = GetCommandLine();
        // For "bad.csv" this is false and the loop is never entered, yet ExitInstance still runs
        // and its 3 is still what Run returns.
        if (!ProcessShellCommand(c))
            return false;
        // The close is posted, not called, so that it happens inside the running loop and takes
        // the same way out as a user's close.
        GetMainWindow()->ShowNormal();
        // The user closes the main window once the loop runs.
        GetMainWindow()->Post([this] { GetMainWindow()->OnClose(); });
        return true;
    }
    int ExitInstance() override {
        log.steps.push_back("exit");
        return 3;
    }
    Log& log;
    ui::CommandLine::Action action_;
};

TEST(Application, runs_init_the_loop_and_exit_in_order) {
    ui_test::UseSampleResources();
    struct Row {
        std::vector<std::string> args;
        std::vector<std::string> steps;
    } rows[] = {
        {{"prog"}, {"init", "new", "frame destroyed", "document gone", "exit"}},
        {{"prog", "good.csv"}, {"init", "open", "frame destroyed", "document gone", "exit"}},
        // A document that cannot be opened ends the start: the parts made for it go again.
        {{"prog", "bad.csv"}, {"init", "open", "frame destroyed", "document gone", "exit"}},
    };
    for (const Row& r : rows) {
        // Declared before the application so that it outlives it: the document writes its last
        // step from its destructor.
        Log log;
        LifeApp app(log, ui::CommandLine::Action::New);
        std::vector<char*> argv;
        // The pointers lead into the strings of the row, which stay in place for the whole run.
        for (const std::string& a : r.args)
            argv.push_back(const_cast<char*>(a.c_str()));
        EXPECT_EQ(app.Run(static_cast<int>(argv.size()), argv.data()), 3);
        EXPECT_EQ(log.steps, r.steps) << r.args.size();
    }
}

} // namespace
