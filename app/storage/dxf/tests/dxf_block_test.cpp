// BLOCK, INSERT and POLYLINE sequences and the binding of block names.
#include "app/storage/dxf/dxf_block_entity.h"
#include "app/storage/dxf/dxf_insert_entity.h"
#include "app/storage/dxf/dxf_polyline_entity.h"
#include "app/storage/dxf/tests/dxf_test_support.h"

#include <gtest/gtest.h>

using namespace dxftest;

namespace {

// The joins here supply the bars around both arguments, so callers pass group lists without a
// leading or trailing bar. BLOCKS comes before ENTITIES, which means the block names are known
// when the entities are read.
std::string BlocksDxf(const std::string& blocks, const std::string& entities) {
    return Dxf("0|SECTION|2|BLOCKS|" + blocks + "|0|ENDSEC|0|SECTION|2|ENTITIES|" + entities + "|0|ENDSEC|0|EOF");
}

// This is a zero point as the writer prints it, with eight decimals. It reads as valid input too,
// so the same text can stand on both sides of a comparison.
const char kOrigin[] = "10|0.00000000|20|0.00000000|30|0.00000000";

} // namespace

// An INSERT with group 66 set takes the ATTRIBs that follow it as its own, up to the SEQEND;
// without 66 it writes neither attributes nor a SEQEND.
TEST(DxfInsertEntity, attributes_follow_until_seqend) {
    const std::string o = kOrigin;
    const std::string attrib = "0|ATTRIB|8|0|" + o + "|1|P1|2|NAME|0|ATTRIB|8|0|" + o + "|1|K-7|2|CODE";
    struct Case {
        const char* name;
        std::string input, output;
    };
    // The outputs differ from the inputs by the writer's rules: doubles get eight decimals,
    // integers are padded to six characters, and the extended data from 1001 on goes out before
    // the extrusion in 210 to 230, although the input has them the other way round.
    const Case cases[] = {
        {"two attributes", "0|INSERT|8|0|66|1|2|MARK|10|0|20|0|30|0|" + attrib + "|0|SEQEND|5|7F|8|0",
         "0|INSERT|8|0|66|     1|2|MARK|" + o + "|" + attrib + "|0|SEQEND|5|7F|8|0"},
        {"no attributes", "0|INSERT|8|0|2|MARK|10|0|20|0|30|0", "0|INSERT|8|0|2|MARK|" + o},
        {"every field",
         "0|INSERT|8|0|2|MARK|10|0|20|0|30|0|41|2|42|2|43|1|50|15|70|2|71|3|44|1.5|45|2.5|"
         "210|0|220|0|230|-1|1001|APP",
         "0|INSERT|8|0|2|MARK|" + o +
             "|41|2.00000000|42|2.00000000|43|1.00000000|50|15.00000000|70|     2|"
             "71|     3|44|1.50000000|45|2.50000000|1001|APP|210|0.00000000|220|0.00000000|"
             "230|-1.00000000"},
    };
    for (const Case& c : cases) {
        std::string messages;
        EXPECT_EQ(FirstDifference(RewrittenEntities(c.input, &messages), Lines(c.output)), "") << c.name;
        // No case defines a block MARK, so the one INSERT in it gives exactly one line. The read
        // goes on regardless, and the rewrite above still carries the name.
        EXPECT_EQ(messages, "BLOCK MARK not found!\n") << c.name;
    }
    DxfModel model;
    ASSERT_EQ(ReadModel(model, EntitiesDxf("0|INSERT|66|1|2|MARK|" + attrib + "|0|SEQEND")), 1);
    auto* insert = static_cast<DxfInsertEntity*>(Entities(model)->GetEntity(0));
    ASSERT_EQ(insert->GetAttributeCount(), 2);
    DxfValue value;
    // Index 1 is the second ATTRIB, and its group 1 holds the text. An index past the end or below
    // zero gives null, as the last two checks show.
    ASSERT_EQ(insert->GetAttribute(1)->GetRecord(1, value), 1);
    EXPECT_STREQ(value.string, "K-7");
    EXPECT_EQ(insert->GetAttribute(2), nullptr);
    EXPECT_EQ(insert->GetAttribute(-1), nullptr);
}

