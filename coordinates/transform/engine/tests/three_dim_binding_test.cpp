// The 3-D datum binding against stand-ins of its two libraries, placed beside the program in the
// test device root: what it binds, which data files it opens, and what it passes and returns.
#include "coordinates/transform/engine/tests/fake_3dim/fake_3dim.h"
#include "coordinates/transform/engine/tests/test_root.h"
#include "coordinates/transform/engine/three_dim_binding.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr double kRadToDeg = 57.29577951308232;
constexpr double kDegToRad = 0.017453292519943295;

// Installs a stand-in beside the program under the given file name and answers its state.
Fake3dimState* Install(const char* module, const std::string& fileName) {
    const std::string path =
        krav_test::WriteDeviceFile("Program Files/Veltra Field/" + fileName, krav_test::ReadHostFile(module));
    // The binding's own load of this file finds the same loaded module, so both share its state.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    EXPECT_NE(handle, nullptr) << dlerror();
    auto control = handle ? reinterpret_cast<Fake3dimState* (*)()>(dlsym(handle, "Fake3dimControl")) : nullptr;
    return control ? control() : nullptr;
}

class CKRAV3DIMTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The name as given for one library, the host form in other case for the other.
        s_dflbf = Install(FAKE_DFLBF_MODULE, "DFLBF.dll");
        s_dfhbfman = Install(FAKE_DFHBFMAN_MODULE, "libdfhbfman.so");
    }

    void SetUp() override {
        ASSERT_NE(s_dflbf, nullptr);
        ASSERT_NE(s_dfhbfman, nullptr);
        for (Fake3dimState* state : {s_dflbf, s_dfhbfman}) {
            std::memset(state, 0, sizeof *state);
            state->files = {0, 2, {u"BW_2007.lbf", u"Grüntal.lbf"}, {u"C:\\Data\\3DIM\\BW_2007.lbf", u"D:\\x"}};
            state->copFiles = {0, 1, {u"BW_2007.cop"}, {u"/data/3dim/cop/BW_2007.cop"}};
        }
        s_dflbf->version = 170000000;
        s_dfhbfman->version = 250000000;
    }

    static Fake3dimState* s_dflbf;
    static Fake3dimState* s_dfhbfman;
};

Fake3dimState* CKRAV3DIMTest::s_dflbf = nullptr;
Fake3dimState* CKRAV3DIMTest::s_dfhbfman = nullptr;

// One binding seen from the test: how to open a file and whether it became ready.
struct Kind {
    const char* label;
    bool hbf;
    const char* registered; // a registered name, in other case than registered
    const char* folder;     // the registered folder as the open call receives it
    int minimumVersion;
    std::function<void(CKRAV3DIM&, const char*)> init;
    std::function<int(const CKRAV3DIM&)> ready;
};

const Kind kKinds[] = {
    {"LBF", false, "bw_2007.LBF", "C:\\Data\\3DIM\\", 170000000, &CKRAV3DIM::InitLBF, &CKRAV3DIM::IsLBFReady},
    {"COP", false, "BW_2007.COP", "/data/3dim/cop/", 170000000, &CKRAV3DIM::InitCOP, &CKRAV3DIM::IsCOPReady},
    {"HBF", true, "bw_2007.lbf", "C:\\Data\\3DIM\\", 250000000, &CKRAV3DIM::InitHBF, &CKRAV3DIM::IsHBFReady},
};

TEST_F(CKRAV3DIMTest, opens_a_registered_data_file_only_with_a_library_of_the_minimum_version) {
    struct Case {
        const char* label;
        bool registeredName;
        int versionBelowMinimum; // subtracted from the minimum
        int openResult;
        int registrationResult;
        bool opened; // the open entry point was called
        bool ready;
    };
    const Case cases[] = {
        {"registered name", true, 0, 0, 0, true, true},
        {"positive open result", true, 0, 3, 0, true, true},
        {"version one below the minimum", true, 1, 0, 0, false, false},
        {"name not registered", false, 0, 0, 0, false, false},
        {"registration fails", true, 0, 0, 1, false, false},
        {"open refuses the file", true, 0, -1, 0, true, false},
    };
    for (const Kind& kind : kKinds) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << kind.label << ": " << c.label);
            Fake3dimState& state = kind.hbf ? *s_dfhbfman : *s_dflbf;
            state.version = kind.minimumVersion - c.versionBelowMinimum;
            state.openResult = c.openResult;
            state.openHandle = 41;
            state.openCalls = 0;
            state.versionArgument = 0;
            state.files.result = state.copFiles.result = c.registrationResult;
            CKRAV3DIM binding;
            kind.init(binding, c.registeredName ? kind.registered : "other.lbf");
            EXPECT_EQ(kind.ready(binding), c.ready ? 1 : 0);
            EXPECT_EQ(state.openCalls, c.opened ? 1 : 0);
            if (c.opened) {
                // The folder keeps its separator and the name is added with one more, as given.
                EXPECT_EQ(std::string(state.openedPath), std::string(kind.folder) + "\\" + kind.registered);
                EXPECT_EQ(state.openedMode, 1);
            }
            EXPECT_EQ(state.versionArgument, kind.hbf ? -1 : 1); // "GetInfoLBF" is asked with 1
        }
    }
}

