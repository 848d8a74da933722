// Size snapping, measuring, drawing and wrapping with the generated glyph tables.
#include "bitmap_font.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "bitmap_font_data.h"
#include "bitmap_font_marks_data.h"
#include "errors.h"

// Index of the ladder size nearest px; the first of two equally near sizes wins.
static int font_size_index(int px)
{
    int best = 0;
    int64_t best_diff = INT64_MAX;
    for (int i = 0; i < BITMAP_FONT_SIZES; i++) {
        int64_t diff = (int64_t)bitmap_font_sizes[i].px - px;
        if (diff < 0) diff = -diff;
        if (diff < best_diff) {
            best = i;
            best_diff = diff;
        }
    }
    return best;
}

static const bitmap_glyph* font_glyph_at(int size_index, unsigned char c)
{
    if (c < BITMAP_FONT_FIRST || c >= BITMAP_FONT_FIRST + BITMAP_FONT_CHARS) c = '?';
    return &bitmap_font_glyphs[size_index * BITMAP_FONT_CHARS + (c - BITMAP_FONT_FIRST)];
}

// The pen movement of one byte as measured: line ends take no room.
static int font_advance(int size_index, unsigned char c)
{
    return c == '\r' || c == '\n' ? 0 : font_glyph_at(size_index, c)->advance;
}

int bitmap_font_size_for_height(float px)
{
    // Far beyond the ladder every request lands on its top; the cap keeps the cast defined.
    if (!(px > 1)) px = 1;
    if (px > 10000) px = 10000;
    return bitmap_font_sizes[font_size_index((int)(px + 0.5f))].px;
}

int bitmap_font_size_for_mm(float mm, int32_t dpi)
{
    return bitmap_font_size_for_height(mm * (float)dpi / 25.4f);
}

int bitmap_font_size_below(int px)
{
    const int index = font_size_index(px);
    return index > 0 ? bitmap_font_sizes[index - 1].px : 0;
}

int bitmap_font_ascent(int px) { return bitmap_font_sizes[font_size_index(px)].ascent; }
int bitmap_font_descent(int px) { return bitmap_font_sizes[font_size_index(px)].descent; }

static int font_line_height(int size_index)
{
    return bitmap_font_sizes[size_index].ascent + bitmap_font_sizes[size_index].descent;
}

int bitmap_font_line_height(int px)
{
    return font_line_height(font_size_index(px));
}

int bitmap_font_measure(const char* text, int px)
{
    int index = font_size_index(px);
    int64_t width = 0;
    for (const unsigned char* p = (const unsigned char*)text; *p; p++) width += font_advance(index, *p);
    return width > INT_MAX ? INT_MAX : (int)width;
}

int bitmap_font_size_to_fit(const char* text, int px, int least, int64_t width)
{
    for (int i = font_size_index(px); i >= font_size_index(least); i--)
        if (bitmap_font_measure(text, bitmap_font_sizes[i].px) <= width) return bitmap_font_sizes[i].px;
    return 0;
}

bitmap_font_ink bitmap_font_line_ink(const char* text, int px, int bold)
{
    const int index = font_size_index(px);
    bitmap_font_ink ink = {INT64_MAX, INT64_MAX, INT64_MIN, INT64_MIN};
    int64_t pen = 0;
    for (const unsigned char* p = (const unsigned char*)text; *p; p++) {
        const bitmap_glyph* g = font_glyph_at(index, *p);
        if (g->width > 0 && g->height > 0) {
            ink.left = std::min(ink.left, pen + g->x_offset);
            ink.right = std::max(ink.right, pen + g->x_offset + g->width + (bold ? 1 : 0));
            ink.top = std::min<int64_t>(ink.top, g->y_offset);
            ink.bottom = std::max<int64_t>(ink.bottom, g->y_offset + g->height);
        }
        pen += g->advance;
    }
    return ink.left == INT64_MAX ? bitmap_font_ink{0, 0, 0, 0} : ink;
}

int bitmap_font_text_width(const char* text, int px)
{
    return text ? bitmap_font_measure(text, px) : 0;
}

static bool font_shows(unsigned char c)
{
    return c == '\t' || c == '\n' || c == '\r' || (c >= 32 && c <= 126);
}

int bitmap_font_missing_count(const char* text)
{
    if (!text) return 0;
    int missing = 0;
    for (const unsigned char* p = (const unsigned char*)text; *p; p++) missing += !font_shows(*p);
    return missing;
}

