// Widths and glyph runs of the texts measured and drawn lately, kept from frame to frame, so that
// a text shown in every frame is walked once. Two generations bound the memory: when the newer is
// full the older is dropped, and what is still in use moves up as it is found again.
#pragma once

#include <cstdint>

#include "qel/types.h"

struct qel_context;
struct qel_glyph_iter;

// One character of a walked run, as the glyph walk left it.
struct qel_run_glyph {
    uint32_t glyph;  // 0: advances, draws nothing (blanks, line feeds, missing glyphs)
    int32_t font;
    float pen_before, x_offset, size_used;
    int32_t byte_start;
    int32_t drawn;  // the glyph cache entry it was drawn from last, a hint checked before use; -1 none
    float pixel_x;  // the whole framebuffer pixel its glyph stood on when drawn last
};

// The character the walk just stepped over.
qel_run_glyph qel_run_glyph_of(const qel_glyph_iter* it);

// What a text was kept for, under which font, size and text; the text is the caller's. The hash
// is worked out when a look-up first needs it: the entry after the one found last is tried
// without it.
struct qel_text_key {
    uint64_t hash;
    uint8_t hashed;
    int32_t font;
    float size;
    int32_t kind;  // 2 x (0 width, 1 run) + tabular digits
    const char* text;
    int32_t length;
};

struct qel_text_entry {
    uint64_t hash;
    int32_t font;
    float size;
    int32_t kind;
    int32_t length;
    int32_t text;  // offset in the generation's bytes
    float width;             // of a run too
    int32_t run, run_count;  // offset in the generation's glyphs
    // Where the run was drawn last, when every glyph's drawn and pixel_x were left for it: at the
    // same x and scale, with the glyph cache as it was then, they hold as they are.
    uint32_t drawn_x, drawn_scale, drawn_epoch;  // bits of the floats; epoch 0: not drawn so
};

struct qel_text_generation {
    qel_text_entry* entries;
    int32_t count, capacity;
    int32_t last_found;  // a frame asks for its texts in the order of the last: the next is tried first
    int32_t* slots;  // entry indices, open addressing; -1 empty; twice the entry capacity
    int32_t slot_count;
    char* bytes;
    int32_t bytes_used, bytes_capacity;
    qel_run_glyph* glyphs;
    int32_t glyph_count, glyph_capacity;
};

struct qel_text_cache {
    qel_text_generation generations[2];
    int32_t newer;
    uint32_t drops;  // generations emptied so far: kept places older than the last are stale
};

enum {
    QEL_TEXT_KEPT_BYTES = 512,        // longer texts are walked each time
    QEL_TEXT_GEN_ENTRIES = 16384,     // per generation
    QEL_TEXT_GEN_BYTES = 256 * 1024,  // per generation
    QEL_TEXT_GEN_GLYPHS = 16384,      // per generation
};

// The key of a text's width (run 0) or glyph run (run 1); false when the text is not kept (too
// long, empty, or no font).
bool qel_text_key_make(qel_text_key* key, int32_t font, float size, uint8_t run, uint8_t tabular_digits,
                       const char* text, int32_t length);

bool qel_text_cache_find_width(qel_context* ctx, qel_text_key* key, float* width);
void qel_text_cache_put_width(qel_context* ctx, qel_text_key* key, float width);

// The entry of a run key, found or walked and kept, with its run in *run. Both are valid until
// the next call into the cache; drawing keeps its hints in them.
qel_text_entry* qel_text_cache_run(qel_context* ctx, qel_text_key* key, qel_run_glyph** run);

// A text's width walked glyph by glyph, as measuring does when the width is not kept (text.cpp).
float qel_text_width_walk(qel_context* ctx, int32_t font, float size, const char* text, int32_t length,
                          uint8_t tabular_digits);

// The natural width of a text, as qel_text_width gives it, noting where its glyph run is kept when
// it is, for qel_draw_text_kept.
float qel_text_width_kept(qel_context* ctx, int32_t handle, float size, const char* text, int32_t length,
                          uint8_t tabular_digits, qel_text_kept* kept);

// qel_draw_text of a text measured by qel_text_width_kept in this frame: its run is not looked
// up again while the cache still holds it.
void qel_draw_text_kept(qel_context* ctx, int32_t handle, float size, float x, float y, qel_color color,
                        const char* text, int32_t length, uint8_t tabular_digits, const qel_text_kept* kept);

// The width of a run key's text when its run is kept, with where it is kept; false otherwise.
bool qel_text_cache_find_run(qel_context* ctx, qel_text_key* key, float* width, qel_text_kept* kept);

// The entry a qel_text_cache_find_run of this frame found, with its run in *run, while the cache
// still holds it; null once it may have been dropped.
qel_text_entry* qel_text_cache_kept_run(qel_context* ctx, const qel_text_kept* kept, qel_run_glyph** run);

// Every kept text: the fonts, their roles or fallbacks changed.
void qel_text_cache_clear(qel_context* ctx);
void qel_text_cache_release(qel_context* ctx);
