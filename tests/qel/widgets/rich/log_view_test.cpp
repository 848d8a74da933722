// The log viewer driven over scripted frames: level toggles with their counts, the text filter and
// its highlights, following the end and letting go of it, rows that stay put while old lines
// leave, keyboard selection, copying and clearing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qel/qel.h"
#include "rich_rig.h"
#include "text/font_state.h"

namespace {

// Hosts a log view over a 64 KiB text buffer and an entry array of entry_capacity slots. Once the
// entries are full, older lines give way to new ones.
struct log_rig : clipboard_rig {
    std::vector<qel_log_entry> entries;
    std::vector<char> text;
    qel_log log = {};
    qel_log_view_opts opts = {};

    log_rig(float width = 700, float height = 400, int32_t entry_capacity = 1000, uint32_t mode = QEL_THEME_LIGHT)
        : clipboard_rig(width, height, mode), entries((size_t)entry_capacity), text(1 << 16)
    {
        qel_log_init(&log, entries.data(), entry_capacity, text.data(), (uint32_t)text.size());
        opts.height = -1;
        rig.h.ui = [this](qel_context* ctx) { qel_log_view(ctx, "log", &log, &opts); };
    }
    uint32_t id(const char* part) { return scoped_id(rig.h.ctx, "log", part); }
    uint32_t list() { return qel_id(rig.h.ctx, "log") ^ 0x11575u; }
    qel_scroll_state* scroll()
    {
        return (qel_scroll_state*)qel_state_get(rig.h.ctx, qel_id(rig.h.ctx, "log") ^ 0x5c2011u, sizeof(qel_scroll_state));
    }
    // Builds the id of one level toggle by hashing its index seeded with the group's scoped id.
    uint32_t toggle(const char* group, int32_t index)
    {
        return qel_hash_bytes(&index, sizeof index, id(group));
    }
    // A click on the row's place in the list (0 = the first match).
    void click_row(int32_t row, uint32_t modifiers = 0)
    {
        qel_rect r = rig.h.rect(list());
        if (modifiers) rig.h.key(QEL_KEY_NONE, true, modifiers);
        rig.h.click(r.x + 200, r.y + 6 + row * 22 + 11);
        if (modifiers) rig.h.key(QEL_KEY_NONE, false, 0);
    }
    // Ctrl+A then Ctrl+C, where QEL_KEY_A + 2 is C.
    std::string copy_all()
    {
        rig.h.tap(QEL_KEY_A, QEL_MOD_CTRL);
        rig.h.tap(QEL_KEY_A + 2, QEL_MOD_CTRL);
        rig.h.run();
        return last_copy();
    }
};

TEST(LogView, LevelTogglesFilterAndNarrowLabelsCarryCounts)
{
    log_rig r(400);
    for (const char* t : {"e1", "e2", "e3"}) qel_log_append(&r.log, QEL_LOG_ERROR, 0, t, -1);
    qel_log_append(&r.log, QEL_LOG_WARN, 0, "w1", -1);
    qel_log_append(&r.log, QEL_LOG_INFO, 0, "i1", -1);
    r.rig.h.run(3);
    // At 400 pixels the level buttons are single letters with counts.
    EXPECT_NE(node_with_text(r.rig.h.ctx, "E 3"), nullptr);
    EXPECT_NE(node_with_text(r.rig.h.ctx, "W 1"), nullptr);
    EXPECT_NE(node_with_text(r.rig.h.ctx, "I"), nullptr) << "info carries no count";
    r.rig.click_on(r.toggle("levels", QEL_LOG_ERROR));
    r.click_row(0);
    // With errors hidden, only the warning and info lines are copied. Each level is padded to five
    // characters and followed by one space, hence "warn  w1".
    EXPECT_EQ(r.copy_all(), "warn  w1\ninfo  i1");

    log_rig wide(700);
    wide.rig.h.run(3);
    EXPECT_NE(node_with_text(wide.rig.h.ctx, "Error"), nullptr);
    EXPECT_NE(node_with_text(wide.rig.h.ctx, "No log lines yet"), nullptr);
}

TEST(LogView, FilterMatchesAnyCaseAndCountsMatches)
{
    log_rig r;
    const char* lines[] = {"an error here", "all fine", "ERROR twice: Error", "terrible"};
    for (const char* t : lines) qel_log_append(&r.log, QEL_LOG_INFO, 0, t, -1);
    r.rig.h.run(2);
    r.rig.click_on(r.id("search"));
    r.rig.h.type("ERR");
    r.rig.h.run(3);
    // Three lines contain "err" in any case. The count is of lines, not occurrences: the third
    // line holds two matches but counts once.
    EXPECT_NE(node_with_text(r.rig.h.ctx, "3 found"), nullptr);
    r.click_row(0);
    EXPECT_EQ(r.copy_all(), "info  an error here\ninfo  ERROR twice: Error\ninfo  terrible");
    r.rig.click_on(r.id("search"));
    r.rig.h.type("zzz");
    r.rig.h.run(3);
    EXPECT_NE(node_with_text(r.rig.h.ctx, "No lines match the filter"), nullptr);
}

// The left edges of the rounded boxes of radius 3 drawn on the band from y0 to y1, in order.
std::vector<float> marks_between(const qel_draw_data& d, float y0, float y1)
{
    std::vector<float> lefts;
    for (uint32_t i = 0; i < d.vertex_count; i++) {
        const qel_vertex& v = d.vertices[i];
        float cx = v.pos[0] - v.local[0], cy = v.pos[1] - v.local[1];
        if (v.kind != (float)QEL_SHAPE_ROUNDED_BOX || v.radii[0] != 3 || cy < y0 || cy > y1) continue;
        if (lefts.empty() || lefts.back() != cx - v.half[0]) lefts.push_back(cx - v.half[0]);
    }
    return lefts;
}

// A one-letter filter over rows of that letter marks every occurrence where the text before it
// ends, found by one walk along the row: the texts before them are not each measured (and kept).
TEST(LogView, EveryOccurrenceIsMarkedAfterTheTextBeforeIt)
{
    log_rig r;
    const std::string row(400, 'a');
    for (int i = 0; i < 8; i++) qel_log_append(&r.log, QEL_LOG_INFO, 0, row.c_str(), -1);
    r.rig.h.run(2);
    r.rig.click_on(r.id("search"));
    r.rig.h.type("A");
    r.rig.h.run(2);
    qel_context* ctx = r.rig.h.ctx;
    // The cache is emptied and refilled by one frame, so kept counts only what that frame
    // measured: far fewer than the 400 prefixes of each row.
    qel_text_cache_clear(ctx);
    r.rig.h.run();
    int32_t kept = ctx->fonts.texts.generations[0].count + ctx->fonts.texts.generations[1].count;
    EXPECT_LT(kept, 100);

    qel_rect list = r.rig.h.rect(r.list());
    std::vector<float> lefts = marks_between(r.rig.h.draw_data(), list.y + 6, list.y + 6 + 22);
    ASSERT_GT(lefts.size(), 20u) << "the marks of the row's letters in view";
    // The message column starts after a 12-pixel inset, the width of "error", and a 14-pixel gap.
    float message_x = list.x + 12 + qel_text_width(ctx, QEL_FONT_MONO, 12, "error", -1, 0) + 14;
    for (size_t k = 0; k < lefts.size(); k++)
        EXPECT_NEAR(lefts[k], message_x + qel_text_width(ctx, QEL_FONT_MONO, 12, row.c_str(), (int32_t)k, 0) - 1, 0.01f)
            << k;
}

TEST(LogView, FollowsTheEndUntilTheWheelGoesUp)
{
    log_rig r;
    for (int i = 0; i < 100; i++) qel_log_printf(&r.log, QEL_LOG_INFO, "line %d", i);
    r.rig.h.run(10);
    qel_scroll_state* s = r.scroll();
    // The end is 100 rows of 22 plus 12 pixels of padding, less the view height.
    float end = 100 * 22 + 12 - s->view_h;
    EXPECT_FLOAT_EQ(s->target_y, end);
    for (int i = 0; i < 50; i++) qel_log_printf(&r.log, QEL_LOG_INFO, "more %d", i);
    r.rig.h.run(10);
    EXPECT_FLOAT_EQ(r.scroll()->target_y, end + 50 * 22) << "new lines keep the last row in view";

    // Moves the pointer over the scroll area so the wheel reaches it; scrolling up lets go of the
    // end.
    r.rig.move_to(qel_id(r.rig.h.ctx, "log") ^ 0x5c2011u);
    r.rig.h.wheel(0, 2);
    r.rig.h.run(10);
    float held = r.scroll()->target_y;
    EXPECT_LT(held, end + 50 * 22);
    for (int i = 0; i < 20; i++) qel_log_printf(&r.log, QEL_LOG_INFO, "later %d", i);
    r.rig.h.run(10);
    EXPECT_FLOAT_EQ(r.scroll()->target_y, held) << "not following, the view stays";

    for (int i = 0; i < 12; i++) {
        r.rig.h.wheel(0, -3);
        r.rig.h.run(10);
    }
    qel_log_printf(&r.log, QEL_LOG_INFO, "last");
    r.rig.h.run(10);
    // 100 + 50 + 20 + 1 = 171 lines; wheeling back down to the bottom made the view follow again.
    EXPECT_FLOAT_EQ(r.scroll()->target_y, 171 * 22 + 12 - r.scroll()->view_h) << "following again at the bottom";
}

TEST(LogView, EvictionsLeaveTheRowsInViewInPlace)
{
    log_rig r(700, 400, 100);
    for (int i = 0; i < 100; i++) qel_log_printf(&r.log, QEL_LOG_INFO, "line %d", i);
    r.rig.h.run(5);
    r.rig.move_to(qel_id(r.rig.h.ctx, "log") ^ 0x5c2011u);
    r.rig.h.wheel(0, 5);
    r.rig.h.run(30);
    float before = r.scroll()->scroll_y;
    // Must exceed the 220 pixels the 10 evicted rows take, so the shifted position stays above
    // zero.
    ASSERT_GT(before, 10 * 22);
    for (int i = 0; i < 10; i++) qel_log_printf(&r.log, QEL_LOG_INFO, "new %d", i);
    r.rig.h.run();
    // Ten of the oldest lines left, and the scroll moved up by their 220 pixels, so the same lines
    // stay under the view.
    EXPECT_FLOAT_EQ(r.scroll()->scroll_y, before - 10 * 22);
}

TEST(LogView, KeysSelectCopyAndClear)
{
    log_rig r;
    r.opts.show_timestamps = 1;
    qel_log_append(&r.log, QEL_LOG_INFO, 3723.004, "one", -1);
    qel_log_append(&r.log, QEL_LOG_WARN, 86400 + 59.9996, "two", -1);
    qel_log_append(&r.log, QEL_LOG_ERROR, -5, "three", -1);
    r.rig.h.run(2);
    r.click_row(0);
    r.rig.h.tap(QEL_KEY_DOWN, QEL_MOD_SHIFT);
    r.rig.h.tap(QEL_KEY_A + 2, QEL_MOD_CTRL);
    r.rig.h.run();
    // 3723.004 s is 01:02:03.004. 86400 + 59.9996 drops the whole day and rounds up to
    // 00:01:00.000.
    EXPECT_EQ(r.last_copy(), "01:02:03.004 info  one\n00:01:00.000 warn  two");
    r.rig.h.tap(QEL_KEY_ESCAPE);
    r.rig.h.tap(QEL_KEY_A + 2, QEL_MOD_CTRL);
    r.rig.h.run();
    // The negative timestamp is shown as 00:00:00.000.
    EXPECT_EQ(r.last_copy(), "01:02:03.004 info  one\n00:01:00.000 warn  two\n00:00:00.000 error three")
        << "without a selection every match is copied";

    // The Clear button's id is the icon string hashed with the scoped id of "Clear log".
    r.rig.click_on(qel_hash_str(QEL_ICON_TRASH_2, r.id("Clear log")));
    r.rig.h.run(2);
    EXPECT_EQ(r.log.count, 0u);
    // Clearing empties count, while total still counts all three lines ever appended.
    EXPECT_EQ(r.log.total, 3u);
    EXPECT_NE(node_with_text(r.rig.h.ctx, "No log lines yet"), nullptr);
}

TEST(LogView, APointerDragSelectsAndEndsWhenNoMatchIsLeft)
{
    log_rig r(700, 400, 4);
    for (const char* t : {"a", "b", "c", "d"}) qel_log_append(&r.log, QEL_LOG_INFO, 0, t, -1);
    r.rig.h.run(2);
    qel_rect list = r.rig.h.rect(r.list());
    r.rig.h.move(list.x + 100, list.y + 6 + 11);
    r.rig.h.button(0, true);
    r.rig.h.run();
    // A drag from the middle of row 0 to the middle of row 2 selects a, b and c.
    r.rig.h.move(list.x + 100, list.y + 6 + 2 * 22 + 11);
    r.rig.h.run();
    r.rig.h.button(0, false);
    r.rig.h.run();
    r.rig.h.tap(QEL_KEY_A + 2, QEL_MOD_CTRL);
    r.rig.h.run();
    EXPECT_EQ(r.last_copy(), "info  a\ninfo  b\ninfo  c");
    // With room for four entries, these appends evict all four selected lines.
    for (const char* t : {"e", "f", "g", "h"}) qel_log_append(&r.log, QEL_LOG_INFO, 0, t, -1);
    r.rig.h.run();
    r.rig.h.tap(QEL_KEY_A + 2, QEL_MOD_CTRL);
    r.rig.h.run();
    EXPECT_EQ(r.last_copy(), "info  e\ninfo  f\ninfo  g\ninfo  h") << "the selection left with its lines";
}

}  // namespace

