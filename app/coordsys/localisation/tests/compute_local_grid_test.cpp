// The local-grid fit: which points go into which fit, the bases chosen from the job's system,
// every failure, the one-point, two-point and overdetermined similarity, the correction plane,
// the stereographic base, and the result "Fitted" converting positions through the engine,
// against numpy and PROJ (tests/data/make_control_points.py writes the peer data).
#include "app/coordsys/localisation/compute_local_grid.h"

#include "coordinates/transform/engine/coordinate_system.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kRadPerDeg = kPi / 180.0;

const std::wstring kGeographic = L"GEOGCS[\"WGS 84\",DATUM[\"WGS_1984\",SPHEROID[\"WGS 84\",6378137,298.257223563],"
                                 L"TOWGS84[0,0,0,0,0,0,0]],PRIMEM[\"Greenwich\",0],"
                                 L"UNIT[\"Degree\",0.0174532925199433],AXIS[\"Long\",EAST],AXIS[\"Lat\",NORTH]]";
// Built from kGeographic at start-up. Within one source file such objects are initialised in order
// of definition, so kGeographic has to stay above this string or an unconstructed one would be
// joined in.
const std::wstring kUtm33 = L"PROJCS[\"UTM 33N\"," + kGeographic +
                            L",PROJECTION[\"Transverse_Mercator\"],PARAMETER[\"latitude_of_origin\",0],"
                            L"PARAMETER[\"central_meridian\",15],PARAMETER[\"scale_factor\",0.9996],"
                            L"PARAMETER[\"false_easting\",500000],PARAMETER[\"false_northing\",0],"
                            L"UNIT[\"Meters\",1],AXIS[\"East\",EAST],AXIS[\"North\",NORTH]]";
const std::wstring kLocal = L"LOCAL_CS[\"Site\",LOCAL_DATUM[\"Site\",10000],UNIT[\"Meters\",1],AXIS[\"X\",EAST],"
                            L"AXIS[\"Y\",NORTH]]";
const std::wstring kGeocentric = L"GEOCCS[\"XYZ\",DATUM[\"WGS_1984\",SPHEROID[\"WGS 84\",6378137,298.257223563],"
                                 L"TOWGS84[0,0,0,0,0,0,0]],PRIMEM[\"Greenwich\",0],UNIT[\"Meters\",1],"
                                 L"AXIS[\"X\",OTHER],AXIS[\"Y\",EAST],AXIS[\"Z\",NORTH]]";
const std::wstring kEllipsoidal =
    L"VERT_CS[\"Ellipsoidal\",VERT_DATUM[\"Ellipsoid\",2002],UNIT[\"Meters\",1],AXIS[\"Height\",UP]]";

// The name lands in the vertical datum, and that is how the refusal cases choose between a geoid
// the engine can find and one it cannot.
std::wstring Geoid(const std::wstring& name) {
    return L"VERT_CS[\"Heights\",VERT_DATUM[\"" + name + L"\",2005],UNIT[\"Meters\",1],AXIS[\"Height\",UP]]";
}

// The order is fixed: the horizontal part goes first and the vertical part second. The tests later
// read them back as GetHeadCS and GetTailCS.
std::wstring Compound(const std::wstring& head, const std::wstring& tail) {
    return L"COMPD_CS[\"Job\"," + head + L"," + tail + L"]";
}

// The site of the control points, 46.05 N 14.50 E.
constexpr double kLat = 46.05 * kRadPerDeg, kLon = 14.50 * kRadPerDeg;

// Positions carry latitude, longitude in radians and height in x, y, z; local coordinates carry x,
// y and height. As the cases below show, use 0 leaves the point out, 1 puts it in the vertical
// fit, 2 in the horizontal fit and 3 in both. The tests hand the new object to a reference array
// and do not delete it themselves.
CKLGRLoggedReference* Point(int use, CKRAVGeoPos gnss, CKRAVGeoPos local) {
    auto* point = new CKLGRLoggedReference;
    point->m_use = use;
    point->m_gnss = gnss;
    point->m_local = local;
    return point;
}

// googletest builds a new fixture object for each test, so systems made in one test come from a
// factory that no other test shares.
class LocalGrid : public ::testing::Test {
protected:
    // A failed parse is recorded as a test failure, but the null is still returned and the test
    // runs on. A caller for which null would be misleading needs its own check, as in the refusal
    // loop.
    const CS_CoordinateSystem* Make(const std::wstring& wkt) {
        const CS_CoordinateSystem* system = m_factory.CreateFromWKT(wkt.c_str());
        EXPECT_NE(system, nullptr);
        return system;
    }
    // Base coordinates (UTM 33N, ellipsoidal height) of a WGS 84 position.
    CKRAVGeoPos ToUtm(CKRAVGeoPos gnss) {
        // The expected base coordinates come from the engine and not from a separate formula, so
        // they carry the same projection series as the base inside the fit. That allows tolerances
        // far below a millimetre when the two are compared. In the result x is the easting and y
        // the northing.
        CKRAVCoordinateSystem utm;
        EXPECT_EQ(utm.StartTransfo(Make(Compound(kUtm33, kEllipsoidal))), 1);
        CKRAVGeoPosTrans out;
        EXPECT_EQ(utm.TransFromLGWGS84(gnss, out), 1);
        return out;
    }
    // WGS 84 positions on a grid of columns x rows about the site, 300 m apart.
    std::vector<CKRAVGeoPos> Site(int count, int columns = 4) {
        // One row is 300 / 6.37e6 radians of latitude. One column is 300 / 4.4e6 radians of
        // longitude, since a parallel at 46 degrees is shorter by the cosine, about 0.69. With
        // four columns, i = 5 lands in row 1, column 1 at height 315. Up to four points with the
        // default columns therefore lie on one parallel, which matters to tests that need a spread
        // in both directions.
        std::vector<CKRAVGeoPos> positions;
        for (int i = 0; i < count; ++i)
            positions.emplace_back(kLat + (i / columns) * 300.0 / 6.37e6, kLon + (i % columns) * 300.0 / 4.4e6,
                                   300.0 + 3.0 * i);
        return positions;
    }

