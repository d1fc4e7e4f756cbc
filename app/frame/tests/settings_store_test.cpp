/*
 * Checks how AppSettings travels to the registry and back: WriteSettings stores it through a
 * Profile, ReadSettings fills it again and replaces values it does not accept, and
 * SettingsNameList tells which entries take part in each direction. ExpectSameStored walks that
 * list, so an entry added there with both flags set is compared without a change here. The tests
 * run on a fresh program root, so a value found in the registry was put there by the test itself.
 */
#include "app/frame/settings_store.h"

#include "app/frame/tests/frame_fixture.h"
#include "platform/registry/data_protection.h"
#include "platform/registry/profile.h"

#include <gtest/gtest.h>

namespace {

using Settings = frame_testing::FreshProgramRoot;

registry::Profile MakeProfile() {
    return registry::Profile(registry::kCurrentUser, L"Brenlow", L"Veltra Field");
}

// Compares two settings value by value through the name list: true when every persistent value matches.
void ExpectSameStored(const AppSettings& a, const AppSettings& b) {
    for (const SettingEntry& e : SettingsNameList()) {
        // An entry that goes one way only cannot round-trip, so a difference in it says nothing
        // about the store.
        if (!e.read || !e.written)
            continue;
        // The member is a variant of pointers to AppSettings fields, with monostate for an entry
        // that has no field. The test must be `if constexpr`: `a.*member` does not compile for
        // monostate, so that branch has to be discarded.
        std::visit(
            [&](auto member) {
                if constexpr (!std::is_same_v<decltype(member), std::monostate>) {
                    EXPECT_EQ(a.*member, b.*member) << e.name;
                }
            },
            e.member);
    }
}

TEST_F(Settings, name_list_keeps_the_registry_order) {
    const auto& list = SettingsNameList();
    // Stops the test on a wrong count, because the checks below index the list up to 90 and would
    // run past the end of a shorter one.
    ASSERT_EQ(list.size(), 91u);
    const struct {
        std::size_t index;
        const wchar_t* name;
    } expected[] = {{0, L"Settings"},
                    {1, L"SurveyType"},
                    {22, L"Scale"},
                    {29, L"PasswordLayerModification"},
                    {69, L"NtripMountPoit"},
                    {74, L"RawDataIntervalExtended"},
                    {90, L"LastUsedBluetoothLongRangeName"}};
    for (const auto& e : expected)
        EXPECT_STREQ(list[e.index].name, e.name);
    // Read but never written; neither read nor written.
    EXPECT_TRUE(list[9].read);
    EXPECT_FALSE(list[9].written);
    // Unused entries still hold their place: 22 is "Scale" in the table above, and dropping it
    // would shift the entries after it.
    for (std::size_t unused : {14u, 22u, 25u, 80u, 81u})
        EXPECT_FALSE(list[unused].read || list[unused].written) << unused;
}

TEST_F(Settings, missing_section_gives_the_defaults) {
    AppSettings s;
    // Values set beforehand show that a missing entry is overwritten with its default, not
    // skipped.
    s.MaxPDOP = 3;
    s.GsmPinCode = L"stale";
    ReadSettings(MakeProfile(), s);
    ExpectSameStored(s, AppSettings{});
    EXPECT_EQ(s.BaseLat, 999999.0);
    EXPECT_EQ(s.BaseAlt, 999999.0);

    // Coordinates keep the member's own value when missing.
    s.BaseLon = 14.5;
    // The section is still missing, yet 14.5 survives: a settings object used for a second read
    // carries its old coordinates along.
    ReadSettings(MakeProfile(), s);
    EXPECT_EQ(s.BaseLon, 14.5);
}

TEST_F(Settings, stored_values_are_read_with_the_load_fixes) {
    registry::Profile p = MakeProfile();
    // These five integers are replaced on loading: LogMode 2 becomes 0, VertexMode 0 becomes 1,
    // TimeOnPoint 0 becomes 5, AveragingTime 0 becomes 10 and DistUnits 7 becomes 0.
    p.WriteInt(L"Settings", L"LogMode", 2);
    p.WriteInt(L"Settings", L"VertexMode", 0);
    p.WriteInt(L"Settings", L"TimeOnPoint", 0);
    p.WriteInt(L"Settings", L"AveragingTime", 0);
    p.WriteInt(L"Settings", L"DistUnits", 7);
    p.WriteInt(L"Settings", L"AntennaSlant", 2);
    p.WriteInt(L"Settings", L"BarInitTime", 30);
    // Stored as whole thousandths: -19 reads as -0.019.
    p.WriteInt(L"Settings", L"AntennaVerticalOffset", -19);
    // Stored as whole hundredths: 50 reads as 0.5.
    p.WriteInt(L"Settings", L"RawDataIntervalExtended", 50);
    // Text that is no number reads as 0.06, not as zero.
    p.WriteString(L"Settings", L"StakeoutHRMS", L"abc");
    p.WriteString(L"Settings", L"BaseLat", L"46.0512345678");
    // A password stored as plain text must come back unchanged, although WriteSettings stores
    // passwords hidden.
    p.WriteString(L"Settings", L"GprsPassword", L"written before protection");
    AppSettings s;
    ReadSettings(p, s);
    EXPECT_EQ(s.LogMode, 0);
    EXPECT_EQ(s.VertexMode, 1);
    EXPECT_EQ(s.TimeOnPoint, 5);
    EXPECT_EQ(s.AveragingTime, 10);
    EXPECT_EQ(s.DistUnits, 0);
    EXPECT_FALSE(s.AntennaSlant);
    EXPECT_EQ(s.BarInitTime, 30);
    EXPECT_DOUBLE_EQ(s.AntennaVerticalOffset, -0.019);
    EXPECT_FLOAT_EQ(s.RawDataIntervalExtended, 0.5f);
    EXPECT_EQ(s.StakeoutHRMS, 0.06);
    EXPECT_DOUBLE_EQ(s.BaseLat, 46.0512345678);
    EXPECT_EQ(s.GprsPassword, L"written before protection");

    // BarInitTime is never written back.
    s.BarInitTime = 45;
    ASSERT_TRUE(WriteSettings(p, s));
    // The fallback 0 differs from both 30 and 45, so a removed value fails here as well as an
    // overwritten one.
    EXPECT_EQ(p.GetInt(L"Settings", L"BarInitTime", 0), 30);
}

// Rounding is symmetric about zero: 1.2345 gives 1235 and -1.2345 gives -1235, while 0.0004 is
// under half a step and gives 0.
TEST_F(Settings, lengths_and_intervals_round_to_the_nearest_step) {
    const struct {
        double value;
        int stored;
    } lengths[] = {{1.2345, 1235}, {-0.02, -20}, {-1.2345, -1235}, {0.0004, 0}, {2.0, 2000}};
    for (const auto& c : lengths)
        EXPECT_EQ(LengthToStored(c.value), c.stored) << c.value;
    EXPECT_EQ(IntervalToStored(0.5f), 50);
    EXPECT_EQ(IntervalToStored(1.0f), 100);
}

TEST_F(Settings, every_value_round_trips_and_secrets_stay_hidden) {
    AppSettings s;
    s.SurveyType = 2;
    s.SurveyMode = 0;
    s.AntennaHeight = 1.235;
    s.AntennaSlant = true;
    // Goes out as -20 and must return as exactly -0.02, since ExpectSameStored compares with
    // EXPECT_EQ. A length finer than a thousandth would fail the round trip.
    s.AntennaVerticalOffset = -0.02;
    s.AntennaName = L"ZEB407311";
    s.LogMode = 1;
    s.DistUnits = 2;
    s.UseSBAS = false;
    s.PasswordLayerModification = L"layers!";
    s.MaxPDOP = 7;
    s.TruPulseDevicePort = L"COM6";
    s.ConfigType = 0;
    s.IsExternalGpsBase = true;
    // The coordinate is stored as text, so its ten decimals must survive the formatting and
    // parsing.
    s.BaseLat = -33.8567844123;
    s.BaseLon = 151.2152967456;
    s.BaseAlt = 58.12345;
    s.BaseAntennaRadius = 0.095;
    s.GsmPinCode = L"4711";
    s.GprsPassword = L"gprs secret";
    s.NtripPassword = L"caster \u00e9t\u00e9";
    s.NtripMountPoit = L"VRS_RTCM32";
    s.NtripPort = 2101;
    s.RawDataIntervalExtended = 0.2f;
    s.BaseRawDataIntervalExtended = 5.0f;
    s.ExternalPort = L"COM5";
    s.StakeoutTolerance = 0.025;
    s.UseLargeKeyboard = false;
    s.RTCMCoordTransform = true;
    s.ListBluetoothDevices = L"00:11:22:33:44:55;rover";
    registry::Profile p = MakeProfile();
    ASSERT_TRUE(WriteSettings(p, s));

    // Drops the loaded hives, so the read below takes the values from the store and not from
    // memory.
    registry::UnloadHives();
    AppSettings back;
    ReadSettings(MakeProfile(), back);
    ExpectSameStored(back, s);

    const std::string hive = HiveText();
    // "caster" is only the plain start of the Ntrip password, so the search does not depend on how
    // its accented letters are encoded.
    for (const char* secret : {"layers!", "4711", "gprs secret", "caster"})
        EXPECT_EQ(hive.find(secret), std::string::npos) << secret;
    // The mount point is no secret and is found as written, which shows that the searches above
    // could have found a secret left in clear.
    EXPECT_NE(hive.find("VRS_RTCM32"), std::string::npos);
}

} // namespace
