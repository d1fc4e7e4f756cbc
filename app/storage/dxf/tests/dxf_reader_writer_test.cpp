// The reader's grammars, line ends, binary forms and the writer's number formats.
#include "app/storage/dxf/dxf_simple_entities.h"
#include "app/storage/dxf/dxf_text_entity.h"
#include "app/storage/dxf/tests/dxf_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace dxftest;

namespace {

// One value line read with the given read, as the reader sees it after a group code.
template <typename T> bool ReadOne(const std::string& line, int (DxfInput::*read)(T&), T& value) {
    // The added line end completes the value line. For an empty text the reader thus meets a blank
    // line and not the end of the input.
    MemoryInput input(line + "\n");
    // T is deduced from the read function and from value, so a 16-bit read with a 32-bit variable
    // does not compile.
    return ((*input).*read)(value) == 1;
}

// The returned text includes the line end, which is why the expected strings below finish with \n.
// A failed write is reported here, but the test goes on with whatever was written.
std::string Written(const std::function<int(DxfOutput&)>& write) {
    MemoryOutput output;
    EXPECT_EQ(write(*output), 1);
    return output.Text();
}

} // namespace

TEST(DxfInput, real_numbers_follow_the_grammar) {
    struct Case {
        const char* text;
        bool ok;
        double value;
    };
    // A point needs a digit on at least one side and an exponent needs a digit of its own. "1e"
    // therefore fails as a whole, where strtod would take the 1 and stop. The value column counts
    // just for the lines that are accepted.
    const Case cases[] = {{"  12.5  ", true, 12.5}, {"1e5", true, 1e5}, {"1e", false, 0},           {".5", true, 0.5},
                          {"5.", true, 5},          {"abc", false, 0},  {"-2.5E-3", true, -0.0025}, {"+7", true, 7},
                          {".", false, 0},          {"1e+", false, 0}};
    for (const Case& c : cases) {
        double value = -1;
        EXPECT_EQ(ReadOne(c.text, &DxfInput::ReadDouble, value), c.ok) << c.text;
        if (c.ok) {
            EXPECT_DOUBLE_EQ(value, c.value) << c.text;
        }
    }
    float single = 0;
    EXPECT_TRUE(ReadOne("0.1", &DxfInput::ReadFloat, single));
    // Compared exactly: the text must give the same float as the literal, not merely a near one.
    EXPECT_EQ(single, 0.1f);
}

TEST(DxfInput, integers_read_decimal_and_hexadecimal_within_their_width) {
    std::int32_t value = 0;
    // Leading zeros are decimal: "010" is ten, as DXF writers mean it.
    for (auto [text, expected] : {std::pair{"0x1F", 31}, {"010", 10}, {"-0x1F", -31}, {"  42 ", 42}, {"+8", 8}}) {
        // The variable is shared by all cases, so a failed read has to stop the test before an
        // older value is compared.
        ASSERT_TRUE(ReadOne(text, &DxfInput::ReadInt32, value)) << text;
        EXPECT_EQ(value, expected) << text;
    }
    // A prefix or a sign without digits is no number, and neither is a blank line.
    for (const char* bad : {"x", "0x", "-", ""})
        EXPECT_FALSE(ReadOne(bad, &DxfInput::ReadInt32, value)) << bad;
    std::int16_t i16 = 0;
    // The lowest 16-bit value still fits. 32768 is one above the highest and must fail, not wrap
    // round to -32768.
    EXPECT_TRUE(ReadOne("-32768", &DxfInput::ReadInt16, i16));
    EXPECT_EQ(i16, -32768);
    EXPECT_FALSE(ReadOne("32768", &DxfInput::ReadInt16, i16));
    // The same limit for 8 bits: 127 is the highest value, and 128 must not turn into -128.
    std::int8_t i8 = 0;
    EXPECT_TRUE(ReadOne("127", &DxfInput::ReadInt8, i8));
    EXPECT_FALSE(ReadOne("128", &DxfInput::ReadInt8, i8));
    // A token longer than the number buffer fails instead of overrunning it.
    EXPECT_FALSE(ReadOne(std::string(600, '1'), &DxfInput::ReadInt32, value));
}

