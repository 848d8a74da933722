// The node editor's canvas: its per-id state and the frame between begin and end, panning and
// zooming, selection by click, box and keys, the keyboard commands, the grid and the minimap, and
// the three queues through which users' edits reach the program. Nodes, pins and links are
// node_editor_graph.cpp's.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/core.h"
#include "kit/scopes.h"
#include "kit/state_records.h"
#include "kit/widget_nodes.h"
#include "qel/anim.h"
#include "qel/arena.h"
#include "qel/color.h"
#include "qel/draw.h"
#include "qel/id.h"
#include "qel/input.h"
#include "qel/state.h"
#include "qel/text_input.h"
#include "qel/theme.h"
#include "widgets/editors/node_editor_parts.h"

// Runs one node editor canvas per frame and turns pointer and key input into a pan and zoom, a
// selection and queued edits. qel_node_editor_begin fetches the per-id state, swaps its two
// buffers, and then runs wheel, keyboard, fit, pan start, the current gesture and a canvas press,
// in that order. All of these hit-test against the buffer submitted in the last frame. The node,
// pin and link calls between begin and end fill the other buffer. qel_node_editor_end adds the
// overlay and minimap, reorders the canvas children, indexes the new buffer, drops what vanished
// and records which editor ended, so the three queue readers can still drain its queues later in
// the same frame. The draw callbacks run afterwards on the arena-allocated frame, using only the
// pan and zoom it kept.
static const float DEFAULT_HEIGHT = 440.0f, CANVAS_PADDING = 12.0f, CANVAS_GAP = 8.0f;
// Each wheel notch multiplies the zoom by WHEEL_ZOOM (through powf), so two notches up give about
// 1.254; each equal or minus key press multiplies or divides by KEY_ZOOM.
static const float WHEEL_ZOOM = 1.12f, WHEEL_PAN = 40.0f, KEY_ZOOM = 1.25f;
// NUDGE and FINE_NUDGE are canvas units per arrow press (FINE_NUDGE with shift). DRAG_SLOP is the
// screen distance the pointer must pass from the press point before a press becomes a drag.
static const float NUDGE = 10.0f, FINE_NUDGE = 1.0f, DRAG_SLOP = 3.0f;
// The grid spacing is GRID_SPACING canvas units, doubled on screen until it is at least GRID_LEAST
// pixels. FIT_MARGIN is taken off the canvas width and height before fitting.
static const float FIT_MARGIN = 80.0f, GRID_SPACING = 24.0f, GRID_LEAST = 14.0f, DOT = 1.1f;
static const double GRID_MOST_LINES = 4096;
// The minimap's base size in pixels, which draw_minimap scales by a factor between 0.5 and 1.
static const float MINIMAP_W = 168.0f, MINIMAP_H = 108.0f, MINIMAP_INSET = 12.0f, MINIMAP_PAD = 8.0f;
static const float LIFT_PERIOD = 0.26f, LIFT_BOUNCE = 0.12f;
static const uint32_t SLOT_SEED = 19981u;
static const int32_t KEY_F = QEL_KEY_A + 5;

// Which editor ended last and in which frame, for the queries after its end.
struct qel_node_editor_slot {
    // The id of the editor that ended last; 0 means none, and queue_owner then answers nothing.
    uint32_t last_editor;
    // The frame count when that editor ended; queue_owner uses the slot only while this still
    // equals the current frame count.
    uint64_t frame_number;
};

// The open editor, found by every node, pin and link call: on the scope stack, which a frame
// begin empties, so a record of an earlier frame is never found.
struct qel_node_editor_scope {
    // Set by begin after the canvas node is pushed, and returned by qel_node_editor_find until end
    // pops the scope.
    qel_node_editor_frame* frame;
};

// --- Ids, indexes and helpers ---

uint32_t qel_node_editor_node_item(const qel_node_editor_frame* f, uint32_t node)
{
    // Hashing with the editor id in the seed gives the same node number a different item in each
    // editor; names_item compares the hovered and focused ids against these items.
    return qel_hash_bytes(&node, sizeof node, f->id ^ QEL_NODE_EDITOR_NODE_SEED);
}

uint32_t qel_node_editor_pin_item(const qel_node_editor_frame* f, uint32_t pin)
{
    // Uses a different seed from node items, so a pin and a node with the same number get
    // different items.
    return qel_hash_bytes(&pin, sizeof pin, f->id ^ QEL_NODE_EDITOR_PIN_SEED);
}

// Sizes the table to a power of two of at least 16 and at least twice count, and never shrinks it.
// For example, count 20 needs at least 40, so the size goes 16, 32, 64 and the table holds 64
// slots.
void qel_node_editor_index_reset(qel_context* ctx, qel_node_editor_index* x, int32_t count)
{
    int32_t needed = 16;
    while (needed < 2 * count) needed *= 2;
    if (needed > x->capacity) {
        x->slots = (int32_t*)qel_mem_realloc(ctx, x->slots, (size_t)needed * sizeof(int32_t));
        x->capacity = needed;
    }
    // Every slot up to the full capacity is zeroed, including slots beyond needed that are left
    // over from an earlier, larger table.
    memset(x->slots, 0, (size_t)x->capacity * sizeof(int32_t));
}

template <typename T>
static void array_free(qel_context* ctx, qel_node_editor_array<T>* a)
{
    // Frees only the items; count and capacity are left as they are, which matters only because
    // the whole blob is discarded straight after.
    qel_mem_free(ctx, a->items);
}

// Registered as the state record's destructor in state_of. It releases the heap arrays of both
// buffers and of the state itself, but not the blob.
static void state_free(qel_context* ctx, void* blob)
{
    auto* s = (qel_node_editor_state*)blob;
    for (qel_node_editor_buffer& b : s->buffers) {
        array_free(ctx, &b.nodes);
        array_free(ctx, &b.pins);
        array_free(ctx, &b.links);
        array_free(ctx, &b.pin_infos);
        qel_mem_free(ctx, b.node_index.slots);
        qel_mem_free(ctx, b.pin_index.slots);
    }
    array_free(ctx, &s->rows);
    array_free(ctx, &s->selection);
    array_free(ctx, &s->base_selection);
    qel_mem_free(ctx, s->selection_index.slots);
    array_free(ctx, &s->created);
    array_free(ctx, &s->destroyed);
    array_free(ctx, &s->deleted);
}

const qel_node_editor_buffer* qel_node_editor_previous(const qel_node_editor_state* s)
{
    // current is 0 or 1, so current ^ 1 picks the other buffer. After start_frame has flipped
    // current, that is the buffer filled during the last frame.
    return &s->buffers[s->current ^ 1];
}

qel_vec2 qel_node_editor_to_screen(const qel_node_editor_frame* f, float x, float y)
{
    // The inverse of to_canvas. For example, at zoom 2 with origin (100, 50), the canvas point
    // (10, 5) lands at (120, 60).
    return {x * f->zoom + f->origin_x, y * f->zoom + f->origin_y};
}

