// A position thread converts a track through the job's record while scripted dialogs replace the
// record's system again and again: every conversion either succeeds with finite coordinates or fails
// without writing, and nothing races (run under the thread sanitizer).
#include "app/coordsys/coordinate_system_dlg.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <thread>

#include "app/coordsys/coordsys_resources.h"
#include "app/coordsys/projection_templates.h"
#include "app/coordsys/system_list_file.h"
#include "app/receiver/win_thread.h"
#include "platform/files/device_folders.h"
#include "platform/files/tests/temp_root.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/modal_hooks.h"
#include "platform/ui/resources.h"

namespace {

class SystemSwapThreadTest : public files::testing::TempRoot {};

TEST_F(SystemSwapThreadTest, conversions_fail_cleanly_or_convert_while_dialogs_apply_systems) {
    ui::SetProgramResources(ui::ResourceModule::Embedded("rudizodiv"));
    std::filesystem::create_directories(Host("Program Files/Veltra Field"));
    ASSERT_TRUE(coordsys::WriteListFile(files::PredefinedSystemsFile(),
                                        {coordsys::BuildProjectionTemplate(L"Transverse_Mercator"),
                                         coordsys::BuildProjectionTemplate(L"Lambert_Conformal_Conic_1SP"),
                                         coordsys::BuildProjectionTemplate(L"Stereographic")}));
    JobCoordSystem record;
    CriticalSection transformationLock;
    // The position thread takes this same object around each conversion, so the record has to be
    // given it before that thread starts.
    record.SetTransformationLock(&transformationLock);

    std::atomic<bool> stop{false};
    std::atomic<long> converted{0};
    std::atomic<long> refused{0};
    std::atomic<long> bad{0};
    std::thread position([&] {
        for (int i = 0; !stop.load(); ++i) {
            // The track repeats within a small patch: latitude runs from 45.00 to 45.99 and
            // longitude from 5.00 to 5.49, so pass 120 converts 45.20, 5.20.
            const double latitude = 45.0 + (i % 100) * 0.01, longitude = 5.0 + (i % 50) * 0.01;
            // Reset to NaN on each pass, so that a refused conversion which still wrote x shows up
            // as a number in the check below.
            double x = NAN, y = NAN, z = NAN;
            bool ok;
            {
                // Held for the conversion alone; the checks afterwards work on locals and leave
                // the lock free for the dialogs.
                CriticalSection::Lock lock(transformationLock);
                ok = record.FromWgs84(latitude, longitude, 100.0, x, y, z);
            }
            if (ok && (!std::isfinite(x) || !std::isfinite(y)))
                ++bad;
            else if (!ok && !std::isnan(x))
                ++bad; // a failure wrote coordinates
            (ok ? converted : refused)++;
        }
    });

    const int groups[] = {0, 1, 2, 3};
    for (int round = 0; round < 100; ++round) {
        CCoordinateSystemDlg dialog(record, round % 3);
        ui::ScopedModalHook hook([&](ui::Dialog& shown) {
            auto& form = static_cast<CCoordinateSystemDlg&>(shown);
            auto* group = form.ItemAs<ui::ComboBox>(IDC_CS_GROUP);
            // The remainder keeps the index inside the list: with three groups, a wanted 3 becomes
            // 0. The list must not be empty here.
            group->PickByUser(groups[round % 4] % group->GetCount());
            auto* vertical = form.ItemAs<ui::ComboBox>(IDC_CS_VERTICAL);
            vertical->PickByUser(round % 2 == 0 ? vertical->FindStringExact(-1, L"EGM84")
                                                : vertical->FindStringExact(-1, L"Ellipsoid"));
            form.Chooser().CommitSelection();
            if (round % 5 == 0) {
                // This inner hook must exist before the button is pressed, since it cancels the
                // dialog that the button opens. It goes out of scope before the outer form is
                // closed.
                ui::ScopedModalHook sheet([](ui::Dialog& definition) { definition.PressButton(ui::IdCancel); });
                form.PressButton(IDC_CS_NEW);
            }
            // Rounds 0, 3, 6 and so on up to 99 cancel, which makes 34 cancelled and 66 confirmed
            // dialogs; round 1 is the first to confirm.
            form.PressButton(round % 3 == 0 ? ui::IdCancel : ui::IdOk);
        });
        dialog.DoModal();
    }
    // Has to come before the join, because the thread's loop ends only on this flag.
    stop = true;
    position.join();
    EXPECT_EQ(bad.load(), 0);
    // Without this, a run in which every conversion was refused would pass as well.
    EXPECT_GT(converted.load(), 0);
    EXPECT_TRUE(record.HasSystem());
}

} // namespace
