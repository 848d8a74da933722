// Characters the window cannot draw, found by the toolkit's own glyph walk, and the texts and
// lists that name them.
#include "app/shown_text.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "engine/errors.h"
#include "qel/arena.h"
#include "qel/font.h"

namespace {

// A walk over a text's characters as the window's body text sets them, its fallbacks included.
struct char_walk {
    qel_glyph_iter it;
    int32_t icon;  // the icon font, whose private-use glyphs are icons rather than the character
};

void walk_begin(char_walk* w, qel_context* ctx, const char* text, size_t length)
{
    qel_glyph_iter_init(&w->it, ctx, qel_font_resolve(ctx, QEL_FONT_BODY), 16, text, (int32_t)length, 0);
    w->icon = qel_font_resolve(ctx, QEL_FONT_ICON);
}

// Whether the character just walked over draws as itself. Controls and blanks lay the line out
// rather than draw.
bool drawn(const char_walk* w)
{
    const qel_glyph_iter& it = w->it;
    return it.code_point <= ' ' || (it.glyph != 0 && it.glyph_font != w->icon);
}

// A byte of a letter, a digit or a character past ASCII, which a code beside it is set apart from.
bool joins(char c)
{
    const unsigned char b = (unsigned char)c;
    return b >= 0x80 || (b >= '0' && b <= '9') || ((b | 0x20) >= 'a' && (b | 0x20) <= 'z');
}

[[gnu::format(ENGINE_PRINTF, 4, 5)]] void append(char* out, size_t out_size, size_t* used, const char* format, ...)
{
    if (*used >= out_size) return;
    va_list args;
    va_start(args, format);
    const int n = vsnprintf(out + *used, out_size - *used, format, args);
    va_end(args);
    if (n > 0) *used = *used + (size_t)n < out_size ? *used + (size_t)n : out_size - 1;
}

}  // namespace

bool app_text_drawn(qel_context* ctx, const char* text)
{
    if (!ctx || !text) return true;
    char_walk w;
    walk_begin(&w, ctx, text, strlen(text));
    while (qel_glyph_iter_next(&w.it))
        if (!drawn(&w)) return false;
    return true;
}

const char* app_shown_text(qel_context* ctx, const char* text)
{
    if (!text) return "";
    if (!ctx) return text;
    const size_t room = 4 * strlen(text) + 1;  // an escape takes at most 4 bytes a byte
    char* escaped = (char*)qel_arena_alloc(ctx, room);
    engine_message_escape(escaped, room, text);
    if (app_text_drawn(ctx, escaped)) return escaped;
    // A character missing takes 2 bytes or more, its code and blanks at most 10.
    const size_t length = strlen(escaped), out_size = 5 * length + 1;
    char* out = (char*)qel_arena_alloc(ctx, out_size);
    size_t used = 0;
    bool after_code = false;
    int32_t skip = -1;  // the closing quote of a character named alone
    char_walk w;
    walk_begin(&w, ctx, escaped, length);
    while (qel_glyph_iter_next(&w.it)) {
        const int32_t start = w.it.byte_start, end = w.it.byte_end;
        if (start == skip) continue;
        if (drawn(&w)) {
            if (after_code && joins(escaped[start])) out[used++] = ' ';
            memcpy(out + used, escaped + start, (size_t)(end - start));
            used += (size_t)(end - start);
            after_code = false;
            continue;
        }
        if (used > 0 && out[used - 1] == '"' && escaped[end] == '"') {
            used--;
            skip = end;
        } else if (used > 0 && (after_code || joins(out[used - 1]))) {
            out[used++] = ' ';
        }
        append(out, out_size, &used, "U+%04X", (unsigned)w.it.code_point);
        after_code = true;
    }
    out[used] = '\0';
    return out;
}

const char* const* app_shown_texts(qel_context* ctx, const char* const* texts, int32_t count)
{
    auto* shown = (const char**)qel_arena_alloc(ctx, (size_t)(count > 0 ? count : 1) * sizeof(const char*));
    for (int32_t i = 0; i < count; i++) shown[i] = app_shown_text(ctx, texts[i]);
    return shown;
}

int32_t app_name_list(qel_context* ctx, const char* const* names, int32_t count, bool quoted, const char* last,
                      size_t room, char* out, size_t out_size)
{
    engine_message_clear(out, out_size);
    // Which names show: those drawn, while they fit the room (the first always).
    int32_t looked = 0, shown = 0, undrawn = 0;
    size_t taken = 0;
    for (; looked < count; looked++) {
        if (!app_text_drawn(ctx, names[looked])) {
            undrawn++;
            continue;
        }
        const size_t n = strlen(names[looked]) + (quoted ? 4 : 2);
        if (room > 0 && shown > 0 && taken + n > room) break;
        taken += n;
        shown++;
    }
    const int32_t cut = count - looked, counted = undrawn + cut;
    size_t used = 0;
    for (int32_t i = 0, k = 0; i < looked; i++) {
        if (!app_text_drawn(ctx, names[i])) continue;
        const char* between = k == 0 ? "" : k == shown - 1 && counted == 0 ? last : ", ";
        append(out, out_size, &used, quoted ? "%s\"%s\"" : "%s%s", between, names[i]);
        k++;
    }
    if (counted == 0) return looked;
    if (shown == 0) append(out, out_size, &used, "%d name%s this window cannot show", counted, counted == 1 ? "" : "s");
    else append(out, out_size, &used, "%s%d more%s", last, counted, cut == 0 ? " this window cannot show" : "");
    return looked;
}
