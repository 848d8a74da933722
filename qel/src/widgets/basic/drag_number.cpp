// The drag number: dragging and keys on the field, the switch to and from its text field with
// the reading of what was typed, and the range track. The text field is text_input.cpp's and
// reading numbers is number_text's.
#include "qel/drag_number.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/core.h"
#include "kit/state_records.h"
#include "text/number_text.h"
#include "qel/anim.h"
#include "qel/arena.h"
#include "qel/color.h"
#include "qel/draw.h"
#include "qel/font.h"
#include "qel/id.h"
#include "qel/state.h"
#include "qel/text_input.h"
#include "qel/text_units.h"
#include "qel/text_widgets.h"
#include "qel/theme.h"
#include "qel/widget_feel.h"
#include "kit/widget_nodes.h"

// Combined with the field's id by XOR to give the text field an id of its own, under which
// edit_frame checks focus and start_editing activates it.
static const uint32_t EDIT_KEY = 0x5c2b;
// A press must travel more than DRAG_THRESHOLD along x before the value follows the pointer; a
// release before that counts as a click that opens the text field.
static const float DRAG_THRESHOLD = 3, DEFAULT_WIDTH = 160;

// Kept per id from frame to frame. editing picks whether the text field or the drag field runs;
// press_x and press_value hold the press so each frame's drag is worked out from it rather than
// summed from moves; shown is the eased track fill, seeded once as shown_set records.
struct drag_state {
    uint8_t editing, dragged;
    char text[48];
    float hover;
    float press_x, press_value;
    float shown;
    uint8_t shown_set;
};

struct drag_setup {
    uint32_t id;
    float min, max, step;
    const char* format;
    qel_size width;
};

// v held to min..max and to the finite floats: no step or typed number makes a value infinite.
static float clamped(float v, float min, float max)
{
    // The limits are first pulled in to plus or minus FLT_MAX, so a min of -infinity acts as
    // -FLT_MAX. A NaN v comes out as the lower limit, since fmaxf returns its other operand; with
    // min above max the result is max.
    return fminf(fmaxf(v, fmaxf(min, -FLT_MAX)), fminf(max, FLT_MAX));
}

// A hundredth of the range, in double so that the whole float range gives a finite step; 1 when
// that is no finite step.
static float derived_step(float min, float max)
{
    // Example: 0..50 gives 0.5, and the whole float range gives about 6.8e36 instead of
    // overflowing. A max at or below min, or a NaN limit, fails the test and gives 1.
    float step = (float)(((double)max - min) / 100);
    return step > 0 && step <= FLT_MAX ? step : 1;
}

// --- Editing ---

// The value as the text field opens with it.
static void opening_text(qel_context* ctx, const drag_setup& d, float value, char (&text)[sizeof drag_state::text])
{
    // The buffer is a reference to an array sized like drag_state::text, so sizeof gives its 48
    // bytes and a longer formatted number is cut short.
    snprintf(text, sizeof text, "%s", qel_format_number(ctx, d.format, value));
}

// Takes a finite number typed into the buffer, clamped. The text the field opened with is no
// input: it keeps the exact value, which the format may have rounded. Anything else leaves it too.
static void take_typed(qel_context* ctx, const drag_state* s, const drag_setup& d, float* value)
{
    char opened[sizeof s->text];
    opening_text(ctx, d, *value, opened);
    double typed;
    // Example: with format %.0f a value of 2.4 opens as 2, and leaving that text untouched keeps
    // 2.4 instead of reading 2 back. Clamping the double to plus or minus FLT_MAX before the cast
    // keeps 1e300 from becoming infinity.
    if (strcmp(s->text, opened) != 0 && qel_number_read(s->text, &typed))
        *value = clamped((float)fmin(fmax(typed, -FLT_MAX), FLT_MAX), d.min, d.max);
}

// Runs in place of the drag field while editing. Escape is taken only when the text field holds
// focus; it leaves without reading the text and hands focus back to the drag field, and the early
// return builds no text field this frame.
static void edit_frame(qel_context* ctx, const char* label, drag_state* s, const drag_setup& d, float* value)
{
    uint32_t edit_id = d.id ^ EDIT_KEY;
    if (qel_focused_id(ctx) == edit_id && qel_key_take(ctx, QEL_KEY_ESCAPE)) {
        s->editing = 0;
        qel_set_focus(ctx, d.id, false);
        return;
    }
    qel_text_input_opts o = {};
    o.placeholder = qel_arena_strdup(ctx, label ? label : "", qel_label_visible_len(label));
    o.width = d.width;
    uint32_t result = qel_input_text_ex(ctx, edit_id, s->text, sizeof s->text, &o, false, false, nullptr);
    if (result & QEL_INPUT_SUBMITTED) {
        // Since editing ends here, the same qel_drag_number call goes on to drag_frame in this
        // frame, where a pending Enter would start editing again.
        ctx->input.key_presses[QEL_KEY_ENTER] = 0;  // the field's; it must not reopen it
        take_typed(ctx, s, d, value);
        s->editing = 0;
        qel_set_focus(ctx, d.id, false);
    } else if (result & QEL_INPUT_FOCUS_LOST) {
        take_typed(ctx, s, d, value);
        s->editing = 0;
    }
}

