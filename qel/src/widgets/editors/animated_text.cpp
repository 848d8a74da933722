// Animated text: the glyph effects (shimmer, stream, word reveal, gradient) on text nodes whose
// glyphs pass through a colour callback, and the rotating words and rolling number, which draw
// their own lines in fixed-height nodes.
#include "kit/state_records.h"
#include "qel/animated_text.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/core.h"
#include "kit/widget_nodes.h"
#include "qel/anim.h"
#include "qel/arena.h"
#include "qel/color.h"
#include "qel/draw.h"
#include "qel/id.h"
#include "qel/input.h"
#include "qel/state.h"
#include "qel/text.h"
#include "qel/text_units.h"
#include "qel/theme.h"
#include "qel/widget_feel.h"
#include "core/array_grow.h"
#include "text/text_lines.h"
#include "widgets/editors/showcase_parts.h"

// Read in place of null options, so every option takes its default.
static const qel_text_fx_options NO_FX = {};

static const qel_text_fx_options* fx_options(const qel_text_fx_options* o)
{
    return o ? o : &NO_FX;
}

static qel_color fx_color(const qel_text_fx_options* o, qel_color fallback)
{
    return qel_color_arg(o->color, fallback);
}

static float fract(double v)
{
    // The fractional part, always in [0, 1), even for negatives: -0.25 gives 0.75.
    return (float)(v - std::floor(v));
}

// --- Shimmer ---

struct shimmer_payload {
    // band is the highlight's width scale in pixels; phase is how far, 0 to 1, the current sweep
    // has gone.
    float band, phase;
    qel_color highlight;
};

static qel_color shimmer_glyph(qel_context*, void* user, int32_t, float x, float, float*, qel_color color)
{
    auto* fx = (const qel_fx_text*)user;
    auto* p = (const shimmer_payload*)fx->payload;
    // The centre travels from one band left of the text at phase 0 to one band right of it at
    // phase 1, so the highlight enters and leaves off the text.
    float centre = (2 * p->band + fx->rect.w) * p->phase + fx->rect.x - p->band;
    float d = (x - centre) / p->band;
    // Gaussian falloff: a glyph one band from the centre gets exp(-2.2), about an 11% mix.
    return qel_color_mix(color, p->highlight, std::exp(-2.2f * d * d));
}

void qel_shimmer_text(qel_context* ctx, const char* text, const qel_text_fx_options* options)
{
    const qel_text_fx_options* o = fx_options(options);
    float size = qel_fx_text_size(ctx, o->size);
    qel_color color = qel_color_resolve(ctx, fx_color(o, qel_color_token(QEL_COLOR_TEXT_MUTED)));
    qel_color text_color = qel_theme_color(ctx, QEL_COLOR_TEXT);
    // Without motion, the text is drawn still in the base colour mixed 35% toward the text colour.
    if (!qel_motion_on(ctx)) {
        int32_t index = qel_node_text(ctx, text, -1, o->font, size, qel_color_mix(color, text_color, 0.35f), !o->no_wrap);
        if (o->width.kind != QEL_SIZE_FIT) qel_node_at(ctx, index)->width = o->width;
        return;
    }
    // The sweep takes 1 / rate seconds (rate 2 gives 0.5 s). A rate that is not positive or not
    // finite falls back to about 1.67 s.
    double period = o->rate > 0 && std::isfinite(o->rate) ? 1.0 / o->rate : 1.6666666;
    // band is 3.2 times the font size; the highlight is white in dark mode and the text colour
    // otherwise.
    shimmer_payload p = {size * 3.2f, (float)(std::fmod(ctx->clock.time, period) / period),
                         qel_dark_mode(ctx) ? 0xFFFFFFFFu : text_color};
    qel_fx_text_node(ctx, 0, text, -1, o->font, size, color, !o->no_wrap, o->width, shimmer_glyph, &p, sizeof p);
    // The sweep moves every frame, so another frame is always asked for.
    qel_request_redraw(ctx);
}

// --- Stream ---

// The lines of a wrapped stream text, kept while neither the text nor its width changes, so
// that a long text is not wrapped again in every frame of its reveal.
struct stream_lines {
    qel_text_lines_cache cache;  // paragraphs an append did not touch are not wrapped again
    qel_text_line* lines;
    int32_t count, capacity;
    float width, size;
    uint32_t font;
};

