// The bar list: rows that stand at their places while their bars grow, glide when the order
// changes, keep apart when items share a label, slide away beyond the row limit, the hit band of
// each row, and clicks by the caller's index.
#include <gtest/gtest.h>

#include <vector>

#include "chart_rig.h"
#include "qel/qel.h"
#include "support/widget_rig.h"

// A bar list over three teas; clicked keeps the last non-negative index qel_bar_list returned, and
// shown keeps the list out of the first frames.
struct bar_list_scene {
    widget_rig rig;
    std::vector<qel_chart_item> items = {{"Sencha", 10, 0}, {"Assam", 40, 0}, {"Chai", 20, 0}};
    qel_bar_list_options options = {};
    int32_t clicked = -1;
    bool shown = false;
    // The rig's fourth argument is the negation of motion, so a scene built with true runs its
    // animations.
    explicit bar_list_scene(bool motion = false) : rig(400, 300, QEL_THEME_LIGHT, !motion)
    {
        rig.h.ui = [this](qel_context* ctx) {
            if (!shown) return;
            int32_t c = qel_bar_list(ctx, "ranks", items.data(), (int32_t)items.size(), &options);
            if (c >= 0) clicked = c;
        };
        rig.h.run(2);  // the core's springs jump on a context's first frame
        // The list first appears on the third frame, so its rows and bars start animating from
        // there.
        shown = true;
        rig.h.run();
    }
    uint32_t id() { return qel_id(rig.h.ctx, "ranks"); }
    const qel_bar_list_payload* payload()
    {
        // The node with the list's id carries the rows to draw in draw_user.
        return (const qel_bar_list_payload*)node_with_id(rig.h.ctx, id())->draw_user;
    }
    const qel_bar_list_row* row(const char* label)
    {
        // A linear search by label; it returns the first matching row, or null once a row has left
        // the list.
        for (int32_t i = 0; i < payload()->count; i++)
            if (std::string(payload()->rows[i].label) == label) return &payload()->rows[i];
        return nullptr;
    }
};

TEST(BarList, BarsGrowWhileRowsStandAtTheirPlacesThenGlideOnReorder)
{
    bar_list_scene s(true);
    // Assam's 40 is the largest value, so it stands in the top row at once while its bar is still
    // growing; rows are 40 units apart.
    EXPECT_EQ(s.row("Assam")->y, 0);
    EXPECT_EQ(s.row("Chai")->y, 40);
    EXPECT_GT(s.row("Assam")->fraction, 0);
    EXPECT_LT(s.row("Assam")->fraction, 0.9f) << "growing";
    s.rig.h.run(120);
    EXPECT_NEAR(s.row("Assam")->fraction, 1, 0.01f);
    // Fractions are taken against the largest value: Sencha's 10 of Assam's 40 is 0.25.
    EXPECT_NEAR(s.row("Sencha")->fraction, 0.25f, 0.01f);
    s.items[0].value = 80;  // Sencha to the top
    // Sencha moves from the third row at y 80 toward y 0, so after three frames it sits between.
    s.rig.h.run(3);
    EXPECT_GT(s.row("Sencha")->y, 0);
    EXPECT_LT(s.row("Sencha")->y, 80) << "gliding up";
    s.rig.h.run(120);
    EXPECT_NEAR(s.row("Sencha")->y, 0, 0.01f);
    EXPECT_NEAR(s.row("Assam")->y, 40, 0.01f);
}

