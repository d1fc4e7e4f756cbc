// The automatic attribute table and its fillers.
#include <gtest/gtest.h>

#include "app/map/auto_attribute.h"
#include "platform/ui/resources.h"

namespace {

// FindField matches name, kind and type together. The two failing lookups of Satellites each
// change one argument of the call that succeeds, so they show that kind and type are both checked.
TEST(AutoAttributeList, finds_fields_by_name_kind_and_type) {
    ui::SetProgramResources(ui::ResourceModule::Embedded("rudizodiv"));
    AutoAttributeList list;
    ASSERT_EQ(list.Fields().size(), 8u);
    const std::wstring satellites = L"Satellites", length = L"Length", perimeter = L"Perimeter", area = L"Area";
    EXPECT_EQ(list.Fields()[0].name, satellites);
    EXPECT_EQ(list.Fields()[7].name, area);
    EXPECT_NE(list.FindField(satellites, 1, 0), nullptr);
    EXPECT_EQ(list.FindField(satellites, 2, 0), nullptr); // a line layer's "Satellites" is no automatic field
    EXPECT_EQ(list.FindField(satellites, 1, 1), nullptr); // nor a numeric one
    EXPECT_NE(list.FindFieldByName(satellites, 0), nullptr);
    // Kind 3 has Perimeter and Area in place of Length, so this name finds nothing there.
    EXPECT_EQ(list.FindField(length, 3, 1), nullptr);
    EXPECT_NE(list.FindField(perimeter, 3, 1), nullptr);
    EXPECT_NE(list.FindField(area, 3, 1), nullptr);
    EXPECT_EQ(list.FindField(area, 3, 1)->decimals, 6);
}

TEST(AutoAttributeList, fills_the_fix_as_text_and_shows_rms_in_the_display_unit) {
    AutoAttributeList list;
    GpsData fix;
    fix.satellites = 11;
    fix.pdop = 2.34f;
    fix.status = 0;
    AttributeValues values{};
    // The old text shows that the filler clears the slot for status 0 and does not merely leave it
    // alone.
    SetAttributeText(values[2], L"stale");
    list.Fields()[0].filler->Fill(0, values, &fix);
    list.Fields()[1].filler->Fill(1, values, &fix);
    list.Fields()[2].filler->Fill(2, values, &fix);
    EXPECT_STREQ(values[0].text, L"11");
    EXPECT_STREQ(values[1].text, L"2.3");
    EXPECT_STREQ(values[2].text, L"");    // no fix: empty status

    // 0.020 US survey feet are 0.0061 m.
    SetAttributeText(values[3], L"0.020");
    // The first value is the number of feet in a metre, about 3.2808. The stored 0.020 divided by
    // it is 0.0061, shown with three decimals as 0.006.
    const AutoAttributeUnits usFeetJob{1 / 0.30480060960122, 1, L"m"};
    EXPECT_EQ(AutoAttributeList::FormatForDisplay(L"HRMS", 1, values, 3, usFeetJob), L"0.006 m");
    SetAttributeText(values[4], L"");
    // An empty value is shown as zero with the unit, not as a blank.
    EXPECT_EQ(AutoAttributeList::FormatForDisplay(L"VRMS", 1, values, 4, usFeetJob), L"0.000 m");
    // With 2 as the second argument the stored text comes back unconverted and without a unit.
    EXPECT_EQ(AutoAttributeList::FormatForDisplay(L"HRMS", 2, values, 3, usFeetJob), L"0.020");
}

} // namespace
