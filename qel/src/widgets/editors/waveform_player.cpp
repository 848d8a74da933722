// The waveform with its seek drag and keys, and the audio player card with its buttons, times and
// seek bar.
#include "kit/state_records.h"
#include "qel/waveform_player.h"

#include <algorithm>
#include <cmath>

#include "core/core.h"
#include "kit/widget_nodes.h"
#include "qel/anim.h"
#include "qel/arena.h"
#include "qel/button.h"
#include "qel/color.h"
#include "qel/draw.h"
#include "qel/font.h"
#include "qel/frame.h"
#include "qel/icons.h"
#include "qel/id.h"
#include "qel/input.h"
#include "qel/state.h"
#include "qel/text.h"
#include "qel/theme.h"
#include "qel/widget_feel.h"
#include "widgets/editors/showcase_parts.h"

// Both keys are XORed with the player's id, to make the seek bar's id and the play button's id.
static const uint32_t SEEK_KEY = 0x5c8b, PLAY_KEY = 0x91a7;

// --- Waveform ---

struct waveform_state {
    // A spring value and velocity that drive the bars' grow-in, from 0 to 1.
    float appear[2];
    // Stays set across frames, from the press until the button is released or the hold ends.
    uint8_t dragging;
};

struct waveform_paint {
    float* bars;  // frame arena, bar_count of them
    int32_t bar_count;
    // position is the played fraction, from 0 to 1. pointer_x is in the same coordinates as the
    // node rect.
    float bar_width, gap, appear, position, pointer_x;
    uint8_t interactive, hover;  // hover: the pointer is over it and no drag runs
    qel_color played, base, hovered;
};

// The bar width and gap of the options, with the defaults for any that cannot make a pitch.
static void waveform_pitch(const qel_waveform_options& o, float* bw, float* gap)
{
    *bw = o.bar_width > 0 ? o.bar_width : 3;
    *gap = o.bar_gap > 0 ? o.bar_gap : 2;
    // A NaN option fails the > 0 test and takes its default. An infinite one passes that test, but
    // makes the sum non-finite, so both values reset.
    if (!std::isfinite(*bw + *gap)) *bw = 3, *gap = 2;
}

// How many bars fit width: whole pitches, at most one per pixel column (of a million at most).
static int32_t waveform_bar_count(float width, float bw, float gap)
{
    if (!(width > 0)) return 0;
    // The count is whole pitches, where n bars need n x pitch - gap. For example width 100 with
    // bar 3 and gap 2 gives floor(102 / 5) = 20. With bar and gap both 0.1, width 10 gives min(50,
    // 10) = 10 bars.
    return (int32_t)std::min({std::floor((gap + width) / (bw + gap)), std::floor(width), 1048576.0f});
}

// The largest of samples a..b, 0 when all are below it; NaN never wins. Eight running maxima
// keep the comparisons independent, so a long array is read at the memory's pace.
static float samples_max(const float* samples, int64_t a, int64_t b)
{
    // The maxima start at 0, so negative samples can never win and an all-negative range gives 0.
    float m[8] = {};
    int64_t k = a;
    for (; k + 8 <= b; k += 8)
        for (int j = 0; j < 8; j++) m[j] = m[j] < samples[k + j] ? samples[k + j] : m[j];
    for (; k < b; k++) m[0] = m[0] < samples[k] ? samples[k] : m[0];
    for (int j = 1; j < 8; j++) m[0] = std::max(m[0], m[j]);
    return m[0];
}

// Bar i takes the samples from i x count / n to the next bar's start (at least one of them) and
// shows the largest, held to 0..1; without samples every bar is 0.
static void waveform_bars(const float* samples, int64_t count, float* bars, int32_t n)
{
    for (int32_t i = 0; i < n; i++) {
        float m = 0;
        if (samples && count > 0) {
            // For example, 10 samples over 4 bars give the ranges 0..2, 2..5, 5..7 and 7..10. With
            // fewer samples than bars, the a + 1 floor makes neighbouring bars share a sample.
            int64_t a = (int64_t)i * count / n, b = std::max((int64_t)(i + 1) * count / n, a + 1);
            m = samples_max(samples, a, b);
        }
        bars[i] = std::min(m, 1.0f);
    }
}