struct stream_state {
    int32_t count;  // bytes revealed
    // Characters owed but not yet revealed; length and hash describe last frame's text for the
    // append check.
    float accumulator;
    int32_t length;  // of the last text
    uint32_t hash;
    double start;
    uint8_t started;
    stream_lines wrapped;
};

struct stream_payload {
    int32_t count;
    uint8_t caret;
    uint8_t all_shown;
    uint8_t caret_placed;  // at the first hidden glyph
    float caret_x, caret_line_top;
    qel_color caret_color;
};

// STREAM_RATE is the default characters per second. Past CATCH_UP_BYTES of backlog the speed
// scales up.
static const float STREAM_RATE = 45, CATCH_UP_BYTES = 120;

static qel_color stream_glyph(qel_context*, void* user, int32_t offset, float x, float line_top, float*,
                              qel_color color)
{
    auto* fx = (const qel_fx_text*)user;
    auto* p = (stream_payload*)fx->payload;
    // Revealed glyphs keep their colour. The first hidden glyph records where the caret goes.
    // Hidden glyphs get colour 0, whose alpha byte is zero.
    if (offset < p->count) return color;
    if (!p->caret_placed) p->caret_placed = 1, p->caret_x = x, p->caret_line_top = line_top;
    return 0;
}

// The caret 2 right of the first hidden glyph, or of the text's end once all of it shows; none
// while the first hidden glyph lies out of sight.
static void stream_caret(qel_context* ctx, const qel_fx_text* fx)
{
    auto* p = (const stream_payload*)fx->payload;
    // The caret is drawn only when asked for, and when drawing either reached a hidden glyph or
    // the whole text shows.
    if (!p->caret || !(p->caret_placed || p->all_shown)) return;
    float x = p->caret_x, top = p->caret_line_top;
    if (!p->caret_placed) {
        // With everything shown, the caret follows the width of the last line.
        x = fx->rect.x + qel_text_width(ctx, (int32_t)fx->font, fx->size, fx->last_line, fx->last_line_length, 0);
        top = fx->last_line_top;
    }
    float lh = qel_line_height(ctx, (int32_t)fx->font, fx->size);
    // A 2-wide bar, 76% of the line height, placed within the line at its top.
    qel_rect bar = {x + 2, top + 0.5f * (1.45f * fx->size - lh) + 0.12f * lh, 2, 0.76f * lh};
    const float radii[4] = {1, 1, 1, 1};
    qel_draw_rect(ctx, &bar, radii, p->caret_color);
}

// Moves the reveal on by this frame's share of characters, never past the end of the text.
static void stream_advance(qel_context* ctx, stream_state* s, const char* text, int32_t length, float rate)
{
    int32_t remaining = length - s->count;
    // With a backlog over 120 bytes, speed grows in proportion: 600 bytes left reveals at 5 times
    // the rate.
    float k = (float)remaining > CATCH_UP_BYTES ? (float)remaining / CATCH_UP_BYTES : 1.0f;
    s->accumulator += rate * ctx->clock.dt * k;
    // A character is at least one byte: an accumulator this large reveals the rest at once.
    if (!(s->accumulator < (float)remaining)) {
        s->count = length;
        s->accumulator = 0;
        return;
    }
    // Each whole unit of the accumulator reveals one UTF-8 character, so count never stops inside
    // a character.
    for (; s->accumulator >= 1.0f && s->count < length; s->accumulator -= 1.0f)
        s->count = qel_utf8_next(text, length, s->count);
}

// Registered as the state's destructor, so the wrap cache and the line buffer are released with
// the record.
static void stream_state_free(qel_context* ctx, void* blob)
{
    auto* s = (stream_state*)blob;
    qel_text_lines_release(ctx, &s->wrapped.cache);
    qel_mem_free(ctx, s->wrapped.lines);
}

// The text's lines at the node's width of the last frame (the display's before it has one),
// wrapped again only when the text, the width or the font changed.
static const stream_lines* stream_wrap(qel_context* ctx, uint32_t id, stream_state* s, const char* text,
                                       int32_t length, bool same_text, const qel_text_fx_options* o, float size)
{
    stream_lines* w = &s->wrapped;
    // A fixed width comes from the options; otherwise last frame's rectangle is used, and the
    // display width when that is still zero.
    float width = o->width.kind == QEL_SIZE_FIXED ? o->width.value : qel_id_rect(ctx, id).w;
    if (!(width > 0)) width = ctx->clock.display_w;
    if (same_text && w->lines && w->width == width && w->size == size && w->font == o->font) return w;
    qel_text_line* lines;
    // The built lines are copied into the state's own growing array, so they are still there next
    // frame.
    w->count = qel_text_lines_build(ctx, &w->cache, (int32_t)o->font, size, text, length, width, &lines);
    w->lines = qel_array_grow(ctx, w->lines, &w->capacity, w->count);
    memcpy(w->lines, lines, sizeof(qel_text_line) * (size_t)w->count);
    w->width = width, w->size = size, w->font = o->font;
    return w;
}