qel_vec2 qel_node_editor_pointer(qel_context* ctx, qel_node_editor_state* s)
{
    // Outside the window the last seen position stands in, so a gesture in progress holds still
    // instead of jumping.
    if (!qel_mouse_in_window(ctx)) return {s->last_x, s->last_y};
    return qel_mouse_pos(ctx);
}

static bool finite_rect(const qel_node_editor_node_entry& n)
{
    // Nodes whose rectangle has a non-finite part are skipped by fit and by the minimap, so one
    // bad entry cannot make their bounds infinite.
    return std::isfinite(n.x) && std::isfinite(n.y) && std::isfinite(n.w) && std::isfinite(n.h);
}

static qel_node_editor_slot* slot_of(qel_context* ctx)
{
    // One slot record per context, shared by every editor; the id is hashed once into the
    // function-local static.
    static const uint32_t id = qel_hash_str("qel.node_editor", SLOT_SEED);
    return qel_state_record_of<qel_node_editor_slot>(ctx, id, "qel_node_editor_slot");
}

// --- Selection ---

static void selection_reindex(qel_context* ctx, qel_node_editor_state* s)
{
    // Rebuilds the index from every selection entry, and is the only place that clears the stale
    // flag.
    qel_node_editor_index_all(ctx, &s->selection_index, s->selection, qel_node_editor_id_key);
    s->selection_index_stale = false;
}

bool qel_node_editor_selected(qel_context* ctx, qel_node_editor_state* s, uint32_t node)
{
    // The index is rebuilt lazily, here at the first query after any change that marked it stale.
    if (s->selection_index_stale) selection_reindex(ctx, s);
    return qel_node_editor_lookup(&s->selection_index, s->selection.items, node, qel_node_editor_id_key) >= 0;
}

void qel_node_editor_select_add(qel_context* ctx, qel_node_editor_state* s, uint32_t node)
{
    // Duplicates are refused, so each node appears in the selection at most once and deselect can
    // stop at the first match.
    if (qel_node_editor_selected(ctx, s, node)) return;
    qel_node_editor_push(ctx, &s->selection, node);
    // Once the entries pass half the table the index is marked stale rather than filled further.
    // With capacity 16, adding the 9th node makes 18 > 16, and the next query rebuilds it larger.
    if (2 * s->selection.count > s->selection_index.capacity) s->selection_index_stale = true;
    else
        qel_node_editor_index_add(&s->selection_index, s->selection.items, s->selection.count - 1,
                                  qel_node_editor_id_key);
}

static void selection_clear(qel_node_editor_state* s)
{
    // Keeps the memory; marking the index stale makes the next lookup rebuild it empty.
    s->selection.count = 0;
    s->selection_index_stale = true;
}

void qel_node_editor_select_only(qel_context* ctx, qel_node_editor_state* s, uint32_t node)
{
    selection_clear(s);
    qel_node_editor_select_add(ctx, s, node);
}

// The last entry takes the removed one's place.
static void selection_remove_at(qel_node_editor_state* s, int32_t i)
{
    // Order is not kept, and the moved entry's old position is still in the index, so the index
    // must be rebuilt.
    s->selection.items[i] = s->selection.items[--s->selection.count];
    s->selection_index_stale = true;
}

void qel_node_editor_deselect(qel_node_editor_state* s, uint32_t node)
{
    for (int32_t i = 0; i < s->selection.count; i++)
        if (s->selection.items[i] == node) return selection_remove_at(s, i);
}

// Restores the selection held when an additive box press began, so nodes that leave the box on a
// later step drop out again.
static void selection_from_base(qel_context* ctx, qel_node_editor_state* s)
{
    selection_clear(s);
    for (int32_t i = 0; i < s->base_selection.count; i++)
        qel_node_editor_select_add(ctx, s, s->base_selection.items[i]);
}

void qel_node_editor_destroy_link(qel_context* ctx, qel_node_editor_state* s, uint32_t link)
{
    // The destroyed queue is kept free of duplicates by a linear scan, because delete_selection
    // can reach the same link through both of its pins and through the chosen link.
    for (int32_t i = 0; i < s->destroyed.count; i++)
        if (s->destroyed.items[i] == link) return;
    qel_node_editor_push(ctx, &s->destroyed, link);
}

// --- View ---

static float clamp_zoom(const qel_node_editor_frame* f, float z)
{
    // fmaxf returns the other argument for NaN, so a NaN z comes out as min_zoom.
    return fminf(fmaxf(z, f->min_zoom), f->max_zoom);
}

static void update_origin(qel_node_editor_frame* f)
{
    // The pan is copied into the frame so that canvas_draw can place things without the caller's
    // view; this must follow every change to the view's pan.
    f->pan_x = f->view->pan_x, f->pan_y = f->view->pan_y;
    f->origin_x = f->canvas.x + f->pan_x;
    f->origin_y = f->canvas.y + f->pan_y;
}

// Keeps the canvas point under p where it is.
static void zoom_about(qel_node_editor_frame* f, float zoom, qel_vec2 p)
{
    // NaN is rejected outright, and infinities are caught by the clamp.
    if (std::isnan(zoom)) return;
    float z = f->zoom, next = clamp_zoom(f, zoom);
    f->view->zoom = f->zoom = next;
    // Solves for the pan that puts the same canvas point under p. For example, zoom 1 to 2 with
    // canvas.x 0, origin_x 100 and p.x 300: the canvas x is 200, the new pan is 300 - 200 * 2 =
    // -100, and 200 * 2 - 100 gives 300 again.
    f->view->pan_x = (p.x - f->canvas.x) - ((p.x - f->origin_x) / z) * next;
    f->view->pan_y = (p.y - f->canvas.y) - ((p.y - f->origin_y) / z) * next;
    update_origin(f);
}

static qel_vec2 canvas_centre(const qel_node_editor_frame* f)
{
    return {f->canvas.x + f->canvas.w * 0.5f, f->canvas.y + f->canvas.h * 0.5f};
}

// Not a finite pan reads as 0: nothing that overflowed is handed back.
static void keep_view_finite(qel_node_editor_frame* f)
{
    qel_node_editor_view* v = f->view;
    if (!std::isfinite(v->pan_x)) v->pan_x = 0;
    if (!std::isfinite(v->pan_y)) v->pan_y = 0;
    // The origin is recomputed after any pan was reset.
    update_origin(f);
}

static void read_options(qel_node_editor_frame* f, const qel_node_editor_opts* o)
{
    // A null opts reads as zeros, giving the defaults: min_zoom 0.25, max_zoom at least 2, grid
    // shown and minimap hidden.
    float lo = o ? o->min_zoom : 0, hi = o ? o->max_zoom : 0;
    f->min_zoom = lo > 0 && std::isfinite(lo) ? lo : 0.25f;
    // max_zoom must exceed min_zoom or it falls back. For example, min 3 with max 0 gives fmaxf(2,
    // 3) = 3, which locks the zoom at 3.
    f->max_zoom = hi > f->min_zoom && std::isfinite(hi) ? hi : fmaxf(2.0f, f->min_zoom);
    f->show_grid = !(o && o->hide_grid);
    f->show_minimap = o && o->show_minimap;
}

