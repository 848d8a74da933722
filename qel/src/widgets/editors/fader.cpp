// The fader: the thumb's jump and drag along the travel, its marks and value text, and the
// built-in meter whose ballistics and bars are the level meter's.
#include "kit/state_records.h"
#include "qel/fader.h"

#include <algorithm>
#include <cmath>

#include "core/core.h"
#include "kit/widget_nodes.h"
#include "qel/anim.h"
#include "qel/arena.h"
#include "qel/color.h"
#include "qel/draw.h"
#include "qel/font.h"
#include "qel/frame.h"
#include "qel/id.h"
#include "qel/input.h"
#include "qel/knob.h"
#include "qel/level_meter.h"
#include "qel/state.h"
#include "qel/text.h"
#include "qel/text_units.h"
#include "qel/theme.h"
#include "qel/widget_feel.h"
#include "widgets/editors/knob_parts.h"
#include "widgets/editors/meter_bars.h"

// Draws and drives a fader. qel_fader maps the caller's value to a 0..1 position, moves it by
// pointer drag and by keys, and writes the result back. Each frame it snapshots colours, mark
// labels and meter bars into a fader_paint. fader_nodes lays out the caption, the value text and
// the fader node, whose draw callback qel_fader_draw paints the track, marks, meter strip and
// thumb from that copied snapshot. fader_state lives per widget id across frames and carries the
// animated thumb position, the press fade, the drag and the meter ballistics. The item id is the
// widget id xored with a key, so the interactive item and the state record never share an id.
static const uint32_t FADER_ITEM_KEY = 0xfad0, FADER_WHEEL_KEY = 0xfad1;
// FADER_INSET keeps the thumb's centre this far from each end of the node, FADER_TRACK is the
// track strip's cross size, and a press within FADER_JUMP pixels of the thumb's centre grabs it
// without a jump.
static const float FADER_INSET = 8, FADER_TRACK = 30, FADER_JUMP = 10;
enum { FADER_MAX_MARKS = 32 };

// Per-widget record that persists across frames, found by the widget id.
struct fader_state {
    // shown[0] is the drawn position, 0 to 1; shown[1] is the spring's other slot, zeroed whenever
    // shown[0] is set outright.
    float shown[2];
    float press;
    qel_knob_drag drag;
    // started makes the first frame snap shown[0] to the value instead of animating toward it from
    // 0; meter_started seeds the meter channels once.
    uint8_t started, meter_started;
    qel_meter_channel meter[QEL_METER_MAX_CHANNELS];
};

// Copied into the draw command by size, so the callback sees this frame's values; mark_text points
// into the frame arena and is only valid for this frame.
struct fader_paint {
    uint32_t wheel_id;
    uint8_t wheel, dark, horizontal, has_meter;
    float shown, hover, press, focus;
    float label_column, base_cross;  // the marks' labels before the track; the track's strip
    int32_t mark_count;
    float mark_pos[FADER_MAX_MARKS];
    const char* mark_text[FADER_MAX_MARKS];  // frame arena
    float label_size;
    qel_color track, track_hover, text, muted, thumb;
    qel_meter_paint meter;
};

// The travel of the thumb's centre: start at position 0, end at position 1.
static void fader_travel(qel_rect r, bool horizontal, float* start, float* end)
{
    *start = horizontal ? r.x + FADER_INSET : r.y + r.h - FADER_INSET;
    *end = horizontal ? r.x + r.w - FADER_INSET : r.y + FADER_INSET;
}

// Marks are dropped when o.marks is null, and their count is clamped to 0..32. Vertical faders
// reserve a label column of the widest label rounded up plus 10, so a widest label of 17.3 px
// gives 28 px; horizontal faders reserve none.
static void fader_marks(qel_context* ctx, fader_paint* p, const qel_fader_opts& o, const qel_knob_range& range)
{
    p->mark_count = o.marks ? std::clamp(o.mark_count, 0, (int32_t)FADER_MAX_MARKS) : 0;
    float widest = 0;
    for (int32_t i = 0; i < p->mark_count; i++) {
        p->mark_pos[i] = (float)qel_knob_norm(o.marks[i], range.min, range.max, false);
        // %g keeps labels short: -6 prints as "-6" and 0.5 as "0.5".
        p->mark_text[i] = qel_arena_sprintf(ctx, "%g", (double)o.marks[i]);
        widest = std::max(widest, qel_text_width_measured(ctx, QEL_FONT_BODY, p->label_size, p->mark_text[i], -1, false));
    }
    p->label_column = p->mark_count > 0 && !p->horizontal ? std::ceil(widest) + 10 : 0;
}