TEST(DxfInput, every_line_end_gives_the_same_drawing) {
    // The closing bar gives the last group 1 an empty value line. A reader that skipped blank
    // lines would take the next group code as its value.
    const std::string lf = EntitiesDxf("0|TEXT|8|  L1|1|  two|10|1|20|2|30|0|40|1|0|LINE|8|0|1|");
    std::string reference;
    // "\r\r\n" has to count as one line end. An extra empty line after the first \r would shift
    // codes and values against each other.
    for (const char* end : {"\n", "\r\n", "\r", "\r\r\n"}) {
        std::string text;
        for (char c : lf)
            text += c == '\n' ? std::string(end) : std::string(1, c);
        DxfModel model;
        ASSERT_EQ(ReadModel(model, text), 1) << "line end " << (end[1] ? "pair" : "single");
        std::string written = WriteModel(model);
        // The first round, with "\n", sets the text that the other three must reproduce.
        if (reference.empty())
            reference = written;
        EXPECT_EQ(written, reference);
        // Group 1 and the layer name keep their leading blanks; an empty text (the second group 1) stays.
        auto* text0 = static_cast<DxfTextEntity*>(Entities(model)->GetEntity(0));
        EXPECT_STREQ(text0->GetText(), "  two");
        EXPECT_STREQ(text0->GetLayerName(), "  L1");
        DxfValue value;
        EXPECT_EQ(Entities(model)->GetEntity(1)->GetRecord(1, value), 1);
        EXPECT_STREQ(value.string, "");
    }
    // The same check on whole drawings: the CR and CRLF copies must give the text that the LF copy
    // gives. FirstDifference returns "" for equal texts.
    DxfModel lfModel, crModel, crlfModel;
    ASSERT_EQ(ReadModel(lfModel, Fixture("r2000.dxf")), 1);
    ASSERT_EQ(ReadModel(crModel, Fixture("r2000_cr.dxf")), 1);
    ASSERT_EQ(ReadModel(crlfModel, Fixture("r2000_crlf.dxf")), 1);
    std::string written = WriteModel(lfModel);
    EXPECT_EQ(FirstDifference(WriteModel(crModel), written), "");
    EXPECT_EQ(FirstDifference(WriteModel(crlfModel), written), "");
}

TEST(DxfInput, long_lines_are_cut_at_4096_characters) {
    DxfModel model;
    ASSERT_EQ(ReadModel(model, EntitiesDxf("0|TEXT|1|" + std::string(5000, 'a') + "|40|2")), 1);
    auto* text = static_cast<DxfTextEntity*>(Entities(model)->GetEntity(0));
    EXPECT_EQ(std::string(text->GetText()), std::string(4096, 'a'));
    // Group 40 follows the cut line. Reading 2 shows that the remaining 904 characters were
    // skipped and not taken for the next group code.
    EXPECT_DOUBLE_EQ(text->height, 2);
}

TEST(DxfInput, binary_files_choose_their_group_code_width) {
    DxfInput r12, r2000;
    MemoryInput one(Fixture("r12_bin.dxf")), two(Fixture("r2000_bin.dxf"));
    ASSERT_TRUE(one.Opened() && two.Opened());
    EXPECT_TRUE(one->IsBinary());
    EXPECT_FALSE(one->HasTwoByteGroupCodes());
    EXPECT_TRUE(two->IsBinary());
    EXPECT_TRUE(two->HasTwoByteGroupCodes());
    // The signature is 18 letters and blanks plus \r, \n, \x1a and \0, together 22 bytes. Finding
    // out the code width must leave the position right behind it, or the first group would be
    // lost.
    EXPECT_EQ(one->GetPosition(), 22);

    // One-byte codes with 255 escaping to a two-byte code: 1071 and a 32-bit value.
    std::string bytes = Bytes("AutoCAD Binary DXF\r\n\x1a\0") +
                        Bytes("\0SECTION\0\x02"
                              "ENTITIES\0\0POINT\0\x08P\0") +
                        Bytes("\xff\x2f\x04\x40\xe2\x01\x00") /* 1071 = 0x042f, value 123456 */ +
                        Bytes("\0ENDSEC\0\0EOF\0");
    DxfModel model;
    ASSERT_EQ(ReadModel(model, bytes), 1);
    DxfValue value;
    ASSERT_EQ(Entities(model)->GetEntity(0)->GetRecord(1071, value), 1);
    // The value is stored low byte first: 40 e2 01 00 is 0x0001e240, which is 123456.
    EXPECT_EQ(value.i32, 123456);
    // The layer group stands before the escaped code, so one-byte and escaped codes are shown to
    // mix within one entity.
    EXPECT_STREQ(Entities(model)->GetEntity(0)->GetLayerName(), "P");
}

