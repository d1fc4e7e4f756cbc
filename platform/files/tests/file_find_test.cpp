/*
 * Checks listing by wildcard, the data reported for each entry, the enumeration of storage cards
 * and the search for data folders. The tests create files and folders under a temporary root,
 * query them through device paths and compare names in the exact order returned. The test of paths
 * derived from the program path needs no files and so runs without the fixture. In the
 * folder-search test the steps build on each other: each adds files to what earlier steps left.
 */
#include "platform/files/device_folders.h"
#include "platform/files/file_find.h"
#include "platform/files/storage_cards.h"
#include "platform/files/tests/temp_root.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

class FileFindTest : public files::testing::TempRoot {
protected:
    // Makes the missing parent folders first, so a test can name a deep path in one call.
    void Make(const std::string& relative, const std::string& bytes = "") {
        fs::create_directories(fs::path(Host(relative)).parent_path());
        WriteHost(relative, bytes);
    }
    static std::vector<std::wstring> Names(const std::vector<files::FindData>& found) {
        std::vector<std::wstring> names;
        for (auto& f : found)
            names.push_back(f.name);
        return names;
    }
};

TEST_F(FileFindTest, lists_matches_in_name_order_ignoring_case) {
    Make("My Documents/b.CSV");
    Make("My Documents/a.csv");
    Make("My Documents/C.csv");
    Make("My Documents/notes.txt");
    fs::create_directories(Host("My Documents/Sub.csv"));
    struct Case {
        const wchar_t* pattern;
        std::vector<std::wstring> names;
    } cases[] = {
        {L"\\my documents\\*.csv", {L"a.csv", L"b.CSV", L"C.csv", L"Sub.csv"}},
        {L"\\My Documents\\?.csv", {L"a.csv", L"b.CSV", L"C.csv"}},
        {L"\\My Documents\\NOTES.TXT", {L"notes.txt"}},
        {L"\\My Documents\\*.gpx", {}},
        {L"\\Missing\\*.*", {}},
        {L"\\..\\*", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Names(files::ListFiles(c.pattern)), c.names) << testing::PrintToString(std::wstring(c.pattern));
}

TEST_F(FileFindTest, entries_carry_attributes_size_and_times) {
    Make("data/ro.bin", std::string(1234, 'x'));
    chmod(Host("data/ro.bin").c_str(), 0444);
    Make("data/.hidden");
    fs::create_directories(Host("data/folder"));
    // utimes takes the access time first and the modification time second. The half second is
    // given as 500000 microseconds here and as 500000000 nanoseconds to ToFileTime below.
    timeval times[2] = {{1000000000, 0}, {1700000000, 500000}};
    utimes(Host("data/ro.bin").c_str(), times);
    // The link's target does not exist, so there is nothing to take a size or times from.
    symlink("nowhere", Host("data/dangling").c_str());

    auto found = files::ListFiles(L"\\data\\*");
    ASSERT_EQ(Names(found), (std::vector<std::wstring>{L".hidden", L"folder", L"ro.bin"}))
        << "a dangling link is no entry";
    EXPECT_EQ(found[0].attributes, files::kAttributeArchive | files::kAttributeHidden);
    EXPECT_EQ(found[1].attributes, files::kAttributeDirectory);
    EXPECT_EQ(found[1].size, 0u);
    EXPECT_EQ(found[2].attributes, files::kAttributeArchive | files::kAttributeReadOnly);
    EXPECT_EQ(found[2].size, 1234u);
    EXPECT_EQ(found[2].lastWriteTime, files::ToFileTime(1700000000, 500000000));
    // File times count 100-nanosecond units from 1601. The first number is the Unix epoch on that
    // scale and a second has 10000000 units, so the sum is 126444736000000000.
    EXPECT_EQ(found[2].lastAccessTime, 116444736000000000ULL + 1000000000ULL * 10000000ULL);

    files::FileFinder finder;
    files::FindData data;
    std::vector<std::wstring> walked;
    // First already delivers an entry, so the loop uses the data before it calls Next. The walk
    // must give the same names in the same order as ListFiles.
    for (bool more = finder.First(L"\\data\\*", data); more; more = finder.Next(data))
        walked.push_back(data.name);
    EXPECT_EQ(walked, Names(found));
    // The same finder is used again: a new First starts a new search, and one without matches
    // reports false at once.
    EXPECT_FALSE(finder.First(L"\\data\\*.none", data));
}

TEST_F(FileFindTest, storage_cards_are_the_card_folders_in_name_order) {
    // Created in reverse, and with a lower-case name that byte order would put last, so the
    // expected order can come only from sorting without regard to case.
    fs::create_directories(Host("Storage Card2"));
    fs::create_directories(Host("storage card"));
    fs::create_directories(Host("My Documents"));
    WriteHost("Storage Card.txt", ""); // a file is no card
    EXPECT_EQ(files::StorageCards(), (std::vector<std::wstring>{L"storage card", L"Storage Card2"}));

    files::StorageCardFinder finder;
    std::wstring name;
    ASSERT_TRUE(finder.First(name));
    EXPECT_EQ(name, L"storage card");
    ASSERT_TRUE(finder.Next(name));
    EXPECT_EQ(name, L"Storage Card2");
    EXPECT_FALSE(finder.Next(name));
}

TEST(DeviceFolders, derive_from_the_program_path) {
    EXPECT_EQ(files::ProgramFolder(), L"\\Program Files\\Veltra Field\\");
    EXPECT_EQ(files::TopFolder(), L"\\Program Files");
    EXPECT_EQ(files::LanguageFolder(), L"\\Program Files\\Veltra Field\\Lang\\");
    EXPECT_EQ(files::MagneticModelFile(), L"\\Program Files\\Veltra Field\\WMM.COF");
    EXPECT_EQ(files::UserSystemsFile(), L"\\Program Files\\Veltra Field\\User.csl");
    struct Case {
        const wchar_t* program;
        const wchar_t* folder;
        const wchar_t* top;
    } cases[] = {
        {L"\\A\\B\\C\\prog.exe", L"\\A\\B\\C\\", L"\\B"},
        {L"\\Storage Card\\B\\prog.exe", L"\\Storage Card\\B\\", L"\\Storage Card"},
        {L"\\B\\prog.exe", L"\\B\\", L""},
        {L"prog.exe", L"", L""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(files::ProgramFolderOf(c.program), c.folder);
        EXPECT_EQ(files::TopFolderOf(c.program), c.top) << testing::PrintToString(std::wstring(c.program));
    }
}

TEST_F(FileFindTest, searched_folders_prefer_the_main_store_then_the_first_two_cards) {
    // Nothing anywhere: the main-store forms, and no geoid folder.
    EXPECT_EQ(files::LibraryDataFolder(), L"\\Program Files\\Required Data");
    EXPECT_EQ(files::GeoidFolder(), L"");
    EXPECT_EQ(files::VoiceBaseFolder(), L"\\Program Files\\TTSBase\\");

    // Only the third card holds the data: beyond the two cards the device tries.
    fs::create_directories(Host("Storage Card"));
    fs::create_directories(Host("Storage Card2"));
    Make("Storage Card3/Program Files/Geoids Data/g.geo");
    EXPECT_EQ(files::GeoidFolder(), L"");

    // The first card stays empty and the third still holds geoids, so these results show that the
    // search goes past an empty card and stops at the second.
    Make("Storage Card2/Program Files/Required Data/Datum/Nadcon/conus.los");
    Make("Storage Card2/Program Files/Geoids Data/EGM.GEO");
    Make("Storage Card2/Program Files/TTSBase/EnglishTTSBase.dat");
    EXPECT_EQ(files::LibraryDataFolder(), L"\\Storage Card2\\Program Files\\Required Data");
    EXPECT_EQ(files::GeoidFolder(), L"\\Storage Card2\\Program Files\\Geoids Data");
    EXPECT_EQ(files::VoiceBaseFolder(), L"\\Storage Card2\\Program Files\\TTSBase\\");

    // The copies on the second card stay in place, so the changed results come from precedence and
    // not from the card's data being gone.
    Make("Program Files/Required Data/Datum/Nadcon/conus.los");
    Make("Program Files/Geoids Data/local.geo");
    EXPECT_EQ(files::LibraryDataFolder(), L"\\Program Files\\Required Data") << "the main store wins";
    EXPECT_EQ(files::GeoidFolder(), L"\\Program Files\\Geoids Data");
}

} // namespace