static void qel_waveform_draw(qel_context* ctx, const qel_node* node, void* user)
{
    const auto* p = (const waveform_paint*)user;
    qel_rect r = node->rect;
    float bw = p->bar_width, gap = p->gap;
    // bar_count was worked out before the draw, from an earlier width. Taking the smaller of the
    // two counts keeps the loop inside the bars that were filled.
    int32_t n = std::min(p->bar_count, waveform_bar_count(r.w, bw, gap));
    if (n != waveform_bar_count(r.w, bw, gap)) qel_request_redraw(ctx);  // counted on last frame's width
    // Fewer bars than fit, as bars under a pixel are held to one a column: they widen, and their
    // gaps with them, to cover the whole width.
    float span = (bw + gap) * (float)n - gap;
    if (n > 0 && span > 0 && std::floor((gap + r.w) / (bw + gap)) > (float)n) bw *= r.w / span, gap *= r.w / span;
    // x0 centres the row, for example width 100 with 20 bars at pitch 5 spans 98, so x0 = r.x + 1.
    // Each bar's rounded ends use half its width as the radius.
    float pitch = bw + gap, x0 = r.x + (r.w - (pitch * (float)n - gap)) / 2, radius = bw / 2;
    float radii[4] = {radius, radius, radius, radius};
    for (int32_t i = 0; i < n; i++) {
        // The grow-in is staggered from left to right: at appear 0.5, bar 0 gets 0.9 and the bar
        // halfway along gets 0.5. At appear 1, every bar's factor is at least 1, held to 1.
        float factor = qel_unit_clamp(1.8f * p->appear - 0.8f * (float)i / (float)n);
        // A silent bar is still bw tall, so it shows as a round dot.
        float h = std::max(bw, p->bars[i] * r.h * factor);
        float x = x0 + pitch * (float)i, centre = x + bw / 2;
        qel_rect bar = {x, r.y + (r.h - h) / 2, bw, h};
        qel_color c = p->base;
        // Bars whose centre is left of the play position take the played colour. When hovering
        // without a drag, the bars left of the pointer take the hover colour as a preview of a
        // seek.
        if (p->interactive && p->position * r.w + r.x >= centre) c = p->played;
        else if (p->hover && p->pointer_x >= centre) c = p->hovered;
        qel_draw_rect(ctx, &bar, radii, c);
    }
}

// The seek drag and keys: a press starts the drag, the held pointer inside the window moves the
// position, and any frame with the button up ends it.
static void waveform_seek(qel_context* ctx, waveform_state* s, const qel_interaction& it, qel_rect r, float* position)
{
    // A press while the waveform is held starts the drag.
    if (it.held && qel_mouse_pressed(ctx, 0)) s->dragging = 1;
    if (!qel_mouse_down(ctx, 0) || !it.held) s->dragging = 0;
    // A pointer outside the window leaves the position where it was, rather than seeking to an
    // edge.
    if (s->dragging && qel_mouse_in_window(ctx) && r.w > 0)
        *position = qel_unit_clamp((qel_mouse_pos(ctx).x - r.x) / r.w);
    if (it.focused) {
        // The arrow keys step by 5% of the length, held to 0..1.
        if (qel_key_take(ctx, QEL_KEY_RIGHT)) *position = qel_unit_clamp(*position + 0.05f);
        if (qel_key_take(ctx, QEL_KEY_LEFT)) *position = qel_unit_clamp(*position - 0.05f);
    }
}

