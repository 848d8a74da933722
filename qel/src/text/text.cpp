// Text measuring, hit testing, greedy and balanced line breaking, and the drawing entry points,
// all on the glyph walk of font.cpp. Rasterising and the atlas are glyph_atlas.cpp's.
#include "qel/text.h"

#include <algorithm>
#include <cstring>

#include "core/core.h"
#include "text/text_wrap.h"

namespace {

// Wrapping runs the greedy line breaker into a local buffer of LOCAL_LINES lines, then refines
// that result by balancing the lines or by pulling a word down to a lone last word, and copies it
// out. Measured widths go through a cache keyed on font, size, digit mode and text, and fall back
// to a full glyph walk on a miss or when no key can be made. The greedy breaker keeps counting
// lines after its output is full, so a null buffer or a small max_lines still yields the true line
// count. The ellipsis helpers fit as much text as the room left after the ellipsis allows,
// preferring word ends.
enum { LOCAL_LINES = 96 };

// Fixed line spacing used by qel_text_size: at size 20 a line takes 29 units, unlike
// qel_line_height, which uses the font's ascent and descent.
const float LINE_FACTOR = 1.45f;
// Every use measures and draws this with a byte length of 3.
const char ELLIPSIS[] = QEL_ELLIPSIS;

// A negative length means the text ends at its NUL. With null text the length is returned
// unchanged, even when negative.
int32_t qel_text_length(const char* text, int32_t length)
{
    return length < 0 && text ? (int32_t)strlen(text) : length;
}

bool qel_is_blank(uint32_t c)
{
    return c == ' ' || c == '\t';
}

// Bytes are tested one by one, so UTF-8 continuation bytes never count as blanks.
bool qel_has_blank(const char* text, int32_t start, int32_t end)
{
    for (int32_t i = start; i < end; i++)
        if (qel_is_blank((uint8_t)text[i])) return true;
    return false;
}

// Only spaces are counted, not tabs. Two spaces on a line are taken to mean three words or more.
int32_t qel_count_spaces(const char* text, int32_t start, int32_t end)
{
    return (int32_t)std::count(text + start, text + end, ' ');
}

// lines may be null to only count. count keeps rising past max_lines so the caller learns the full
// number of lines.
struct qel_wrap_out {
    qel_text_line* lines;
    int32_t max_lines;
    int32_t count;
};

void qel_wrap_emit(qel_wrap_out* out, int32_t start, int32_t end, float width)
{
    if (out->lines && out->count < out->max_lines) out->lines[out->count] = {start, end, width};
    out->count++;
}

}  // namespace

// Returns the number of lines the text needs, which may exceed max_lines. Line ends exclude the
// line feed and the blanks at a break.
int32_t qel_text_wrap_greedy(qel_context* ctx, int32_t font, float size, const char* text, int32_t length,
                             float max_width, qel_text_line* lines, int32_t max_lines)
{
    qel_wrap_out out = {lines, max_lines, 0};
    // break_at is -1 while the current line has no blank to break at.
    int32_t line_start = 0, break_at = -1;
    // Widths end at the pen after a line's last glyph: kerning with the next line's first glyph
    // is no part of either. word_pen is where the word after the latest blanks began.
    float start_pen = 0, break_width = 0, pen_end = 0, word_pen = 0;
    bool after_blank = false;
    qel_glyph_iter it;
    qel_glyph_iter_init(&it, ctx, font, size, text, length, 0);
    while (qel_glyph_iter_next(&it)) {
        uint32_t c = it.code_point;
        bool blank = qel_is_blank(c);
        // The first non-blank after a run of blanks marks where the next word begins.
        if (after_blank && !blank) word_pen = it.pen_before;
        if (c == '\n') {
            qel_wrap_emit(&out, line_start, it.byte_start, pen_end - start_pen);
            line_start = it.byte_end;
            // Each paragraph starts afresh, as if it stood alone: no pen, nothing to kern against.
            it.pen_x = start_pen = 0;
            it.prev_font = -1;
            break_at = -1;
        } else if (blank) {
            // A run of blanks breaks at its first one, so that none of it belongs to a line.
            if (!after_blank) {
                break_at = it.byte_start;
                break_width = pen_end - start_pen;
            }
        } else if (it.byte_start != line_start && it.pen_before + it.advance - start_pen > max_width + 0.01f) {
            if (break_at >= 0) {
                qel_wrap_emit(&out, line_start, break_at, break_width);
                line_start = break_at;
                while (line_start < it.byte_start && qel_is_blank((uint8_t)text[line_start])) line_start++;
                // The part of the word carried over keeps its width: the new line starts where it did.
                start_pen = word_pen;
            } else {
                // With no blank on the line, the word is cut before the current glyph, which
                // begins the next line.
                qel_wrap_emit(&out, line_start, it.byte_start, pen_end - start_pen);
                line_start = it.byte_start;
                start_pen = it.pen_before;
            }
            break_at = -1;
        }
        after_blank = blank;
        // pen_end lags one glyph behind, so a break width never includes the glyph that
        // overflowed.
        pen_end = it.pen_x;
    }
    // The last line drops trailing blanks and is measured on its own, which restarts kerning. A
    // text that ends in a line feed gives an empty last line at length.
    int32_t end = length;
    while (end > line_start && qel_is_blank((uint8_t)text[end - 1])) end--;
    qel_wrap_emit(&out, line_start, end, qel_text_width_font(ctx, font, size, text + line_start, end - line_start, 0));
    return out.count;
}

