// The gradient editor driven over scripted frames: stops dragged past their neighbours, dragged
// off the bar, added by pressing the bar, recoloured through the Opacity field, and drags that
// hold while the pointer is outside the window.
#include <gtest/gtest.h>

#include <vector>

#include "qel/qel.h"
#include "support/widget_rig.h"

namespace {

// The top byte of each colour is its alpha, as the Opacity test reads it with color >> 24; all
// three colours are opaque.
const qel_color RED = 0xff0000ffu, GREEN = 0xff00ff00u, BLUE = 0xffff0000u;

// Drives one gradient editor in a 560 x 360 rig. stops holds capacity entries, of which the first
// count are live, and last keeps the result of the most recent frame, so a check made after a
// helper sees what that helper's final frame returned.
struct gradient_rig {
    widget_rig rig;
    std::vector<qel_gradient_stop> stops;
    int32_t count;
    // When a test points this at its own int, the editor gets that index through the options and
    // shows that stop. While it is null the option stays unset.
    int32_t* selected = nullptr;
    qel_gradient_editor_result last = {};

    gradient_rig(std::vector<qel_gradient_stop> start, int32_t capacity, int frames = 3)
        : rig(560, 360), stops(start), count((int32_t)start.size())
    {
        // The editor receives stops.size() as its capacity. Entries past count are therefore spare
        // slots for stops it adds, and the vector value-initialises them.
        stops.resize((size_t)capacity);
        // The lambda holds this, so the rig's fields must stay where they were built; a copy would
        // still drive the original. Each frame passes the current count and selected pointer.
        rig.h.ui = [this](qel_context* ctx) {
            qel_gradient_editor_opts o = {};
            o.selected = selected;
            last = qel_gradient_editor(ctx, "gradient", stops.data(), &count, (int32_t)stops.size(), &o);
        };
        // Running frames here lays out the bar and track before any test asks for their rects.
        // With frames at 0 nothing is laid out, and the width test depends on that.
        rig.h.run(frames);
    }
    uint32_t id() { return qel_id(rig.h.ctx, "gradient"); }
    qel_rect bar() { return rig.h.rect(id() ^ PART_GRADIENT_BAR); }
    qel_rect track() { return rig.h.rect(id() ^ PART_GRADIENT_TRACK); }
    // Hashes the 4-byte index with a seed taken from the editor's id, which gives the focusable
    // item of the stop at that index.
    uint32_t stop_item(int32_t index) { return qel_hash_bytes(&index, 4, id() ^ PART_GRADIENT_STOP_SEED); }
    // The point on the track under position t.
    qel_vec2 at(float t) { return {bar().x + t * bar().w, track().y + 14}; }
    // The pointer moves in one frame and the button goes down in the next, so the press lands
    // where the pointer already hovers.
    void press(qel_vec2 p)
    {
        rig.h.move(p.x, p.y);
        rig.h.run();
        rig.h.button(0, true);
        rig.h.run();
    }
    // One frame per move, so each check sees the drag applied exactly once.
    void move(qel_vec2 p)
    {
        rig.h.move(p.x, p.y);
        rig.h.run();
    }
    void release()
    {
        rig.h.button(0, false);
        rig.h.run();
    }
};

}  // namespace

TEST(GradientEditor, ADraggedStopSwapsPastItsNeighboursAndKeepsDragging)
{
    gradient_rig g({{0.1f, RED}, {0.5f, GREEN}, {0.9f, BLUE}}, 8);
    g.press(g.at(0.1f));
    EXPECT_EQ(g.last.selected, 0);
    // 0.7 is past green at 0.5 but short of blue at 0.9, so the array is reordered: red sits at
    // index 1 and the selection follows it.
    g.move(g.at(0.7f));
    EXPECT_EQ(g.stops[1].color, RED);
    EXPECT_NEAR(g.stops[1].pos, 0.7f, 0.005f);
    EXPECT_EQ(g.last.selected, 1);
    g.move(g.at(0.95f));
    EXPECT_EQ(g.stops[2].color, RED) << "the same drag goes on under the new index";
    EXPECT_NEAR(g.stops[2].pos, 0.95f, 0.005f);
    // at(2) lies a whole bar width past the right end, and the position clamps to exactly 1.
    g.move(g.at(2));
    EXPECT_EQ(g.stops[2].pos, 1);
    g.release();
    // Reordering during a drag never drops a stop: green and blue move down to indices 0 and 1,
    // and red is last.
    EXPECT_EQ(g.count, 3);
    EXPECT_EQ(g.stops[0].color, GREEN);
    EXPECT_EQ(g.stops[1].color, BLUE);
}