// Items that share a label are told apart by their turn among them, however many share it.
TEST(BarList, ItemsSharingALabelSettleOnRowsOfTheirOwnAndTheListFallsIdle)
{
    const struct {
        const char* name;
        std::vector<qel_chart_item> items;
    } cases[] = {
        {"two of three", {{"Green tea", 30, 0}, {"Sencha", 20, 0}, {"Green tea", 10, 0}}},
        {"all three", {{"Green tea", 30, 0}, {"Green tea", 20, 0}, {"Green tea", 10, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bar_list_scene s(true);
        // The items are swapped in after the scene has shown its three teas.
        s.items = c.items;
        s.rig.h.run(120);
        ASSERT_EQ(s.payload()->count, 3);
        for (int32_t k = 0; k < 3; k++) {
            // Values 30, 20 and 10 give rows at 0, 40 and 80 with fractions 1, 2/3 and 1/3 of the
            // largest.
            EXPECT_NEAR(s.payload()->rows[k].y, 40.0f * (float)k, 0.01f) << k;
            EXPECT_NEAR(s.payload()->rows[k].fraction, (3.0f - (float)k) / 3, 0.01f) << k;
        }
        EXPECT_FALSE(qel_needs_redraw(s.rig.h.ctx)) << "every row at rest";
        // rows[0] is the top slot, which the moved item takes; after three frames it is still
        // below y 40.
        s.items[2].value = 40;  // the last Green tea to the top, gliding past the others
        s.rig.h.run(3);
        EXPECT_GT(s.payload()->rows[0].y, 40) << "on its way up from the bottom row";
        s.rig.h.run(120);
        EXPECT_NEAR(s.payload()->rows[0].y, 0, 0.01f);
        EXPECT_NEAR(s.payload()->rows[1].y, 40, 0.01f);
        EXPECT_NEAR(s.payload()->rows[2].y, 80, 0.01f);
        EXPECT_FALSE(qel_needs_redraw(s.rig.h.ctx)) << "at rest again";
    }
}

TEST(BarList, RowsBeyondTheLimitSlideDownAndGo)
{
    bar_list_scene s(true);
    s.items.push_back({"Rooibos", 5, 0});
    s.items.push_back({"Mate", 3, 0});
    s.rig.h.run(120);
    // Five items settle first, then the limit of 3 leaves Rooibos and Mate beyond it.
    s.options.max_rows = 3;
    s.rig.h.run();
    // One frame later the list's rect is already 114 high while Mate is still in the payload.
    EXPECT_EQ(s.rig.h.rect(s.id()).h, 114);
    ASSERT_NE(s.row("Mate"), nullptr) << "still sliding";
    s.rig.h.run(120);
    EXPECT_EQ(s.row("Mate"), nullptr);
    EXPECT_EQ(s.payload()->count, 3);
}

TEST(BarList, EachRowsBandReachesHalfTheGapAndAClickGivesTheCallersIndex)
{
    bar_list_scene s;
    s.rig.h.run();
    qel_rect r = s.rig.h.rect(s.id());
    // With rows 40 apart the band of row 0 ends between 36.5 and 37.5; clicks return the caller's
    // index, so Assam gives 1 and Chai 2.
    s.rig.h.click(r.x + 50, r.y + 36.5f);
    EXPECT_EQ(s.clicked, 1) << "row 0 is Assam";
    s.rig.h.click(r.x + 50, r.y + 37.5f);
    EXPECT_EQ(s.clicked, 2) << "row 1 is Chai";
    // With keep_order set, the top row is Sencha, the caller's index 0.
    s.options.keep_order = 1;
    s.rig.h.run();
    s.rig.h.click(r.x + 50, r.y + 5);
    EXPECT_EQ(s.clicked, 0);
}

TEST(BarList, ZeroValuesShowTheShortestBar)
{
    bar_list_scene s;
    s.items = {{"a", 0, 0}, {"b", -2, 0}};
    s.rig.h.run(2);
    // Bars are found by their fill: series colour 0 at alpha 0.16.
    qel_color c = qel_color_alpha(qel_chart_series_color(s.rig.h.ctx, 0), 0.16f);
    auto bars = boxes_filled(s.rig.h.draw_data(), c);
    ASSERT_EQ(bars.size(), 2u);
    // The zero and the negative value each draw a 4-unit bar.
    EXPECT_EQ(bars[0].w, 4);
    EXPECT_EQ(bars[1].w, 4);
}
