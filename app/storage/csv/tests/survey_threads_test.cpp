// The position thread logs points from the simulated receiver into a survey job while the user
// interface thread reads, edits and deletes its records; also run under ThreadSanitizer.
#include <gtest/gtest.h>

#include "app/map/attribute_value.h"
#include "app/receiver/position/area_accumulator.h"
#include "app/receiver/position/distance_azimuth.h"
#include "app/receiver/position/gps_process.h"
#include "app/receiver/position/job_coord_system.h"
#include "app/receiver/position/log_state.h"
#include "app/receiver/position/tests/device_root_fixture.h"
#include "app/receiver/zeb_gps_com.h"
#include "app/storage/csv/survey_job.h"
#include "app/storage/csv/survey_layer.h"
#include "coordinates/transform/engine/library_state.h"
#include "tools/simreceiver/sim_receiver.h"

#include <chrono>
#include <filesystem>
#include <set>
#include <thread>

namespace {

template <typename Condition> bool WaitUntil(Condition condition, int seconds = 60) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

class SurveyThreads : public DeviceRootTest {
protected:
    void TearDown() override {
        if (process_)
            process_->Stop();
        if (driver_)
            driver_->Close();
        process_.reset();
        driver_.reset();
        if (sim_)
            sim_->Stop();
        DeviceRootTest::TearDown();
    }

    JobCoordSystem job_;
    LogState logStates_[2];
    DistanceAzimuth distance_;
    AreaAccumulator areas_[2];
    std::unique_ptr<simreceiver::SimReceiver> sim_;
    std::unique_ptr<ZebGpsCom> driver_;
    std::unique_ptr<GPSProcess> process_;
};

TEST_F(SurveyThreads, position_thread_logs_while_the_user_edits_and_deletes) {
    simreceiver::SimConfig config;
    config.rate = 10;
    config.replayFile = VELTRA_SOURCE_ROOT "/app/receiver/position/tests/data/moving.nmea";
    config.replayLoop = true;
    sim_ = std::make_unique<simreceiver::SimReceiver>(config);
    std::string error;
    ASSERT_TRUE(sim_->Start(error)) << error;
    std::filesystem::create_directories(root_ + "/Devices");
    std::filesystem::create_symlink(sim_->SlavePath(), root_ + "/Devices/COM4");
    KRAVStartLibrary(root_.c_str(), files::kProgramFile);
    ZebGpsCom::Timings timings;
    timings.readTimeoutMs = 50;
    timings.replyWaitMs = 1000;
    timings.startWaitMs = 2000;
    driver_ = std::make_unique<ZebGpsCom>(timings);
    driver_->SetNmeaRate(10);
    for (LogState& state : logStates_)
        state.Reset();
    process_ = std::make_unique<GPSProcess>(nullptr, &job_, logStates_, &distance_, areas_, nullptr, nullptr);
    process_->Handler().SetReceiver(driver_.get());
    ASSERT_TRUE(driver_->Open(L"COM4:"));
    process_->Start();
    ASSERT_TRUE(WaitUntil([&] { return process_->Handler().positionValid.load(); }));

    files::CreateFolders(L"\\My Documents");
    SurveyJob survey;
    survey.Map::SetCoordinateSystem(job_.GetWkt());
    ASSERT_TRUE(survey.Save(L"\\My Documents\\threads.csv"));
    auto* layer = dynamic_cast<VectorLayer*>(survey.GetVectorLayer(0));
    VectorStorage* storage = layer->GetStorage();
    AttributeValues next{};
    SetAttributeText(next[0], L"0001");
    logStates_[0].StartVertices(layer, next, 0, 0.0, false);
    // A check that fails below ends the test early: the slot stops and the position thread ends
    // before the job they log into goes.
    struct StopFirst {
        LogState& slot;
        GPSProcess& process;
        ~StopFirst() {
            slot.Stop(false);
            process.Stop();
        }
    } stopFirst{logStates_[0], *process_};

    // The user interface: reads every record, and now and then renames one and deletes one, for a
    // few seconds of logging at 10 epochs a second.
    std::set<std::wstring> deleted;
    int edits = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(6);
    for (int round = 1; std::chrono::steady_clock::now() < end; ++round) {
        const int count = storage->GetFeatureCount();
        for (int i = 0; i < count; ++i) {
            MapPoint point;
            AttributeValues values{};
            GpsData data;
            ASSERT_TRUE(storage->GetPoint(i, point));
            ASSERT_TRUE(storage->ReadAttributes(i, values, &data));
            EXPECT_EQ(data.status, 5);
        }
        if (count >= 4 && round % 5 == 0) {
            AttributeValues values{};
            ASSERT_TRUE(storage->ReadAttributes(count / 2, values, nullptr));
            SetAttributeText(values[1], L"edited");
            ASSERT_TRUE(storage->WriteAttributes(count / 2, values));
            ++edits;
            ASSERT_TRUE(storage->ReadAttributes(1, values, nullptr));
            deleted.insert(values[0].text);
            ASSERT_TRUE(storage->DeleteFeature(1));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    logStates_[0].Stop(false);
    process_->Stop(); // the position thread is gone: its point name can be read
    EXPECT_GT(edits, 3);

    // Nothing lost: every name the slot gave is in the file unless the user deleted it, each once.
    const int logged = std::stoi(next[0].text) - 1;
    SurveyJob reopened;
    ASSERT_TRUE(reopened.Open(L"\\My Documents\\threads.csv"));
    VectorStorage* file = dynamic_cast<VectorLayer*>(reopened.GetVectorLayer(0))->GetStorage();
    EXPECT_GT(logged, 20);
    EXPECT_EQ(file->GetFeatureCount() + static_cast<int>(deleted.size()), logged);
    std::set<std::wstring> names;
    for (int i = 0; i < file->GetFeatureCount(); ++i) {
        AttributeValues values{};
        ASSERT_TRUE(file->ReadAttributes(i, values, nullptr));
        EXPECT_TRUE(names.insert(values[0].text).second);
        EXPECT_EQ(deleted.count(values[0].text), 0u);
    }
}

} // namespace
