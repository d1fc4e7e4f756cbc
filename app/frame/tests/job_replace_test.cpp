// The whole-job replace and its journal: the journal's text, and a stop at each step of a replace
// finished or undone by the next Recover, so that the job is always the old set or the new one.
#include <gtest/gtest.h>

#include "app/frame/job_replace.h"
#include "platform/files/file_find.h"
#include "platform/files/file_ops.h"
#include "platform/files/tests/temp_root.h"

#include <map>

namespace {

using job_replace::Entry;
using job_replace::Recovery;

TEST(ReplaceJournal, names_and_text_round_trip_and_damage_is_refused) {
    EXPECT_EQ(job_replace::WorkName(L"\\My Documents\\site.csv"), L"\\My Documents\\site_TEMP.csv");
    EXPECT_EQ(job_replace::WorkName(L"\\My Documents\\a.b\\site"), L"\\My Documents\\a.b\\site");
    EXPECT_EQ(job_replace::WorkName(L".csv"), L".csv");

    const std::vector<Entry> entries = {{L".shp", true}, {L".gps", false}};
    const std::string text = job_replace::FormatJournal(entries);
    std::vector<Entry> read;
    ASSERT_TRUE(job_replace::ParseJournal(text, read));
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[1].extension, L".gps");
    EXPECT_FALSE(read[1].targetExisted);
    // Every cut of it, and a changed byte, is no journal.
    for (size_t cut = 0; cut < text.size(); ++cut)
        EXPECT_FALSE(job_replace::ParseJournal(text.substr(0, cut), read)) << cut;
    std::string changed = text;
    changed[changed.find(".gps")] = ',';
    EXPECT_FALSE(job_replace::ParseJournal(changed, read));
    EXPECT_TRUE(read.empty());
    // An extension that would leave the folder is refused even with a right checksum.
    EXPECT_FALSE(job_replace::ParseJournal(job_replace::FormatJournal({{L".\\..\\x", true}}), read));
}

class JobReplace : public files::testing::TempRoot {
protected:
    void SetUp() override {
        TempRoot::SetUp();
        ASSERT_TRUE(files::CreateFolders(L"\\Jobs"));
    }
    // Files of the folder, byte for byte (a journal has bare line feeds).
    void Write(const std::wstring& path, const std::string& bytes) {
        WriteHost("Jobs/" + std::string(path.begin() + path.rfind(L'\\') + 1, path.end()), bytes);
    }
    std::map<std::wstring, std::string> Folder() {
        std::map<std::wstring, std::string> files;
        for (const files::FindData& found : files::ListFiles(L"\\Jobs\\*"))
            files[found.name] = ReadHost("Jobs/" + std::string(found.name.begin(), found.name.end()));
        return files;
    }
    const std::wstring job_ = L"\\Jobs\\site.shp";
};

TEST_F(JobReplace, replaces_every_file_the_work_job_wrote_and_leaves_nothing_else) {
    Write(L"\\Jobs\\site.shp", "old shp");
    Write(L"\\Jobs\\site.dbf", "old dbf");
    Write(L"\\Jobs\\site.drw", "display"); // not written by the work job: stays
    Write(L"\\Jobs\\site_TEMP.shp", "new shp");
    Write(L"\\Jobs\\site_TEMP.dbf", "new dbf");
    Write(L"\\Jobs\\site_TEMP.gps", "new gps");
    ASSERT_TRUE(job_replace::Replace(job_));
    const std::map<std::wstring, std::string> expected = {
        {L"site.dbf", "new dbf"}, {L"site.drw", "display"}, {L"site.gps", "new gps"}, {L"site.shp", "new shp"}};
    EXPECT_EQ(Folder(), expected);
    // Nothing to replace: false, and nothing changes.
    EXPECT_FALSE(job_replace::Replace(job_));
    EXPECT_EQ(Folder(), expected);
    EXPECT_EQ(job_replace::Recover(job_), Recovery::kNone);
}

TEST_F(JobReplace, a_stop_at_any_step_gives_the_old_set_or_the_new_one) {
    const std::map<std::wstring, std::string> oldSet = {{L"site.dbf", "old dbf"}, {L"site.shp", "old shp"}};
    const std::map<std::wstring, std::string> newSet = {
        {L"site.dbf", "new dbf"}, {L"site.gps", "new gps"}, {L"site.shp", "new shp"}};
    const std::string journal =
        job_replace::FormatJournal({{L".dbf", true}, {L".gps", false}, {L".shp", true}});
    struct Case {
        const char* label;
        std::map<std::wstring, std::string> files; // the folder at the stop
        Recovery recovery;
        bool isNew;
    };
    const Case cases[] = {
        {"work written, no journal yet",
         {{L"site.shp", "old shp"}, {L"site.dbf", "old dbf"}, {L"site_TEMP.shp", "new shp"},
          {L"site_TEMP.dbf", "new dbf"}, {L"site_TEMP.gps", "new gps"}},
         Recovery::kNone, false},
        {"journal written",
         {{L"site.shp", "old shp"}, {L"site.dbf", "old dbf"}, {L"site_TEMP.shp", "new shp"},
          {L"site_TEMP.dbf", "new dbf"}, {L"site_TEMP.gps", "new gps"}, {L"site.shp.replace", journal}},
         Recovery::kFinished, true},
        {"one backup made",
         {{L"site.shp.old", "old shp"}, {L"site.dbf", "old dbf"}, {L"site_TEMP.shp", "new shp"},
          {L"site_TEMP.dbf", "new dbf"}, {L"site_TEMP.gps", "new gps"}, {L"site.shp.replace", journal}},
         Recovery::kFinished, true},
        {"two files in place",
         {{L"site.shp.old", "old shp"}, {L"site.dbf.old", "old dbf"}, {L"site.shp", "new shp"},
          {L"site.dbf", "new dbf"}, {L"site_TEMP.gps", "new gps"}, {L"site.shp.replace", journal}},
         Recovery::kFinished, true},
        {"backups partly deleted",
         {{L"site.dbf.old", "old dbf"}, {L"site.shp", "new shp"}, {L"site.dbf", "new dbf"},
          {L"site.gps", "new gps"}, {L"site.shp.replace", journal}},
         Recovery::kFinished, true},
        {"a work file lost before its rename",
         {{L"site.shp.old", "old shp"}, {L"site.dbf", "old dbf"}, {L"site.shp", "new shp"},
          {L"site_TEMP.dbf", "new dbf"}, {L"site.shp.replace", journal}},
         Recovery::kRolledBack, false},
        {"damaged journal",
         {{L"site.shp", "old shp"}, {L"site.dbf", "old dbf"}, {L"site.shp.replace", journal.substr(0, 20)}},
         Recovery::kNone, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        for (const auto& [name, text] : Folder())
            files::DeleteFile(L"\\Jobs\\" + name);
        for (const auto& [name, text] : c.files)
            Write(L"\\Jobs\\" + name, text);
        EXPECT_EQ(job_replace::Recover(job_), c.recovery);
        std::map<std::wstring, std::string> after = Folder();
        if (c.recovery == Recovery::kNone && !c.isNew) {
            // Left work files are for the next calibration to clear; the job is the old one.
            job_replace::DeleteWorkFiles(job_);
            after = Folder();
        }
        EXPECT_EQ(after, c.isNew ? newSet : oldSet);
    }
}

} // namespace
