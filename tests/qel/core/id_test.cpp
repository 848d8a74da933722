#include "qel/id.h"

#include <gtest/gtest.h>

#include "qel/text_units.h"
#include "support/qel_fixture.h"

TEST(Hash, MatchesTheKnownValues)
{
    EXPECT_EQ(qel_hash_str("abc", 0), 0x8a471608u);
    EXPECT_EQ(qel_hash_str("#root", 0), 0x0d78db3bu);
    EXPECT_EQ(qel_hash_bytes("abc", 3, 0), 0x8a471608u);
    EXPECT_EQ(qel_hash_str(nullptr, 5), qel_hash_str("", 5));
    EXPECT_NE(qel_hash_str("abc", 1), qel_hash_str("abc", 0));
    // With this seed the empty input reaches state 0, which the finaliser keeps at 0: the hash
    // must still not be 0.
    EXPECT_EQ(qel_hash_bytes("", 0, 0x811c9dc5u), 1u);
}

using IdTest = QelTest;

TEST_F(IdTest, LabelRulesDecideWhatIsHashed)
{
    EXPECT_EQ(qel_id(ctx, nullptr), 984178250u);
    EXPECT_EQ(qel_id(ctx, "Save"), qel_hash_str("Save", 0x9e3779b9u));
    EXPECT_EQ(qel_id(ctx, "Open###file"), qel_id(ctx, "Close###file"));
    EXPECT_EQ(qel_id(ctx, "Open###file"), qel_hash_str("###file", 0x9e3779b9u));
    EXPECT_NE(qel_id(ctx, "Open##file"), qel_id(ctx, "Close##file"));
    EXPECT_NE(qel_id(ctx, "Save##top"), qel_id(ctx, "Save##bottom"));
}

// One pass gives what the two label rules give apart: the id and the shown length.
TEST_F(IdTest, ALabelsIdAndShownLengthComeFromOnePass)
{
    for (const char* label : {"Save", "Save##top", "Open###file", "a##b###c", "a###b##c", "##", "###", "x#", "#", ""}) {
        int32_t visible = -1;
        EXPECT_EQ(qel_label_id(ctx, label, &visible), qel_id(ctx, label)) << label;
        EXPECT_EQ(visible, qel_label_visible_len(label)) << label;
    }
    int32_t visible = -1;
    EXPECT_EQ(qel_label_id(ctx, nullptr, &visible), qel_id(ctx, nullptr));
    EXPECT_EQ(visible, 0);
}

TEST_F(IdTest, ScopesSeedTheHash)
{
    uint32_t outside = qel_id(ctx, "Save");
    qel_push_id(ctx, "panel");
    uint32_t panel = qel_id(ctx, "Save");
    EXPECT_NE(panel, outside);
    EXPECT_EQ(ctx->ids.id[0], qel_hash_str("panel", 0x9e3779b9u));
    qel_push_id_int(ctx, 3);
    const uint8_t three[4] = {3, 0, 0, 0};
    EXPECT_EQ(ctx->ids.id[1], qel_hash_bytes(three, 4, ctx->ids.id[0]));
    EXPECT_NE(qel_id(ctx, "Save"), panel);
    qel_pop_id(ctx);
    EXPECT_EQ(qel_id(ctx, "Save"), panel);
    qel_pop_id(ctx);
    EXPECT_EQ(qel_id(ctx, "Save"), outside);
    qel_pop_id(ctx);  // empty: nothing happens
    EXPECT_EQ(ctx->ids.depth.depth, 0);
    EXPECT_EQ(qel_id(ctx, "Save"), outside);
}

TEST_F(IdTest, PushesPastTheDepthAreCountedAndUndoneFirst)
{
    for (int i = 0; i < 64; i++) qel_push_id_int(ctx, i);
    uint32_t deepest = qel_id(ctx, "x");
    for (int i = 0; i < 3; i++) qel_push_id(ctx, "too deep");
    EXPECT_EQ(ctx->ids.depth.depth, 64);
    EXPECT_EQ(qel_id(ctx, "x"), deepest);
    // The three matching pops leave the 64th level in place; the next one removes it.
    for (int i = 0; i < 3; i++) qel_pop_id(ctx);
    EXPECT_EQ(qel_id(ctx, "x"), deepest);
    qel_pop_id(ctx);
    EXPECT_EQ(ctx->ids.depth.depth, 63);
    EXPECT_NE(qel_id(ctx, "x"), deepest);
}

TEST_F(IdTest, PushingAScopeRestartsItsAutomaticCounter)
{
    ctx->ids.auto_counter[1] = 5;
    ctx->ids.auto_counter[63] = 5;
    qel_push_id(ctx, "a");
    EXPECT_EQ(ctx->ids.auto_counter[1], 0u);
    for (int i = 1; i < 64; i++) qel_push_id_int(ctx, i);
    EXPECT_EQ(ctx->ids.auto_counter[63], 0u);  // levels 63 and 64 share the last counter
}