static void read_view(qel_node_editor_frame* f)
{
    qel_node_editor_view* v = f->view;
    // A zoom that is zero, negative or not finite becomes 1 before clamping, and the result is
    // written back into the caller's view.
    float z = v->zoom > 0 && std::isfinite(v->zoom) ? v->zoom : 1.0f;
    v->zoom = f->zoom = clamp_zoom(f, z);
    keep_view_finite(f);
}

// --- Begin ---

// Whether id is the item of a node (or a pin) of the last frame.
static bool names_item(const qel_node_editor_frame* f, uint32_t id, bool pins)
{
    // An id of 0 names nothing. Otherwise each call hashes every node (and pin) of the last frame,
    // so the cost grows with the graph.
    if (!id) return false;
    const qel_node_editor_buffer* b = qel_node_editor_previous(f->state);
    for (int32_t i = 0; i < b->nodes.count; i++)
        if (qel_node_editor_node_item(f, b->nodes.items[i].node) == id) return true;
    for (int32_t i = 0; pins && i < b->pins.count; i++)
        if (qel_node_editor_pin_item(f, b->pins.items[i].pin) == id) return true;
    return false;
}

static void delete_selection(qel_context* ctx, qel_node_editor_frame* f)
{
    qel_node_editor_state* s = f->state;
    const qel_node_editor_buffer* b = qel_node_editor_previous(s);
    // Only selected nodes that were submitted last frame go to the deleted queue.
    for (int32_t i = 0; i < s->selection.count; i++)
        if (qel_node_editor_has_node(b, s->selection.items[i]))
            qel_node_editor_push(ctx, &s->deleted, s->selection.items[i]);
    // A pin counts as attached only if its info has a submitted entry whose node is selected; this
    // reads the selection, so selection_clear must come after the link loop.
    auto attached = [&](uint32_t pin) {
        const qel_node_editor_pin_info* info = qel_node_editor_pin_find(b, pin);
        return info && info->entry >= 0 && qel_node_editor_selected(ctx, s, b->pins.items[info->entry].node);
    };
    for (int32_t i = 0; i < b->links.count; i++) {
        const qel_node_editor_link_entry& l = b->links.items[i];
        bool chosen = s->has_selected_link && l.link == s->selected_link;
        if (chosen || attached(l.start_pin) || attached(l.end_pin)) qel_node_editor_destroy_link(ctx, s, l.link);
    }
    selection_clear(s);
    s->has_selected_link = false;
}

static void nudge_by_key(qel_context* ctx, qel_node_editor_state* s, int32_t key, float dx, float dy)
{
    // The press count is read before the key is taken, so several repeats in one frame move
    // several steps; for example, three presses at NUDGE move 30 canvas units.
    int32_t presses = ctx->input.key_presses[key];
    if (!qel_key_take(ctx, key)) return;
    float step = (qel_modifiers(ctx) & QEL_MOD_SHIFT) ? FINE_NUDGE : NUDGE;
    s->nudge_x += dx * step * (float)presses;
    s->nudge_y += dy * step * (float)presses;
}

static void keyboard(qel_context* ctx, qel_node_editor_frame* f)
{
    qel_node_editor_state* s = f->state;
    bool ctrl = (qel_modifiers(ctx) & QEL_MOD_CTRL) != 0;
    // Delete is taken before the || so that it is consumed even when Backspace short-circuits the
    // test.
    bool erase = qel_key_take(ctx, QEL_KEY_DELETE);
    if (qel_key_take(ctx, QEL_KEY_BACKSPACE) || erase) delete_selection(ctx, f);
    // Only sets a request; fit applies it later in the same begin, once keyboard has run.
    if (!ctrl && qel_key_take(ctx, KEY_F)) s->fit_requested = true;
    if (ctrl && qel_key_take(ctx, QEL_KEY_A)) {
        // Ctrl+A selects every node submitted in the last frame, in submission order.
        const qel_node_editor_buffer* b = qel_node_editor_previous(s);
        selection_clear(s);
        for (int32_t i = 0; i < b->nodes.count; i++) qel_node_editor_select_add(ctx, s, b->nodes.items[i].node);
    }
    if (qel_key_take(ctx, QEL_KEY_ESCAPE)) {
        // Escape first cancels a box select or link drag; only otherwise does it clear the
        // selection and the chosen link.
        if (s->mode == QEL_NODE_EDITOR_BOX_SELECT || s->mode == QEL_NODE_EDITOR_LINK_DRAG) {
            s->mode = QEL_NODE_EDITOR_IDLE;
        } else {
            selection_clear(s);
            s->has_selected_link = false;
        }
    }
    // The arrow keys are taken only while something is selected, which leaves them for other
    // widgets otherwise.
    if (s->selection.count > 0) {
        nudge_by_key(ctx, s, QEL_KEY_LEFT, -1, 0);
        nudge_by_key(ctx, s, QEL_KEY_RIGHT, 1, 0);
        nudge_by_key(ctx, s, QEL_KEY_UP, 0, -1);
        nudge_by_key(ctx, s, QEL_KEY_DOWN, 0, 1);
    }
    if (qel_key_take(ctx, QEL_KEY_EQUAL)) zoom_about(f, f->zoom * KEY_ZOOM, canvas_centre(f));
    if (qel_key_take(ctx, QEL_KEY_MINUS)) zoom_about(f, f->zoom / KEY_ZOOM, canvas_centre(f));
    // The 0 key resets the zoom to 1, held within the zoom range.
    if (qel_key_take(ctx, QEL_KEY_0)) zoom_about(f, 1.0f, canvas_centre(f));
}

static void take_wheel(qel_context* ctx, qel_node_editor_frame* f)
{
    qel_input* in = &ctx->input;
    // Acts only when the canvas was laid out before and the scroll target is the hit rect that
    // canvas_draw registers under the wheel key.
    if (!f->seen || ctx->interaction.scroll_target != (f->id ^ QEL_NODE_EDITOR_WHEEL_KEY)) return;
    // Vertical wheel zooms about the mouse; for example, wheel_y -1 divides the zoom by 1.12.
    // Horizontal wheel pans instead.
    if (in->wheel_y != 0) zoom_about(f, f->zoom * powf(WHEEL_ZOOM, in->wheel_y), qel_mouse_pos(ctx));
    if (in->wheel_x != 0) {
        f->view->pan_x += WHEEL_PAN * in->wheel_x;
        update_origin(f);
    }
    // The wheel is zeroed once used, so no other widget scrolls with it this frame.
    in->wheel_x = in->wheel_y = 0;
}