namespace {

// The characters that cannot be seen, by Unicode 14's general categories Cc, Zs, Zl, Zp and Cf,
// and the other characters that Unicode ignores where a font has no glyph for them (variation
// selectors, fillers), in order, with the name a message gives them: their own where a sheet may
// hold them, else their kind's.
const struct {
    uint32_t first, last;
    const char* name;
} font_unseen[] = {
    {0x0000, 0x001F, "control character"},
    {0x0020, 0x0020, "space"},
    {0x007F, 0x009F, "control character"},
    {0x00A0, 0x00A0, "no-break space"},
    {0x00AD, 0x00AD, "soft hyphen"},
    {0x034F, 0x034F, "combining grapheme joiner"},
    {0x0600, 0x0605, "format character"},
    {0x061C, 0x061C, "Arabic letter mark"},
    {0x06DD, 0x06DD, "format character"},
    {0x070F, 0x070F, "format character"},
    {0x0890, 0x0891, "format character"},
    {0x08E2, 0x08E2, "format character"},
    {0x115F, 0x1160, "Hangul filler"},
    {0x1680, 0x1680, "ogham space mark"},
    {0x17B4, 0x17B5, "Khmer inherent vowel"},
    {0x180B, 0x180D, "variation selector"},
    {0x180E, 0x180E, "Mongolian vowel separator"},
    {0x180F, 0x180F, "variation selector"},
    {0x2000, 0x2000, "en quad"},
    {0x2001, 0x2001, "em quad"},
    {0x2002, 0x2002, "en space"},
    {0x2003, 0x2003, "em space"},
    {0x2004, 0x2004, "three-per-em space"},
    {0x2005, 0x2005, "four-per-em space"},
    {0x2006, 0x2006, "six-per-em space"},
    {0x2007, 0x2007, "figure space"},
    {0x2008, 0x2008, "punctuation space"},
    {0x2009, 0x2009, "thin space"},
    {0x200A, 0x200A, "hair space"},
    {0x200B, 0x200B, "zero-width space"},
    {0x200C, 0x200C, "zero-width non-joiner"},
    {0x200D, 0x200D, "zero-width joiner"},
    {0x200E, 0x200E, "left-to-right mark"},
    {0x200F, 0x200F, "right-to-left mark"},
    {0x2028, 0x2028, "line separator"},
    {0x2029, 0x2029, "paragraph separator"},
    {0x202A, 0x202E, "format character"},
    {0x202F, 0x202F, "narrow no-break space"},
    {0x205F, 0x205F, "medium mathematical space"},
    {0x2060, 0x2060, "word joiner"},
    {0x2061, 0x2064, "format character"},
    {0x2066, 0x206F, "format character"},
    {0x3000, 0x3000, "ideographic space"},
    {0x3164, 0x3164, "Hangul filler"},
    {0xFE00, 0xFE0F, "variation selector"},
    {0xFEFF, 0xFEFF, "zero-width no-break space"},
    {0xFFA0, 0xFFA0, "Hangul filler"},
    {0xFFF9, 0xFFFB, "format character"},
    {0x110BD, 0x110BD, "format character"},
    {0x110CD, 0x110CD, "format character"},
    {0x13430, 0x13438, "format character"},
    {0x1BCA0, 0x1BCA3, "format character"},
    {0x1D173, 0x1D17A, "format character"},
    {0xE0001, 0xE0001, "format character"},
    {0xE0020, 0xE007F, "tag character"},
    {0xE0100, 0xE01EF, "variation selector"},
};

// The name of a character of n bytes (0: a byte that starts none) that cannot be seen; NULL for
// one that can.
const char* font_unseen_name(const char* character, size_t n)
{
    if (n == 0) return nullptr;
    const uint32_t code = engine_utf8_code(character, n);
    const auto* end = font_unseen + sizeof font_unseen / sizeof font_unseen[0];
    const auto* range = std::lower_bound(font_unseen, end, code, [](const auto& r, uint32_t c) { return r.last < c; });
    return range != end && range->first <= code ? range->name : nullptr;
}

// "combining mark" for a character of n bytes that a font draws on the one before it; NULL for
// any other. Quoted alone, it would draw on the quote mark.
const char* font_mark_name(const char* character, size_t n)
{
    if (n < 2) return nullptr;
    const uint32_t code = engine_utf8_code(character, n);
    const auto* end = bitmap_font_mark_ranges + BITMAP_FONT_MARK_RANGES;
    const auto* range = std::lower_bound(bitmap_font_mark_ranges, end, code,
                                         [](const uint32_t* r, uint32_t c) { return r[1] < c; });
    return range != end && (*range)[0] <= code ? "combining mark" : nullptr;
}

}  // namespace

void bitmap_font_character_words(const char* character, char* out, size_t out_size)
{
    const size_t n = engine_utf8_length(character);
    const char* name = font_unseen_name(character, n);
    if (!name) name = font_mark_name(character, n);
    if (name) snprintf(out, out_size, "%s (U+%04X)", name, (unsigned)engine_utf8_code(character, n));
    else snprintf(out, out_size, "\"%.*s\"", (int)(n > 0 ? n : 1), character);
}

