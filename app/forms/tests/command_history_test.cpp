// The troubleshooting page's command history file: its lines as the page reads them, what is written
// back (never a secret), and the file replaced whole.
#include "app/forms/command_history.h"

#include "platform/files/device_root.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// The first call creates a temporary folder and makes it the device root; later calls return the
// same path. A test has to call this before it loads or saves the history, or the file would be
// looked up under another root.
std::string Root() {
    static const std::string root = [] {
        char pattern[] = "/tmp/veltra-history-XXXXXX";
        const std::string made = ::mkdtemp(pattern);
        files::SetDeviceRoot(made);
        return made;
    }();
    return root;
}

// Reads by the host path in binary mode, so the checks see the exact bytes, CR LF included. A file
// that cannot be opened gives an empty string.
std::string ReadHost(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

TEST(CommandHistory, reads_a_command_a_line_up_to_its_buffer) {
    // 383 characters is the most one command holds. The rest of a longer line becomes the next
    // command, but a line end directly after a full line adds no empty one.
    const std::string full(383, 'A');
    const struct {
        const char* label;
        // The NUL row needs an explicit length, since a plain literal would end at the NUL. Its 27
        // bytes are 10 + 1 + 4 + 2 + 10, which leaves the second command without a line end.
        std::string bytes;
        std::vector<std::wstring> commands;
    } cases[] = {
        {"CR LF lines", "$PZEBQ,MEM\r\n$PZEBQ,ATL\r\n", {L"$PZEBQ,MEM", L"$PZEBQ,ATL"}},
        {"LF only and no end", "$PZEBQ,MEM\n$PZEBQ,ATL", {L"$PZEBQ,MEM", L"$PZEBQ,ATL"}},
        {"blank lines are no commands", "\r\n\r\n$PZEBQ,RID\r\n\n", {L"$PZEBQ,RID"}},
        {"a lone CR inside is dropped", "$PZEBQ\r,MEM\r\n", {L"$PZEBQ,MEM"}},
        {"a NUL ends the text", std::string("$PZEBQ,MEM\0junk\r\n$PZEBQ,ATL\r\n", 27), {L"$PZEBQ,MEM", L"$PZEBQ,ATL"}},
        {"a full line keeps its CR LF apart", full + "\r\nB\r\n", {std::wstring(383, L'A'), L"B"}},
        {"a longer line reads as two", full + "CD\r\n", {std::wstring(383, L'A'), L"CD"}},
        {"ANSI text", "$PZEBS,STI,Mu\xDF\r\n", {L"$PZEBS,STI,Mu\u00DF"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseCommandHistory(c.bytes), c.commands) << c.label;
}

// A field ends at a comma or at the star before a checksum, so PIN*3A counts while SPIN and PINS
// do not.
TEST(CommandHistory, secret_fields_are_told_in_any_case_and_only_as_whole_fields) {
    const struct {
        const wchar_t* command;
        bool secret;
    } cases[] = {
        {L"$PZEBS,MDM,PAR,PIN,1234,PTC,0,PHN,0170", true},
        {L"$PZEBS,NTR,PAR,ADD,caster,PRT,2101,LGN,user,PWD,secret,TYP,0", true},
        {L"$pzebs,mdm,par,ptc,1,apn,web,lgn,u,pwd,p", true},
        {L"$PZEBS,MDM,PAR,PIN*3A", true},
        {L"$PZEBQ,MDM", false},
        {L"$PZEBS,STI,SPIN", false},
        {L"$PZEBS,PINS,1", false},
        {L"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HoldsSecretField(c.command), c.secret) << c.command;
}

TEST(CommandHistory, writes_the_first_200_entries_that_are_neither_empty_nor_secret) {
    std::vector<std::wstring> commands{L"$PZEBQ,MEM", L"", L"$PZEBS,MDM,PAR,PIN,1234,PTC,0", L"$PZEBS,STI,Mu\u00DF"};
    // The sharp s goes out as the single ANSI byte DF, not as UTF-8.
    EXPECT_EQ(FormatCommandHistory(commands), "$PZEBQ,MEM\r\n$PZEBS,STI,Mu\xDF\r\n");

    std::vector<std::wstring> many;
    for (int i = 0; i < 250; ++i)
        many.push_back(L"$PZEBQ,C" + std::to_wstring(i));
    many[10].clear(); // an empty entry still counts among the first 200
    const std::vector<std::wstring> read = ParseCommandHistory(FormatCommandHistory(many));
    // The limit is applied before entries are skipped: entries 0 to 199 are considered and the
    // empty number 10 drops out, leaving 199. Number 200 does not move up to fill the gap, so the
    // last one is C199.
    ASSERT_EQ(read.size(), 199u);
    EXPECT_EQ(read.front(), L"$PZEBQ,C0");
    EXPECT_EQ(read.back(), L"$PZEBQ,C199");
    // A file of 250 lines loads only the first 200.
    many[10] = L"$PZEBQ,C10";
    std::string bytes;
    for (const std::wstring& c : many)
        bytes += std::string(c.begin(), c.end()) + "\r\n";
    // Reading has its own limit of 200, separate from the one on writing.
    EXPECT_EQ(ParseCommandHistory(bytes).size(), 200u);
}

TEST(CommandHistory, the_file_in_the_device_root_is_replaced_whole_or_left_alone) {
    const std::string path = Root() + "/SendCmd.log";
    // Clears whatever holds the name, file or folder, so that the load below meets a missing file.
    std::filesystem::remove_all(path);
    EXPECT_TRUE(LoadCommandHistory().empty()); // a missing file is an empty history

    // The second command carries a PWD field, so saving succeeds but leaves that command out.
    ASSERT_TRUE(SaveCommandHistory({L"$PZEBQ,ATL", L"$PZEBS,NTR,PAR,ADD,h,PRT,1,LGN,u,PWD,p,TYP,0"}));
    EXPECT_EQ(ReadHost(path), "$PZEBQ,ATL\r\n");
    EXPECT_EQ(LoadCommandHistory(), std::vector<std::wstring>{L"$PZEBQ,ATL"});
    // The shorter history must leave nothing of the earlier one behind, which an append would.
    ASSERT_TRUE(SaveCommandHistory({L"$PZEBQ,RID"}));
    EXPECT_EQ(ReadHost(path), "$PZEBQ,RID\r\n");

    // A file that cannot be replaced (a folder holds its name) fails, and nothing else is left behind.
    std::filesystem::remove_all(path);
    // The inner folder keeps the outer one from being empty, so a plain remove or rename cannot
    // clear the name out of the way.
    std::filesystem::create_directories(path + "/x");
    EXPECT_FALSE(SaveCommandHistory({L"$PZEBQ,RID"}));
    EXPECT_TRUE(std::filesystem::is_directory(path));
    int entries = 0;
    // Counts names that begin with SendCmd, so a temporary file named after the history would be
    // found too. The one expected entry is the blocking folder itself.
    for (const auto& entry : std::filesystem::directory_iterator(Root()))
        entries += entry.path().filename().string().rfind("SendCmd", 0) == 0 ? 1 : 0;
    EXPECT_EQ(entries, 1);
    std::filesystem::remove_all(path);
}

} // namespace
