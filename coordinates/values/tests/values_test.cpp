/*
 * Exercises points, envelopes and matrices through their wrappers, with plain records as input and
 * as a view of what a wrapper holds. Records built by Point can carry values past their count,
 * which shows whether a function goes by the count or by the storage. For refused input the tests
 * look at what the target holds afterwards, since constructors and assignments report no failure.
 */
#include <gtest/gtest.h>

#include "coordinates/values/wosp.h"

namespace {

// Fills all three ordinates whatever the count, so a test can plant a value that a correct
// comparison or copy must ignore.
PT_CoordinatePoint Point(int count, double x, double y, double z) {
    PT_CoordinatePoint p;
    p.Ord[0] = x;
    p.Ord[1] = y;
    p.Ord[2] = z;
    p.Count = count;
    return p;
}

TEST(CWOSPCoordinatePoint, compares_only_the_ordinates_in_use) {
    const CWOSPCoordinatePoint p(1.0, 2.0);
    EXPECT_EQ(p.GetSize(), 2);
    // The 99.0 lies beyond the count of 2 and must not matter.
    EXPECT_TRUE(p == Point(2, 1.0, 2.0, 99.0));
    EXPECT_FALSE(p == Point(3, 1.0, 2.0, 0.0)) << "counts 2 and 3 differ";
    EXPECT_TRUE(p != Point(2, 1.0, 2.5, 0.0));
    const PT_CoordinatePoint same = Point(2, 1.0, 2.0, -7.0);
    EXPECT_TRUE(p == &same);
    EXPECT_FALSE(p == static_cast<const PT_CoordinatePoint*>(nullptr));
}

TEST(CWOSPCoordinatePoint, resize_refuses_more_than_three_ordinates) {
    CWOSPCoordinatePoint p(1.0, 2.0, 3.0);
    EXPECT_EQ(p.Resize(4), 0);
    EXPECT_EQ(p.GetSize(), 3);
    EXPECT_EQ(p.Resize(0), 1);
    EXPECT_EQ(p.GetSize(), 0);
    EXPECT_EQ(p.Resize(3), 1);
    EXPECT_EQ(p[2], 3.0) << "ordinates are not touched by a resize";
}

TEST(CopyCoordinatePoint, copies_by_count_and_refuses_bad_input) {
    PT_CoordinatePoint destination = Point(3, 7.0, 8.0, 9.0);
    const PT_CoordinatePoint source = Point(1, 1.0, 2.0, 3.0);
    EXPECT_EQ(CopyCoordinatePoint(&destination, &source), 1);
    EXPECT_EQ(destination.Count, 1);
    EXPECT_EQ(destination.Ord[0], 1.0);
    EXPECT_EQ(destination.Ord[1], 8.0) << "ordinates beyond the count stay";

    // A count of 4 is one more than a point has ordinates, so the copy must refuse before it
    // writes even the count.
    const PT_CoordinatePoint tooLong = Point(4, 1.0, 1.0, 1.0);
    PT_CoordinatePoint untouched = Point(2, 5.0, 6.0, 0.0);
    EXPECT_EQ(CopyCoordinatePoint(&untouched, &tooLong), 0);
    EXPECT_EQ(untouched.Count, 2);
    EXPECT_EQ(untouched.Ord[0], 5.0);
    EXPECT_EQ(CopyCoordinatePoint(nullptr, &source), 0);
    EXPECT_EQ(CopyCoordinatePoint(&untouched, nullptr), 0);
    EXPECT_EQ(EqualCoordinatePoint(nullptr, &source), 0);

    const CWOSPCoordinatePoint fromLong(tooLong);
    EXPECT_EQ(fromLong.GetSize(), 0);
    CWOSPCoordinatePoint assigned(4.0, 5.0);
    assigned = tooLong;
    EXPECT_EQ(assigned.GetSize(), 2) << "a failed copy leaves the point unchanged";
    EXPECT_EQ(assigned[0], 4.0);
}

TEST(CWOSPEnvelope, set_spans_two_points_over_the_smaller_count) {
    struct Case {
        CWOSPCoordinatePoint a, b;
        int count;
        double minX, minY, maxX, maxY;
    };
    // Corners are taken ordinate by ordinate: (5, 1) and (2, 7) give (2, 1) and (5, 7), neither of
    // which was passed in. In the second case the 9 is dropped because the other point has just
    // two ordinates.
    const Case cases[] = {
        {{5, 1}, {2, 7}, 2, 2, 1, 5, 7},
        {{5, 1, 9}, {2, 7}, 2, 2, 1, 5, 7},
        {{-1, -1}, {-1, -1}, 2, -1, -1, -1, -1},
    };
    for (const Case& c : cases) {
        CWOSPEnvelope envelope(c.a, c.b);
        // The wrapper converts to a pointer to its own record, so e is valid no longer than
        // envelope.
        const PT_Envelope* e = envelope;
        EXPECT_EQ(e->MinCP.Count, c.count);
        EXPECT_EQ(e->MaxCP.Count, c.count);
        EXPECT_EQ(e->MinCP.Ord[0], c.minX);
        EXPECT_EQ(e->MinCP.Ord[1], c.minY);
        EXPECT_EQ(e->MaxCP.Ord[0], c.maxX);
        EXPECT_EQ(e->MaxCP.Ord[1], c.maxY);
    }
}

TEST(CWOSPEnvelope, normalize_swaps_inverted_ordinates) {
    PT_Envelope raw;
    // Just x is inverted (3 against 1); y already runs from 0 to 4 and must stay as it is.
    raw.MinCP = Point(2, 3, 0, 0);
    raw.MaxCP = Point(2, 1, 4, 0);
    CWOSPEnvelope envelope(raw);
    envelope.NormalizeEnveloppe();
    const PT_Envelope* e = envelope;
    EXPECT_EQ(e->MinCP.Ord[0], 1);
    EXPECT_EQ(e->MinCP.Ord[1], 0);
    EXPECT_EQ(e->MaxCP.Ord[0], 3);
    EXPECT_EQ(e->MaxCP.Ord[1], 4);
}

TEST(CWOSPEnvelope, point_in_envelope_includes_the_border) {
    const CWOSPEnvelope envelope(CWOSPCoordinatePoint(0, 0), CWOSPCoordinatePoint(10, 5));
    struct Case {
        CWOSPCoordinatePoint p;
        unsigned char inside;
    };
    // 10.0000001 against a border of 10 shows that there is no tolerance. The last point is empty:
    // with no ordinate to compare, it counts as inside.
    const Case cases[] = {
        {{5, 2}, 1}, {{0, 0}, 1}, {{10, 5}, 1}, {{10.0000001, 5}, 0}, {{-1, 2}, 0}, {{5, 6}, 0}, {{}, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(envelope.PointInEnveloppe(c.p), c.inside) << c.p[0] << "," << c.p[1];
}

TEST(CWOSPEnvelope, copy_and_compare_records) {
    const CWOSPEnvelope a(CWOSPCoordinatePoint(0, 0), CWOSPCoordinatePoint(1, 1));
    CWOSPEnvelope b;
    EXPECT_TRUE(b != static_cast<const PT_Envelope*>(a));
    // The cast picks the assignment from a record pointer; plain b = a would run the wrapper's own
    // copy assignment.
    b = static_cast<const PT_Envelope*>(a);
    EXPECT_TRUE(b == static_cast<const PT_Envelope*>(a));
    EXPECT_EQ(CopyEnvelope(nullptr, a), 0);
    EXPECT_EQ(EqualEnvelope(a, nullptr), 0);
}

TEST(CWOSPMatrix, resize_limits_rows_and_columns) {
    const CWOSPMatrix tooManyRows(101, 2);
    EXPECT_EQ(tooManyRows.GetRowCount(), 0);
    // The row count is stored before the columns are refused, hence two rows whose own counts are
    // still 0.
    const CWOSPMatrix tooManyColumns(2, 4);
    EXPECT_EQ(tooManyColumns.GetRowCount(), 2);
    const PT_Matrix* m = tooManyColumns;
    EXPECT_EQ(m->Elt[0].Count, 0);
    EXPECT_EQ(m->Elt[1].Count, 0);
    EXPECT_EQ(CWOSPMatrix().GetColumnCount(), 0);
    CWOSPMatrix ok;
    EXPECT_EQ(ok.Resize(0, 9), 1);
    EXPECT_EQ(ok.Resize(3, 2), 1);
    EXPECT_EQ(ok.GetColumnCount(), 2);
}

TEST(CWOSPMatrix, copies_and_compares_a_record) {
    PT_Matrix source;
    source.RowCount = 2;
    source.Elt[0] = Point(3, 1, 2, 3);
    source.Elt[1] = Point(3, 4, 5, 6);
    const CWOSPMatrix copy(source);
    EXPECT_EQ(copy.GetRowCount(), 2);
    EXPECT_EQ(copy.GetColumnCount(), 3);
    // The source holds 1 to 6 row by row, so element (1, 2) is 1 + 3 + 2 = 6.
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(copy(r, c), 1 + 3 * r + c);
    EXPECT_TRUE(copy == source);
    CWOSPMatrix changed(copy);
    changed(1, 2) = 6.5;
    EXPECT_TRUE(changed != source);
    PT_Matrix tooBig;
    // Just the count is too large; the refusal comes from it before a row is read, and the two
    // rows of refused stay.
    tooBig.RowCount = 101;
    CWOSPMatrix refused(source);
    refused = tooBig;
    EXPECT_EQ(refused.GetRowCount(), 2);
}

} // namespace
