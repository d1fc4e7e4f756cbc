// The new-file dialog's rules: type lists, names, locations with and without a card, the folders
// below a location, the initial folder and the path handed back.
#include "app/forms/save_dialog_rules.h"

#include "platform/files/device_root.h"
#include "platform/files/file_ops.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

// The label shown for main memory and the device folder it stands for. The path rules take both as
// arguments and translate between them.
const std::wstring kMain = L"Main memory";
const std::wstring kDocuments = L"\\My Documents";

// Names and patterns alternate between the bars, and the extension is the pattern without its
// star: "*.csv" gives ".csv".
TEST(SaveDialogRules, type_lists_are_read_in_pairs) {
    const struct {
        std::wstring list;
        std::vector<std::pair<std::wstring, std::wstring>> types;
    } cases[] = {
        {L"Survey File (*.csv)|*.csv|3D Point Shape File (*.shp)|*.shp|3D Line Shape File (*.shp)|*.shp|"
         L"3D Polygon Shape File (*.shp)|*.shp||",
         {{L"Survey File (*.csv)", L".csv"},
          {L"3D Point Shape File (*.shp)", L".shp"},
          {L"3D Line Shape File (*.shp)", L".shp"},
          {L"3D Polygon Shape File (*.shp)", L".shp"}}},
        {L"A|*.a|B", {{L"A", L".a"}, {L"B", L""}}},  // a last name without a pattern
        {L"A|*.a||B", {{L"A", L".a"}, {L"B", L""}}}, // runs of bars count as one
        {L"A|*.a||", {{L"A", L".a"}}},
        {L"DXF File (*.dxf)|*.dxf|Text File (*.txt)|*.txt||",
         {{L"DXF File (*.dxf)", L".dxf"}, {L"Text File (*.txt)", L".txt"}}},
        {L"A", {{L"A", L""}}},
        {L"", {{L"", L""}}}, // the first pair is always taken
    };
    for (const auto& c : cases) {
        // The parsed types are copied into plain pairs so that one comparison covers number, order
        // and both texts.
        std::vector<std::pair<std::wstring, std::wstring>> types;
        for (const SaveType& type : ParseSaveTypes(c.list))
            types.emplace_back(type.name, type.extension);
        EXPECT_EQ(types, c.types) << std::string(c.list.begin(), c.list.end());
    }
}

// Only the exact names "." and ".." are refused for their dots; "..." and ".hidden" pass. An empty
// name is refused too.
TEST(SaveDialogRules, names_are_checked_for_disallowed_characters_and_dot_names) {
    const std::pair<std::wstring, bool> cases[] = {
        {L"job1", true}, {L"job 1.v2", true}, {L"", false},   {L"a/b", false},   {L"why?", false},
        {L"c:", false},  {L"a\\b", false},    {L"*", false},  {L"\"q\"", false}, {L"<>", false},
        {L"a|b", false}, {L".", false},       {L"..", false}, {L"...", true},    {L".hidden", true},
    };
    for (const auto& [name, valid] : cases)
        EXPECT_EQ(IsValidSaveName(name), valid) << std::string(name.begin(), name.end());
}

// The main memory label turns into its documents folder, and another location into a folder of
// that name directly below the root. An empty folder adds no level, and an empty extension leaves
// the name as it is.
TEST(SaveDialogRules, paths_are_built_from_location_folder_name_and_type) {
    const struct {
        std::wstring location, folder, name, extension, path;
    } cases[] = {
        {kMain, L"", L"job1", L".csv", L"\\My Documents\\job1.csv"},
        {L"Storage Card", L"Jobs", L"job1", L".csv", L"\\Storage Card\\Jobs\\job1.csv"},
        {L"Storage Card", L"", L"site", L".shp", L"\\Storage Card\\site.shp"},
        {kMain, L"Exports", L"out", L"", L"\\My Documents\\Exports\\out"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SavePathName(SaveLocationPath(c.location, kMain, kDocuments), c.folder, c.name, c.extension), c.path);
}

// The way back from a path to the two choices. Only the first level below the location is kept, so
// "\Storage Card\Jobs\deeper" gives "Jobs". An empty path gives an empty location, not main
// memory.
TEST(SaveDialogRules, initial_folders_name_a_location_and_a_folder) {
    const struct {
        std::wstring initial, location, folder;
    } cases[] = {
        {L"\\My Documents", kMain, L""},
        {L"\\My Documents\\job", kMain, L"job"},
        {L"\\Storage Card\\Jobs\\deeper", L"Storage Card", L"Jobs"},
        {L"\\Storage Card2", L"Storage Card2", L""},
        {L"", L"", L""},
    };
    for (const auto& c : cases) {
        const SaveStart start = SplitSaveStart(c.initial, kMain, kDocuments);
        EXPECT_EQ(start.location, c.location) << std::string(c.initial.begin(), c.initial.end());
        EXPECT_EQ(start.folder, c.folder) << std::string(c.initial.begin(), c.initial.end());
    }
}

TEST(SaveDialogRules, locations_open_on_the_first_card_and_offer_one_folder_level) {
    std::string pattern = (std::filesystem::temp_directory_path() / "veltra-save-XXXXXX").string();
    // mkdtemp replaces the X characters in the buffer itself, so from here on the variable holds
    // the name of the real directory.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    // Device paths such as "\Storage Card" resolve below this directory, so it has to be set
    // before the first folder is made.
    ASSERT_TRUE(files::SetDeviceRoot(pattern));
    ASSERT_TRUE(files::CreateFolders(L"\\My Documents"));
    std::vector<std::wstring> locations = SaveLocations(kMain);
    // The documents folder exists by now but is not offered under its own name: it is what the
    // main memory label stands for.
    EXPECT_EQ(locations, std::vector<std::wstring>{kMain});
    EXPECT_EQ(DefaultSaveLocation(locations, kMain), 0) << "no card: main memory";
    ASSERT_TRUE(files::CreateFolders(L"\\Storage Card\\Jobs\\2024"));
    ASSERT_TRUE(files::CreateFolders(L"\\Storage Card2"));
    // The same folder by its host path; create_directories accepts one that exists. The notes.txt
    // written next is a plain file, there to show that SaveFolders leaves files out.
    std::filesystem::create_directories(pattern + "/Storage Card/Jobs");
    { std::ofstream(pattern + "/Storage Card/notes.txt") << "x"; }
    // The earlier list does not follow the device, so it is read again now that there are cards.
    locations = SaveLocations(kMain);
    EXPECT_EQ(locations, (std::vector<std::wstring>{kMain, L"Storage Card", L"Storage Card2"}));
    // Main memory stays at index 0, so the first card is at 1.
    EXPECT_EQ(DefaultSaveLocation(locations, kMain), 1);
    // Folders only, one level; an empty or missing location offers none.
    EXPECT_EQ(SaveFolders(L"\\Storage Card\\"), std::vector<std::wstring>{L"Jobs"});
    EXPECT_TRUE(SaveFolders(L"\\Storage Card2\\").empty());
    EXPECT_TRUE(SaveFolders(L"\\Nowhere\\").empty());
    // With an error code remove_all does not throw, so a failed cleanup cannot fail the test.
    std::error_code ignored;
    std::filesystem::remove_all(pattern, ignored);
}

} // namespace
