// Modal sheets: the dialog and side sheet container with its scrim, panel, title row and body,
// the topmost-sheet record that decides who takes Escape and the scrim's click, and the keyboard
// focus that a modal opening takes away from the page and gives back to its opener as it closes.
// Popups share the z counter (popup.cpp).
#include "qel/sheet.h"

#include <cmath>
#include <cstring>

#include "core/core.h"
#include "overlays/overlay_state.h"
#include "qel/button.h"
#include "qel/font.h"
#include "qel/icons.h"
#include "qel/id.h"
#include "qel/input.h"
#include "qel/scroll_container.h"
#include "qel/state.h"
#include "qel/text_units.h"
#include "qel/theme.h"
#include "kit/widget_nodes.h"

// Each key is XORed into an id so that related ids differ. The two sheet keys let a dialog and a
// side sheet with the same label get separate ids and state. The scrim and panel keys derive those
// nodes' ids from the sheet's id.
static const uint32_t DIALOG_KEY = 0xD1A106u, SIDE_SHEET_KEY = 0x5EE7u;
static const uint32_t SCRIM_KEY = 0x5C819u, PANEL_KEY = 0x9A4Eu;

// State kept per sheet id from frame to frame. spring feeds qel_overlay_fade. open is the previous
// frame's open flag, so advance can see opening and closing edges. opened_frame marks the frame
// the sheet opened. z is taken once at opening, so the sheet stays above whatever was open before
// it.
struct sheet_state {
    float spring[2];
    uint64_t opened_frame;
    uint8_t open;
    int32_t z;
};

// --- The topmost modal ---

bool qel_modal_is_topmost(qel_context* ctx, uint32_t id)
{
    // Reads last_top_sheet rather than top_sheet, which claims are still writing this frame. A
    // zero record names no sheet and lets any sheet through.
    const qel_overlay_state* o = qel_overlays(ctx);
    if (o->last_top_sheet && o->last_top_sheet != id) return false;
    for (int32_t i = 0; i < o->slot_count; i++)
        if (o->slots[i].open) return false;
    return true;
}

void qel_modal_claim_top(qel_context* ctx, uint32_t id, int32_t z, bool opened_now)
{
    qel_overlay_state* o = qel_overlays(ctx);
    // The highest z wins, whatever the order of calls, and a tie keeps the earlier claim. For
    // example, a sheet at z 5 claims first and a sheet at z 3 is then ignored.
    if (o->top_sheet && z <= o->top_sheet_z) return;
    o->top_sheet = id;
    o->top_sheet_z = z;
    qel_interaction_state* in = &ctx->interaction;
    // The interaction layer is raised only when this z beats it, so a popup's higher layer is
    // kept.
    if (z > in->top_layer_z) {
        in->top_layer = id;
        in->top_layer_z = z;
    }
    if (opened_now) qel_set_focus(ctx, 0, false);  // nothing behind keeps the keyboard
}

int32_t qel_scrim_begin(qel_context* ctx, uint32_t layer, int32_t z, float t, bool* clicked)
{
    // The scrim's own id gives the click; the caller decides whether that click dismisses
    // anything.
    uint32_t scrim = layer ^ SCRIM_KEY;
    qel_interaction it = qel_interact(ctx, scrim, 0);
    *clicked = it.clicked;
    // The overlay fills the display at the given z, so the scrim covers the whole page.
    qel_overlay_begin(ctx, layer, z, 0, QEL_PLACE_FILL, 0);
    int32_t index = qel_node_sized(ctx, scrim, {QEL_SIZE_GROW, 1}, {QEL_SIZE_GROW, 1});
    qel_node* n = qel_node_at(ctx, index);
    // The scrim's alpha follows t, so it fades in and out with the panel.
    n->fill = qel_color_alpha(qel_color_resolve(ctx, qel_color_token(QEL_COLOR_SCRIM)), t);
    // BLOCKING keeps the page under the scrim from taking the pointer.
    n->flags |= QEL_NODE_INTERACTIVE | QEL_NODE_BLOCKING;
    // A stack lets the panel be placed by the scrim's align and justify, which place_panel sets.
    n->direction = QEL_DIR_STACK;
    // Left pushed; qel_scrim_end pops this node before it ends the overlay.
    qel_node_push(ctx, index);
    return index;
}

void qel_scrim_end(qel_context* ctx)
{
    qel_node_pop(ctx);
    qel_overlay_end(ctx);
}

