/*
 * Moves plane points between the Danish grid and the local systems by evaluating a pair of
 * two-dimensional polynomials. An area code and a direction select the table pair, box and
 * polygon; the input is tested against the box, then the polygon, then evaluated, and the result
 * goes back through the opposite table as a check. The tables sit in one process-wide store that
 * is filled as a whole on first use, and the library mutex covers both filling and evaluation. Two
 * thin steps adapt this to a projection and leave the position as it was on a nonzero result.
 */
#include "coordinates/transform/projections/system34_transform.h"

#include "coordinates/transform/engine/library_state.h"
#include "coordinates/transform/engine/projection.h"
#include "coordinates/transform/grids/library_data_folder.h"

#include "platform/files/file_modes.h"

#include <charconv>
#include <cmath>
#include <cstddef>
#include <vector>

namespace {

// The ten tables, in the order of TableId, with their file names and degrees.
enum TableId {
    // The values index both kTableFiles and Tables::table, so this order and that of the file list
    // must change together.
    JYLLAND_FORWARD,
    JYLLAND_BACKWARD,
    SJAELLAND_FORWARD,
    SJAELLAND_BACKWARD,
    BORNHOLM_FORWARD,
    BORNHOLM_BACKWARD,
    AREA4_WEST_FORWARD,
    AREA4_WEST_BACKWARD,
    AREA4_EAST_FORWARD,
    AREA4_EAST_BACKWARD,
    // Sizes both arrays and ends the loading loop, so it has to stay last.
    TABLE_COUNT
};

struct TableFile {
    const wchar_t* name;
    // The degree the file must state as its first number. It also fixes the length: degree 4 means
    // 15 coefficients per polynomial and 33 numbers in all.
    int degree;
};

const TableFile kTableFiles[TABLE_COUNT] = {
    {L"jylland_forward.txt", 13},    {L"jylland_backward.txt", 13},    {L"sjaelland_forward.txt", 9},
    {L"sjaelland_backward.txt", 9},  {L"bornholm_forward.txt", 6},     {L"bornholm_backward.txt", 6},
    {L"area4_west_forward.txt", 15}, {L"area4_west_backward.txt", 15}, {L"area4_east_forward.txt", 4},
    {L"area4_east_backward.txt", 4},
};

struct Tables {
    std::vector<double> table[TABLE_COUNT];
    // Becomes true only after all tables have parsed, so a partly read set is not evaluated.
    bool loaded = false;
};

// The static is built at the first call. No lock is taken here: the callers hold LibraryMutex()
// while they use the reference.
Tables& LoadedTables() {
    static Tables tables;
    return tables;
}

// Validity polygons (first, second), as the system defines them.
const double kJyllandForward[] = {8,       6080000, 460000,  6130000, 435000,  6280000, 435000,  6370000, 496000,
                                  6410000, 600000,  6300000, 670000,  6050000, 670000,  6060000, 540000};
// The backward polygons are in local coordinates, because the test runs on the input and not on
// the transformed point.
const double kJyllandBackward[] = {8,        49741.6,  338404.7, 100249.6, 362414.7, 250280.9,
                                   359416.9, 339073.3, 296600.2, 376988.8, 191783.1, 265574.7,
                                   123987.5, 15564.9,  128976.2, 28148.8,  258789.3};
const double kSjaellandForward[] = {8,       6300000, 670000,  6250000, 750000,  6190000, 770000,  6120000, 770000,
                                    6030000, 700000,  6070000, 580000,  6260000, 580000,  6290000, 620000};
const double kSjaellandBackward[] = {8,        265558.8, 123989.1, 213963.1, 45022.2, 153598.1,
                                     26229.5,  83639.7,  27605.4,  -4968.3,  99310.9, 37335.1,
                                     218539.4, 227365.1, 214764.5, 256577.4, 174191.0};
const double kBornholmForward[] = {4, 6150000, 894000, 6146000, 862000, 6116000, 860000, 6106000, 894000};
const double kBornholmBackward[] = {4, 76000, 26000, 76000, 70000, 30000, 70000, 30000, 26000};
const double kArea4[] = {11,     6080000, 460000, 6130000, 440000, 6280000, 440000, 6370000,
                         496000, 6410000, 600000, 6300000, 670000, 6250000, 750000, 6190000,
                         770000, 6120000, 770000, 6030000, 700000, 6060000, 540000};

// The limits themselves count as inside. A NaN coordinate fails the comparisons and so lies
// outside.
struct Box {
    double firstMin, firstMax, secondMin, secondMax;
    bool Contains(double first, double second) const {
        return first >= firstMin && first <= firstMax && second >= secondMin && second <= secondMax;
    }
};

// One area: the tables and box and polygon of each direction (index 0 forward, 1 backward).
struct AreaSet {
    TableId table[2];
    Box box[2];
    const double* polygon[2];
    bool passThrough; // area 4: outside its box or polygon the input is handed back
};

const AreaSet kJylland = {{JYLLAND_FORWARD, JYLLAND_BACKWARD},
                          {{6000000, 6500000, 300000, 700000}, {-32000, 468000, 95000, 495000}},
                          {kJyllandForward, kJyllandBackward},
                          false};
const AreaSet kSjaelland = {{SJAELLAND_FORWARD, SJAELLAND_BACKWARD},
                            {{6000000, 6315000, 550000, 775000}, {-43894, 280862, 31610, 248251}},
                            {kSjaellandForward, kSjaellandBackward},
                            false};
const AreaSet kBornholm = {{BORNHOLM_FORWARD, BORNHOLM_BACKWARD},
                           {{6006000, 6200000, 800000, 1000000}, {-50000, 150000, -56000, 150000}},
                           {kBornholmForward, kBornholmBackward},
                           false};
const AreaSet kArea4West = {{AREA4_WEST_FORWARD, AREA4_WEST_BACKWARD},
                            {{6000000, 6500000, 300000, 775000}, {6000000, 6500000, 300000, 775000}},
                            {kArea4, kArea4},
                            true};
// Both directions share one box and one polygon, since input and output of area 4 differ by a
// metre at most.
const AreaSet kArea4East = {{AREA4_EAST_FORWARD, AREA4_EAST_BACKWARD},
                            {{6006000, 6200000, 800000, 1000000}, {6006000, 6200000, 800000, 1000000}},
                            {kBornholmForward, kBornholmForward},
                            true};

// Accepts a number or a letter in either case. The case matters later: only an upper-case letter
// lets System34Transform write derivatives.
const AreaSet* AreaFor(int area, double second) {
    switch (area) {
    case 1:
    case 'J':
    case 'j':
        return &kJylland;
    case 2:
    case 'S':
    case 's':
        return &kSjaelland;
    case 3:
    case 'B':
    case 'b':
        return &kBornholm;
    case 4:
    case 'U':
    case 'u':
        // The second coordinate splits area 4. A value of 780000 selects the east set, whose box
        // starts at 800000, so that point is passed through unchanged.
        return second < 775000.0 ? &kArea4West : &kArea4East;
    default:
        return nullptr;
    }
}

// sum over j of w^j sum over k of c[j][k] z^k by nested Horner schemes, the inner one in z (the
// group's own variable) and the outer one in w; groups j = 0..d of d - j + 1 coefficients each.
// With dz and dw, also the partial derivatives.
double Polynomial(const double* c, int degree, double z, double w, double* dz, double* dw) {
    // Offsets of the groups, from the last one down.
    int offset = (degree + 1) * (degree + 2) / 2;
    double value = 0.0, valueDz = 0.0, valueDw = 0.0;
    // The groups are walked from the shortest to the longest. For degree 4 the offset starts at 15
    // and becomes 14, 12, 9, 5 and 0, with 1 to 5 coefficients.
    for (int j = degree; j >= 0; --j) {
        const int count = degree - j + 1;
        offset -= count;
        double inner = 0.0, innerDz = 0.0;
        for (int k = count - 1; k >= 0; --k) {
            // The derivative step needs the value from before this coefficient is added, so it
            // must come before the update of inner.
            innerDz = innerDz * z + inner;
            inner = inner * z + c[offset + k];
        }
        // The same order rule holds in w: valueDw takes the old value. valueDz is an ordinary
        // Horner sum of the inner derivatives.
        valueDw = valueDw * w + value;
        value = value * w + inner;
        valueDz = valueDz * w + innerDz;
    }
    if (dz != nullptr)
        *dz = valueDz;
    if (dw != nullptr)
        *dw = valueDw;
    return value;
}

// Evaluates a table at (first, second); with a Jacobian block, writes its four entries.
void Evaluate(const std::vector<double>& t, double first, double second, double& firstOut, double& secondOut,
              double* jacobian) {
    // Table layout: degree, n coefficients, origin of the first coordinate, n coefficients, origin
    // of the second. For degree 4, n is 15 and the origins are at 16 and 32.
    const int d = static_cast<int>(t[0]);
    const int n = (d + 1) * (d + 2) / 2;
    // The polynomials work on offsets from the table's origin, which keeps the powers of
    // coordinates in the millions small.
    const double u = first - t[static_cast<std::size_t>(n + 1)];
    const double v = second - t[static_cast<std::size_t>(2 * n + 2)];
    double fu, fv, su, sv;
    firstOut = Polynomial(&t[1], d, u, v, &fu, &fv);
    // The second polynomial has v as its inner variable, so the arguments swap, and the derivative
    // pointers swap with them.
    secondOut = Polynomial(&t[static_cast<std::size_t>(n + 2)], d, v, u, &sv, &su);
    if (jacobian != nullptr) {
        jacobian[0] = fu;
        jacobian[1] = fv;
        jacobian[2] = su;
        jacobian[3] = sv;
    }
}

enum Side { LESS = -1, ON = 0, GREATER = 1 };

Side Classify(double value, double line) {
    return value > line ? GREATER : (value < line ? LESS : ON);
}

} // namespace

