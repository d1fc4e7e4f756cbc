/*
 * Exercises the file operations through device paths and checks the outcome on the host. Each test
 * gets a fresh root from TempRoot, builds its starting files with WriteHost, and calls the
 * operation with a differently cased or invalid path. Host and ReadHost then use exact host
 * spelling, so an operation that made a second entry in another case would be caught. That needs a
 * host file system that tells case apart.
 */
#include "platform/files/file_ops.h"
#include "platform/files/tests/temp_root.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <vector>

namespace fs = std::filesystem;

namespace {

class FileOpsTest : public files::testing::TempRoot {};

TEST_F(FileOpsTest, existence_and_attributes_ignore_case) {
    // "My Documents" is the spelling on the host; the rows ask for it in other cases, for a
    // missing name, and for a path that steps above the root.
    fs::create_directories(Host("My Documents"));
    WriteHost("My Documents/Job.CSV", "12345");
    struct Case {
        const wchar_t* path;
        bool any;
        bool file;
        bool folder;
        std::uint32_t attributes;
    } cases[] = {
        {L"\\my documents\\job.csv", true, true, false, files::kAttributeArchive},
        {L"\\MY DOCUMENTS", true, false, true, files::kAttributeDirectory},
        {L"\\My Documents\\other.csv", false, false, false, files::kInvalidAttributes},
        {L"\\..\\etc", false, false, false, files::kInvalidAttributes},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(files::PathExists(c.path), c.any);
        EXPECT_EQ(files::FileExists(c.path), c.file);
        EXPECT_EQ(files::FolderExists(c.path), c.folder);
        EXPECT_EQ(files::GetFileAttributes(c.path), c.attributes) << testing::PrintToString(std::wstring(c.path));
    }
    // The five bytes written above give the size 5; a folder has no size to report, so the same
    // call on it fails.
    std::uint64_t size = 0;
    EXPECT_TRUE(files::GetFileSize(L"\\My Documents\\JOB.csv", size));
    EXPECT_EQ(size, 5u);
    EXPECT_FALSE(files::GetFileSize(L"\\My Documents", size));
}

TEST_F(FileOpsTest, folders_are_created_one_or_all_levels_keeping_existing_spelling) {
    fs::create_directories(Host("My Documents"));
    // The parent is found ignoring case, so the new folder must land in "My Documents" and not in
    // a second "my documents".
    EXPECT_TRUE(files::CreateFolder(L"\\my documents\\Brenlow"));
    EXPECT_TRUE(fs::is_directory(Host("My Documents/Brenlow")));
    EXPECT_FALSE(files::CreateFolder(L"\\My Documents\\brenlow")) << "it exists already";
    EXPECT_FALSE(files::CreateFolder(L"\\a\\b")) << "the parent is missing";
    // The first two levels exist in other spellings and are reused; x and y are new. The next
    // check would fail if "MY DOCUMENTS" had been created beside the old folder.
    EXPECT_TRUE(files::CreateFolders(L"\\MY DOCUMENTS\\Brenlow\\x\\y"));
    EXPECT_TRUE(fs::is_directory(Host("My Documents/Brenlow/x/y")));
    EXPECT_TRUE(files::CreateFolders(L"\\My Documents")) << "an existing folder is fine";
    // A plain file in the middle of a path cannot become a folder, so nothing can be made below
    // it.
    WriteHost("plain", "");
    EXPECT_FALSE(files::CreateFolders(L"\\plain\\sub"));
    EXPECT_FALSE(files::CreateFolders(L"\\..\\escape"));

    EXPECT_FALSE(files::RemoveFolder(L"\\My Documents\\Brenlow\\x")) << "not empty";
    // With y gone x would be empty; the refusal just above depends on y still being there.
    EXPECT_TRUE(files::RemoveFolder(L"\\My Documents\\Brenlow\\x\\Y"));
    EXPECT_FALSE(fs::exists(Host("My Documents/Brenlow/x/y")));
    // The root itself is refused.
    EXPECT_FALSE(files::RemoveFolder(L"\\"));
}

TEST_F(FileOpsTest, delete_removes_files_only) {
    WriteHost("a.txt", "");
    fs::create_directories(Host("folder"));
    // A path without a leading separator is taken from the root as well.
    EXPECT_TRUE(files::DeleteFile(L"A.TXT"));
    EXPECT_FALSE(fs::exists(Host("a.txt")));
    EXPECT_FALSE(files::DeleteFile(L"a.txt"));
    EXPECT_FALSE(files::DeleteFile(L"folder"));
    EXPECT_TRUE(fs::is_directory(Host("folder")));
}

TEST_F(FileOpsTest, copy_keeps_content_and_write_time_and_honours_fail_if_exists) {
    // The length is given because the data starts with a zero byte; without it the string would
    // end there and be empty. Three control bytes, a space and "data" make 8.
    WriteHost("src.bin", std::string("\0\1\2 data", 8));
    // A fixed write time, so a copy stamped with the current time would compare unequal.
    files::FileTime written = files::ToFileTime(1600000000, 0);
    ASSERT_TRUE(files::SetFileTimes(L"src.bin", nullptr, &written));
    WriteHost("old.bin", "old");

    EXPECT_TRUE(files::CopyFile(L"SRC.bin", L"copy.bin", true));
    EXPECT_EQ(ReadHost("copy.bin"), ReadHost("src.bin"));
    files::FileTime copied = 0;
    ASSERT_TRUE(files::GetFileTimes(L"copy.bin", nullptr, nullptr, &copied));
    EXPECT_EQ(copied, written);

    // "OLD.bin" meets the existing "old.bin" despite the case, so the flag makes the copy fail and
    // the old content must survive.
    EXPECT_FALSE(files::CopyFile(L"src.bin", L"OLD.bin", true));
    EXPECT_EQ(ReadHost("old.bin"), "old");
    EXPECT_TRUE(files::CopyFile(L"src.bin", L"OLD.bin", false));
    EXPECT_EQ(ReadHost("old.bin"), ReadHost("src.bin")) << "the existing spelling is kept";
    EXPECT_FALSE(files::CopyFile(L"missing.bin", L"x.bin", false));
    // A copy whose source is missing must not leave an empty target behind.
    EXPECT_FALSE(fs::exists(Host("x.bin")));
}

// Makes a copy fail halfway by limiting the file size of the process: 100000 bytes cannot be
// written under a limit of 1000. The old target must stay whole.
TEST_F(FileOpsTest, failed_copy_leaves_the_old_target) {
    WriteHost("big.bin", std::string(100000, 'b'));
    WriteHost("target.bin", "keep me");
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    // Passing the limit raises SIGXFSZ, which ends the process by default. Ignored, it lets the
    // write return an error that CopyFile can report.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    // Just the soft limit is lowered; the hard one stays, so the saved value can be set again
    // without privileges.
    rlimit small = saved;
    small.rlim_cur = 1000; // a full card, for root as well
    setrlimit(RLIMIT_FSIZE, &small);
    bool copied = files::CopyFile(L"big.bin", L"target.bin", false);
    // The limit covers the whole process, so it is lifted before any check can write a report, and
    // before the signal gets its old handler back.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(copied);
    EXPECT_EQ(ReadHost("target.bin"), "keep me");
    // Two entries, the source and the target: no partly written temporary remains.
    EXPECT_EQ(EntryCount(), 2u);
}

TEST_F(FileOpsTest, move_renames_refuses_an_existing_target_and_changes_case) {
    WriteHost("a.txt", "a");
    WriteHost("b.txt", "b");
    fs::create_directories(Host("Folder"));
    EXPECT_TRUE(files::MoveFile(L"A.txt", L"\\folder\\moved.txt"));
    EXPECT_EQ(ReadHost("Folder/moved.txt"), "a");
    // The target exists as "moved.txt", so the move is refused and the source stays where it was.
    EXPECT_FALSE(files::MoveFile(L"b.txt", L"\\Folder\\MOVED.TXT"));
    EXPECT_EQ(ReadHost("b.txt"), "b");
    // The name found at the target is the source itself, so a change of case alone is not refused
    // as an existing target.
    EXPECT_TRUE(files::MoveFile(L"b.txt", L"B.TXT"));
    EXPECT_TRUE(fs::exists(Host("B.TXT")));
    EXPECT_FALSE(fs::exists(Host("b.txt")));
    EXPECT_TRUE(files::MoveFile(L"Folder", L"Renamed"));
    EXPECT_TRUE(fs::is_directory(Host("Renamed")));
    EXPECT_FALSE(files::MoveFile(L"missing", L"x"));
    EXPECT_FALSE(files::MoveFile(L"B.TXT", L"..\\out.txt"));
}

TEST_F(FileOpsTest, replace_renames_over_an_existing_file) {
    WriteHost("new.dbf", "new");
    WriteHost("Old.dbf", "old");
    fs::create_directories(Host("Folder"));
    struct Case {
        const wchar_t* from;
        const wchar_t* to;
        bool replaced;
    } cases[] = {
        {L"NEW.dbf", L"old.DBF", true}, // the target keeps its own spelling
        {L"missing.dbf", L"Old.dbf", false},
        {L"Folder", L"Old.dbf", false},
        {L"Old.dbf", L"..\\escape.dbf", false},
    };
    // The rows run in order on the same files. The first uses up new.dbf and puts "new" into
    // Old.dbf; the failing rows after it must leave that content alone, as the next check shows.
    for (const Case& c : cases)
        EXPECT_EQ(files::ReplaceFile(c.from, c.to), c.replaced) << testing::PrintToString(std::wstring(c.from));
    EXPECT_EQ(ReadHost("Old.dbf"), "new");
    EXPECT_FALSE(fs::exists(Host("new.dbf")));
    EXPECT_TRUE(files::ReplaceFile(L"old.dbf", L"fresh.dbf")) << "a missing target is a plain rename";
    EXPECT_EQ(ReadHost("fresh.dbf"), "new");
}

TEST_F(FileOpsTest, a_copy_fault_fails_only_the_chosen_copy) {
    WriteHost("a.txt", "a");
    std::vector<bool> results;
    {
        // The fault counts copies from its construction: with 3, the first two succeed, the third
        // fails and the fourth succeeds again.
        files::ScopedCopyFault fault(3);
        for (const wchar_t* to : {L"1.txt", L"2.txt", L"3.txt", L"4.txt"})
            results.push_back(files::CopyFile(L"a.txt", to, false));
    }
    EXPECT_EQ(results, (std::vector<bool>{true, true, false, true}));
    EXPECT_FALSE(fs::exists(Host("3.txt"))) << "nothing is written by the failed copy";
    EXPECT_TRUE(files::CopyFile(L"a.txt", L"3.txt", false)) << "the fault ends with its scope";
}

} // namespace