bool bitmap_font_unseen(const char* character)
{
    return font_unseen_name(character, engine_utf8_length(character)) != nullptr;
}

namespace {

// bitmap_font_unseen_words's words, whole, less the characters that `named` names by their code,
// and where the first of them stands (NULL for none).
std::string unseen_words(const char* text, const char* named, const char** first)
{
    // Each hidden character once, so that a word is mended in one round.
    std::string said;
    *first = nullptr;
    for (const char* c = text ? text : ""; *c;) {
        const size_t n = engine_utf8_length(c);
        const char* at = c;
        c += n > 0 ? n : 1;
        // Escaping shows ASCII's controls, those up to U+009F and the bidirectional ones. A mark
        // after a character draws on it; only the first draws on the quote mark.
        const bool shown = n < 2 || engine_message_escapes(at);
        const char* name = shown ? nullptr : font_unseen_name(at, n);
        if (!name && !shown && at == text) name = font_mark_name(at, n);
        char words[64];
        if (name) bitmap_font_character_words(at, words, sizeof words);
        const char* code = name ? strrchr(words, '(') : nullptr;
        if (!code || said.find(code) != std::string::npos || (named && strstr(named, code))) continue;
        const char* where = at == text && !*c ? "is" : at == text ? "starts with" : !*c ? "ends with" : "holds";
        said += std::string(*first ? " and " : "") + where + (strchr("aeiouAEIOU", name[0]) ? " an " : " a ") + words;
        if (!*first) *first = at;
    }
    return said;
}

}  // namespace

const char* bitmap_font_unseen_words(const char* text, char* out, size_t out_size)
{
    const char* first = nullptr;
    engine_message(out, out_size, "%s", unseen_words(text, nullptr, &first).c_str());
    return first;
}

size_t bitmap_font_unseen_beside(const char* text, const char* named, char* out, size_t out_size)
{
    const char* first = nullptr;
    const std::string said = unseen_words(text, named, &first);
    engine_quote(out, out_size, said.data(), said.size(), said.size());
    return said.size();
}

namespace {

// The different characters of a text that the font lacks, each as its bytes (zero-padded), in
// the order they first come; more than fit are not counted.
struct font_lacking {
    uint32_t characters[BITMAP_FONT_LACKING_COUNTED];
    int count;
    bool uncounted;
};

void font_find_lacking(const char* text, font_lacking* out)
{
    out->count = 0;
    out->uncounted = false;
    for (const char* c = text ? text : ""; *c;) {
        if (font_shows((unsigned char)*c)) {
            c++;
            continue;
        }
        const size_t length = engine_utf8_length(c);
        uint32_t character = 0;
        memcpy(&character, c, length > 0 ? length : 1);
        c += length > 0 ? length : 1;
        if (std::find(out->characters, out->characters + out->count, character) != out->characters + out->count)
            continue;
        if (out->count == BITMAP_FONT_LACKING_COUNTED) out->uncounted = true;
        else out->characters[out->count++] = character;
    }
}

void font_lacking_words(uint32_t character, char* out, size_t out_size)
{
    char bytes[5] = {};
    memcpy(bytes, &character, 4);
    bitmap_font_character_words(bytes, out, out_size);
}

// What follows the first `named` characters of the list: "" when they are all, else how many
// more.
void font_lacking_rest(const font_lacking* lacking, int named, char* out, size_t out_size)
{
    if (lacking->uncounted) snprintf(out, out_size, " and many more");
    else if (named < lacking->count) snprintf(out, out_size, " and %d more", lacking->count - named);
    else out[0] = '\0';
}

// The bytes of the list naming the first `named` characters: their words, ", " between them, or
// " or " before the last of a whole list, and the rest.
size_t font_lacking_length(const font_lacking* lacking, int named, const size_t* lengths)
{
    char rest[32];
    font_lacking_rest(lacking, named, rest, sizeof rest);
    size_t length = strlen(rest) + 2 * (size_t)(named - 1) + (named > 1 && !rest[0] ? 2 : 0);
    for (int i = 0; i < named; i++) length += lengths[i];
    return length;
}

}  // namespace