void qel_overlay_panel_style(qel_context* ctx, qel_node* n, float radius, float light_border_alpha)
{
    n->fill = qel_color_token(QEL_COLOR_ELEVATED);
    // Dark mode uses the border token; light mode uses black at light_border_alpha (0.06 from
    // place_panel).
    n->border = qel_dark_mode(ctx) ? qel_color_token(QEL_COLOR_BORDER)
                                   : qel_color_alpha(0xFF000000u, light_border_alpha);
    n->border_width = 1;
    qel_node_round(n, radius);
    n->elevation = 3;
    n->flags |= QEL_NODE_HOVER_OPAQUE;
}

// --- The focus a modal gives back ---

// The overlay layer a focusable item was built in this frame or the last; 0 for the page.
static uint32_t focus_layer(qel_context* ctx, uint32_t item)
{
    const qel_interaction_state* s = &ctx->interaction;
    // This frame's focus order is searched first, then last frame's. An item in neither one counts
    // as the page.
    const qel_focus_order* orders[] = {&s->focus, &s->last_focus};
    for (const qel_focus_order* order : orders)
        for (int32_t k = 0; k < order->count; k++)
            if (order->ids[k] == item) return order->layers[k];
    return 0;
}

// Takes the modal's record of its opener out of the list; false when it has none.
static bool take_opener(qel_overlay_state* o, uint32_t modal, qel_modal_opener* out)
{
    for (int32_t i = 0; i < o->opener_count; i++) {
        if (o->openers[i].modal != modal) continue;
        *out = o->openers[i];
        // Closing the gap keeps the list oldest first, so index 0 is always the oldest record. For
        // example, taking B from [A, B, C] leaves [A, C].
        memmove(&o->openers[i], &o->openers[i + 1], (size_t)(o->opener_count - i - 1) * sizeof o->openers[0]);
        o->opener_count--;
        return true;
    }
    return false;
}

// Past the list's room the oldest record goes.
void qel_modal_note_opener(qel_context* ctx, uint32_t modal)
{
    qel_overlay_state* o = qel_overlays(ctx);
    qel_modal_opener dropped;
    // A modal opening again replaces its old record instead of adding a second one.
    take_opener(o, modal, &dropped);
    // At capacity, the oldest record, openers[0], is dropped.
    if (o->opener_count == QEL_SHEET_STACK_CAPACITY) take_opener(o, o->openers[0].modal, &dropped);
    const qel_interaction_state* s = &ctx->interaction;
    // Saves what was focused before claim_top clears the focus, along with its layer and
    // focus_visible.
    o->openers[o->opener_count++] = {modal, s->focused, focus_layer(ctx, s->focused), s->focus_visible};
}

void qel_modal_return_focus(qel_context* ctx, uint32_t modal)
{
    qel_overlay_state* o = qel_overlays(ctx);
    qel_modal_opener mine;
    if (!take_opener(o, modal, &mine)) return;
    bool handed_on = false;
    // A modal opened from inside the closing one inherits the closing modal's opener. For example,
    // page button P opens M, and an item in M opens N. When M closes, N's record becomes {N, P,
    // 0}, so focus later returns past M.
    for (int32_t i = 0; i < o->opener_count; i++) {
        if (o->openers[i].layer != modal) continue;
        o->openers[i] = {o->openers[i].modal, mine.item, mine.layer, mine.focus_visible};
        handed_on = true;
    }
    const uint32_t focused = ctx->interaction.focused;
    // Focus that has moved outside the closing modal stays where it is. Focus that is empty or
    // inside the modal is restored.
    if (focused && focus_layer(ctx, focused) != modal) return;
    // Handed on, it still leaves the closing modal: a dialog that a palette's command opens cannot
    // take it as it opens, the palette being above it in that frame.
    qel_set_focus(ctx, handed_on ? 0 : mine.item, mine.focus_visible);
}

// --- Sheets ---

// Opening, closing and dismissal; false once a closed sheet has faded out.
static bool advance(qel_context* ctx, uint32_t sheet_id, sheet_state* st, uint8_t* open, bool side_sheet, float* t)
{
    bool is_open = open && *open;
    // The opening edge is handled before the sheet's claim in qel_sheet_begin. The opener is
    // therefore recorded while it still holds the focus.
    if (is_open && !st->open) {
        st->opened_frame = ctx->clock.frame_count;
        st->z = qel_overlay_next_z(ctx);
        qel_modal_note_opener(ctx, sheet_id);
    } else if (!is_open && st->open) {
        qel_modal_return_focus(ctx, sheet_id);
    }
    st->open = is_open;
    // A side sheet takes longer to come in than a dialog. t, used below as opacity and slide
    // fraction, comes back through the out-parameter.
    return qel_overlay_fade(ctx, st->spring, is_open, side_sheet ? 0.42f : 0.34f, 0.16f, t);
}