    CTULMCoordinateSystemFactory m_factory;
};

// Converts through a system given by its WKT, made in a factory of its own.
struct Through {
    // The null test comes first so that StartTransfo is not called without a system. The outcome
    // is kept in started instead of failing here, because a constructor cannot use the ASSERT
    // macros; tests check it where they need to.
    explicit Through(const std::wstring& wkt) : system(factory.CreateFromWKT(wkt.c_str())) {
        started = system != nullptr && runtime.StartTransfo(system) == 1;
    }
    // A failed conversion is recorded, and the default-constructed position is returned, so the
    // comparisons that follow will usually fail as well.
    CKRAVGeoPosTrans From(CKRAVGeoPos wgs) {
        CKRAVGeoPosTrans out;
        EXPECT_EQ(runtime.TransFromLGWGS84(wgs, out), 1);
        return out;
    }
    CKRAVGeoPos Into(CKRAVGeoPos local) {
        CKRAVGeoPos wgs;
        EXPECT_EQ(runtime.TransIntoLGWGS84(local, wgs), 1);
        return wgs;
    }
    // Members are initialised in the order declared, and the initialiser of system calls factory,
    // so factory must stay above it. Destruction runs the other way round, which takes the runtime
    // down before the factory its system came from.
    CTULMCoordinateSystemFactory factory;
    const CS_CoordinateSystem* system;
    CKRAVCoordinateSystem runtime;
    bool started = false;
};

// The field fitted is numpy's prediction for the point, while peer is PROJ's and gets x and y only
// from the file. Both residuals are magnitudes without a sign, so they are compared with a
// distance and an absolute difference.
struct ControlPoint {
    CKRAVGeoPos gnss, local, fitted, peer;
    double horizontalResidual, verticalResidual;
};

// The first six values describe the horizontal similarity and the last five the height correction,
// in the order of the "similarity" and "plane" lines of the data file.
struct ControlData {
    double K, Beta, DE, DN, E0, N0, dH, Gl, Gg, L0, G0;
    std::vector<ControlPoint> points;
};

ControlData ReadControlPoints() {
    // The braces zero the numbers, so a data file that lacks a line gives a plain mismatch instead
    // of comparisons with indeterminate values.
    ControlData data{};
    // The path is joined by the compiler from adjacent literals, so VELTRA_TEST_DATA has to expand
    // to a string literal.
    std::ifstream file(VELTRA_TEST_DATA "/control_points.txt");
    EXPECT_TRUE(file.good());
    std::string line, kind, name;
    while (std::getline(file, line)) {
        std::istringstream in(line);
        in >> kind;
        // The first word of a line decides how the rest is read. A line starting with a different
        // word, such as a remark, matches none of the branches and adds nothing.
        if (kind == "similarity") {
            in >> data.K >> data.Beta >> data.DE >> data.DN >> data.E0 >> data.N0;
        } else if (kind == "plane") {
            in >> data.dH >> data.Gl >> data.Gg >> data.L0 >> data.G0;
        } else if (kind == "point") {
            ControlPoint p;
            in >> name >> p.gnss.x >> p.gnss.y >> p.gnss.z >> p.local.x >> p.local.y >> p.local.z >> p.fitted.x >>
                p.fitted.y >> p.fitted.z >> p.horizontalResidual >> p.verticalResidual >> p.peer.x >> p.peer.y;
            data.points.push_back(p);
        }
    }
    return data;
}