bool qel_stream_text(qel_context* ctx, const char* id_label, const char* text, const qel_text_fx_options* options)
{
    const qel_text_fx_options* o = fx_options(options);
    if (!text) text = "";
    uint32_t id = qel_id(ctx, id_label);
    auto* s = qel_state_record_of<stream_state>(ctx, id, "stream_state");
    qel_state_set_destructor(ctx, id, stream_state_free);
    int32_t length = (int32_t)strlen(text);
    double now = ctx->clock.time;
    // The check is ordered so the prefix is hashed only when the text did not shrink. Appending to
    // the text keeps what is revealed and goes on. A shorter text, or one whose first old-length
    // bytes no longer hash the same, starts over.
    bool restart = !s->started || length < s->length || qel_hash_bytes(text, (size_t)s->length, 2017) != s->hash;
    // same_text lets stream_wrap reuse its lines; only an unchanged text of the same length
    // qualifies.
    bool same_text = !restart && length == s->length;
    if (restart) s->count = 0, s->accumulator = 0, s->start = now, s->started = 1;
    // The whole text's hash is kept for next frame's prefix check.
    if (!same_text) s->hash = qel_hash_bytes(text, (size_t)length, 2017);
    s->length = length;
    if (!qel_motion_on(ctx)) {
        s->count = length;
    } else if (now - s->start < o->delay) {
        qel_redraw_after(ctx, s->start + o->delay - now);
    } else if (s->count < length) {
        stream_advance(ctx, s, text, length, o->rate > 0 ? o->rate : STREAM_RATE);
        // Frames are asked for until the whole text shows.
        if (s->count < length) qel_request_redraw(ctx);
    }
    float size = qel_fx_text_size(ctx, o->size);
    stream_payload p = {};
    p.count = s->count;
    p.caret = o->caret;
    p.all_shown = s->count >= length;
    p.caret_color = qel_color_resolve(ctx, qel_accent_or_text(ctx));
    qel_color color = fx_color(o, qel_color_token(QEL_COLOR_TEXT));
    qel_fx_text* fx;
    if (o->no_wrap) {
        fx = qel_fx_text_node(ctx, id, text, length, o->font, size, color, false, o->width, stream_glyph, &p, sizeof p);
    } else {
        const stream_lines* w = stream_wrap(ctx, id, s, text, length, same_text, o, size);
        // Wrapped text grows to fill its parent unless a width was given.
        qel_size width = o->width.kind != QEL_SIZE_FIT ? o->width : qel_size{QEL_SIZE_GROW, 1};
        fx = qel_fx_lines_node(ctx, id, text, w->lines, w->count, o->font, size, color, width, stream_glyph, &p,
                               sizeof p);
    }
    // The caret is drawn after the glyphs, from the position stream_glyph recorded.
    fx->after = stream_caret;
    qel_set_last_item(ctx, id);
    // True once the whole text is revealed.
    return s->count >= length;
}

// --- Word reveal ---

struct word_reveal_state {
    uint32_t hash;
    double start;
    uint8_t started;
};

struct word_reveal_payload {
    const uint16_t* words;  // the word number of each byte
    // per_word is the seconds between word starts; elapsed is the time since the start, less the
    // delay.
    float elapsed, per_word;
};

// WORD_FADE is the seconds each word takes to appear; WORD_DROP is how far below its place it
// starts.
static const float WORD_FADE = 0.55f, WORD_DROP = 7;

static bool is_blank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Word numbers of the bytes: 0 from the start, one more at each non-blank byte after a blank.
static uint16_t* word_numbers(qel_context* ctx, const char* text, int32_t length, int32_t* words)
{
    auto* n = (uint16_t*)qel_arena_alloc(ctx, sizeof(uint16_t) * (size_t)std::max(length, 1));
    uint16_t word = 0;
    for (int32_t i = 0; i < length; i++) {
        // A word starts at a non-blank byte after a blank, so leading blanks belong to word 0. "ab
        // cd" gives 0 0 0 0 1 1. The counter stops at 65535 to fit in uint16_t.
        if (i > 0 && is_blank(text[i - 1]) && !is_blank(text[i]) && word < 65535) word++;
        n[i] = word;
    }
    *words = word + 1;
    return n;
}