static void place_panel(qel_context* ctx, int32_t scrim, int32_t panel, float size, bool side_sheet, uint32_t side,
                        float t)
{
    const qel_theme* th = qel_theme_block_get(ctx);
    qel_vec2 display = qel_ctx_display_size(ctx);
    qel_node* s = qel_node_at(ctx, scrim);
    qel_node* p = qel_node_at(ctx, panel);
    qel_overlay_panel_style(ctx, p, th->radius_large, 0.06f);
    p->gap = 16;
    p->pad_top = p->pad_right = p->pad_bottom = p->pad_left = 24;
    if (!side_sheet) {
        s->align = QEL_ALIGN_CENTER;
        s->justify = QEL_JUSTIFY_CENTER;
        // Keeps a 16-pixel margin on each side. For example, a 440 dialog on a 400-wide display
        // becomes 368 wide.
        p->width = {QEL_SIZE_FIXED, fminf(size, display.x - 32)};
        p->max_h = display.y - 48;
        p->opacity = t;
        // As t goes from 0 to 1, the scale grows from 0.96 to 1 and the panel rises 10 pixels into
        // place.
        p->scale = 0.96f + 0.04f * t;
        p->translate_y = (1 - t) * 10;
        return;
    }
    // The 8-pixel scrim padding is why the side sheet's sizes subtract 16.
    s->pad_top = s->pad_right = s->pad_bottom = s->pad_left = 8;
    s->align = side == QEL_SHEET_RIGHT ? QEL_ALIGN_END : QEL_ALIGN_START;
    s->justify = side == QEL_SHEET_BOTTOM ? QEL_JUSTIFY_END : QEL_JUSTIFY_START;
    // At t of 0, a 400 right sheet sits 424 pixels to the right, past its width and padding, so it
    // starts off-screen.
    float slide = (size + 24) * (1 - t);
    bool across = side == QEL_SHEET_BOTTOM || side == QEL_SHEET_TOP;
    // Top and bottom sheets span the width; left and right sheets span the height. size limits the
    // other side.
    p->width = {QEL_SIZE_FIXED, across ? display.x - 16 : fminf(size, display.x - 16)};
    p->height = {QEL_SIZE_FIXED, across ? fminf(size, display.y - 16) : display.y - 16};
    float sign = side == QEL_SHEET_LEFT || side == QEL_SHEET_TOP ? -1.0f : 1.0f;
    (across ? p->translate_y : p->translate_x) = sign * slide;
}

static void header(qel_context* ctx, const char* title, const char* description, uint8_t* open, bool close_button)
{
    const qel_theme* th = qel_theme_block_get(ctx);
    qel_style row = {};
    row.gap = 12;
    row.align = QEL_ALIGN_START;
    qel_row_begin(ctx, &row);
    qel_style col = {};
    col.gap = 6;
    col.width = {QEL_SIZE_GROW, 1};
    qel_column_begin(ctx, &col);
    qel_text_leaf(ctx, title, qel_label_visible_len(title), QEL_FONT_MEDIUM, qel_scaled(ctx, th->heading[3]),
                  qel_color_token(QEL_COLOR_TEXT), true, 1.3f);
    if (description)
        qel_text_leaf(ctx, description, -1, QEL_FONT_BODY, qel_text_body_scaled(ctx),
                      qel_color_token(QEL_COLOR_TEXT_SECONDARY), true, 1.5f);
    qel_container_end(ctx);
    if (close_button) {
        qel_button_opts b = {};
        b.size = 1;
        b.tooltip = "Close";
        // A click clears *open, and advance starts the closing fade on the next frame.
        if (qel_icon_button(ctx, QEL_ICON_X, &b) && open) *open = 0;
        // Nudges the close button up and to the right, but only when its node is found.
        qel_node* n = qel_node_at(ctx, qel_node_latest_with_id(ctx, qel_last_item_id(ctx)));
        if (n) {
            n->translate_x = 6;
            n->translate_y = -4;
        }
    }
    qel_container_end(ctx);
}