// Fits the nodes of the last frame into the canvas, never zooming in past 1.
static void fit(qel_node_editor_frame* f)
{
    qel_node_editor_state* s = f->state;
    // The request waits until the canvas has a laid-out rect, and is cleared before the bounds are
    // known.
    if (!s->fit_requested || !f->seen) return;
    s->fit_requested = false;
    const qel_node_editor_buffer* b = qel_node_editor_previous(s);
    float x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    for (int32_t i = 0; i < b->nodes.count; i++) {
        const qel_node_editor_node_entry& n = b->nodes.items[i];
        if (!finite_rect(n)) continue;
        x0 = fminf(x0, n.x), y0 = fminf(y0, n.y);
        x1 = fmaxf(x1, n.x + n.w), y1 = fmaxf(y1, n.y + n.h);
    }
    // With no finite node, x0 stays at INFINITY and the comparison fails, so nothing changes; the
    // request is already spent.
    if (!(x0 <= x1)) return;
    float w = f->canvas.w, h = f->canvas.h;
    // For example, a canvas of 800 by 440 with nodes spanning 1440 by 360 gives (800-80)/1440 =
    // 0.5 and (440-80)/360 = 1, so zoom 0.5. The fmaxf(1, ...) keeps a zero span from dividing by
    // zero.
    float z = fminf(fminf((w - FIT_MARGIN) / fmaxf(1, x1 - x0), (h - FIT_MARGIN) / fmaxf(1, y1 - y0)), 1.0f);
    f->view->zoom = f->zoom = clamp_zoom(f, z);
    // The pan is measured from the canvas's top left, so this puts the centre of the bounds at the
    // centre of the canvas.
    f->view->pan_x = w / 2 - (x0 + x1) / 2 * f->zoom;
    f->view->pan_y = h / 2 - (y0 + y1) / 2 * f->zoom;
    update_origin(f);
}

static bool pan_starts(qel_context* ctx, const qel_node_editor_frame* f)
{
    const qel_input* in = &ctx->input;
    // A pan starts only from idle, with no text edit, with the mouse in the window and over the
    // canvas, and with a hovered id on the current layer.
    if (f->state->mode != QEL_NODE_EDITOR_IDLE || qel_text_edit_active(ctx)) return false;
    if (!qel_mouse_in_window(ctx) || !qel_rect_contains(f->canvas, qel_mouse_pos(ctx))) return false;
    if (ctx->interaction.hover_layer != ctx->tree.current_layer || !qel_hovered_id(ctx)) return false;
    // Buttons are indexed 0 for left and 2 for middle: either a middle press, or a left press
    // while space is held.
    return in->pressed[2] || (in->pressed[0] && in->key_down[QEL_KEY_SPACE]);
}

static float distance(qel_vec2 a, float x, float y)
{
    return hypotf(a.x - x, a.y - y);
}

static qel_vec2 to_canvas(const qel_node_editor_frame* f, qel_vec2 p)
{
    return {(p.x - f->origin_x) / f->zoom, (p.y - f->origin_y) / f->zoom};
}

// The selection the box gives: the base, then the nodes under the box in submission order.
static void box_select(qel_context* ctx, qel_node_editor_frame* f)
{
    qel_node_editor_state* s = f->state;
    // The box corners are held in canvas units, so the anchor stays fixed on the canvas while
    // panning or zooming mid-drag.
    float x0 = fminf(s->box_x0, s->box_x1), x1 = fmaxf(s->box_x0, s->box_x1);
    float y0 = fminf(s->box_y0, s->box_y1), y1 = fmaxf(s->box_y0, s->box_y1);
    selection_from_base(ctx, s);
    const qel_node_editor_buffer* b = qel_node_editor_previous(s);
    for (int32_t i = 0; i < b->nodes.count; i++) {
        const qel_node_editor_node_entry& n = b->nodes.items[i];
        // The inequalities are strict, so a node that only touches the box edge, such as x 100, w
        // 50 against x0 150, is not selected.
        if (n.x < x1 && n.x + n.w > x0 && n.y < y1 && n.y + n.h > y0) qel_node_editor_select_add(ctx, s, n.node);
    }
}

static void set_box_end(qel_node_editor_frame* f, qel_vec2 p)
{
    qel_vec2 c = to_canvas(f, p);
    f->state->box_x1 = c.x;
    f->state->box_y1 = c.y;
}

// One step of the current gesture. While the pointer is outside the window every gesture holds
// at the last place it was seen there.
static void mode_step(qel_context* ctx, qel_node_editor_frame* f)
{
    qel_node_editor_state* s = f->state;
    const qel_input* in = &ctx->input;
    qel_vec2 p = qel_node_editor_pointer(ctx, s);
    bool left = in->down[0] != 0;
    switch (s->mode) {
    // The screen delta since the last step is added to the pan directly, so the canvas follows the
    // pointer at any zoom.
    case QEL_NODE_EDITOR_PANNING:
        f->view->pan_x += p.x - s->last_x;
        f->view->pan_y += p.y - s->last_y;
        update_origin(f);
        ctx->interaction.active = f->id;
        qel_set_cursor(ctx, QEL_CURSOR_MOVE);
        // The pan ends only when both the left and middle buttons are up, since either can start
        // it.
        if (!left && !in->down[2]) s->mode = QEL_NODE_EDITOR_IDLE;
        break;
    case QEL_NODE_EDITOR_NODE_PRESSED:
        if (!left) {
            // On release within the slop, a plain click on a node that was already selected
            // narrows the selection to that node; the press itself, which sets these fields,
            // happens in the node calls.
            if (!s->press_additive && s->pressed_was_selected) {
                qel_node_editor_select_only(ctx, s, s->pressed_node);
                s->has_selected_link = false;
            }
            s->mode = QEL_NODE_EDITOR_IDLE;
        } else if (distance(p, s->press_x, s->press_y) > DRAG_SLOP) {
            s->mode = QEL_NODE_EDITOR_NODE_DRAG;
        }
        break;
    case QEL_NODE_EDITOR_NODE_DRAG:
        // Screen motion divided by the zoom gives canvas units; for example, 10 pixels at zoom 2
        // move 5 units. The nudge is reset in each start_frame.
        s->nudge_x += (p.x - s->last_x) / f->zoom;
        s->nudge_y += (p.y - s->last_y) / f->zoom;
        qel_set_cursor(ctx, QEL_CURSOR_MOVE);
        qel_request_redraw(ctx);
        if (!left) s->mode = QEL_NODE_EDITOR_IDLE;
        break;
    case QEL_NODE_EDITOR_BOX_PRESSED:
        set_box_end(f, p);
        // A release within the slop ends the press with the selection press_canvas left, which is
        // cleared unless the press was additive.
        if (!left) s->mode = QEL_NODE_EDITOR_IDLE;
        else if (distance(p, s->press_x, s->press_y) > DRAG_SLOP) s->mode = QEL_NODE_EDITOR_BOX_SELECT;
        break;
    case QEL_NODE_EDITOR_BOX_SELECT:
        set_box_end(f, p);
        // Recomputed from the base on every step, so the selection always matches the current box.
        box_select(ctx, f);
        qel_request_redraw(ctx);
        if (!left) s->mode = QEL_NODE_EDITOR_IDLE;
        break;
    case QEL_NODE_EDITOR_LINK_DRAG: qel_node_editor_link_drag_step(ctx, f); break;
    case QEL_NODE_EDITOR_MINIMAP_DRAG:
        // Inverts the mapping draw_minimap stored last frame and centres the view on that world
        // point; nothing moves until that mapping is valid.
        if (s->minimap_valid && s->minimap_scale > 0) {
            float wx = (p.x - s->minimap_origin_x) / s->minimap_scale + s->minimap_world_x;
            float wy = (p.y - s->minimap_origin_y) / s->minimap_scale + s->minimap_world_y;
            f->view->pan_x = f->canvas.w / 2 - wx * f->zoom;
            f->view->pan_y = f->canvas.h / 2 - wy * f->zoom;
            update_origin(f);
            ctx->interaction.active = f->id ^ QEL_NODE_EDITOR_MINIMAP_KEY;
        }
        if (!left) s->mode = QEL_NODE_EDITOR_IDLE;
        break;
    default: break;
    }
    // Saved after every mode, so each gesture's next delta starts from here.
    s->last_x = p.x, s->last_y = p.y;
}

