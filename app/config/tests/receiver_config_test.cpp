// The receiver sheet's rules without a window: the antenna choices and the commands they become,
// the receiver's raw-data memories, the current file as shown, the recording intervals.
#include "app/config/antenna_table.h"
#include "app/config/raw_data_settings.h"
#include "app/config/receiver_config_resources.h"

#include "recording_gps.h"

#include <gtest/gtest.h>

namespace {

// The flag only decides whether the own antenna is offered. It takes index 5, after the five table
// entries, so leaving it out shifts no other index.
TEST(AntennaTable, lists_the_models_and_names_them_both_ways) {
    const std::vector<std::wstring> texts = AntennaChoiceTexts(true);
    ASSERT_EQ(texts.size(), 6u);
    EXPECT_EQ(texts[0], L"Unknown");
    EXPECT_EQ(texts[1], L"KTR205 (L1 GPS)");
    EXPECT_EQ(texts[3], L"ZEB407311 (L1/L2/L5 GPS/GLONASS/GALILEO)");
    EXPECT_EQ(texts[5], L"Veltra G1/G2");
    EXPECT_EQ(AntennaChoiceTexts(false).size(), 5u);

    // The lookup uses the short stored names, not the longer list texts, and compares case
    // exactly. The second argument is the answer for a name that is not found, so "ktr205" and the
    // empty name both give 3.
    const struct {
        const wchar_t* name;
        int index;
    } names[] = {{L"UNKNOWN", 0}, {L"KTR205", 1}, {L"QRN407520", 4}, {L"Veltra G1/G2", 5}, {L"ktr205", 3}, {L"", 3}};
    for (const auto& n : names)
        EXPECT_EQ(AntennaIndexByName(n.name, 3), n.index) << n.name;

    // These starting values occur in no entry tested here, so an output that keeps them was
    // demonstrably not written.
    std::wstring name = L"kept";
    double radius = 7, offset = 8;
    GetAntennaChoice(5, name, radius, offset); // the own antenna keeps the geometry it had
    EXPECT_EQ(name, L"Veltra G1/G2");
    EXPECT_EQ(radius, 7);
    EXPECT_EQ(offset, 8);
    GetAntennaChoice(2, name, radius, offset);
    EXPECT_EQ(name, L"ZEB407310");
    EXPECT_EQ(radius, 0.095);
    EXPECT_EQ(offset, 0.048);
    // The previous call left a radius of 0.095, so the 0 below shows that the unknown antenna
    // writes its own geometry, unlike the own antenna.
    GetAntennaChoice(0, name, radius, offset);
    EXPECT_EQ(name, L"UNKNOWN");
    EXPECT_EQ(radius, 0);
}

// Model, measurement and index together pick the commands. On models 0 and 5 a table antenna gets
// a height command and then its name: ANT with the geometry for slant, ANH for vertical. The own
// antenna, and any antenna on models 9 and 10, gets ANH alone.
TEST(AntennaTable, the_choice_becomes_the_commands_of_the_model) {
    const struct {
        const char* label;
        int model;
        bool slant;
        int index;
        std::vector<std::string> sent;
    } cases[] = {
        {"slant table antenna", 5, true, 1, {"$PZEBS,ANT,1.500,0.1050,-0.0410", "$PZEBS,ANP,OWN,KTR205"}},
        {"slant unknown antenna", 0, true, 0, {"$PZEBS,ANT,1.500,0.0000,0.0000", "$PZEBS,ANP,OWN,UNKNOWN"}},
        {"vertical table antenna", 5, false, 4, {"$PZEBS,ANH,1.500000,V", "$PZEBS,ANP,OWN,QRN407520"}},
        {"slant own antenna", 5, true, 5, {"$PZEBS,ANH,1.500000,S"}},
        {"vertical own antenna", 5, false, 5, {"$PZEBS,ANH,1.500000,V"}},
        {"model 9 slant", 9, true, 1, {"$PZEBS,ANH,1.500000,S"}},
        {"model 10 vertical", 10, false, 2, {"$PZEBS,ANH,1.500000,V"}},
    };
    for (const auto& c : cases) {
        RecordingGps gps;
        EXPECT_EQ(SendAntenna(gps, c.model, 1.5, c.slant, c.index), AntennaSendResult::Sent) << c.label;
        // The whole sequence is compared, so the height must come before the name and no extra
        // command may follow.
        EXPECT_EQ(gps.Sent(), c.sent) << c.label;
    }
}

// The refused command is itself recorded. One entry after the first call therefore means that ANP
// was never tried, and two after the second mean that the height went out before the name was
// refused.
TEST(AntennaTable, a_refused_height_sends_no_name_and_a_refused_name_is_told_apart) {
    RecordingGps gps;
    gps.refused = {"ANT"};
    EXPECT_EQ(SendAntenna(gps, 5, 2.0, true, 1), AntennaSendResult::HeightRefused);
    EXPECT_EQ(gps.Sent().size(), 1u);
    gps.refused = {"ANP"};
    // The driver is reused, so without clearing, the first call's command would raise the count
    // below to three.
    gps.ClearSent();
    EXPECT_EQ(SendAntenna(gps, 5, 2.0, false, 1), AntennaSendResult::NameRefused);
    EXPECT_EQ(gps.Sent().size(), 2u);
}

// On model 10 the position in the list is not the kind: the USB entry stands at position 1 but has
// kind 2. Code that stores a choice has to keep the kind.
TEST(RawDataSettings, model_10_has_no_storage_card) {
    const auto kinds = [](int model) {
        std::vector<int> found;
        for (const RawDataStorageKind& k : RawDataStorageKinds(model))
            found.push_back(k.kind);
        return found;
    };
    EXPECT_EQ(kinds(5), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(kinds(0), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(kinds(10), (std::vector<int>{0, 2}));
    EXPECT_EQ(RawDataStorageKinds(10)[1].textId, IDS_STORAGE_USB);
}

// One leading separator is dropped, then the first part is the location, the last is the file and
// whatever lies between is the folder. A name with no directory before it has an empty location,
// and a path ending in a separator has an empty file.
TEST(RawDataSettings, the_current_file_splits_into_location_folder_and_file) {
    const struct {
        const wchar_t* path;
        const wchar_t* location;
        const wchar_t* folder; // null: none
        const wchar_t* file;
    } cases[] = {
        {L"\\RAW\\site0017.raw", L"RAW", nullptr, L"site0017.raw"},
        {L"/SD/jobs/2026/12/a.raw", L"SD", L"jobs/2026/12", L"a.raw"},
        {L"SD/jobs/a.raw", L"SD", L"jobs", L"a.raw"},
        {L"\\USB\\jobs\\day\\a.raw", L"USB", L"jobs\\day", L"a.raw"},
        {L"site.raw", L"", nullptr, L"site.raw"},
        {L"\\site.raw", L"", nullptr, L"site.raw"},
        {L"/SD\\jobs/a\\b.raw", L"SD", L"jobs", L"a\\b.raw"}, // slashes come before backslashes
        {L"\\RAW\\", L"RAW", nullptr, L""},
        {L"", L"", nullptr, L""},
    };
    for (const auto& c : cases) {
        const RawDataFileParts parts = SplitCurrentFile(c.path);
        EXPECT_EQ(parts.location, c.location) << c.path;
        // A missing folder is told by the flag, because its text is then merely empty. The null is
        // replaced on the next line since a string cannot be compared with a null pointer.
        EXPECT_EQ(parts.hasFolder, c.folder != nullptr) << c.path;
        EXPECT_EQ(parts.folder, c.folder ? c.folder : L"") << c.path;
        EXPECT_EQ(parts.file, c.file) << c.path;
    }
}

// Text is first turned into hundredths of a second and then judged: 0.05 becomes 5 and passes,
// while 0.25 and 1.5 fall between the allowed values. Blanks before the number and text after it
// do not matter, as " 5 s" shows.
TEST(RawDataSettings, intervals_are_the_four_fractions_and_whole_seconds_to_999) {
    const struct {
        const wchar_t* text;
        bool accepted;
    } cases[] = {
        {L"0.05", true}, {L"0.1", true}, {L"0.2", true}, {L"0.5", true}, {L"1", true},  {L"2", true},
        {L"999", true},  {L"2.001", true}, // hundredths are what counts
        {L"0.25", false}, {L"1.5", false}, {L"1000", false}, {L"0", false}, {L"abc", false}, {L"", false},
        {L"-1", false},   {L"0.01", false}, {L"1e30", false}, {L" 5 s", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsAcceptedRawDataInterval(RawDataIntervalHundredths(c.text)), c.accepted) << c.text;
    EXPECT_EQ(RawDataIntervalHundredths(L"0.05"), 5);
    // A number too large for the result gives -1, which the check rejects, instead of overflowing
    // into a value that might pass.
    EXPECT_EQ(RawDataIntervalHundredths(L"1e30"), -1);
}

} // namespace
