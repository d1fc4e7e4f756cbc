/*
 * These tests pin down how a form attribute's stored value becomes the text shown in a cell, and
 * how a field's name decides its kind. Most of them run a table of inputs and expected results
 * through one function, with a trace or message that tells which row failed. Numbers and times are
 * tested through their own helpers first, then through the call that picks the text by field type.
 * The date test changes the process environment, and that setting stays in place for whatever runs
 * after it.
 */
#include "app/forms/attribute_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

TEST(AttributeText, numbers_show_their_integer_digits_and_the_fields_decimals_as_printf_does) {
    // Expected texts by make_numeric_texts.py (python's "%.*g").
    std::ifstream rows(VELTRA_TEST_DATA "/numeric_texts.txt");
    // Without the data file the loop would check nothing, so the test stops here. The count after
    // the loop likewise catches a file that opens but holds few rows.
    ASSERT_TRUE(rows.good());
    std::string line;
    int checked = 0;
    while (std::getline(rows, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream in(line);
        // The expected text is read up to white space, so it cannot contain a blank.
        std::string value, expected;
        int decimals = 0;
        in >> value >> decimals >> expected;
        SCOPED_TRACE(line);
        EXPECT_EQ(NumericAttributeText(std::strtod(value.c_str(), nullptr), decimals),
                  std::wstring(expected.begin(), expected.end()));
        ++checked;
    }
    EXPECT_GT(checked, 50);
    // Outside the table: no integer digits counted for a value below 1, a negative count of
    // decimals counted as none, and the infinities.
    EXPECT_EQ(NumericAttributeText(0.00049, 0), L"0.0005");
    // Two integer digits and no decimals give two significant digits, so 12.6 rounds to 13.
    EXPECT_EQ(NumericAttributeText(12.6, -3), L"13");
    EXPECT_EQ(NumericAttributeText(-HUGE_VAL, 2), L"-inf");
}

TEST(AttributeText, stored_times_read_all_three_numbers_or_none) {
    struct Row {
        const wchar_t* text;
        bool read;
        // The rows fix the width rule: a number takes at most two characters, where a leading
        // blank or a minus sign counts as one. A third digit or a blank before the colon fails the
        // whole text, while text after the seconds is ignored. No range is checked, so 99:99:99
        // reads.
        int h, m, s;
    } rows[] = {
        {L"12:34:56", true, 12, 34, 56},  {L" 7: 5: 9", true, 7, 5, 9},  {L"1:2:3", true, 1, 2, 3},
        {L"123:45:00", false, 0, 0, 0},   {L"12:34", false, 0, 0, 0},    {L"", false, 0, 0, 0},
        {L"ab:cd:ef", false, 0, 0, 0},    {L"-5:00:00", true, -5, 0, 0}, {L"12 :34:56", false, 0, 0, 0},
        {L"99:99:99x", true, 99, 99, 99},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << std::wstring(r.text).size() << " chars, row " << (&r - rows));
        // No row expects -100, so a number written before a later part fails would show up below.
        int h = -100, m = -100, s = -100;
        EXPECT_EQ(ReadTimeText(r.text, h, m, s), r.read);
        if (r.read)
            EXPECT_EQ(std::vector({h, m, s}), std::vector({r.h, r.m, r.s}));
        else
            EXPECT_EQ(std::vector({h, m, s}), std::vector({-100, -100, -100})); // untouched
    }
}

