#include "engine/bitmap_font.h"
#include "engine/bitmap_font_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

static const int ladder[] = {10, 12, 14, 17, 20, 24, 29, 34, 41, 50, 60, 72, 86, 103};

TEST(BitmapFont, NearestLadderSize)
{
    const struct {
        float request;
        int px;
    } cases[] = {
        {11, 10},   {11.6f, 12}, {0.2f, 10},  {500, 103}, {22, 20},  {15.4f, 14}, {15.5f, 17},
        {94.5f, 103}, {-3, 10}, {NAN, 10}, {INFINITY, 103}, {1e30f, 103}, {103, 103},
    };
    for (const auto& c : cases) EXPECT_EQ(bitmap_font_size_for_height(c.request), c.px) << c.request;
    for (int px : ladder) EXPECT_EQ(bitmap_font_size_for_height((float)px), px);
    // The size below: the rung under the nearest one, none under the smallest.
    for (int i = 1; i < 14; i++) EXPECT_EQ(bitmap_font_size_below(ladder[i]), ladder[i - 1]);
    EXPECT_EQ(bitmap_font_size_below(10), 0);
    EXPECT_EQ(bitmap_font_size_below(13), 10);
    EXPECT_EQ(bitmap_font_size_below(500), 86);
}

TEST(BitmapFont, LadderMetrics)
{
    const int ascent[] = {8, 10, 12, 14, 16, 20, 24, 28, 33, 40, 48, 58, 69, 82};
    const int descent[] = {2, 3, 3, 4, 4, 5, 6, 7, 8, 10, 12, 14, 17, 20};
    const int line[] = {10, 13, 15, 18, 20, 25, 30, 35, 41, 50, 60, 72, 86, 102};
    for (int i = 0; i < 14; i++) {
        EXPECT_EQ(bitmap_font_ascent(ladder[i]), ascent[i]);
        EXPECT_EQ(bitmap_font_descent(ladder[i]), descent[i]);
        EXPECT_EQ(bitmap_font_line_height(ladder[i]), line[i]);
    }
    // Metrics of an off-ladder size are those of the nearest rung.
    EXPECT_EQ(bitmap_font_line_height(11), 10);
    EXPECT_EQ(bitmap_font_ascent(-50), 8);
    EXPECT_EQ(bitmap_font_descent(100000), 20);
}

// Every glyph of every size stays inside its line box, so lines a line height apart never touch,
// and the bitmaps tile the shared block.
TEST(BitmapFont, GlyphsStayWithinTheirLineAndBlock)
{
    uint32_t end = 0;
    for (int px : ladder) {
        for (int c = 32; c < 127; c++) {
            const bitmap_glyph* g = bitmap_font_glyph(px, (unsigned char)c);
            EXPECT_EQ(g->offset, end) << px << " " << (char)c;
            end = g->offset + (uint32_t)g->height * ((g->width + 7) / 8);
            if (c != ' ') {
                EXPECT_GT(g->width * g->height, 0) << px << " " << (char)c;
            }
            EXPECT_LE(-g->y_offset, bitmap_font_ascent(px)) << px << " " << (char)c;
            EXPECT_LE(g->y_offset + g->height, bitmap_font_descent(px)) << px << " " << (char)c;
        }
    }
    EXPECT_EQ(end, bitmap_font_bitmap_size);
}