TEST_F(LocalGrid, fits_the_control_points_like_numpy_and_converts_through_fitted_like_proj) {
    const ControlData data = ReadControlPoints();
    // The centroid sums below divide by a literal 8, so the count has to be settled before they
    // run. Whoever adds control points to the file must change both.
    ASSERT_EQ(data.points.size(), 8u);
    CKLGRLoggedReferenceArray points;
    for (const ControlPoint& p : data.points)
        points.Add(Point(CKLGRLoggedReference::UseBoth, p.gnss, p.local));
    const CS_CoordinateSystem* job = Make(Compound(kUtm33, kEllipsoidal));
    // Only this text leaves the block. The grid and the systems it made are gone before the
    // conversion starts, so the check further down shows that the WKT alone carries the whole fit.
    std::wstring wkt;
    {
        CKLGRComputeLocalGrid grid(&points, job);
        ASSERT_EQ(grid.Compute(), 1);
        const CKLGRLocalGrid& g = grid.GetLocalGrid();
        // numpy fits PROJ's UTM coordinates; the engine's meridian arc differs from PROJ's by
        // 0.28 mm here, and by 2.6e-10 of the 2.5 km north-south spread, which K takes up.
        EXPECT_NEAR(g.K, data.K, 3e-10);
        // Beta is compared more tightly than K because a relative error in the north-south scale
        // acts on K to first order, while the turn is barely touched.
        EXPECT_NEAR(g.Beta, data.Beta, 1e-10);
        // On the engine's own base coordinates the fit is the closed-form least-squares similarity.
        long double se = 0, sn = 0, sx = 0, sy = 0;
        std::vector<CKRAVGeoPos> base;
        for (const ControlPoint& p : data.points) {
            base.push_back(ToUtm(p.gnss));
            se += base.back().x / 8.0L;
            sn += base.back().y / 8.0L;
            sx += p.local.x / 8.0L;
            sy += p.local.y / 8.0L;
        }
        long double sum = 0, sa = 0, sb = 0;
        for (std::size_t i = 0; i < base.size(); ++i) {
            // Taking offsets from both centroids removes the translation, which leaves two
            // unknowns a and b in x = a e + b n and y = a n - b e. Each then has a direct
            // least-squares solution over the common sum of e squared plus n squared.
            const long double e = base[i].x - se, n = base[i].y - sn;
            const long double x = data.points[i].local.x - sx, y = data.points[i].local.y - sy;
            sum += e * e + n * n;
            sa += e * x + n * y;
            sb += n * x - e * y;
        }
        const long double a = sa / sum, b = sb / sum;
        // The pair a, b leads from base to local, and K is the inverse of its length, that is base
        // distance over local distance. A local grid in which 300 m of base measures 250 m has K =
        // 1.2.
        EXPECT_NEAR(g.K, static_cast<double>(1.0L / std::sqrt(a * a + b * b)), 1e-12);
        // For a turn t the sums give a = cos t and b = -sin t times the scale, hence the minus
        // sign before atan2. Adding 2 pi and taking the remainder moves a negative angle into the
        // range from 0 to 2 pi: -0.1 becomes about 6.183.
        EXPECT_NEAR(g.Beta, static_cast<double>(std::fmod(-std::atan2(b, a) + 2.0L * kPi, 2.0L * kPi)), 1e-12);
        EXPECT_NEAR(g.E0, data.E0, 1e-6);
        EXPECT_NEAR(g.N0, data.N0, 1e-6);
        const CKLGRVerticalCorrection& v = grid.GetVerticalCorrection();
        // L0 is the mean latitude and G0 the mean longitude of the points in the vertical fit,
        // both in radians. The plane is reckoned from this position, and 1e-15 leaves room for
        // rounding in the mean and nothing more.
        EXPECT_NEAR(v.L0, data.L0, 1e-15);
        EXPECT_NEAR(v.G0, data.G0, 1e-15);
        const CS_CompoundCoordinateSystem* result = grid.GetResult();
        // The lines below go through this pointer, so the test has to stop here if there is no
        // result.
        ASSERT_NE(result, nullptr);
        EXPECT_STREQ(result->GetName(), L"Fitted");
        EXPECT_STREQ(result->GetHeadCS()->GetName(), L"Fitted Horizontal");
        EXPECT_EQ(result->GetHeadCS()->GetSystemType(), TULM_ST_FITTED_HORIZONTAL);
        EXPECT_STREQ(result->GetTailCS()->GetName(), L"Fitted Vertical");
        EXPECT_EQ(result->GetTailCS()->GetSystemType(), TULM_ST_FITTED_VERTICAL);
        EXPECT_STREQ(grid.GetBaseSystem()->GetName(), L"Base CS");
        EXPECT_STREQ(grid.GetBaseSystem()->GetHeadCS()->GetName(), L"UTM 33N"); // the job's own parts
        EXPECT_STREQ(grid.GetBaseSystem()->GetTailCS()->GetName(), L"Ellipsoidal");
        // Copied into a string of our own, because the result belongs to the grid and the block is
        // about to end.
        wkt = result->GetWKT();
    }
    // The caller's points are untouched.
    EXPECT_EQ(points[0]->m_gnss.x, data.points[0].gnss.x);
    EXPECT_EQ(points[0]->m_horizontalResidual, 0.0);

    // The plain UTM system runs beside the fitted one to show how much of a round-trip error
    // belongs to the projection alone.
    Through fitted(wkt), utm(Compound(kUtm33, kEllipsoidal));
    ASSERT_TRUE(fitted.started);
    for (const ControlPoint& p : data.points) {
        const CKRAVGeoPosTrans local = fitted.From(p.gnss);
        // The coefficients of the height plane are not compared one by one in this test; it is the
        // converted z that checks them. A constant offset between the two projections ends up in
        // the fit's translation, so the local coordinates still agree to a tenth of a millimetre.
        EXPECT_NEAR(local.x, p.fitted.x, 1e-4);
        EXPECT_NEAR(local.y, p.fitted.y, 1e-4);
        EXPECT_NEAR(local.z, p.fitted.z, 1e-4);
        EXPECT_NEAR(local.x, p.peer.x, 1e-4);
        EXPECT_NEAR(local.y, p.peer.y, 1e-4);
        EXPECT_NEAR(std::hypot(local.x - p.local.x, local.y - p.local.y), p.horizontalResidual, 1e-4);
        EXPECT_NEAR(std::fabs(local.z - p.local.z), p.verticalResidual, 1e-4);
        // The way back undoes the grid exactly; what remains is the base projection's own round
        // trip (its series leaves 2.7e-11 rad, under 0.2 mm, at this latitude).
        const CKRAVGeoPos back = fitted.Into(local);
        CKRAVGeoPos utmBack = utm.Into(utm.From(p.gnss));
        // Against the projection's own round trip the limit is 1e-13 rad, less than a micrometre
        // on the ground. Against the true position it has to be 3e-11 rad, about 0.19 mm, to admit
        // the error of the series.
        EXPECT_NEAR(back.x, utmBack.x, 1e-13);
        EXPECT_NEAR(back.y, utmBack.y, 1e-13);
        EXPECT_NEAR(back.x, p.gnss.x, 3e-11);
        EXPECT_NEAR(back.y, p.gnss.y, 1e-9 * kRadPerDeg);
        EXPECT_NEAR(back.z, p.gnss.z, 1e-4);
    }
}

