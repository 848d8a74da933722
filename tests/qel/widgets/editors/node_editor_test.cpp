// The node editor's canvas as users drive it: node geometry and the link curve, the view written
// back (zoom about the pointer, fit, keys, minimap, sound values for unsound ones), selection by
// click, box and keys, Delete through the queues, and gestures whose pointer leaves the window.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "node_editor_rig.h"
#include "widgets/editors/node_editor_parts.h"

// Drives the node editor mostly through editor_rig: a test sets its nodes, links, view and
// options, calls settle for one or more frames, and reads back the selection and report lists. A
// few tests build a bare headless context or widget_rig and call the qel_node_editor_* functions
// directly. Geometry tests check node heights and the point counts and bow of
// qel_node_editor_curve. View tests check that zoom, pan and the minimap write back into view,
// selection and queue tests cover clicks, boxes, keys and the Delete reports, and gesture tests
// let the pointer leave the window mid-drag. NOT_A_NUMBER and ENDLESS feed the cases that must be
// repaired.
static const float NOT_A_NUMBER = std::numeric_limits<float>::quiet_NaN();
static const float ENDLESS = std::numeric_limits<float>::infinity();

// --- Geometry ---

TEST(NodeEditorGeometry, NodesAreAsHighAsTheirRows)
{
    editor_rig e;
    e.nodes = two_nodes();
    e.nodes.push_back({3, 40, 300, {}});
    e.settle();
    // A node with no pins is 36 high, and node 1 of two_nodes is 184 wide and 100 high at zoom 1.
    EXPECT_FLOAT_EQ(e.node_rect(3).h, 36);
    EXPECT_FLOAT_EQ(e.node_rect(1).h, 100);
    EXPECT_FLOAT_EQ(e.node_rect(1).w, 184);
    // Heights scale with zoom: 100 becomes 150 at 1.5, and node 2's 40 + 3 × 26 + 8 = 126 becomes
    // 189.
    e.view.zoom = 1.5f;
    e.settle();
    EXPECT_FLOAT_EQ(e.node_rect(1).h, 150);
    EXPECT_FLOAT_EQ(e.node_rect(2).h, (40 + 3 * 26 + 8) * 1.5f);
    e.nodes[2].block = true;  // a 24-unit block: 3 + 24 + 6 below the first row
    e.settle(3);
    EXPECT_FLOAT_EQ(e.node_rect(3).h, (40 + 24 + 6 + 8) * 1.5f);
}

TEST(NodeEditorGeometry, LinkCurvesHoldTheirPointCounts)
{
    qel_vec2 points[QEL_NODE_EDITOR_CURVE_MAX];
    struct {
        qel_vec2 to;
        int32_t count;
    } cases[] = {
        {{10, 0}, 13},                  // short
        {{5000, 3000}, 96},             // long
        {{1e30f, 1e30f}, 96},           // beyond any integer
        {{ENDLESS, 0}, 96},
        {{NOT_A_NUMBER, 0}, 13},
        {{100, 0}, 40 + 1},             // (2 * 50 + 100) / 5
    };
    // The count grows with distance between 13 and 96. NaN falls to the minimum, infinity and 1e30
    // go to the maximum, and the 100 px case gives 40 segments plus the closing point.
    for (const auto& c : cases) EXPECT_EQ(qel_node_editor_curve({0, 0}, c.to, 1, points), c.count) << c.to.x;
    int32_t n = qel_node_editor_curve({0, 0}, {300, 80}, 1, points);
    // The first point is the start itself, and the last is exactly the end, (300, 80).
    EXPECT_FLOAT_EQ(points[0].x, 0);
    EXPECT_FLOAT_EQ(points[n - 1].x, 300);
    EXPECT_FLOAT_EQ(points[n - 1].y, 80);
}

// The rightmost x of the cubic through the four x values, sampled finely: an oracle apart from
// the editor's own point count.
static float bezier_rightmost(float x0, float x1, float x2, float x3)
{
    // t is sampled at 10001 evenly spaced values from 0 to 1, with t = 0 included through the
    // starting best.
    float best = x0;
    for (int i = 0; i <= 10000; i++) {
        float t = (float)i / 10000, u = 1 - t;
        best = std::max(best, u * u * u * x0 + 3 * u * u * t * x1 + 3 * u * t * t * x2 + t * t * t * x3);
    }
    return best;
}