TEST(BitmapFont, GoldenMetrics)
{
    const int space[] = {2, 3, 3, 4, 4, 5, 6, 7, 9, 11, 13, 16, 19, 23};
    for (int i = 0; i < 14; i++) {
        const bitmap_glyph* g = bitmap_font_glyph(ladder[i], ' ');
        EXPECT_EQ(g->advance, space[i]) << ladder[i];
        EXPECT_EQ(g->width * g->height, 0);
    }
    const struct {
        int px, width, height, x_offset, y_offset, advance;
    } capital_a[] = {
        {10, 6, 7, 0, -7, 6},
        {20, 12, 13, 0, -13, 12},
        {103, 57, 62, 1, -62, 58},
    };
    for (const auto& a : capital_a) {
        const bitmap_glyph* g = bitmap_font_glyph(a.px, 'A');
        EXPECT_EQ(g->width, a.width) << a.px;
        EXPECT_EQ(g->height, a.height) << a.px;
        EXPECT_EQ(g->x_offset, a.x_offset) << a.px;
        EXPECT_EQ(g->y_offset, a.y_offset) << a.px;
        EXPECT_EQ(g->advance, a.advance) << a.px;
    }
    // Bytes the font cannot show are the question mark.
    EXPECT_EQ(bitmap_font_glyph(20, 0xC3), bitmap_font_glyph(20, '?'));
    EXPECT_EQ(bitmap_font_glyph(20, '\t'), bitmap_font_glyph(20, '?'));
    EXPECT_EQ(bitmap_font_glyph(21, 'x'), bitmap_font_glyph(20, 'x'));
}

TEST(BitmapFont, Measuring)
{
    int a = bitmap_font_glyph(20, 'A')->advance, b = bitmap_font_glyph(20, 'B')->advance;
    int question = bitmap_font_glyph(20, '?')->advance;
    EXPECT_EQ(bitmap_font_measure("AB", 20), a + b);
    EXPECT_EQ(bitmap_font_measure("A\nB", 20), a + b);
    EXPECT_EQ(bitmap_font_measure("\rA\r\nB", 20), a + b);
    EXPECT_EQ(bitmap_font_measure("A\tB", 20), a + b + question);
    EXPECT_EQ(bitmap_font_measure("\xC3\xA9", 20), 2 * question);
    EXPECT_EQ(bitmap_font_measure("AB", 21), a + b);
    EXPECT_EQ(bitmap_font_measure("", 20), 0);
    EXPECT_EQ(bitmap_font_text_width(nullptr, 20), 0);
    EXPECT_EQ(bitmap_font_text_width("AB", 20), a + b);

    EXPECT_EQ(bitmap_font_missing_count("caf\xC3\xA9"), 2);
    EXPECT_EQ(bitmap_font_missing_count("a\tb\r\n~ "), 0);
    EXPECT_EQ(bitmap_font_missing_count("\x7F\x01\x1F"), 3);
    EXPECT_EQ(bitmap_font_missing_count(nullptr), 0);
}

// A character a message names is quoted when it can be seen, and else named with its code, so
// that a no-break space does not read as the space the font has.
TEST(BitmapFont, CharactersAreNamedForMessages)
{
    const struct {
        const char* character;
        const char* words;
    } cases[] = {
        {"\xC3\xA9", "\"\xC3\xA9\""},
        {"\xF0\x9F\x8D\xB5", "\"\xF0\x9F\x8D\xB5\""},
        {"\"", "\"\"\""},
        {"\xFF", "\"\xFF\""},            // a byte that starts no character
        {"\xC3", "\"\xC3\""},            // one cut short
        {"\xC2\xA0", "no-break space (U+00A0)"},
        {"\xE2\x80\xAF", "narrow no-break space (U+202F)"},
        {"\xE2\x80\x8B", "zero-width space (U+200B)"},
        {"\xC2\xAD", "soft hyphen (U+00AD)"},
        {"\xEF\xBB\xBF", "zero-width no-break space (U+FEFF)"},
        {"\xE3\x80\x80", "ideographic space (U+3000)"},
        {"\xE2\x81\xA6", "format character (U+2066)"},
        {"\xF3\xA0\x81\x81", "tag character (U+E0041)"},
        {"\x01", "control character (U+0001)"},
        {"\x7F", "control character (U+007F)"},
        {"\xC2\x85", "control character (U+0085)"},
        {"\xC2\xA1", "\"\xC2\xA1\""},   // the first visible one after them
        {"\xE2\x80\x90", "\"\xE2\x80\x90\""},  // a hyphen between the spaces' names
        {"\xF3\xA0\x82\x80", "\"\xF3\xA0\x82\x80\""},  // past the tags
        // Quoted alone, a mark would draw on the quote mark, and a variation selector or a
        // filler would show nothing.
        {"\xCC\x81", "combining mark (U+0301)"},
        {"\xE0\xA4\xBE", "combining mark (U+093E)"},
        {"\xE2\x83\x9D", "combining mark (U+20DD)"},
        {"\xCD\x8F", "combining grapheme joiner (U+034F)"},
        {"\xEF\xB8\x8F", "variation selector (U+FE0F)"},
        {"\xF3\xA0\x84\x80", "variation selector (U+E0100)"},
        {"\xE3\x85\xA4", "Hangul filler (U+3164)"},
        {"\xCD\xB0", "\"\xCD\xB0\""},   // the first letter after the marks
    };
    for (const auto& c : cases) {
        char words[64];
        bitmap_font_character_words(c.character, words, sizeof words);
        EXPECT_STREQ(words, c.words);
    }
    char cut[8];
    bitmap_font_character_words("\xC2\xA0", cut, sizeof cut);
    EXPECT_STREQ(cut, "no-brea");
}