TEST(DxfInsertEntity, binds_its_block_by_name_before_or_after_the_block) {
    DxfModel model;
    testing::internal::CaptureStderr();
    // The block MARK holds an INSERT of itself, read while the block is still open, so the name
    // has to bind although the block is not complete. NONE is named once inside the block and
    // twice in ENTITIES, which makes the three messages expected below.
    ASSERT_EQ(ReadModel(model, BlocksDxf("0|BLOCK|8|0|2|MARK|70|0|10|0|20|0|30|0|0|LINE|8|0|0|INSERT|2|MARK|"
                                         "0|INSERT|2|NONE|0|ENDBLK|8|0",
                                         "0|INSERT|2|MARK|0|INSERT|2|NONE|0|INSERT|2|NONE")),
              1);
    // A name no block has is reported once per INSERT, and the INSERT keeps its name.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "BLOCK NONE not found!\nBLOCK NONE not found!\nBLOCK NONE not found!\n");
    auto* block =
        static_cast<DxfBlockEntity*>(static_cast<DxfBlocksSection*>(model.FindSection("BLOCKS"))->GetBlock(0));
    EXPECT_EQ(model.FindBlock("MARK"), block);
    EXPECT_EQ(block->GetEntityCount(), 3);
    auto* inner = static_cast<DxfInsertEntity*>(block->GetEntity(1));
    // The block is reachable from its own contents here. Code that follows GetBlock into a block's
    // entities comes back to where it started, so it needs a limit of its own.
    EXPECT_EQ(inner->GetBlock(), block);
    auto* outer = static_cast<DxfInsertEntity*>(Entities(model)->GetEntity(0));
    EXPECT_EQ(outer->GetBlock(), block);
    // Both sides are character pointers, so this compares addresses and not text.
    EXPECT_EQ(outer->GetBlockName(), block->GetName()); // one interned name
    auto* missing = static_cast<DxfInsertEntity*>(Entities(model)->GetEntity(1));
    EXPECT_EQ(missing->GetBlock(), nullptr);
    EXPECT_STREQ(missing->GetBlockName(), "NONE");
    // Written back: the block with its own ENDBLK, the entities in order.
    EXPECT_NE(Groups(WriteModel(model))
                  .find("2 MARK\n70      0\n10 0.00000000\n20 0.00000000\n30 0.00000000\n"
                        "0 LINE\n8 0\n"),
              std::string::npos);
}

TEST(DxfBlockEntity, broken_and_endless_sequences_fail_the_read) {
    struct Case {
        std::string text;
        const char* messages;
    };
    // None of these 40 blocks has an ENDBLK, so each one opens inside the one before. Every piece
    // ends with its own bar, which is why the text joined after it starts without one.
    std::string nested;
    for (int i = 0; i < 40; ++i)
        nested += "0|BLOCK|2|B" + std::to_string(i) + "|";
    // The first case ends the section while the block is open. The second runs out of text inside
    // the LINE, so the entity reports first and the enclosing block after it. The third puts an
    // entity straight into BLOCKS, where a BLOCK is expected.
    const Case cases[] = {
        {Dxf("0|SECTION|2|BLOCKS|0|BLOCK|2|OPEN|0|LINE|8|0|0|ENDSEC|0|EOF"), "error reading block: OPEN.\n"},
        {Dxf("0|SECTION|2|BLOCKS|0|BLOCK|2|OPEN|0|LINE"), "error reading entity: LINE.\nerror reading block: OPEN.\n"},
        {Dxf("0|SECTION|2|BLOCKS|0|LINE|0|ENDSEC|0|EOF"), "Unexpected string.\n"},
    };
    for (const Case& c : cases) {
        DxfModel model;
        testing::internal::CaptureStderr();
        EXPECT_EQ(ReadModel(model, c.text), 0);
        std::string messages = testing::internal::GetCapturedStderr();
        // The comparison covers the tail of the output, so lines printed earlier do not matter,
        // but the expected lines must be the last ones.
        EXPECT_EQ(messages.substr(messages.size() - std::string(c.messages).size()), c.messages) << messages;
    }
    // Blocks nested without end stop at a small depth instead of recursing through the stack.
    DxfModel deep;
    testing::internal::CaptureStderr();
    EXPECT_EQ(ReadModel(deep, Dxf("0|SECTION|2|BLOCKS|" + nested + "0|ENDSEC|0|EOF")), 0);
    std::string messages = testing::internal::GetCapturedStderr();
    // Position 0 means that the depth message is printed before the enclosing blocks report their
    // own failure.
    EXPECT_EQ(messages.find("entities nested too deeply: BLOCK\n"), 0u) << messages;
    EXPECT_EQ(deep.FindBlock("B0"), nullptr); // the failed blocks leave no dangling name behind
}