TEST_F(LocalGrid, one_point_is_a_translation_and_two_points_are_met_exactly) {
    const CS_CoordinateSystem* job = Make(Compound(kUtm33, kEllipsoidal));
    const std::vector<CKRAVGeoPos> site = Site(2);
    const CKRAVGeoPos base0 = ToUtm(site[0]), base1 = ToUtm(site[1]);

    CKLGRLoggedReferenceArray one;
    // The height of 0 plays no part, because the point is marked for the horizontal fit only.
    one.Add(Point(CKLGRLoggedReference::UseHorizontal, site[0], CKRAVGeoPos(1000.0, 2000.0, 0.0)));
    CKLGRComputeLocalGrid single(&one, job);
    ASSERT_EQ(single.Compute(), 1);
    const CKLGRLocalGrid& g = single.GetLocalGrid();
    // One point cannot fix a scale or a turn, so these are exact constants and are compared for
    // equality. What is left is the shift, local minus base, in E0 and N0.
    EXPECT_EQ(g.K, 1.0);
    EXPECT_EQ(g.Beta, 0.0);
    EXPECT_EQ(g.DE, 0.0);
    EXPECT_EQ(g.DN, 0.0);
    EXPECT_NEAR(g.E0, 1000.0 - base0.x, 1e-9);
    EXPECT_NEAR(g.N0, 2000.0 - base0.y, 1e-9);
    Through translated(single.GetResult()->GetWKT());
    const CKRAVGeoPosTrans at = translated.From(site[0]);
    EXPECT_NEAR(at.x, 1000.0, 1e-8);
    EXPECT_NEAR(at.y, 2000.0, 1e-8);

    // Local distance 250 m against a base distance of about 300 m.
    CKLGRLoggedReferenceArray two;
    // The local offsets are 200 and 150, so the distance is 250 and K comes out near 1.2. Two
    // points give four equations for the four unknowns of a similarity, so no residual may remain
    // and both points are met up to rounding.
    two.Add(Point(CKLGRLoggedReference::UseHorizontal, site[0], CKRAVGeoPos(100.0, 100.0, 0.0)));
    two.Add(Point(CKLGRLoggedReference::UseHorizontal, site[1], CKRAVGeoPos(300.0, 250.0, 0.0)));
    CKLGRComputeLocalGrid pair(&two, job);
    ASSERT_EQ(pair.Compute(), 1);
    EXPECT_NEAR(pair.GetLocalGrid().K, std::hypot(base1.x - base0.x, base1.y - base0.y) / 250.0, 1e-12);
    Through exact(pair.GetResult()->GetWKT());
    for (int i = 0; i < 2; ++i) {
        const CKRAVGeoPosTrans local = exact.From(site[i]);
        EXPECT_NEAR(local.x, two[i]->m_local.x, 1e-7);
        EXPECT_NEAR(local.y, two[i]->m_local.y, 1e-7);
    }
}

TEST_F(LocalGrid, a_turn_comes_out_as_an_angle_in_zero_to_two_pi) {
    const CS_CoordinateSystem* job = Make(Compound(kUtm33, kEllipsoidal));
    const std::vector<CKRAVGeoPos> site = Site(5);
    std::vector<CKRAVGeoPos> base;
    // The base centroid is the pivot of the turn. The divisor 5 is the number of positions
    // requested from Site above.
    double ce = 0.0, cn = 0.0;
    for (const CKRAVGeoPos& p : site) {
        base.push_back(ToUtm(p));
        ce += base.back().x / 5.0;
        cn += base.back().y / 5.0;
    }
    // The angles 3.0 and -3.0 lie beyond a quarter turn, so a result that loses the quadrant would
    // show here. The negative ones check the range: -3.0 has to come out as about 3.283.
    for (double turn : {0.1, -0.1, 3.0, -3.0}) {
        CKLGRLoggedReferenceArray points;
        for (int i = 0; i < 5; ++i) {
            const double e = base[i].x - ce, n = base[i].y - cn;
            // Rotates the offset counter-clockwise by turn at unchanged size, then moves it to
            // (5000, 8000). A positive turn must therefore come back as the same positive Beta,
            // with K equal to 1.
            const CKRAVGeoPos local(5000.0 + e * std::cos(turn) - n * std::sin(turn),
                                    8000.0 + n * std::cos(turn) + e * std::sin(turn), 0.0);
            points.Add(Point(CKLGRLoggedReference::UseHorizontal, site[i], local));
        }
        CKLGRComputeLocalGrid grid(&points, job);
        ASSERT_EQ(grid.Compute(), 1);
        const double expected = turn >= 0.0 ? turn : 2.0 * kPi + turn;
        EXPECT_NEAR(grid.GetLocalGrid().Beta, expected, 1e-12) << turn;
        EXPECT_NEAR(grid.GetLocalGrid().K, 1.0, 1e-12);
    }
}