namespace {

// n different characters the font lacks, from U+4E00 on.
std::string lacking_characters(int n)
{
    std::string text;
    for (int i = 0; i < n; i++) {
        const unsigned code = 0x4E00u + (unsigned)i;
        text += (char)(0xE0 | code >> 12);
        text += (char)(0x80 | (code >> 6 & 0x3F));
        text += (char)(0x80 | (code & 0x3F));
    }
    return text;
}

}  // namespace

// Every character the font lacks is named, each once in the order it first comes, so that a
// sheet is mended in one round; a list longer than its room names what fits whole and counts
// the rest.
TEST(BitmapFont, EveryCharacterTheFontLacksIsNamedOnce)
{
    const struct {
        const char* text;
        int most;
        size_t room;
        const char* words;
        int named;
    } cases[] = {
        {"A\xC3\xA7\xC3\xBA" "car", 0, 64, "\"\xC3\xA7\" or \"\xC3\xBA\"", 2},
        {"Cr\xC3\xA8me br\xC3\xBBl\xC3\xA9" "e \xC3\xA8", 0, 64,
         "\"\xC3\xA8\", \"\xC3\xBB\" or \"\xC3\xA9\"", 3},
        {"Caf\xC3\xA9", 0, 64, "\"\xC3\xA9\"", 1},
        {"1\xC2\xA0" "299 \xC3\xA7\xC2\xA0\xFF\xFF", 0, 80,
         "no-break space (U+00A0), \"\xC3\xA7\" or \"\xFF\"", 3},
        {"Tea\xEF\xB8\x8F", 0, 64, "variation selector (U+FE0F)", 1},
        {"Cafe\xCC\x81 \xE2\x98\x95\xEF\xB8\x8F", 0, 64,
         "combining mark (U+0301), \"\xE2\x98\x95\" or variation selector (U+FE0F)", 3},
        {"Tea, 50 g", 0, 64, "", 0},
        {nullptr, 0, 64, "", 0},
        // At most as many as asked for.
        {"A\xC3\xA7\xC3\xBA" "car", 1, 64, "\"\xC3\xA7\" and 1 more", 1},
        {"A\xC3\xA7\xC3\xBA" "car", 2, 64, "\"\xC3\xA7\" or \"\xC3\xBA\"", 2},
        // The whole list in its room exactly (its bytes and the terminator), and one byte short.
        {"A\xC3\xA7\xC3\xBA" "car", 0, 13, "\"\xC3\xA7\" or \"\xC3\xBA\"", 2},
        {"\xC3\xA7\xC3\xBA\xC3\xA3", 0, 18, "\"\xC3\xA7\" and 2 more", 1},
        {"\xC3\xA7\xC3\xBA\xC3\xA3", 0, 19, "\"\xC3\xA7\", \"\xC3\xBA\" or \"\xC3\xA3\"", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.words)));  // escaped: not every case is UTF-8
        char words[80];
        ASSERT_LE(c.room, sizeof words);
        EXPECT_EQ(bitmap_font_missing_words(c.text, c.most, words, c.room), c.named);
        EXPECT_STREQ(words, c.words);
    }

    // A cell of nothing else: what fits whole, and how many more; past the different characters
    // counted, "many".
    const struct {
        int characters;
        const char* rest;
    } full[] = {{BITMAP_FONT_LACKING_COUNTED, " and 230 more"}, {BITMAP_FONT_LACKING_COUNTED + 1, " and many more"}};
    for (const auto& f : full) {
        const std::string text = lacking_characters(f.characters) + lacking_characters(3);
        char words[200];
        EXPECT_EQ(bitmap_font_missing_words(text.c_str(), 0, words, sizeof words), 26);
        const std::string said = words;
        EXPECT_EQ(said.substr(0, 12), "\"\xE4\xB8\x80\", \"\xE4\xB8\x81\"");
        EXPECT_EQ(said.substr(said.size() - strlen(f.rest)), f.rest);
        EXPECT_LT(said.size(), sizeof words);
    }
}