// The built-in meter: the fader's own dB range when it starts below 0, else -60 to 6 dB.
static void fader_meter(qel_context* ctx, fader_state* s, fader_paint* p, const qel_fader_opts& o,
                        const qel_knob_range& range)
{
    // Channels beyond QEL_METER_MAX_CHANNELS are ignored; zero channels or null levels turn the
    // meter off.
    int32_t n = std::min(o.meter_channels, (int32_t)QEL_METER_MAX_CHANNELS);
    p->has_meter = o.meter_levels && n > 0;
    if (!p->has_meter) return;
    qel_meter_paint* m = &p->meter;
    // A fader from -60 to +12 dB meters over -60..12, while a 0..1 fader falls back to -60..6.
    bool own = range.usable && range.min < 0;
    m->floor_db = own ? (float)range.min : -60;
    m->ceil_db = own ? (float)range.max : 6;
    m->count = n;
    m->thickness = 4;
    m->horizontal = p->horizontal;
    qel_meter_paint_colors(ctx, m);
    // Only the first time for this record are channels seeded one dB below the floor, so the bars
    // start empty; a later change of floor does not reseed them.
    if (!s->meter_started) {
        for (qel_meter_channel& c : s->meter) c = {m->floor_db - 1, m->floor_db - 1, 0, 0};
        s->meter_started = 1;
    }
    // A true result from the update requests another frame, so the ballistics keep advancing
    // without input.
    if (qel_meter_update(ctx->clock.dt, s->meter, o.meter_levels, n, m->floor_db, m->ceil_db, 1.5f, 20))
        qel_request_redraw(ctx);
    std::copy(s->meter, s->meter + n, m->channels);
}

static void fader_thumb(qel_context* ctx, const fader_paint* p, qel_vec2 c)
{
    // Hover grows the thumb 4% and press shrinks it 3%: both fully on give a scale of 1.01.
    float scale = 1 + 0.04f * p->hover - 0.03f * p->press;
    float w = (p->horizontal ? 16 : 30) * scale, h = (p->horizontal ? 30 : 16) * scale;
    qel_rect r = {c.x - w / 2, c.y - h / 2, w, h};
    float radii[4] = {4, 4, 4, 4};
    qel_color black = 0xFF000000;
    // Two stacked shadows, a tight one and a soft one, both stronger in dark mode.
    qel_draw_box_shadow(ctx, &r, radii, 2, 0, {0, 1}, qel_color_alpha(black, (p->dark ? 0x5a : 0x26) / 255.0f));
    qel_draw_box_shadow(ctx, &r, radii, 6, 0, {0, 2}, qel_color_alpha(black, (p->dark ? 50 : 16) / 255.0f));
    qel_draw_rect_bordered(ctx, &r, radii, p->thumb, p->dark ? 0x18FFFFFF : 0x1E000000, 1);
    // The groove runs across the thumb, 10 px short of its cross size, marking the exact value
    // line.
    float across = (p->horizontal ? h : w) - 10;
    qel_rect groove = p->horizontal ? qel_rect{c.x - 0.75f, c.y - across / 2, 1.5f, across}
                                    : qel_rect{c.x - across / 2, c.y - 0.75f, across, 1.5f};
    float g[4] = {0.75f, 0.75f, 0.75f, 0.75f};
    qel_draw_rect(ctx, &groove, g, 0x73000000);
    // The ring is skipped once the focus fade is nearly gone.
    if (p->focus > 0.01f) qel_draw_focus_ring(ctx, &r, radii, p->focus);
}