static qel_color word_glyph(qel_context*, void* user, int32_t offset, float, float, float* y_shift, qel_color color)
{
    auto* fx = (const qel_fx_text*)user;
    auto* p = (const word_reveal_payload*)fx->payload;
    // Example: per_word 0.045 puts word 10's start at 0.45 s. At elapsed 0.725, progress is 0.5,
    // alpha 0.7, and the shift 7 × 0.125 = 0.875.
    float progress = (p->elapsed - (float)p->words[offset] * p->per_word) / WORD_FADE;
    // A word whose start has not come is drawn with colour 0, unseen.
    if (progress < 0) return 0;
    float rest = 1 - std::min(progress, 1.0f);
    *y_shift = WORD_DROP * rest * rest * rest;
    return qel_color_alpha(color, std::min(1.4f * progress, 1.0f));
}

void qel_word_reveal(qel_context* ctx, const char* id_label, const char* text, const qel_text_fx_options* options)
{
    const qel_text_fx_options* o = fx_options(options);
    if (!text) text = "";
    uint32_t id = qel_id(ctx, id_label);
    auto* s = qel_state_record_of<word_reveal_state>(ctx, id, "word_reveal_state");
    int32_t length = (int32_t)strlen(text);
    uint32_t hash = qel_hash_bytes(text, (size_t)length, 743);
    // Any change to the text restarts the reveal, unlike the stream, which goes on after an
    // append.
    if (!s->started || s->hash != hash) *s = {hash, ctx->clock.time, 1};
    int32_t words = 0;
    word_reveal_payload p = {word_numbers(ctx, text, length, &words), 0, o->rate > 0 ? 1 / o->rate : 0.045f};
    p.elapsed = (float)(ctx->clock.time - s->start - o->delay);
    // The effect runs until the last word has finished fading: words × per_word + WORD_FADE after
    // the delay. After that, and without motion, a plain text node keeps the same id.
    bool running = qel_motion_on(ctx) && p.elapsed < (float)words * p.per_word + WORD_FADE;
    float size = qel_fx_text_size(ctx, o->size);
    qel_color color = fx_color(o, qel_color_token(QEL_COLOR_TEXT));
    if (running) {
        qel_fx_text_node(ctx, id, text, length, o->font, size, color, !o->no_wrap, o->width, word_glyph, &p, sizeof p);
        // While the delay runs nothing moves: one wake-up when it ends.
        if (p.elapsed < 0) qel_redraw_after(ctx, -(double)p.elapsed);
        else qel_request_redraw(ctx);
    } else {
        int32_t index = qel_node_text(ctx, text, length, o->font, size, color, !o->no_wrap);
        qel_node* n = qel_node_at(ctx, index);
        n->id = id;
        if (o->width.kind != QEL_SIZE_FIT) n->width = o->width;
    }
    qel_set_last_item(ctx, id);
}

// --- Rotating words ---

struct rotating_state {
    int32_t index, previous;
    double switched;
    // width and progress are each a two-float spring state handed to qel_anim_spring.
    float width[2], progress[2];
    uint8_t started;
};

struct rotating_payload {
    const char *current, *previous;  // frame arena; previous null for none
    float t;
    uint32_t font;
    float size;
    qel_color color;
};

// The fraction of the node's height a word travels while rolling in or out.
static const float ROLL_TRAVEL = 0.9f;

static void rotating_draw(qel_context* ctx, const qel_node* node, void* user)
{
    auto* p = (const rotating_payload*)user;
    qel_rect r = node->rect;
    // The clip is widened 4 on each side for glyph overhang; vertically it cuts words off as they
    // leave the node.
    qel_rect clip = {r.x - 4, r.y, r.w + 8, r.h};
    float lh = qel_line_height(ctx, (int32_t)p->font, p->size);
    float rest = r.y + (r.h - lh) * 0.5f;
    qel_draw_push_clip(ctx, &clip);
    // The old word rises out and is gone by t of about 0.77. The new one rises from below and is
    // fully opaque by about 0.83.
    if (p->previous && p->t < 1)
        qel_draw_text(ctx, (int32_t)p->font, p->size, r.x, rest - ROLL_TRAVEL * r.h * p->t,
                      qel_color_alpha(p->color, std::max(0.0f, 1 - 1.3f * p->t)), p->previous, -1, 0);
    qel_draw_text(ctx, (int32_t)p->font, p->size, r.x, rest + ROLL_TRAVEL * r.h * (1 - p->t),
                  qel_color_alpha(p->color, std::min(1.2f * p->t, 1.0f)), p->current, -1, 0);
    qel_draw_pop_clip(ctx);
}