// What a message would hide is named with where it stands; what escaping shows (the controls up
// to U+009F) and every visible character hide nothing.
TEST(BitmapFont, UnseenWordsSayWhereAndWhat)
{
    const struct {
        const char* text;
        const char* words;
        int at;  // its byte; -1 for none
    } cases[] = {
        {"Price\xC2\xA0", "ends with a no-break space (U+00A0)", 5},
        {"\xEF\xBB\xBF" "5901234123457", "starts with a zero-width no-break space (U+FEFF)", 0},
        {"1\xE2\x80\x82" "5", "holds an en space (U+2002)", 1},
        {"\xC2\xA0", "is a no-break space (U+00A0)", 0},
        // Each hidden character once, where it first stands.
        {"Qty\xC2\xA0\xE2\x80\x8B", "holds a no-break space (U+00A0) and ends with a zero-width space (U+200B)", 3},
        {"\xC2\xA0" "a\xC2\xA0" "b\xC2\xA0", "starts with a no-break space (U+00A0)", 0},
        {"\xD8\x80x", "starts with a format character (U+0600)", 0},               // two bytes past U+00FF
        {"caf\xC3\xA9 \xE8\x8C\xB6", "", -1},
        {"a b\tc\n\x1b", "", -1},                                                // shown by escaping
        {"\xC2\x85\xC2\x9F", "", -1},
        {"\xC2\xA1\xFF\xC2", "", -1},                                           // bytes of no character
        {"", "", -1},
        // A variation selector anywhere; a mark only where it starts the text, and so draws on
        // the quote mark (after a letter it draws on that); the bidirectional controls are
        // shown escaped.
        {"Tea\xEF\xB8\x8F", "ends with a variation selector (U+FE0F)", 3},
        {"\xCC\x81" "e", "starts with a combining mark (U+0301)", 0},
        {"\xCC\x81", "is a combining mark (U+0301)", 0},
        {"Cafe\xCC\x81", "", -1},
        {"a\xE2\x80\xAE" "b\xE2\x81\xA6", "", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.text)));  // escaped: not every case is UTF-8
        char words[128] = "junk", beside[128] = "junk";
        EXPECT_EQ(bitmap_font_unseen_beside(c.text, nullptr, beside, sizeof beside), strlen(c.words));
        EXPECT_STREQ(beside, c.words);
        const char* at = bitmap_font_unseen_words(c.text, words, sizeof words);
        EXPECT_STREQ(words, c.words);
        EXPECT_EQ(at ? at - c.text : -1, c.at);
    }
    char words[8] = "junk";
    EXPECT_EQ(bitmap_font_unseen_words(nullptr, words, sizeof words), nullptr);
    EXPECT_STREQ(words, "");
    // A character a line names already is left to it; the words are measured whole.
    char left[64];
    EXPECT_EQ(bitmap_font_unseen_beside("Qty\xC2\xA0\xE2\x80\x8B", "a no-break space (U+00A0)", left, sizeof left),
              strlen("ends with a zero-width space (U+200B)"));
    EXPECT_STREQ(left, "ends with a zero-width space (U+200B)");
    // Names past the room are cut and marked, never left off unseen.
    char room[64];
    bitmap_font_unseen_words("a\xC2\xA0" "b\xE2\x80\x8B" "c\xEF\xB8\x8F" "d", room, sizeof room);
    EXPECT_STREQ(room, "holds a no-break space (U+00A0) and holds a zero-width space\xE2\x80\xA6");
}

