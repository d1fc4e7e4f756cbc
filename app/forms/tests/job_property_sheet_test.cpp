// The job's properties offscreen: the job page's texts from the job path, and the sheet's pages.
#include "app/coordsys/coordsys_resources.h"
#include "app/forms/job_page_resources.h"
#include "app/forms/job_property_sheet.h"
#include "app/forms/tests/page_picture.h"
#include "app/receiver/position/job_coord_system.h"
#include "platform/files/device_root.h"
#include "platform/ui/modal_hooks.h"
#include "platform/ui/resources.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>

namespace {

// Gives the tests the embedded program resources and an empty device root holding only My
// Documents. The process id in the folder's name keeps test programs that run at the same time out
// of one another's files.
class JobPropertySheetTest : public testing::Test {
protected:
    void SetUp() override {
        ui::SetProgramResources(ui::ResourceModule::Embedded("rudizodiv"));
        std::string root = testing::TempDir() + "/job_property_" + std::to_string(getpid());
        // Removed first, since an earlier process with the same id may have left files behind. The
        // single quotes keep a path with blanks in it one argument for the shell.
        ASSERT_EQ(std::system(("rm -rf '" + root + "' && mkdir -p '" + root + "/My Documents'").c_str()), 0);
        ASSERT_TRUE(files::SetDeviceRoot(root));
    }
};

// The name runs from the last backslash to the last full stop, so "a.b.shp" gives "a.b"; with no
// full stop after that backslash the name is empty, not the whole file name. Kinds 1 to 5 have a
// type text, while 0 and 6 on either side give an empty one.
TEST_F(JobPropertySheetTest, job_page_texts_come_from_the_path_and_kind) {
    const struct {
        std::wstring path;
        int kind;
        JobPageTexts texts;
    } cases[] = {
        {L"\\My Documents\\survey1.csv", 1, {L"survey1", L"Survey File", L"\\My Documents"}},
        {L"\\Storage Card\\Jobs\\a.b.shp", 5, {L"a.b", L"Shape File", L"\\Storage Card\\Jobs"}},
        {L"\\My Documents\\noextension", 2, {L"", L"Map File", L"\\My Documents"}},
        {L"\\My.Documents\\job", 3, {L"", L"DXF File", L"\\My.Documents"}}, // the full stop is the folder's
        {L"\\site.axf", 4, {L"site", L"AXF Database", L""}},
        {L"\\My Documents\\x.map", 0, {L"x", L"", L"\\My Documents"}},
        {L"\\My Documents\\x.map", 6, {L"x", L"", L"\\My Documents"}},
    };
    for (const auto& c : cases) {
        const JobPageTexts texts = JobPageTextsFor(c.path, c.kind);
        const std::string label(c.path.begin(), c.path.end());
        EXPECT_EQ(texts.name, c.texts.name) << label;
        EXPECT_EQ(texts.type, c.texts.type) << label;
        EXPECT_EQ(texts.location, c.texts.location) << label;
    }
}

TEST_F(JobPropertySheetTest, shows_the_job_page_and_the_system_page_with_new_disabled) {
    JobCoordSystem system;
    CJobPropertySheet sheet(&system, L"", true, {L"\\My Documents\\survey1.csv", 1});
    sheet.disableNewSystem = true;
    // Stays 0 unless the hook runs, so the check after DoModal also proves that the sheet was
    // opened.
    int pages = 0;
    ui::ScopedModalHook hook([&](ui::Dialog& form) {
        auto& shown = static_cast<CJobPropertySheet&>(form);
        pages = shown.GetPageCount();
        EXPECT_EQ(shown.GetActivePage(), &shown.jobPage);
        EXPECT_EQ(shown.jobPage.Item(IDC_JOB_NAME)->GetText(), L"survey1");
        EXPECT_EQ(shown.jobPage.Item(IDC_JOB_TYPE)->GetText(), L"Survey File");
        EXPECT_EQ(shown.jobPage.Item(IDC_JOB_LOCATION)->GetText(), L"\\My Documents");
        // The New button belongs to the second page, index 1, so that page is brought up first.
        ASSERT_TRUE(shown.SetActivePage(1));
        ui::Control* newButton = shown.coordSystemPage.Item(IDC_CS_NEW);
        ASSERT_NE(newButton, nullptr);
        EXPECT_FALSE(newButton->IsEnabled());
        form.PressButton(ui::IdCancel);
    });
    sheet.DoModal();
    EXPECT_EQ(pages, 2);
}

TEST_F(JobPropertySheetTest, without_a_system_or_the_flag_the_pages_are_left_out) {
    const struct {
        bool withSystem, showJob;
        int pages;
    } cases[] = {{false, true, 1}, {true, false, 1}, {false, false, 0}};
    JobCoordSystem system;
    for (const auto& c : cases) {
        // The sheet is not run here, so its pages must be in place when the constructor returns. A
        // null system or a false flag costs one page, and both together leave none.
        CJobPropertySheet sheet(c.withSystem ? &system : nullptr, L"", c.showJob, {L"\\a.csv", 1});
        EXPECT_EQ(sheet.GetPageCount(), c.pages);
    }
}

} // namespace
