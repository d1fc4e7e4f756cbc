/*
 * Checks how a chain of coordinate steps is chosen, set up and run, along with the plate rotation
 * and the epoch step it can contain. Create picks steps from a source frame and epoch towards the
 * current WGS 84 realisation. That realisation is library-wide state, so the tests set it before
 * calling Create. Initialize follows, and its result is checked before points go through TransInto
 * and back through TransFrom.
 */
#include "coordinates/transform/engine/reference_frame.h"
#include "coordinates/transform/engine/step_chain.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

CKRAVTerrestrialReferenceFrame* Frame(const wchar_t* name) {
    return CKRAVTerrestrialReferenceFrameList::GetInstanceTRFList()->GetTRFByName(name);
}

class StepChain : public ::testing::Test {
protected:
    // Runs even when an ASSERT leaves the test body early, so a changed realisation does not leak
    // into later tests.
    void TearDown() override { SetWGS84AsDefault(); }
};

TEST_F(StepChain, moves_nad83_cors96_into_itrf00_by_the_published_shift) {
    ASSERT_EQ(SetWGS84As(L"ITRF00", 2005.0), 1);
    std::unique_ptr<CKRAVGeocentricProjStepList> chain(
        CKRAVGeocentricProjStepList::Create(Frame(L"NAD83_CORS96"), 2005.0, -1, ""));
    ASSERT_NE(chain, nullptr);
    ASSERT_EQ(chain->GetCount(), 1);
    ASSERT_EQ(chain->Initialize(), 1);
    // The cast relies on equal epochs (2005.0 on both sides) having produced a lone frame step.
    EXPECT_EQ(static_cast<CKRAVGeocentricProjStepTrf*>(chain->GetStep(0))->m_records.GetCount(), 1);
    const CKRAVGeoPos start(4000000.0, 0.0, 5000000.0);
    CKRAVGeoPos moved, back;
    chain->TransInto(start, moved);
    EXPECT_NEAR(moved.x - start.x, -0.91623, 1e-5);
    EXPECT_NEAR(moved.y - start.y, 1.48273, 1e-5);
    EXPECT_NEAR(moved.z - start.z, 0.45625, 1e-5);
    chain->TransFrom(moved, back);
    EXPECT_NEAR(back.x, start.x, 1e-9);
    EXPECT_NEAR(back.y, start.y, 1e-9);
    EXPECT_NEAR(back.z, start.z, 1e-9);
}

TEST_F(StepChain, is_built_from_frame_and_epoch_steps_as_the_motion_model_asks) {
    struct Case {
        const char* label;
        const wchar_t* frame;
        double epoch;
        int model;
        const char* plate;
        std::vector<const CKRAVRuntimeClass*> steps; // empty with null expected below
        bool null;
    };
    const CKRAVRuntimeClass* trf = KRAV_RUNTIME_CLASS(CKRAVGeocentricProjStepTrf);
    const CKRAVRuntimeClass* nuvel = KRAV_RUNTIME_CLASS(CKRAVGeocentricProjStepNuvel);
    const CKRAVRuntimeClass* htdp = KRAV_RUNTIME_CLASS(CKRAVGeocentricProjStepHtdp);
    // The target is ITRF00 at 2005.0. An empty chain means nothing needs converting, while null
    // means no chain can be built, as when 2000.0 must become 2005.0 with model -1. Model 0
    // changes epoch inside CORS96, so a source already in that frame drops the leading frame step.
    const Case cases[] = {
        {"same frame and epoch", L"ITRF00", 2005.0, -1, "", {}, false},
        {"epochs differ without a model", L"ITRF00", 2000.0, -1, "", {}, true},
        {"plate rotation then frame", L"ITRF97", 1997.0, 1, "EURA", {nuvel, trf}, false},
        {"plate model without a plate", L"ITRF97", 1997.0, 1, "", {}, true},
        {"velocity model through CORS96", L"ITRF00", 2000.0, 0, "", {trf, htdp, trf}, false},
        {"velocity model from CORS96", L"NAD83_CORS96", 2000.0, 0, "", {htdp, trf}, false},
    };
    ASSERT_EQ(SetWGS84As(L"ITRF00", 2005.0), 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::unique_ptr<CKRAVGeocentricProjStepList> chain(
            CKRAVGeocentricProjStepList::Create(Frame(c.frame), c.epoch, c.model, c.plate));
        if (c.null) {
            EXPECT_EQ(chain, nullptr);
            continue;
        }
        ASSERT_NE(chain, nullptr);
        // Stops on a wrong count, since the loop below indexes the chain by the expected length.
        ASSERT_EQ(chain->GetCount(), static_cast<int>(c.steps.size()));
        for (size_t i = 0; i < c.steps.size(); ++i)
            EXPECT_EQ(chain->GetStep(static_cast<int>(i))->GetRuntimeClass(), c.steps[i]);
    }
}

TEST_F(StepChain, needs_a_realisation_frame_to_set_up) {
    SetWGS84AsDefault();
    std::unique_ptr<CKRAVGeocentricProjStepList> chain(
        CKRAVGeocentricProjStepList::Create(Frame(L"ITRF97"), 1980.0, -1, ""));
    // Creation succeeds against the default realisation; the refusal comes only from Initialize.
    ASSERT_NE(chain, nullptr);
    EXPECT_EQ(chain->Initialize(), 0);
    EXPECT_EQ(SetWGS84As(L"NOFRAME", 2005.0), 0);
    EXPECT_EQ(SetWGS84As(nullptr, 2005.0), 0);
}

TEST(CKRAVNuvel, turns_a_position_with_its_plate) {
    CKRAVNuvel eurasia("EURA");
    ASSERT_EQ(eurasia.Initialize(), 1);
    double x, y, z;
    eurasia.DoChangeEpoch(4000000.0, 0.0, 5000000.0, 2000.0, x, y, z, 2010.0);
    EXPECT_NEAR(x - 4000000.0, -0.11975, 1e-9);
    // Ten years at a rate scaled by 1e-6 give the factor 1e-5: (12612 + 4905) * 1e-5 = 0.17517
    // metres.
    EXPECT_NEAR(y, (0.003153 * 4000000.0 + 0.000981 * 5000000.0) * 1e-5, 1e-9);
    EXPECT_EQ(CKRAVNuvel::GetPlate(""), nullptr);
    EXPECT_EQ(CKRAVNuvel::GetPlate("XXXX"), nullptr);
    EXPECT_EQ(CKRAVNuvel("XXXX").Initialize(), 0);
}

TEST(CKRAVGeocentricProjStepHtdp, treats_epochs_under_two_millionths_of_a_year_apart_as_one) {
    // One millionth of a year still counts as the same epoch; two millionths, below, do not.
    CKRAVGeocentricProjStepHtdp same(2005.0, 2005.000001);
    EXPECT_EQ(same.m_sameEpoch, 1);
    EXPECT_EQ(same.Initialize(), 1);
    CKRAVGeocentricProjStepHtdp apart(2005.0, 2005.000002);
    EXPECT_EQ(apart.m_sameEpoch, 0);
    CKRAVGeoPos out;
    same.TransInto(CKRAVGeoPos(1.0, 2.0, 3.0), out); // an identity step
    EXPECT_EQ(out.x, 1.0);
}

} // namespace
