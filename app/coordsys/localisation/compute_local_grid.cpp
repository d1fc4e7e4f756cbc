#include "app/coordsys/localisation/compute_local_grid.h"

#include "app/coordsys/localisation/fixed_matrix.h"
#include "app/coordsys/localisation/least_squares_solver.h"
#include "coordinates/transform/engine/coordinate_system.h"

#include <cmath>
#include <numbers>

namespace {
// Mean after count + 1 values, from the mean of the first count.
void AddToMean(double& mean, int count, double value) {
    mean = (count * mean + value) / (count + 1);
}

// Beta = -atan2(b, a) within [0, 2 pi).
double RotationOf(double a, double b) {
    const double twoPi = 2.0 * std::numbers::pi;
    const double beta = -std::atan2(b, a);
    if (beta < 0.0)
        return std::fmod(twoPi - std::fmod(-beta, twoPi), twoPi);
    return std::fmod(beta, twoPi);
}

double AngularDistance(const CKLGRLoggedReference& point, const CKLGRVerticalCorrection& origin) {
    return std::hypot(point.m_gnss.x - origin.L0, point.m_gnss.y - origin.G0);
}

// Below this ratio of the smaller to the larger eigenvalue of the gradients' normal matrix (the
// points' spread across their main direction under 1 % of the spread along it) a plane through
// them is set by millimetres of height noise.
constexpr double kLeastSpreadRatio = 1e-4;
} // namespace

CKLGRComputeLocalGrid::CKLGRComputeLocalGrid(const CKLGRLoggedReferenceArray* points,
                                             const CS_CoordinateSystem* jobSystem)
    : m_points(points), m_jobSystem(jobSystem) {}

int CKLGRComputeLocalGrid::Compute() {
    // Both lists own copies: a point used both ways has one in each.
    CKLGRLoggedReferenceArray horizontal, vertical;
    for (int i = 0; m_points != nullptr && i < m_points->GetSize(); ++i) {
        const CKLGRLoggedReference* point = m_points->GetAt(i);
        if (point == nullptr)
            continue;
        if (point->m_use == CKLGRLoggedReference::UseHorizontal || point->m_use == CKLGRLoggedReference::UseBoth)
            horizontal.Add(new CKLGRLoggedReference(*point));
        if (point->m_use == CKLGRLoggedReference::UseVertical || point->m_use == CKLGRLoggedReference::UseBoth)
            vertical.Add(new CKLGRLoggedReference(*point));
    }
    m_result = nullptr;
    if (m_jobSystem == nullptr || m_jobSystem->GetObjectType() != TULM_COMPOUND_CS)
        return 0;
    const CS_CoordinateSystem* copy = m_factory.CreateFromWKT(m_jobSystem->GetWKT());
    if (copy == nullptr || copy->GetObjectType() != TULM_COMPOUND_CS)
        return 0;
    m_jobCopy = static_cast<const CS_CompoundCoordinateSystem*>(copy);
    if (MakeBaseSystem(horizontal) == 0)
        return 0;
    if (vertical.GetSize() > 0 && FitVerticalCorrection(vertical) == 0)
        return 0;
    if (horizontal.GetSize() == 1) {
        m_grid.K = 1.0;
        m_grid.Beta = m_grid.DE = m_grid.DN = 0.0;
        if (FitOffsets(horizontal) == 0)
            return 0;
    } else if (horizontal.GetSize() > 1 && FitSimilarity(horizontal) == 0) {
        return 0;
    }
    if (horizontal.GetSize() == 0 && vertical.GetSize() == 0)
        return 0;
    return AssembleResult(horizontal.GetSize() > 0, vertical.GetSize() > 0);
}