static const char* word_at(const char* const* words, int32_t count, int32_t i)
{
    // Null lists, indices out of range and null entries read as an empty word.
    return words && i >= 0 && i < count && words[i] ? words[i] : "";
}

// Steps to the next word once the interval has passed, else asks for a frame when it will.
static void rotating_switch(qel_context* ctx, rotating_state* s, int32_t count, float interval)
{
    // The extra 0.01 s puts the woken frame past the interval, so it does switch.
    double now = ctx->clock.time, left = s->switched + interval - now;
    if (left > 0) {
        qel_redraw_after(ctx, left + 0.01);
        return;
    }
    s->previous = s->index;
    // Wraps back to the first word. Progress starts at zero, so the roll spring starts over.
    s->index = (s->index + 1) % count;
    s->switched = now;
    s->progress[0] = s->progress[1] = 0;
}

void qel_rotating_words(qel_context* ctx, const char* id_label, const char* const* words, int32_t count, float interval,
                        const qel_text_fx_options* options)
{
    const qel_text_fx_options* o = fx_options(options);
    // A null list or negative count is read as no words.
    if (!words || count < 0) count = 0;
    uint32_t id = qel_id(ctx, id_label);
    auto* s = qel_state_record_of<rotating_state>(ctx, id, "rotating_state");
    // The caller's list may have shrunk since the indices were stored.
    if (s->index >= count || s->index < 0) s->index = 0;
    if (s->previous >= count) s->previous = -1;
    bool first = !s->started;
    // On the first frame there is no previous word, and the interval starts counting now.
    if (first) s->previous = -1, s->switched = ctx->clock.time, s->started = 1;
    // Words switch only when there are at least two and motion is on; otherwise the current word
    // stays.
    if (count > 1 && qel_motion_on(ctx)) rotating_switch(ctx, s, count, interval > 0 ? interval : 2.4f);
    float t = qel_anim_spring(ctx, s->progress, 1, 0.55f, 0.12f);
    float size = qel_fx_text_size(ctx, o->size);
    const char* current = word_at(words, count, s->index);
    float target = qel_text_width(ctx, (int32_t)o->font, size, current, -1, 0);
    // On the first frame the width starts at its target instead of springing open.
    if (first) s->width[0] = target, s->width[1] = 0;
    float width = qel_anim_spring(ctx, s->width, target, 0.5f, 0);
    // The node takes the springing width, at least 1, and a height of 1.3 times the size; with no
    // words it is still placed, empty.
    int32_t index = qel_node_sized(ctx, id, {QEL_SIZE_FIXED, std::max(1.0f, width)}, {QEL_SIZE_FIXED, 1.3f * size});
    if (count > 0) {
        // The words are copied into the frame arena, so the draw callback reads its own copies.
        rotating_payload p = {qel_arena_strdup(ctx, current, -1),
                              s->previous >= 0 ? qel_arena_strdup(ctx, word_at(words, count, s->previous), -1) : nullptr,
                              std::clamp(t, 0.0f, 1.2f), o->font, size,
                              qel_color_resolve(ctx, fx_color(o, qel_accent_or_text(ctx)))};
        qel_node_draw_with(ctx, index, rotating_draw, &p, sizeof p, false);
    }
    qel_set_last_item(ctx, id);
}

// --- Rolling number ---

enum { ROLL_SLOTS = 24, ROLL_AFFIX = 23, ROLL_NUMBER_BYTES = 95 };

// A character of the number: up to four bytes, none when empty.
struct roll_char {
    // Four bytes hold any UTF-8 character; length gives the size, as the bytes are not terminated.
    char bytes[4];
    uint8_t length;
};

struct roll_slot {
    // Each slot rolls from one character to another. progress is its spring state; start is when
    // its roll begins, staggered.
    roll_char from, to;
    float progress[2];
    double start;
};

struct rolling_state {
    char prefix[ROLL_AFFIX + 1], suffix[ROLL_AFFIX + 1], number[ROLL_NUMBER_BYTES + 1];
    roll_slot slots[ROLL_SLOTS];  // from the right
    int8_t direction;             // 1 up, -1 down
    float width[2];
    uint8_t started;
};