TEST(NodeEditorGeometry, AnInputLeftOfItsOutputBowsOutByAtMost160TimesTheZoom)
{
    qel_vec2 points[QEL_NODE_EDITOR_CURVE_MAX];
    for (float zoom : {0.5f, 1.0f, 2.0f}) {
        for (float dy : {40.0f, 400.0f, 4000.0f}) {
            // The input lies 20 px left of its output at 500, so the curve must bow right before
            // it comes back.
            int32_t n = qel_node_editor_curve({500, 0}, {480, dy}, zoom, points);
            float reach = 0;
            for (int32_t i = 0; i < n; i++) reach = std::max(reach, points[i].x - 500);
            float length = std::hypot(20.0f, dy);
            // k is the control-point offset the test expects. At zoom 1 and dy 40 the length is
            // about 44.7; min(40, 22.4) = 22.4 beats 10, and min(20, 160) = 20, so k = 22.4. At dy
            // 4000 the second term reaches 160 and wins.
            float k = std::max(std::max(10.0f, std::min(40 * zoom, length / 2)), std::min(dy / 4 + 10, 160 * zoom));
            EXPECT_NEAR(reach, bezier_rightmost(500, 500 + k, 480 - k, 480) - 500, 0.5f) << zoom << " " << dy;
            EXPECT_GT(reach, 0) << "it leaves the output to the right";
            // A cubic stays inside the hull of its control points, and k never exceeds 160 × zoom,
            // so the reach cannot either.
            EXPECT_LE(reach, 160 * zoom);
        }
        // At dy 1e6 the link is long enough that k is exactly 160 × zoom.
        int32_t n = qel_node_editor_curve({500, 0}, {480, 1e6f}, zoom, points);
        float reach = 0;
        for (int32_t i = 0; i < n; i++) reach = std::max(reach, points[i].x - 500);
        EXPECT_NEAR(reach, bezier_rightmost(500, 500 + 160 * zoom, 480 - 160 * zoom, 480) - 500, 0.5f)
            << "a long link reaches the whole 160 x zoom";
    }
}

// --- The view ---

TEST(NodeEditorView, ZoomAboutThePointerKeepsTheCanvasPointUnderIt)
{
    editor_rig e;
    e.nodes = two_nodes();
    e.settle();
    qel_rect c = e.canvas();
    // The pointer sits at canvas offset (310, 170). Before each step the canvas point under it,
    // (offset − pan) / zoom, is taken for comparison afterwards.
    qel_vec2 p = {c.x + 310, c.y + 170};
    e.move(p);
    e.settle();
    for (float step : {1.0f, 1.0f, 2.5f, -1.0f, -4.0f, -9.0f, 3.0f, 20.0f, -0.3f}) {
        float zoom = e.view.zoom;
        float cx = (p.x - c.x - e.view.pan_x) / zoom, cy = (p.y - c.y - e.view.pan_y) / zoom;
        e.rig.h.wheel(0, step);
        e.settle(1);
        // Each wheel unit multiplies zoom by 1.12, and the result is held to 0.25 .. 2. The step
        // of 20 pins zoom at 2, and the pan must still keep the point under the pointer.
        EXPECT_FLOAT_EQ(e.view.zoom, std::clamp(zoom * std::pow(1.12f, step), 0.25f, 2.0f));
        EXPECT_NEAR((p.x - c.x - e.view.pan_x) / e.view.zoom, cx, 1e-3f) << step;
        EXPECT_NEAR((p.y - c.y - e.view.pan_y) / e.view.zoom, cy, 1e-3f) << step;
    }
    float pan = e.view.pan_x;
    // A horizontal wheel of 2 moves pan_x by 80.
    e.rig.h.wheel(2, 0);
    e.settle(1);
    EXPECT_FLOAT_EQ(e.view.pan_x, pan + 80);
}

