// The four link lists on real files in a fresh device root, with the data-protection key in a
// folder of the test's own (XDG_CONFIG_HOME).
#include "app/config/link_lists/modem_data_list.h"
#include "app/config/link_lists/server_data_list.h"
#include "platform/files/device_root.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

namespace {

// Checks the NTRIP, Dip, GSM and GPRS lists against real files, both through the lists and through
// the raw bytes on disk. The fixture gives each test its own device root and key folder; a test
// then writes bytes or fills a list, and reads the result back with a fresh list or with Read. The
// server lists move data when Load and Save are called. The modem lists have their entries as soon
// as they are constructed and write back without a Save call, and one owner holds the file at a
// time, so the scopes and lifetimes in their tests matter.
std::string MakeTempFolder(const char* name) {
    std::string pattern = (std::filesystem::temp_directory_path() / (std::string(name) + "-XXXXXX")).string();
    // mkdtemp replaces the X characters in the string's own buffer, so pattern is the finished
    // path afterwards. ASSERT_NE can't stand here, because it returns without a value.
    EXPECT_NE(mkdtemp(pattern.data()), nullptr);
    return pattern;
}

class LinkLists : public testing::Test {
protected:
    void SetUp() override {
        m_root = MakeTempFolder("veltra-links");
        m_keys = MakeTempFolder("veltra-keys");
        ASSERT_TRUE(files::SetDeviceRoot(m_root));
        // A subfolder, so that a test can switch to a sibling folder and play another user;
        // TearDown removes both with m_keys.
        UseKeyFolder(m_keys + "/first");
    }
    void TearDown() override {
        std::filesystem::remove_all(m_root);
        std::filesystem::remove_all(m_keys);
    }
    static void UseKeyFolder(const std::string& folder) {
        std::filesystem::create_directories(folder);
        setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
    }
    void Write(const std::string& name, const std::string& bytes) const {
        // The stream is a temporary that closes at the end of the statement, so a Load on the next
        // line sees all the bytes. Binary mode keeps CR and LF exactly as given.
        std::ofstream(m_root + "/" + name, std::ios::binary) << bytes;
    }
    std::string Read(const std::string& name) const {
        // A file that does not open reads as an empty string.
        std::ifstream in(m_root + "/" + name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // Runs `write` in a child process whose files may not grow beyond `limit` bytes; its exit code.
    static int InChildWithFileLimit(rlim_t limit, const std::function<bool()>& write) {
        // The limit is set in a child because a lowered hard limit can't normally be raised again
        // and would hold for the rest of the test run.
        const pid_t pid = fork();
        if (pid == 0) {
            // By default this signal kills the process; ignored, it lets the write fail with an
            // error that the list has to handle.
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit r{limit, limit};
            setrlimit(RLIMIT_FSIZE, &r);
            // _exit leaves at once, without running the exit handlers or the fixture's TearDown,
            // which belong to the parent. Success gives 0, failure 1.
            _exit(write() ? 0 : 1);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        // A child killed by a signal gives -1, which can't be mistaken for a save that reported
        // failure.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string m_root, m_keys;
};

// The longest values, in characters that take three bytes of UTF-8 ("\x80" is the euro sign).
std::string Longest(size_t width, char first) {
    // One place is left for the terminator: a width of 32 gives 31 characters. The width must be
    // at least 2, since the first character is overwritten.
    std::string text(width - 1, '\x80');
    text[0] = first;
    return text;
}

// Login and mount point are the same for every caster, so entries differ in name, host, port and
// password. The texts are copied without a length check and must fit their fields.
NtripData Caster(const char* name, const char* host, int port, const char* password) {
    NtripData d;
    std::strcpy(d.name, name);
    std::strcpy(d.host, host);
    d.port = port;
    std::strcpy(d.login, "user");
    std::strcpy(d.password, password);
    std::strcpy(d.mountPoint, "MOUNT");
    return d;
}

// Field by field: the records have padding.
bool Same(const DipData& a, const DipData& b) {
    return std::strcmp(a.name, b.name) == 0 && std::strcmp(a.host, b.host) == 0 && a.port == b.port;
}
bool Same(const NtripData& a, const NtripData& b) {
    return std::strcmp(a.name, b.name) == 0 && std::strcmp(a.host, b.host) == 0 && a.port == b.port &&
           std::strcmp(a.login, b.login) == 0 && std::strcmp(a.password, b.password) == 0 &&
           std::strcmp(a.mountPoint, b.mountPoint) == 0;
}

TEST_F(LinkLists, server_rows_and_headers_are_read_as_the_lists_always_were) {
    // A file that starts with the header and a version digit has one entry per line; the others
    // are read as columns, hosts on the first line and ports on the second. That is why "a;b"
    // alone fails, having no port line, while an empty file loads as an empty list.
    const struct {
        const char* file;
        int count;
        bool loaded;
    } cases[] = {
        {"Dip data. Version 1\r\nOffice;hostA;2101\r\n", 1, true},
        {"Dip data. Version 1\r\nOffice;hostA;2101\n", 0, true},             // no CR: skipped
        {"Dip data. Version 7\r\nOffice;hostA;2101\r\nbroken\r\n", 1, true}, // any version digit
        {"Dip data. Version", 0, false},                                    // the older layout, unended
        {"a;b\n2101;2102", 2, true},
        {"a;b", 0, false},
        {";;\n1;2", 0, false}, // no host gives no entry
        {"", 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        Write("dip_data.txt", c.file);
        DipDataList list;
        EXPECT_EQ(list.Load(), c.loaded);
        EXPECT_EQ(list.GetCount(), c.count);
    }
    Write("dip_data.txt", "Dip data. Version 1\r\nOffice;hostA;2101\r\n");
    DipDataList current;
    ASSERT_TRUE(current.Load());
    EXPECT_STREQ(current.GetAt(0).name, "Office");
    EXPECT_STREQ(current.GetAt(0).host, "hostA");
    EXPECT_EQ(current.GetAt(0).port, 2101);
    // The empty host is passed over without using up a port: a gets 2101, b gets 2102, and 2103 is
    // left over. This layout has no names, so the host serves as the name too.
    Write("dip_data.txt", "a;;b\r\n2101;2102;2103\r\n");
    DipDataList older;
    ASSERT_TRUE(older.Load());
    ASSERT_EQ(older.GetCount(), 2);
    EXPECT_STREQ(older.GetAt(1).name, "b");
    EXPECT_STREQ(older.GetAt(1).host, "b");
    EXPECT_EQ(older.GetAt(0).port, 2101);
    EXPECT_EQ(older.GetAt(1).port, 2102) << "ports go to entries, not to fields";
    DipDataList missing;
    // Unlike the empty file above, a missing one makes Load return false.
    std::filesystem::remove(m_root + "/dip_data.txt");
    EXPECT_FALSE(missing.Load());
    EXPECT_EQ(missing.GetCount(), 0);
}

TEST_F(LinkLists, ntrip_rows_and_the_older_column_layout) {
    // The first row has five separators, the second only four.
    Write("ntrip_data.txt", "Ntrip data. Version 1\r\nHome;caster.example;2101;me;secret;RTCM3 MOUNT\r\n"
                            "Short;h;1;a;b\r\n");
    NtripDataList list;
    ASSERT_TRUE(list.Load());
    ASSERT_EQ(list.GetCount(), 1) << "a row without its fifth separator is skipped";
    const NtripData& d = list.GetAt(0);
    EXPECT_STREQ(d.name, "Home");
    EXPECT_STREQ(d.host, "caster.example");
    EXPECT_EQ(d.port, 2101);
    EXPECT_STREQ(d.login, "me");
    EXPECT_STREQ(d.password, "secret") << "a clear password of an earlier version stands";
    EXPECT_STREQ(d.mountPoint, "RTCM3 MOUNT");

    // The older layout has five lines: hosts, ports, logins, passwords and mount points. A line
    // with too few fields leaves the rest at 0 or empty, as with the third port and login. Loading
    // into the used list also shows that Load replaces the entries: the count is 3, not 4.
    Write("ntrip_data.txt", "h1;;h3\r\n2101;99999999999\r\nu1\r\np1;p2;p3\r\nm1;m2;m3");
    ASSERT_TRUE(list.Load());
    ASSERT_EQ(list.GetCount(), 3) << "every host field, an empty one too, makes an entry";
    EXPECT_STREQ(list.GetAt(1).name, "");
    EXPECT_EQ(list.GetAt(1).port, 2147483647) << "held to the int32 range";
    EXPECT_EQ(list.GetAt(2).port, 0);
    EXPECT_STREQ(list.GetAt(2).login, "");
    EXPECT_STREQ(list.GetAt(2).password, "p3");
    EXPECT_STREQ(list.GetAt(2).mountPoint, "m3");
    // Three of the five lines are not enough; the failed Load also drops the three entries read
    // before.
    Write("ntrip_data.txt", "h1\n2101\nu1");
    EXPECT_FALSE(list.Load());
    EXPECT_EQ(list.GetCount(), 0);
}

TEST_F(LinkLists, server_entries_are_added_replaced_removed_and_found) {
    NtripDataList list;
    // Each entry goes in at the top, so after c0 to c100 the order is c100 down to c1, and c0 is
    // gone.
    for (int i = 0; i < 101; ++i)
        list.AddEntry(true, Caster(("c" + std::to_string(i)).c_str(), "h", i, "p"));
    ASSERT_EQ(list.GetCount(), 100);
    EXPECT_STREQ(list.GetAt(0).name, "c100") << "the new entry is at the top";
    EXPECT_STREQ(list.GetAt(99).name, "c1") << "the entry saved longest ago fell off";
    list.AddEntry(false, Caster("tail", "h", 7, "p"));
    EXPECT_STREQ(list.GetAt(0).name, "c99") << "appending past 100 drops the first";
    EXPECT_STREQ(list.GetAt(99).name, "tail");

    std::string name;
    // The list now runs from c99 at index 0, so c50 is at 99 - 50 = 49. The name takes no part in
    // the match; the stored one is handed back.
    EXPECT_EQ(list.Find(Caster("other name", "h", 50, "p"), &name), 49);
    EXPECT_EQ(name, "c50");
    EXPECT_EQ(list.Find(Caster("c50", "H", 50, "p")), -1) << "hosts compare case-sensitively";
    EXPECT_EQ(list.Find(Caster("c50", "h", 50, "P")), -1);
    list.ReplaceAt(0, Caster("first", "x", 1, "p"));
    // Takes an index and a count: entries 1 to 98 go, leaving the replaced first entry and the
    // tail at 99.
    list.RemoveAt(1, 98);
    ASSERT_EQ(list.GetCount(), 2);
    EXPECT_STREQ(list.GetAt(0).name, "first");
    EXPECT_STREQ(list.GetAt(1).name, "tail");
}

TEST_F(LinkLists, full_server_lists_keep_every_value_and_no_plain_password) {
    NtripDataList ntrip;
    DipDataList dip;
    for (int i = 0; i < 100; ++i) {
        NtripData d;
        std::strcpy(d.name, Longest(sizeof d.name, 'n').c_str());
        std::strcpy(d.host, Longest(sizeof d.host, 'h').c_str());
        // Eleven characters with the sign, as long as an int32 gets in decimal, and different for
        // every entry, so a mix-up of rows would show.
        d.port = -2147483647 + i;
        std::strcpy(d.login, Longest(sizeof d.login, 'l').c_str());
        std::strcpy(d.password, Longest(sizeof d.password, static_cast<char>('A' + i % 26)).c_str());
        std::strcpy(d.mountPoint, Longest(sizeof d.mountPoint, 'm').c_str());
        ntrip.AddEntry(false, d);
        DipData s;
        std::strcpy(s.name, Longest(sizeof s.name, 'n').c_str());
        std::strcpy(s.host, Longest(sizeof s.host, 'h').c_str());
        s.port = i;
        dip.AddEntry(false, s);
    }
    ASSERT_TRUE(ntrip.Save());
    ASSERT_TRUE(dip.Save());
    NtripDataList ntripBack;
    DipDataList dipBack;
    ASSERT_TRUE(ntripBack.Load());
    ASSERT_TRUE(dipBack.Load());
    ASSERT_EQ(ntripBack.GetCount(), 100);
    ASSERT_EQ(dipBack.GetCount(), 100);
    for (int i = 0; i < 100; ++i) {
        EXPECT_TRUE(Same(ntripBack.GetAt(i), ntrip.GetAt(i))) << i;
        EXPECT_TRUE(Same(dipBack.GetAt(i), dip.GetAt(i))) << i;
    }
    const std::string bytes = Read("ntrip_data.txt");
    EXPECT_EQ(bytes.find(ntrip.GetAt(0).password), std::string::npos) << "a password lies in the clear";
    // Searching backwards from position 0 can match only at the very start of the file.
    EXPECT_EQ(bytes.rfind("Ntrip data. Version 1\r\n", 0), 0u);

    // The same file is now read with a key from another folder. Only the password depends on the
    // key, so the row still loads and the login survives.
    UseKeyFolder(m_keys + "/another user");
    NtripDataList stranger;
    ASSERT_TRUE(stranger.Load());
    ASSERT_EQ(stranger.GetCount(), 100);
    EXPECT_STREQ(stranger.GetAt(0).password, "") << "a password that does not unprotect reads as empty";
    EXPECT_STREQ(stranger.GetAt(0).login, ntrip.GetAt(0).login);
}

TEST_F(LinkLists, a_clear_password_is_written_protected_at_the_next_save) {
    Write("ntrip_data.txt", "Ntrip data. Version 1\r\nHome;h;2101;me;plain-secret;M\r\n");
    NtripDataList list;
    ASSERT_TRUE(list.Load());
    ASSERT_TRUE(list.Save());
    EXPECT_EQ(Read("ntrip_data.txt").find("plain-secret"), std::string::npos);
    // Same key folder as the save, so the protected password comes back as it was.
    ASSERT_TRUE(list.Load());
    EXPECT_STREQ(list.GetAt(0).password, "plain-secret");
}

TEST_F(LinkLists, a_failed_write_leaves_the_old_list_whole) {
    Write("ntrip_data.txt", "Ntrip data. Version 1\r\nOld;h;1;u;p;m\r\n");
    const std::string before = Read("ntrip_data.txt");
    // The old file is 38 bytes and fits the limit, but 21 rows do not. Writing straight over the
    // old file would therefore lose it, and the comparison below would fail.
    const int saved = InChildWithFileLimit(64, [] {
        NtripDataList list;
        list.Load();
        for (int i = 0; i < 20; ++i)
            list.AddEntry(true, Caster("new", "host", i, "pw"));
        return list.Save();
    });
    EXPECT_EQ(saved, 1) << "the save must report the failure";
    EXPECT_EQ(Read("ntrip_data.txt"), before);

    Write("gsm_data.txt", "1234\r\n+4912345");
    const std::string modemBefore = Read("gsm_data.txt");
    // The old file is 14 bytes, so even one more number passes the limit. The exit code says
    // nothing here; what counts is the file afterwards.
    InChildWithFileLimit(16, [] {
        GsmDataList list;
        for (int i = 0; i < 50; ++i) {
            GsmData d;
            std::strcpy(d.pin, "0000");
            std::strcpy(d.phone, ("+49" + std::to_string(1000000 + i)).c_str());
            list.AddOrUpdate(d);
        }
        return true; // the list writes itself back as it goes
    });
    EXPECT_EQ(Read("gsm_data.txt"), modemBefore);
}

TEST_F(LinkLists, modem_lists_are_keyed_limited_and_read_back) {
    {
        GprsDataList list;
        GprsData a, b, c;
        std::strcpy(a.pin, "1111");
        std::strcpy(a.accessPoint, "internet");
        std::strcpy(a.login, "u");
        std::strcpy(a.password, "pw");
        std::strcpy(b.accessPoint, "Internet"); // letter case makes another key
        std::strcpy(b.login, "v");
        // c has the PIN and access point of a, so it updates that entry in place rather than
        // adding a third.
        c = a;
        std::strcpy(c.login, "changed");
        list.AddOrUpdate(a);
        list.AddOrUpdate(b);
        list.AddOrUpdate(c);
        // With neither PIN nor access point the entry is not stored, and the count stays at 2.
        GprsData keyless;
        std::strcpy(keyless.login, "nobody");
        list.AddOrUpdate(keyless);
        EXPECT_EQ(list.GetCount(), 2);
        EXPECT_STREQ(list.GetAt(0).login, "changed");
    }
    const std::string bytes = Read("gprs_data.txt");
    // The file holds one line per field, with the passwords last and no line end after them, so
    // the last CR LF marks where they begin. The list's scope has closed by now, which also frees
    // the file for the next owner.
    const size_t lastLine = bytes.rfind("\r\n");
    ASSERT_NE(lastLine, std::string::npos);
    const std::string passwords = bytes.substr(lastLine + 2);
    EXPECT_EQ(passwords.back(), ';') << "the second, empty password ends the file after a separator";
    EXPECT_EQ(bytes.find("1111"), std::string::npos) << "a PIN lies in the clear";
    EXPECT_NE(bytes.find("internet;Internet\r\n"), std::string::npos);
    GprsDataList back;
    ASSERT_EQ(back.GetCount(), 2);
    EXPECT_STREQ(back.GetAt(0).pin, "1111");
    EXPECT_STREQ(back.GetAt(0).password, "pw");
    EXPECT_STREQ(back.GetAt(1).password, "");

    GsmDataList gsm;
    for (int i = 0; i < 100; ++i) {
        GsmData d;
        std::strcpy(d.phone, ("+49" + std::to_string(1000000 + i)).c_str());
        gsm.AddOrUpdate(d);
    }
    EXPECT_EQ(gsm.GetCount(), 99) << "a 100th number is not stored";
}

TEST_F(LinkLists, full_modem_lists_keep_every_value) {
    // Declared outside the block, so the copies outlive the list that must be gone before back can
    // open the file.
    GprsData written[GprsDataList::kBlock];
    {
        GprsDataList list;
        for (int i = 0; i < GprsDataList::kMaxAdded; ++i) {
            GprsData d;
            std::strcpy(d.pin, Longest(sizeof d.pin, 'p').c_str());
            std::strcpy(d.accessPoint, Longest(sizeof d.accessPoint, 'a').c_str());
            // The number makes each access point a key of its own; otherwise the entries would
            // replace one another.
            std::snprintf(d.accessPoint, 4, "%03d", i);
            // snprintf ended the text after three digits; overwriting that terminator restores the
            // full length.
            d.accessPoint[3] = '\x80';
            std::strcpy(d.login, Longest(sizeof d.login, 'l').c_str());
            std::strcpy(d.password, Longest(sizeof d.password, static_cast<char>('A' + i % 26)).c_str());
            list.AddOrUpdate(d);
        }
        int count = 0;
        list.CopyAll(written, count);
        EXPECT_EQ(count, GprsDataList::kMaxAdded);
    }
    GprsDataList back;
    ASSERT_EQ(back.GetCount(), GprsDataList::kMaxAdded);
    // Compares whole records, so a byte changed anywhere in one would show.
    for (int i = 0; i < GprsDataList::kMaxAdded; ++i)
        EXPECT_EQ(std::memcmp(&back.GetAt(i), &written[i], sizeof(GprsData)), 0) << i;
}

TEST_F(LinkLists, a_modem_list_is_held_by_one_owner_at_a_time) {
    Write("gsm_data.txt", "1234\r\n+4912345");
    // Held by pointer so that the file can be released in the middle of the test, before third is
    // constructed.
    auto first = std::make_unique<GsmDataList>();
    ASSERT_EQ(first->GetCount(), 1);
    EXPECT_FALSE(first->Open()) << "already open";
    {
        GsmDataList second;
        EXPECT_FALSE(second.Open()) << "another holder has the file";
        EXPECT_EQ(second.GetCount(), 0);
        // The second list accepts the call without holding the file; the raw bytes are compared
        // after it is destroyed, so a write at that point would be caught too.
        GsmData d;
        std::strcpy(d.phone, "+1555");
        second.AddOrUpdate(d);
    }
    EXPECT_EQ(Read("gsm_data.txt"), "1234\r\n+4912345") << "a list that never held the file wrote over it";
    first.reset();
    GsmDataList third;
    ASSERT_EQ(third.GetCount(), 1);
    EXPECT_STREQ(third.GetAt(0).pin, "1234");
}

TEST_F(LinkLists, modem_lines_end_at_cr_lf_and_the_last_line_decides_the_count) {
    // PINs are on the first line and numbers on the second, and the last line's field count is the
    // number of entries. So "1;2;3" over "a;b" gives 2 and drops the third PIN, while "1;2" over
    // "a;b;" gives 3, the last with both fields empty.
    const struct {
        const char* bytes;
        int count;
        const char* lastPin;   // of entry count - 1
        const char* lastPhone;
    } cases[] = {
        {"", 0, "", ""},
        {"1;2;3\r\na;b", 2, "2", "b"},
        {"1;2\r\na;b;", 3, "", ""},           // a line ending in ";" holds one more field
        {"1\nX;2\r\na;b", 2, "", "b"},        // a bare LF ends the fields, not the line
        {"1;2\r\n\r\na", 1, "1", ""},         // an empty line still has one empty field
        {"1;2\r\na;b\r\nc;d;e", 2, "2", "b"}, // lines past the second are ignored
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        Write("gsm_data.txt", c.bytes);
        GsmDataList list;
        ASSERT_EQ(list.GetCount(), c.count);
        // An empty list has no last entry; the index would be -1.
        if (c.count > 0) {
            EXPECT_STREQ(list.GetAt(c.count - 1).pin, c.lastPin);
            EXPECT_STREQ(list.GetAt(c.count - 1).phone, c.lastPhone);
        }
    }
}

} // namespace