// The text is filled before the field is activated. The call that starts editing still builds the
// drag field; the text field first appears on the next call.
static void start_editing(qel_context* ctx, drag_state* s, const drag_setup& d, float value)
{
    opening_text(ctx, d, value, s->text);
    s->editing = 1;
    qel_text_activate(ctx, d.id ^ EDIT_KEY);
}

// --- Dragging and keys ---

static void drag_frame(qel_context* ctx, drag_state* s, const drag_setup& d, const qel_interaction& it, float* value)
{
    float x = qel_mouse_pos(ctx).x;
    if (it.active && qel_mouse_pressed(ctx, 0)) {
        s->press_x = x;
        s->press_value = *value;
        s->dragged = 0;
    }
    if (it.active && qel_mouse_down(ctx, 0)) {
        // The value is the press value plus one step per unit of travel, rounded to a multiple of
        // the step, so going back to the press point restores it. Example: step 0.5, press value
        // 1.2 and dx 10 give 12.4 steps, rounded to 12, so 6. Shift divides the step by ten.
        float dx = x - s->press_x;
        if (fabsf(dx) > DRAG_THRESHOLD) s->dragged = 1;
        if (s->dragged) {
            float step = qel_modifiers(ctx) & QEL_MOD_SHIFT ? d.step / 10 : d.step;
            *value = clamped(roundf((s->press_value + dx * step) / step) * step, d.min, d.max);
        }
    }
    bool enter = it.focused && it.focus_visible && qel_key_pressed(ctx, QEL_KEY_ENTER);
    // A pointer click opens the text field only when the press never became a drag; a click the
    // interaction reports as activated by a key does not. Starting to edit skips the arrow keys
    // for this frame.
    if ((it.clicked && !it.activated_by_key && !s->dragged) || enter) {
        start_editing(ctx, s, d, *value);
        return;
    }
    if (!it.focused) return;
    // Shift multiplies the key step by ten, the opposite of dragging, where it divides. An
    // increasing and a decreasing key pressed together cancel out, since both clamped changes
    // apply.
    float step = d.step * (qel_modifiers(ctx) & QEL_MOD_SHIFT ? 10.0f : 1.0f);
    if (qel_key_pressed(ctx, QEL_KEY_RIGHT) || qel_key_pressed(ctx, QEL_KEY_UP))
        *value = clamped(*value + step, d.min, d.max);
    if (qel_key_pressed(ctx, QEL_KEY_LEFT) || qel_key_pressed(ctx, QEL_KEY_DOWN))
        *value = clamped(*value - step, d.min, d.max);
}

// --- Look ---

void qel_drag_number_draw(qel_context* ctx, const qel_node* node, void* user)
{
    // The corner radius is capped at half the height, and the track is inset by most of it to
    // clear the rounded corners: a 32-high field with radius 6 is inset 7.4 on each side.
    const auto* d = (const qel_drag_number_record*)user;
    const qel_rect& r = node->rect;
    float radius = fminf(node->radii[0], r.h / 2);
    float inset = 0.9f * radius + 2, width = r.w - 2 * inset;
    if (width > 0) {
        float radii[4] = {0.75f, 0.75f, 0.75f, 0.75f};
        // A 1.5-high line whose bottom sits 2 units above the field's bottom edge; hover raises
        // its alpha from 0.5 to 1, and the fill's from 0.55 to 1.
        qel_rect track = {r.x + inset, r.y + r.h - 3.5f, width, 1.5f};
        qel_draw_rect(ctx, &track, radii, qel_color_alpha(d->track, 0.5f + 0.5f * d->hover));
        if (d->fraction > 0) {
            qel_rect filled = {track.x, track.y, d->fraction * width, 1.5f};
            qel_draw_rect(ctx, &filled, radii, qel_color_alpha(d->fill, 0.55f + 0.45f * d->hover));
        }
    }
    qel_draw_focus_ring(ctx, &r, node->radii, d->focus);
}