TEST(NodeEditorView, UnsoundViewsAndOptionsAreWrittenBackSound)
{
    editor_rig e;
    struct {
        qel_node_editor_view view;
        float min_zoom, max_zoom;
        qel_node_editor_view expected;
    } cases[] = {
        {{5, 6, 0}, 0, 0, {5, 6, 1}},
        {{5, 6, -3}, 0, 0, {5, 6, 1}},
        {{5, 6, NOT_A_NUMBER}, 0, 0, {5, 6, 1}},
        {{5, 6, ENDLESS}, 0, 0, {5, 6, 1}},
        {{5, 6, 9}, 0, 0, {5, 6, 2}},                   // maximum 0 gives 2
        {{5, 6, 0}, 1.5f, 0, {5, 6, 1.5f}},             // 1 held to the range 1.5 .. 2
        {{5, 6, 0}, 3, 0, {5, 6, 3}},                   // the maximum follows a minimum above 2
        {{5, 6, 0.1f}, NOT_A_NUMBER, ENDLESS, {5, 6, 0.25f}},
        {{NOT_A_NUMBER, -ENDLESS, 1}, 0, 0, {0, 0, 1}},
        {{1e30f, -1e30f, 1}, 0, 0, {1e30f, -1e30f, 1}},  // far, but finite: kept, and the grid ends
    };
    // One rig serves every case; each case writes the view and zoom limits and runs one frame. A
    // zoom of 0, a negative zoom or a non-finite zoom becomes 1 before the limits apply. A maximum
    // of 0 means 2, a minimum above the maximum carries the maximum up, and a NaN minimum falls
    // back to 0.25. Non-finite pans become 0, while any finite pan, even 1e30, is kept.
    for (const auto& c : cases) {
        e.view = c.view;
        e.opts.min_zoom = c.min_zoom;
        e.opts.max_zoom = c.max_zoom;
        e.settle(1);
        EXPECT_FLOAT_EQ(e.view.zoom, c.expected.zoom) << c.view.zoom;
        EXPECT_FLOAT_EQ(e.view.pan_x, c.expected.pan_x) << c.view.pan_x;
        EXPECT_FLOAT_EQ(e.view.pan_y, c.expected.pan_y) << c.view.pan_y;
    }
}

TEST(NodeEditorView, FitTakesTheNodesOfTheLastFrameAndCtrlFDoesNot)
{
    editor_rig e;
    e.nodes = two_nodes();
    // A click on empty canvas gives the editor keyboard focus. QEL_KEY_A + 5 is the F key.
    e.click(e.at(300, 380));  // focus on the canvas
    e.rig.h.tap(QEL_KEY_A + 5, QEL_MOD_CTRL);
    e.settle(1);
    EXPECT_FLOAT_EQ(e.view.zoom, 1);
    EXPECT_FLOAT_EQ(e.view.pan_x, 0);
    e.rig.h.tap(QEL_KEY_A + 5);
    e.settle(1);
    // The box 40..584 x 40..186: it fits at 1 and is centred.
    qel_rect c = e.canvas();
    EXPECT_FLOAT_EQ(e.view.zoom, 1);
    EXPECT_FLOAT_EQ(e.view.pan_x, c.w / 2 - 312);
    EXPECT_FLOAT_EQ(e.view.pan_y, c.h / 2 - 113);
    // The added node is drawn for a frame before F is pressed, so the fit sees it. The expected
    // box grows to 1644 by 896, and the expected zoom fits that box after 80 px is taken from each
    // canvas dimension.
    e.nodes.push_back({3, 1500, 900, {}});
    e.settle(1);
    e.rig.h.tap(QEL_KEY_A + 5);
    e.settle(1);
    EXPECT_NEAR(e.view.zoom, std::min((c.w - 80) / 1644, (c.h - 80) / 896), 1e-6f);
    // A node at 9000 would need a zoom below 0.25, so the fit is held at the range's floor.
    e.nodes.push_back({4, 9000, 9000, {}});
    e.settle(1);
    e.rig.h.tap(QEL_KEY_A + 5);
    e.settle(1);
    EXPECT_FLOAT_EQ(e.view.zoom, 0.25f) << "held to the zoom range";

    // A second rig with no nodes: F must leave the pan written before it untouched.
    editor_rig empty;
    empty.click(empty.at(300, 300));
    empty.view.pan_x = 7;
    empty.rig.h.tap(QEL_KEY_A + 5);
    empty.settle(1);
    EXPECT_FLOAT_EQ(empty.view.pan_x, 7) << "nothing to fit";
}

TEST(NodeEditorView, ZoomKeysZoomAboutTheCentre)
{
    editor_rig e;
    e.click(e.at(300, 300));
    // Each = multiplies zoom by 1.25 and each - divides by it (1 → 1.25 → 1 → 0.8), and 0 resets
    // to 1.
    e.rig.h.tap(QEL_KEY_EQUAL);
    e.settle(1);
    EXPECT_FLOAT_EQ(e.view.zoom, 1.25f);
    e.rig.h.tap(QEL_KEY_MINUS);
    e.rig.h.tap(QEL_KEY_MINUS);
    e.settle(1);
    EXPECT_FLOAT_EQ(e.view.zoom, 0.8f);
    e.rig.h.tap(QEL_KEY_0);
    e.settle(1);
    EXPECT_FLOAT_EQ(e.view.zoom, 1);
    EXPECT_NEAR(e.view.pan_x, 0, 1e-4f) << "back about the same centre";
}