static void press_canvas(qel_context* ctx, qel_node_editor_frame* f)
{
    qel_node_editor_state* s = f->state;
    qel_vec2 p = qel_mouse_pos(ctx);
    bool additive = (qel_modifiers(ctx) & (QEL_MOD_SHIFT | QEL_MOD_CTRL)) != 0;
    // Marks the press as used, so the minimap cannot also take it later in this begin.
    f->captured = true;
    // Links are hit first. A hit chooses that link and clears the nodes unless the press is
    // additive, and starts no box.
    int32_t hit = qel_node_editor_link_hit(f, p);
    if (hit >= 0) {
        if (!additive) selection_clear(s);
        s->has_selected_link = true;
        s->selected_link = qel_node_editor_previous(s)->links.items[hit].link;
        return;
    }
    s->has_selected_link = false;
    if (!additive) {
        selection_clear(s);
    } else {
        // Snapshots the current selection as the base the box adds to.
        s->base_selection.count = 0;
        for (int32_t i = 0; i < s->selection.count; i++)
            qel_node_editor_push(ctx, &s->base_selection, s->selection.items[i]);
    }
    s->mode = QEL_NODE_EDITOR_BOX_PRESSED;
    s->press_x = s->last_x = p.x;
    s->press_y = s->last_y = p.y;
    qel_vec2 c = to_canvas(f, p);
    s->box_x0 = s->box_x1 = c.x;
    s->box_y0 = s->box_y1 = c.y;
}

static void canvas_draw(qel_context* ctx, const qel_node* node, void* user);

static void open_canvas(qel_context* ctx, qel_node_editor_frame* f, const qel_node_editor_opts* o, bool hovered)
{
    int32_t index = qel_node_open(ctx, f->id);
    qel_node* n = qel_node_at(ctx, index);
    // A zero-filled qel_size counts as not given; defaults are full width and DEFAULT_HEIGHT.
    bool width_given = o && (o->width.kind || o->width.value != 0);
    bool height_given = o && (o->height.kind || o->height.value != 0);
    n->width = width_given ? o->width : qel_size{QEL_SIZE_GROW, 1};
    n->height = height_given ? o->height : qel_size{QEL_SIZE_FIXED, DEFAULT_HEIGHT};
    n->fill = qel_dark_mode(ctx) ? qel_color_mix(qel_theme_color(ctx, QEL_COLOR_BACKGROUND),
                                                 qel_theme_color(ctx, QEL_COLOR_SURFACE), 0.45f)
                                 : qel_color_token(QEL_COLOR_SUBTLE);
    n->border = qel_color_token(QEL_COLOR_BORDER);
    n->border_width = 1;
    qel_node_round(n, qel_theme_block_get(ctx)->radius_medium);
    n->pad_top = n->pad_right = n->pad_bottom = n->pad_left = CANVAS_PADDING;
    n->gap = CANVAS_GAP;
    n->flags |= QEL_NODE_CLIP;  // nodes dragged past the edge must not cover other widgets
    n->draw = canvas_draw;
    n->draw_user = f;
    qel_node_mark_interactive(ctx, index, QEL_INTERACT_FOCUSABLE);
    f->canvas_node = index;
    // Shows the move cursor while space is held over an idle canvas, hinting that a left drag will
    // pan.
    if (hovered && f->state->mode == QEL_NODE_EDITOR_IDLE && qel_key_down(ctx, QEL_KEY_SPACE))
        qel_set_cursor(ctx, QEL_CURSOR_MOVE);
    // Pushed so that nodes submitted before end become children of the canvas; end pops it.
    qel_node_push(ctx, index);
}

static qel_node_editor_state* state_of(qel_context* ctx, uint32_t id)
{
    auto* s = qel_state_record_of<qel_node_editor_state>(ctx, id, "qel_node_editor_state");
    // The destructor is set on each call, so any record this returns has it.
    qel_state_set_destructor(ctx, id, state_free);
    return s;
}

// Flips the buffers: the last frame's submissions serve hit testing, the other one is emptied.
static void start_frame(qel_node_editor_state* s)
{
    s->current ^= 1;
    qel_node_editor_buffer* b = &s->buffers[s->current];
    // Counts are zeroed but memory is kept. The queues, and their read positions, hold only this
    // frame's events.
    b->nodes.count = b->pins.count = b->links.count = b->pin_infos.count = 0;
    s->rows.count = 0;
    s->created.count = s->destroyed.count = s->deleted.count = 0;
    s->created_read = s->destroyed_read = s->deleted_read = 0;
    s->nudge_x = s->nudge_y = 0;
}