// An icon takes the label's place; with neither, only the spacer comes before the value, which it
// pushes to the far end, with the suffix after it.
static void field_contents(qel_context* ctx, const char* label, const qel_drag_number_opts* o, const char* value_text)
{
    float small = qel_text_small_scaled(ctx);
    qel_color muted = qel_color_token(QEL_COLOR_TEXT_MUTED);
    if (o->icon) {
        qel_icon_glyph(ctx, o->icon, 16, qel_theme_color(ctx, QEL_COLOR_TEXT_MUTED));
    } else if (int32_t visible = qel_label_visible_len(label)) {
        qel_node_at(ctx, qel_node_text(ctx, label, visible, QEL_FONT_BODY, small, muted, false))->line_height = 1.3f;
    }
    qel_spacer(ctx);
    qel_text_leaf(ctx, value_text, -1, QEL_FONT_BODY, qel_text_body_scaled(ctx),
                  qel_color_token(QEL_COLOR_TEXT), false, 1.3f);
    if (o->suffix) qel_node_text(ctx, o->suffix, -1, QEL_FONT_BODY, small, muted, false);
}

static void field_node(qel_context* ctx, const char* label, const qel_drag_number_opts* o, const drag_setup& d,
                       const drag_state* s, const qel_interaction& it, float value)
{
    // The node starts at DEFAULT_WIDTH; only a width other than a zero fit, which zeroed options
    // give, replaces it.
    float h = qel_control_height(ctx, 0);
    int32_t index = qel_node_sized(ctx, d.id, {QEL_SIZE_FIXED, DEFAULT_WIDTH}, {QEL_SIZE_FIXED, h});
    qel_node* n = qel_node_at(ctx, index);
    if (d.width.kind != QEL_SIZE_FIT || d.width.value != 0) n->width = d.width;
    n->direction = QEL_DIR_ROW;
    n->align = QEL_ALIGN_CENTER;
    n->pad_left = n->pad_right = 12;
    n->gap = o->suffix ? 4.0f : 8.0f;
    n->fill = qel_color_token(QEL_COLOR_SURFACE);
    n->border_width = 1;
    n->border = qel_field_border_color(ctx, s->hover);
    qel_node_round(n, fminf(ctx->theme.current.radius_small, h / 2));
    // The fill is clamped to 0..1 because a value outside min..max, never clamped on entry, gives
    // a fraction outside it.
    qel_drag_number_record record = {qel_unit_clamp(s->shown), s->hover,
                                     it.focused && it.focus_visible ? 1.0f : 0.0f, qel_focus_color(ctx),
                                     qel_theme_color(ctx, QEL_COLOR_BORDER)};
    qel_node_draw_with(ctx, index, qel_drag_number_draw, &record, sizeof record, true);
    qel_node_mark_interactive(ctx, index, QEL_INTERACT_FOCUSABLE);
    // With HOLD_OUTSIDE a drag goes on off the field, so the resize cursor stays for the whole
    // drag, not only while hovered.
    if (it.hovered || s->dragged) qel_set_cursor(ctx, QEL_CURSOR_RESIZE_EW);
    qel_node_push(ctx, index);
    field_contents(ctx, label, o, qel_format_number(ctx, d.format, value));
    qel_node_pop(ctx);
}

// Returns whether the value changed in this call. A null value works on a local that starts at
// min, and null options act as zeroed ones.
bool qel_drag_number(qel_context* ctx, const char* label, float* value, float min, float max,
                     const qel_drag_number_opts* options)
{
    const qel_drag_number_opts none = {};
    const qel_drag_number_opts* o = options ? options : &none;
    float own = min;
    float* v = value ? value : &own;
    float before = *v;
    drag_setup d = {qel_id(ctx, label), min, max, o->step, o->format ? o->format : "%.0f", o->width};
    // Written as a negated test so that a NaN step is replaced as well.
    if (!(d.step > 0)) d.step = derived_step(min, max);
    auto* s = qel_state_record_of<drag_state>(ctx, d.id, "drag_state");

    // Editing runs first, so a frame in which it ends (submit, Escape or lost focus) still builds
    // the drag field below.
    if (s->editing) edit_frame(ctx, label, s, d, v);
    if (!s->editing) {
        qel_interaction it = qel_interact(ctx, d.id, QEL_INTERACT_FOCUSABLE | QEL_INTERACT_HOLD_OUTSIDE);
        drag_frame(ctx, s, d, it, v);
        s = qel_state_record_of<drag_state>(ctx, d.id, "drag_state");
        float fill = max > min ? (*v - min) / (max - min) : 0.0f;
        // The first frame seeds shown with the fill, so the bar does not ease in from zero.
        if (!s->shown_set) {
            s->shown = fill;
            s->shown_set = 1;
        }
        qel_anim_exp(ctx, &s->shown, fill, 0.08f);
        qel_anim_exp(ctx, &s->hover, it.hovered ? 1.0f : 0.0f, 0.14f);
        field_node(ctx, label, o, d, s, it, *v);
    }
    qel_set_last_item(ctx, d.id);
    return qel_float_changed(before, *v);
}