TEST_F(CKRAV3DIMTest, an_empty_name_loads_and_opens_nothing) {
    for (const Kind& kind : kKinds) {
        SCOPED_TRACE(kind.label);
        CKRAV3DIM binding;
        kind.init(binding, "");
        kind.init(binding, nullptr);
        EXPECT_EQ(kind.ready(binding), 0);
        EXPECT_EQ(s_dflbf->versionArgument + s_dfhbfman->versionArgument, 0); // the version was never asked
        EXPECT_EQ(s_dflbf->openCalls + s_dfhbfman->openCalls, 0);
    }
}

TEST_F(CKRAV3DIMTest, fills_the_registered_names_and_the_folder_of_the_first_file) {
    CKRAV3DIM binding;
    binding.InitLBF("BW_2007.lbf");
    binding.InitCOP("BW_2007.cop");
    binding.InitHBF("BW_2007.lbf");
    EXPECT_EQ(binding.GetLBFFileNames(), (std::vector<std::wstring>{L"BW_2007.lbf", L"Grüntal.lbf"}));
    EXPECT_EQ(binding.GetLBFFolder(), L"C:\\Data\\3DIM\\");
    EXPECT_EQ(binding.GetCOPFileNames(), (std::vector<std::wstring>{L"BW_2007.cop"}));
    EXPECT_EQ(binding.GetCOPFolder(), L"/data/3dim/cop/");
    EXPECT_EQ(binding.GetHBFFileNames(), binding.GetLBFFileNames());

    // A refill reads the registration again, and a failed one leaves the lists empty.
    s_dflbf->files.result = 1;
    binding.FillLBFFileName();
    EXPECT_TRUE(binding.GetLBFFileNames().empty());
    EXPECT_TRUE(binding.GetLBFFolder().empty());
    s_dflbf->copFiles.count = 0;
    binding.FillCOPFileName();
    EXPECT_TRUE(binding.GetCOPFileNames().empty());
    EXPECT_EQ(binding.IsCOPReady(), 1); // the opened file stays open
}

TEST_F(CKRAV3DIMTest, converts_in_degrees_through_the_library_and_returns_radians) {
    struct Case {
        const char* label;
        const char* entry;
        bool cop;
    };
    const Case cases[] = {{"from WGS 84", "TransBLhDFLBFDB", false}, {"into WGS 84", "TransBLhCoPaGDB", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        CKRAV3DIM binding;
        CKRAVGeoPos in(48.7 * kDegToRad, 9.1 * kDegToRad, 320.0);
        CKRAVGeoPos out(1, 2, 3);
        const auto convert = [&] { return c.cop ? binding.TransIntoWGS84(in, out) : binding.TransFromWGS84(in, out); };
        EXPECT_EQ(convert(), 0) << "before the data file is open";
        c.cop ? binding.InitCOP("BW_2007.cop") : binding.InitLBF("BW_2007.lbf");
        s_dflbf->conversionResult = 0;

        s_dflbf->conversionOut[0] = 48.70012;
        s_dflbf->conversionOut[1] = 9.09981;
        s_dflbf->conversionOut[2] = 271.5;
        ASSERT_EQ(convert(), 1);
        EXPECT_STREQ(s_dflbf->lastConversion, c.entry);
        EXPECT_EQ(s_dflbf->conversionIn[0], in.x * kRadToDeg);
        EXPECT_EQ(s_dflbf->conversionIn[1], in.y * kRadToDeg);
        EXPECT_EQ(s_dflbf->conversionIn[2], 320.0);
        EXPECT_EQ(out.x, 48.70012 * kDegToRad);
        EXPECT_EQ(out.y, 9.09981 * kDegToRad);
        EXPECT_EQ(out.z, 271.5);

        s_dflbf->conversionResult = 2;
        const CKRAVGeoPos before = out;
        EXPECT_EQ(convert(), 0) << "the library refused the point";
        EXPECT_EQ(out.x, before.x);
        EXPECT_EQ(out.z, before.z);
    }
}

TEST_F(CKRAV3DIMTest, gives_the_height_above_the_reference_surface) {
    CKRAV3DIM binding;
    CKRAVGeoPos position(48.7 * kDegToRad, 9.1 * kDegToRad, 90.0);
    double separation = 7.0;
    EXPECT_EQ(binding.GetGeoidSeparation(position, &separation), 0);
    EXPECT_EQ(separation, 0.0);

    binding.InitHBF("BW_2007.lbf");
    s_dfhbfman->conversionOut[1] = 40.0;
    ASSERT_EQ(binding.GetGeoidSeparation(position, &separation), 1);
    EXPECT_EQ(separation, 50.0);
    EXPECT_STREQ(s_dfhbfman->lastConversion, "GetNFEMbyLatLongH");
    EXPECT_EQ(s_dfhbfman->conversionIn[0], position.x * kRadToDeg);
    EXPECT_EQ(s_dfhbfman->conversionIn[2], 90.0);
    EXPECT_EQ(s_dfhbfman->conversionIn[3], 0.01);

    s_dfhbfman->conversionResult = -1;
    EXPECT_EQ(binding.GetGeoidSeparation(position, &separation), 0);
    EXPECT_EQ(separation, 0.0);
}

} // namespace