namespace {

// A last line of one word after a line of three words or more, not set apart by a line feed.
bool qel_wrap_lone_last_word(const char* text, const qel_text_line* lines, int32_t n)
{
    // Lines beyond the local buffer size are never judged.
    if (n < 2 || n > LOCAL_LINES) return false;
    const qel_text_line& last = lines[n - 1];
    const qel_text_line& before = lines[n - 2];
    return last.end > last.start && !qel_has_blank(text, last.start, last.end) && text[last.start - 1] != '\n' &&
           before.end > before.start && qel_count_spaces(text, before.start, before.end) >= 2;
}

// The narrowest width that keeps n lines, so that the lines of a heading come out alike.
bool qel_wrap_balance(qel_context* ctx, int32_t font, float size, const char* text, int32_t length, float max_width,
                      int32_t n, qel_text_line* lines)
{
    // Bisects between half and all of max_width, keeping hi at the narrowest width known to give n
    // lines. For max_width 400 the range is 200 to 400, and nine halvings leave about 0.4 of
    // uncertainty.
    float lo = max_width * 0.5f, hi = max_width;
    for (int32_t i = 0; i < 9; i++) {
        float mid = (lo + hi) * 0.5f;
        if (qel_text_wrap_greedy(ctx, font, size, text, length, mid, nullptr, 0) == n)
            hi = mid;
        else
            lo = mid;
    }
    // If no narrower width kept n lines, lines is left as it was.
    if (hi >= max_width) return false;
    qel_text_line trial[LOCAL_LINES];
    // The extra 0.5 gives slack over the bisected width, and the count is checked again before
    // lines is overwritten.
    if (qel_text_wrap_greedy(ctx, font, size, text, length, hi + 0.5f, trial, LOCAL_LINES) != n) return false;
    std::copy(trial, trial + n, lines);
    return true;
}

// Narrower widths, 3 % at a time, until a word joins the lone last one without adding a line.
void qel_wrap_companion(qel_context* ctx, int32_t font, float size, const char* text, int32_t length, float max_width,
                        int32_t n, qel_text_line* lines)
{
    qel_text_line trial[LOCAL_LINES];
    for (int32_t i = 1; i <= 10; i++) {
        // Tries 97 % down to 70 % of max_width.
        float width = max_width * (1.0f - 0.03f * (float)i);
        // The search stops at the first width that changes the line count, leaving lines
        // untouched.
        if (qel_text_wrap_greedy(ctx, font, size, text, length, width, trial, LOCAL_LINES) != n) return;
        const qel_text_line& last = trial[n - 1];
        // The first narrower wrap whose last line holds a blank, meaning two words or more, is
        // taken.
        if (qel_has_blank(text, last.start, last.end)) {
            std::copy(trial, trial + n, lines);
            return;
        }
    }
}

}  // namespace