bool qel_sheet_begin(qel_context* ctx, uint32_t sheet_id, const char* title, uint8_t* open, const char* description,
                     float size, bool no_dismiss, bool close_button, bool side_sheet, uint32_t side)
{
    sheet_state* st = (sheet_state*)qel_state_get(ctx, sheet_id, sizeof(sheet_state));
    float t = 0;
    if (!advance(ctx, sheet_id, st, open, side_sheet, &t)) return false;
    // After advance returns true with open cleared, the sheet is still fading out.
    bool closing = !st->open;
    bool dismissable = !closing && !no_dismiss && qel_modal_is_topmost(ctx, sheet_id);
    // Escape is left to a text field that was active last frame. qel_key_take consumes the key, so
    // only one sheet acts on it.
    if (dismissable && !ctx->text_fields.active_last_frame && qel_key_take(ctx, QEL_KEY_ESCAPE)) *open = 0;
    // A closing sheet makes no claim, so the sheet below it can take Escape and clicks again.
    // opened_now is true only on the opening frame, which clears the focus.
    if (!closing) qel_modal_claim_top(ctx, sheet_id, st->z, st->opened_frame == ctx->clock.frame_count);

    bool scrim_clicked = false;
    int32_t scrim = qel_scrim_begin(ctx, sheet_id, st->z, t, &scrim_clicked);
    if (dismissable && scrim_clicked) *open = 0;
    int32_t panel = qel_node_open(ctx, sheet_id ^ PANEL_KEY);
    place_panel(ctx, scrim, panel, size, side_sheet, side, t);
    qel_node_push(ctx, panel);
    // Each step pushed from here on is undone in reverse order by qel_sheet_end.
    qel_stack_push(&qel_overlays(ctx)->sheet_depth, QEL_SHEET_STACK_CAPACITY);
    qel_push_disabled(ctx, closing);  // a closing sheet's body takes no input
    qel_push_id_int(ctx, (int32_t)sheet_id);
    header(ctx, title ? title : "", description, open, close_button);
    if (side_sheet) {
        qel_style body = {};
        body.height = {QEL_SIZE_GROW, 1};
        body.width = {QEL_SIZE_GROW, 1};
        body.gap = 16;
        // Only side sheets scroll their body; a dialog is instead limited by max_h.
        qel_scroll_begin(ctx, qel_id(ctx, "#sheet-body"), &body, false);
    }
    return true;
}

void qel_sheet_end(qel_context* ctx, bool side_sheet)
{
    qel_overlay_state* o = qel_overlays(ctx);
    // Returns at once when the depth stack records no begin left open.
    if (o->sheet_depth.depth == 0 && o->sheet_depth.overflow == 0) return;
    if (side_sheet) qel_scroll_end(ctx);
    qel_pop_id(ctx);
    qel_node_pop(ctx);
    qel_scrim_end(ctx);
    qel_stack_pop(&o->sheet_depth, 0);
    qel_pop_disabled(ctx);
}

bool qel_dialog_begin(qel_context* ctx, const char* label, uint8_t* open, const qel_dialog_options* options)
{
    const qel_dialog_options none = {};
    const qel_dialog_options* op = options ? options : &none;
    // A null options pointer reads as all zeros, giving a width of 440, dismissal allowed and a
    // close button.
    return qel_sheet_begin(ctx, qel_id(ctx, label) ^ DIALOG_KEY, label, open, op->description,
                           op->width > 0 ? op->width : 440, op->no_dismiss, !op->hide_close_button, false, 0);
}

void qel_dialog_end(qel_context* ctx)
{
    qel_sheet_end(ctx, false);
}

void qel_dialog_footer_begin(qel_context* ctx)
{
    qel_style row = {};
    row.justify = QEL_JUSTIFY_END;
    row.padding_top = 8;
    row.gap = 8;
    row.width = {QEL_SIZE_GROW, 1};
    qel_row_begin(ctx, &row);
}

void qel_dialog_footer_end(qel_context* ctx)
{
    qel_container_end(ctx);
}

bool qel_side_sheet_begin(qel_context* ctx, const char* label, uint8_t* open, const qel_side_sheet_options* options)
{
    const qel_side_sheet_options none = {};
    const qel_side_sheet_options* op = options ? options : &none;
    // Side sheets default to 400 and are always dismissable and closable; a zero side gives a
    // top-left start here.
    return qel_sheet_begin(ctx, qel_id(ctx, label) ^ SIDE_SHEET_KEY, label, open, op->description,
                           op->size > 0 ? op->size : 400, false, true, true, op->side);
}

void qel_side_sheet_end(qel_context* ctx)
{
    qel_sheet_end(ctx, true);
}