TEST(AttributeText, cells_by_field_type) {
    const AttributeWords words{L"Ja", L"Nein"};
    AttributeValue v{};
    SetAttributeText(v, L"oak, old");
    EXPECT_EQ(AttributeCellText(0, v, 0, TimeCellStyle::ZeroPadded, words), L"oak, old");
    v = {};
    // Four integer digits and two decimals make six significant digits: 1234.5678 becomes 1234.57.
    v.number = 1234.5678;
    EXPECT_EQ(AttributeCellText(1, v, 2, TimeCellStyle::ZeroPadded, words), L"1234.57");
    v = {};
    // Not only 1 but also another nonzero value must give the yes word.
    v.logical = 7;
    EXPECT_EQ(AttributeCellText(2, v, 0, TimeCellStyle::ZeroPadded, words), L"Ja");
    v.logical = 0;
    EXPECT_EQ(AttributeCellText(2, v, 0, TimeCellStyle::ZeroPadded, words), L"Nein");
    v = {};
    v.time[0] = 9, v.time[1] = 5, v.time[2] = 7; // second, minute, hour
    EXPECT_EQ(AttributeCellText(5, v, 0, TimeCellStyle::ZeroPadded, words), L"07:05:09");
    EXPECT_EQ(AttributeCellText(5, v, 0, TimeCellStyle::BlankPadded, words), L" 7: 5: 9");
    // A type without a text form gives an empty cell, even though the value still holds a time.
    EXPECT_EQ(AttributeCellText(6, v, 0, TimeCellStyle::ZeroPadded, words), L"");
}

TEST(AttributeText, dates_show_only_when_valid_and_in_the_locales_forms) {
    // The tests run in the C locale: the runtime's "%x" and "%c".
    setenv("LC_ALL", "C", 1);
    struct Row {
        int type;
        // Day, month, year, hour, minute, second: the time part runs opposite to the second-first
        // order of a time value. Slots a row leaves out are zero.
        int slots[6];
        const wchar_t* expected;
    } rows[] = {
        {3, {31, 12, 2024}, L"12/31/24"},
        {4, {31, 12, 2024, 23, 59, 59}, L"12/31/24 23:59:59"},
        {3, {0, 0, 0}, L""},
        {3, {1, 13, 2024}, L""},
        {3, {32, 1, 2024}, L""},
        {3, {1, 1, 1899}, L""},
        {3, {31, 4, 2024}, L""}, // passes the slot test, but the day does not exist
        {4, {0, 0, 0, 12, 0, 0}, L""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "row " << (&r - rows));
        AttributeValue v{};
        // All six slots are copied for both types, so dateTime must have room for six.
        std::copy(std::begin(r.slots), std::end(r.slots), v.dateTime);
        EXPECT_EQ(AttributeCellText(r.type, v, 0, TimeCellStyle::ZeroPadded, {}), r.expected);
    }
}

// A picture name is the bare word, or the word plus exactly two characters that read as 1 to 4,
// such as " 4" or "01". The sound and time words must match the whole name, and case counts
// throughout.
TEST(AttributeText, text_field_kinds_by_name) {
    const FieldKindWords words;
    struct Row {
        const wchar_t* name;
        TextFieldKind kind;
    } rows[] = {
        {L"Picture", TextFieldKind::Image},   {L"Picture 1", TextFieldKind::Image},
        {L"Picture 4", TextFieldKind::Image}, {L"Picture01", TextFieldKind::Image},
        {L"Picture 5", TextFieldKind::Plain}, {L"Picture00", TextFieldKind::Plain},
        {L"Picture1", TextFieldKind::Plain},  {L"Picture123", TextFieldKind::Plain},
        {L"picture", TextFieldKind::Plain},   {L"Sound", TextFieldKind::Voice},
        {L"Sound1", TextFieldKind::Plain},    {L"Time", TextFieldKind::Time},
        {L"Timer", TextFieldKind::Plain},
    };
    for (const Row& r : rows)
        EXPECT_EQ(TextFieldKindByName(r.name, words), r.kind) << std::string(r.name, r.name + std::wcslen(r.name));
    // The words follow the loaded language.
    EXPECT_EQ(TextFieldKindByName(L"Bild 2", FieldKindWords{L"Bild", L"Ton", L"Zeit"}), TextFieldKind::Image);
    // With other words loaded, the match follows them and not the defaults used above.
    EXPECT_EQ(TextFieldKindByName(L"Zeit", FieldKindWords{L"Bild", L"Ton", L"Zeit"}), TextFieldKind::Time);
}

} // namespace