float qel_text_width_walk(qel_context* ctx, int32_t font, float size, const char* text, int32_t length,
                          uint8_t tabular_digits)
{
    float widest = 0;
    qel_glyph_iter it;
    qel_glyph_iter_init(&it, ctx, font, size, text, length, tabular_digits);
    // qel_glyph_iter_skip_ascii runs before every next, and only line feeds are examined.
    while (qel_glyph_iter_skip_ascii(&it), qel_glyph_iter_next(&it)) {
        if (it.code_point != '\n') continue;
        // The pen before a line feed is the width of the line it ends.
        widest = std::max(widest, it.pen_before);
        // The next line starts afresh: no pen, nothing to kern against.
        it.pen_x = 0;
        it.prev_font = -1;
    }
    // The final pen is the width of the last line.
    return std::max(widest, it.pen_x);
}

float qel_text_width_font(qel_context* ctx, int32_t font, float size, const char* text, int32_t length,
                          uint8_t tabular_digits)
{
    if (!text) return 0;
    length = qel_text_length(text, length);
    qel_text_key key;
    // When no cache key can be made, the width is walked and not cached.
    if (!qel_text_key_make(&key, font, size, 0, tabular_digits, text, length))
        return qel_text_width_walk(ctx, font, size, text, length, tabular_digits);
    float width;
    if (qel_text_cache_find_width(ctx, &key, &width)) return width;
    width = qel_text_width_walk(ctx, font, size, text, length, tabular_digits);
    qel_text_cache_put_width(ctx, &key, width);
    return width;
}

float qel_text_width(qel_context* ctx, int32_t handle, float size, const char* text, int32_t length,
                     uint8_t tabular_digits)
{
    return qel_text_width_font(ctx, qel_font_resolve(ctx, handle), size, text, length, tabular_digits);
}

float qel_text_width_kept(qel_context* ctx, int32_t handle, float size, const char* text, int32_t length,
                          uint8_t tabular_digits, qel_text_kept* kept)
{
    *kept = {};
    int32_t font = qel_font_resolve(ctx, handle);
    qel_text_key key;
    float width;
    // The run cache is queried with key flag 1. On a miss, kept stays zeroed and only the plain
    // width is returned.
    if (text && qel_text_key_make(&key, font, size, 1, tabular_digits, text, qel_text_length(text, length)) &&
        qel_text_cache_find_run(ctx, &key, &width, kept))
        return width;
    return qel_text_width_font(ctx, font, size, text, length, tabular_digits);
}

float qel_line_height(qel_context* ctx, int32_t handle, float size)
{
    int32_t font = qel_font_resolve(ctx, handle);
    // An unresolved font or an icon font gives a line height equal to size.
    if (font < 0 || ctx->fonts.fonts[font].icon) return size;
    const qel_font& f = ctx->fonts.fonts[font];
    return (f.ascent - f.descent) * size;
}

float qel_font_ascent(qel_context* ctx, int32_t handle, float size)
{
    int32_t font = qel_font_resolve(ctx, handle);
    return font < 0 ? size : ctx->fonts.fonts[font].ascent * size;
}

qel_text_metrics qel_text_size(qel_context* ctx, int32_t handle, float size, const char* text, int32_t length)
{
    // Null text counts as empty. std::count over an empty null range finds no line feeds, so lines
    // is 1.
    length = text ? qel_text_length(text, length) : 0;
    int32_t lines = 1 + (int32_t)std::count(text, text + length, '\n');
    int32_t font = qel_font_resolve(ctx, handle);
    qel_text_metrics m;
    m.width = qel_text_width_font(ctx, font, size, text, length, 0);
    // Height counts line feeds, not glyph metrics: three lines at size 10 give 43.5.
    m.height = (float)lines * LINE_FACTOR * size;
    m.ascent = qel_font_ascent(ctx, handle, size);
    m.descent = font < 0 ? 0 : ctx->fonts.fonts[font].descent * size;
    m.line_height = LINE_FACTOR * size;
    return m;
}

