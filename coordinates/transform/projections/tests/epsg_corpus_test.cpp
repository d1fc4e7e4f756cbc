// Every EPSG projected system of a family the library computes, as PROJ writes its ".prj" (ESRI)
// text, read in projection-file mode, started, and compared with PROJ's projection step at the
// seeded points of data/epsg_corpus.txt.gz (made by data/make_epsg_corpus.py): forward within
// 1 mm, inverse of PROJ's grid point within 1 mm on the ground, and our own round trip within
// 0.1 mm. The datum shift is set to zero after the start, so that only the projection is compared.
//
// One system is held to its published example instead (published_examples_test.cpp), and is only
// read and started here:
//   31300  Belge 1972 / Belge Lambert 72, "Lambert_Conformal_Conic_2SP_Belgium": the library turns
//          the grid by the published 29.2985 seconds; PROJ 9.1.1 places this system 750 m off the
//          published example.
#include "coordinates/transform/engine/krav_math.h"
#include "coordinates/transform/projections/tests/projection_fixture.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using projection_test::GroundDistance;
using projection_test::StartedProjection;

struct Step {
    double west = 0.0, south = 0.0, east = 0.0, north = 0.0;
    std::vector<std::pair<double, double>> grid; // PROJ's easting and northing of each seeded point
};

struct CorpusSystem {
    std::string code, family;
    int step = 0;
    std::string esri, gdal;
};

struct Corpus {
    std::map<int, Step> steps;
    std::vector<CorpusSystem> systems;
};

std::vector<std::string> SplitTabs(const std::string& line) {
    std::vector<std::string> fields;
    std::string::size_type start = 0;
    for (;;) {
        const auto tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos)
            return fields;
        start = tab + 1;
    }
}

Corpus ReadCorpus() {
    Corpus corpus;
    gzFile in = gzopen(VELTRA_TEST_DATA "/epsg_corpus.txt.gz", "rb");
    if (in == nullptr)
        return corpus;
    std::vector<char> buffer(1 << 16);
    Step* step = nullptr;
    std::string line;
    while (gzgets(in, buffer.data(), static_cast<int>(buffer.size())) != nullptr) {
        line += buffer.data();
        if (line.empty() || line.back() != '\n')
            continue; // a line longer than the buffer: keep reading it
        line.pop_back();
        const std::vector<std::string> fields = SplitTabs(line);
        if (line.empty() || line[0] == '#') {
        } else if (fields[0] == "step" && fields.size() == 8) {
            step = &corpus.steps[std::stoi(fields[1])];
            step->west = std::stod(fields[3]);
            step->south = std::stod(fields[4]);
            step->east = std::stod(fields[5]);
            step->north = std::stod(fields[6]);
        } else if (fields[0] == "system" && fields.size() == 6) {
            corpus.systems.push_back({fields[1], fields[2], std::stoi(fields[3]), fields[4], fields[5]});
        } else if (step != nullptr) {
            std::istringstream numbers(line);
            double east, north;
            numbers >> east >> north;
            step->grid.emplace_back(east, north);
        }
        line.clear();
    }
    gzclose(in);
    return corpus;
}

// The seeded points of the corpus script: Halton points over the area's bounding box.
double Halton(int index, int base) {
    double f = 1.0, r = 0.0;
    while (index > 0) {
        f /= base;
        r += f * (index % base);
        index /= base;
    }
    return r;
}

std::wstring Wide(const std::string& text) {
    return std::wstring(text.begin(), text.end()); // the corpus texts are ASCII
}

// Conversions of one system at every point of its step; an empty text when all hold.
std::string CheckPoints(StartedProjection& started, const Step& step) {
    std::ostringstream fault;
    for (size_t i = 0; i < step.grid.size(); ++i) {
        const int index = static_cast<int>(i) + 1;
        double lon = step.west + Halton(index, 2) * (step.east - step.west);
        const double lat = step.south + Halton(index, 3) * (step.north - step.south);
        if (lon > 180.0)
            lon -= 360.0;
        const auto [east, north] = step.grid[i];
        double first, second, backLat, backLon, again1, again2;
        started.Forward(lat, lon, first, second);
        started.Inverse(east, north, backLat, backLon);
        started.Inverse(first, second, again1, again2);
        started.Forward(again1, again2, again1, again2);
        const double forward = std::hypot(first - east, second - north);
        const double inverse = GroundDistance(backLat, backLon, lat, lon);
        const double roundTrip = std::hypot(again1 - first, again2 - second);
        if (!(forward <= 0.001 && inverse <= 0.001 && roundTrip <= 0.0001)) {
            fault.precision(10);
            fault << "at " << lat << " " << lon << ": forward " << forward << " m, inverse " << inverse
                  << " m, round trip " << roundTrip << " m";
            return fault.str();
        }
    }
    return {};
}