TEST_F(LocalGrid, refuses_what_cannot_be_fitted) {
    const std::wstring projected = Compound(kUtm33, kEllipsoidal);
    // Seventeen is one more than the horizontal fit accepts. A point gives two equations, so
    // sixteen points make 32.
    const std::vector<CKRAVGeoPos> site = Site(17);
    // The array comes from new and is deleted by the loop over the cases. Base and local positions
    // can be collapsed separately, since either one alone makes the scale impossible to determine.
    // Otherwise the local points form a grid with 290 by 310 spacing: i = 5 gives (300, 330). The
    // count may not exceed the size of site.
    auto spread = [&](int count, bool sameBase, bool sameLocal) {
        auto* points = new CKLGRLoggedReferenceArray;
        for (int i = 0; i < count; ++i)
            points->Add(Point(CKLGRLoggedReference::UseHorizontal, site[sameBase ? 0 : i],
                              sameLocal ? CKRAVGeoPos(10.0, 20.0, 5.0)
                                        : CKRAVGeoPos(10.0 + 290.0 * (i % 4), 20.0 + 310.0 * (i / 4), 5.0)));
        return points;
    };
    // The object library reads no such compound from WKT, so these are made directly.
    auto compound = [&](const std::wstring& head, const std::wstring& tail) {
        return m_factory.CreateCompoundCoordinateSystem(L"Odd", Make(head), Make(tail));
    };
    // The accepted cases stand beside the refused ones on purpose: they show that the limit, and
    // not something else in the set-up, causes the refusal.
    struct Case {
        const char* what;
        const CS_CoordinateSystem* job;
        CKLGRLoggedReferenceArray* points;
        int expected;
    } cases[] = {
        {"sixteen horizontal points", Make(projected), spread(16, false, false), 1},
        {"seventeen horizontal points", Make(projected), spread(17, false, false), 0},
        {"coincident base positions", Make(projected), spread(3, true, false), 0},
        {"two coincident base positions", Make(projected), spread(2, true, false), 0},
        {"coincident local positions", Make(projected), spread(3, false, true), 0},
        {"no points", Make(projected), new CKLGRLoggedReferenceArray, 0},
        {"geocentric first part", compound(kGeocentric, kEllipsoidal), spread(3, false, false), 0},
        {"second part not vertical", compound(kUtm33, kGeographic), spread(3, false, false), 0},
        {"not a compound system", Make(kUtm33), spread(3, false, false), 0},
        // Points that do not convert into the bases fail the fit instead of entering it as defaults.
        {"a geoid file that is missing", Make(Compound(kUtm33, Geoid(L"No such geoid"))), spread(3, false, false), 0},
        {"the built-in geoid", Make(Compound(kUtm33, Geoid(L"EGM84"))), spread(3, false, false), 1},
    };
    for (const Case& c : cases) {
        // A null job also makes Compute return 0, as the last check of this test shows. Without
        // this line a WKT that fails to parse would let a refusal case pass for the wrong reason.
        ASSERT_NE(c.job, nullptr) << c.what;
        CKLGRComputeLocalGrid grid(c.points, c.job);
        EXPECT_EQ(grid.Compute(), c.expected) << c.what;
        // A result has to exist exactly when Compute reports success, so callers may test either
        // one.
        EXPECT_EQ(grid.GetResult() != nullptr, c.expected == 1) << c.what;
        delete c.points;
    }
    CKLGRLoggedReferenceArray none;
    CKLGRComputeLocalGrid withoutSystem(&none, nullptr);
    EXPECT_EQ(withoutSystem.Compute(), 0);
}

TEST_F(LocalGrid, uses_split_the_points_between_the_fits) {
    const std::vector<CKRAVGeoPos> site = Site(4);
    const std::wstring projected = Compound(kUtm33, kEllipsoidal), geographic = Compound(kGeographic, kEllipsoidal);
    // When one of the two fits gets no points, that part of the job is taken over as it stands.
    // This works for a projected first part, while a geographic job with heights alone is refused.
    // If neither fit has a point there is nothing to compute.
    struct Case {
        const char* what;
        std::wstring job;
        std::vector<int> uses;
        int expected;
        bool fittedHead, fittedTail;
    } cases[] = {
        {"vertical only over a projected job", projected, {1, 1}, 1, false, true},
        {"vertical only over a geographic job", geographic, {1, 1}, 0, false, false},
        {"all unused", projected, {0, 0, 0}, 0, false, false},
        {"horizontal only", projected, {2, 2}, 1, true, false},
        {"one point used both ways", projected, {0, 3}, 1, true, true},
    };
    for (const Case& c : cases) {
        CKLGRLoggedReferenceArray points;
        for (std::size_t i = 0; i < c.uses.size(); ++i)
            points.Add(Point(c.uses[i], site[i], CKRAVGeoPos(100.0 * i, 50.0 * i, 250.0 + i)));
        const CS_CoordinateSystem* job = Make(c.job);
        CKLGRComputeLocalGrid grid(&points, job);
        // An assertion, because after an unexpected failure the lines below would use a result
        // that is not there.
        ASSERT_EQ(grid.Compute(), c.expected) << c.what;
        if (c.expected == 0)
            continue;
        const CS_CompoundCoordinateSystem* result = grid.GetResult();
        EXPECT_EQ(result->GetHeadCS()->GetObjectType(), c.fittedHead ? TULM_FITTED_HORIZONTAL_CS : TULM_PROJECTED_CS)
            << c.what;
        EXPECT_EQ(result->GetTailCS()->GetObjectType(), c.fittedTail ? TULM_FITTED_VERTICAL_CS : TULM_VERTICAL_CS)
            << c.what;
        if (!c.fittedHead) { // taken over unchanged; each class writes its WKT into one buffer
            // The first text must be copied before the second GetWKT call. Two raw pointers into
            // the shared buffer would compare the later text with itself and always agree.
            const std::wstring head = result->GetHeadCS()->GetWKT();
            EXPECT_EQ(head, static_cast<const CS_CompoundCoordinateSystem*>(job)->GetHeadCS()->GetWKT());
        }
    }

    // The point used both ways is the only one in either fit: a pure shift and a constant.
    CKLGRLoggedReferenceArray mixed;
    // This point is unused and has local zeros far from its base position. If it slipped into
    // either fit, the shift and the height below would be wrong by a wide margin.
    mixed.Add(Point(0, site[0], CKRAVGeoPos(0.0, 0.0, 0.0)));
    mixed.Add(Point(3, site[1], CKRAVGeoPos(700.0, 900.0, 250.0)));
    CKLGRComputeLocalGrid grid(&mixed, Make(projected));
    ASSERT_EQ(grid.Compute(), 1);
    const CKRAVGeoPos base = ToUtm(site[1]);
    EXPECT_NEAR(grid.GetLocalGrid().E0, 700.0 - base.x, 1e-9);
    // The correction is GNSS height minus local height. Position 1 has height 303, so dH is 303 -
    // 250 = 53, and the fitted system subtracts it.
    EXPECT_NEAR(grid.GetVerticalCorrection().dH, site[1].z - 250.0, 1e-9);
    EXPECT_EQ(grid.GetVerticalCorrection().L0, site[1].x);
}

