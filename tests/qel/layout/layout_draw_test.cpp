/*
 * Tests the layout and draw pass by building a frame through a qel_headless context's ui callback,
 * running it, then checking the vertices in draw_data and the hit rectangles the frame recorded.
 * The small helpers add fixed-size filled boxes and locate the first vertex of a fill. Vertex
 * indices stand for painting order, since vertices are scanned in the order they were emitted. The
 * cases cover opacity over a subtree, the clipping and layering of hit rectangles, culling,
 * painting order, text alignment, wrapped text held to a line count with an ellipsis, transforms
 * and clipped scroll rectangles, and a text size that is not a number.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "core/core.h"
#include "qel/scroll_container.h"
#include "qel_headless.h"

static const qel_color RED = 0xFF0000FF, BLUE = 0xFFFF0000, GREEN = 0xFF00FF00, GREY = 0xFF808080;

// A box node of the given size and fill.
static int32_t box(qel_context* ctx, uint32_t id, float w, float h, qel_color fill)
{
    // fixed(w) and fixed(h) give the box a set size; the index is returned so callers can change
    // flags and callbacks.
    int32_t i = qel_node_sized(ctx, id, fixed(w), fixed(h));
    qel_node_at(ctx, i)->fill = fill;
    return i;
}

// Index of the first vertex filled with the colour, -1 when none.
static int64_t first_with_fill(const qel_draw_data& d, qel_color fill)
{
    // Vertices are scanned in emission order, so the returned index stands for painting order.
    for (uint32_t i = 0; i < d.vertex_count; i++)
        if (d.vertices[i].fill == fill) return i;
    return -1;
}

static std::vector<qel_hit_rect> hits(qel_context* ctx)
{
    // Reads the hit list in the context directly and copies it.
    const qel_hit_list& l = ctx->interaction.hits;
    return std::vector<qel_hit_rect>(l.rects, l.rects + l.count);
}

TEST(LayoutDraw, OpacityFadesTheWholeSubtree)
{
    // 0.9995 sits above the 0.999 threshold below and is drawn as fully opaque.
    for (float opacity : {0.5f, 0.9995f}) {
        qel_headless h;
        int32_t depth_inside = 0;
        h.ui = [&](qel_context* ctx) {
            qel_style s = {};
            s.opacity = opacity;
            s.fill = GREY;
            qel_column_begin(ctx, &s);
            box(ctx, 1, 50, 50, RED);
            // A transparent box whose draw callback records the transform stack depth at the time
            // it is drawn.
            qel_node_at(ctx, box(ctx, 2, 50, 50, 0))->draw = [](qel_context* c, const qel_node*, void* user) {
                *(int32_t*)user = c->draw.transform_depth.depth;
            };
            // draw_user is set on the node at last_opened, and the callback writes through that
            // pointer.
            qel_node_at(ctx, ctx->tree.last_opened)->draw_user = &depth_inside;
            qel_container_end(ctx);
        };
        h.run();
        const qel_draw_data& d = h.draw_data();
        ASSERT_GT(d.vertex_count, 0u);
        uint32_t want = opacity < 0.999f ? 128 : 255;
        // Every vertex, the column's fill included, carries the faded alpha: 0.5 gives 128.
        for (uint32_t i = 0; i < d.vertex_count; i++) EXPECT_EQ(d.vertices[i].fill >> 24, want);
        // A faded subtree is drawn one level deeper in the transform stack than an opaque one.
        EXPECT_EQ(depth_inside, opacity < 0.999f ? 2 : 1);
    }
}

TEST(LayoutDraw, HitRectanglesAreClippedAndLayered)
{
    qel_headless h;
    h.ui = [](qel_context* ctx) {
        qel_style clip = {};
        clip.width = fixed(100);
        clip.height = fixed(100);
        clip.clip = 1;
        qel_column_begin(ctx, &clip);
        // Interactive and 150 wide inside a 100 wide clip, so its hit rectangle is cut to 100.
        qel_node_mark_interactive(ctx, box(ctx, 1, 150, 40, 0), 0);
        // Blocking and not marked interactive, yet it still gets a hit rectangle, and that one is
        // not cut.
        qel_node_at(ctx, box(ctx, 2, 150, 40, 0))->flags |= QEL_NODE_BLOCKING;
        box(ctx, 3, 10, 10, RED);  // draws, but takes no hit rectangle
        qel_container_end(ctx);
        // An overlay with layer 77 and z 1001; its hit rectangle carries that layer.
        qel_overlay_begin(ctx, 77, 1001, 0, QEL_PLACE_AT, 0);
        qel_node_at(ctx, ctx->tree.last_opened)->x = 300;
        qel_node_mark_interactive(ctx, box(ctx, 4, 20, 20, 0), QEL_INTERACT_FOCUSABLE);
        qel_overlay_end(ctx);
    };
    h.run();
    std::vector<qel_hit_rect> r = hits(h.ctx);
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0].id, 1u);
    EXPECT_EQ(r[0].w, 100);  // cut to the clipping parent
    EXPECT_EQ(r[0].flags, (uint32_t)QEL_NODE_INTERACTIVE);
    EXPECT_EQ(r[1].id, 2u);
    EXPECT_EQ(r[1].w, 150);  // blocking: the whole rectangle
    EXPECT_EQ(r[2].id, 4u);
    EXPECT_EQ(r[2].layer, 77u);
    EXPECT_EQ(r[2].flags, (uint32_t)(QEL_NODE_INTERACTIVE | QEL_NODE_FOCUSABLE));
    // Sequence numbers count from 1 in the order the rectangles were added.
    for (size_t i = 0; i < r.size(); i++) EXPECT_EQ(r[i].sequence, i + 1);
    EXPECT_EQ(r[0].layer, 0u);
}

TEST(LayoutDraw, OutsideTheClipNothingIsDrawnExceptUnderEmptyContainers)
{
    qel_headless h;
    h.ui = [](qel_context* ctx) {
        // A floating box at x 900, which the test expects to be culled.
        qel_node* off = qel_node_at(ctx, qel_node_floating(ctx, 1, 900, 0, 50, 50));
        off->fill = RED;
        qel_style empty = {};
        empty.width = fixed(0);
        qel_column_begin(ctx, &empty);
        // A child that overflows a zero-wide container is still drawn.
        box(ctx, 2, 50, 50, BLUE);  // overflows its zero-wide parent
        qel_container_end(ctx);
    };
    h.run();
    EXPECT_EQ(first_with_fill(h.draw_data(), RED), -1);
    EXPECT_GE(first_with_fill(h.draw_data(), BLUE), 0);
}

TEST(LayoutDraw, PaintingOrder)
{
    qel_headless h;
    std::vector<int> calls;
    h.ui = [&](qel_context* ctx) {
        qel_style s = {};
        s.fill = GREY;
        s.border = GREEN;
        s.border_width = 2;
        s.clip = 1;
        // Elevation gives the container a shadow, drawn before its fill.
        s.elevation = 1;
        s.width = fixed(200);
        s.height = fixed(200);
        qel_column_begin(ctx, &s);
        qel_node* n = qel_node_at(ctx, ctx->tree.last_opened);
        n->draw = [](qel_context*, const qel_node*, void* user) { ((std::vector<int>*)user)->push_back(1); };
        n->draw_user = &calls;
        // Added first but flagged on top, so red is drawn after the blue sibling.
        qel_node_at(ctx, box(ctx, 1, 50, 50, RED))->flags |= QEL_NODE_ON_TOP;
        qel_node* after = qel_node_at(ctx, box(ctx, 2, 50, 50, BLUE));
        // The DRAW_AFTER node's callback runs after the container's, giving the order 1 then 2.
        after->flags |= QEL_NODE_DRAW_AFTER;
        after->draw = [](qel_context*, const qel_node*, void* user) { ((std::vector<int>*)user)->push_back(2); };
        after->draw_user = &calls;
        qel_container_end(ctx);
        // The overlays are created with z 2000 first and z 1500 second; the lower z is drawn
        // first.
        for (int32_t z : {2000, 1500}) {
            qel_overlay_begin(ctx, 50 + (uint32_t)z, z, 0, QEL_PLACE_CENTER, 0);
            box(ctx, 0, 10, 10, z == 2000 ? 0xFF111111 : 0xFF222222);
            qel_overlay_end(ctx);
        }
    };
    h.run();
    const qel_draw_data& d = h.draw_data();
    int64_t shadow = -1;
    for (uint32_t i = 0; i < d.vertex_count && shadow < 0; i++)
        if (d.vertices[i].kind == (float)QEL_SHAPE_SHADOW) shadow = i;
    int64_t fill = first_with_fill(d, GREY), red = first_with_fill(d, RED), blue = first_with_fill(d, BLUE);
    int64_t border = -1;
    // The loop keeps the last vertex with the green border.
    for (uint32_t i = 0; i < d.vertex_count; i++)
        if (d.vertices[i].border == GREEN) border = i;
    ASSERT_GE(shadow, 0);
    EXPECT_LT(shadow, fill);
    EXPECT_LT(fill, blue);   // the container's fill under its children
    EXPECT_LT(blue, red);    // the on-top child after its sibling
    EXPECT_LT(red, border);  // a clipping container's border over its children
    // The border vertex has a fill alpha of zero, so it paints only the border.
    EXPECT_EQ(d.vertices[border].fill >> 24, 0u);
    EXPECT_LT(first_with_fill(d, 0xFF222222), first_with_fill(d, 0xFF111111));  // by z, not creation
    EXPECT_EQ(calls, (std::vector<int>{1, 2}));
}

TEST(LayoutDraw, TextIsAlignedInItsNode)
{
    const struct {
        uint8_t content_align, direction_mode;
        bool at_right;
    } cases[] = {{0, 1, false}, {0, 2, true}, {2, 1, true}, {3, 2, false}, {4, 2, false}, {4, 1, true}};
    for (const auto& c : cases) {
        qel_headless h;
        h.ui = [&](qel_context* ctx) {
            qel_style s = {};
            s.width = fixed(400);
            s.direction_mode = c.direction_mode;
            qel_column_begin(ctx, &s);
            qel_node* t = qel_node_at(ctx, qel_node_text(ctx, "Tea", -1, QEL_FONT_BODY, 14, RED, false));
            t->content_align = c.content_align;
            qel_container_end(ctx);
        };
        h.run();
        const qel_draw_data& d = h.draw_data();
        ASSERT_GT(d.vertex_count, 0u);
        float left = 1e9f, right = 0;
        for (uint32_t i = 0; i < d.vertex_count; i++) {
            // The text draws only glyph vertices, so the extremes are those of its glyphs.
            EXPECT_EQ(d.vertices[i].kind, (float)QEL_SHAPE_GLYPH);
            left = std::min(left, d.vertices[i].pos[0]);
            right = std::max(right, d.vertices[i].pos[0]);
        }
        // In a 400 wide column, right-aligned glyphs end past 380 and left-aligned ones begin
        // before 20.
        EXPECT_EQ(right > 380, c.at_right) << (int)c.content_align << " " << (int)c.direction_mode;
        EXPECT_EQ(left < 20, !c.at_right);
    }
}

// The text wrapped in a column 200 wide, kept to its most lines (0: all) and aligned; its node
// after one frame.
static const qel_node* wrapped_text(qel_headless& h, const std::string& text, int32_t most, uint8_t align = 0)
{
    int32_t index = -1;
    h.ui = [&](qel_context* ctx) {
        qel_style s = {};
        s.width = fixed(200);
        qel_column_begin(ctx, &s);
        index = qel_node_text(ctx, text.c_str(), -1, QEL_FONT_BODY, 14, RED, true);
        qel_node_at(ctx, index)->max_lines = most;
        qel_node_at(ctx, index)->content_align = align;
        qel_container_end(ctx);
    };
    h.run();
    h.ui = nullptr;  // it holds this call's locals
    // A pointer into the context's nodes, read right after the frame that built them.
    return qel_node_at(h.ctx, index);
}

// The edge of a text's most lines: a text of exactly that many is whole, every word drawn and no
// ellipsis; one line fewer cuts it.
TEST(LayoutDraw, AWrappedTextOfExactlyItsMostLinesIsWhole)
{
    const std::string text = "A reason the header gives beside its buttons, long enough to wrap into a few lines of it";
    qel_headless unlimited;
    // The line count with no limit; at least 3 lines are needed so that own - 1 still wraps.
    const int32_t own = wrapped_text(unlimited, text, 0)->line_count;
    ASSERT_GE(own, 3);
    for (int32_t most : {own, own - 1}) {
        SCOPED_TRACE(most);
        qel_headless h;
        const qel_node* n = wrapped_text(h, text, most);
        const bool cut = most < own;
        EXPECT_EQ((n->flags & QEL_NODE_TEXT_CUT) != 0, cut);
        EXPECT_EQ(n->line_count, most);
        EXPECT_EQ(n->lines[n->line_count - 1].end == (int32_t)text.size(), !cut) << "every word of the last line";
        // A cut text draws one extra glyph, the ellipsis.
        int32_t glyphs = cut ? 1 : 0;
        for (int32_t i = 0; i < n->line_count; i++)
            for (int32_t b = n->lines[i].start; b < n->lines[i].end; b++) glyphs += text[(size_t)b] != ' ';
        // Four vertices per glyph.
        EXPECT_EQ(h.draw_data().vertex_count, (uint32_t)glyphs * 4);
    }
}

// A wrapped text past its most lines keeps them, the last ending where a word ends with an
// ellipsis, every glyph within its node; one within them is drawn as it is.
TEST(LayoutDraw, WrappedTextKeepsItsMostLinesEndingWithAnEllipsis)
{
    const std::string text = "Row 2 of 30 cannot print: the barcode cell in column Barcode is empty, and the "
                             "rows after it are counted";
    const struct {
        int32_t most;
        uint8_t content_align;
        bool cut;
    } cases[] = {{2, 0, true}, {2, 4, true}, {1, 0, true}, {0, 0, false}, {20, 0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.most) + " lines, align " + std::to_string(c.content_align));
        qel_headless h;
        const qel_node* n = wrapped_text(h, text, c.most, c.content_align);
        EXPECT_EQ((n->flags & QEL_NODE_TEXT_CUT) != 0, c.cut);
        if (c.cut) EXPECT_EQ(n->line_count, c.most);
        else EXPECT_GT(n->line_count, 2);
        // Each line is 14 * 1.45 = 20.3 high, so the height follows the line count.
        EXPECT_FLOAT_EQ(n->rect.h, (float)n->line_count * 14 * 1.45f);
        int32_t glyphs = c.cut ? 1 : 0;  // the ellipsis
        for (int32_t i = 0; i < n->line_count; i++)
            for (int32_t b = n->lines[i].start; b < n->lines[i].end; b++) glyphs += text[(size_t)b] != ' ';
        // The lines before the last are the text's own; the last is as wide as what it draws.
        std::vector<qel_text_line> whole(40);
        // The text is wrapped again at the node's width plus 0.5, up to 40 lines, to compare with
        // the lines the node kept.
        qel_text_wrap(h.ctx, QEL_FONT_BODY, 14, text.c_str(), -1, n->rect.w + 0.5f, whole.data(), 40);
        for (int32_t i = 0; i + 1 < n->line_count; i++) {
            EXPECT_EQ(n->lines[i].start, whole[(size_t)i].start) << i;
            EXPECT_EQ(n->lines[i].end, whole[(size_t)i].end) << i;
        }
        const qel_text_line& last = n->lines[n->line_count - 1];
        const float words = qel_text_width(h.ctx, QEL_FONT_BODY, 14, text.c_str() + last.start, last.end - last.start, 0);
        // The last line's width is its words plus, when cut, the width of the ellipsis.
        EXPECT_FLOAT_EQ(last.width, words + (c.cut ? qel_text_width(h.ctx, QEL_FONT_BODY, 14, QEL_ELLIPSIS, -1, 0) : 0));
        if (c.cut) {
            // The character just past the last line is a space, so no word is split.
            EXPECT_EQ(text[(size_t)last.end], ' ') << "the last line ends where a word ends";
        }
        EXPECT_LE(last.width, n->rect.w + 0.5f);
        const qel_draw_data& d = h.draw_data();
        EXPECT_EQ(d.vertex_count, (uint32_t)glyphs * 4);
        float right = 0, bottom = 0;
        for (uint32_t i = 0; i < d.vertex_count; i++) {
            right = std::max(right, d.vertices[i].pos[0]);
            bottom = std::max(bottom, d.vertices[i].pos[1]);
        }
        EXPECT_LE(right, n->rect.x + n->rect.w + 0.5f);
        EXPECT_LE(bottom, n->rect.y + n->rect.h);
        // With align 4 and a cut, the ellipsis reaches within 2 of the node's right edge.
        if (c.content_align == 4) {
            EXPECT_GT(right, n->rect.x + n->rect.w - 2) << "the ellipsis ends at the end";
        }
    }
}

TEST(LayoutDraw, TransformRectAndClippedScrollRectangles)
{
    qel_headless h(800, 600, 2);
    qel_rect r = {10, 20, 30, 40}, out;
    qel_transform_rect(&out, h.ctx, r);
    EXPECT_EQ(out.x, 10);
    // With this transform, x becomes 2 * 10 - 100 + 5 = -75, y becomes 2 * 20 - 100 = -60, and the
    // width doubles to 60.
    qel_draw_push_transform(h.ctx, 2, 100, 100, 1, 5, 0);
    qel_transform_rect(&out, h.ctx, r);
    EXPECT_FLOAT_EQ(out.x, 2 * 10 - 100 + 5);
    EXPECT_FLOAT_EQ(out.y, 2 * 20 - 100);
    EXPECT_FLOAT_EQ(out.w, 60);
    qel_draw_pop_transform(h.ctx);

    qel_rect clip = {0, 0, 100, 100};
    qel_draw_push_clip(h.ctx, &clip);
    // The rectangle runs from x 50 to 150 inside a clip that ends at 100, so it is cut to 50 wide;
    // its 30 of height fits.
    qel_hit_rect_add_clipped(h.ctx, 9, {50, 50, 100, 30});
    qel_draw_pop_clip(h.ctx);
    const qel_hit_rect& hit = h.ctx->interaction.hits.rects[0];
    EXPECT_EQ(hit.w, 50);
    EXPECT_EQ(hit.h, 30);
    EXPECT_EQ(hit.flags, (uint32_t)(QEL_NODE_SCROLL_X | QEL_NODE_SCROLL_Y));
    // Adding the rectangle leaves a scroll state under id 9: its view is the 100 wide clip, and
    // its content height is far beyond the view's height.
    auto* s = (qel_scroll_state*)qel_state_find(h.ctx, 9, sizeof(qel_scroll_state), false);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->view_w, 100);
    EXPECT_GT(s->content_h, s->view_h + 1000);
}

// A text node whose size is no number is laid out and drawn without a glyph, and hurts nothing.
TEST(LayoutDraw, TextOfNoSizeDrawsNothing)
{
    for (bool wrap : {false, true}) {
        qel_headless h;
        h.ui = [&](qel_context* ctx) {
            qel_column_begin(ctx, nullptr);
            // A NaN font size, tried both without and with wrapping.
            qel_node_text(ctx, "Print 12 labels", -1, QEL_FONT_BODY, std::numeric_limits<float>::quiet_NaN(),
                          0xFFFFFFFF, wrap);
            qel_container_end(ctx);
        };
        // Two frames, so the first frame's layout feeds a second draw, which must still emit no
        // vertex.
        h.run(2);
        EXPECT_EQ(h.draw_data().vertex_count, 0u) << wrap;
    }
}