TEST(GradientEditor, DraggingOffRemovesOnlyWhileThreeStopsRemain)
{
    gradient_rig three({{0, RED}, {0.5f, GREEN}, {1, BLUE}}, 8);
    three.press(three.at(0.5f));
    // 60 px below the track's bottom counts as dragged off.
    three.move({three.at(0.3f).x, three.track().y + three.track().h + 60});
    EXPECT_EQ(three.stops[1].pos, 0.5f) << "dragged off, the stop keeps its place";
    three.release();
    // With three stops, releasing while off the track removes the stop. The selection stays at
    // index 1, which now holds blue.
    EXPECT_EQ(three.count, 2);
    EXPECT_EQ(three.last.removed, 1);
    EXPECT_EQ(three.last.selected, 1);
    EXPECT_EQ(three.stops[1].color, BLUE);

    gradient_rig two({{0, RED}, {1, BLUE}}, 8);
    two.press(two.at(1));
    two.move({two.at(0.6f).x, two.track().y + two.track().h + 60});
    EXPECT_NEAR(two.stops[1].pos, 0.6f, 0.005f) << "with two stops it moves as usual";
    two.release();
    EXPECT_EQ(two.count, 2);

    // Delete on a focused stop, likewise only with three.
    two.rig.click_on(two.stop_item(0));
    // With two stops Delete removes nothing, just as a drag off the track removed nothing.
    two.rig.h.tap(QEL_KEY_DELETE);
    EXPECT_EQ(two.count, 2);
    gradient_rig keys({{0, RED}, {0.5f, GREEN}, {1, BLUE}}, 8);
    keys.rig.click_on(keys.stop_item(1));
    // Right on a focused stop moves it by 0.01, from 0.5 to 0.51.
    keys.rig.h.tap(QEL_KEY_RIGHT);
    EXPECT_FLOAT_EQ(keys.stops[1].pos, 0.51f);
    // Backspace removes the focused stop just as Delete does when three remain.
    keys.rig.h.tap(QEL_KEY_BACKSPACE);
    EXPECT_EQ(keys.count, 2);
    EXPECT_EQ(keys.stops[1].color, BLUE);
}

TEST(GradientEditor, PressingTheBarAddsAStopOfTheColourThere)
{
    gradient_rig g({{0, RED}, {1, BLUE}}, 4);
    // The two original stops are copied before the press changes the array, so the expected colour
    // is evaluated on the gradient as it was.
    std::vector<qel_gradient_stop> before(g.stops.begin(), g.stops.begin() + 2);
    qel_rect b = g.bar();
    // A quarter of the way between red at 0 and blue at 1, so the new stop goes in at index 1,
    // between them.
    g.press({b.x + 0.25f * b.w, b.y + b.h / 2});
    ASSERT_EQ(g.count, 3);
    EXPECT_EQ(g.last.added, 1);
    EXPECT_EQ(g.last.selected, 1);
    EXPECT_FLOAT_EQ(g.stops[1].pos, 0.25f);
    EXPECT_EQ(g.stops[1].color, qel_gradient_evaluate(before.data(), 2, 0.25f)) << "the bar looks unchanged";
    g.move({b.x + 0.4f * b.w, b.y + b.h / 2});
    EXPECT_NEAR(g.stops[1].pos, 0.4f, 0.005f) << "the same press drags the new stop";
    g.release();
    EXPECT_EQ(g.count, 3);

    // At capacity a press adds nothing.
    g.press({b.x + 0.8f * b.w, b.y + b.h / 2});
    g.release();
    // With capacity 4, the press at 0.8 fills the fourth slot and count reaches 4. The next press
    // at 0.6 finds no room.
    EXPECT_EQ(g.count, 4);
    g.press({b.x + 0.6f * b.w, b.y + b.h / 2});
    g.release();
    EXPECT_EQ(g.count, 4);
}