bool qel_waveform(qel_context* ctx, uint32_t id, const float* samples, int32_t count, float* position,
                  const qel_waveform_options* options)
{
    qel_waveform_options o = options ? *options : qel_waveform_options{};
    auto* s = qel_state_record_of<waveform_state>(ctx, id, "waveform_state");
    // This rect is read before this frame's node is made, and both the seek mapping and the bar
    // count use it.
    qel_rect r = qel_id_rect(ctx, id);
    // The position on entry, compared at the end to report a change.
    float entry = position ? *position : 0;
    waveform_paint p = {};
    qel_interaction it = {};
    // Without a position pointer, the waveform only displays: it takes no input, is drawn in one
    // base colour and stays unfocusable.
    if (position) {
        it = qel_interact(ctx, id, QEL_INTERACT_FOCUSABLE | QEL_INTERACT_HOLD_OUTSIDE);
        waveform_seek(ctx, s, it, r, position);
        if (it.hovered || s->dragging) qel_set_cursor(ctx, QEL_CURSOR_HAND);
        p.played = qel_color_resolve(ctx, qel_color_arg(o.color, qel_accent_or_text(ctx)));
        p.base = qel_theme_color(ctx, QEL_COLOR_BORDER_STRONG);
    } else {
        p.base = qel_color_resolve(ctx, qel_color_arg(o.color, qel_color_token(QEL_COLOR_TEXT_MUTED)));
    }
    p.appear = qel_anim_spring(ctx, s->appear, 1, 0.8f, 0);
    waveform_pitch(o, &p.bar_width, &p.gap);
    float height = o.height > 0 ? o.height : 40;
    qel_size width = o.width.kind ? o.width : qel_size{QEL_SIZE_GROW, 1};
    // Before the waveform has a width, only a fixed width can give a bar count. Otherwise the
    // count is 0, and the draw callback then asks for a redraw because more bars would fit.
    p.bar_count = waveform_bar_count(r.w > 0 ? r.w : width.kind == QEL_SIZE_FIXED ? width.value : 0, p.bar_width, p.gap);
    // At least one float is allocated, so the request is never for zero bytes. If the allocation
    // fails, the count drops to zero bars.
    p.bars = (float*)qel_arena_alloc(ctx, sizeof(float) * (size_t)std::max(p.bar_count, 1));
    if (!p.bars) p.bar_count = 0;
    waveform_bars(samples, std::max(count, 0), p.bars, p.bar_count);
    p.position = position ? qel_unit_clamp(*position) : 0;
    p.interactive = position != nullptr;
    p.hover = it.hovered && !s->dragging;
    p.pointer_x = qel_mouse_pos(ctx).x;
    // The hover colour sits 45% of the way from base to played.
    p.hovered = qel_color_mix(p.base, p.played, 0.45f);
    int32_t node = qel_node_sized(ctx, id, width, {QEL_SIZE_FIXED, height});
    if (position) qel_node_mark_interactive(ctx, node, QEL_INTERACT_FOCUSABLE);
    qel_node_draw_with(ctx, node, qel_waveform_draw, &p, sizeof p, false);
    // Reports true only for an interactive waveform whose position changed this frame.
    return position && qel_float_changed(entry, *position);
}

// --- Audio player ---

struct player_state {
    // Set from a press on the seek bar until the button is released, which commits the seek.
    uint8_t scrubbing;
    float hover;
    float scrub;  // seconds
    // The spring value and velocity behind the play button's press shrink.
    float press[2];
};

struct seek_paint {
    float hover, progress;
    qel_color track, played;
};

// "%d:%02d" of seconds held to 0 .. 10^7 (NaN as 0), so the minutes always fit.
static const char* player_time(qel_context* ctx, const char* sign, float seconds)
{
    // Fractions are dropped and the value is held to 0..10^7, for example 125.7 gives 125, which
    // prints as "2:05". NaN and negative values give "0:00".
    int32_t s = (int32_t)(seconds > 0 ? std::min(seconds, 1e7f) : 0);
    return qel_arena_sprintf(ctx, "%s%d:%02d", sign, (int)(s / 60), (int)(s % 60));
}