bool CKLGRComputeLocalGrid::ProjectIntoBase(const CKLGRLoggedReferenceArray& points,
                                            std::vector<CKRAVGeoPos>& base) const {
    CKRAVCoordinateSystem transformation;
    if (transformation.StartTransfo(m_base) == 0)
        return false;
    base.clear();
    for (int i = 0; i < points.GetSize(); ++i) {
        CKRAVGeoPos gnss = points[i]->m_gnss;
        CKRAVGeoPosTrans out;
        if (transformation.TransFromLGWGS84(gnss, out) == 0)
            return false;
        base.push_back(out);
    }
    transformation.StopTransfo();
    return true;
}

int CKLGRComputeLocalGrid::FitOffsets(const CKLGRLoggedReferenceArray& points) {
    std::vector<CKRAVGeoPos> base;
    if (points.GetSize() == 0 || !ProjectIntoBase(points, base))
        return 0;
    const double c = std::cos(m_grid.Beta), s = std::sin(m_grid.Beta);
    m_grid.E0 = m_grid.N0 = 0.0;
    for (int i = 0; i < points.GetSize(); ++i) {
        const double e = base[i].x + m_grid.DE, n = base[i].y + m_grid.DN;
        AddToMean(m_grid.E0, i, points[i]->m_local.x - (e * c - n * s) / m_grid.K);
        AddToMean(m_grid.N0, i, points[i]->m_local.y - (n * c + e * s) / m_grid.K);
    }
    return 1;
}

void CKLGRComputeLocalGrid::CentreOnLocalCentroid(const CKLGRLoggedReferenceArray& points) {
    m_grid.E0 = m_grid.N0 = 0.0;
    for (int i = 0; i < points.GetSize(); ++i) {
        AddToMean(m_grid.E0, i, points[i]->m_local.x);
        AddToMean(m_grid.N0, i, points[i]->m_local.y);
    }
}

int CKLGRComputeLocalGrid::FitSimilarity(const CKLGRLoggedReferenceArray& points) {
    CentreOnLocalCentroid(points);
    std::vector<CKRAVGeoPos> base;
    if (!ProjectIntoBase(points, base))
        return 0;
    // Projected coordinates are large (northings near 5e6 m): unreduced, the normal matrix mixes
    // squares of them with ones and the factorisation loses millimetres on a small site. The
    // model is therefore solved about the mean base position and the shift folded back after.
    const int count = points.GetSize();
    double meanE = 0.0, meanN = 0.0;
    for (int i = 0; i < count; ++i) {
        AddToMean(meanE, i, base[i].x);
        AddToMean(meanN, i, base[i].y);
    }
    // Unknowns a, b, tx, ty of  lE - E0 = a E + b N + tx  and  lN - N0 = a N - b E + ty.
    FixedMatrix design, observed, cofactor;
    design.Init(2 * count, 4, 0.0, MatrixKind::General);
    observed.Init(1, 2 * count, 0.0, MatrixKind::General);
    cofactor.Init(2 * count, 2 * count, 1.0, MatrixKind::Diagonal);
    for (int i = 0; i < count; ++i) {
        const double e = base[i].x - meanE, n = base[i].y - meanN;
        design.At(2 * i, 0) = e;
        design.At(2 * i, 1) = n;
        design.At(2 * i, 2) = 1.0;
        design.At(2 * i + 1, 0) = n;
        design.At(2 * i + 1, 1) = -e;
        design.At(2 * i + 1, 3) = 1.0;
        observed.At(2 * i) = points[i]->m_local.x - m_grid.E0;
        observed.At(2 * i + 1) = points[i]->m_local.y - m_grid.N0;
    }
    LeastSquaresSolver solver;
    if (!solver.Solve(design, observed, cofactor))
        return 0;
    const FixedMatrix& x = solver.Solution();
    const double a = x.Get(0), b = x.Get(1);
    const double tx = x.Get(2) - a * meanE - b * meanN, ty = x.Get(3) - a * meanN + b * meanE;
    const double q = a * a + b * b;
    if (q < 1e-12)
        return 0;
    m_grid.K = 1.0 / std::sqrt(q);
    m_grid.Beta = RotationOf(a, b);
    m_grid.DE = (a * tx - b * ty) / q;
    m_grid.DN = (b * tx + a * ty) / q;
    return 1;
}

