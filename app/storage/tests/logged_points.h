// What the kill tests of the storages share: points logged with their number in x, y and two
// fields, read back checked against their records, and the count GDAL's ogrinfo gives a layer.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/map/vector_storage.h"
#include "platform/text/format.h"
#include "tests/support/command_output.h"

namespace storage_testing {

// Point i carries its number in its x, twice in its y, in a text field ("p<i>") and a number
// field: a record read with another feature shows.
inline bool AppendNumbered(VectorStorage& storage, int i) {
    AttributeValues values{};
    SetAttributeText(values[0], text::Format(L"p%d", i));
    values[1].number = i;
    return storage.AddPoint({double(i), 2.0 * i, 0}, values, nullptr) == 1;
}

// The numbers of the layer's points, each checked against its record.
inline std::vector<int> NumbersOf(VectorStorage& storage) {
    std::vector<int> numbers;
    for (int i = 0; i < storage.GetFeatureCount(); ++i) {
        MapPoint point;
        AttributeValues values{};
        EXPECT_EQ(storage.GetPoint(i, point), 1) << i;
        EXPECT_EQ(storage.ReadAttributes(i, values, nullptr), 1) << i;
        EXPECT_EQ(std::wstring(values[0].text), text::Format(L"p%d", int(point.x))) << i;
        EXPECT_EQ(values[1].number, point.x) << i;
        EXPECT_EQ(point.y, 2 * point.x) << i;
        numbers.push_back(int(point.x));
    }
    return numbers;
}

// The feature count ogrinfo reports for the file, or -1 when it cannot open it.
inline int GdalFeatureCount(const std::string& hostPath) {
    int status = 0;
    const std::string output = test_support::CommandOutput("ogrinfo -ro -so -al '" + hostPath + "' 2>&1", &status);
    const size_t at = output.find("Feature Count: ");
    return status == 0 && at != std::string::npos ? std::atoi(output.c_str() + at + 15) : -1;
}

} // namespace storage_testing