TEST_F(LocalGrid, the_correction_plane_is_a_mean_below_three_points_and_exact_at_three) {
    const CS_CoordinateSystem* job = Make(Compound(kUtm33, kEllipsoidal));
    // Two columns put the third point in a second row. With the default four columns all three
    // would lie on one parallel and could not fix the gradient across it.
    const std::vector<CKRAVGeoPos> site = Site(3, 2);
    const double localHeights[] = {250.0, 254.5, 249.0};
    for (int count = 1; count <= 3; ++count) {
        CKLGRLoggedReferenceArray points;
        double dH = 0.0, L0 = 0.0, G0 = 0.0;
        for (int i = 0; i < count; ++i) {
            points.Add(Point(CKLGRLoggedReference::UseVertical, site[i], CKRAVGeoPos(0.0, 0.0, localHeights[i])));
            // The differences are 50, 48.5 and 57. One point gives dH = 50, two give 49.25, both
            // without gradients. The third point is the first that allows a plane.
            dH += (site[i].z - localHeights[i]) / count;
            L0 += site[i].x / count;
            G0 += site[i].y / count;
        }
        CKLGRComputeLocalGrid grid(&points, job);
        ASSERT_EQ(grid.Compute(), 1) << count;
        const CKLGRVerticalCorrection& v = grid.GetVerticalCorrection();
        EXPECT_NEAR(v.L0, L0, 1e-15);
        EXPECT_NEAR(v.G0, G0, 1e-15);
        if (count < 3) {
            EXPECT_NEAR(v.dH, dH, 1e-12) << count;
            EXPECT_EQ(v.Gl, 0.0);
            EXPECT_EQ(v.Gg, 0.0);
            continue;
        }
        // Three points and three coefficients leave no residual, so the plane is checked through
        // the heights it produces and not through the coefficients.
        Through plane(grid.GetResult()->GetWKT());
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(plane.From(site[i]).z, localHeights[i], 1e-9) << i;
    }

    // The cofactor matrix of n points has n x n elements: 32 points fit, 33 do not.
    const std::vector<CKRAVGeoPos> many = Site(33, 6);
    // 32 squared is 1024, while 33 squared is 1089. The set above the limit has to be refused and
    // not cut down to the points that fit.
    for (int count : {32, 33}) {
        CKLGRLoggedReferenceArray points;
        for (int i = 0; i < count; ++i)
            points.Add(Point(CKLGRLoggedReference::UseVertical, many[i], CKRAVGeoPos(0.0, 0.0, 250.0 + 0.01 * i)));
        CKLGRComputeLocalGrid grid(&points, job);
        EXPECT_EQ(grid.Compute(), count == 32 ? 1 : 0) << count;
    }
}

TEST_F(LocalGrid, a_vertical_point_at_the_mean_position_weighs_nothing) {
    const CS_CoordinateSystem* job = Make(Compound(kUtm33, kEllipsoidal));
    // Binary fractions near the site, so that the running means are exact and a point placed at
    // the mean lies at distance 0 (cofactor infinite, weight 0).
    constexpr double lat = 0.796875, lon = 0.2578125, step = 1.0 / 1024.0;
    // A row holds the offsets in latitude and longitude, counted in steps, and the wanted height
    // difference: a GNSS height of 300 and a local height of 300 - r[2] give a correction of r[2].
    // The coefficients are copied out because the grid ends with the call.
    auto fit = [&](const std::vector<std::array<double, 3>>& rows, CKLGRVerticalCorrection* out) {
        CKLGRLoggedReferenceArray points;
        for (const auto& r : rows)
            points.Add(Point(CKLGRLoggedReference::UseVertical,
                             CKRAVGeoPos(lat + r[0] * step, lon + r[1] * step, 300.0),
                             CKRAVGeoPos(0.0, 0.0, 300.0 - r[2])));
        CKLGRComputeLocalGrid grid(&points, job);
        const int done = grid.Compute();
        if (out != nullptr)
            *out = grid.GetVerticalCorrection();
        return done;
    };
    CKLGRVerticalCorrection corners, centred;
    ASSERT_EQ(fit({{-1, -1, 41.0}, {-1, 1, 42.5}, {1, -1, 44.0}, {1, 1, 43.0}}, &corners), 1);
    // The four corners average 42.625. If the centre counted like the others, the mean would rise
    // to 52.1, so an error in the weighting cannot hide within the tolerances.
    ASSERT_EQ(fit({{-1, -1, 41.0}, {-1, 1, 42.5}, {1, -1, 44.0}, {1, 1, 43.0}, {0, 0, 90.0}}, &centred), 1);
    // Compared for equality: were the mean off by even one rounding step, the centre point would
    // lie at a tiny distance instead of 0 and the case under test would not arise.
    EXPECT_EQ(centred.L0, lat);
    EXPECT_EQ(centred.G0, lon);
    // The centre's 50 m misfit does not move the plane.
    EXPECT_NEAR(centred.dH, corners.dH, 1e-9);
    EXPECT_NEAR(centred.Gl, corners.Gl, 1e-6);
    EXPECT_NEAR(centred.Gg, corners.Gg, 1e-6);
    EXPECT_TRUE(std::isfinite(centred.dH) && std::isfinite(centred.Gl) && std::isfinite(centred.Gg));

    // Two points at the mean leave two weighted points, too few for a plane: the mean shift,
    // finite, without gradients. The same points with those two off the mean are fitted.
    CKLGRVerticalCorrection shift;
    ASSERT_EQ(fit({{1, -1, 40.0}, {-1, 1, 40.0}, {0, 0, 40.0}, {0, 0, 41.0}}, &shift), 1);
    // The fallback is the plain mean over all four points, 161 / 4 = 40.25. The two points at the
    // mean position count here although they weigh nothing in the plane.
    EXPECT_DOUBLE_EQ(shift.dH, 40.25);
    EXPECT_EQ(shift.Gl, 0.0);
    EXPECT_EQ(shift.Gg, 0.0);
    CKLGRVerticalCorrection plane;
    // The last two offsets cancel, so the mean position stays the same, but they are off the
    // diagonal through the first two points. Both gradients are now determined, and the odd 41
    // makes the plane slope.
    ASSERT_EQ(fit({{1, -1, 40.0}, {-1, 1, 40.0}, {0.5, 0.25, 40.0}, {-0.5, -0.25, 41.0}}, &plane), 1);
    EXPECT_NE(plane.Gl, 0.0);
}