int bitmap_font_missing_words(const char* text, int most, char* out, size_t out_size)
{
    engine_message_clear(out, out_size);
    font_lacking lacking;
    font_find_lacking(text, &lacking);
    if (lacking.count == 0 || out_size == 0) return 0;
    const int named_most = most >= 1 && most < lacking.count ? most : lacking.count;
    size_t lengths[BITMAP_FONT_LACKING_COUNTED];
    int named = 1;
    for (int n = 1; n <= named_most; n++) {
        char words[64];
        font_lacking_words(lacking.characters[n - 1], words, sizeof words);
        lengths[n - 1] = strlen(words);
        if (font_lacking_length(&lacking, n, lengths) < out_size) named = n;
    }
    size_t used = 0;
    for (int i = 0; i < named && used < out_size; i++) {
        const char* between = i == 0 ? "" : i == named - 1 && named == lacking.count && !lacking.uncounted ? " or " : ", ";
        char words[64];
        font_lacking_words(lacking.characters[i], words, sizeof words);
        used += (size_t)snprintf(out + used, out_size - used, "%s%s", between, words);
    }
    if (used < out_size) font_lacking_rest(&lacking, named, out + used, out_size - used);
    return named;
}

const bitmap_glyph* bitmap_font_glyph(int px, unsigned char c)
{
    return font_glyph_at(font_size_index(px), c);
}

void bitmap_font_draw_glyph(raster* r, const bitmap_glyph* glyph, int32_t x, int32_t y)
{
    if (!glyph || glyph->width == 0 || glyph->height == 0) return;
    // A glyph bitmap is laid out as a raster; the blit only reads it.
    raster bitmap = {glyph->width, glyph->height, (glyph->width + 7) / 8,
                     const_cast<uint8_t*>(bitmap_font_bitmaps + glyph->offset)};
    raster_blit_rotated(r, &bitmap, x, y, 0);
}

// Draws the first `length` bytes of text; the pen stops once nothing further could show.
static void font_draw_span(raster* r, int32_t x, int32_t baseline_y, int size_index, const char* text, size_t length,
                           int bold)
{
    if (!r || !r->bits) return;
    int64_t pen = x;
    for (size_t i = 0; i < length && pen < (int64_t)r->width + 128; i++) {
        const bitmap_glyph* glyph = font_glyph_at(size_index, (unsigned char)text[i]);
        if (pen >= -1024) {
            int32_t gx = (int32_t)pen + glyph->x_offset;
            int64_t gy = (int64_t)baseline_y + glyph->y_offset;
            if (gy >= INT32_MIN && gy <= INT32_MAX) {
                bitmap_font_draw_glyph(r, glyph, gx, (int32_t)gy);
                if (bold) bitmap_font_draw_glyph(r, glyph, gx + 1, (int32_t)gy);
            }
        }
        pen += glyph->advance;
    }
}

void bitmap_font_draw_line(raster* r, int32_t x, int32_t baseline_y, int px, const char* text, int bold)
{
    if (!text) return;
    font_draw_span(r, x, baseline_y, font_size_index(px), text, strlen(text), bold);
}

// Length of the next wrapped line of text: up to the last space when the line overflows the box
// or reaches the longest line, else up to the character that overflows, else the whole text.
static size_t font_wrap_length(const char* text, int size_index, int32_t box_width)
{
    int64_t width = 0;
    size_t last_space = 0, n = 0;
    while (text[n]) {
        width += font_advance(size_index, (unsigned char)text[n]);
        n++;
        if (n > 1 && text[n - 1] == ' ') last_space = n - 1;
        if (n > 1 && width > box_width) return last_space ? last_space : n - 1;
        if (n == BITMAP_FONT_WRAP_MAX) return last_space ? last_space : n;
    }
    return n;
}

size_t bitmap_font_next_line(const char* text, int px, int32_t box_width, const char** next)
{
    const size_t length = font_wrap_length(text, font_size_index(px), box_width);
    for (*next = text + length; **next == ' ';) ++*next;
    return length;
}

// Hands visit(line, length, number) each of the first max_lines lines of the wrapped text; their
// count.
template <typename visitor>
static int font_each_line(const char* text, int px, int32_t box_width, int max_lines, visitor visit)
{
    if (!text) return 0;
    int lines = 0;
    while (*text && lines < max_lines) {
        const char* next = text;
        const size_t length = bitmap_font_next_line(text, px, box_width, &next);
        visit(text, length, lines++);
        text = next;
    }
    return lines;
}

int bitmap_font_line_count(const char* text, int px, int32_t box_width, int max_lines)
{
    return font_each_line(text, px, box_width, max_lines, [](const char*, size_t, int) {});
}

int bitmap_font_draw_box(raster* r, int32_t x, int32_t baseline_y, int px, int32_t box_width, const char* text,
                         int bold, int max_lines)
{
    const int index = font_size_index(px);
    return font_each_line(text, px, box_width, max_lines, [&](const char* line, size_t length, int number) {
        const int64_t baseline = baseline_y + (int64_t)number * font_line_height(index);
        if (baseline >= INT32_MIN && baseline <= INT32_MAX)
            font_draw_span(r, x, (int32_t)baseline, index, line, length, bold);
    });
}