// The glyph's own bitmap, read dot by dot, as the dots a raster should hold.
static void expect_glyph_at(const raster& r, const bitmap_glyph* g, int x, int y, const char* what)
{
    raster plain = {};
    ASSERT_EQ(raster_create(&plain, r.width, r.height), ERR_OK);
    bitmap_font_draw_glyph(&plain, g, x, y);
    int64_t ink = 0;
    for (int row = 0; row < g->height; row++)
        for (int col = 0; col < g->width; col++) ink += raster_get(&plain, x + col, y + row);
    EXPECT_EQ(ink, raster_count_ink(&plain)) << what;  // nothing outside the glyph's box
    EXPECT_GT(ink, 0) << what;
    for (int yy = 0; yy < r.height; yy++)
        for (int xx = 0; xx < r.width; xx++)
            ASSERT_EQ(raster_get(&r, xx, yy), raster_get(&plain, xx, yy)) << what << " at " << xx << "," << yy;
    raster_free(&plain);
}

TEST(BitmapFont, DrawsGlyphsAtPenAndBaseline)
{
    raster r = {};
    ASSERT_EQ(raster_create(&r, 40, 30), ERR_OK);
    const bitmap_glyph* g = bitmap_font_glyph(20, 'g');
    bitmap_font_draw_line(&r, 5, 18, 20, "g", 0);
    expect_glyph_at(r, g, 5 + g->x_offset, 18 + g->y_offset, "g");

    // A line end draws the question mark.
    raster_fill(&r, 0);
    bitmap_font_draw_line(&r, 3, 20, 20, "\n", 0);
    const bitmap_glyph* q = bitmap_font_glyph(20, '?');
    expect_glyph_at(r, q, 3 + q->x_offset, 20 + q->y_offset, "LF");

    // Bold doubles each glyph one dot to the right; the second glyph starts at the same pen.
    raster plain = {}, twice = {};
    ASSERT_EQ(raster_create(&plain, 40, 30), ERR_OK);
    ASSERT_EQ(raster_create(&twice, 40, 30), ERR_OK);
    bitmap_font_draw_line(&plain, 2, 20, 20, "Hi", 1);
    int h = bitmap_font_glyph(20, 'H')->advance;
    for (int dx = 0; dx < 2; dx++) {
        bitmap_font_draw_line(&twice, 2 + dx, 20, 20, "H", 0);
        bitmap_font_draw_line(&twice, 2 + h + dx, 20, 20, "i", 0);
    }
    EXPECT_EQ(memcmp(plain.bits, twice.bits, (size_t)plain.stride * plain.height), 0);

    // Clipped at every edge, and nothing for missing arguments.
    raster_fill(&r, 0);
    bitmap_font_draw_line(&r, -7, 3, 103, "W", 0);
    bitmap_font_draw_line(&r, 38, 29, 103, "W", 1);
    bitmap_font_draw_line(&r, INT32_MIN, INT32_MAX, 20, "AAAA", 1);
    bitmap_font_draw_line(&r, INT32_MAX, INT32_MIN, 20, "AAAA", 1);
    bitmap_font_draw_line(nullptr, 0, 10, 20, "A", 0);
    bitmap_font_draw_line(&r, 0, 10, 20, nullptr, 0);
    bitmap_font_draw_glyph(&r, nullptr, 0, 0);
    EXPECT_GT(raster_count_ink(&r), 0);
    raster_free(&r);
    raster_free(&plain);
    raster_free(&twice);
}

