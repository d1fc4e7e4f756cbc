// Calibration points: their defaults, copies and the array that owns them.
#include "app/coordsys/localisation/logged_reference.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Compares with exact equality, since a copy does no arithmetic that could round. A field added to
// the point has to be added here too, or a copy that drops it goes unnoticed.
void ExpectSamePoint(const CKLGRLoggedReference& a, const CKLGRLoggedReference& b) {
    EXPECT_EQ(a.m_name, b.m_name);
    EXPECT_EQ(a.m_use, b.m_use);
    for (auto [x, y] : {std::pair{a.m_local, b.m_local}, std::pair{a.m_gnss, b.m_gnss}}) {
        EXPECT_EQ(x.x, y.x);
        EXPECT_EQ(x.y, y.y);
        EXPECT_EQ(x.z, y.z);
    }
    EXPECT_EQ(a.m_horizontalResidual, b.m_horizontalResidual);
    EXPECT_EQ(a.m_verticalResidual, b.m_verticalResidual);
    EXPECT_EQ(a.m_horizontalRms, b.m_horizontalRms);
    EXPECT_EQ(a.m_verticalRms, b.m_verticalRms);
}

TEST(CKLGRLoggedReference, defaults_copies_and_class_record) {
    const CKLGRLoggedReference fresh;
    EXPECT_TRUE(fresh.m_name.empty());
    EXPECT_EQ(fresh.m_use, CKLGRLoggedReference::UseHorizontal);
    for (const CKRAVGeoPos& p : {fresh.m_local, fresh.m_gnss}) {
        EXPECT_EQ(p.x, 6378137.0); // the position type's default, not zero
        EXPECT_EQ(p.y, 0.0);
        EXPECT_EQ(p.z, 0.0);
    }
    EXPECT_EQ(fresh.m_horizontalResidual, 0.0);
    EXPECT_EQ(fresh.m_verticalResidual, 0.0);
    EXPECT_EQ(fresh.m_horizontalRms, 0.0);
    EXPECT_EQ(fresh.m_verticalRms, 0.0);
    EXPECT_STREQ(fresh.GetRuntimeClass()->m_lpszClassName, "CKLGRLoggedReference");

    // The name, the use and both positions differ from the defaults checked above, so a copy that
    // skips one of them fails. The two RMS values differ from each other to catch a swap.
    CKLGRLoggedReference source;
    source.m_name = L"CP 17";
    source.m_use = CKLGRLoggedReference::UseBoth;
    source.m_local = CKRAVGeoPos(461328.1, 100545.9, 244.2);
    source.m_gnss = CKRAVGeoPos(0.8037, 0.2529, 291.8);
    source.m_horizontalResidual = 0.004;
    source.m_verticalResidual = CKLGRLoggedReference::kNoResidual;
    source.m_horizontalRms = 0.012;
    source.m_verticalRms = 0.021;
    const CKLGRLoggedReference copied(source);
    ExpectSamePoint(copied, source);
    // Copy has to overwrite an object that already holds its defaults, whereas the copy
    // constructor above starts from nothing.
    CKLGRLoggedReference assigned;
    assigned.Copy(source);
    ExpectSamePoint(assigned, source);
}

// Counts its own destructions.
class CountedPoint : public CKLGRLoggedReference {
public:
    // The counter is held by reference, so it must outlive every point, including those the array
    // deletes in its own destructor.
    explicit CountedPoint(int& deaths) : m_deaths(deaths) {}
    ~CountedPoint() override { ++m_deaths; }

private:
    int& m_deaths;
};

TEST(CKLGRLoggedReferenceArray, owns_and_deletes_each_point_once) {
    int deaths = 0;
    {
        CKLGRLoggedReferenceArray array;
        array.DeleteAll(); // empty stays empty
        EXPECT_EQ(array.GetSize(), 0);
        EXPECT_EQ(array.Add(new CountedPoint(deaths)), 0);
        EXPECT_EQ(array.Add(nullptr), 1); // skipped when deleting
        EXPECT_EQ(array.Add(new CountedPoint(deaths)), 2);
        EXPECT_EQ(array[1], nullptr);
        array.DeleteAll();
        // Three entries were added, but the null one has no destructor to run, so the count is 2.
        EXPECT_EQ(deaths, 2);
        EXPECT_EQ(array.GetSize(), 0);
        // The storage is given back as well, not just the entries.
        EXPECT_EQ(array.GetCapacity(), 0);
        array.Add(new CountedPoint(deaths)); // filled again, deleted with the array
        array.Add(new CountedPoint(deaths));
        EXPECT_EQ(array.GetSize(), 2);
    }
    // Leaving the block destroyed the array and its two new points: 2 + 2 = 4. A point deleted
    // twice, or one left over from before DeleteAll, would push the count off.
    EXPECT_EQ(deaths, 4);
}

// GoogleTest runs suites whose names end in DeathTest before the others. Each EXPECT_DEATH
// statement runs in a child process, so the array here survives the first and serves the second.
TEST(CKLGRLoggedReferenceArrayDeathTest, an_index_outside_the_array_is_a_programming_error) {
    CKLGRLoggedReferenceArray array;
    array.Add(new CKLGRLoggedReference);
    EXPECT_DEATH(array.GetAt(1), "index 1 outside 0 to 0");
    EXPECT_DEATH(array.GetAt(-1), "outside");
}

} // namespace
