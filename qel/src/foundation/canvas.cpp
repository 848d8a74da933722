// Canvases: the box, its interaction and the draw callback that clips the caller's painting to
// the box. The painting itself is the caller's.
#include "qel/canvas.h"

#include <cstring>

#include "qel/arena.h"
#include "qel/draw.h"
#include "qel/id.h"
#include "qel/input.h"
#include "qel/state.h"

// Builds a sized, interactive box whose painting the caller supplies. qel_canvas_ex takes an id
// from the label, gets the interaction, and reads the id's stored rect and the mouse position
// before adding this frame's node. When there is a draw function or a visible focus ring, it
// attaches canvas_draw with a canvas_payload held in the arena. The result carries hover, hold,
// click and focus state, plus the mouse position relative to the box's corner.
struct canvas_payload {
    qel_canvas_fn draw;
    const void* user;
    uint8_t ring;
};

// The caller's painting inside the box, the ring outside it.
static void canvas_draw(qel_context* ctx, const qel_node* node, void* user)
{
    const auto* p = (const canvas_payload*)user;
    if (p->draw) {
        // The clip keeps the caller's painting inside the rect; it is popped before the ring so
        // the ring is not clipped.
        qel_draw_push_clip(ctx, &node->rect);
        p->draw(ctx, node->rect, p->user);
        qel_draw_pop_clip(ctx);
    }
    if (p->ring) qel_draw_focus_ring(ctx, &node->rect, node->radii, 1.0f);
}

qel_canvas_result qel_canvas(qel_context* ctx, const char* label, qel_size width, qel_size height, qel_canvas_fn draw,
                             const void* user, size_t user_size)
{
    // Same as qel_canvas_ex with no extra interaction flags, so only QEL_INTERACT_HOLD_OUTSIDE
    // applies.
    return qel_canvas_ex(ctx, label, width, height, draw, user, user_size, 0);
}

qel_canvas_result qel_canvas_ex(qel_context* ctx, const char* label, qel_size width, qel_size height,
                                qel_canvas_fn draw, const void* user, size_t user_size, uint32_t interact_flags)
{
    // A null label falls back to the fixed "canvas" string, so unlabelled canvases in one scope
    // share an id.
    uint32_t id = qel_id(ctx, label ? label : "canvas");
    qel_interaction it = qel_interact(ctx, id, QEL_INTERACT_HOLD_OUTSIDE | interact_flags);
    qel_rect r = qel_id_rect(ctx, id);
    qel_vec2 p = qel_mouse_pos(ctx);
    int32_t index = qel_node_sized(ctx, id, width, height);
    qel_node_mark_interactive(ctx, index, interact_flags);
    bool ring = it.focused && it.focus_visible;
    if (draw || ring) {
        auto* payload = (canvas_payload*)qel_arena_alloc(ctx, sizeof(canvas_payload));
        payload->draw = draw;
        payload->user = user;
        payload->ring = ring;
        // With a nonzero size the user data is copied into the arena, so the callback reads the
        // copy made now; with size 0 the pointer is kept as given.
        if (user && user_size) payload->user = memcpy(qel_arena_alloc(ctx, user_size), user, user_size);
        qel_node* n = qel_node_at(ctx, index);
        n->draw = canvas_draw;
        n->draw_user = payload;
    }
    qel_set_last_item(ctx, id);
    // Local mouse coordinates: with the box at x 40 and the mouse at x 55, the second-to-last
    // offset pair gives 15.
    return {r.x, r.y, r.w, r.h, it.hovered, it.held, it.clicked, p.x - r.x, p.y - r.y, it.focused, it.focus_visible};
}