// The ink box against the dots a line sets in a raster with room all round it.
TEST(BitmapFont, LineInkIsTheBoxOfTheDrawnDots)
{
    const struct {
        const char* text;
        int px, bold;
    } cases[] = {{"Wg|", 20, 0}, {"Wg|", 20, 1}, {" j_ ", 103, 0}, {"\n\t~", 12, 1}, {"   ", 20, 0}, {"", 20, 1}};
    for (const auto& c : cases) {
        raster r = {};
        ASSERT_EQ(raster_create(&r, 700, 300), ERR_OK);
        const int32_t pen = 200, baseline = 150;
        bitmap_font_draw_line(&r, pen, baseline, c.px, c.text, c.bold);
        int32_t left = INT32_MAX, top = INT32_MAX, right = INT32_MIN, bottom = INT32_MIN;
        for (int32_t y = 0; y < r.height; y++)
            for (int32_t x = 0; x < r.width; x++)
                if (raster_get(&r, x, y)) {
                    left = std::min(left, x - pen);
                    right = std::max(right, x - pen + 1);
                    top = std::min(top, y - baseline);
                    bottom = std::max(bottom, y - baseline + 1);
                }
        const bitmap_font_ink ink = bitmap_font_line_ink(c.text, c.px, c.bold);
        if (left == INT32_MAX) {
            EXPECT_TRUE(ink.left == 0 && ink.top == 0 && ink.right == 0 && ink.bottom == 0) << c.text;
        } else {
            // Glyph bitmaps may carry blank edges, so the box holds the dots and may be larger.
            EXPECT_LE(ink.left, left) << c.text;
            EXPECT_LE(ink.top, top) << c.text;
            EXPECT_GE(ink.right, right) << c.text;
            EXPECT_GE(ink.bottom, bottom) << c.text;
        }
        raster_free(&r);
    }
}

// draw_box against the same lines drawn one by one with draw_line.
TEST(BitmapFont, Wrapping)
{
    const std::string word_300(300, 'a'), words_250_10 = std::string(250, 'a') + " " + std::string(10, 'b');
    const struct {
        std::string text;
        const char* box;  // the widest text that fits; NULL: no limit
        int max_lines;
        std::vector<std::string> lines;
    } cases[] = {
        {"aaa bbb ccc", "aaa bbb", 3, {"aaa bbb", "ccc"}},
        {"aaa bbb ccc", "aaa bbb", 1, {"aaa bbb"}},
        {"aaa bbb ccc", "aaa bb", 3, {"aaa", "bbb", "ccc"}},
        {"aaa   bbb", "aaa", 5, {"aaa", "bbb"}},       // spaces at the start of a line go
        {" aaa", nullptr, 2, {" aaa"}},                // but not at the start of the text
        {"abcdefgh", "abc", 5, {"abc", "def", "gh"}},  // a word wider than the box breaks
        {"WW", "", 5, {"W", "W"}},                     // one character always makes a line
        {"ab cd", "ab cd", 0, {}},
        {word_300, nullptr, 9, {word_300.substr(0, BITMAP_FONT_WRAP_MAX), word_300.substr(BITMAP_FONT_WRAP_MAX)}},
        {words_250_10, nullptr, 9, {std::string(250, 'a'), std::string(10, 'b')}},
        {"", "a", 3, {}},
    };
    for (const auto& c : cases) {
        int box = c.box ? bitmap_font_measure(c.box, 12) : 1 << 30;
        raster got = {}, want = {};
        ASSERT_EQ(raster_create(&got, 120, 80), ERR_OK);
        ASSERT_EQ(raster_create(&want, 120, 80), ERR_OK);
        int lines = bitmap_font_draw_box(&got, 1, 10, 12, box, c.text.c_str(), 0, c.max_lines);
        for (size_t i = 0; i < c.lines.size(); i++)
            bitmap_font_draw_line(&want, 1, 10 + 13 * (int)i, 12, c.lines[i].c_str(), 0);
        EXPECT_EQ(lines, (int)c.lines.size()) << c.text;
        EXPECT_EQ(memcmp(got.bits, want.bits, (size_t)got.stride * got.height), 0) << c.text;
        EXPECT_EQ(bitmap_font_line_count(c.text.c_str(), 12, box, c.max_lines), lines) << c.text;
        raster_free(&got);
        raster_free(&want);
    }
    EXPECT_EQ(bitmap_font_draw_box(nullptr, 0, 0, 12, 100, nullptr, 0, 2), 0);
    EXPECT_EQ(bitmap_font_line_count(nullptr, 12, 100, 2), 0);
}
