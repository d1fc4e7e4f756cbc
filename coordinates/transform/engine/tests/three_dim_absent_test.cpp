// The 3-D datum binding where its libraries cannot serve: "DFLBF.dll" is nowhere, and the file found
// as "DFHBFMAN.dll" lacks its entry points. Every binding stays not ready, silently.
#include "coordinates/transform/engine/tests/test_root.h"
#include "coordinates/transform/engine/three_dim_binding.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(CKRAV3DIM, stays_not_ready_without_a_message_when_a_library_or_an_entry_point_is_missing) {
    // A library of the wrong kind under the height library's name: it loads but binds nothing.
    krav_test::WriteDeviceFile("Program Files/Veltra Field/DFHBFMAN.dll", krav_test::ReadHostFile(FAKE_DFLBF_MODULE));

    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    CKRAV3DIM binding;
    binding.InitLBF("BW_2007.lbf");
    binding.InitCOP("BW_2007.cop");
    binding.InitHBF("BW_2007.lbf");
    binding.FillLBFFileName();
    CKRAVGeoPos in(0.85, 0.16, 300.0), out(1.0, 2.0, 3.0);
    const int from = binding.TransFromWGS84(in, out);
    const int into = binding.TransIntoWGS84(in, out);
    double separation = 5.0;
    const int height = binding.GetGeoidSeparation(in, &separation);
    const std::string printed = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();

    EXPECT_EQ(binding.IsLBFReady() + binding.IsCOPReady() + binding.IsHBFReady(), 0);
    EXPECT_TRUE(binding.GetLBFFileNames().empty());
    EXPECT_EQ(from + into + height, 0);
    EXPECT_EQ(out.x, 1.0);
    EXPECT_EQ(out.z, 3.0);
    EXPECT_EQ(separation, 0.0);
    EXPECT_EQ(printed, "");
}

} // namespace
