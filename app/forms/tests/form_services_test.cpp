/*
 * Checks the helpers that the forms share: converting between day numbers and calendar parts,
 * picking a day in the calendar dialog, and taking or choosing a picture. The date tests are plain
 * table checks in both directions. The dialog and photo tests run without a user, because scoped
 * hooks supply the picked day or the file path. Photo tests also map the device root to a
 * temporary folder, so device paths such as \My Documents\Photos lead to real files there.
 */
#include "app/forms/calendar_dlg.h"
#include "app/forms/form_ids.h"
#include "app/forms/ole_date.h"
#include "app/forms/photo_functions.h"

#include "platform/files/device_root.h"
#include "platform/ui/modal_hooks.h"
#include "platform/ui/month_calendar.h"
#include "platform/ui/resources.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <unistd.h>

namespace {

TEST(OleDate, days_since_the_end_of_1899_with_the_time_as_fraction) {
    // Before day 0 the whole part counts days backwards, but the fraction is still time after
    // midnight: -1.25 is 29 December at 06:00, not 28 December at 18:00. Days 60 and 61 are 28
    // February and 1 March 1900, since that year has no leap day.
    struct Row {
        double date;
        OleDateParts parts;
    } rows[] = {
        {0.0, {1899, 12, 30, 0, 0, 0}},         {1.0, {1899, 12, 31, 0, 0, 0}},
        {-1.0, {1899, 12, 29, 0, 0, 0}},        {2.5, {1900, 1, 1, 12, 0, 0}},
        {-1.25, {1899, 12, 29, 6, 0, 0}},       {60.0, {1900, 2, 28, 0, 0, 0}},
        {61.0, {1900, 3, 1, 0, 0, 0}},          {36526.0, {2000, 1, 1, 0, 0, 0}},
        {45000.75, {2023, 3, 15, 18, 0, 0}},    {45351.0, {2024, 2, 29, 0, 0, 0}},
        {-657434.0, {100, 1, 1, 0, 0, 0}},      {2958465.0, {9999, 12, 31, 0, 0, 0}},
        {36526.0 + 3661.0 / 86400, {2000, 1, 1, 1, 1, 1}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.date);
        OleDateParts p;
        ASSERT_TRUE(OleDateToParts(r.date, p));
        EXPECT_EQ(std::vector({p.year, p.month, p.day, p.hour, p.minute, p.second}),
                  std::vector({r.parts.year, r.parts.month, r.parts.day, r.parts.hour, r.parts.minute, r.parts.second}));
        double back = 0;
        ASSERT_TRUE(OleDateFromParts(r.parts, back));
        EXPECT_NEAR(back, r.date, 1e-9);
    }
    // A time that rounds to midnight is the next day, on either side of the epoch.
    OleDateParts p;
    ASSERT_TRUE(OleDateToParts(1.9999999, p));
    EXPECT_EQ(std::vector({p.year, p.month, p.day, p.hour}), std::vector({1900, 1, 1, 0}));
    // The date part is 29 December with a time just short of 24 hours. Rounding carries it to
    // midnight on the 30th, forward in time although the number is negative.
    ASSERT_TRUE(OleDateToParts(-1.9999999, p));
    EXPECT_EQ(std::vector({p.year, p.month, p.day, p.hour}), std::vector({1899, 12, 30, 0}));
    // The first two lie one day beyond the ends of the range in the table above; the others are
    // not finite numbers.
    for (double bad : {2958466.0, -657435.0, double(NAN), HUGE_VAL})
        EXPECT_FALSE(OleDateToParts(bad, p)) << bad;
    double d = 0;
    // In turn: a 31st of April, a leap day in 1900, a thirteenth month, a year below 100 and an
    // hour of 24.
    for (OleDateParts bad : {OleDateParts{2023, 4, 31}, OleDateParts{1900, 2, 29}, OleDateParts{2023, 13, 1},
                             OleDateParts{99, 12, 31}, OleDateParts{2023, 1, 1, 24, 0, 0}})
        EXPECT_FALSE(OleDateFromParts(bad, d)) << bad.year << "-" << bad.month << "-" << bad.day;
}

void UseProgramResources() {
    ui::ResourceModule* m = ui::ResourceModule::Embedded("rudizodiv");
    ASSERT_NE(m, nullptr);
    ui::SetProgramResources(m);
}

TEST(CCalendarDlg, shows_the_day_of_the_date_and_returns_the_picked_day) {
    UseProgramResources();
    for (bool ok : {true, false}) {
        CCalendarDlg dialog;
        // The number carries a time of 18:00, which the calendar cannot show but which matters for
        // the result on Cancel.
        dialog.SetDate(45000.75);
        dialog.SetCaption(L"Inspected");
        ui::Date shown;
        std::wstring label;
        ui::ScopedModalHook hook([&](ui::Dialog& d) {
            auto* calendar = d.ItemAs<ui::MonthCalendar>(IDC_CALENDAR_MONTH);
            ASSERT_NE(calendar, nullptr);
            shown = calendar->GetCurSel();
            label = d.Item(IDC_CALENDAR_CAPTION)->GetText();
            calendar->PickByUser(ui::Date{2024, 2, 29});
            if (const char* keep = std::getenv("VELTRA_SCREENSHOTS"))
                d.GrabToPng(std::string(keep) + "/calendar.png");
            d.PressButton(ok ? ui::IdOk : ui::IdCancel);
        });
        EXPECT_EQ(dialog.DoModal(), ok ? ui::IdOk : ui::IdCancel);
        EXPECT_EQ(dialog.Caption(), L"Date");
        EXPECT_EQ(shown, (ui::Date{2023, 3, 15}));
        EXPECT_EQ(label, L"Inspected");
        // OK gives the picked day as a whole number, without the old time. Cancel leaves the
        // original number with its fraction.
        EXPECT_EQ(dialog.GetDate(), ok ? 45351.0 : 45000.75);
    }
}

struct DeviceRoot {
    // The process id keeps test programs that run at the same time out of each other's folders.
    std::string root = ::testing::TempDir() + "/forms_photos_" + std::to_string(getpid());
    DeviceRoot() {
        // The folder is emptied first, which is why the captured photo can be expected under the
        // name IMG_0001.jpg.
        EXPECT_EQ(std::system(("rm -rf '" + root + "' && mkdir -p '" + root + "/My Documents/Photos'").c_str()), 0);
        EXPECT_TRUE(files::SetDeviceRoot(root));
        std::ofstream(root + "/desk.jpg") << "JPEG bytes";
    }
};

TEST(CapturePhoto, the_photo_lands_in_the_folder_and_a_cancel_gives_nothing) {
    DeviceRoot device;
    const std::string picture = device.root + "/desk.jpg";
    std::wstring path = L"old";
    {
        // The hook lives in its own block, so it is gone before the cancelling hook below is set.
        ui::ScopedFileDialogHook take([&](const ui::FileDialogCall&, std::wstring& p) {
            p = std::wstring(picture.begin(), picture.end());
            return true;
        });
        EXPECT_EQ(CapturePhoto(path, L"\\My Documents\\Photos"), 1);
    }
    EXPECT_EQ(path, L"\\My Documents\\Photos\\IMG_0001.jpg");
    std::ifstream photo(device.root + "/My Documents/Photos/IMG_0001.jpg");
    std::string bytes;
    std::getline(photo, bytes);
    EXPECT_EQ(bytes, "JPEG bytes");
    ui::ScopedFileDialogHook cancel([](const ui::FileDialogCall&, std::wstring&) { return false; });
    // A cancelled capture empties the path, whereas a cancelled PickPicture leaves it as it was.
    EXPECT_EQ(CapturePhoto(path, L"\\My Documents\\Photos"), 0);
    EXPECT_EQ(path, L"");
}

TEST(PickPicture, returns_the_chosen_path_and_refuses_one_too_long_to_hold) {
    DeviceRoot device;
    // The long names have 1 + 258 + 4 = 263 characters, which is refused, and 1 + 254 + 4 = 259,
    // which still fits.
    struct Row {
        bool chosen;
        std::wstring file;
        int result;
    } rows[] = {
        {true, L"\\My Documents\\Photos\\IMG_0007.jpg", 1},
        {false, L"", 0},
        {true, L"\\" + std::wstring(258, L'p') + L".jpg", 0},
        {true, L"\\" + std::wstring(254, L'p') + L".jpg", 1},
    };
    for (const Row& r : rows) {
        ui::ScopedFileDialogHook pick([&](const ui::FileDialogCall&, std::wstring& p) {
            p = r.file;
            return r.chosen;
        });
        std::wstring path = L"kept";
        EXPECT_EQ(PickPicture(path), r.result) << r.file.size();
        EXPECT_EQ(path, r.result ? r.file : L"kept");
    }
}

} // namespace
