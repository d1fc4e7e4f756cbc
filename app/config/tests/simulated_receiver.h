// The simulated receiver on a pseudo-terminal behind the port "COM4" of the test's device root, and
// the driver opened on it, for the link forms' end-to-end tests. Commands() gives what the receiver
// was sent since the last Mark(), so a test compares one action's sentences in order.
#pragma once

#include "app/receiver/zeb_gps_com.h"
#include "tools/simreceiver/sim_receiver.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

class SimulatedReceiver {
public:
    SimulatedReceiver(const std::string& deviceRoot, simreceiver::SimConfig config) : sim_(std::move(config)) {
        std::string error;
        if (!sim_.Start(error)) {
            ADD_FAILURE() << error;
            return;
        }
        const std::string link = deviceRoot + "/Devices/COM4";
        std::error_code ignored;
        std::filesystem::remove(link, ignored);
        std::filesystem::create_symlink(sim_.SlavePath(), link);
        ZebGpsCom::Timings timings;
        timings.readTimeoutMs = 50;
        timings.replyWaitMs = 800;
        timings.startWaitMs = 2000;
        driver_ = std::make_unique<ZebGpsCom>(timings);
        opened_ = driver_->Open(L"COM4:");
        EXPECT_TRUE(opened_) << "the driver finds the simulator";
        Mark();
    }
    ~SimulatedReceiver() {
        if (driver_)
            driver_->Close();
        sim_.Stop();
    }

    bool Opened() const { return opened_; }
    ZebGpsCom& Driver() { return *driver_; }
    // Waits for the driver's first fix, with one generous deadline: a starved simulator is late,
    // never wrong. False after 30 s without one.
    bool WaitForFix() {
        for (int i = 0; i < 600; ++i) {
            GpsPositionRecord fix{};
            if (driver_->GetPosition(fix) && fix.fixStatus != 0)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
    // Hands the opened driver to an owner (a document) that ends before this receiver does.
    std::unique_ptr<ZebGpsCom> ReleaseDriver() { return std::move(driver_); }
    simreceiver::SimReceiver& Sim() { return sim_; }

    void Mark() { mark_ = sim_.ReceivedCommands().size(); }
    // The commands since the last Mark, without their checksums; the driver's own polls and the
    // position output it keeps asking for are left out.
    std::vector<std::string> Commands() const {
        std::vector<std::string> out;
        const std::vector<std::string> all = sim_.ReceivedCommands();
        for (std::size_t i = mark_; i < all.size(); ++i)
            out.push_back(all[i].substr(0, all[i].find('*')));
        return out;
    }

private:
    simreceiver::SimReceiver sim_;
    std::unique_ptr<ZebGpsCom> driver_;
    bool opened_ = false;
    std::size_t mark_ = 0;
};