// Sets on a track, nearly on one, just spread enough, and well spread, fitted by numpy
// (tests/data/make_vertical_cases.py): a set that cannot fix the gradients gets the mean shift
// and says so, and every residual is the one the fitted system gives at the point.
TEST_F(LocalGrid, points_on_a_line_give_a_height_shift_and_residuals_are_the_fitted_systems) {
    std::ifstream file(VELTRA_TEST_DATA "/vertical_cases.txt");
    ASSERT_TRUE(file.good());
    const CS_CoordinateSystem* job = Make(Compound(kUtm33, kEllipsoidal));
    std::string line;
    int cases = 0;
    while (std::getline(file, line)) {
        // Skips whatever is not the header of a case. The point rows are consumed by the inner
        // loop, so this test normally sees headers and remarks only.
        if (line.rfind("case ", 0) != 0)
            continue;
        // The name stands between the five characters of "case " and the bar; the numbers follow
        // the bar.
        const std::string name = line.substr(5, line.find('|') - 5);
        std::istringstream head(line.substr(line.find('|') + 1));
        int fixed = 0, count = 0;
        double cond, dH, Gl, Gg, L0, G0;
        head >> fixed >> cond >> dH >> Gl >> Gg >> L0 >> G0 >> count;
        CKLGRLoggedReferenceArray points;
        std::vector<double> residuals;
        // The count is tested before getline, so the loop does not swallow the header of the next
        // case.
        for (int i = 0; i < count && std::getline(file, line); ++i) {
            std::istringstream row(line);
            double lat, lon, h, lh, residual;
            row >> lat >> lon >> h >> lh >> residual;
            points.Add(Point(CKLGRLoggedReference::UseVertical, CKRAVGeoPos(lat, lon, h), CKRAVGeoPos(0.0, 0.0, lh)));
            residuals.push_back(residual);
        }
        ++cases;
        CKLGRComputeLocalGrid grid(&points, job);
        ASSERT_EQ(grid.Compute(), 1) << name;
        // A 0 in the file means that numpy could not fix the gradients for this set, so the fit
        // must report that it dropped them. The condition number is only printed, to help when the
        // two disagree.
        EXPECT_EQ(grid.VerticalGradientsDropped(), fixed == 0) << name << ", numpy's cond " << cond;
        const CKLGRVerticalCorrection& v = grid.GetVerticalCorrection();
        EXPECT_NEAR(v.dH, dH, 1e-7) << name;
        // The limit grows with the gradient, since slopes per radian can be large: 2000 is allowed
        // an error of 0.02, while anything up to 1 is allowed 1e-5.
        EXPECT_NEAR(v.Gl, Gl, 1e-5 * std::max(1.0, std::fabs(Gl))) << name;
        EXPECT_NEAR(v.Gg, Gg, 1e-5 * std::max(1.0, std::fabs(Gg))) << name;
        Through fitted(grid.GetResult()->GetWKT());
        ASSERT_TRUE(fitted.started) << name;
        for (int i = 0; i < count; ++i)
            EXPECT_NEAR(std::fabs(fitted.From(points[i]->m_gnss).z - points[i]->m_local.z), residuals[i], 1e-6)
                << name << " point " << i;
    }
    // Guards against a data file that opens but is short or empty, for which the loop would check
    // little or nothing and still pass.
    EXPECT_EQ(cases, 6);
}

TEST_F(LocalGrid, a_new_fit_replaces_an_earlier_one_instead_of_stacking_on_it) {
    const std::vector<CKRAVGeoPos> site = Site(4, 2);
    // The text goes out through the reference and the coefficients as a copy, because the grid and
    // its systems end with the call. The deduced return type drops the reference, so nothing
    // returned points into the grid.
    auto fit = [&](const CS_CoordinateSystem* job, int use, double shift, std::wstring& wkt) {
        CKLGRLoggedReferenceArray points;
        for (int i = 0; i < 4; ++i)
            points.Add(Point(use, site[i], CKRAVGeoPos(100.0 * (i % 2) + shift, 100.0 * (i / 2), 250.0 + shift)));
        CKLGRComputeLocalGrid grid(&points, job);
        EXPECT_EQ(grid.Compute(), 1);
        const CS_CompoundCoordinateSystem* base = grid.GetBaseSystem();
        // The bases are the projected and the vertical system under any earlier fit.
        EXPECT_EQ(base->GetHeadCS()->GetObjectType(), TULM_PROJECTED_CS);
        EXPECT_EQ(base->GetTailCS()->GetObjectType(), TULM_VERTICAL_CS);
        wkt = grid.GetResult()->GetWKT();
        return grid.GetLocalGrid();
    };
    std::wstring first, second, heightsOnly;
    const CKLGRLocalGrid earlier = fit(Make(Compound(kUtm33, kEllipsoidal)), 3, 0.0, first);
    const CKLGRLocalGrid later = fit(Make(first), 3, 10.0, second);
    // Base distances are about 300 m against 100 in the local grid, so K is near 3. The move of 10
    // still shows up in E0 unscaled, because E0 is in local coordinates.
    EXPECT_NEAR(later.E0, earlier.E0 + 10.0, 1e-9);
    EXPECT_NEAR(later.K, earlier.K, 1e-12);
    // The second occurrence must also be the last one. A result with both parts fitted has two,
    // and a fit stacked on the earlier one would add more.
    EXPECT_EQ(second.find(L"FITTED_CS", second.find(L"FITTED_CS") + 1), second.rfind(L"FITTED_CS"));
    // Every local coordinate moved by 10: so does every converted position.
    Through refitted(second), before(first);
    for (const CKRAVGeoPos& p : site) {
        EXPECT_NEAR(refitted.From(p).x, before.From(p).x + 10.0, 1e-6);
        EXPECT_NEAR(refitted.From(p).z, before.From(p).z + 10.0, 1e-6);
    }

    // Heights alone over the earlier fit keep its horizontal part as it was.
    fit(Make(first), CKLGRLoggedReference::UseVertical, 20.0, heightsOnly);
    Through kept(heightsOnly);
    for (const CKRAVGeoPos& p : site) {
        EXPECT_NEAR(kept.From(p).x, before.From(p).x, 1e-9);
        EXPECT_NEAR(kept.From(p).z, before.From(p).z + 20.0, 1e-6);
    }
}

