// Characters the window cannot draw, found by the toolkit's own glyph walk, and the texts and
// lists that name them.
#include "app/shown_text.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "engine/bitmap_font.h"
#include "engine/errors.h"
#include "engine/words.h"
#include "qel/arena.h"
#include "qel/font.h"

namespace {

// A walk over a text's characters as the window's body text sets them, its fallbacks included.
struct char_walk {
    qel_glyph_iter it;
    const char* text;
    int32_t icon;  // the icon font, whose private-use glyphs are icons rather than the character
};

void walk_begin(char_walk* w, qel_context* ctx, const char* text, size_t length)
{
    qel_glyph_iter_init(&w->it, ctx, qel_font_resolve(ctx, QEL_FONT_BODY), 16, text, (int32_t)length, 0);
    w->text = text;
    w->icon = qel_font_resolve(ctx, QEL_FONT_ICON);
}

// Whether the character just walked over draws as itself. Controls and blanks lay the line out
// rather than draw, and so does a character that cannot be seen, which draws nothing in any font
// and which a line that quotes it names by its code in the engine's words.
bool drawn(const char_walk* w)
{
    const qel_glyph_iter& it = w->it;
    return it.code_point <= ' ' || (it.glyph != 0 && it.glyph_font != w->icon) ||
           bitmap_font_unseen(w->text + it.byte_start);
}

// Whether the text names the character by its code itself, as the engine's words name a mark
// that a quote starts with ("it is a combining mark (U+0301)"): it is not named twice.
bool named_in(const char* text, uint32_t code)
{
    char named[16];
    snprintf(named, sizeof named, "(U+%04X)", (unsigned)code);
    return strstr(text, named) != nullptr;
}

// A byte of a letter, a digit or a character past ASCII, which a code beside it is set apart from.
bool joins(char c)
{
    const unsigned char b = (unsigned char)c;
    return b >= 0x80 || (b >= '0' && b <= '9') || ((b | 0x20) >= 'a' && (b | 0x20) <= 'z');
}

// Writes after the `used` bytes of out, cut at a whole character and marked where out ends; a
// text cut fills out, so that nothing follows its mark.
[[gnu::format(ENGINE_PRINTF, 4, 5)]] void append(char* out, size_t out_size, size_t* used, const char* format, ...)
{
    if (*used + 1 >= out_size) return;
    va_list args, measured;
    va_start(args, format);
    va_copy(measured, args);
    const int whole = vsnprintf(nullptr, 0, format, measured);
    va_end(measured);
    engine_vmessage(out + *used, out_size - *used, format, args);
    va_end(args);
    *used = whole >= 0 && *used + (size_t)whole < out_size ? *used + (size_t)whole : out_size - 1;
}

// A name as a list shows it: cut as the engine's lines cut a quote, and never read as a word a
// line marks.
const char* list_name(const char* name, char* out, size_t out_size)
{
    return words_plain(out, out_size, name, ENGINE_QUOTE_BYTES);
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
    // Printable ASCII, which most texts are, is neither escaped nor missing from the fonts.
    size_t plain = 0;
    while ((unsigned char)text[plain] >= ' ' && (unsigned char)text[plain] < 0x7F) plain++;
    if (!text[plain]) return qel_arena_strdup(ctx, text, (int)plain);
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
        if (drawn(&w) || named_in(escaped, w.it.code_point)) {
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
    char name[WORDS_QUOTE_SIZE];
    for (; looked < count; looked++) {
        if (!app_text_drawn(ctx, list_name(names[looked], name, sizeof name))) {
            undrawn++;
            continue;
        }
        const size_t n = strlen(name) + (quoted ? 4 : 2);
        if (room > 0 && shown > 0 && taken + n > room) break;
        taken += n;
        shown++;
    }
    const int32_t cut = count - looked, counted = undrawn + cut;
    size_t used = 0;
    for (int32_t i = 0, k = 0; i < looked; i++) {
        if (!app_text_drawn(ctx, list_name(names[i], name, sizeof name))) continue;
        const char* between = k == 0 ? "" : k == shown - 1 && counted == 0 ? last : ", ";
        append(out, out_size, &used, quoted ? "%s\"%s\"" : "%s%s", between, name);
        k++;
    }
    if (counted == 0) return looked;
    if (shown == 0) append(out, out_size, &used, "%d name%s this window cannot show", counted, counted == 1 ? "" : "s");
    else append(out, out_size, &used, "%s%d more%s", last, counted, cut == 0 ? " this window cannot show" : "");
    return looked;
}
