/*
 * These tests take shell operations from splitting a command line, through resolving a device path
 * to a host file, to starting a program, and then cover type names, icons and the setting-change
 * broadcast. The file-based tests share a fixture that builds a small device tree in a temporary
 * root before each test, so expected paths are written relative to that root. Device paths use
 * backslashes and wide characters, while resolved results are host paths in narrow strings. The
 * started program and the broadcast both take effect later, so those two tests run the event loop
 * before checking the outcome.
 */
#include "platform/files/tests/temp_root.h"
#include "platform/shell/file_icons.h"
#include "platform/shell/setting_change.h"
#include "platform/shell/shell_execute.h"
#include "platform/ui/window.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

namespace {

namespace fs = std::filesystem;
using shell::ShellOpen;

// Quotes join text without ending an argument, so a"b c"d becomes the single argument ab cd. An
// empty pair of quotes still yields one empty argument, whereas an empty or blank line yields
// none. A backslash is ordinary text, which keeps device paths intact.
TEST(SplitCommandLine, blanks_separate_and_quotes_group) {
    const std::pair<const wchar_t*, std::vector<std::string>> cases[] = {
        {L"", {}},
        {L"  ", {}},
        {L"-a b", {"-a", "b"}},
        {L"\"two words\" x", {"two words", "x"}},
        {L"a\"b c\"d", {"ab cd"}},
        {L"\"\"", {""}},
        {L"$(rm -rf /) `x` ;|&", {"$(rm", "-rf", "/)", "`x`", ";|&"}}, // nothing is special but blanks and quotes
        {L"\\My Documents\\a.csv", {"\\My", "Documents\\a.csv"}},
    };
    // The failure text is narrowed one character at a time, which works because the lines in the
    // table are plain ASCII.
    for (const auto& [line, args] : cases)
        EXPECT_EQ(shell::SplitCommandLine(line), args) << std::string(line, line + wcslen(line));
}

class ShellOpenTest : public files::testing::TempRoot {
protected:
    void SetUp() override {
        TempRoot::SetUp();
        fs::create_directories(Host("Program Files/Tools"));
        fs::create_directories(Host("My Documents/Jobs"));
        WriteHost("Program Files/Tools/tool", "#!/bin/sh\n");
        // The name tool has no extension, so the file's mode and content are all that mark it as a
        // program.
        fs::permissions(Host("Program Files/Tools/tool"), fs::perms::owner_all);
        // The link carries a name of its own, so a test can tell whether resolving reports the
        // link or its target.
        fs::create_symlink(Host("Program Files/Tools/tool"), Host("Program Files/Tools/Linked.exe"));
        WriteHost("My Documents/notes.txt", "x");
    }
};

// Lookup ignores case but reports the spelling on disk: \program files\tools\linked.exe resolves
// to Program Files/Tools/Linked.exe, the link itself. For fexplore.exe the folder comes from the
// arguments, with or without quotes, and a document given there is not found. Climbing above the
// root with .. is not found either.
TEST_F(ShellOpenTest, programs_documents_and_folders) {
    struct Case {
        const wchar_t* file;
        const wchar_t* arguments;
        bool found;
        ShellOpen::Kind kind;
        const char* host;
        std::vector<std::string> args;
    } cases[] = {
        {L"\\Program Files\\Tools\\tool",
         L"-x \"a b\"",
         true,
         ShellOpen::Kind::Program,
         "Program Files/Tools/tool",
         {"-x", "a b"}},
        {L"\\program files\\tools\\linked.exe",
         L"",
         true,
         ShellOpen::Kind::Program,
         "Program Files/Tools/Linked.exe",
         {}},
        {L"\\My Documents\\notes.txt", L"ignored", true, ShellOpen::Kind::Document, "My Documents/notes.txt", {}},
        {L"\\My Documents\\Jobs", L"", true, ShellOpen::Kind::Folder, "My Documents/Jobs", {}},
        {L"fexplore.exe", L"\\My Documents\\Jobs", true, ShellOpen::Kind::Folder, "My Documents/Jobs", {}},
        {L"\\Windows\\fexplore.exe", L"\"\\My Documents\"", true, ShellOpen::Kind::Folder, "My Documents", {}},
        {L"\\My Documents\\missing.exe", L"", false, ShellOpen::Kind::Document, "", {}},
        {L"\\..\\..\\etc\\passwd", L"", false, ShellOpen::Kind::Document, "", {}},
        {L"fexplore.exe", L"\\My Documents\\notes.txt", false, ShellOpen::Kind::Document, "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file, c.file + wcslen(c.file)));
        ShellOpen open;
        // A wrong result ends the test here, because the fields of open are only worth comparing
        // after the expected outcome.
        ASSERT_EQ(shell::ResolveShellOpen(c.file, c.arguments, open), c.found);
        // For rows that expect no match, the kind, host and args columns are fillers and are not
        // compared.
        if (!c.found)
            continue;
        EXPECT_EQ(open.kind, c.kind);
        EXPECT_EQ(open.hostPath, Host(c.host));
        EXPECT_EQ(open.arguments, c.args);
    }
}

TEST_F(ShellOpenTest, a_program_really_starts_with_the_device_root_in_its_environment) {
    // The script writes the root it sees in its environment and its first argument to out.txt
    // under that root. One file therefore proves that the variable was passed and that the quoted
    // "one arg" arrived as a single argument without its quotes.
    WriteHost("Program Files/Tools/envdump",
              "#!/bin/sh\necho \"$VELTRA_DEVICE_ROOT|$1\" > \"$VELTRA_DEVICE_ROOT/out.txt\"\n");
    fs::permissions(Host("Program Files/Tools/envdump"), fs::perms::owner_all);
    ASSERT_TRUE(shell::ShellExecute(L"\\Program Files\\Tools\\envdump", L"\"one arg\""));
    // The program runs on its own after ShellExecute returns, so the test polls for its output.
    // The deadline keeps a script that writes nothing from hanging the run.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!fs::exists(Host("out.txt")) && std::chrono::steady_clock::now() < deadline)
        ui::ProcessEvents(20);
    shell::ReapStartedPrograms();
    EXPECT_EQ(ReadHost("out.txt"), Root() + "|one arg\n");
    EXPECT_FALSE(shell::ShellExecute(L"\\My Documents\\missing.exe", L""));
}

TEST_F(ShellOpenTest, file_kinds_and_type_names) {
    // The paths under \x do not exist in the fixture, so their types come from the name alone.
    // Case is ignored, as site.MAP shows; an unlisted extension is shown in capitals, as in BIN
    // File; and a name without one is just File. Jobs and tool have no extension either, but they
    // exist in the tree and get their types from what is there.
    const std::pair<const wchar_t*, const wchar_t*> cases[] = {
        {L"\\My Documents\\Jobs", L"File Folder"},
        {L"\\Program Files\\Tools\\tool", L"Application"},
        {L"\\x\\setup.exe", L"Application"},
        {L"\\x\\job.csv", L"Survey File"},
        {L"\\x\\site.MAP", L"Map File"},
        {L"\\x\\roads.shp", L"Layer File"},
        {L"\\x\\photo.jpg", L"Picture"},
        {L"\\x\\memo.wav", L"Sound"},
        {L"\\My Documents\\notes.txt", L"Text Document"},
        {L"\\x\\data.bin", L"BIN File"},
        {L"\\x\\README", L"File"},
    };
    for (auto [path, type] : cases)
        EXPECT_EQ(shell::FileTypeName(path), type);
    // The loop counts through the enumerators, so it relies on them being contiguous from zero
    // with Other as the last. A kind added after Other would go untested.
    for (int kind = 0; kind <= static_cast<int>(shell::FileKind::Other); ++kind) {
        const gdi::Bitmap icon = shell::FileKindIcon(static_cast<shell::FileKind>(kind), 32);
        EXPECT_EQ(icon.Width(), 32);
        EXPECT_NE(icon.GetPixel(16, 16), gdi::Rgb(255, 0, 255)) << kind; // something is drawn in the middle
    }
}

TEST(SettingChange, the_broadcast_arrives_from_the_event_loop) {
    struct Listener : ui::Window {
        std::vector<int> flags;
        void OnSettingChange(int flag, const std::wstring&) override { flags.push_back(flag); }
    } window;
    window.Create(nullptr, ui::Rect{0, 0, 10, 10});
    shell::BroadcastSettingChange(shell::kHomeScreenReload);
    // The broadcast is only queued at this point; a direct call to the window would already have
    // recorded the flag.
    EXPECT_TRUE(window.flags.empty());
    ui::ProcessEvents();
    EXPECT_EQ(window.flags, std::vector<int>{shell::kHomeScreenReload});
}

} // namespace