TEST_F(LocalGrid, jobs_without_a_projection_get_a_stereographic_base_on_the_first_point) {
    std::ifstream file(VELTRA_TEST_DATA "/stereographic_points.txt");
    std::vector<std::array<double, 4>> rows;
    std::string line;
    while (std::getline(file, line)) {
        std::istringstream in(line);
        std::array<double, 4> r;
        // An empty line passes the first test, since line[0] is then the null character, but the
        // extraction fails and the row is not stored.
        if (line[0] != '#' && (in >> r[0] >> r[1] >> r[2] >> r[3]))
            rows.push_back(r);
    }
    ASSERT_EQ(rows.size(), 4u);
    // Allocated here and deleted by the test after use. The first local position is (1000, 2000),
    // which comes back below as the false easting and northing. The squared term bends the local
    // track so that it is no exact copy of the base.
    auto points = [&](int use) {
        auto* list = new CKLGRLoggedReferenceArray;
        for (std::size_t i = 0; i < rows.size(); ++i)
            list->Add(Point(use, CKRAVGeoPos(rows[i][0], rows[i][1], 300.0),
                            CKRAVGeoPos(1000.0 + 10.0 * i, 2000.0 - 5.0 * i * i, 250.0)));
        return list;
    };

    // A local job: the base is WGS 84 in radians projected about the first point, in metres.
    CKLGRLoggedReferenceArray* local = points(CKLGRLoggedReference::UseBoth);
    CKLGRComputeLocalGrid site(local, Make(Compound(kLocal, kEllipsoidal)));
    ASSERT_EQ(site.Compute(), 1);
    const auto* base = static_cast<const CS_ProjectedCoordinateSystem*>(site.GetBaseSystem()->GetHeadCS());
    // The cast above is unchecked, so the type has to be confirmed before any call that exists
    // only on a projected system.
    ASSERT_EQ(base->GetObjectType(), TULM_PROJECTED_CS);
    EXPECT_STREQ(base->GetName(), L"Stereographic");
    EXPECT_STREQ(base->GetAxis(0)->Name, L"X"); // the job's own axis names
    EXPECT_EQ(base->GetLinearUnit()->GetMetersPerUnit(), 1.0);
    // Converting through the base alone, without the fit on top, compares the projection itself
    // with the peer coordinates.
    const std::wstring baseWkt = site.GetBaseSystem()->GetWKT();
    Through stereographic(baseWkt);
    for (const auto& r : rows) {
        const CKRAVGeoPosTrans en = stereographic.From(CKRAVGeoPos(r[0], r[1], 300.0));
        EXPECT_NEAR(en.x, r[2], 1e-3);
        EXPECT_NEAR(en.y, r[3], 1e-3);
    }
    delete local;

    // A geographic job: the parameters of the first point, axes renamed. The base takes the job's
    // angular unit as its linear unit, as the system always did; the calibration is never offered
    // for geographic jobs, so this stays as it is.
    CKLGRLoggedReferenceArray* geographic = points(CKLGRLoggedReference::UseBoth);
    CKLGRComputeLocalGrid degrees(geographic, Make(Compound(kGeographic, kEllipsoidal)));
    ASSERT_EQ(degrees.Compute(), 1);
    base = static_cast<const CS_ProjectedCoordinateSystem*>(degrees.GetBaseSystem()->GetHeadCS());
    const CS_Projection* projection = base->GetProjection();
    EXPECT_STREQ(projection->GetClassNameW(), L"Oblique_Stereographic");
    struct Expected {
        const wchar_t* name;
        double value;
    } parameters[] = {{L"false_easting", 1000.0},
                      {L"false_northing", 2000.0},
                      {L"central_meridian", 0.1 * 57.29577951308232},
                      {L"latitude_of_origin", 0.8 * 57.29577951308232},
                      {L"scale_factor", 1.0}};
    for (const Expected& e : parameters) {
        ASSERT_NE(projection->GetParameter(e.name), nullptr) << e.name;
        // Exact equality holds only if the product code converts radians to degrees with this very
        // factor. The two checks after the loop compare with rounded degrees, independent of the
        // factor.
        EXPECT_EQ(projection->GetParameter(e.name)->Value, e.value);
    }
    EXPECT_NEAR(projection->GetParameter(L"central_meridian")->Value, 5.7296, 1e-4);
    EXPECT_NEAR(projection->GetParameter(L"latitude_of_origin")->Value, 45.8366, 1e-4);
    EXPECT_STREQ(base->GetAxis(0)->Name, L"Eastings");
    EXPECT_STREQ(base->GetAxis(1)->Name, L"Northings");
    EXPECT_EQ(base->GetLinearUnit()->GetMetersPerUnit(), 0.0174532925199433);
    Through centre(std::wstring(degrees.GetBaseSystem()->GetWKT()));
    // At the first point the base gives the false easting and northing, in metres, expressed in
    // that unit.
    const CKRAVGeoPosTrans first = centre.From(CKRAVGeoPos(0.8, 0.1, 300.0));
    // 1000 / 0.01745... is about 57295.8 and 2000 gives about 114591.6.
    EXPECT_NEAR(first.x, 1000.0 / 0.0174532925199433, 1e-6);
    EXPECT_NEAR(first.y, 2000.0 / 0.0174532925199433, 1e-6);
    delete geographic;
}

} // namespace