namespace {

TEST(LogView, LongLinesShowTheirFirstKilobyteAndEmptyListsIgnoreDrags)
{
    log_rig r;
    std::string line(3000, 'x');
    // The three-byte character spans bytes 1022 to 1024, so the view shows only the first 1022
    // bytes rather than split it.
    line.replace(1022, 3, "\xe2\x82\xac");  // a character across byte 1024 is not cut
    qel_log_append(&r.log, QEL_LOG_INFO, 0, line.c_str(), -1);
    r.rig.h.run(3);
    qel_context* ctx = r.rig.h.ctx;
    float message_x = 12 + qel_text_width(ctx, QEL_FONT_MONO, 12, "error", -1, 0) + 14;
    // The shown width is the kept bytes plus the suffix, measured here with six zero digits in the
    // mono font.
    float shown = qel_text_width(ctx, QEL_FONT_MONO, 12, line.c_str(), 1022, 0) +
                  qel_text_width(ctx, QEL_FONT_MONO, 12, "  ... 000000 more bytes", -1, 0);
    // The row's minimum width is the message start, the shown text and a 12-pixel right inset.
    EXPECT_FLOAT_EQ(node_with_id(ctx, r.list())->min_w, message_x + shown + 12);

    r.rig.click_on(r.id("search"));
    r.rig.h.type("nothing like it");
    r.rig.h.run(2);
    qel_rect list = r.rig.h.rect(r.list());
    r.rig.h.move(list.x + 100, list.y + 20);
    r.rig.h.button(0, true);
    r.rig.h.run();
    r.rig.h.move(list.x + 100, list.y + 120);
    r.rig.h.run();
    r.rig.h.button(0, false);
    r.rig.h.tap(QEL_KEY_A + 2, QEL_MOD_CTRL);
    r.rig.h.run();
    // A filter matching nothing leaves no rows, so the drag selects nothing and Ctrl+C writes
    // nothing.
    EXPECT_TRUE(r.clipboard.empty());
}

}  // namespace