// The parts of a text: up to its first digit (a minus sign just before it belongs to the number),
// the number up to its last digit, and what follows.
struct roll_parts {
    char prefix[ROLL_AFFIX + 1], suffix[ROLL_AFFIX + 1], number[ROLL_NUMBER_BYTES + 1];
    roll_char chars[ROLL_SLOTS];  // of the number, from the right
    int32_t count;
};

struct rolling_payload {
    const char *prefix, *suffix;
    const roll_slot* slots;
    int32_t count;
    int8_t direction;
    uint32_t font;
    float size;
    qel_color color;
};

static const float ROLL_STAGGER = 0.035f, ROLL_DONE = 0.999f;

static bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

// Example: "$-1,234.5 USD" gives prefix "$", number "-1,234.5" and suffix " USD". A text without
// digits goes wholly into the prefix, cut to whole characters.
static void roll_split(const char* text, roll_parts* out)
{
    *out = {};
    int32_t length = (int32_t)strlen(text), first = 0, last = length - 1;
    while (first < length && !is_digit(text[first])) first++;
    while (last >= first && !is_digit(text[last])) last--;
    if (first == length) {
        qel_copy_whole_chars(out->prefix, text, length, ROLL_AFFIX);
        return;
    }
    if (first > 0 && text[first - 1] == '-') first--;
    qel_copy_whole_chars(out->prefix, text, first, ROLL_AFFIX);
    qel_copy_whole_chars(out->suffix, text + last + 1, length - last - 1, ROLL_AFFIX);
    const char* number = text + first;
    int32_t span = last + 1 - first, kept = 0, count = 0;
    roll_char chars[ROLL_SLOTS];
    // Characters are taken until 24 are kept or the next would pass 95 bytes; anything past that
    // is dropped. number ends at the kept bytes and stays terminated from the clearing above.
    for (int32_t next; kept < span && count < ROLL_SLOTS && (next = qel_utf8_next(number, span, kept)) <= ROLL_NUMBER_BYTES;
         kept = next) {
        chars[count] = {};
        memcpy(chars[count].bytes, number + kept, (size_t)std::min(next - kept, 4));
        chars[count++].length = (uint8_t)std::min(next - kept, 4);
    }
    memcpy(out->number, number, (size_t)kept);
    out->count = count;
    // Reversed so slot 0 is always the last character and the digits stay aligned from the right
    // when the length changes.
    for (int32_t k = 0; k < count; k++) out->chars[k] = chars[count - 1 - k];
}

// The value the digits and decimal point spell, negative after a minus sign. A double, as a
// number of 95 digits overflows every integer.
static double roll_value(const char* number)
{
    double value = 0, scale = 0;
    for (const char* c = number; *c; c++) {
        if (*c == '.' && scale == 0) scale = 1;
        if (!is_digit(*c)) continue;
        // Separators such as commas are skipped. Only the first point starts decimals, and later
        // digits keep adding places: "-1,234.5" gives -1234.5, and "1.2.3" gives 1.23.
        if (scale > 0) value += (*c - '0') * (scale *= 0.1);
        else value = value * 10 + (*c - '0');
    }
    return number[0] == '-' ? -value : value;
}

static bool same_char(const roll_char& a, const roll_char& b)
{
    return a.length == b.length && memcmp(a.bytes, b.bytes, a.length) == 0;
}

// Starts a roll in every slot that changed or had not finished, the rightmost first.
static void roll_restart(qel_context* ctx, rolling_state* s, const roll_parts* parts)
{
    // The whole roll moves up when the new value is not smaller, else down.
    s->direction = roll_value(parts->number) >= roll_value(s->number) ? 1 : -1;
    int32_t changed = 0;
    for (int32_t k = 0; k < ROLL_SLOTS; k++) {
        roll_slot& slot = s->slots[k];
        const roll_char& next = parts->chars[k];
        // Unchanged, settled slots are skipped and do not take a stagger step.
        if (same_char(slot.to, next) && slot.progress[0] >= ROLL_DONE) continue;
        // A roll stopped past halfway already shows mostly its target, so the new roll starts from
        // that; before halfway it keeps its old start.
        slot.from = slot.progress[0] > 0.5f ? slot.to : slot.from;
        slot.to = next;
        slot.progress[0] = slot.progress[1] = 0;
        // Each changed slot starts 35 ms after the one before, rightmost first: three changes
        // start at 0, 35 and 70 ms.
        slot.start = ctx->clock.time + ROLL_STAGGER * (float)changed++;
    }
}