int32_t qel_node_editor_begin(qel_context* ctx, const char* label, qel_node_editor_view* view,
                              const qel_node_editor_opts* opts)
{
    // Returns 0 for a null view or while another editor is open, so editors never nest; after a 0
    // no end is due.
    if (!view || qel_node_editor_find(ctx)) return 0;
    // Arena memory, handed to the draw callbacks as their user pointer.
    auto* f = (qel_node_editor_frame*)qel_arena_alloc(ctx, sizeof(qel_node_editor_frame));
    const char* name = label ? label : "node-editor";
    f->id = qel_id(ctx, name);
    f->frame_number = qel_ctx_frame_count(ctx);
    f->view = view;
    read_options(f, opts);
    qel_node_editor_state* s = f->state = state_of(ctx, f->id);
    // Must come before anything that calls qel_node_editor_previous, which otherwise would read
    // the wrong buffer.
    start_frame(s);
    // seen and canvas come from the last frame's layout; canvas_draw updates canvas again for this
    // frame.
    f->seen = qel_id_seen(ctx, f->id);
    f->canvas = qel_id_rect(ctx, f->id);
    read_view(f);
    uint32_t minimap = f->id ^ QEL_NODE_EDITOR_MINIMAP_KEY;
    qel_interaction it = qel_interact(ctx, f->id, QEL_INTERACT_FOCUSABLE | QEL_INTERACT_HOLD_OUTSIDE);
    qel_interaction map = qel_interact(ctx, minimap, QEL_INTERACT_HOLD_OUTSIDE | QEL_INTERACT_KEEP_FOCUS);
    uint32_t hovered_id = qel_hovered_id(ctx), focused_id = qel_focused_id(ctx);
    // Hover counts over the canvas, the minimap, or any node or pin item; focus counts only on the
    // canvas or a node item.
    bool hovered = hovered_id == f->id || hovered_id == minimap || names_item(f, hovered_id, true);
    bool focused = focused_id == f->id || names_item(f, focused_id, false);
    f->focus_visible = it.focused && it.focus_visible;
    // Wheel, keys and fit change the view before the gesture step, so this frame's gesture uses
    // the view they leave.
    take_wheel(ctx, f);
    if (focused && !qel_text_edit_active(ctx)) keyboard(ctx, f);
    fit(f);
    if (pan_starts(ctx, f)) {
        s->mode = QEL_NODE_EDITOR_PANNING;
        // last is set to the press point, so the first PANNING step has a zero delta.
        s->last_x = qel_mouse_pos(ctx).x, s->last_y = qel_mouse_pos(ctx).y;
        f->captured = true;
    }
    mode_step(ctx, f);
    bool idle = s->mode == QEL_NODE_EDITOR_IDLE, pressed = ctx->input.pressed[0] != 0;
    // A canvas press needs a left press this frame, off the minimap, not captured and idle.
    if (!map.hovered && it.hovered && pressed && !f->captured && idle) press_canvas(ctx, f);
    if (map.hovered && pressed && !f->captured && s->mode == QEL_NODE_EDITOR_IDLE) {
        s->mode = QEL_NODE_EDITOR_MINIMAP_DRAG;
        f->captured = true;
    }
    // The modes ordered from NODE_PRESSED on, other than a minimap drag, claim the active id while
    // left is held and no one else holds it.
    if (s->mode >= QEL_NODE_EDITOR_NODE_PRESSED && s->mode != QEL_NODE_EDITOR_MINIMAP_DRAG &&
        ctx->input.down[0] && !ctx->interaction.active)
        ctx->interaction.active = f->id;
    // lift springs toward 1 while a node drag lasts and back to 0 after.
    qel_anim_spring(ctx, s->lift, s->mode == QEL_NODE_EDITOR_NODE_DRAG ? 1.0f : 0.0f, LIFT_PERIOD, LIFT_BOUNCE);
    keep_view_finite(f);
    open_canvas(ctx, f, opts, hovered);
    // Node ids are scoped under the label until end pops it.
    qel_push_id(ctx, name);
    qel_scope_push<qel_node_editor_scope>(ctx)->frame = f;
    return 1;
}

// --- End ---

static void overlay_draw(qel_context* ctx, const qel_node* node, void* user);

// Selected nodes draw above the others, the overlay and the minimap above all.
static void order_children(qel_context* ctx, qel_node_editor_frame* f, int32_t overlay, int32_t minimap)
{
    qel_node* canvas = qel_node_at(ctx, f->canvas_node);
    // Ranks are indexed by tree position: 0 unselected, 1 selected, 2 overlay and minimap. The
    // array is in the arena, so it lasts only this frame.
    uint8_t* rank = (uint8_t*)qel_arena_alloc(ctx, (size_t)ctx->tree.count);
    for (int32_t i = 0; i < f->node_ref_count; i++) rank[f->node_refs[i].layout] = f->node_refs[i].selected ? 1 : 0;
    rank[overlay] = 2;
    if (minimap >= 0) rank[minimap] = 2;
    int32_t first[3] = {-1, -1, -1}, last[3] = {-1, -1, -1};
    // Splits the floating children into three lists and joins them in rank order, each keeping
    // submission order. For example, A (selected), B, overlay, C becomes B, C, A, overlay.
    for (int32_t c = canvas->first_floating; c >= 0;) {
        qel_node* n = qel_node_at(ctx, c);
        int32_t next = n->next_sibling, r = rank[c];
        n->next_sibling = -1;
        if (last[r] >= 0) qel_node_at(ctx, last[r])->next_sibling = c;
        else first[r] = c;
        last[r] = c;
        c = next;
    }
    canvas = qel_node_at(ctx, f->canvas_node);
    canvas->first_floating = canvas->last_floating = -1;
    for (int32_t r = 0; r < 3; r++) {
        if (first[r] < 0) continue;
        if (canvas->last_floating >= 0) qel_node_at(ctx, canvas->last_floating)->next_sibling = first[r];
        else canvas->first_floating = first[r];
        canvas->last_floating = last[r];
    }
}

static int32_t float_on_canvas(qel_context* ctx, const qel_node_editor_frame* f, uint32_t id, qel_rect r)
{
    // Floating children are positioned against the canvas node, and ON_TOP keeps them above its
    // ordinary children.
    int32_t index = qel_node_floating(ctx, id, r.x, r.y, r.w, r.h);
    qel_node* n = qel_node_at(ctx, index);
    n->origin = f->canvas_node;
    n->flags |= QEL_NODE_ON_TOP;
    return index;
}

// What users may no longer act on: nodes, a link and a link drag whose parts were not submitted.
static void forget_vanished(qel_context* ctx, qel_node_editor_state* s)
{
    // The buffer filled in this frame.
    const qel_node_editor_buffer* b = &s->buffers[s->current];
    // Walks backwards so that the entry selection_remove_at moves into i has already been checked.
    for (int32_t i = s->selection.count - 1; i >= 0; i--)
        if (!qel_node_editor_has_node(b, s->selection.items[i])) selection_remove_at(s, i);
    // Reindexes now so lookups during drawing find a current index.
    if (s->selection_index_stale) selection_reindex(ctx, s);
    if (s->has_selected_link) {
        bool found = false;
        for (int32_t i = 0; i < b->links.count && !found; i++) found = b->links.items[i].link == s->selected_link;
        s->has_selected_link = found;
    }
    if (s->mode == QEL_NODE_EDITOR_LINK_DRAG) {
        const qel_node_editor_pin_info* start = qel_node_editor_pin_find(b, s->start_pin);
        // The drag is dropped when its start pin has no entry this frame.
        if (!start || start->entry < 0) s->mode = QEL_NODE_EDITOR_IDLE;
    }
}

void qel_node_editor_end(qel_context* ctx)
{
    qel_node_editor_frame* f = qel_node_editor_find(ctx);
    if (!f) return;
    while (f->in_node || f->refused_nodes > 0) qel_node_editor_node_end(ctx);
    qel_pop_id(ctx);
    // Pushes the canvas again to add the overlay and minimap as its floating children.
    qel_node_push(ctx, f->canvas_node);
    int32_t overlay = float_on_canvas(ctx, f, 0, {0, 0, 0, 0});
    qel_node_at(ctx, overlay)->draw = overlay_draw;
    qel_node_at(ctx, overlay)->draw_user = f;
    qel_node_editor_state* s = f->state;
    int32_t minimap = -1;
    // Uses the rect from the last draw, made relative to the canvas; the minimap id is marked
    // interactive so the begin interaction can hover it.
    if (f->show_minimap && s->minimap_valid) {
        qel_rect r = s->minimap_rect;
        r.x -= f->canvas.x, r.y -= f->canvas.y;
        minimap = float_on_canvas(ctx, f, f->id ^ QEL_NODE_EDITOR_MINIMAP_KEY, r);
        qel_node_mark_interactive(ctx, minimap, 0);
    }
    // The first pop undoes the push above and the second undoes begin's push of the canvas.
    qel_node_pop(ctx);
    order_children(ctx, f, overlay, minimap);
    qel_node_pop(ctx);
    qel_node_editor_buffer* b = &s->buffers[s->current];
    // Indexed before forget_vanished, which looks pins up in this buffer.
    qel_node_editor_index_buffer(ctx, b);
    forget_vanished(ctx, s);
    // From here canvas_draw draws instead of skipping.
    f->submitted = b;
    // A copy: the same editor begun again in this frame empties and may grow the state's rows
    // before this pass's nodes are drawn.
    size_t rows_size = (size_t)s->rows.count * sizeof(qel_node_editor_row);
    auto* rows = (qel_node_editor_row*)qel_arena_alloc(ctx, rows_size);
    if (rows_size) memcpy(rows, s->rows.items, rows_size);
    f->rows = rows;
    qel_scope_pop<qel_node_editor_scope>(ctx);
    *slot_of(ctx) = {f->id, f->frame_number};
    qel_set_last_item(ctx, f->id);
}

