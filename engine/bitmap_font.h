// The one built-in font: a sans-serif pre-rendered at 14 pixel sizes for printable ASCII, with
// measuring, line drawing and word wrapping into a raster. Every size argument is snapped to the
// nearest size of the ladder. Where texts go on a label is left to row rendering.
#pragma once

#include <cstddef>
#include <cstdint>

#include "raster.h"

// One glyph of one size. Its bitmap is `height` rows of (width + 7) / 8 bytes, most significant
// bit first, a set bit inked; the space and other empty glyphs have no rows.
struct bitmap_glyph {
    uint32_t offset;   // of the bitmap in the font's shared bitmap block
    uint8_t width;     // bitmap size in dots
    uint8_t height;
    int8_t x_offset;   // from the pen position
    int8_t y_offset;   // of the top row from the baseline; negative is above
    uint8_t advance;   // how far the pen moves
};

// --- Sizes ---

// The ladder size nearest round(max(px, 1)); a tie goes to the smaller size.
int bitmap_font_size_for_height(float px);

// The ladder size of a text mm millimetres high printed at dpi: the size for mm * dpi / 25.4
// dots, unrounded, so that the preview and the printer's own font agree.
int bitmap_font_size_for_mm(float mm, int32_t dpi);

// The ladder size next below the one nearest px; 0 below the smallest.
int bitmap_font_size_below(int px);

// Metrics of the ladder size nearest px, in dots (the descent is positive).
int bitmap_font_ascent(int px);
int bitmap_font_descent(int px);
int bitmap_font_line_height(int px);

// --- Measuring ---

// Width in dots: the sum of the advances at the nearest size. CR and LF add nothing; bytes
// outside 32..126 count as the question mark.
int bitmap_font_measure(const char* text, int px);

// As bitmap_font_measure, with NULL giving 0.
int bitmap_font_text_width(const char* text, int px);

// The largest ladder size from the one nearest px down to the one nearest least at which the
// text measures at most width dots; 0 when it is wider even there.
int bitmap_font_size_to_fit(const char* text, int px, int least, int64_t width);

// How many bytes the font cannot show: any byte other than TAB, LF, CR and 32..126, so each
// byte of a multi-byte UTF-8 character counts. NULL gives 0.
int bitmap_font_missing_count(const char* text);

// How a message names a character (at least one byte, as the font's missing characters are
// counted: a whole UTF-8 character, or a byte alone when it starts none), into out: one that
// cannot be seen, of Unicode's general categories Zs, Zl, Zp (spaces and separators), Cf (format
// characters) and Cc (controls) or ignored where a font lacks it (variation selectors, fillers),
// and a combining mark, which quoted alone would draw on the quote mark, by its name and code,
// "no-break space (U+00A0)", "format character (U+2066)", "combining mark (U+0301)"; any other,
// and a byte that starts no UTF-8 character, in quotes as it is, "\"é\"". Cut to out_size.
void bitmap_font_character_words(const char* character, char* out, size_t out_size);

// Whether the character at text (as bitmap_font_character_words takes it) is one that cannot be
// seen, which bitmap_font_character_words names by its code: a font draws nothing of it.
bool bitmap_font_unseen(const char* character);

// Every character of text that the font cannot show, each once in the order it first comes,
// named as bitmap_font_character_words names it, into out as one list: "\"ç\"", "\"ç\" or \"ú\"",
// "\"ç\", \"ú\" or no-break space (U+00A0)". At most `most` of them are named (every one when most
// is below 1), and no more than fit out_size whole; the rest are counted after them, "\"ç\", \"ú\"
// and 3 more", or past BITMAP_FONT_LACKING_COUNTED different ones, "and many more". Returns
// how many it named (at least 1, the first cut to out_size when even it does not fit); 0, with
// out "", when the font shows every character.
enum { BITMAP_FONT_LACKING_COUNTED = 256 };
int bitmap_font_missing_words(const char* text, int most, char* out, size_t out_size);

// The characters of text that a message would hide: those that cannot be seen past ASCII and
// what escaping shows (engine_message_escapes), such as a no-break space, a byte-order mark or a
// variation selector, or a combining mark that starts the text, which a quote would draw on its
// quote mark. Writes into out where each stands in the text and what it is, named as
// bitmap_font_character_words names it, each character once, and returns the first:
//   starts with a zero-width no-break space (U+FEFF)
//   ends with a no-break space (U+00A0)
//   holds an en space (U+2002)
//   is a no-break space (U+00A0)          (the text is that character alone)
//   holds a no-break space (U+00A0) and ends with a zero-width space (U+200B)
// NULL, with out "", when the text hides none (a NULL text too). Cut to out_size.
const char* bitmap_font_unseen_words(const char* text, char* out, size_t out_size);

// bitmap_font_unseen_words's words for text less the characters that `named` (NULL: none) names
// by their code already, "(U+00A0)", into out, cut to out_size as engine_quote cuts; the bytes of
// the whole words, which a caller measures with out_size 0.
size_t bitmap_font_unseen_beside(const char* text, const char* named, char* out, size_t out_size);

// The box a line's inked dots cover when bitmap_font_draw_line draws it from pen 0 on baseline
// 0 into a raster large enough: left and right from the pen, top and bottom from the baseline
// (negative is above), ends exclusive; all 0 for a line without ink.
struct bitmap_font_ink {
    int64_t left, top, right, bottom;
};
bitmap_font_ink bitmap_font_line_ink(const char* text, int px, int bold);

// --- Drawing (clipped to the raster) ---

// The glyph of byte c at the nearest size; bytes outside 32..126 give the question mark.
const bitmap_glyph* bitmap_font_glyph(int px, unsigned char c);

// Sets the glyph's inked dots with its bitmap's top-left corner at (x, y).
void bitmap_font_draw_glyph(raster* r, const bitmap_glyph* glyph, int32_t x, int32_t y);

// Draws one line from pen position x on baseline_y. Every byte outside 32..126 (TAB, CR and LF
// included) draws the question mark. Bold draws each glyph again one dot to the right without
// widening the line.
void bitmap_font_draw_line(raster* r, int32_t x, int32_t baseline_y, int px, const char* text, int bold);

// The most bytes a wrapped line holds: a longer run without a space is broken there.
enum { BITMAP_FONT_WRAP_MAX = 254 };

// The next line of the text wrapped into a box box_width dots wide, as bitmap_font_draw_box
// breaks it: its length in bytes (0 for an empty text, at most BITMAP_FONT_WRAP_MAX); *next gets
// where the line after it starts, the spaces between them skipped.
size_t bitmap_font_next_line(const char* text, int px, int32_t box_width, const char** next);

// How many lines bitmap_font_draw_box draws of the text: at most max_lines; 0 for a NULL or
// empty text.
int bitmap_font_line_count(const char* text, int px, int32_t box_width, int max_lines);

// Wraps the text into left-aligned lines no wider than box_width (breaking at the last space
// that fits, else before the character that overflows) and draws at most max_lines of them, the
// first on baseline_y and each next one a line height lower; the rest is dropped. Returns the
// number of lines, as bitmap_font_line_count counts them.
int bitmap_font_draw_box(raster* r, int32_t x, int32_t baseline_y, int px, int32_t box_width, const char* text,
                         int bold, int max_lines);