const Corpus& TheCorpus() {
    static const Corpus corpus = ReadCorpus();
    return corpus;
}

class EpsgCorpus : public ::testing::TestWithParam<const char*> {};

// Each system of the family: read from its ESRI text in projection-file mode, started, and checked
// at every point; the first few faults are named in the failure.
TEST_P(EpsgCorpus, every_system_of_the_family_reads_starts_and_agrees_with_proj) {
    const Corpus& corpus = TheCorpus();
    ASSERT_GT(corpus.systems.size(), 4000u);
    const std::set<std::string> heldElsewhere = {"31300"};
    int systems = 0, read = 0, started = 0, exact = 0;
    std::vector<std::string> faults;
    for (const CorpusSystem& system : corpus.systems) {
        if (system.family != GetParam())
            continue;
        ++systems;
        const auto step = corpus.steps.find(system.step);
        ASSERT_NE(step, corpus.steps.end()) << system.code;
        StartedProjection projection(Wide(system.esri), true);
        std::string fault;
        if (!projection.read) {
            fault = "not read";
        } else if (++read, projection.ok != 1) {
            fault = "not started";
        } else {
            ++started;
            projection.DropDatumShift();
            if (!heldElsewhere.count(system.code))
                fault = CheckPoints(projection, step->second);
            if (fault.empty())
                ++exact;
        }
        if (!fault.empty() && faults.size() < 5)
            faults.push_back("EPSG:" + system.code + " " + fault);
    }
    std::ostringstream report;
    report << GetParam() << ": " << systems << " systems, " << read << " read, " << started << " started, " << exact
           << " within the tolerances";
    for (const std::string& fault : faults)
        report << "\n  " << fault;
    EXPECT_GT(systems, 0);
    EXPECT_EQ(exact, systems) << report.str();
}

INSTANTIATE_TEST_SUITE_P(Families, EpsgCorpus,
                         ::testing::Values("transverse_mercator", "lambert_1sp", "lambert_2sp", "lambert_belgium",
                                           "oblique_stereographic", "polar_stereographic_a", "polar_stereographic_b",
                                           "hotine_a", "hotine_b", "cassini", "krovak", "krovak_north"));

// The WKT1_GDAL texts in the library's own mode: each is read, and the text the writer makes of it
// reads back as the same system (the factory hands out the object it already holds for an equal
// definition).
TEST(EpsgCorpusGdalTexts, every_text_reads_and_its_written_text_reads_back_as_the_same_system) {
    const Corpus& corpus = TheCorpus();
    ASSERT_GT(corpus.systems.size(), 4000u);
    int read = 0, kept = 0;
    std::vector<std::string> faults;
    for (const CorpusSystem& system : corpus.systems) {
        CTULMCoordinateSystemFactory factory;
        const CS_CoordinateSystem* first = factory.CreateFromWKT(Wide(system.gdal).c_str());
        if (first == nullptr) {
            if (faults.size() < 5)
                faults.push_back("EPSG:" + system.code + " not read");
            continue;
        }
        ++read;
        const std::wstring written = first->GetWKT();
        if (factory.CreateFromWKT(written.c_str()) == first)
            ++kept;
        else if (faults.size() < 5)
            faults.push_back("EPSG:" + system.code + " written text read back as another system");
    }
    std::ostringstream report;
    for (const std::string& fault : faults)
        report << "\n  " << fault;
    EXPECT_EQ(read, static_cast<int>(corpus.systems.size())) << report.str();
    EXPECT_EQ(kept, read) << report.str();
}

} // namespace