TEST(NodeEditorView, DraggingOnTheMinimapCentresTheViewThere)
{
    editor_rig e;
    e.opts.show_minimap = true;
    e.nodes = two_nodes();
    e.nodes.push_back({3, 2000, 1200, {}});
    e.settle(3);
    auto state = [](editor_rig& r) {
        // Reads the editor's stored state by its id and size, and the test asserts it exists
        // before using it.
        return (const qel_node_editor_state*)qel_state_find(r.rig.h.ctx, r.editor_id(), sizeof(qel_node_editor_state),
                                                            false);
    };
    const qel_node_editor_state* s = state(e);
    ASSERT_TRUE(s && s->minimap_valid);
    qel_rect m = s->minimap_rect;
    // The target is 70% across and 60% down the minimap, and the drag starts 5 px inside its
    // corner and takes three steps.
    qel_vec2 p = {m.x + m.w * 0.7f, m.y + m.h * 0.6f};
    e.drag({m.x + 5, m.y + 5}, p, 3);
    // Once the view lies inside the nodes' box the minimap stays as it is: the last drag step
    // went through the geometry read here.
    s = state(e);
    // Inverts the minimap's mapping: the screen offset over scale, plus the world origin, gives
    // the canvas point the view should centre on. At zoom 1 the expected pan is half the canvas
    // minus that point.
    float wx = (p.x - s->minimap_origin_x) / s->minimap_scale + s->minimap_world_x;
    float wy = (p.y - s->minimap_origin_y) / s->minimap_scale + s->minimap_world_y;
    qel_rect c = e.canvas();
    EXPECT_NEAR(e.view.pan_x, c.w / 2 - wx, 0.01f);
    EXPECT_NEAR(e.view.pan_y, c.h / 2 - wy, 0.01f);
    EXPECT_TRUE(e.selected.empty()) << "the press went to the minimap, not the canvas";

    editor_rig none;
    none.opts.show_minimap = true;
    none.settle(3);
    s = state(none);
    ASSERT_NE(s, nullptr);
    EXPECT_FALSE(s->minimap_valid) << "no nodes, no minimap";
    // The minimap's own rect, under an id mixed from the editor's by a fixed XOR, has no width.
    EXPECT_FALSE(none.rig.h.rect(none.editor_id() ^ 0x313a9u).w > 0);
}

// --- Selection ---

TEST(NodeEditorSelection, ClicksSelectAndEmptyCanvasClearsUnlessShifted)
{
    editor_rig e;
    e.nodes = two_nodes();
    e.settle();
    // A plain click on a title selects that node alone.
    e.click(e.title_at(e.nodes[0]));
    e.settle(1);
    EXPECT_EQ(e.selected, (std::vector<uint32_t>{1}));
    e.modifiers(QEL_MOD_SHIFT);
    e.click(e.title_at(e.nodes[1]));
    e.settle(1);
    EXPECT_EQ(e.selected, (std::vector<uint32_t>{1, 2}));
    // (300, 380) serves as empty canvas throughout these tests.
    e.click(e.at(300, 380));
    e.settle(1);
    EXPECT_EQ(e.selected.size(), 2u) << "Shift keeps the selection on an empty-canvas click";
    e.modifiers(QEL_MOD_CTRL);
    e.click(e.title_at(e.nodes[0]));
    e.settle(1);
    EXPECT_EQ(e.selected, (std::vector<uint32_t>{2})) << "Ctrl takes a selected node out";
    e.modifiers(0);
    e.click(e.at(300, 380));
    e.settle(1);
    EXPECT_TRUE(e.selected.empty());
    e.modifiers(QEL_MOD_CTRL);
    // Ctrl+A selects every node, and Escape then clears the selection.
    e.rig.h.tap(QEL_KEY_A, QEL_MOD_CTRL);
    e.settle(1);
    EXPECT_EQ(e.selected, (std::vector<uint32_t>{1, 2}));
    e.rig.h.tap(QEL_KEY_ESCAPE);
    e.settle(1);
    EXPECT_TRUE(e.selected.empty());
}

