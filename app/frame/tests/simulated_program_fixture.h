// The whole program's fixtures: a fresh device root with the coordinate library started on it and
// the program's resources loaded, and beside it simulated receivers on pseudo-terminals linked as
// the device's ports.
#pragma once

#include "app/frame/kvb_app.h"
#include "app/frame/tests/frame_fixture.h"
#include "coordinates/transform/engine/library_state.h"
#include "platform/files/device_folders.h"
#include "platform/ui/resources.h"
#include "tools/simreceiver/sim_receiver.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

namespace frame_testing {

// A fresh root with the coordinate library started (once a process, on the first root) and the
// program's own resources current, as the program starts.
class ProgramRoot : public FreshProgramRoot {
protected:
    void SetUp() override {
        FreshProgramRoot::SetUp();
        FillRoot();
        static const int started = KRAVStartLibrary(Root().c_str(), files::ProgramFile().c_str());
        (void)started;
        ui::SetProgramResources(ui::ResourceModule::Embedded("rudizodiv"));
        ui::SetCurrentResources(nullptr);
    }
    // What the root holds before the library starts on it (the library reads its tables once).
    virtual void FillRoot() {}
};

class SimulatedProgram : public ProgramRoot {
protected:
    void SetUp() override {
        ProgramRoot::SetUp();
        FirstNewDocument = 1;
        std::filesystem::create_directories(Host("Devices"));
    }
    void TearDown() override {
        for (auto& sim : sims_)
            sim->Stop();
        ProgramRoot::TearDown();
    }

    // A receiver started with `config` on the device port `port` (a link left there is replaced).
    void StartReceiverOn(const std::string& port, const simreceiver::SimConfig& config) {
        sims_.push_back(std::make_unique<simreceiver::SimReceiver>(config));
        std::string error;
        ASSERT_TRUE(sims_.back()->Start(error)) << error;
        std::error_code ignored;
        std::filesystem::remove(Host("Devices/" + port), ignored);
        std::filesystem::create_symlink(sims_.back()->SlavePath(), Host("Devices/" + port));
    }
    // The receiver started last.
    simreceiver::SimReceiver& Sim() { return *sims_.back(); }

    std::vector<std::unique_ptr<simreceiver::SimReceiver>> sims_;
};

} // namespace frame_testing