bool CKLGRComputeLocalGrid::GradientsDetermined(const CKLGRLoggedReferenceArray& points, const std::vector<int>& rows) {
    if (rows.size() < 3)
        return false;
    // The normal matrix of the gradients once the shift is eliminated: the second moments of the
    // positions about their centroid, longitude shortened to ground length so that the ratio
    // measures the shape of the set.
    const double shorten = std::cos(m_vertical.L0);
    double mx = 0.0, my = 0.0;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        AddToMean(mx, static_cast<int>(r), points[rows[r]]->m_gnss.x);
        AddToMean(my, static_cast<int>(r), points[rows[r]]->m_gnss.y * shorten);
    }
    double sxx = 0.0, syy = 0.0, sxy = 0.0;
    for (int row : rows) {
        const double x = points[row]->m_gnss.x - mx, y = points[row]->m_gnss.y * shorten - my;
        sxx += x * x;
        syy += y * y;
        sxy += x * y;
    }
    const double half = 0.5 * (sxx + syy), gap = std::hypot(0.5 * (sxx - syy), sxy);
    const double largest = half + gap, smallest = half - gap;
    return largest > 0.0 && smallest > kLeastSpreadRatio * largest;
}

int CKLGRComputeLocalGrid::FitVerticalCorrection(const CKLGRLoggedReferenceArray& points) {
    m_vertical = CKLGRVerticalCorrection();
    m_verticalGradientsDropped = false;
    std::vector<CKRAVGeoPos> base;
    if (!ProjectIntoBase(points, base))
        return 0;
    const int count = points.GetSize();
    for (int i = 0; i < count; ++i) {
        AddToMean(m_vertical.dH, i, base[i].z - points[i]->m_local.z);
        AddToMean(m_vertical.L0, i, points[i]->m_gnss.x);
        AddToMean(m_vertical.G0, i, points[i]->m_gnss.y);
    }
    if (count < 3)
        return 1; // a constant correction about the mean position
    // h - lh = dH + Gl (lat - L0) + Gg (lon - G0), each point weighted by its angular distance d
    // from the mean position (cofactor 1 / d): far points steer the gradients. A point at the
    // mean weighs nothing and is left out of an overdetermined system rather than given an
    // infinite cofactor; three points are solved exactly, weights aside.
    std::vector<int> rows;
    for (int i = 0; i < count; ++i)
        if (count == 3 || AngularDistance(*points[i], m_vertical) > 0.0)
            rows.push_back(i);
    if (!GradientsDetermined(points, rows)) {
        // Points on a line (or too few off the mean) fix no plane: the gradients across them
        // would follow the noise. The mean shift is what they determine.
        m_verticalGradientsDropped = true;
        return 1;
    }
    const int used = static_cast<int>(rows.size());
    FixedMatrix design, observed, cofactor;
    design.Init(used, 3, 0.0, MatrixKind::General);
    observed.Init(used, 1, 0.0, MatrixKind::General);
    cofactor.Init(used, used, 1.0, MatrixKind::Diagonal);
    for (int r = 0; r < used; ++r) {
        const CKLGRLoggedReference& point = *points[rows[r]];
        design.At(r, 0) = 1.0;
        design.At(r, 1) = point.m_gnss.x - m_vertical.L0;
        design.At(r, 2) = point.m_gnss.y - m_vertical.G0;
        observed.At(r) = base[rows[r]].z - point.m_local.z;
        if (used > 3)
            cofactor.At(r, r) = 1.0 / AngularDistance(point, m_vertical);
    }
    LeastSquaresSolver solver;
    if (!solver.Solve(design, observed, cofactor))
        return 0;
    const FixedMatrix& x = solver.Solution();
    m_vertical.dH = x.Get(0);
    m_vertical.Gl = x.Get(1);
    m_vertical.Gg = x.Get(2);
    return 1;
}