TEST(NodeEditorSelection, BoxWithCtrlKeepsTheBaseAndDropsOnlyWhatItAdded)
{
    editor_rig e;
    // Four nodes stand in a 2 by 2 grid. Node 4 is clicked first and becomes the base that the
    // Ctrl box keeps.
    e.nodes = {{1, 40, 40, {}}, {2, 300, 40, {}}, {3, 40, 250, {}}, {4, 300, 250, {}}};
    e.settle();
    e.click(e.title_at(e.nodes[3]));
    e.modifiers(QEL_MOD_CTRL);
    qel_vec2 from = e.at(10, 10);
    e.move(from);
    e.settle(1);
    // The press lands at (10, 10) on empty canvas and starts a box.
    e.rig.h.button(0, true);
    e.settle(1);
    // The box follows the pointer; the selection it gives shows a frame later.
    e.move(e.at(600, 100));  // over 1 and 2
    e.settle(2);
    EXPECT_EQ(e.selected.size(), 3u);
    e.move(e.at(600, 400));  // all four
    e.settle(2);
    EXPECT_EQ(e.selected.size(), 4u);
    e.move(e.at(100, 30));  // nothing under the box
    e.settle(2);
    EXPECT_EQ(e.selected, (std::vector<uint32_t>{4})) << "the base stays, the added ones go";
    // Ending over (100, 100) covers node 1 again, so the release leaves the base plus node 1. The
    // list is sorted because its order is not under test.
    e.move(e.at(100, 100));
    e.settle(2);
    e.rig.h.button(0, false);
    e.modifiers(0);
    e.settle(1);
    std::vector<uint32_t> got = e.selected;
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (std::vector<uint32_t>{1, 4}));
}

TEST(NodeEditorSelection, ArrowsAndDragsMoveTheCallersPositions)
{
    editor_rig e;
    e.nodes = two_nodes();
    e.settle();
    // With no node focused or selected, the arrow moves nothing.
    e.rig.h.tap(QEL_KEY_RIGHT);  // nothing focused, nothing selected
    e.click(e.title_at(e.nodes[0]));
    e.rig.h.tap(QEL_KEY_RIGHT);
    // An arrow moves a node 10 units and Shift+arrow moves it 1, so node 1 goes from (40, 40) to
    // (50, 41).
    e.rig.h.tap(QEL_KEY_DOWN, QEL_MOD_SHIFT);
    e.settle(1);
    EXPECT_FLOAT_EQ(e.nodes[0].x, 50);
    EXPECT_FLOAT_EQ(e.nodes[0].y, 41);
    EXPECT_FLOAT_EQ(e.nodes[1].x, 400) << "only the selected node moves";
    e.rig.h.key(QEL_KEY_LEFT, true);
    // Both presses count: 50 − 2 × 10 = 30.
    e.rig.h.key(QEL_KEY_LEFT, true);  // an auto-repeat in the same frame
    e.settle(1);
    e.rig.h.key(QEL_KEY_LEFT, false);
    EXPECT_FLOAT_EQ(e.nodes[0].x, 30);

    // At zoom 2 a screen pixel is half a canvas unit.
    e.view.zoom = 2;
    e.settle(1);
    e.drag(e.title_at(e.nodes[0]), {e.title_at(e.nodes[0]).x + 100, e.title_at(e.nodes[0]).y + 40}, 5);
    // Five steps of (20, 8) px at zoom 2; the first only starts the drag.
    EXPECT_FLOAT_EQ(e.nodes[0].x, 30 + 40);
    EXPECT_FLOAT_EQ(e.nodes[0].y, 41 + 16);
}

TEST(NodeEditorSelection, DeleteReportsTheNodeAndEachOfItsLinksOnce)
{
    editor_rig e;
    e.nodes = two_nodes();
    e.links = {{100, 12, 21}, {101, 12, 22}, {102, 23, 11}};
    e.nodes.push_back({3, 40, 300, {{31, true, 0, "o"}}});
    e.links.push_back({103, 31, 22});
    e.settle();
    // Deleting node 1 is expected to report links 100, 101 and 102 in id order and to leave 103,
    // which runs from node 3's pin 31.
    e.click(e.title_at(e.nodes[0]));
    e.rig.h.tap(QEL_KEY_DELETE);
    e.settle(1);
    EXPECT_EQ(e.after.deleted, (std::vector<uint32_t>{1}));
    EXPECT_EQ(e.after.destroyed, (std::vector<uint32_t>{100, 101, 102}));
    e.settle(1);
    EXPECT_TRUE(e.before.empty()) << "the next frame's queries before its begin see nothing";

    // The selected link is one of the selected node's: reported once.
    editor_rig f;
    f.nodes = two_nodes();
    f.links = {{100, 12, 21}, {101, 12, 22}};
    // With read_inside the reports are read inside the frame into inside, and the reads after it
    // find nothing.
    f.read_inside = true;
    f.settle();
    f.click(f.title_at(f.nodes[0]));
    // Shift-clicking halfway between node 1's second pin and node 2's first pin hits link 100,
    // which joins them.
    qel_vec2 a = f.pin_at(f.nodes[0], 1), b = f.pin_at(f.nodes[1], 0);
    f.modifiers(QEL_MOD_SHIFT);
    f.click({(a.x + b.x) / 2, (a.y + b.y) / 2});
    f.modifiers(0);
    f.settle(1);
    EXPECT_EQ(f.selected_links, (std::vector<uint32_t>{100}));
    EXPECT_EQ(f.selected, (std::vector<uint32_t>{1})) << "Shift keeps the node with the link";
    // Backspace deletes like Delete. Link 100 is both selected and one of the node's links, yet it
    // must appear only once.
    f.rig.h.tap(QEL_KEY_BACKSPACE);
    f.settle(1);
    EXPECT_EQ(f.inside.deleted, (std::vector<uint32_t>{1}));
    EXPECT_EQ(f.inside.destroyed, (std::vector<uint32_t>{100, 101}));
    EXPECT_TRUE(f.after.empty());
}