qel_node_editor_frame* qel_node_editor_find(qel_context* ctx)
{
    qel_node_editor_scope* scope = qel_scope_find<qel_node_editor_scope>(ctx);
    return scope ? scope->frame : nullptr;
}

// --- Queues ---

// The state whose queues the queries read: the open editor's, else the one that ended in this
// frame.
static qel_node_editor_state* queue_owner(qel_context* ctx)
{
    qel_node_editor_frame* f = qel_node_editor_find(ctx);
    if (f) return f->state;
    qel_node_editor_slot* slot = slot_of(ctx);
    // A slot from an earlier frame answers nothing, so queries before begin in a new frame return
    // 0.
    if (!slot->last_editor || slot->frame_number != qel_ctx_frame_count(ctx)) return nullptr;
    return (qel_node_editor_state*)qel_state_find(ctx, slot->last_editor, sizeof(qel_node_editor_state), false);
}

int32_t qel_node_editor_link_created(qel_context* ctx, uint32_t* start, uint32_t* end)
{
    qel_node_editor_state* s = queue_owner(ctx);
    // Entries come in start and end pairs; fewer than two unread yields 0. For example, count 4
    // allows two calls.
    if (!s || s->created_read + 2 > s->created.count) return 0;
    if (start) *start = s->created.items[s->created_read];
    if (end) *end = s->created.items[s->created_read + 1];
    s->created_read += 2;
    return 1;
}

static int32_t take_entry(qel_node_editor_array<uint32_t>* queue, int32_t* read, uint32_t* out)
{
    // out may be null to skip an entry; a 0 result means the queue is exhausted.
    if (*read >= queue->count) return 0;
    if (out) *out = queue->items[*read];
    ++*read;
    return 1;
}

int32_t qel_node_editor_link_destroyed(qel_context* ctx, uint32_t* link)
{
    qel_node_editor_state* s = queue_owner(ctx);
    return s ? take_entry(&s->destroyed, &s->destroyed_read, link) : 0;
}

int32_t qel_node_editor_node_deleted(qel_context* ctx, uint32_t* node)
{
    qel_node_editor_state* s = queue_owner(ctx);
    return s ? take_entry(&s->deleted, &s->deleted_read, node) : 0;
}

// --- Drawing ---

static qel_rect inset(qel_rect r, float by)
{
    return {r.x + by, r.y + by, r.w - 2 * by, r.h - 2 * by};
}

// The part of r inside the current clip.
static qel_rect visible_part(qel_context* ctx, qel_rect r)
{
    const qel_rect* c = qel_draw_top_clip(ctx);
    float k = ctx->clock.scale;
    // The clip is in pixels, so dividing by the scale gives layout units. With no overlap the
    // width or height comes out negative, which draw_grid rejects.
    float x0 = fmaxf(r.x, c->x / k), y0 = fmaxf(r.y, c->y / k);
    float x1 = fminf(r.x + r.w, (c->x + c->w) / k), y1 = fminf(r.y + r.h, (c->y + c->h) / k);
    return {x0, y0, x1 - x0, y1 - y0};
}

// How many grid lines of spacing s fit in a length, held to a bound before it becomes an integer.
static int32_t grid_lines(float length, double s)
{
    // The bound is applied while still a double, before the int conversion. For example, length
    // 800 at spacing 24 gives 34.3, so 34 lines.
    return (int32_t)std::fmin(length / s + 1, GRID_MOST_LINES);
}

// Dots at origin + k * spacing over the visible part r of the canvas. They come from an index range bounded by
// what is visible, never from stepping a coordinate: beyond 2^24 adding the spacing to a float
// changes nothing, and a canvas may be laid out far larger than the window.
static void draw_grid(qel_context* ctx, const qel_node_editor_frame* f, qel_rect r)
{
    // Also rejects NaN sizes, because comparisons with NaN are false.
    if (!(r.w > 0 && r.h > 0)) return;
    double s = GRID_SPACING * f->zoom;
    while (s < GRID_LEAST) s *= 2;
    // kx and ky are the first grid indexes at or after the visible edge.
    double kx = std::ceil((r.x - f->origin_x) / s), ky = std::ceil((r.y - f->origin_y) / s);
    int32_t nx = grid_lines(r.w, s), ny = grid_lines(r.h, s);
    qel_color c = qel_color_alpha(qel_theme_color(ctx, QEL_COLOR_BORDER_STRONG), qel_dark_mode(ctx) ? 0.32f : 0.42f);
    float radii[4] = {DOT / 2, DOT / 2, DOT / 2, DOT / 2};
    for (int32_t j = 0; j < ny; j++) {
        float y = (float)(f->origin_y + (ky + j) * s);
        // One more line than fits may be counted, so stepping stops once past the edge.
        if (y > r.y + r.h) break;
        for (int32_t i = 0; i < nx; i++) {
            float x = (float)(f->origin_x + (kx + i) * s);
            if (x > r.x + r.w) break;
            qel_rect dot = {x - DOT / 2, y - DOT / 2, DOT, DOT};
            qel_draw_rect(ctx, &dot, radii, c);
        }
    }
}

// The draw pass places everything against where the canvas is laid out in this frame. The
// caller's view may be gone by then: its pan was kept.
static void canvas_draw(qel_context* ctx, const qel_node* node, void* user)
{
    auto* f = (qel_node_editor_frame*)user;
    if (!f->submitted) return;  // begun but never ended: nothing was published
    qel_rect r = node->rect, clip = inset(r, 1);
    // Updated to this frame's layout, with the origin rebuilt from the pan kept at begin.
    f->canvas = r;
    f->origin_x = r.x + f->pan_x, f->origin_y = r.y + f->pan_y;
    qel_draw_push_clip(ctx, &clip);
    // Registers the rect whose id take_wheel compares with the scroll target in the next frame.
    qel_hit_rect_add_clipped(ctx, f->id ^ QEL_NODE_EDITOR_WHEEL_KEY, r);
    qel_rect visible = visible_part(ctx, r);
    if (f->show_grid) draw_grid(ctx, f, visible);
    qel_node_editor_draw_links(ctx, f, visible);
    qel_draw_pop_clip(ctx);
}