static void qel_seek_draw(qel_context* ctx, const qel_node* node, void* user)
{
    const auto* p = (const seek_paint*)user;
    qel_rect r = node->rect;
    // The track is 4 px thick, growing to 6 px at full hover, with fully rounded ends.
    float k = 4 + 2 * p->hover, radii[4] = {k / 2, k / 2, k / 2, k / 2};
    qel_rect track = {r.x, r.y + (r.h - k) / 2, r.w, k};
    qel_draw_rect(ctx, &track, radii, p->track);
    // The played part is at least k wide, so it shows as a round dot at zero progress.
    qel_rect played = {r.x, track.y, std::max(k, p->progress * r.w), k};
    qel_draw_rect(ctx, &played, radii, p->played);
    // The knob appears and grows as hover rises, up to a radius of 6.5 px.
    if (p->hover > 0.01f) qel_draw_circle(ctx, {r.x + p->progress * r.w, r.y + r.h / 2}, 6.5f * p->hover, p->played);
}

// The seek bar: scrubbing from a press until the button is up, then the seek is committed.
static int32_t player_seek(qel_context* ctx, player_state* s, uint32_t seek_id, qel_audio_track* t, float duration)
{
    qel_interaction it = qel_interact(ctx, seek_id, QEL_INTERACT_HOLD_OUTSIDE);
    int32_t result = 0;
    if (it.held && qel_mouse_pressed(ctx, 0)) s->scrubbing = 1;
    qel_rect bar = qel_id_rect(ctx, seek_id);
    // While scrubbing, the pointer's x over the bar sets the scrub time, in seconds of duration.
    if (s->scrubbing && it.held && qel_mouse_down(ctx, 0) && qel_mouse_in_window(ctx) && bar.w > 0)
        s->scrub = qel_unit_clamp((qel_mouse_pos(ctx).x - bar.x) / bar.w) * duration;
    // On release, or once the hold ends, the scrub time is written to the track as its position
    // and QEL_AUDIO_SEEK is reported. Until then, the track's position is left as it was.
    if (s->scrubbing && !(it.held && qel_mouse_down(ctx, 0))) {
        s->scrubbing = 0;
        t->position = std::clamp(s->scrub, 0.0f, duration);
        result = QEL_AUDIO_SEEK;
    }
    // The hover value eases toward 1 while hovered or scrubbing, and toward 0 otherwise. The seek
    // bar's thickness and knob come from it.
    qel_anim_exp(ctx, &s->hover, it.hovered || s->scrubbing ? 1.0f : 0.0f, 0.14f);
    if (it.hovered || s->scrubbing) qel_set_cursor(ctx, QEL_CURSOR_HAND);
    return result;
}

static void player_cover(qel_context* ctx, const qel_audio_track* t, float side)
{
    int32_t cover = qel_node_sized(ctx, 0, {QEL_SIZE_FIXED, side}, {QEL_SIZE_FIXED, side});
    qel_node* n = qel_node_at(ctx, cover);
    qel_node_round(n, 0.2f * side);
    n->fill = qel_color_arg(t->color, qel_color_token(QEL_COLOR_SUBTLE));
    if (t->cover) {
        // The payload is the track's cover handle. It is drawn to the node's rect with the node's
        // corner radii.
        qel_node_draw_with(ctx, cover, [](qel_context* c, const qel_node* node, void* user) {
            qel_draw_image(c, *(const uint64_t*)user, &node->rect, nullptr, node->radii, 0xFFFFFFFF);
        }, &t->cover, sizeof t->cover, false);
        return;
    }
    // Without a cover image, a music glyph is drawn centred on the fill colour.
    n->align = QEL_ALIGN_CENTER;
    n->justify = QEL_JUSTIFY_CENTER;
    qel_node_push(ctx, cover);
    qel_node_text(ctx, QEL_ICON_MUSIC, -1, QEL_FONT_ICON, 0.4f * side, qel_color_alpha(0xFFFFFFFF, 0.85f), false);
    qel_node_pop(ctx);
}