TEST(NodeEditorQueues, QueriesAnswerNothingInAFrameWithoutTheEditor)
{
    editor_rig e;
    e.nodes = two_nodes();
    e.settle();
    e.click(e.title_at(e.nodes[0]));
    // With present false the editor is left out of this frame, so Delete reaches nothing. Every
    // query then returns 0 without writing its out-arguments, and a null out-argument is accepted.
    e.present = false;
    e.rig.h.tap(QEL_KEY_DELETE);
    e.settle(1);
    EXPECT_TRUE(e.after.empty());
    uint32_t a = 7, b = 7;
    EXPECT_EQ(qel_node_editor_link_created(e.rig.h.ctx, &a, &b), 0);
    EXPECT_EQ(qel_node_editor_node_deleted(e.rig.h.ctx, &a), 0);
    EXPECT_EQ(qel_node_editor_link_destroyed(e.rig.h.ctx, nullptr), 0);
    EXPECT_EQ(a, 7u);
    EXPECT_EQ(qel_node_editor_find(e.rig.h.ctx), nullptr);
}

TEST(NodeEditorQueues, ASecondEditorInOneFrameIsRefusedAndNodeCallsOutsideBalance)
{
    qel_headless h;
    qel_node_editor_view v = {0, 0, 1};
    int32_t opened[2] = {-1, -1}, selected = -1, pin = -1;
    h.ui = [&](qel_context* ctx) {
        float x = 0, y = 0;
        // Node and pin calls before any editor are refused with 0, and the stray content and node
        // ends must not close anything.
        selected = qel_node_editor_node_begin(ctx, 1, &x, &y, "lone", nullptr);
        pin = qel_node_editor_input_pin(ctx, 5, "p", nullptr);
        qel_node_editor_content_begin(ctx);
        qel_node_editor_content_end(ctx);
        qel_node_editor_node_end(ctx);
        opened[0] = qel_node_editor_begin(ctx, "one", &v, nullptr);
        // A second editor in the same frame is refused while the first is open.
        opened[1] = qel_node_editor_begin(ctx, "two", &v, nullptr);
        // With a null y pointer for its node, the output pin inside it gets 0.
        qel_node_editor_node_begin(ctx, 1, &x, nullptr, "no y", nullptr);
        EXPECT_EQ(qel_node_editor_output_pin(ctx, 6, "p", nullptr), 0);
        qel_node_editor_node_end(ctx);
        qel_node_editor_node_begin(ctx, 2, &x, &y, "outer", nullptr);
        // After a nested node, a pin placed inside the outer node's content block is refused.
        qel_node_editor_node_begin(ctx, 3, &x, &y, "inner", nullptr);
        qel_node_editor_node_end(ctx);
        qel_node_editor_content_begin(ctx);
        EXPECT_EQ(qel_node_editor_input_pin(ctx, 7, "in a block", nullptr), 0);
        qel_node_editor_content_end(ctx);
        qel_node_editor_node_end(ctx);
        qel_node_editor_end(ctx);
        EXPECT_EQ(inspect_open_parents(ctx), 1) << "only the root stays open";
    };
    h.run(2);
    EXPECT_EQ(selected, 0);
    EXPECT_EQ(pin, 0);
    EXPECT_EQ(opened[0], 1);
    EXPECT_EQ(opened[1], 0);
    // Outside the frame, begin also returns 0, here with a null view.
    EXPECT_EQ(qel_node_editor_begin(h.ctx, "one", nullptr, nullptr), 0);
}

