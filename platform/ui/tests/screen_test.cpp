/*
 * Checks the arithmetic that depends on the screen's size and density, the parsing of the screen
 * option, and the mapping from POSIX locale names to locale ids. The screen metrics are global, so
 * tests that change them hold a ScreenScope.
 */
#include "platform/ui/locale.h"
#include "platform/ui/screen.h"
#include "platform/gdi/device_context.h"

#include <gtest/gtest.h>

namespace {

// Takes a copy of the metrics on construction and puts it back on destruction, even when a test is
// left early.
struct ScreenScope {
    ui::ScreenMetrics saved = ui::Screen();
    ~ScreenScope() { ui::SetScreen(saved); }
};

TEST(DialogUnits, convert_with_fixed_base_units_of_the_density) {
    ScreenScope scope;
    // A horizontal unit is a quarter of the base width and a vertical one an eighth of the base
    // height. At 192 dpi the base is 12 by 26, so 156 * 12 / 4 = 468 and 129 * 26 / 8 = 419.25,
    // rounded to 419.
    struct Row {
        int dpi;
        ui::Rect du;
        ui::Rect px;
    } rows[] = {
        {192, {0, 0, 156, 129}, {0, 0, 468, 419}}, // the About box on the device
        {192, {12, 36, 82, 44}, {36, 117, 246, 143}},
        {96, {0, 0, 156, 129}, {0, 0, 234, 210}},
        {96, {1, 1, 3, 3}, {2, 2, 5, 5}}, // 1.5 and 1.625 pixels per unit, rounded
    };
    for (const Row& r : rows) {
        ui::SetScreen({480, 640, r.dpi, r.dpi});
        EXPECT_EQ(ui::DialogToPixels(r.du), r.px) << r.dpi;
    }
    ui::SetScreen({480, 640, 192, 192});
    EXPECT_EQ(ui::DialogBaseUnits(), (ui::Size{12, 26}));
    // 8 points are 8 * 192 / 72 = 21.33 pixels. The minus sign follows the GDI convention for
    // character height.
    EXPECT_EQ(ui::FontHeightForPoints(8), -21);
}

TEST(ScreenMetrics, command_line_option_sets_size_and_density) {
    struct Row {
        const char* text;
        bool ok;
        ui::ScreenMetrics expected;
    } rows[] = {
        {"640x480", true, {640, 480, 192, 192}},   {"240x320@96", true, {240, 320, 96, 96}},
        {"0x480", false, {480, 640, 192, 192}},    {"640x480@", false, {480, 640, 192, 192}},
        {"640x480x", false, {480, 640, 192, 192}}, {"wide", false, {480, 640, 192, 192}},
    };
    for (const Row& r : rows) {
        // The defaults are 480x640 at 192 dpi. A refused option leaves them untouched, and a size
        // without @ keeps the density.
        ui::ScreenMetrics m;
        EXPECT_EQ(ui::ParseScreenOption(r.text, m), r.ok) << r.text;
        EXPECT_EQ(m, r.expected) << r.text;
    }
}

TEST(ScreenMetrics, give_the_display_its_size_in_millimetres) {
    ScreenScope scope;
    ui::SetScreen({480, 640, 192, 192});
    EXPECT_DOUBLE_EQ(gdi::Display().widthMillimetres, 63.5);
    gdi::Bitmap bitmap(10, 10);
    gdi::DeviceContext dc(bitmap);
    EXPECT_EQ(dc.GetDeviceCaps(gdi::HorzSize), 64); // 63.5 rounded
    EXPECT_EQ(dc.GetDeviceCaps(gdi::VertSize), 85);
    ui::SetScreen({640, 480, 96, 96});
    // 640 / 96 * 25.4 = 169.33. The device context was made before the change, so it reads the
    // metrics when asked.
    EXPECT_EQ(dc.GetDeviceCaps(gdi::HorzSize), 169);
}

TEST(LocaleFromPosixName, gives_the_locale_id_and_english_language_name) {
    // The region picks the id, so de_DE and de_AT differ under one language name. Encoding and
    // modifier suffixes do not matter, and unknown names fall back to English, 1033.
    struct Row {
        const char* posix;
        int lcid;
        const wchar_t* name;
    } rows[] = {
        {"de_DE.UTF-8", 1031, L"German"},
        {"de_AT", 3079, L"German"},
        {"de", 1031, L"German"},
        {"zh_TW.UTF-8", 1028, L"Chinese (Traditional)"},
        {"zh_CN", 2052, L"Chinese (Simplified)"},
        {"fr_CA@euro", 3084, L"French"},
        {"C", 1033, L"English"},
        {"POSIX", 1033, L"English"},
        {"", 1033, L"English"},
        {"xx_YY", 1033, L"English"},
    };
    for (const Row& r : rows) {
        ui::LocaleInfo l = ui::LocaleFromPosixName(r.posix);
        EXPECT_EQ(l.lcid, r.lcid) << r.posix;
        EXPECT_EQ(l.englishLanguage, r.name) << r.posix;
    }
}

} // namespace
