// A calibrating child killed at random moments: the next open of the job finds the old job or the
// new one, whole, never a mix and never a missing file.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <thread>

#include "app/frame/job_replace.h"
#include "app/frame/kvb_doc.h"
#include "app/frame/tests/logging_fixture.h"
#include "app/storage/csv/survey_job.h"
#include "app/storage/gps_data.h"
#include "coordinates/transform/engine/library_state.h"
#include "platform/files/device_folders.h"
#include "platform/files/file_modes.h"
#include "platform/files/file_ops.h"
#include "platform/files/tests/temp_root.h"

namespace {

// Checks that replacing a job file during calibration survives a SIGKILL at any moment tried. The
// test writes a survey job in UTM 33N, lets one child process calibrate it to the end to learn the
// new file text and the running time, then ten times restores the old file, starts a child and
// kills it after a random delay. The parent reopens the job each time, which completes or undoes
// the replace, and compares the file with the two known texts.
constexpr int kPoints = 10000;

std::wstring Utm34() {
    // The lengths 3 and 21 are those of the texts searched for. If one were missing, find would
    // return npos and replace would throw, so an unchanged system cannot slip through.
    std::wstring wkt = frame_testing::kUtm33;
    wkt.replace(wkt.find(L"33N"), 3, L"34N");
    wkt.replace(wkt.find(L"\"central_meridian\",15"), 21, L"\"central_meridian\",21");
    return wkt;
}

// Opens the job and calibrates it into UTM 34N; 0 once done. Never returns.
[[noreturn]] void CalibrateJob(const std::wstring& jobPath) {
    // Runs in the forked child. _exit ends it without going back into the copied test program or
    // running its exit handlers. Code 3 means that the job did not open, 4 that the calibration
    // failed.
    CKVBDoc doc;
    if (!doc.OnOpenDocument(jobPath) || doc.jobReady != 1)
        _exit(3);
    const std::wstring current = doc.CoordSystem().GetWkt();
    _exit(doc.ApplyCalibration(current, Utm34()) ? 0 : 4);
}

class CalibrationKillTest : public files::testing::TempRoot {};

TEST_F(CalibrationKillTest, the_reopened_job_is_the_old_one_or_the_new_one_whole) {
    KRAVStartLibrary(Root().c_str(), files::kProgramFile);
    ASSERT_TRUE(files::CreateFolders(L"\\My Documents"));
    const std::wstring job = L"\\My Documents\\big.csv";
    {
        CKVBDoc doc;
        ASSERT_TRUE(doc.CoordSystem().SetWkt(frame_testing::kUtm33, false));
        SurveyJob map;
        map.SetCoordinateSystem(doc.CoordSystem().GetWkt());
        ASSERT_EQ(map.Save(job), 1);
        VectorStorage* storage = static_cast<VectorLayer*>(map.GetVectorLayer(0))->GetStorage();
        for (int k = 0; k < kPoints; ++k) {
            AttributeValues values{};
            SetAttributeText(values[0], std::to_wstring(k));
            GpsData gps;
            // Points 0, 10, 20 and so on get status 0, the other 9000 get 5, so the job holds both
            // kinds.
            gps.status = k % 10 == 0 ? 0 : 5;
            gps.latitude = 46 + k * 1e-5;
            gps.longitude = 18 + k * 1e-5;
            gps.altitude = 300;
            ASSERT_EQ(storage->AddPoint({500000.0 + k, 5000000.0 + k, 1}, values, &gps), 1);
        }
    }
    std::string oldJob, newJob;
    ASSERT_TRUE(files::ReadAnsiTextFile(job, oldJob));
    const std::string host = Host("My Documents/big.csv");
    // Kept outside My Documents, because each run empties that folder.
    const std::string backup = Host("big.csv.template");
    std::filesystem::copy_file(host, backup);

    // One run to its end gives the new job and how long a run takes here.
    const auto start = std::chrono::steady_clock::now();
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
        CalibrateJob(job);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    const auto runTime = std::chrono::steady_clock::now() - start;
    RecordProperty("calibration_ms",
                   static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(runTime).count()));
    ASSERT_TRUE(files::ReadAnsiTextFile(job, newJob));
    ASSERT_NE(newJob, oldJob);

    const unsigned seed = std::random_device{}();
    std::mt19937 random(seed);
    // The delay runs from 0 to just past the measured time, so a kill can fall before the work,
    // during it or after its end. The added 1 keeps the range from being empty.
    const int spanMs = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(runTime).count()) + 1;
    std::uniform_int_distribution<int> delay(0, spanMs);
    int oldSeen = 0, newSeen = 0;
    for (int run = 0; run < 10; ++run) {
        SCOPED_TRACE(testing::Message() << "seed " << seed << " run " << run);
        // Removes whatever the previous run left, so each child starts from the old job alone.
        for (const auto& entry : std::filesystem::directory_iterator(Host("My Documents")))
            std::filesystem::remove_all(entry.path());
        std::filesystem::copy_file(backup, host);
        child = fork();
        ASSERT_GE(child, 0);
        if (child == 0)
            CalibrateJob(job);
        std::this_thread::sleep_for(std::chrono::milliseconds(delay(random)));
        // A child that has already finished stays a zombie until waitpid, so its process number is
        // not reused and the signal does no harm.
        kill(child, SIGKILL);
        waitpid(child, &status, 0);

        // The next open: it finishes or undoes the replace, then reads the job.
        CKVBDoc reopened;
        ASSERT_TRUE(reopened.OnOpenDocument(job));
        EXPECT_EQ(reopened.jobReady, 1);
        std::string text;
        ASSERT_TRUE(files::ReadAnsiTextFile(job, text)) << "the job file is missing";
        // The comparison covers the whole text, so a cut-off file fails as well as a mixed one.
        ASSERT_TRUE(text == oldJob || text == newJob) << "a mix of the two jobs, " << text.size() << " bytes";
        (text == oldJob ? oldSeen : newSeen)++;
        // Opening must also clear the traces of the replace, whichever of the two jobs it kept.
        EXPECT_FALSE(files::FileExists(job_replace::JournalPath(job)));
        EXPECT_FALSE(files::FileExists(job + L".old"));
        ASSERT_EQ(static_cast<VectorLayer*>(reopened.GetJobMap().GetVectorLayer(0))->GetStorage()->GetFeatureCount(),
                  kPoints);
    }
    RecordProperty("old", oldSeen);
    RecordProperty("new", newSeen);
}

} // namespace