TEST(GradientEditor, NothingIsAddedBeforeTheBarHasAWidth)
{
    // Built with zero frames, so the press arrives in the very first frame, before the bar has
    // been laid out.
    gradient_rig g({{0, RED}, {1, BLUE}}, 8, 0);
    g.rig.h.move(100, 20);
    g.rig.h.button(0, true);
    g.rig.h.run();
    g.rig.h.button(0, false);
    g.rig.h.run();
    EXPECT_EQ(g.count, 2);
}

TEST(GradientEditor, OpacityFieldRoundsHalfUp)
{
    int32_t selected = -1;
    // Masking blue's top byte with 0x80 gives it alpha 128.
    gradient_rig g({{0, RED}, {1, BLUE & 0x80ffffffu}}, 8);
    g.selected = &selected;
    g.rig.h.run();
    EXPECT_EQ(selected, 0) << "a caller's -1 reads as the first stop";
    selected = 1;
    // Two frames let the field show stop 1. Alpha 128 is 128 / 255, about 50.2 %, which the field
    // shows as 50.
    g.rig.h.run(2);
    EXPECT_NE(node_with_text(g.rig.h.ctx, "50"), nullptr) << "alpha 128 shows as 50";
    // Clicks the Opacity field inside the editor's scope, types the text and commits it with
    // Enter, running a frame after each step.
    auto type_opacity = [&](const char* text) {
        g.rig.click_on(scoped_id(g.rig.h.ctx, "gradient", "Opacity"));
        g.rig.h.run();
        g.rig.h.type(text);
        g.rig.h.run();
        g.rig.h.tap(QEL_KEY_ENTER);
        g.rig.h.run();
    };
    type_opacity("90");
    // 90 % of 255 is 229.5, stored as 230.
    EXPECT_EQ(g.stops[1].color >> 24, 230u) << "229.5 rounds up";
    type_opacity("50");
    EXPECT_EQ(g.stops[1].color >> 24, 128u) << "127.5 rounds up";
    // Only the alpha byte changes; blue's colour bytes stay the same.
    EXPECT_EQ(g.stops[1].color & 0xffffffu, BLUE & 0xffffffu);
}

TEST(GradientEditor, ADragHoldsWhileThePointerIsOutsideTheWindow)
{
    gradient_rig g({{0, RED}, {0.5f, GREEN}, {1, BLUE}}, 8);
    g.press(g.at(0.5f));
    g.move(g.at(0.55f));
    float held = g.stops[1].pos;
    // The leave arrives in the middle of the drag, while the button is still held.
    qel_input_mouse_leave(g.rig.h.ctx);
    g.rig.h.run(2);
    EXPECT_EQ(g.stops[1].pos, held);
    g.release();
    EXPECT_EQ(g.count, 3) << "never dragged off by the far-away position";
}

TEST(GradientEditor, AStopWithoutAPlaceAddsNothingToTheBar)
{
    // A position that is not finite is the caller's mistake: it gives the mesh no edge (sorting it
    // would scramble the others) and draws no marker, so the frame is what it is without it.
    std::vector<qel_gradient_stop> stops = {{0, RED}, {0.3f, BLUE}, {0.6f, RED}, {1, BLUE}};
    // The plain rig has four stops and capacity 4. The second rig adds a fifth stop at NaN with
    // capacity 5, and equal vertex counts show that this stop draws nothing.
    gradient_rig plain(stops, 4);
    stops.push_back({NAN, GREEN});
    gradient_rig with_nan(stops, 5);
    EXPECT_EQ(with_nan.rig.h.draw_data().vertex_count, plain.rig.h.draw_data().vertex_count);
}

