// The survey exchange dialog offscreen: what it opens with from its settings file, the moves
// between its lists, and what OK saves and hands to the exchange.
#include "app/forms/exchange_settings.h"
#include "app/forms/form_ids.h"
#include "app/forms/survey_exchange_dlg.h"
#include "app/forms/tests/page_picture.h"
#include "app/map/tests/fake_layer.h"
#include "app/receiver/position/job_coord_system.h"
#include "app/storage/csv/csv_token.h"
#include "platform/files/device_root.h"
#include "platform/files/file_modes.h"
#include "platform/files/file_ops.h"
#include "platform/ui/modal_hooks.h"
#include "platform/ui/resources.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>

namespace {

// Both paths are device paths. SetUp points the device root at a temporary folder, so the settings
// file ends up in root_ + "/My Documents/Brenlow", which SetUp creates.
const wchar_t* const kSettings = L"\\My Documents\\Brenlow\\export.xch";
const wchar_t* const kText = L"\\My Documents\\points.txt";

// What the exchange was handed.
struct Handed {
    int calls = 0;
    VectorStorage* storage = nullptr;
    std::wstring path;
    // The question mark matches none of the separators the dialog lists, so a separator that was
    // never handed over can't pass for a real one.
    wchar_t separator = L'?';
    SurveyColumns columns;
};
// It lives at file scope because the recording function is a plain function without state of its
// own. It outlives each test, so SetUp clears it.
Handed handed;

// Stands in for the real exchange: it moves no records, notes its arguments and returns a fixed
// 42, which the dialog has to report through GetRecordCount.
int RecordingExchange(VectorStorage* storage, const std::wstring& path, wchar_t separator,
                      const SurveyColumns& columns) {
    ++handed.calls;
    // The assignment replaces the whole struct, so the count raised just before is passed back in.
    // Left out of the braces, calls would go back to 0.
    handed = {handed.calls, storage, path, separator, columns};
    return 42;
}

// The entries come in list order, so comparing the result checks the order as well as the
// contents.
std::vector<std::wstring> Entries(const ui::ListBox& list) {
    std::vector<std::wstring> entries;
    for (int i = 0; i < list.GetCount(); ++i)
        entries.push_back(list.GetText(i));
    return entries;
}

class SurveyExchangeDlgTest : public testing::Test {
protected:
    void SetUp() override {
        ui::SetProgramResources(ui::ResourceModule::Embedded("rudizodiv"));
        // The process id keeps test processes that run at the same time apart. Tests within one
        // process share the folder, which is why the next step deletes it before creating it
        // again.
        root_ = testing::TempDir() + "/survey_exchange_" + std::to_string(getpid());
        ASSERT_EQ(std::system(("rm -rf '" + root_ + "' && mkdir -p '" + root_ + "/My Documents/Brenlow'").c_str()), 0);
        ASSERT_TRUE(files::SetDeviceRoot(root_));
        // Without this reset the call count of an earlier test would carry over, and the checks
        // for exactly one or no call would fail.
        handed = {};
    }
    // Runs the dialog with `script` acting as the user; the dialog's result.
    int Run(const std::function<void(CSurveyExchangeDlg&)>& script) {
        CSurveyExchangeDlg dialog(kSettings, kText, &layer_, &RecordingExchange);
        int result = 0;
        // The hook runs while DoModal is showing the form, so `script` acts on live controls. The
        // cast holds only as long as this dialog is the one modal form shown during the run.
        ui::ScopedModalHook hook([&](ui::Dialog& form) { script(static_cast<CSurveyExchangeDlg&>(form)); });
        result = dialog.DoModal();
        // The dialog ends with this function, so the count is copied to the fixture for checks
        // made after the run.
        records_ = dialog.GetRecordCount();
        return result;
    }
    static ui::ListBox& Available(ui::Dialog& d) { return *d.ItemAs<ui::ListBox>(IDC_EXCHANGE_AVAILABLE); }
    static ui::ListBox& Selected(ui::Dialog& d) { return *d.ItemAs<ui::ListBox>(IDC_EXCHANGE_SELECTED); }
    static ui::ComboBox& Separator(ui::Dialog& d) { return *d.ItemAs<ui::ComboBox>(IDC_EXCHANGE_SEPARATOR); }
    // Works as a user would, picking the entry by its shown text and then pressing the button. The
    // search starts at -1, which is before the first entry, so the entire list is covered.
    static void Add(ui::Dialog& d, const std::wstring& shown) {
        Available(d).PickByUser(Available(d).FindStringExact(-1, shown));
        d.PressButton(IDC_EXCHANGE_ADD);
    }
    std::string root_;
    FakeLayer layer_{L"\\My Documents\\job.csv"};
    // No exchange returns -1 here, so a count that was never taken over shows.
    int records_ = -1;
};

// The order in which a projected job offers its fields, by display text. The settings file uses
// other names, such as X for Easting and Id for ID.
const std::vector<std::wstring> kAllFields = {
    L"ID",     L"Description", L"Easting", L"Northing", L"Altitude", L"Satellites",      L"PDOP",
    L"Status", L"HRMS",        L"VRMS",    L"Date",     L"Time",     L"Occupation time", L"Not used field"};

TEST_F(SurveyExchangeDlgTest, opens_from_its_settings_file) {
    // In each file the first line is the separator character itself and the rest are field names.
    // The word "Comma" in that place is not recognised and the default comma applies, yet the X
    // after it is still read.
    const struct {
        const char* label;
        const char* bytes; // null: no file
        std::wstring separator;
        std::vector<std::wstring> selected;
    } cases[] = {
        {"no file", nullptr, L"Comma", {}},
        {"a TAB line", "\t\r\nId\r\nZ\r\n", L"Tab", {L"ID", L"Altitude"}},
        {"a name is no separator", "Comma\r\nX\r\n", L"Comma", {L"Easting"}},
        {"semicolon, unknown names dropped",
         ";\r\nY\r\nWhatever\r\nNotUsed\r\nNotUsed\r\n",
         L"Semicolon",
         {L"Northing", L"Not used field", L"Not used field"}},
        {"space", " \r\n", L"Space", {}},
    };
    for (const auto& c : cases) {
        // The file of the previous case has to go first, or the "no file" case would read whatever
        // was there before.
        files::DeleteFile(kSettings);
        if (c.bytes != nullptr) {
            ASSERT_TRUE(files::WriteBinaryFile(kSettings, c.bytes));
        }
        Run([&](CSurveyExchangeDlg& d) {
            EXPECT_EQ(Separator(d).GetText(), c.separator) << c.label;
            EXPECT_EQ(Entries(Selected(d)), c.selected) << c.label;
            // The available list keeps its order without what is selected; "Not used field" stays.
            std::vector<std::wstring> available;
            // Builds the expected rest from the full list. In the semicolon case only Northing is
            // left out, so 13 of the 14 entries remain, with "Not used field" among them although
            // it was selected twice.
            for (const std::wstring& field : kAllFields)
                if (field == L"Not used field" ||
                    std::find(c.selected.begin(), c.selected.end(), field) == c.selected.end())
                    available.push_back(field);
            EXPECT_EQ(Entries(Available(d)), available) << c.label;
        });
    }
}

TEST_F(SurveyExchangeDlgTest, separators_are_listed_sorted) {
    Run([&](CSurveyExchangeDlg& d) {
        std::vector<std::wstring> shown;
        for (int i = 0; i < Separator(d).GetCount(); ++i)
            shown.push_back(Separator(d).GetLBText(i));
        EXPECT_EQ(shown, (std::vector<std::wstring>{L"Comma", L"Semicolon", L"Space", L"Tab"}));
    });
}

TEST_F(SurveyExchangeDlgTest, moves_fields_and_ok_saves_them_and_runs_the_exchange) {
    std::unique_ptr<CsvToken::ColumnSet> tokens = CsvToken::CreatePointExportTokens();
    const int result = Run([&](CSurveyExchangeDlg& d) {
        // Without a selection neither button does anything.
        d.PressButton(IDC_EXCHANGE_ADD);
        d.PressButton(IDC_EXCHANGE_REMOVE);
        EXPECT_EQ(Selected(d).GetCount(), 0);
        // Afterwards the selected list holds ID, Not used field, Easting, Not used field, Northing
        // and Date at the indices 0 to 5. The removals below pick by these indices, so a change
        // here moves them.
        for (const wchar_t* shown : {L"ID", L"Not used field", L"Easting", L"Not used field", L"Northing", L"Date"})
            Add(d, shown);
        EXPECT_EQ(Available(d).FindStringExact(-1, L"ID"), -1);
        EXPECT_NE(Available(d).FindStringExact(-1, L"Not used field"), -1);
        // "<-" takes Date back to the end of the available list, a "Not used field" only away.
        Selected(d).PickByUser(5);
        d.PressButton(IDC_EXCHANGE_REMOVE);
        // Date returns behind "Not used field" and not to its old place before Time.
        EXPECT_EQ(Available(d).GetText(Available(d).GetCount() - 1), L"Date");
        // With Date gone, index 3 is the second "Not used field". The one at index 1 stays, and
        // the Add below puts a new one at the end, which gives the five columns checked after the
        // run.
        Selected(d).PickByUser(3);
        d.PressButton(IDC_EXCHANGE_REMOVE);
        EXPECT_EQ(Entries(Selected(d)), (std::vector<std::wstring>{L"ID", L"Not used field", L"Easting", L"Northing"}));
        Add(d, L"Not used field");
        Separator(d).PickByUser(Separator(d).FindStringExact(-1, L"Tab"));
        EXPECT_TRUE(TakePicture(d, "survey_exchange_dlg.png"));
        d.PressButton(ui::IdOk);
    });
    EXPECT_EQ(result, ui::IdOk);
    // 42 is the return value of RecordingExchange, so the dialog passes the exchange's own count
    // on.
    EXPECT_EQ(records_, 42);
    EXPECT_EQ(handed.calls, 1);
    EXPECT_EQ(handed.storage, layer_.GetStorage());
    EXPECT_EQ(handed.path, kText);
    EXPECT_EQ(handed.separator, L'\t');
    // Each column is the set's token of that name; the two "Not used field" entries are the same
    // ignored column.
    ASSERT_EQ(handed.columns.size(), 5u);
    EXPECT_EQ(handed.columns[1], handed.columns[4]);
    EXPECT_NE(handed.columns[0], handed.columns[2]);
    std::string bytes;
    ASSERT_TRUE(files::ReadBinaryFile(kSettings, bytes));
    // The file holds the separator as a raw character and then the field names in selected order,
    // each line ended by CR LF. Names are saved instead of display texts, so a job of the other
    // kind can show the same file in its own words.
    EXPECT_EQ(bytes, "\t\r\nId\r\nNotUsed\r\nX\r\nY\r\nNotUsed\r\n");
}

TEST_F(SurveyExchangeDlgTest, ok_with_nothing_selected_saves_the_separator_alone) {
    Run([&](CSurveyExchangeDlg& d) { d.PressButton(ui::IdOk); });
    std::string bytes;
    ASSERT_TRUE(files::ReadBinaryFile(kSettings, bytes));
    // The folder starts out empty, so the dialog opens with its default comma and saves just that.
    // An empty selection is no reason to refuse OK: the exchange still runs, with no columns.
    EXPECT_EQ(bytes, ",\r\n");
    EXPECT_EQ(handed.calls, 1);
    EXPECT_TRUE(handed.columns.empty());
}

TEST_F(SurveyExchangeDlgTest, a_typed_separator_off_the_list_is_refused_and_nothing_is_saved) {
    // Has to exist before the dialog runs, so that the refusal's message is caught and can be read
    // inside the script.
    ui::MessageBoxRecorder boxes;
    const int result = Run([&](CSurveyExchangeDlg& d) {
        Add(d, L"ID");
        Separator(d).TypeByUser(L"|");
        d.PressButton(ui::IdOk);
        // The dialog is still running after the refusal, so the second attempt below happens in
        // the same run.
        EXPECT_FALSE(d.IsEnded());
        EXPECT_EQ(boxes.LastText(), L"Please choose a separator from the list.");
        // Typing a listed name is as good as choosing it.
        Separator(d).TypeByUser(L"Semicolon");
        d.PressButton(ui::IdOk);
    });
    EXPECT_EQ(result, ui::IdOk);
    // A count of one for two presses of OK shows that the refused press never reached the
    // exchange.
    EXPECT_EQ(handed.calls, 1);
    EXPECT_EQ(handed.separator, L';');
}

TEST_F(SurveyExchangeDlgTest, an_unwritable_settings_file_keeps_the_dialog_open) {
    // Takes away the folder that SetUp made, so that writing the settings file fails.
    ASSERT_EQ(std::system(("rm -rf '" + root_ + "/My Documents/Brenlow'").c_str()), 0);
    Run([&](CSurveyExchangeDlg& d) {
        d.PressButton(ui::IdOk);
        EXPECT_FALSE(d.IsEnded());
    });
    // Saving comes before the exchange: when it fails, no records are moved.
    EXPECT_EQ(handed.calls, 0);
}

TEST_F(SurveyExchangeDlgTest, display_texts_of_both_job_kinds_name_the_same_fields) {
    CSurveyExchangeDlg dialog(kSettings, kText, &layer_, &RecordingExchange);
    // Each pair is a display text and the name it stands for. Both words for a coordinate lead to
    // one name whatever the current job is, and a mere beginning such as "Lat" matches nothing and
    // gives an empty string.
    const std::pair<std::wstring, std::wstring> cases[] = {
        {L"Latitude", L"Y"},
        {L"Northing", L"Y"},
        {L"Longitude", L"X"},
        {L"Easting", L"X"},
        {L"ID", L"Id"},
        {L"Altitude", L"Z"},
        {L"Not used field", L"NotUsed"},
        {L"Occupation time", L"Occupation time"},
        {L"Lat", L""},
    };
    for (const auto& [shown, name] : cases)
        EXPECT_EQ(dialog.NameOf(shown), name) << std::string(shown.begin(), shown.end());
    EXPECT_EQ(dialog.DisplayOf(L"X"), L"Easting");
    EXPECT_EQ(dialog.DisplayOf(L"Nothing"), L"");
}

// The lambda given to SetJobSystemSource captures nothing, so it can reach the test's local job
// only through a variable at this scope.
JobCoordSystem* geographicJob = nullptr;

TEST_F(SurveyExchangeDlgTest, a_geographic_job_shows_latitude_and_longitude_also_for_projected_settings) {
    JobCoordSystem job; // without a horizontal system a job is geographic
    ASSERT_TRUE(job.IsGeographic());
    geographicJob = &job;
    CsvToken::SetJobSystemSource([] { return geographicJob; });
    // Saved in a projected job: X, then Y.
    ASSERT_TRUE(files::WriteBinaryFile(kSettings, ",\r\nId\r\nX\r\nY\r\n"));
    Run([&](CSurveyExchangeDlg& d) {
        // The selection keeps the order of the file, X before Y, so Longitude comes first here
        // although the available list of a geographic job puts Latitude first.
        EXPECT_EQ(Entries(Selected(d)), (std::vector<std::wstring>{L"ID", L"Longitude", L"Latitude"}));
        EXPECT_EQ(Entries(Available(d)),
                  (std::vector<std::wstring>{L"Description", L"Altitude", L"Satellites", L"PDOP", L"Status", L"HRMS",
                                             L"VRMS", L"Date", L"Time", L"Occupation time", L"Not used field"}));
    });
    // With no file nothing is selected, and the available list shows its full order.
    files::DeleteFile(kSettings);
    Run([&](CSurveyExchangeDlg& d) {
        const std::vector<std::wstring> shown = Entries(Available(d));
        // Guards the begin() + 5 below. A failed ASSERT leaves only this lambda, not the test
        // around it.
        ASSERT_GE(shown.size(), 5u);
        // Latitude before Longitude in a geographic job.
        EXPECT_EQ(std::vector<std::wstring>(shown.begin(), shown.begin() + 5),
                  (std::vector<std::wstring>{L"ID", L"Description", L"Latitude", L"Longitude", L"Altitude"}));
        d.PressButton(ui::IdOk);
    });
    // The source has to be withdrawn before `job` goes out of scope. Otherwise later tests would
    // see a geographic job through a pointer to a dead object.
    CsvToken::SetJobSystemSource(nullptr);
    geographicJob = nullptr;
}

} // namespace
