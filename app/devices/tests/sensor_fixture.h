// A device root with the simulated sensor board serving it; the board and the e-compass are
// stopped and the root removed afterwards.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/devices/sensor_norvalt.h"
#include "platform/files/device_root.h"
#include "tools/simsensors/sim_sensors.h"

class SensorBoardTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "veltra-sensors-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
        ASSERT_TRUE(files::SetDeviceRoot(root_));
        ResetHeadingSmoothing();
    }
    void TearDown() override {
        SensorStop();
        if (sim_)
            sim_->Stop();
        sim_.reset();
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    // Serves a board of the script's kind.
    simsensors::SimSensors& Serve(const simsensors::SensorScript& script) {
        sim_ = std::make_unique<simsensors::SimSensors>(script);
        EXPECT_TRUE(sim_->Start(root_));
        return *sim_;
    }
    int CountRequests(uint32_t code) {
        int n = 0;
        for (const simsensors::LoggedRequest& r : sim_->Requests())
            n += r.code == code ? 1 : 0;
        return n;
    }

    std::string root_;
    std::unique_ptr<simsensors::SimSensors> sim_;
};
