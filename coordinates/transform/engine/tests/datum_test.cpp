/*
 * Feeds datum names to the description parser, then builds datum objects from such names and
 * converts points through them. The text after the equals sign picks a shift method, and a method
 * that cannot be set up must fall back to the seven parameters and report this in result 21. A
 * chain also depends on the library-wide WGS 84 realisation, so that has to be set before the
 * datum object is constructed.
 */
#include "coordinates/transform/engine/datum_description.h"
#include "coordinates/transform/engine/krav_math.h"
#include "coordinates/transform/engine/latlong_proj.h"
#include "coordinates/transform/engine/reference_frame.h"
#include "coordinates/transform/engine/wgs84.h"

#include <gtest/gtest.h>

namespace {

TEST(DatumDescription, reads_the_grid_kind_from_keywords_of_the_name) {
    struct Case {
        const char* name;
        int kind;
    };
    // A later keyword can cancel an earlier one: "ntv2" cancels the NAD27 match, and "HARN" or
    // "CORS96" cancels the 1983 match. In the fourth case NAD27 is cancelled, yet the trailing
    // "nad83" still gives the HPGN kind.
    const Case cases[] = {
        {"NAD27", KRAV_GRID_NADCON},
        {"North_American_Datum_1927", KRAV_GRID_NADCON},
        {"nad27 ntv2 grid", KRAV_GRID_NONE},
        {"NAD27=NTV2,x.gsb nad83", KRAV_GRID_HPGN},
        {"North American 1983", KRAV_GRID_HPGN},
        {"North American 1983 HARN", KRAV_GRID_NONE},
        {"NAD83_CORS96", KRAV_GRID_NONE},
        {"RGF93 GR3DF97A", KRAV_GRID_GR3DF97A},
        {"NTv2_Target", KRAV_GRID_NONE},
        {"OSGB_1936", KRAV_GRID_NONE},
    };
    for (const Case& c : cases)
        EXPECT_EQ(krav::DatumGridKindOf(c.name), c.kind) << c.name;
}

TEST(DatumDescription, splits_the_text_after_the_equals_sign_into_tokens) {
    using Tokens = std::vector<std::string>;
    // The token list stops at the tilde, so "EURA~2" yields "EURA".
    EXPECT_EQ(krav::ShiftDescriptionTokens("ETRS89=ITRF00,2005.0,EURA~2"), (Tokens{"ITRF00", "2005.0", "EURA"}));
    // An empty field between two commas keeps its place, so later tokens do not move up, while a
    // trailing comma adds no token.
    EXPECT_EQ(krav::ShiftDescriptionTokens("D=a,,b"), (Tokens{"a", "", "b"}));
    EXPECT_EQ(krav::ShiftDescriptionTokens("D=a,b,"), (Tokens{"a", "b"}));
    EXPECT_EQ(krav::ShiftDescriptionTokens("D="), Tokens{});
    EXPECT_EQ(krav::ShiftDescriptionTokens("NoDescription"), Tokens{});
    EXPECT_EQ(krav::ShiftMethodOf("D=itrf97,1997"), KRAV_SHIFT_CHAIN);
    EXPECT_EQ(krav::ShiftMethodOf("D=ntv2,file.gsb"), KRAV_SHIFT_NTV2);
    // An unknown first token answers 255, which keeps it apart from a name with no description at
    // all.
    EXPECT_EQ(krav::ShiftMethodOf("D=SOMETHING"), 255);
    EXPECT_EQ(krav::ShiftMethodOf("D"), KRAV_SHIFT_SEVEN_PARAMETERS);
}

TEST(CKRAVLatLongProj, seven_zero_parameters_give_an_exact_identity) {
    CKRAVLatLongProj datum(L"Zero", 6378137.0, 298.257223563, 0, 0, 0, 0, 0, 0, 0);
    // Exact comparison is meant here: zero parameters must leave no rounding in the matrix. The
    // scale is held as a factor, so a parameter of 0 becomes k = 1.0.
    EXPECT_EQ(datum.m_shift.k, 1.0);
    EXPECT_EQ(datum.m_shift.m00, 1.0);
    EXPECT_EQ(datum.m_shift.m01, 0.0);
    EXPECT_EQ(datum.m_shift.m12, 0.0);
    EXPECT_EQ(datum.m_shift.m22, 1.0);
    const CKRAVGeoPos local(0.8, 0.15, 120.0);
    CKRAVGeoPos wgs84, back;
    datum.TransIntoWGS84(local, wgs84);
    datum.TransFromWGS84(wgs84, back);
    // Latitude and longitude are in radians, so 1e-12 is about 6 micrometres on the ground; the
    // height is in metres.
    EXPECT_NEAR(back.x, local.x, 1e-12);
    EXPECT_NEAR(back.y, local.y, 1e-12);
    EXPECT_NEAR(back.z, local.z, 1e-6);
}

// Runs a conversion from WGS 84 through a datum and answers its result 21 (datum grid or chain missed).
double DatumMissed(CKRAVLatLongProj& datum) {
    CKRAVGeoPos local;
    datum.TransFromLGWGS84(CKRAVGeoPos(0.8, 0.15, 100.0), local);
    // The value counts only when its m_got flag is set; a result that was not produced reads as
    // 0.0.
    return datum.m_got[KRAV_DATUM_GRID_MISSED] ? datum.m_value[KRAV_DATUM_GRID_MISSED] : 0.0;
}

TEST(CKRAVLatLongProj, falls_back_to_seven_parameters_when_a_chain_or_grid_cannot_be_set_up) {
    struct Case {
        const wchar_t* datum;
        bool realisation;
        int fallback;
        int method;
    };
    // The fallback flag separates a failed description from an absent one: "Plain" uses the seven
    // parameters with fallback 0 because it asked for nothing else. The first case and the eighth
    // share one name and differ only in the realisation, without which no chain can be built.
    const Case cases[] = {
        {L"ETRS89=ITRF97,1997.0,EURA", true, 0, KRAV_SHIFT_CHAIN},
        {L"ETRS89=ITRF97,1979.5,EURA", true, 1, KRAV_SHIFT_SEVEN_PARAMETERS},
        {L"ETRS89=ITRF97,9999.5,EURA", true, 0, KRAV_SHIFT_CHAIN},
        {L"ETRS89=ITRF97,1E300,EURA", true, 1, KRAV_SHIFT_SEVEN_PARAMETERS}, // no calendar date
        {L"ETRS89=ITRF97,1E999,EURA", true, 1, KRAV_SHIFT_SEVEN_PARAMETERS}, // infinity
        {L"ETRS89=ITRF97,1997.0,XXXX", true, 1, KRAV_SHIFT_SEVEN_PARAMETERS},
        {L"ETRS89=ITRF97,1997.0", true, 1, KRAV_SHIFT_SEVEN_PARAMETERS}, // epochs differ without a model
        {L"ETRS89=ITRF97,1997.0,EURA", false, 1, KRAV_SHIFT_SEVEN_PARAMETERS},
        {L"NAD83(CSRS)=NTV2,missing.gsb", true, 1, KRAV_SHIFT_SEVEN_PARAMETERS},
        {L"NAD83(CSRS)=NTV2,", true, 1, KRAV_SHIFT_SEVEN_PARAMETERS},
        {L"Plain", true, 0, KRAV_SHIFT_SEVEN_PARAMETERS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.datum << (c.realisation ? " with" : " without") << " realisation");
        if (c.realisation)
            ASSERT_EQ(SetWGS84As(L"ITRF00", 2005.0), 1);
        else
            SetWGS84AsDefault();
        // The constructor already chooses the method and settles the fallback, so the realisation
        // set above must be in place by now.
        CKRAVLatLongProj datum(c.datum, 6378137.0, 298.257222101, 1.0, 2.0, 3.0, 0, 0, 0, 0);
        EXPECT_EQ(datum.m_chainFallback, c.fallback);
        EXPECT_EQ(datum.m_shiftMethod, c.method);
        EXPECT_EQ(DatumMissed(datum), c.fallback ? 1.0 : 0.0);
        EXPECT_EQ(datum.m_stepChain != nullptr, c.method == KRAV_SHIFT_CHAIN);
    }
    // The realisation outlives this test, so it is put back for the tests that follow.
    SetWGS84AsDefault();
}

TEST(CKRAVLatLongProj, converts_a_nad27_point_without_grids_through_nad83_harn_and_flags_it) {
    // The shifts -8, 160, 176 belong to this datum but must not decide the result below, which has
    // to match the HARN parameters instead.
    CKRAVLatLongProj nad27(L"NAD27", 6378206.4, 294.9786982, -8, 160, 176, 0, 0, 0, 0);
    EXPECT_EQ(nad27.m_datumGridKind, KRAV_GRID_NADCON);
    CKRAVLatLongProj harn(L"NAD83-HARN", 6378137.0, 298.257222101, -0.9991, 1.9048, 0.519, -0.02625, -0.005641,
                          -0.011344, -0.00028);
    EXPECT_EQ(harn.m_datumGridKind, KRAV_GRID_NONE);
    // East longitudes are looked up west-negative and come back in (-pi, pi].
    const CKRAVGeoPos wgs84Geographic(0.7, 2.5, 10.0);
    CKRAVGeoPos wgs84;
    _KRAVLGWGS84ToWGS84(&wgs84Geographic, &wgs84);
    CKRAVGeoPos viaNad27, viaHarn;
    // Clearing first ensures that the flag checked below comes from this conversion.
    nad27.ClearResults();
    nad27.TransFromWGS84(wgs84, viaNad27);
    harn.TransFromWGS84(wgs84, viaHarn);
    EXPECT_EQ(nad27.m_value[KRAV_DATUM_GRID_MISSED], 1.0);
    EXPECT_NEAR(viaNad27.x, viaHarn.x, 1e-12);
    EXPECT_NEAR(viaNad27.y, viaHarn.y, 1e-12);
    // A lost sign would give -2.5. The tolerance of 1e-5 rad, about 49 m at this latitude, leaves
    // room for the datum shift itself.
    EXPECT_NEAR(viaNad27.y, 2.5, 1e-5);
}

} // namespace