TEST(NodeEditorQueues, AnEditorNeverEndedDrawsNothingOfItsGraphAndTheNextFrameStartsClean)
{
    widget_rig rig;
    qel_node_editor_view v = {0, 0, 1};
    bool end = false;
    float x = 10, y = 10;
    rig.h.ui = [&](qel_context* ctx) {
        // Three frames run with begin and no end, then two frames with end. The node must come out
        // at its normal one-pin height, 40 + 26 + 8 = 74.
        if (!qel_node_editor_begin(ctx, "loose", &v, nullptr)) return;
        qel_node_editor_node_begin(ctx, 1, &x, &y, "left open", nullptr);
        qel_node_editor_input_pin(ctx, 2, "in", nullptr);
        qel_node_editor_node_end(ctx);
        qel_node_editor_link(ctx, 3, 4, 2);
        if (end) qel_node_editor_end(ctx);
    };
    rig.h.run(3);
    end = true;
    rig.h.run(2);
    uint32_t node = 1;
    // The node's id hashes the bytes of its number, seeded with the editor's id mixed by a fixed
    // XOR.
    EXPECT_FLOAT_EQ(rig.h.rect(qel_hash_bytes(&node, sizeof node, qel_id(rig.h.ctx, "loose") ^ 0x4e0du)).h, 40 + 26 + 8);
}

// The same editor begun again in one frame empties and grows the rows the first pass's nodes
// draw from: each pass keeps its own, so the first canvas looks as it does alone.
TEST(NodeEditorQueues, AnEditorBegunTwiceInAFrameDrawsEachPassFromItsOwnRows)
{
    widget_rig rig(600, 700);
    qel_node_editor_view v = {0, 0, 1};
    qel_node_editor_opts o = {};
    o.height = {QEL_SIZE_FIXED, 300};
    bool twice = false;
    auto pass = [&](qel_context* ctx, uint32_t node, int32_t pins, bool output) {
        if (!qel_node_editor_begin(ctx, "graph", &v, &o)) return;
        float x = 20, y = 20;
        qel_node_editor_node_begin(ctx, node, &x, &y, "Node", nullptr);
        for (int32_t i = 0; i < pins; i++) {
            // Pin ids are node × 1000 + index, so the two passes never share a pin.
            uint32_t pin = node * 1000 + (uint32_t)i;
            if (output) qel_node_editor_output_pin(ctx, pin, "long output label", nullptr);
            else qel_node_editor_input_pin(ctx, pin, "in", nullptr);
        }
        qel_node_editor_node_end(ctx);
        qel_node_editor_end(ctx);
    };
    rig.h.ui = [&](qel_context* ctx) {
        qel_column_begin(ctx, nullptr);
        pass(ctx, 1, 2, false);
        if (twice) pass(ctx, 2, 90, true);  // more rows than the first pass had room for
        qel_container_end(ctx);
    };
    rig.h.run(3);
    // The canvas rect comes from the frames where the first pass runs alone.
    qel_rect canvas = rig.h.rect(qel_id(rig.h.ctx, "graph"));
    picture alone = rig.shot();
    twice = true;
    rig.h.run(3);
    picture both = rig.shot();
    int32_t differing = 0;
    // Every pixel inside the first canvas is compared between the two shots.
    for (int32_t y = (int32_t)canvas.y; y < (int32_t)(canvas.y + canvas.h); y++)
        for (int32_t x = (int32_t)canvas.x; x < (int32_t)(canvas.x + canvas.w); x++) {
            size_t at = ((size_t)y * (size_t)alone.width + (size_t)x) * 4;
            differing += memcmp(&alone.rgba[at], &both.rgba[at], 4) != 0;
        }
    EXPECT_EQ(differing, 0);
}

// --- Gestures that leave the window ---