namespace krav {

bool ParseSystem34Table(const std::string& text, int degree, std::vector<double>& table) {
    table.clear();
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end) {
        // from_chars does not skip leading white space, so it is skipped here; trailing white
        // space then ends the loop without an error.
        while (p < end && (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n'))
            ++p;
        if (p == end)
            break;
        double value = 0.0;
        const auto [next, error] = std::from_chars(p, end, value);
        // from_chars reads "nan" and "inf" too: a coefficient must be a number.
        if (error != std::errc() || next == p || !std::isfinite(value))
            return false;
        table.push_back(value);
        p = next;
    }
    // The size is compared first, so table[0] is not read from an empty table.
    const std::size_t n = static_cast<std::size_t>((degree + 1) * (degree + 2) / 2);
    return table.size() == 2 * n + 3 && table[0] == degree;
}

std::wstring System34TableFolder() {
    return LibraryDataFolder() + L"\\Projection\\System34\\";
}

int LoadSystem34Tables() {
    // System34Transform already holds this mutex when it calls here, which works only because the
    // mutex is recursive.
    std::lock_guard<std::recursive_mutex> lock(LibraryMutex());
    Tables& tables = LoadedTables();
    if (tables.loaded)
        return 1;
    const std::wstring folder = System34TableFolder();
    for (int id = 0; id < TABLE_COUNT; ++id) {
        std::string text;
        if (!files::ReadAnsiTextFile(folder + kTableFiles[id].name, text) ||
            !ParseSystem34Table(text, kTableFiles[id].degree, tables.table[id])) {
            // One bad file empties the whole set, and loaded stays false, so the next call starts
            // again from the first file.
            for (std::vector<double>& table : tables.table)
                table.clear();
            return 0;
        }
    }
    tables.loaded = true;
    return 1;
}

void System34FromGrid(CKRAVProjection& projection, int area, int negativeEasting, CKRAVGeoPos& grid) {
    // The miss is recorded first, so the early return leaves 1.0 in place; only a full success
    // overwrites it.
    projection.SetResult(KRAV_PROJECTION_CORRECTION_MISSED, 1.0);
    double northing, easting;
    // Codes -1 and -2 do deliver transformed values, but they are dropped here like -3. The
    // northing goes in first, so y precedes x.
    if (System34Transform(grid.y, grid.x, northing, easting, area, 1) != 0)
        return;
    grid.y = northing;
    grid.x = negativeEasting != 0 ? -easting : easting;
    projection.SetResult(KRAV_PROJECTION_CORRECTION_MISSED, 0.0);
}

void System34IntoGrid(int area, int negativeEasting, CKRAVGeoPos& position) {
    // The sign change is made on a copy, so a failed transformation leaves the caller's easting
    // with its original sign.
    const double easting = negativeEasting != 0 ? -position.x : position.x;
    double northing, gridEasting;
    if (System34Transform(position.y, easting, northing, gridEasting, area, -1) != 0)
        return;
    position.y = northing;
    position.x = gridEasting;
}

} // namespace krav

// Counts how often the boundary crosses the ray from the point towards smaller second values,
// along the line of constant first. An odd count means inside.
int PointInPolygon(const double* polygon, double first, double second) {
    int m = static_cast<int>(polygon[0]);
    const double* v = polygon + 1;
    if (m > 1 && v[0] == v[2 * (m - 1)] && v[1] == v[2 * (m - 1) + 1])
        --m;
    // Fewer than three distinct corners enclose nothing, so even a point on such a figure gets -1.
    if (m < 3)
        return -1;
    // Indices wrap around, so the walk can start at any vertex and still close the polygon.
    auto A = [&](int i) { return v[2 * (i % m)]; };
    auto B = [&](int i) { return v[2 * (i % m) + 1]; };
    auto side = [&](int i) { return Classify(A(i), first); };

    // Start the walk at a vertex off the point's line, so no run of vertices on the line is split
    // between the end and the start of the walk (the first vertex is treated like any other).
    int start = 0;
    while (start < m && side(start) == ON)
        ++start;
    if (start == m)
        return -1; // a polygon without area

    int crossings = 0;
    Side beforeRun = ON;
    bool runBelow = false;
    for (int step = 0, i = start; step < m; ++step, ++i) {
        const int j = i + 1;
        const Side si = side(i), sj = side(j);
        const double bi = B(i), bj = B(j);
        // Each vertex is the end of exactly one edge in the walk, so testing only the end covers
        // them all.
        if (sj == ON && bj == second)
            return 0; // on a vertex
        if (si == ON && sj == ON && ((bi <= second && second <= bj) || (bj <= second && second <= bi)))
            return 0; // on an edge along the line
        if (si != ON && sj != ON) {
            if (si == sj)
                continue;
            // A proper crossing of the line: count it when it lies below the point.
            if (bi < second && bj < second) {
                ++crossings;
            } else if (!(bi > second && bj > second)) {
                const double ai = A(i), aj = A(j);
                // t1 - t2 over aj - ai is the point's second minus the edge's at the same first.
                // For the edge (6150000, 894000) to (6146000, 862000) and the point (6148000,
                // 870000), t1 is 96000000 and t2 is 64000000, giving -8000: the edge lies above
                // and is not counted.
                const double t1 = (aj - ai) * (second - bi);
                const double t2 = (bj - bi) * (first - ai);
                // The relative tolerance of 2^-34 absorbs rounding in the products. In the example
                // above it amounts to about 2 micrometres in the second coordinate.
                if (std::fabs(t1 - t2) <= std::ldexp(std::fabs(t1) + std::fabs(t2), -34))
                    return 0;
                if ((t1 - t2) / (aj - ai) > 0.0)
                    ++crossings;
            }
        } else if (sj == ON) {
            // Entering or following a run of vertices on the line.
            if (si != ON) {
                // The side before the run is kept until the walk leaves the line. Coming back to
                // the same side is only a touch and adds no crossing.
                beforeRun = si;
                runBelow = bj < second;
            } else {
                // A run cannot pass from below the point to above it unnoticed: the edge that does
                // so contains the point and has returned 0.
                runBelow = runBelow && bj < second;
            }
        } else if (runBelow && sj != beforeRun) {
            // Leaving a run below the point on the other side: the boundary crossed the ray there.
            ++crossings;
        }
    }
    return (crossings % 2) ? 1 : -1;
}

int System34Transform(double first, double second, double& firstOut, double& secondOut, int area, int direction, int,
                      int, double* derivatives) {
    const AreaSet* set = AreaFor(area, second);
    if (set == nullptr)
        return -3;
    const int way = direction == -1 ? 1 : 0;
    // Held to the end, so the tables stay put during both evaluations.
    std::lock_guard<std::recursive_mutex> lock(krav::LibraryMutex());
    if (!krav::LoadSystem34Tables())
        return -3;
    // Returns 0 like a real transformation, so the caller cannot tell the two apart. A derivatives
    // block is left untouched.
    auto passThrough = [&] {
        firstOut = first;
        secondOut = second;
        return 0;
    };
    if (!set->box[way].Contains(first, second))
        return set->passThrough ? passThrough() : -3;
    int result = 0;
    // A point on the boundary gives 0 and counts as inside. Outside, areas 1 to 3 still transform
    // and report -1.
    if (PointInPolygon(set->polygon[way], first, second) < 0) {
        if (set->passThrough)
            return passThrough();
        result = -1;
    }
    const bool upperLetter = area >= 'A' && area <= 'Z';
    double* jacobians = upperLetter ? derivatives : nullptr;
    if (jacobians != nullptr) {
        const double identity[8] = {1, 0, 0, 1, 1, 0, 0, 1};
        for (int k = 0; k < 8; ++k)
            jacobians[k] = identity[k];
    }
    const Tables& tables = LoadedTables();
    Evaluate(tables.table[set->table[way]], first, second, firstOut, secondOut, jacobians);
    double firstBack, secondBack;
    // The opposite table takes the result back, and its Jacobian, taken at the transformed point,
    // fills entries 4 to 7.
    Evaluate(tables.table[set->table[1 - way]], firstOut, secondOut, firstBack, secondBack,
             jacobians != nullptr ? jacobians + 4 : nullptr);
    // Each coordinate is checked by itself. A miss replaces an earlier -1, so -2 does not tell
    // whether the point was inside the polygon.
    if (std::fabs(first - firstBack) > 0.04 || std::fabs(second - secondBack) > 0.04)
        result = -2;
    return result;
}
