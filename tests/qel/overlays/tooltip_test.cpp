// Tooltips as a user meets them: the rest before one shows, the next item's shown at once and
// gliding over, keycaps for a button's shortcut, and the whole text of a cut line or paragraph.
#include <gtest/gtest.h>

#include <string>

#include "qel/qel.h"
#include "support/widget_rig.h"

static bool tooltip_shown(qel_context* ctx)
{
    return node_with_id(ctx, PART_TOOLTIP_LAYER) != nullptr;
}

struct tooltip_rig {
    widget_rig rig;
    explicit tooltip_rig(bool reduced_motion = true) : rig(400, 200, QEL_THEME_LIGHT, reduced_motion)
    {
        rig.h.step = 1.0f / 64;  // exact in binary, so the delays fall on known frames
        rig.h.ui = [](qel_context* ctx) {
            board_begin(ctx);
            row_begin(ctx, 8);
            qel_button_opts save = {};
            save.tooltip = "Save";
            save.shortcut = "Ctrl S";
            qel_icon_button(ctx, QEL_ICON_ARROW_LEFT, &save);
            qel_button_opts open = {};
            open.tooltip = "Open";
            qel_icon_button(ctx, QEL_ICON_ARROW_RIGHT, &open);
            qel_container_end(ctx);
            qel_container_end(ctx);
        };
        rig.h.run(2);
    }
    qel_context* ctx() { return rig.h.ctx; }
    uint32_t button(const char* tip, const char* glyph) { return qel_hash_str(glyph, qel_id(ctx(), tip)); }
};

TEST(Tooltip, ShowsAfterTheRestDelayWithTheShortcutAsKeycaps)
{
    tooltip_rig t;
    t.rig.move_to(t.button("Save", QEL_ICON_ARROW_LEFT));
    t.rig.h.run(33);  // hovered for 0.5 s
    EXPECT_FALSE(tooltip_shown(t.ctx()));
    t.rig.h.run(4);  // 0.5625 s
    ASSERT_TRUE(tooltip_shown(t.ctx()));
    EXPECT_NE(node_with_text(t.ctx(), "Save"), nullptr);
    EXPECT_NE(node_with_text(t.ctx(), "Ctrl"), nullptr);
    EXPECT_NE(node_with_text(t.ctx(), "S"), nullptr);

    t.rig.h.button(0, true);
    t.rig.h.run(20);
    EXPECT_FALSE(tooltip_shown(t.ctx())) << "a held button hides it";
}

TEST(Tooltip, TheNeighbourShowsAtOnceAndGlidesOver)
{
    tooltip_rig t(false);
    t.rig.move_to(t.button("Save", QEL_ICON_ARROW_LEFT));
    t.rig.h.run(60);
    ASSERT_TRUE(tooltip_shown(t.ctx()));
    t.rig.move_to(t.button("Open", QEL_ICON_ARROW_RIGHT));
    t.rig.h.run(2);
    ASSERT_NE(node_with_text(t.ctx(), "Open"), nullptr);
    const qel_node* panel = node_with_id(t.ctx(), PART_TOOLTIP_LAYER);
    EXPECT_LT(panel->translate_x, -1.0f) << "it starts over the first button, to the left";
    t.rig.h.run(60);
    EXPECT_NEAR(node_with_id(t.ctx(), PART_TOOLTIP_LAYER)->translate_x, 0.0f, 0.5f);
    t.rig.h.move(399, 199);
    t.rig.h.run(30);
    EXPECT_FALSE(tooltip_shown(t.ctx()));
}

// A wrapped text past the lines its height holds shows its whole text, however long; one within
// them, and one given no height (every line of it shows), nothing.
TEST(Tooltip, ATextPastItsLinesShowsItsWholeTextAndAFittingOneNothing)
{
    std::string paragraph;
    for (int i = 1; paragraph.size() < 600; i++) paragraph += "Row " + std::to_string(i) + " cannot print. ";
    const struct {
        std::string text;
        float max_height;
        bool shown;
    } cases[] = {{paragraph, 40, true}, {"Row 1 cannot print.", 40, false}, {paragraph, 0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.text.size()) + " bytes in " + std::to_string((int)c.max_height));
        widget_rig rig(400, 100);
        rig.h.ui = [&c](qel_context* ctx) {
            qel_text_opts o = {};
            o.max_height = c.max_height;
            qel_text_ex(ctx, c.text.c_str(), &o);
        };
        rig.h.run(2);
        rig.h.move(20, 8);
        rig.h.run(60);
        EXPECT_EQ(tooltip_shown(rig.h.ctx), c.shown);
        int32_t whole = 0;
        for (int32_t i = 0; i < inspect_node_count(rig.h.ctx); i++) {
            const qel_node* n = inspect_node(rig.h.ctx, i);
            whole += (n->flags & QEL_NODE_TEXT) && n->text && c.text == n->text;
        }
        EXPECT_EQ(whole, c.shown ? 2 : 1) << "the text, and the tooltip's whole copy of it";
    }
}

// A line is cut as it is drawn: digits in their own widths, or each in the widest digit's with
// tabular digits. A line exactly as wide as it draws shows no tooltip; one a hair narrower does.
TEST(Tooltip, ACutLineShowsItsWholeTextAndAFittingOneNothing)
{
    const struct {
        const char* text;
        uint8_t tabular;
        float room;  // beside the line's own width
        bool shown;
    } cases[] = {
        {"A rather long product name", 0, -100, true},
        {"A rather long product name", 0, 0, false},
        {"1111111111", 0, 0, false},
        {"1111111111", 0, -1, true},
        {"1111111111", 1, 0, false},
        {"1111111111", 1, -1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + (c.tabular ? ", tabular, " : ", ") + std::to_string((int)c.room));
        widget_rig rig(400, 100);
        rig.h.ui = [&c](qel_context* ctx) {
            const qel_theme* t = qel_theme_block_get(ctx);
            qel_text_opts o = {};
            o.single_line = 1;
            o.tabular = c.tabular;
            const float own = qel_text_width(ctx, QEL_FONT_BODY, t->text_body * t->ui_scale, c.text, -1, c.tabular);
            o.width = {QEL_SIZE_FIXED, own + c.room};
            qel_text_ex(ctx, c.text, &o);
        };
        rig.h.run(2);
        rig.h.move(20, 8);
        rig.h.run(60);
        EXPECT_EQ(tooltip_shown(rig.h.ctx), c.shown);
    }
}
