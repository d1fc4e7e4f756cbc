/*
 * Checks where the library looks for its grid data. The first test reads the folder already
 * settled for this program and the subfolders built from it. The second calls the search itself
 * again and again while device files come and go, so each expectation depends on the files the
 * lines before it left behind.
 */
#include "coordinates/transform/engine/tests/test_root.h"
#include "coordinates/transform/grids/library_data_folder.h"

#include <gtest/gtest.h>

namespace {

TEST(LibraryDataFolder, is_fixed_by_the_start_beside_the_programs_top_folder) {
    EXPECT_EQ(krav::LibraryDataFolder(), L"\\Program Files\\Required Data");
    EXPECT_EQ(krav::NTv2DataFolder(), L"\\Program Files\\Required Data\\Datum\\NTV2\\");
    EXPECT_STREQ(krav::NadconGrids().GetDataFolder(), "\\Program Files\\Required Data\\Datum\\Nadcon\\");
    EXPECT_STREQ(krav::HpgnGrids().GetDataFolder(), "\\Program Files\\Required Data\\Datum\\Nadcon\\");
}

TEST(LibraryDataFolder, is_searched_on_the_main_store_then_on_two_storage_cards) {
    const wchar_t* program = L"\\Outer\\Kit\\Bin\\program.exe"; // top folder "\Kit"
    EXPECT_EQ(krav::FindLibraryDataFolder(nullptr), L"\\MyDevice");
    EXPECT_EQ(krav::FindLibraryDataFolder(program), L"\\Kit\\Required Data"); // nothing anywhere

    // Places are filled from the lowest priority to the highest, so each new file must win over
    // those still there.
    krav_test::WriteDeviceFile("Storage Card2/Kit/Required Data/Datum/Nadcon/conus.LOS", "x");
    EXPECT_EQ(krav::FindLibraryDataFolder(program), L"\\Storage Card2\\Kit\\Required Data");
    krav_test::WriteDeviceFile("Storage Card/Kit/Required Data/Datum/Nadcon/alaska.los", "x");
    EXPECT_EQ(krav::FindLibraryDataFolder(program), L"\\Storage Card\\Kit\\Required Data");
    krav_test::WriteDeviceFile("Kit/Required Data/Datum/Nadcon/hawaii.los", "x");
    EXPECT_EQ(krav::FindLibraryDataFolder(program), L"\\Kit\\Required Data");

    // Without these removals, data left in \Kit would give the same answer as the nothing-found
    // default checked last.
    krav_test::RemoveDevicePath("Kit");
    krav_test::RemoveDevicePath("Storage Card");
    krav_test::RemoveDevicePath("Storage Card2");
    // A third card is never searched.
    krav_test::WriteDeviceFile("Storage Card/readme.txt", "x");
    // The readme files make both cards exist without data, so the search has to pass over them.
    krav_test::WriteDeviceFile("Storage Card2/readme.txt", "x");
    krav_test::WriteDeviceFile("Storage Card3/Kit/Required Data/Datum/Nadcon/conus.los", "x");
    EXPECT_EQ(krav::FindLibraryDataFolder(program), L"\\Kit\\Required Data");
    krav_test::RemoveDevicePath("Storage Card");
    krav_test::RemoveDevicePath("Storage Card2");
    krav_test::RemoveDevicePath("Storage Card3");
}

} // namespace