int32_t qel_text_hit(qel_context* ctx, int32_t handle, float size, const char* text, int32_t length, float x)
{
    // Returns a byte offset, with 0 for x at or left of the start.
    if (x <= 0 || !text || length <= 0) return 0;
    qel_glyph_iter it;
    qel_glyph_iter_init(&it, ctx, qel_font_resolve(ctx, handle), size, text, length, 0);
    while (qel_glyph_iter_next(&it))
        if (it.pen_before + it.advance * 0.5f > x) return it.byte_start;
    // x beyond the midpoint of every glyph lands at the end of the text.
    return length;
}

float qel_text_max_word_width(qel_context* ctx, int32_t handle, float size, const char* text, int32_t length)
{
    // A negative length gives 0 here, not the length of the NUL-ended text.
    if (!text || length < 0) return 0;
    int32_t font = qel_font_resolve(ctx, handle);
    float widest = 0;
    // i == length acts as a final separator, so the last word is measured too.
    for (int32_t start = 0, i = 0; i <= length; i++) {
        if (i < length && text[i] != ' ' && text[i] != '\t' && text[i] != '\n') continue;
        if (i > start) widest = std::max(widest, qel_text_width_font(ctx, font, size, text + start, i - start, 0));
        start = i + 1;
    }
    return widest;
}

void qel_text_wrap_refine(qel_context* ctx, int32_t font, float size, const char* text, int32_t length,
                          float max_width, qel_text_line* lines, int32_t n)
{
    if (n > LOCAL_LINES) return;
    bool lone = qel_wrap_lone_last_word(text, lines, n);
    // Balancing is tried only for sizes of 20 or more, two to four lines and no line feed.
    // qel_wrap_balance writes lines only when it succeeds.
    bool balanced = size >= 20 && n >= 2 && n <= 4 && !memchr(text, '\n', (size_t)length) &&
                    qel_wrap_balance(ctx, font, size, text, length, max_width, n, lines);
    // A lone last word is handled only when balancing did not already reshape the lines.
    if (lone && !balanced) qel_wrap_companion(ctx, font, size, text, length, max_width, n, lines);
}

int32_t qel_text_wrap(qel_context* ctx, int32_t handle, float size, const char* text, int32_t length, float max_width,
                      qel_text_line* lines, int32_t max_lines)
{
    if (!text) text = "", length = 0;
    length = qel_text_length(text, length);
    int32_t font = qel_font_resolve(ctx, handle);
    qel_text_line local[LOCAL_LINES];
    int32_t n = qel_text_wrap_greedy(ctx, font, size, text, length, max_width, local, LOCAL_LINES);
    // Too many lines for the local buffer: the text is wrapped straight into the caller's buffer,
    // without refinement.
    if (n > LOCAL_LINES) return qel_text_wrap_greedy(ctx, font, size, text, length, max_width, lines, max_lines);
    qel_text_wrap_refine(ctx, font, size, text, length, max_width, local, n);
    // Copies at most max_lines lines, with a negative max_lines treated as 0, but still returns
    // the full count.
    if (lines) std::copy(local, local + std::min(n, std::max(max_lines, 0)), lines);
    return n;
}

int32_t qel_text_ellipsis_end(qel_context* ctx, int32_t handle, float size, const char* text, int32_t length,
                              float max_width, uint8_t tabular_digits, float* width)
{
    length = text ? qel_text_length(text, length) : 0;
    const int32_t font = qel_font_resolve(ctx, handle);
    // room is what is left for the text once the ellipsis is measured.
    const float ellipsis = qel_text_width_font(ctx, font, size, ELLIPSIS, 3, 0), room = max_width - ellipsis;
    int32_t word = 0, characters = 0;
    float word_pen = 0, characters_pen = 0;
    qel_glyph_iter it;
    qel_glyph_iter_init(&it, ctx, font, size, text, length, tabular_digits);
    // The walk stops at the first glyph whose end passes room.
    while (qel_glyph_iter_next(&it) && it.pen_x <= room + 0.01f) {
        // Blanks are skipped, so neither candidate end falls after a blank.
        if (qel_is_blank(it.code_point)) continue;
        characters = it.byte_end;
        characters_pen = it.pen_x;
        // A glyph ends a word when the text ends there or the next byte is blank.
        if (it.byte_end == length || qel_is_blank((uint8_t)text[it.byte_end])) word = it.byte_end, word_pen = it.pen_x;
    }
    // A word end is preferred over a character end. If nothing fits, 0 is returned and the width
    // is the ellipsis alone.
    if (width) *width = (word > 0 ? word_pen : characters_pen) + ellipsis;
    return word > 0 ? word : characters;
}