// The play button: a focusable circle whose glyph fades between play and pause.
static int32_t player_play(qel_context* ctx, player_state* s, uint32_t id, qel_audio_track* t, bool compact)
{
    float side = compact ? 36 : 40;
    qel_interaction it = qel_interact(ctx, id, QEL_INTERACT_FOCUSABLE);
    int32_t result = 0;
    // A click flips the track's playing flag and reports QEL_AUDIO_PLAY_PAUSE.
    if (it.clicked) {
        t->playing = !t->playing;
        result = QEL_AUDIO_PLAY_PAUSE;
    }
    // While held, the button springs down to 90% of its size.
    float scale = qel_anim_spring(ctx, s->press, it.held ? 0.9f : 1.0f, 0.26f, 0.12f);
    int32_t node = qel_node_centred(ctx, id, {QEL_SIZE_FIXED, side}, {QEL_SIZE_FIXED, side}, QEL_DIR_ROW, side / 2);
    qel_node* n = qel_node_at(ctx, node);
    qel_color text = qel_theme_color(ctx, QEL_COLOR_TEXT);
    // On hover, the text-coloured circle moves 12% toward the background colour.
    n->fill = it.hovered ? qel_color_mix(text, qel_theme_color(ctx, QEL_COLOR_BACKGROUND), 0.12f) : text;
    n->scale = scale;
    qel_node_clickable(ctx, node, id, false);
    qel_node_gloss(ctx, node, 1);
    qel_node_push(ctx, node);
    // The glyph shows pause while the track plays and play while it is stopped, crossfading when
    // that changes.
    qel_crossfade_label(ctx, id, t->playing ? QEL_ICON_PAUSE : QEL_ICON_PLAY, 18, qel_color_token(QEL_COLOR_BACKGROUND));
    qel_node_pop(ctx);
    return result;
}

// Returns the given result bit when the button is clicked, and 0 otherwise.
static int32_t player_skip(qel_context* ctx, const char* icon, const char* tooltip, int32_t bit)
{
    qel_button_opts b = {};
    b.variant = QEL_BUTTON_GHOST;
    b.tooltip = tooltip;
    return qel_icon_button(ctx, icon, &b) ? bit : 0;
}

static void player_titles(qel_context* ctx, const qel_audio_track* t)
{
    const qel_theme& th = ctx->theme.current;
    qel_style col = {};
    col.width = {QEL_SIZE_GROW, 1};
    col.gap = 2;
    qel_column_begin(ctx, &col);
    if (t->title)
        qel_text_leaf(ctx, t->title, -1, QEL_FONT_MEDIUM, (th.text_small + 0.5f) * th.ui_scale,
                      qel_color_token(QEL_COLOR_TEXT), false, 1.3f);
    if (t->artist)
        qel_text_leaf(ctx, t->artist, -1, QEL_FONT_BODY, (th.text_xs + 0.5f) * th.ui_scale,
                      qel_color_token(QEL_COLOR_TEXT_SECONDARY), false, 1.3f);
    qel_container_end(ctx);
}