TEST(DxfPolylineEntity, vertices_are_sorted_into_three_lists) {
    // The vertex is already in the written form, so it serves as input and as expected output.
    const std::string vertex = "0|VERTEX|8|0|70|     0|10|1.00000000|20|2.00000000|30|0.00000000";
    std::string plain = "0|POLYLINE|8|0|66|1|70|0|" + vertex + "|" + vertex + "|" + vertex + "|0|SEQEND|8|0";
    EXPECT_EQ(FirstDifference(RewrittenEntities(plain),
                              Lines("0|POLYLINE|8|0|66|     1|" + std::string(kOrigin) + "|70|     0|" + vertex + "|" +
                                    vertex + "|" + vertex + "|0|SEQEND|8|0")),
              "");
    // A polyface mesh writes the counts it holds, whatever the file said.
    std::string polyface = "0|POLYLINE|66|1|70|64|71|99|72|99";
    // The flags in group 70 pick the list: 192 gives a coordinate vertex, 128 alone a face, and 16
    // a frame vertex, as the three counts below confirm.
    for (int i = 0; i < 8; ++i)
        polyface += "|0|VERTEX|70|192|10|" + std::to_string(i) + "|20|0|30|0";
    for (int i = 0; i < 6; ++i)
        polyface += "|0|VERTEX|70|128|71|1|72|2|73|-3|74|4";
    polyface += "|0|VERTEX|70|16|10|9|20|9|30|9|0|SEQEND";
    DxfModel model;
    ASSERT_EQ(ReadModel(model, EntitiesDxf(polyface)), 1);
    auto* mesh = static_cast<DxfPolylineEntity*>(Entities(model)->GetEntity(0));
    EXPECT_EQ(mesh->GetCoordVertexCount(), 8);
    EXPECT_EQ(mesh->GetFaceCount(), 6);
    EXPECT_EQ(mesh->GetFrameVertexCount(), 1);
    std::string groups = EntityGroups(*mesh);
    // The two counts of 99 come out as 8 and 6, the sizes of the lists. The frame vertex was last
    // in the input but is written first.
    EXPECT_NE(groups.find("70     64\n71      8\n72      6\n0 VERTEX\n8 0\n70     16\n"), std::string::npos) << groups;
    EXPECT_NE(groups.find("71      1\n72      2\n73     -3\n74      4\n"), std::string::npos);
    // Without 66 no vertices are read: they become entities of the section.
    DxfModel loose;
    ASSERT_EQ(ReadModel(loose, EntitiesDxf("0|POLYLINE|70|0|0|VERTEX|10|1|0|SEQEND")), 1);
    // The three entities are the POLYLINE, the VERTEX and the SEQEND.
    EXPECT_EQ(Entities(loose)->GetEntityCount(), 3);
    EXPECT_EQ(Entities(loose)->GetEntity(1)->TypeId(), kDxfVertexEntityType);
}

TEST(DxfPolylineEntity, a_rewrite_reads_again_as_the_entities_it_was_read_as) {
    // Group 66 and the SEQEND go together: a polyline read without vertices writes neither, one read
    // with an empty sequence writes both, so the rewrite holds no stray SEQEND of its own.
    struct Case {
        const char* groups;
        // The number of entities in the section after the read. In the last case the VERTEX and
        // SEQEND belong to the POLYLINE, so with the POINT it is 2.
        int entities;
    } cases[] = {
        {"0|POLYLINE|70|0|0|VERTEX|10|1|0|SEQEND", 3},
        {"0|POLYLINE|70|0", 1},
        {"0|POLYLINE|66|1|70|0|0|SEQEND", 1},
        {"0|POLYLINE|66|1|70|0|0|VERTEX|10|1|0|SEQEND|0|POINT|10|1", 2},
    };
    for (const Case& c : cases) {
        DxfModel read;
        ASSERT_EQ(ReadModel(read, EntitiesDxf(c.groups)), 1) << c.groups;
        EXPECT_EQ(Entities(read)->GetEntityCount(), c.entities) << c.groups;
        const std::string written = WriteModel(read);
        DxfModel again;
        ASSERT_EQ(ReadModel(again, written), 1) << c.groups << "\n" << written;
        EXPECT_EQ(Entities(again)->GetEntityCount(), c.entities) << c.groups << "\n" << written;
        // The first rewrite may differ from the input in format, but a second one must match the
        // first byte for byte.
        EXPECT_EQ(WriteModel(again), written) << c.groups;
    }
}

TEST(DxfPolylineEntity, built_by_hand_it_writes_a_complete_sequence) {
    DxfModel model;
    DxfLayerDef* layer = model.AddLayer("LINES", 2, 0);
    DxfPolylineEntity polyline;
    // The vertices must come from new, because the polyline takes them over and deletes them
    // itself.
    DxfVertexEntity* vertices[2] = {new DxfVertexEntity, new DxfVertexEntity};
    vertices[1]->location = {3, 4, 5};
    polyline.SetCoordVertices(vertices, 2, nullptr);
    polyline.SetLayer(layer);
    EXPECT_EQ(vertices[0]->owner, &polyline);
    // The vertices were attached before SetLayer, so setting the layer has to reach the vertices
    // already held.
    EXPECT_STREQ(vertices[1]->GetLayerName(), "LINES");
    DxfVertexEntity* replacement[1] = {new DxfVertexEntity};
    // Both pointers in the first array dangle after this call and must not be used again.
    polyline.SetCoordVertices(replacement, 1, nullptr); // the old vertices are deleted
    EXPECT_EQ(polyline.GetCoordVertexCount(), 1);
    // The replacement came after SetLayer and therefore stays on layer 0, while the SEQEND takes
    // the polyline's layer. Group 66 is written although nothing here set it.
    EXPECT_EQ(EntityGroups(polyline), Lines("0|POLYLINE|8|LINES|66|     1|" + std::string(kOrigin) +
                                            "|70|     0|0|VERTEX|8|0|70|     0|" + kOrigin + "|0|SEQEND|8|LINES"));
}