TEST(GradientEditor, NarrowPanelsStackTheirFields)
{
    enum { ONE_ROW, FIELDS_BELOW, ALL_STACKED };
    const struct {
        float width;
        int layout;
    } cases[] = {{540, ONE_ROW}, {400, FIELDS_BELOW}, {300, ALL_STACKED}};
    for (const auto& w : cases) {
        // Built with zero frames; its ui is replaced below with one that fixes the width, and only
        // then does it run.
        gradient_rig g({{0, RED}, {1, BLUE}}, 4, 0);
        g.rig.h.ui = [&](qel_context* ctx) {
            qel_gradient_editor_opts o = {};
            o.width = fixed(w.width);
            g.last = qel_gradient_editor(ctx, "gradient", g.stops.data(), &g.count, 4, &o);
        };
        g.rig.h.run(3);
        qel_context* ctx = g.rig.h.ctx;
        qel_rect picker = g.rig.h.rect(scoped_id(ctx, "gradient", "##color"));
        qel_rect location = g.rig.h.rect(scoped_id(ctx, "gradient", "Location"));
        qel_rect opacity = g.rig.h.rect(scoped_id(ctx, "gradient", "Opacity"));
        SCOPED_TRACE(w.width);
        // A zero width would mean the field was never laid out, and the position checks below
        // would then compare empty rects.
        ASSERT_GT(location.w, 0);
        if (w.layout == ONE_ROW) {
            // On one row, the Location field's vertical centre matches the picker's.
            EXPECT_EQ(location.y + location.h / 2, picker.y + picker.h / 2);
        } else {
            EXPECT_GT(location.y, picker.y + picker.h);
        }
        if (w.layout == ALL_STACKED) {
            EXPECT_GT(opacity.y, location.y + location.h);
        } else {
            // Opacity shares Location's row in every layout except the fully stacked one.
            EXPECT_EQ(opacity.y, location.y);
        }
    }
}

// Each colour of the bar's mesh is the gradient's at that edge, as evaluation gives it over the
// whole array: stops out of order, three at one place, translucent ones and one without a place.
TEST(GradientEditor, TheBarsMeshTakesTheGradientsColourAtEveryEdge)
{
    // Stops out of order, three at 0.5, one at NaN, one at 1.2 beyond the bar, and several
    // translucent ones.
    std::vector<qel_gradient_stop> stops = {{0.8f, 0x80ff8000u}, {0.2f, GREEN}, {0.5f, RED},      {0.5f, BLUE},
                                            {0.5f, 0x40123456u}, {NAN, GREEN},  {0.05f, BLUE},   {1.2f, RED},
                                            {0.2f, 0xff00ffffu}, {0.95f, 0x10ffffffu}};
    gradient_rig g(stops, (int32_t)stops.size());
    qel_rect bar = g.bar();
    const qel_draw_data& dd = g.rig.h.draw_data();
    int32_t checked = 0;
    for (uint32_t i = 0; i < dd.vertex_count; i++) {
        const qel_vertex& v = dd.vertices[i];
        // Only solid vertices whose y lies within the bar count as the bar's mesh. Each vertex's x
        // is mapped to t by the bar's left edge and width.
        if (v.kind != (float)QEL_SHAPE_SOLID || v.pos[1] < bar.y || v.pos[1] > bar.y + bar.h) continue;
        // Evaluates over the array as it stands after the editor has run, with every stop
        // included, NaN too.
        qel_color want = qel_gradient_evaluate(g.stops.data(), g.count, (v.pos[0] - bar.x) / bar.w);
        EXPECT_EQ(v.fill, want) << "at x " << v.pos[0];
        checked++;
    }
    // The distinct finite places inside the bar are 0.05, 0.2, 0.5, 0.8 and 0.95; 1.2 and NaN add
    // none. That gives 2 + 16 + 5 = 23 places and 46 vertices.
    EXPECT_EQ(checked, 2 * (2 + 16 + 5)) << "both ends, the corners' steps and the stops' five other places";
}

// A bar a billion pixels wide and ten thousand tall draws the checkerboard's cells in view, not
// every one of its hundred billion, and returns.
TEST(GradientEditor, TheCheckerboardDrawsTheCellsInView)
{
    // The first stop is translucent, so the bar has a checkerboard to draw. small is the vertex
    // count at the normal size.
    gradient_rig g({{0, 0x80ff0000u}, {1, BLUE}}, 4);
    const uint32_t small = g.rig.h.draw_data().vertex_count;
    g.rig.h.ui = [&](qel_context* ctx) {
        qel_gradient_editor_opts o = {};
        o.width = fixed(1e9f);
        o.bar_height = 1e4f;
        g.last = qel_gradient_editor(ctx, "gradient", g.stops.data(), &g.count, 4, &o);
    };
    g.rig.h.run(3);
    // The width option took effect: the bar really is about a billion pixels wide.
    EXPECT_GT(g.bar().w, 9e8f);
    // Every other 7 px square of the 560 x 360 window, four vertices each.
    const uint32_t squares = (560 / 7 + 2) * (360 / 7 + 2) / 2;
    EXPECT_LT(g.rig.h.draw_data().vertex_count, small + 4 * squares);
}