void qel_draw_text(qel_context* ctx, int32_t handle, float size, float x, float y, qel_color color, const char* text,
                   int32_t length, uint8_t tabular_digits)
{
    qel_draw_text_run(ctx, handle, size, x, y, color, text, qel_text_length(text, length), tabular_digits);
}

void qel_draw_text_at(qel_context* ctx, int32_t handle, float size, qel_vec2 position, qel_color color,
                      const char* text, int32_t length)
{
    qel_draw_text(ctx, handle, size, position.x, position.y, color, text, length, 0);
}

void qel_draw_text_ellipsis(qel_context* ctx, int32_t handle, float size, float x, float y, float max_width,
                            qel_color color, const char* text, int32_t length, uint8_t tabular_digits)
{
    if (!text) return;
    length = qel_text_length(text, length);
    int32_t font = qel_font_resolve(ctx, handle);
    // Text within half a unit of max_width is drawn whole, with no ellipsis.
    if (qel_text_width_font(ctx, font, size, text, length, tabular_digits) <= max_width + 0.5f)
        return qel_draw_text_run(ctx, handle, size, x, y, color, text, length, tabular_digits);
    float available = max_width - qel_text_width_font(ctx, font, size, ELLIPSIS, 3, 0);
    // Without room for the ellipsis, nothing is drawn.
    if (available <= 0) return;
    int32_t kept = 0;
    qel_glyph_iter it;
    qel_glyph_iter_init(&it, ctx, font, size, text, length, tabular_digits);
    while (qel_glyph_iter_next(&it) && it.pen_x <= available) kept = it.byte_end;
    while (kept > 0 && text[kept - 1] == ' ') kept--;
    // The kept part is measured again to place the ellipsis right after it.
    float kept_width = qel_text_width_font(ctx, font, size, text, kept, tabular_digits);
    qel_draw_text_run(ctx, handle, size, x, y, color, text, kept, tabular_digits);
    // The ellipsis stands for the text that is cut: no per-glyph colour of its own.
    qel_glyph_color_hook hook = ctx->fonts.color_hook;
    ctx->fonts.color_hook.fn = nullptr;
    qel_draw_text_run(ctx, handle, size, x + kept_width, y, color, ELLIPSIS, 3, 0);
    // The caller's hook is restored, so later draws keep their per-glyph colour.
    ctx->fonts.color_hook = hook;
}

void qel_draw_text_in_rect(qel_context* ctx, const char* icon_text, const qel_rect* r, float size, qel_color color)
{
    if (!icon_text || !r) return;
    // The icon is drawn as a square of side size, centred in r.
    qel_draw_text(ctx, QEL_FONT_ICON, size, r->x + (r->w - size) * 0.5f, r->y + (r->h - size) * 0.5f, color, icon_text,
                  -1, 0);
}

void qel_draw_text_aligned(qel_context* ctx, int32_t handle, float size, float x, float y, uint32_t align,
                           qel_color color, const char* text, uint8_t tabular_digits)
{
    float width = qel_text_width(ctx, handle, size, text, -1, tabular_digits);
    // align 1 centres on x and 2 ends at x. Any other value starts at x. y is taken as the text's
    // vertical centre.
    if (align == 1) x -= width * 0.5f;
    if (align == 2) x -= width;
    qel_draw_text(ctx, handle, size, x, y - qel_line_height(ctx, handle, size) * 0.5f, color, text, -1, tabular_digits);
}