static void draw_box(qel_context* ctx, const qel_node_editor_frame* f)
{
    const qel_node_editor_state* s = f->state;
    qel_vec2 a = qel_node_editor_to_screen(f, s->box_x0, s->box_y0);
    qel_vec2 b = qel_node_editor_to_screen(f, s->box_x1, s->box_y1);
    // The box is stored in canvas units, so it is converted with the origin current at draw time.
    qel_rect r = {fminf(a.x, b.x), fminf(a.y, b.y), fabsf(b.x - a.x), fabsf(b.y - a.y)};
    qel_color fill = qel_theme_get_accent(ctx) ? qel_theme_color(ctx, QEL_COLOR_ACCENT_TINT)
                                               : qel_color_alpha(qel_theme_color(ctx, QEL_COLOR_TEXT), 0.04f);
    float radii[4] = {2, 2, 2, 2};
    qel_draw_rect_bordered(ctx, &r, radii, fill, qel_color_alpha(qel_theme_color(ctx, QEL_COLOR_ACCENT), 0.55f), 1);
}

// The world box: every node of this frame and the visible view.
static void minimap_world(const qel_node_editor_frame* f, float* x0, float* y0, float* x1, float* y1)
{
    // The world box starts as the visible view, so the minimap always shows the viewport even when
    // no node is near it.
    qel_vec2 v = to_canvas(f, {f->canvas.x, f->canvas.y});
    *x0 = v.x, *y0 = v.y;
    *x1 = v.x + f->canvas.w / f->zoom, *y1 = v.y + f->canvas.h / f->zoom;
    const qel_node_editor_buffer* b = f->submitted;
    for (int32_t i = 0; i < b->nodes.count; i++) {
        const qel_node_editor_node_entry& n = b->nodes.items[i];
        if (!finite_rect(n)) continue;
        *x0 = fminf(*x0, n.x), *y0 = fminf(*y0, n.y);
        *x1 = fmaxf(*x1, n.x + n.w), *y1 = fmaxf(*y1, n.y + n.h);
    }
}

static void draw_minimap(qel_context* ctx, const qel_node_editor_frame* f)
{
    qel_node_editor_state* s = f->state;
    // Marked invalid first. It stays invalid when the minimap is hidden, there are no nodes, the
    // canvas is too small or the scale is not finite; end and MINIMAP_DRAG read it next frame.
    s->minimap_valid = false;
    if (!f->show_minimap || f->submitted->nodes.count == 0) return;
    qel_rect c = f->canvas;
    // For example, a 400-wide canvas gives 0.28 * 400 / 168, about 0.67; 300 wide gives 0.5; 1000
    // wide is held to 1.
    float k = std::clamp(0.28f * c.w / MINIMAP_W, 0.5f, 1.0f);
    qel_rect m = {c.x + c.w - MINIMAP_INSET - MINIMAP_W * k, c.y + c.h - MINIMAP_INSET - MINIMAP_H * k, MINIMAP_W * k,
                  MINIMAP_H * k};
    // Skipped when the minimap would not leave the inset free at the left and top.
    if (!(m.x > c.x + MINIMAP_INSET && m.y > c.y + MINIMAP_INSET)) return;
    float x0, y0, x1, y1;
    minimap_world(f, &x0, &y0, &x1, &y1);
    // One scale for both axes keeps shapes true; the smaller fit wins and the map is centred in
    // the spare space.
    float scale = fminf((m.w - 2 * MINIMAP_PAD) / fmaxf(1, x1 - x0), (m.h - 2 * MINIMAP_PAD) / fmaxf(1, y1 - y0));
    if (!std::isfinite(scale)) return;
    s->minimap_origin_x = m.x + (m.w - (x1 - x0) * scale) / 2;
    s->minimap_origin_y = m.y + (m.h - (y1 - y0) * scale) / 2;
    s->minimap_scale = scale;
    s->minimap_world_x = x0, s->minimap_world_y = y0;
    s->minimap_rect = m;
    s->minimap_valid = true;
    float back = fmaxf(6, qel_theme_block_get(ctx)->radius_medium - 6);
    float back_radii[4] = {back, back, back, back}, small[4] = {1.5f, 1.5f, 1.5f, 1.5f}, view[4] = {2, 2, 2, 2};
    qel_draw_rect_bordered(ctx, &m, back_radii, qel_theme_color(ctx, QEL_COLOR_SURFACE),
                           qel_theme_color(ctx, QEL_COLOR_BORDER), 1);
    qel_rect clip = inset(m, 1);
    qel_draw_push_clip(ctx, &clip);
    // The mapping MINIMAP_DRAG inverts to pan the view.
    auto place = [&](float x, float y, float w, float h) {
        return qel_rect{s->minimap_origin_x + (x - x0) * scale, s->minimap_origin_y + (y - y0) * scale, w * scale,
                        h * scale};
    };
    qel_color chosen = qel_color_alpha(qel_theme_color(ctx, QEL_COLOR_ACCENT), 0.7f);
    qel_color other =
        qel_color_mix(qel_theme_color(ctx, QEL_COLOR_BORDER), qel_theme_color(ctx, QEL_COLOR_BORDER_STRONG), 0.35f);
    const qel_node_editor_buffer* b = f->submitted;
    for (int32_t i = 0; i < b->nodes.count; i++) {
        const qel_node_editor_node_entry& n = b->nodes.items[i];
        if (!finite_rect(n)) continue;
        qel_rect r = place(n.x, n.y, n.w, n.h);
        // At least 2 pixels, so small nodes stay visible.
        r.w = fmaxf(r.w, 2), r.h = fmaxf(r.h, 2);
        qel_draw_rect(ctx, &r, small, qel_node_editor_selected(ctx, s, n.node) ? chosen : other);
    }
    qel_vec2 v = to_canvas(f, {c.x, c.y});
    qel_rect vr = place(v.x, v.y, c.w / f->zoom, c.h / f->zoom);
    qel_color text = qel_theme_color(ctx, QEL_COLOR_TEXT);
    qel_draw_rect_bordered(ctx, &vr, view, qel_color_alpha(text, 0.025f), qel_color_alpha(text, 0.3f), 1);
    qel_draw_pop_clip(ctx);
}

static void overlay_draw(qel_context* ctx, const qel_node*, void* user)
{
    auto* f = (const qel_node_editor_frame*)user;
    // Drawn in order, so the minimap drawn last covers the preview, box and focus ring.
    if (f->state->mode == QEL_NODE_EDITOR_LINK_DRAG) qel_node_editor_draw_link_preview(ctx, f);
    if (f->state->mode == QEL_NODE_EDITOR_BOX_SELECT) draw_box(ctx, f);
    if (f->focus_visible) {
        qel_rect r = inset(f->canvas, 1);
        float radius = qel_theme_block_get(ctx)->radius_medium - 1;
        float radii[4] = {radius, radius, radius, radius};
        qel_draw_rect_bordered(ctx, &r, radii, 0, qel_theme_color(ctx, QEL_COLOR_FOCUS_RING), 2);
    }
    draw_minimap(ctx, f);
}