TEST(NodeEditorGestures, APointerOutsideTheWindowHoldsDragsAndPans)
{
    editor_rig e;
    e.nodes = two_nodes();
    e.settle();
    qel_vec2 t = e.title_at(e.nodes[0]);
    e.move(t);
    e.settle(1);
    // The press lands on the title, then come two moves: the first starts the drag and the second
    // moves the node.
    e.rig.h.button(0, true);
    e.settle(1);
    e.move({t.x + 30, t.y + 10});
    e.settle(1);
    e.move({t.x + 50, t.y + 10});
    e.settle(1);
    float x = e.nodes[0].x, y = e.nodes[0].y;
    // The pointer leaving the window holds the node where it was, and a release while away ends
    // the drag without moving it.
    qel_input_mouse_leave(e.rig.h.ctx);
    e.settle(2);
    EXPECT_FLOAT_EQ(e.nodes[0].x, x);
    EXPECT_FLOAT_EQ(e.nodes[0].y, y);
    e.rig.h.button(0, false);  // released outside
    e.settle(2);
    EXPECT_FLOAT_EQ(e.nodes[0].x, x);
    EXPECT_FLOAT_EQ(e.nodes[0].y, y);

    // A middle-button pan held while the pointer is away.
    qel_vec2 p = e.at(300, 380);
    e.move(p);
    e.settle(1);
    e.rig.h.button(2, true);
    e.settle(1);
    // A middle-button drag pans at once, by the pointer's (25, -5).
    e.move({p.x + 25, p.y - 5});
    e.settle(1);
    EXPECT_FLOAT_EQ(e.view.pan_x, 25);
    qel_input_mouse_leave(e.rig.h.ctx);
    e.settle(2);
    EXPECT_FLOAT_EQ(e.view.pan_x, 25);
    EXPECT_FLOAT_EQ(e.view.pan_y, -5);
    e.move({p.x + 35, p.y - 5});
    e.settle(1);
    EXPECT_FLOAT_EQ(e.view.pan_x, 35) << "back inside, it carries on from where it left";
    e.rig.h.button(2, false);
    e.settle(1);
    // After the release, moving no longer pans.
    e.move({p.x + 100, p.y});
    e.settle(1);
    EXPECT_FLOAT_EQ(e.view.pan_x, 35);
}

TEST(NodeEditorGestures, SpaceWithTheLeftButtonPans)
{
    editor_rig e;
    e.nodes = two_nodes();
    e.settle();
    // Holding Space turns the left-button drag into a pan by the pointer's (−40, +20), and the
    // press selects nothing.
    e.rig.h.key(QEL_KEY_SPACE, true);
    e.drag(e.at(300, 380), e.at(260, 400), 2);
    e.rig.h.key(QEL_KEY_SPACE, false);
    EXPECT_FLOAT_EQ(e.view.pan_x, -40);
    EXPECT_FLOAT_EQ(e.view.pan_y, 20);
    EXPECT_TRUE(e.selected.empty());
}

TEST(NodeEditorSelection, TabReachesNodesAndSelectsEachAlone)
{
    editor_rig e;
    e.nodes = two_nodes();
    e.settle();
    e.click(e.at(300, 380));
    // Tab from the focused canvas moves to each node in turn and selects that node alone.
    e.rig.h.tap(QEL_KEY_TAB);
    e.settle(1);
    EXPECT_EQ(e.selected, (std::vector<uint32_t>{1}));
    e.rig.h.tap(QEL_KEY_TAB);
    e.settle(1);
    EXPECT_EQ(e.selected, (std::vector<uint32_t>{2}));
    e.rig.h.tap(QEL_KEY_RIGHT);
    e.settle(1);
    EXPECT_FLOAT_EQ(e.nodes[1].x, 410) << "the focused node's editor takes the arrows";
}

// What a widget block's widgets see of the pointer.
static qel_vec2 pointer_in_block;

static void record_pointer(qel_context* ctx)
{
    // Records the pointer as the block's widgets see it, then lays out a full-width, 24-high node
    // as the block's content.
    pointer_in_block = qel_mouse_pos(ctx);
    qel_node_sized(ctx, 0, {QEL_SIZE_GROW, 1}, {QEL_SIZE_FIXED, 24});
}

TEST(NodeEditorBlocks, WidgetsInABlockSeeThePointerInTheirOwnUnscaledUnits)
{
    editor_rig e;
    // The view is panned by (10, 20) at zoom 1.5.
    e.view = {10, 20, 1.5f};
    e.nodes = {{1, 40, 40, {{11, false, 0, "in"}}, true}};
    e.block_ui = record_pointer;
    e.settle();
    // The block's top-left: 14 in, below the title bar, one pin row and 3 units.
    qel_vec2 origin = e.at(40 + 14, 40 + 40 + 26 + 3);
    // The block sees its corner where it is on screen but offsets divided by the zoom: 30 / 1.5 =
    // 20 and 12 / 1.5 = 8.
    qel_vec2 p = {origin.x + 30, origin.y + 12};
    e.move(p);
    e.settle(1);
    EXPECT_FLOAT_EQ(pointer_in_block.x, origin.x + 20);
    EXPECT_FLOAT_EQ(pointer_in_block.y, origin.y + 8);
    EXPECT_EQ(qel_mouse_pos(e.rig.h.ctx).x, p.x) << "restored after the block";
}