TEST(DxfInput, binary_and_ascii_copies_give_the_same_drawing) {
    // The two binary copies cover both code widths: one byte in r12_bin.dxf, two bytes in
    // r2000_bin.dxf.
    for (const char* name : {"r12", "r2000"}) {
        DxfModel ascii, binary;
        ASSERT_EQ(ReadModel(ascii, Fixture(std::string(name) + ".dxf")), 1);
        ASSERT_EQ(ReadModel(binary, Fixture(std::string(name) + "_bin.dxf")), 1);
        // The two files differ only in the save time ezdxf stamps in the header and objects.
        for (const char* section : {"TABLES", "ENTITIES"})
            EXPECT_EQ(FirstDifference(SectionText(binary, section), SectionText(ascii, section)), "")
                << name << " " << section;
    }
}

TEST(DxfOutput, numbers_use_the_system_formats) {
    // A float that prints without a point gets ".0" added; 2.5 below has its point already.
    EXPECT_EQ(Written([](DxfOutput& o) { return o.WriteFloat(3); }), "3.0\n");
    EXPECT_EQ(Written([](DxfOutput& o) { return o.WriteFloat(2.5f); }), "2.5\n");
    // With an exponent no ".0" is added, as "1e+06.0" would not be a number.
    EXPECT_EQ(Written([](DxfOutput& o) { return o.WriteFloat(1e6f); }), "1e+06\n");
    EXPECT_EQ(Written([](DxfOutput& o) { return o.WriteDouble(1); }), "1.00000000\n");
    // Doubles have eight fixed decimals, so anything smaller than half of the last one becomes
    // zero.
    EXPECT_EQ(Written([](DxfOutput& o) { return o.WriteDouble(4e-9); }), "0.00000000\n");
    // The ninth decimal, a 5, raises the eighth from 2 to 3.
    EXPECT_EQ(Written([](DxfOutput& o) { return o.WriteDouble(-1234.567890125); }), "-1234.56789013\n");
    // Group codes are padded to three columns and integers, below, to six. A longer code such as
    // 1071 is written in full and not cut.
    EXPECT_EQ(Written([](DxfOutput& o) { return o.WriteGroupCode(8); }), "  8\n");
    EXPECT_EQ(Written([](DxfOutput& o) { return o.WriteGroupCode(1071); }), "1071\n");
    EXPECT_EQ(Written([](DxfOutput& o) { return o.WriteInt(-5); }), "    -5\n");
    // An empty string still takes a line, so that each code keeps its value line.
    EXPECT_EQ(Written([](DxfOutput& o) { return o.WriteString(""); }), "\n");
}

TEST(DxfOutput, values_no_ascii_reader_takes_are_written_as_zero) {
    // A binary drawing may hold them; "nan" or "inf" in the ASCII rewrite made it unreadable.
    for (double value : {std::nan(""), HUGE_VAL, -HUGE_VAL}) {
        EXPECT_EQ(Written([value](DxfOutput& o) { return o.WriteDouble(value); }), "0.00000000\n");
        // The cast keeps NaN and both infinities, so the float writer meets the same three kinds
        // of value.
        EXPECT_EQ(Written([value](DxfOutput& o) { return o.WriteFloat(static_cast<float>(value)); }), "0.0\n");
    }
    DxfModel model;
    ASSERT_EQ(ReadModel(model, EntitiesDxf("0|POINT|8|0|10|1|20|2|30|3")), 1);
    DxfValue nan;
    nan.d = std::nan("");
    // Set directly in the model, past any reader, so it is the writer alone that has to keep the
    // result readable.
    Entities(model)->GetEntity(0)->SetRecord(20, nan);
    DxfModel again;
    EXPECT_EQ(ReadModel(again, WriteModel(model)), 1);
}