// Horizontal marks put the tick just below the track and the label under it; vertical marks put
// the tick right of the label column and the label left of it.
static void fader_mark_draw(qel_context* ctx, const fader_paint* p, qel_rect r, float at, const char* text)
{
    qel_color tick = qel_color_alpha(p->text, 0.55f);
    if (p->horizontal) {
        qel_rect t = {at - 0.5f, r.y + FADER_TRACK + 1, 1, 4};
        qel_draw_rect(ctx, &t, nullptr, tick);
        qel_draw_text_aligned(ctx, QEL_FONT_BODY, p->label_size, at, t.y + 9, 1, p->muted, text, 0);
        return;
    }
    qel_rect t = {r.x + p->label_column + 1, at - 0.5f, 6, 1};
    qel_draw_rect(ctx, &t, nullptr, tick);
    qel_draw_text_aligned(ctx, QEL_FONT_BODY, p->label_size, r.x + p->label_column - 2, at, 2, p->muted, text, 0);
}

static void qel_fader_draw(qel_context* ctx, const qel_node* node, void* user)
{
    const auto* p = (const fader_paint*)user;
    qel_rect r = node->rect;
    // The wheel hit area is added only while the fader is focused (paint.wheel), so the wheel goes
    // to the focused fader.
    if (p->wheel) qel_hit_rect_add_clipped(ctx, p->wheel_id, r);
    float start, end;
    fader_travel(r, p->horizontal, &start, &end);
    // The track's centre line sits half a track in from the node's edge, after the label column on
    // vertical faders.
    float centre = p->horizontal ? r.y + FADER_TRACK / 2 : r.x + p->label_column + FADER_TRACK / 2;
    qel_rect track = p->horizontal ? qel_rect{r.x + 2, centre - 2, r.w - 4, 4} : qel_rect{centre - 2, r.y + 2, 4, r.h - 4};
    float radii[4] = {2, 2, 2, 2};
    qel_draw_rect(ctx, &track, radii, qel_color_mix(p->track, p->track_hover, p->hover));
    for (int32_t i = 0; i < p->mark_count; i++)
        fader_mark_draw(ctx, p, r, start + (end - start) * p->mark_pos[i], p->mark_text[i]);
    if (p->has_meter) {
        // The meter strip spans the travel only; lo takes the smaller end, since on vertical
        // faders start lies below end.
        float cross = qel_meter_cross_size(p->meter.count, 4), lo = std::min(start, end);
        // Horizontal: under the track area (base_cross) plus 4 px; vertical: 6 px right of the
        // track strip.
        qel_rect strip = p->horizontal ? qel_rect{lo, r.y + p->base_cross + 4, std::fabs(end - start), cross}
                                       : qel_rect{centre + FADER_TRACK / 2 + 6, lo, cross, std::fabs(end - start)};
        qel_meter_bars(ctx, &p->meter, strip);
    }
    float at = start + (end - start) * p->shown;
    fader_thumb(ctx, p, p->horizontal ? qel_vec2{at, centre} : qel_vec2{centre, at});
}

// Jumps to a press away from the thumb, then follows the drag along the travel.
static double fader_drag(qel_context* ctx, fader_state* s, uint32_t item, bool horizontal, double p)
{
    float start, end;
    fader_travel(qel_id_rect(ctx, item), horizontal, &start, &end);
    // A travel of 1 px or less, or a NaN one (the negated comparison catches it), leaves the
    // position unchanged, which avoids dividing by a near-zero travel.
    if (!(std::fabs(end - start) > 1)) return p;
    qel_vec2 m = qel_mouse_pos(ctx), prev = qel_mouse_prev_pos(ctx);
    float pointer = horizontal ? m.x : m.y;
    // Only a press that is not yet dragging jumps. Example: start 192, end 8, p 0.5 puts the thumb
    // at 100; a pointer at 40 is more than 10 px away, so p becomes (40-192)/(8-192) ≈ 0.826.
    if (!s->drag.dragging && qel_mouse_in_window(ctx)) {
        float thumb = start + (end - start) * (float)p;
        if (std::fabs(pointer - thumb) > FADER_JUMP) {
            p = qel_unit_clamp((pointer - start) / (end - start));
            // The jump stops the spring's other slot so the thumb does not carry old motion.
            s->shown[1] = 0;
        }
    }
    // 1/(end-start) turns pixels into position and is negative on vertical faders, so moving up
    // raises the value.
    return qel_knob_drag_follow(ctx, &s->drag, p, pointer, horizontal ? prev.x : prev.y, 1 / (end - start));
}