static void roll_advance(qel_context* ctx, roll_slot* slot)
{
    // Without motion the slot settles at once.
    if (!qel_motion_on(ctx)) {
        slot->progress[0] = 1, slot->progress[1] = 0;
        return;
    }
    // Until its staggered start, the slot only books a wake-up.
    double wait = slot->start - ctx->clock.time;
    if (wait > 0) qel_redraw_after(ctx, wait);
    else qel_anim_spring(ctx, slot->progress, 1, 0.5f, 0.16f);
}

static float roll_char_width(qel_context* ctx, const rolling_payload* p, const roll_char& c)
{
    return c.length ? qel_text_width(ctx, (int32_t)p->font, p->size, c.bytes, c.length, 0) : 0;
}

static void roll_char_draw(qel_context* ctx, const rolling_payload* p, const roll_char& c, float x, float y, float alpha)
{
    if (c.length && alpha > 0)
        qel_draw_text(ctx, (int32_t)p->font, p->size, x, y, qel_color_alpha(p->color, alpha), c.bytes, c.length, 0);
}

static void rolling_draw(qel_context* ctx, const qel_node* node, void* user)
{
    auto* p = (const rolling_payload*)user;
    qel_rect r = node->rect;
    qel_rect clip = {r.x - 6, r.y, r.w + 12, r.h};
    float lh = qel_line_height(ctx, (int32_t)p->font, p->size), y = r.y + (r.h - lh) * 0.5f;
    // A roll up carries the old character up and out and brings the new one in from below; a roll
    // down reverses this.
    float travel = 0.85f * r.h * (float)p->direction;
    qel_draw_push_clip(ctx, &clip);
    qel_draw_text(ctx, (int32_t)p->font, p->size, r.x, y, p->color, p->prefix, -1, 0);
    // The suffix is right-aligned, and slots are laid leftward from its left edge while the prefix
    // stays at the left.
    float right = r.x + r.w - qel_text_width(ctx, (int32_t)p->font, p->size, p->suffix, -1, 0);
    qel_draw_text(ctx, (int32_t)p->font, p->size, right, y, p->color, p->suffix, -1, 0);
    for (int32_t k = 0; k < p->count; k++) {
        const roll_slot& slot = p->slots[k];
        float t = slot.progress[0], old_w = roll_char_width(ctx, p, slot.from), new_w = roll_char_width(ctx, p, slot.to);
        // The slot's width moves from the old character's width to the new one's, and each glyph
        // is centred in it.
        float w = old_w + std::clamp(t, 0.0f, 1.0f) * (new_w - old_w);
        right -= w;
        if (t >= ROLL_DONE || same_char(slot.from, slot.to)) {
            roll_char_draw(ctx, p, slot.to, right + (w - new_w) * 0.5f, y, 1);
            continue;
        }
        // The old character is gone by t of about 0.71; the new one is fully opaque by about 0.77.
        roll_char_draw(ctx, p, slot.from, right + (w - old_w) * 0.5f, y - t * travel, std::clamp(1 - 1.4f * t, 0.0f, 1.0f));
        roll_char_draw(ctx, p, slot.to, right + (w - new_w) * 0.5f, y + (1 - t) * travel, std::clamp(1.3f * t, 0.0f, 1.0f));
    }
    qel_draw_pop_clip(ctx);
}

