/*
 * Splits reported raw data paths, written with either slash, into the last part as the file, the
 * first as the location and whatever lies between as the folder.
 */
#include "app/forms/raw_data_path.h"

#include <gtest/gtest.h>

namespace {

TEST(RawDataPath, the_reported_path_splits_into_file_folder_and_location) {
    struct Case {
        const wchar_t* path;
        const wchar_t* file;
        const wchar_t* folder;
        const wchar_t* location;
        // False when nothing lies between location and file: "\Dir\file.dat" has the location
        // "Dir" and an empty folder.
        bool hasFolder;
    } cases[] = {
        {L"\\Storage Card\\Survey\\0001.dat", L"0001.dat", L"Survey", L"Storage Card", true},
        {L"\\Dir\\file.dat", L"file.dat", L"", L"Dir", false},
        {L"/mnt/sd/raw/log.T02", L"log.T02", L"sd/raw", L"mnt", true},
        {L"a\\b/c\\d", L"c\\d", L"b", L"a", true}, // the last '/', then the first '\\'
        {L"x/y\\z/f", L"f", L"y\\z", L"x", true},  // and the first '/' over an earlier '\'
        {L"plain", L"plain", L"", L"", false},
        {L"", L"", L"", L"", false},
        {L"\\", L"", L"", L"", false},
        {L"\\\\f", L"f", L"", L"", false},
    };
    for (const Case& c : cases) {
        // A middle of several levels stays one text with its slashes: "/mnt/sd/raw/log.T02" gives
        // the folder "sd/raw".
        const RawDataPath split = SplitRawDataPath(c.path);
        EXPECT_EQ(split.file, c.file) << c.path;
        EXPECT_EQ(split.folder, c.folder) << c.path;
        EXPECT_EQ(split.location, c.location) << c.path;
        EXPECT_EQ(split.hasFolder, c.hasFolder) << c.path;
    }
}

} // namespace