// Horizontal faders stack the meter under base_cross. Vertical faders mirror the label column on
// the right (or take the meter plus 6 if wider), which keeps the track's centre at the node's
// middle: label_column + 15 of label_column*2 + 30.
static float fader_node_cross(const fader_paint& p)
{
    float meter = p.has_meter ? qel_meter_cross_size(p.meter.count, 4) : 0;
    if (p.horizontal) return p.base_cross + (p.has_meter ? 4 + meter : 0);
    return FADER_TRACK + p.label_column + std::max(p.label_column, p.has_meter ? meter + 6 : 0);
}

static void fader_nodes(qel_context* ctx, const char* label, uint32_t w, uint32_t item, const fader_paint& paint,
                        float value, float min, float max, const qel_fader_opts& o, bool disabled)
{
    const qel_theme& t = ctx->theme.current;
    float value_size = t.text_small * t.ui_scale, caption_size = t.text_xs * t.ui_scale;
    const char* format = o.format ? o.format : "%.1f";
    // The caption option wins; otherwise the label's visible part is copied to the arena; with
    // neither it is empty.
    const char* caption = o.caption ? o.caption : label ? qel_arena_strdup(ctx, label, qel_label_visible_len(label)) : "";
    const char* text = o.hide_value ? nullptr : qel_knob_value_text(ctx, format, format, o.unit, value);
    // A length that is non-finite or not positive falls back to 160.
    float length = std::isfinite(o.length) && o.length > 0 ? o.length : 160, cross = fader_node_cross(paint);
    qel_style col = {};
    col.gap = 6;
    col.align = QEL_ALIGN_CENTER;
    col.opacity = disabled ? 0.45f : 0;
    int32_t column = qel_node_open(ctx, w);
    qel_node_apply_style(ctx, column, &col);
    qel_node_push(ctx, column);
    if (paint.horizontal) {
        qel_style head = {};
        head.width = {QEL_SIZE_FIXED, length};
        head.align = QEL_ALIGN_CENTER;
        qel_row_begin(ctx, &head);
        qel_text_leaf(ctx, caption, -1, QEL_FONT_MEDIUM, value_size, qel_color_token(QEL_COLOR_TEXT), false, 1.3f);
        qel_spacer(ctx);
        if (text) qel_text_leaf(ctx, text, -1, QEL_FONT_BODY, value_size, qel_color_token(QEL_COLOR_TEXT_SECONDARY), false, 1.3f);
        qel_container_end(ctx);
    } else {
        // The column is as wide as the value text measured over min and max, so the layout does
        // not shift as the value changes.
        float widest = o.hide_value ? 0 : qel_knob_value_width(ctx, value_size, format, o.unit, min, max);
        qel_node_at(ctx, column)->width = {QEL_SIZE_FIXED, std::max(cross, widest)};
        if (text) qel_knob_caption(ctx, text, value_size, qel_color_token(QEL_COLOR_TEXT), QEL_FONT_MEDIUM);
    }
    int32_t node = paint.horizontal ? qel_node_sized(ctx, item, {QEL_SIZE_FIXED, length}, {QEL_SIZE_FIXED, cross})
                                    : qel_node_sized(ctx, item, {QEL_SIZE_FIXED, cross}, {QEL_SIZE_FIXED, length});
    qel_node_mark_interactive(ctx, node, QEL_INTERACT_FOCUSABLE);
    // The paint is passed by size, so the node holds its own copy.
    qel_node_draw_with(ctx, node, qel_fader_draw, &paint, sizeof paint, false);
    // Vertical faders put the caption below; an empty caption adds no node.
    if (!paint.horizontal && *caption)
        qel_knob_caption(ctx, caption, caption_size, qel_color_token(QEL_COLOR_TEXT_SECONDARY), QEL_FONT_BODY);
    qel_node_pop(ctx);
}

static void fader_paint_colors(qel_context* ctx, fader_paint* p)
{
    p->dark = qel_dark_mode(ctx);
    p->track = qel_theme_color(ctx, QEL_COLOR_TRACK);
    p->track_hover = qel_theme_color(ctx, QEL_COLOR_TRACK_HOVER);
    p->text = qel_theme_color(ctx, QEL_COLOR_TEXT);
    p->muted = qel_theme_color(ctx, QEL_COLOR_TEXT_MUTED);
    p->thumb = qel_theme_color(ctx, QEL_COLOR_THUMB);
    const qel_theme& t = ctx->theme.current;
    // Mark labels are 92% of the extra-small text size at the UI scale.
    p->label_size = 0.92f * t.text_xs * t.ui_scale;
}