void qel_rolling_number_text(qel_context* ctx, const char* id_label, const char* text, const qel_text_fx_options* options)
{
    const qel_text_fx_options* o = fx_options(options);
    uint32_t id = qel_id(ctx, id_label);
    auto* s = qel_state_record_of<rolling_state>(ctx, id, "rolling_state");
    auto* parts = (roll_parts*)qel_arena_alloc(ctx, sizeof(roll_parts));
    roll_split(text ? text : "", parts);
    bool first = !s->started;
    bool differs = strcmp(parts->prefix, s->prefix) || strcmp(parts->suffix, s->suffix) || strcmp(parts->number, s->number);
    if (first) {
        s->started = 1;
        s->direction = 1;
        // The first frame shows its characters settled, with nothing rolling.
        for (int32_t k = 0; k < ROLL_SLOTS; k++) s->slots[k] = {parts->chars[k], parts->chars[k], {1, 0}, 0};
    } else if (differs) {
        roll_restart(ctx, s, parts);
    }
    // The parts are stored only after roll_restart, which compares the new number with the stored
    // one.
    memcpy(s->prefix, parts->prefix, sizeof s->prefix);
    memcpy(s->suffix, parts->suffix, sizeof s->suffix);
    memcpy(s->number, parts->number, sizeof s->number);
    rolling_payload p = {qel_arena_strdup(ctx, s->prefix, -1), qel_arena_strdup(ctx, s->suffix, -1), nullptr, 0,
                         s->direction, o->font, qel_fx_text_size(ctx, o->size),
                         qel_color_resolve(ctx, fx_color(o, qel_color_token(QEL_COLOR_TEXT)))};
    float target = qel_text_width(ctx, (int32_t)o->font, p.size, p.prefix, -1, 0) +
                   qel_text_width(ctx, (int32_t)o->font, p.size, p.suffix, -1, 0);
    for (int32_t k = 0; k < ROLL_SLOTS; k++) {
        roll_slot& slot = s->slots[k];
        // A slot counts as settled only at exactly {1, 0}, the value roll_advance and the first
        // frame set.
        if (!same_char(slot.from, slot.to) && !(slot.progress[0] == 1 && slot.progress[1] == 0)) roll_advance(ctx, &slot);
        // count reaches the highest slot holding any character, so empty slots further left are
        // not drawn.
        if (slot.from.length || slot.to.length) p.count = k + 1;
        target += roll_char_width(ctx, &p, slot.to);
    }
    // The slots are copied into the frame arena for the draw callback.
    auto* slots = (roll_slot*)qel_arena_alloc(ctx, sizeof(roll_slot) * (size_t)std::max(p.count, 1));
    memcpy(slots, s->slots, sizeof(roll_slot) * (size_t)p.count);
    p.slots = slots;
    // On the first frame the width starts at its target instead of springing open.
    if (first) s->width[0] = target, s->width[1] = 0;
    float width = qel_anim_spring(ctx, s->width, target, 0.45f, 0);
    int32_t index = qel_node_sized(ctx, id, {QEL_SIZE_FIXED, std::max(1.0f, width)}, {QEL_SIZE_FIXED, 1.3f * p.size});
    qel_node_draw_with(ctx, index, rolling_draw, &p, sizeof p, false);
    qel_set_last_item(ctx, id);
}

// --- Gradient ---

struct gradient_payload {
    qel_color from, to;
    float phase;
};

static qel_color gradient_glyph(qel_context*, void* user, int32_t, float x, float, float*, qel_color color)
{
    auto* fx = (const qel_fx_text*)user;
    auto* p = (const gradient_payload*)fx->payload;
    // g is the glyph's place across the text, shifted by the phase and wrapped to [0, 1).
    float g = fx->rect.w > 0 ? fract((x - fx->rect.x) / fx->rect.w + p->phase) : 0;
    // A triangle wave: 0 at g = 0, 1 at g = 0.5, 0 again at 1, so the colours meet without a seam
    // where g wraps. g = 0.25 gives 0.5.
    float t = g < 0.5f ? 2 * g : 2 * (1 - g);
    // The glyph keeps its incoming alpha but takes the gradient's colour.
    return qel_color_alpha(qel_color_mix(p->from, p->to, t), (float)(color >> 24) / 255.0f);
}

void qel_gradient_text(qel_context* ctx, const char* text, const qel_gradient_text_options* options)
{
    const qel_gradient_text_options none = {};
    const qel_gradient_text_options* o = options ? options : &none;
    qel_color from = qel_color_resolve(ctx, qel_color_arg(o->color, qel_accent_or_text(ctx)));
    qel_color to = qel_color_arg(o->color2, 0);
    // Without a second colour, the gradient runs from the first toward a 60% mix of it with the
    // text colour.
    gradient_payload p = {from, to ? qel_color_resolve(ctx, to) : qel_color_mix(from, qel_theme_color(ctx, QEL_COLOR_TEXT), 0.6f),
                          0};
    if (o->animate && qel_motion_on(ctx)) {
        // The phase goes once around every 1 / 0.12, about 8.3 seconds.
        p.phase = fract(0.12 * ctx->clock.time);
        qel_request_redraw(ctx);
    }
    qel_fx_text_node(ctx, 0, text, -1, o->font, qel_fx_text_size(ctx, o->size), from, true, o->width, gradient_glyph,
                     &p, sizeof p);
}