TEST(DxfOutput, binary_layer_names_read_again_from_the_ascii_rewrite) {
    // Blanks, leading or alone, and control characters are carried exactly: features never change layer.
    struct Case {
        std::string binaryName;
        const char* reread;
    };
    const Case cases[] = {{" ", " "}, {"\t \t", "\t \t"}, {" A", " A"}, {"A B ", "A B "}};
    for (const Case& c : cases) {
        // The literal is split after \x02 because a hex escape takes every hex digit that follows,
        // and the E of ENTITIES is one. The eight bytes after \x0a are the double 1.0, low byte
        // first.
        std::string bytes = Bytes("AutoCAD Binary DXF\r\n\x1a\0") +
                            Bytes("\0SECTION\0\x02"
                                  "ENTITIES\0\0POINT\0\x08") +
                            c.binaryName + Bytes("\0\x0a\0\0\0\0\0\0\xf0\x3f\0ENDSEC\0\0EOF\0"); // 10: 1.0
        DxfModel binary;
        ASSERT_EQ(ReadModel(binary, bytes), 1) << c.reread;
        // Checks the binary reading on its own, so that a difference further down must come from
        // the ASCII rewrite or from reading it.
        ASSERT_STREQ(Entities(binary)->GetEntity(0)->GetLayerName(), c.binaryName.c_str());
        DxfModel again;
        ASSERT_EQ(ReadModel(again, WriteModel(binary)), 1) << c.reread;
        EXPECT_STREQ(Entities(again)->GetEntity(0)->GetLayerName(), c.reread) << "[" << c.binaryName << "]";
        // The coordinate follows the name, so it also shows that the name took up exactly one
        // line.
        EXPECT_DOUBLE_EQ(static_cast<DxfPointEntity*>(Entities(again)->GetEntity(0))->location.x, 1);
    }
}

TEST(DxfInput, binary_names_lose_their_leading_blanks_as_ascii_ones_do) {
    // An ASCII reader never sees a type name's leading blanks: a binary drawing that kept them read back
    // from its ASCII rewrite as other entities.
    struct Case {
        std::string type;
        const char* name;
    };
    // Leading tabs count as blanks, while blanks inside a name stay. A name made of blanks alone
    // becomes empty.
    const Case cases[] = {{" POINT", "POINT"}, {"  two blanks", "two blanks"}, {" ", ""}, {"\t@", "@"}};
    for (const Case& c : cases) {
        std::string bytes = Bytes("AutoCAD Binary DXF\r\n\x1a\0") +
                            Bytes("\0SECTION\0\x02"
                                  "ENTITIES\0\0") +
                            c.type + Bytes("\0\x08L\0\0ENDSEC\0\0EOF\0");
        DxfModel binary, again;
        ASSERT_EQ(ReadModel(binary, bytes), 1) << c.name;
        // An empty type name still makes an entity. The count also guards the GetEntity(0) below.
        ASSERT_EQ(Entities(binary)->GetEntityCount(), 1) << c.name;
        EXPECT_STREQ(Entities(binary)->GetEntity(0)->GetEntityName(), c.name);
        ASSERT_EQ(ReadModel(again, WriteModel(binary)), 1) << c.name;
        ASSERT_EQ(Entities(again)->GetEntityCount(), 1) << c.name;
        EXPECT_STREQ(Entities(again)->GetEntity(0)->GetEntityName(), c.name);
        EXPECT_STREQ(Entities(again)->GetEntity(0)->GetLayerName(), "L") << c.name;
    }
}

TEST(DxfOutput, control_characters_and_carets_travel_in_caret_form) {
    struct Case {
        const char* text;
        const char* line;
    };
    // A control character is written as ^ and the character 64 places above it: \r is 13 and gives
    // M (77), \x1f is 31 and gives _ (95). A real caret gets a blank after it, so the text "^J" is
    // not read back as a line feed.
    const Case cases[] = {
        {"line1\r\nline2", "line1^M^Jline2\n"},
        {"a\tb", "a^Ib\n"},
        {"x^y", "x^ y\n"},
        {"^J", "^ J\n"},
        {"\x1f\x01", "^_^A\n"},
        {"plain", "plain\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Written([&c](DxfOutput& o) { return o.WriteString(c.text); }), c.line) << c.line;
        DxfModel model;
        // The placeholder gives the entity a group 1 that SetRecord then replaces. Text with a raw
        // line break could not come in this way, as it would end the value line early.
        ASSERT_EQ(ReadModel(model, EntitiesDxf("0|TEXT|8|0|10|1|20|2|30|0|40|1|1|placeholder")), 1);
        DxfValue value;
        // The literal lives as long as the program, so the pointer stays valid whether or not
        // SetRecord copies the text.
        value.string = c.text;
        Entities(model)->GetEntity(0)->SetRecord(1, value);
        DxfModel again;
        ASSERT_EQ(ReadModel(again, WriteModel(model)), 1) << c.line;
        ASSERT_EQ(Entities(again)->GetEntityCount(), 1) << c.line;
        // value still points to c.text from above. Without this assertion a lost group 1 would
        // compare the text with itself and pass.
        ASSERT_TRUE(Entities(again)->GetEntity(0)->GetRecord(1, value));
        EXPECT_STREQ(value.string, c.text) << c.line;
    }
}
