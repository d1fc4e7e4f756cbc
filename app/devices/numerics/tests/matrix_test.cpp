/*
 * Checks the growable vector and the packed matrix: how byte capacity grows, which sizes are
 * refused, and where each element lies in the store. The layout test works out row starts on its
 * own in RowStart and compares them with the offsets the matrix reports. A refused size must leave
 * the old contents in place, so those tests read the elements again afterwards.
 */
#include <gtest/gtest.h>

#include <climits>

#include "app/devices/numerics/tmtx.h"
#include "app/devices/numerics/tvec.h"

namespace {

TEST(TVec, resize_with_fill_sets_old_and_new_elements) {
    TVec<double> v;
    ASSERT_EQ(v.Resize(3, 7.0), 1);
    ASSERT_EQ(v.Resize(5, 0.0), 1);
    ASSERT_EQ(v.Count(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(v[i], 0.0);
    EXPECT_EQ(v.CurrentIndex(), 0);
}

TEST(TVec, grows_by_whole_steps_and_keeps_elements) {
    TVec<double> v(256);
    for (int i = 0; i < 33; ++i)
        *v.Append(1) = i;
    // 33 doubles need 264 bytes: two steps of 256.
    EXPECT_EQ(v.CapacityBytes(), 512);
    EXPECT_EQ(v.Capacity(), 64);
    EXPECT_EQ(v.CurrentIndex(), 32);
    for (int i = 0; i < 33; ++i)
        EXPECT_EQ(v[i], i);
    // Appending several at once points at the last of them.
    double* last = v.Append(3, -1.0);
    EXPECT_EQ(last, &v[35]);
    EXPECT_EQ(v[33], -1.0);
}

TEST(TVec, a_growth_that_cannot_be_had_fails_and_keeps_the_contents) {
    TVec<double> v;
    v.Resize(4, 2.5);
    // 536870911 doubles need 4294967288 bytes, more than an int can count. The append alone would
    // fit with 2147483640 bytes, but the 4 elements already held add 32 and take the total past
    // INT_MAX.
    EXPECT_EQ(v.Resize(INT_MAX / 4), 0);
    EXPECT_EQ(v.Append(INT_MAX / 8), nullptr);
    ASSERT_EQ(v.Count(), 4);
    EXPECT_EQ(v[3], 2.5);
    EXPECT_EQ(v.CapacityBytes(), 256);
}

TEST(TVec, assign_copies_elements_and_flag_and_release_empties) {
    TVec<int> a, b;
    a.Resize(3, 9);
    a.SetChanged(1);
    b.Assign(a);
    EXPECT_EQ(b.Count(), 3);
    EXPECT_EQ(b[2], 9);
    EXPECT_EQ(b.Changed(), 1);
    b.Release();
    EXPECT_EQ(b.Count(), 0);
    EXPECT_EQ(b.Capacity(), 0);
    EXPECT_EQ(b.Data(), nullptr);
}

// Where row i starts in the store, by the storage kind's rule.
int64_t RowStart(int kind, int64_t i, int64_t n, int64_t b) {
    switch (kind) {
    case 0:
        return i;
    case 1:
        // Rows 0..i-1 hold 1 + 2 + ... + i elements.
        return i * (i + 1) / 2;
    case 2:
        // The rows before i hold n, n - 1, ... elements: for n = 5 and i = 2 this gives 9 * 2 / 2
        // = 9 = 5 + 4.
        return (2 * n - i + 1) * i / 2;
    case 3:
        return n * i;
    default:
        // Each band row takes 2b + 1 slots, and the first b - i of them fall left of column 0:
        // with b = 2, row 1 starts at 5 + 1 = 6.
        return (2 * b + 1) * i + std::max<int64_t>(0, b - i);
    }
}

TEST(TMtx, every_kind_addresses_its_stored_elements_in_row_order) {
    struct Case {
        int kind, rows, cols, band, stored;
    };
    const Case cases[] = {{0, 5, 5, 0, 5}, {1, 5, 5, 0, 15}, {2, 5, 5, 0, 15}, {3, 4, 6, 0, 24}, {4, 6, 6, 2, 30}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        TMtx<double> m(c.rows, c.cols, c.band, c.kind);
        // The constructor drops the result of Resize, so this count is what reveals a failed one;
        // it also sizes `seen`.
        ASSERT_EQ(m.StoredElements(), c.stored);
        EXPECT_EQ(m.StorageSize(-1, -1), c.stored * 8);
        std::vector<int> seen(c.stored, 0);
        for (int i = 0; i < c.rows; ++i) {
            int first = -1;
            for (int j = 0; j < c.cols; ++j) {
                if (!m.IsStored(i, j))
                    continue;
                const int64_t offset = m.OffsetOf(i, j);
                if (first < 0) {
                    first = j;
                    EXPECT_EQ(offset, RowStart(c.kind, i, c.cols, c.band)) << "row " << i;
                }
                // A bad offset has to end the test here, because it indexes `seen` below.
                ASSERT_GE(offset, 0);
                ASSERT_LT(offset, c.stored);
                // A row's stored elements are consecutive.
                EXPECT_EQ(offset, RowStart(c.kind, i, c.cols, c.band) + (j - first));
                ++seen[offset];
            }
        }
        // The band's skipped slots (columns below 0 and past the end) are the only unused ones.
        for (int k = 0; k < c.stored; ++k) {
            if (c.kind != 4) {
                EXPECT_EQ(seen[k], 1) << k;
            }
        }
    }
}

TEST(TMtx, band_of_width_one_over_four_rows) {
    TMtx<double> m(4, 4, 1, TMtx<double>::Band);
    EXPECT_EQ(m.StoredElements(), 12);
    // Row 0 owns slots 0..2, and slot 0 stands for column -1. Row 3 starts at slot 9 with column
    // 2, so (3, 3) lies at 10.
    EXPECT_EQ(m.OffsetOf(0, 0), 1);
    EXPECT_EQ(m.OffsetOf(1, 0), 3);
    EXPECT_EQ(m.OffsetOf(3, 3), 10);
}

TEST(TMtx, store_grows_in_blocks_and_is_reused) {
    TMtx<double> m(4, 4);
    EXPECT_EQ(m.StoreBytes(), 256); // 128 bytes needed: one block
    double* store = m.Store();
    ASSERT_EQ(m.Resize(3, 3), 1);
    EXPECT_EQ(m.Store(), store);
    ASSERT_EQ(m.Resize(6, 6), 1); // 288 bytes: two blocks
    EXPECT_EQ(m.StoreBytes(), 512);
    EXPECT_EQ(m.Resize(3, 3, 7), 0); // an unknown kind fails in the layout
}

TEST(TMtx, a_store_that_cannot_be_had_fails_and_keeps_the_matrix) {
    TMtx<double> m(2, 2);
    m(1, 0) = 4.5;
    double* store = m.Store();
    // The 80,000,000,000 bytes exceed INT_MAX, so Resize returns before it allocates or changes a
    // member.
    EXPECT_EQ(m.Resize(100000, 100000), 0);
    EXPECT_EQ(m.Rows(), 2);
    EXPECT_EQ(m.Cols(), 2);
    EXPECT_EQ(m.Store(), store);
    EXPECT_EQ(m(1, 0), 4.5);
}

} // namespace