bool qel_fader(qel_context* ctx, const char* label, float* value, float min, float max, const qel_fader_opts* options)
{
    // A null value draws nothing and reports no change.
    if (!value) return false;
    qel_fader_opts o = options ? *options : qel_fader_opts{};
    uint32_t w = qel_id(ctx, label ? label : "fader"), item = w ^ FADER_ITEM_KEY;
    qel_knob_range range = qel_knob_range_of(min, max);
    // An unusable range or a disabled item shows the fader but takes no input.
    bool disabled = qel_item_disabled(ctx, o.disabled), live = !disabled && range.usable;
    auto* s = qel_state_record_of<fader_state>(ctx, w, "fader_state");
    qel_interaction it = qel_interact_item(ctx, item, QEL_INTERACT_FOCUSABLE | QEL_INTERACT_HOLD_OUTSIDE, disabled);
    float entry = *value;
    double entry_pos = qel_knob_norm(entry, range.min, range.max, false), p = entry_pos;
    // The first frame snaps shown[0] to the value.
    if (!s->started) s->shown[0] = (float)p, s->started = 1;
    // Dragging needs the item held and button 0 down; otherwise the drag is cleared, so the next
    // press starts fresh.
    if (live && it.held && qel_mouse_down(ctx, 0)) p = fader_drag(ctx, s, item, o.horizontal, p);
    else s->drag.dragging = 0;
    if (live) {
        double def = qel_knob_norm(o.default_value, range.min, range.max, false), dragged = p;
        p = qel_knob_keys(ctx, it.double_clicked, it.focused, w ^ FADER_WHEEL_KEY, p, range.min, range.max, o.step, def);
        qel_vec2 m = qel_mouse_pos(ctx);
        // When keys moved the position mid-drag, the drag is re-anchored at the pointer so the
        // next move continues from the new position instead of snapping back.
        if (p != dragged) qel_knob_drag_anchor(&s->drag, p, o.horizontal ? m.x : m.y);
        *value = qel_knob_value_at(p, entry_pos, entry, range, o.step, false);
    }
    // While dragging, the thumb follows exactly; otherwise it springs toward the value's position.
    if (s->drag.dragging) s->shown[0] = (float)p, s->shown[1] = 0;
    else qel_anim_spring(ctx, s->shown, (float)qel_knob_norm(*value, range.min, range.max, false), 0.26f, 0);
    qel_widget_motion m = qel_widget_motion_update(ctx, item, &it, 1);
    qel_anim_exp(ctx, &s->press, it.held ? 1.0f : 0.0f, 0.18f);
    if (!disabled && (it.hovered || it.held)) qel_set_cursor(ctx, o.horizontal ? QEL_CURSOR_RESIZE_EW : QEL_CURSOR_RESIZE_NS);
    fader_paint paint = {};
    paint.wheel_id = w ^ FADER_WHEEL_KEY;
    paint.wheel = !disabled && it.focused;
    paint.horizontal = o.horizontal;
    // Clamped so the drawn thumb never leaves the travel.
    paint.shown = qel_unit_clamp(s->shown[0]);
    paint.hover = m.hover;
    paint.press = s->press;
    paint.focus = m.focus;
    fader_paint_colors(ctx, &paint);
    fader_marks(ctx, &paint, o, range);
    // Horizontal faders with marks need 46 px to fit ticks and labels under the track; vertical
    // faders use the label column instead.
    paint.base_cross = o.horizontal ? (paint.mark_count > 0 ? 46.0f : FADER_TRACK) : 0;
    fader_meter(ctx, s, &paint, o, range);
    fader_nodes(ctx, label, w, item, paint, *value, min, max, o, disabled);
    qel_set_last_item(ctx, item);
    // NaN before and after counts as no change, since NaN never compares equal.
    return !(*value == entry) && !(std::isnan(*value) && std::isnan(entry));
}