static void player_times(qel_context* ctx, const player_state* s, uint32_t seek_id, float t, float duration)
{
    const qel_theme& th = ctx->theme.current;
    float size = th.text_xs * th.ui_scale;
    qel_color muted = qel_color_token(QEL_COLOR_TEXT_MUTED);
    qel_style row = {};
    row.width = {QEL_SIZE_GROW, 1};
    row.gap = 10;
    row.align = QEL_ALIGN_CENTER;
    qel_row_begin(ctx, &row);
    qel_text_leaf(ctx, player_time(ctx, "", t), -1, QEL_FONT_BODY, size, muted, false, 1.2f);
    // Progress is the fraction of the duration played, held to 0..1. It is 0 when the duration is
    // zero.
    seek_paint p = {s->hover, duration > 0 ? qel_unit_clamp(t / duration) : 0,
                    qel_theme_color(ctx, QEL_COLOR_TRACK), qel_theme_color(ctx, QEL_COLOR_TEXT)};
    int32_t bar = qel_node_sized(ctx, seek_id, {QEL_SIZE_GROW, 1}, {QEL_SIZE_FIXED, 14});
    // The seek bar is marked interactive, so player_seek's interaction on this id receives the
    // pointer.
    qel_node_mark_interactive(ctx, bar, 0);
    qel_node_draw_with(ctx, bar, qel_seek_draw, &p, sizeof p, false);
    // The remaining time is shown with a leading "-", and is never below zero.
    qel_text_leaf(ctx, player_time(ctx, "-", std::max(duration - t, 0.0f)), -1, QEL_FONT_BODY, size, muted, false, 1.2f);
    qel_container_end(ctx);
}

int32_t qel_audio_player(qel_context* ctx, uint32_t id, qel_audio_track* track, const qel_audio_player_options* options)
{
    if (!track) return 0;
    qel_audio_player_options o = options ? *options : qel_audio_player_options{};
    auto* s = qel_state_record_of<player_state>(ctx, id, "player_state");
    // Times come from finite seconds, and a seek lands within the track.
    float duration = std::isfinite(track->duration) && track->duration > 0 ? track->duration : 0;
    // Seeking is handled before the layout is built, against the bar's rect as it was before this
    // frame's nodes.
    int32_t result = player_seek(ctx, s, id ^ SEEK_KEY, track, duration);
    // While scrubbing, the times and the bar show the scrub time, not the track's position.
    float t = s->scrubbing ? s->scrub : std::isfinite(track->position) ? track->position : 0;
    // The width is read before the card's node opens this frame. A card that has no width yet
    // counts as narrow.
    bool narrow = qel_id_rect(ctx, id).w < 300, wide = !o.compact && !narrow;
    qel_style card = {};
    card.direction = QEL_DIR_COLUMN;
    card.padding = o.compact ? 10 : 16;
    card.gap = 14;
    card.min_w = o.compact ? 0 : 224;
    card.fill = qel_color_token(QEL_COLOR_SURFACE);
    card.border = qel_color_token(QEL_COLOR_BORDER);
    card.border_width = 1;
    card.radius = ctx->theme.current.radius_medium;
    card.elevation = 1;
    int32_t node = qel_node_open(ctx, id);
    qel_node_apply_style(ctx, node, &card);
    if (o.width.kind) qel_node_at(ctx, node)->width = o.width;
    else qel_node_set_width(qel_node_at(ctx, node), {QEL_SIZE_FIT, 0}, o.compact ? 340 : 360);
    qel_node_push(ctx, node);
    // Scoping by the player's id keeps the ids of its inner buttons apart between players.
    qel_push_id_int(ctx, (int32_t)id);
    qel_style row = {};
    row.width = {QEL_SIZE_GROW, 1};
    row.gap = 12;
    row.align = QEL_ALIGN_CENTER;
    qel_row_begin(ctx, &row);
    player_cover(ctx, track, o.compact ? 44 : narrow ? 48 : 64);
    player_titles(ctx, track);
    // Previous appears only in the wide layout, while Next is always there. The results of all
    // buttons are ORed together as flags.
    if (wide) result |= player_skip(ctx, QEL_ICON_SKIP_BACK, "Previous", QEL_AUDIO_PREVIOUS);
    result |= player_play(ctx, s, id ^ PLAY_KEY, track, o.compact);
    result |= player_skip(ctx, QEL_ICON_SKIP_FORWARD, "Next", QEL_AUDIO_NEXT);
    qel_container_end(ctx);
    player_times(ctx, s, id ^ SEEK_KEY, t, duration);
    qel_pop_id(ctx);
    qel_node_pop(ctx);
    // The card's id is recorded as the last item made.
    qel_set_last_item(ctx, id);
    return result;
}
