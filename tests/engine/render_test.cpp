#include "engine/render.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "engine/bitmap_font.h"
#include "engine/catalog.h"
#include "support/words_shown.h"

// A model of a label given in dots, so that its raster size is exact.
static label_model model_in_dots(int32_t width, int32_t height, int32_t dpi)
{
    label_model m;
    label_model_init(&m, "test", (float)width * 25.4f / (float)dpi, (float)height * 25.4f / (float)dpi, dpi);
    EXPECT_EQ(label_width_dots(&m), width);
    EXPECT_EQ(label_height_dots(&m), height);
    return m;
}

// A template laid out for the sheet on a stock of the catalog at the resolution.
static label_model template_on(const char* stock_id, int32_t dpi, const char* layout, const csv_table* table)
{
    const stock_def* stock = catalog_stock_find(stock_id);
    label_model m;
    label_model_init(&m, stock->description, stock->width_mm, stock->height_mm, dpi);
    EXPECT_EQ(layout_build(&m, layout, table), ERR_OK);
    return m;
}

static label_element* add_literal(label_model* m, uint32_t kind, const char* text)
{
    label_element* e = label_add_element(m, kind);
    snprintf(e->text, sizeof e->text, "%s", text);
    return e;
}

static bool same_bits(const raster& a, const raster& b)
{
    return a.width == b.width && a.height == b.height &&
           memcmp(a.bits, b.bits, (size_t)a.stride * (size_t)a.height) == 0;
}

TEST(Render, MillimetresToDots)
{
    const struct {
        float mm;
        int32_t dpi, dots;
    } cases[] = {
        {0.1f, 203, 1}, {0.25f, 203, 2}, {0.25f, 96, 1}, {0.2f, 96, 1}, {0.1f, 96, 0}, {1.9f, 203, 15},
        {2, 203, 16}, {-0.25f, 203, -2}, {50.8f, 203, 406}, {25.4f, 600, 600}, {NAN, 203, 0},
        {1e30f, 203, 1 << 30}, {-INFINITY, 203, -(1 << 30)},
    };
    for (const auto& c : cases) EXPECT_EQ(label_mm_to_dots(c.mm, c.dpi), c.dots) << c.mm << " mm at " << c.dpi;
    label_model m;
    label_model_init(&m, "x", 50.8f, 25.4f, 300);
    EXPECT_EQ(label_width_dots(&m), 600);
    EXPECT_EQ(label_height_dots(&m), 300);
    EXPECT_EQ(label_width_dots(nullptr), 0);
    EXPECT_EQ(label_height_dots(nullptr), 0);
}

TEST(Render, EmptyModelIsAWhiteLabel)
{
    label_model m;
    label_model_init(&m, "x", 50.8f, 25.4f, 203);
    raster r = {};
    ASSERT_EQ(label_render_row(&m, nullptr, 0, &r), ERR_OK);
    EXPECT_EQ(r.width, 406);
    EXPECT_EQ(r.height, 203);
    EXPECT_EQ(raster_count_ink(&r), 0);
    raster_free(&r);

    EXPECT_EQ(label_render_row(nullptr, nullptr, 0, &r), ERR_INVALID);
    EXPECT_EQ(label_render_row(&m, nullptr, 0, nullptr), ERR_INVALID);
    EXPECT_EQ(label_render_row_pass(&m, nullptr, 0, RENDER_TEXT, nullptr), ERR_INVALID);
    EXPECT_EQ(label_render_literal(nullptr, &r), ERR_INVALID);
    EXPECT_EQ(label_render_literal(&m, nullptr), ERR_INVALID);
    // Drawing over a kept raster takes one of the label's size only.
    ASSERT_EQ(raster_create(&r, 406, 202), ERR_OK);
    EXPECT_EQ(label_render_over(&m, nullptr, 0, RENDER_ALL, &r), ERR_INVALID);
    EXPECT_EQ(label_render_over(&m, nullptr, 0, RENDER_ALL, nullptr), ERR_INVALID);
    raster_free(&r);
    EXPECT_EQ(label_render_over(&m, nullptr, 0, RENDER_ALL, &r), ERR_INVALID);
    label_model_init(&m, "x", 2000, 25.4f, 600);  // 47244 dots wide
    EXPECT_EQ(label_render_row(&m, nullptr, 0, &r), ERR_RANGE);
    EXPECT_EQ(r.bits, nullptr);
}

// Elements that cannot make a valid label, and passes that leave the faulty layer out.
TEST(Render, Refusals)
{
    const std::string long_code(60, 'x');
    const struct {
        const char* what;
        int32_t dpi;
        uint32_t kind, symbology;
        const char* text;
        float module_mm, size_mm;
        int rotation;
        engine_error all, text_pass, graphics_pass;
    } cases[] = {
        {"module under a dot", 96, LABEL_BARCODE, SYMBOLOGY_CODE128, "AB", 0.1f, 5, 0, ERR_RANGE, ERR_OK, ERR_RANGE},
        {"module of one dot", 96, LABEL_BARCODE, SYMBOLOGY_CODE128, "AB", 0.2f, 5, 0, ERR_OK, ERR_OK, ERR_OK},
        {"bars of 1.9 mm", 203, LABEL_BARCODE, SYMBOLOGY_CODE128, "AB", 0.25f, 1.9f, 0, ERR_RANGE, ERR_OK, ERR_RANGE},
        {"bars of 2 mm", 203, LABEL_BARCODE, SYMBOLOGY_CODE128, "AB", 0.25f, 2, 0, ERR_OK, ERR_OK, ERR_OK},
        // 20 letters are 275 modules, 550 dots: longer than the 400-dot width, not the height
        {"symbol too long", 203, LABEL_BARCODE, SYMBOLOGY_CODE128, "ABCDEFGHIJKLMNOPQRST", 0.25f, 5, 0, ERR_RANGE,
         ERR_OK, ERR_RANGE},
        {"turned along the height", 203, LABEL_BARCODE, SYMBOLOGY_CODE128, "ABCDEFGHIJKLMNOPQRST", 0.25f, 5, 90,
         ERR_OK, ERR_OK, ERR_OK},
        {"turned back along the width", 203, LABEL_BARCODE, SYMBOLOGY_CODE128, "ABCDEFGHIJKLMNOPQRST", 0.25f, 5,
         180, ERR_RANGE, ERR_OK, ERR_RANGE},
        {"not an EAN", 203, LABEL_BARCODE, SYMBOLOGY_EAN13, "ABC", 0.25f, 5, 0, ERR_INVALID, ERR_OK, ERR_INVALID},
        {"empty Code 128", 203, LABEL_BARCODE, SYMBOLOGY_CODE128, "", 0.25f, 5, 0, ERR_INVALID, ERR_OK, ERR_INVALID},
        {"too long for Code 128", 203, LABEL_BARCODE, SYMBOLOGY_CODE128, long_code.c_str(), 0.25f, 5, 0, ERR_RANGE,
         ERR_OK, ERR_RANGE},
        {"no glyph", 203, LABEL_TEXT, 0, "\xC3\x9C", 0.25f, 3, 0, ERR_NO_GLYPH, ERR_NO_GLYPH, ERR_OK},
        {"empty text", 203, LABEL_TEXT, 0, "", 0.25f, 3, 0, ERR_OK, ERR_OK, ERR_OK},
    };
    for (const auto& c : cases) {
        label_model m;
        label_model_init(&m, "x", 400 * 25.4f / (float)c.dpi, 800 * 25.4f / (float)c.dpi, c.dpi);
        add_literal(&m, LABEL_RULE, "");  // something drawn before the failing element
        label_element* e = add_literal(&m, c.kind, c.text);
        e->symbology = c.symbology;
        e->module_mm = c.module_mm;
        e->size_mm = c.size_mm;
        e->rotation_deg = c.rotation;
        const engine_error expected[] = {c.all, c.text_pass, c.graphics_pass};
        EXPECT_EQ(label_check_row(&m, nullptr, 0), c.all) << c.what;
        for (uint32_t pass = RENDER_ALL; pass <= RENDER_GRAPHICS; pass++) {
            raster r = {};
            EXPECT_EQ(label_render_row_pass(&m, nullptr, 0, pass, &r), expected[pass]) << c.what << " pass " << pass;
            if (expected[pass] != ERR_OK) {
                EXPECT_EQ(r.bits, nullptr) << c.what;
            }
            raster_free(&r);
        }
    }
}

// A symbol that fits the label's length but whose bars run past its edge from where it is
// placed would print cut and could not be read: it is refused. Quiet zones may lie off it, and
// across its length it may lie off the label entirely.
TEST(Render, BarcodeMustLieOnTheLabelAlongItsLength)
{
    // An EAN-13 is 113 modules, 226 dots, with bars from dot 22 to 212 (quiet zones of 11 and 7
    // modules), on a label of 400 x 800 dots.
    const struct {
        int rotation;
        int32_t x, y;
        engine_error expect;
    } cases[] = {
        {0, 188, 0, ERR_OK},    {0, 189, 0, ERR_RANGE}, {0, -22, 0, ERR_OK},    {0, -23, 0, ERR_RANGE},
        {-90, 189, 0, ERR_RANGE}, {180, 196, 0, ERR_OK}, {180, 197, 0, ERR_RANGE}, {180, -15, 0, ERR_RANGE},
        {90, 0, 588, ERR_OK},   {90, 0, 589, ERR_RANGE}, {270, 0, -15, ERR_RANGE}, {270, 0, -14, ERR_OK},
        {90, 300, 0, ERR_OK},
    };
    for (const auto& c : cases) {
        label_model m = model_in_dots(400, 800, 203);
        label_element* e = add_literal(&m, LABEL_BARCODE, "400638133393");
        e->symbology = SYMBOLOGY_EAN13;
        e->x_mm = (float)c.x * 25.4f / 203;
        e->y_mm = (float)c.y * 25.4f / 203;
        e->module_mm = 0.25f;
        e->rotation_deg = c.rotation;
        raster r = {};
        EXPECT_EQ(label_render_row(&m, nullptr, 0, &r), c.expect) << c.rotation << " at " << c.x << "," << c.y;
        raster_free(&r);
    }
    // Placed and aligned so far off the label that its turned corners lie past what 32 bits hold.
    for (int rotation : {0, 90, 180, 270}) {
        label_model m = model_in_dots(400, 800, 203);
        label_element* e = add_literal(&m, LABEL_BARCODE, "400638133393");
        e->symbology = SYMBOLOGY_EAN13;
        e->x_mm = e->y_mm = e->width_mm = e->height_mm = 1e9f;
        e->align = ALIGN_RIGHT;
        e->module_mm = 0.25f;
        e->rotation_deg = rotation;
        raster r = {};
        EXPECT_EQ(label_render_row(&m, nullptr, 0, &r), ERR_RANGE) << rotation;
        raster_free(&r);
    }
    // The barcode template on the 1 x 2 in stock at 300 dpi: 13 letters are 594 of its 600 dots,
    // but the symbol starts below the name.
    csv_table t = {};
    const std::string csv = "Name,Barcode\nTea,ABCDEFGHIJKLM\nTea,ABCDEFGHIJ\n";
    ASSERT_EQ(csv_parse(&t, csv.data(), csv.size(), nullptr, 0), ERR_OK);
    label_model m;
    label_model_init(&m, "1x2", 25.4f, 50.8f, 300);
    ASSERT_EQ(layout_build(&m, "barcode", &t), ERR_OK);
    raster r = {};
    EXPECT_EQ(label_render_row(&m, &t, 0, &r), ERR_RANGE);
    EXPECT_EQ(label_render_row(&m, &t, 1, &r), ERR_OK);
    raster_free(&r);
    csv_table_clear(&t);
}

// Across the symbol, bars too tall for the label are shortened until the drawing (bars and the
// line under them) lies on it, but not below 2 mm (16 dots); bars that still run past the edge,
// or start before it, are refused.
TEST(Render, BarcodeMustLieOnTheLabelAcrossIt)
{
    const struct {
        int rotation;
        int32_t x, y;
        int human;
        engine_error expect;
        int32_t bars;
    } cases[] = {
        {0, 0, 120, 0, ERR_OK, 80},  {0, 0, 150, 0, ERR_OK, 50}, {0, 0, 185, 0, ERR_RANGE, 0},
        {0, 0, 150, 1, ERR_OK, 39},  // 39 dots and a line of 10 (size 10 for 11 dots)
        {180, 0, 150, 0, ERR_OK, 50}, {90, 350, 0, 0, ERR_OK, 50}, {90, 390, 0, 0, ERR_RANGE, 0},
        {270, 340, 0, 1, ERR_OK, 46}, {270, -5, 0, 0, ERR_RANGE, 0},
    };
    for (const auto& c : cases) {
        label_model m = model_in_dots(400, 200, 203);
        label_element* e = add_literal(&m, LABEL_BARCODE, "1234");
        e->x_mm = (float)c.x * 25.4f / 203;
        e->y_mm = (float)c.y * 25.4f / 203;
        e->size_mm = 10;  // 80 dots
        e->human_readable = c.human;
        e->rotation_deg = c.rotation;
        label_barcode_layout b;
        EXPECT_EQ(label_layout_barcode(&m, e, e->text, &b), c.expect) << c.rotation << " at " << c.x << "," << c.y;
        if (c.expect == ERR_OK) {
            EXPECT_EQ(b.bar_height, c.bars) << c.rotation << " at " << c.x << "," << c.y;
        }
        raster r = {};
        EXPECT_EQ(label_render_row(&m, nullptr, 0, &r), c.expect);
        raster_free(&r);
    }
}

// Where an element sets a box, its barcode keeps to it as to the label: bars too tall for it
// across are shortened to it, not below 2 mm (16 dots), and bars that run past it along the
// symbol are refused. "1234" is 154 dots, its bars from dot 20 to 134, and 80 dots tall, on a
// label of 400 x 400 dots.
TEST(Render, BarcodeLiesInItsBox)
{
    const struct {
        int rotation;
        int32_t x, y, width, height;  // the box; 0 for none
        engine_error expect;
        int32_t bars;
    } cases[] = {
        // Across: the box's height upright, its width turned a quarter.
        {0, 0, 100, 0, 60, ERR_OK, 60},   {0, 0, 100, 0, 16, ERR_OK, 16},  {0, 0, 100, 0, 15, ERR_RANGE, 0},
        {90, 100, 0, 60, 0, ERR_OK, 60},  {90, 100, 0, 16, 0, ERR_OK, 16}, {90, 100, 0, 15, 0, ERR_RANGE, 0},
        {270, 100, 0, 60, 0, ERR_OK, 60}, {0, 0, 100, 0, 200, ERR_OK, 80},
        // Along: the box's width upright, its height turned a quarter.
        {0, 10, 0, 134, 0, ERR_OK, 80},   {0, 10, 0, 133, 0, ERR_RANGE, 0}, {90, 0, 10, 0, 134, ERR_OK, 80},
        {90, 0, 10, 0, 133, ERR_RANGE, 0}, {180, 10, 0, 134, 0, ERR_OK, 80}, {180, 10, 0, 133, 0, ERR_RANGE, 0},
    };
    for (const auto& c : cases) {
        label_model m = model_in_dots(400, 400, 203);
        label_element* e = add_literal(&m, LABEL_BARCODE, "1234");
        e->x_mm = (float)c.x * 25.4f / 203;
        e->y_mm = (float)c.y * 25.4f / 203;
        e->width_mm = (float)c.width * 25.4f / 203;
        e->height_mm = (float)c.height * 25.4f / 203;
        e->size_mm = 10;
        e->human_readable = 0;
        e->rotation_deg = c.rotation;
        const std::string where = "turned " + std::to_string(c.rotation) + ", box " + std::to_string(c.width) + " x " +
                                  std::to_string(c.height);
        label_barcode_layout b;
        EXPECT_EQ(label_layout_barcode(&m, e, e->text, &b), c.expect) << where;
        if (c.expect == ERR_OK) {
            EXPECT_EQ(b.bar_height, c.bars) << where;
        }
    }
}

// A printer's registration moves by a dot or two, so a barcode keeps the label's margin on every
// side, as the text does (6% of the label's shorter side, 1 to 3 mm): for every stock, template
// with a barcode, symbology and resolution of the catalog's printers, no dot of a barcode's
// drawing (its bars and line) lies within the margin, less the dot that rounding the label and
// the barcode's box to whole dots may take. The jewelry tail's turned bars are shortened to it.
TEST(Render, BarcodesKeepTheLabelsMargin)
{
    const char rows[] = "Name,Barcode\nA,4006381333931\nB,036000291452\nC,TEA-0042-ab\nD,12345678901234567890\n"
                        "E,ABCDEFGHIJKL\nF,ABCDEFGHIJKLMNOP\n";
    csv_table t = {};
    ASSERT_EQ(csv_parse(&t, rows, strlen(rows), nullptr, 0), ERR_OK);
    int checked = 0;
    for (uint32_t p = 0; p < catalog_printer_count(); p++) {
        const int32_t dpi = (int32_t)catalog_printer_at(p)->dpi;
        if (p > 0 && (int32_t)catalog_printer_at(p - 1)->dpi == dpi) continue;  // each resolution once will do
        for (uint32_t s = 0; s < catalog_stock_count(); s++) {
            const stock_def* stock = catalog_stock_at(s);
            const float margin_mm = std::clamp(0.06f * std::min(stock->width_mm, stock->height_mm), 1.0f, 3.0f);
            const int32_t margin = label_mm_to_dots(margin_mm, dpi) - 1;
            for (uint32_t l = 0; l < catalog_layout_count(); l++) {
                for (uint32_t symbology : {SYMBOLOGY_CODE128, SYMBOLOGY_EAN13, SYMBOLOGY_UPCA}) {
                    label_model m = template_on(stock->id, dpi, catalog_layout_id(l), &t);
                    bool barcode = false;
                    for (int32_t i = 0; i < m.element_count; i++) {
                        barcode = barcode || m.elements[i].kind == LABEL_BARCODE;
                        m.elements[i].symbology = symbology;
                    }
                    for (int32_t row = 0; barcode && row < t.rows; row++) {
                        raster r = {};
                        if (label_render_row_pass(&m, &t, row, RENDER_GRAPHICS, &r) != ERR_OK) continue;
                        int32_t left = r.width, right = r.width, top = r.height, bottom = r.height;
                        for (int32_t y = 0; y < r.height; y++)
                            for (int32_t x = 0; x < r.width; x++) {
                                if (!raster_get(&r, x, y)) continue;
                                left = std::min(left, x);
                                right = std::min(right, r.width - 1 - x);
                                top = std::min(top, y);
                                bottom = std::min(bottom, r.height - 1 - y);
                            }
                        EXPECT_GE(std::min({left, right, top, bottom}), margin)
                            << stock->id << " " << catalog_layout_id(l) << " " << dpi << " dpi, symbology "
                            << symbology << ", " << csv_cell(&t, row, 1) << ": " << left << " dots of margin left, "
                            << right << " right, " << top << " top, " << bottom << " bottom";
                        raster_free(&r);
                        checked++;
                    }
                }
            }
        }
    }
    EXPECT_GT(checked, 60);
    csv_table_clear(&t);
}

// A rule drawn on the graphics layer: full width by default, at least one dot thick.
TEST(Render, Rules)
{
    label_model m = model_in_dots(100, 50, 203);
    label_element* full = add_literal(&m, LABEL_RULE, "");
    full->y_mm = 10 * 25.4f / 203;
    full->size_mm = 0;
    label_element* thin = add_literal(&m, LABEL_RULE, "");
    thin->x_mm = 20 * 25.4f / 203;
    thin->y_mm = 30 * 25.4f / 203;
    thin->width_mm = 10 * 25.4f / 203;
    thin->size_mm = 0.01f;
    raster r = {};
    ASSERT_EQ(label_render_row_pass(&m, nullptr, 0, RENDER_GRAPHICS, &r), ERR_OK);
    raster want = {};
    ASSERT_EQ(raster_create(&want, 100, 50), ERR_OK);
    raster_fill_rect(&want, 0, 10, 100, 2, 1);  // 0.2 mm is 2 dots
    raster_fill_rect(&want, 20, 30, 10, 1, 1);
    EXPECT_TRUE(same_bits(r, want));
    raster_free(&r);
    ASSERT_EQ(label_render_row_pass(&m, nullptr, 0, RENDER_TEXT, &r), ERR_OK);
    EXPECT_EQ(raster_count_ink(&r), 0);
    raster_free(&r);
    raster_free(&want);
}

// Texts land where the font would draw them: single lines aligned in their box, longer ones
// wrapped from the left.
TEST(Render, TextPlacement)
{
    const int32_t x = 16, y = 24, px = 24, lh = 25;
    const struct {
        const char* text;
        uint32_t align;
        int32_t box;  // dots
        int max_lines, bold, lines;
    } cases[] = {
        {"Green tea", ALIGN_LEFT, 300, 0, 0, 1},
        {"Green tea", ALIGN_CENTER, 301, 0, 1, 1},
        {"Green tea", ALIGN_RIGHT, 300, 0, 0, 1},
        {"Green tea leaves from the hills", ALIGN_RIGHT, 150, 0, 0, 2},  // wrapped: left-aligned
        {"Green tea leaves from the hills", ALIGN_CENTER, 150, 3, 1, 3},
        {"Green tea leaves", ALIGN_RIGHT, 200, 1, 0, 1},
    };
    for (const auto& c : cases) {
        label_model m = model_in_dots(400, 200, 203);
        label_element* e = add_literal(&m, LABEL_TEXT, c.text);
        e->x_mm = (float)x * 25.4f / 203;
        e->y_mm = (float)y * 25.4f / 203;
        e->width_mm = (float)c.box * 25.4f / 203;
        e->size_mm = 3;
        e->align = c.align;
        e->max_lines = c.max_lines;
        e->bold = c.bold;
        raster got = {}, want = {}, block = {};
        ASSERT_EQ(label_render_row(&m, nullptr, 0, &got), ERR_OK);
        ASSERT_EQ(raster_create(&want, 400, 200), ERR_OK);
        ASSERT_EQ(raster_create(&block, c.box, lh * c.lines), ERR_OK);
        int32_t width = bitmap_font_measure(c.text, px);
        if (c.lines == 1) {
            int32_t left = c.align == ALIGN_LEFT ? 0 : c.align == ALIGN_RIGHT ? c.box - width : (c.box - width) / 2;
            bitmap_font_draw_line(&block, left, bitmap_font_ascent(px), px, c.text, c.bold);
        } else {
            int max_lines = c.max_lines < 1 ? 2 : c.max_lines;
            EXPECT_EQ(bitmap_font_draw_box(&block, 0, bitmap_font_ascent(px), px, c.box, c.text, c.bold, max_lines),
                      c.lines);
        }
        raster_blit_rotated(&want, &block, x, y, 0);
        EXPECT_TRUE(same_bits(got, want)) << c.text << " align " << c.align;
        EXPECT_GT(raster_count_ink(&got), 0);
        raster_free(&got);
        raster_free(&want);
        raster_free(&block);
    }
    // A text of one line is never cut at its box: too wide for it, it cannot be laid out.
    label_model m = model_in_dots(400, 200, 203);
    label_element* e = add_literal(&m, LABEL_TEXT, "Green tea leaves from the hills");
    e->width_mm = 150 * 25.4f / 203;
    e->max_lines = 1;
    EXPECT_EQ(label_check_row(&m, nullptr, 0), ERR_RANGE);
}

// An element turned by r is its upright block turned about its own corner. The labels are sized
// to the upright blocks: a text box of 120 dots with two lines of 25, and a Code 128 "AB" of 77
// modules of 2 dots with 80-dot bars and a 25-dot text band.
TEST(Render, RotationTurnsTheUprightBlock)
{
    const struct {
        uint32_t kind;
        const char* text;
        int32_t width, height;
    } elements[] = {
        {LABEL_TEXT, "Green tea leaves", 120, 50},
        {LABEL_BARCODE, "AB", 154, 105},
    };
    for (const auto& el : elements) {
        raster upright = {};
        for (int rotation : {0, 90, 180, 270, 450, -90}) {
            int normal = ((rotation / 90) * 90) % 360;
            bool quarter = normal == 90 || normal == 270;
            label_model m = quarter ? model_in_dots(el.height, el.width, 203) : model_in_dots(el.width, el.height, 203);
            label_element* e = add_literal(&m, el.kind, el.text);
            e->size_mm = el.kind == LABEL_TEXT ? 3 : 10;
            e->width_mm = (float)el.width * 25.4f / 203;
            e->rotation_deg = rotation;
            raster got = {}, want = {};
            ASSERT_EQ(label_render_row(&m, nullptr, 0, &got), ERR_OK);
            if (rotation == 0) {
                upright = got;
                EXPECT_GT(raster_count_ink(&upright), 0);
                continue;
            }
            ASSERT_EQ(raster_create(&want, got.width, got.height), ERR_OK);
            raster_blit_rotated(&want, &upright, 0, 0, normal);
            EXPECT_TRUE(same_bits(got, want)) << el.text << " turned " << rotation;
            raster_free(&got);
            raster_free(&want);
        }
        raster_free(&upright);
    }
}

// Turned a quarter, a centred or right-aligned text moves across its box by the room its lines
// leave: a 120-dot box with two lines of 25 dots leaves 70.
TEST(Render, TurnedTextAlignsAcrossItsBox)
{
    auto render = [](int32_t height, uint32_t align, int rotation, raster* out) {
        label_model m = model_in_dots(120, height, 203);
        label_element* e = add_literal(&m, LABEL_TEXT, "Green tea leaves");
        e->width_mm = 120 * 25.4f / 203;
        e->align = align;
        e->rotation_deg = rotation;
        ASSERT_EQ(label_render_row(&m, nullptr, 0, out), ERR_OK);
    };
    raster upright = {};
    render(50, ALIGN_LEFT, 0, &upright);
    const struct {
        uint32_t align;
        int32_t shift;
    } cases[] = {{ALIGN_LEFT, 0}, {ALIGN_CENTER, 35}, {ALIGN_RIGHT, 70}};
    for (const auto& c : cases) {
        raster got = {}, want = {};
        render(120, c.align, 270, &got);
        ASSERT_EQ(raster_create(&want, 120, 120), ERR_OK);
        raster_blit_rotated(&want, &upright, c.shift, 0, 270);
        EXPECT_TRUE(same_bits(got, want)) << "align " << c.align;
        raster_free(&got);
        raster_free(&want);
    }
    raster_free(&upright);
}

// Reads one row of a rendered barcode back as modules of md dots from dot x.
static std::string modules_at(const raster& r, int32_t x, int32_t y, int32_t md, int32_t count)
{
    std::string modules;
    for (int32_t i = 0; i < count; i++) {
        int ink = 0;
        for (int32_t d = 0; d < md; d++) ink += raster_get(&r, x + i * md + d, y);
        modules += ink == md ? '1' : ink == 0 ? '0' : '?';
    }
    return modules;
}

TEST(Render, BarcodeGeometry)
{
    const struct {
        uint32_t symbology;
        const char* text;
        uint32_t align;
        float height_mm;
        int human_readable;
    } cases[] = {
        {SYMBOLOGY_CODE128, "Tea-42", ALIGN_LEFT, 0, 1},
        {SYMBOLOGY_EAN13, "400638133393", ALIGN_CENTER, 25, 1},
        {SYMBOLOGY_UPCA, "03600029145", ALIGN_RIGHT, 0, 0},
    };
    const int32_t md = 2, bh = 80, x = 8, y = 16;  // 0.25 mm and 10 mm at 203 dpi
    for (const auto& c : cases) {
        barcode_symbol s;
        ASSERT_EQ(barcode_encode(c.symbology, c.text, &s), ERR_OK);
        label_model m = model_in_dots(406, 300, 203);
        label_element* e = add_literal(&m, LABEL_BARCODE, c.text);
        e->symbology = c.symbology;
        e->x_mm = (float)x * 25.4f / 203;
        e->y_mm = (float)y * 25.4f / 203;
        e->width_mm = (float)(406 - 2 * x) * 25.4f / 203;
        e->size_mm = 10;
        e->align = c.align;
        e->height_mm = c.height_mm;
        e->human_readable = c.human_readable;
        raster r = {};
        ASSERT_EQ(label_render_row(&m, nullptr, 0, &r), ERR_OK);

        int32_t sw = s.module_count * md, room = 406 - 2 * x - sw;
        int32_t left = x + (c.align == ALIGN_CENTER ? room / 2 : c.align == ALIGN_RIGHT ? room : 0);
        int32_t guard = s.guard_count ? bh + 3 * md : bh, band = c.human_readable ? 25 : 0;
        int32_t top = y + (c.height_mm > 0 ? (200 - guard - band) / 2 : 0);  // 25 mm is 200 dots
        std::string all(s.modules, s.modules + s.module_count), guards(s.module_count, '0');
        for (char& module : all) module = (char)('0' + module);
        for (int32_t g = 0; g < s.guard_count; g++)
            for (int32_t i = s.guards[g].first; i < s.guards[g].end; i++) guards[i] = all[i];
        EXPECT_EQ(modules_at(r, left, top, md, s.module_count), all) << c.text;
        EXPECT_EQ(modules_at(r, left, top + bh - 1, md, s.module_count), all) << c.text;
        EXPECT_EQ(modules_at(r, left, top + bh, md, s.module_count), guards) << c.text;
        EXPECT_EQ(modules_at(r, left, top + guard - 1, md, s.module_count), s.guard_count ? guards : all) << c.text;
        EXPECT_EQ(modules_at(r, left, top - 1, md, s.module_count), std::string(s.module_count, '0')) << c.text;
        // The human-readable line sits in the band under the bars.
        int64_t band_ink = 0;
        for (int32_t yy = top + guard; yy < top + guard + 25; yy++)
            for (int32_t xx = left; xx < left + sw; xx++) band_ink += raster_get(&r, xx, yy);
        EXPECT_EQ(band_ink > 0, c.human_readable != 0) << c.text;
        raster_free(&r);
    }
}

TEST(Render, ElementTextsAndPlaceholders)
{
    const char text[] = "Name,Price,Barcode\nOolong,$12.00,8801234567893\n";
    csv_table t = {};
    ASSERT_EQ(csv_parse(&t, text, strlen(text), nullptr, 0), ERR_OK);
    label_model m;
    label_model_init(&m, "x", 50.8f, 25.4f, 203);
    ASSERT_EQ(layout_build(&m, "barcode", nullptr), ERR_OK);
    EXPECT_STREQ(label_element_text(&m.elements[1], &t, 0), "{Barcode}");
    add_literal(&m, LABEL_TEXT, "{}");
    add_literal(&m, LABEL_TEXT, "{Colour}");
    EXPECT_EQ(label_bind_placeholders(&m, &t), 0);
    EXPECT_EQ(m.elements[0].column, 0);
    EXPECT_EQ(m.elements[1].column, 2);
    EXPECT_STREQ(m.elements[1].text, "");
    EXPECT_EQ(m.elements[2].column, -1);
    EXPECT_STREQ(m.elements[3].text, "{Colour}");
    EXPECT_STREQ(label_element_text(&m.elements[1], &t, 0), "8801234567893");
    EXPECT_STREQ(label_element_text(&m.elements[1], &t, 1), "");
    EXPECT_STREQ(label_element_text(&m.elements[3], &t, 0), "{Colour}");
    EXPECT_EQ(label_bind_placeholders(&m, &t), 1);  // nothing left to bind
    EXPECT_EQ(label_bind_placeholders(nullptr, &t), 1);
    EXPECT_EQ(label_bind_placeholders(&m, nullptr), 1);

    // Against no table the bound columns read "", the literals their own text.
    raster r = {};
    EXPECT_EQ(label_render_literal(&m, &r), ERR_INVALID);  // the barcode is empty
    label_model_init(&m, "x", 50.8f, 25.4f, 203);
    ASSERT_EQ(layout_build(&m, "barcode", nullptr), ERR_OK);
    ASSERT_EQ(label_render_literal(&m, &r), ERR_OK);  // encodes "{Barcode}"
    EXPECT_GT(raster_count_ink(&r), 0);
    raster_free(&r);
    csv_table_clear(&t);
}

// A line break in a cell (Alt+Enter in a spreadsheet: LF, CR LF or CR) and a TAB print as one
// space each: the label is that of the same cell spaced, and a long name wraps over its lines as
// any other, on every stock and template.
TEST(Render, LineBreaksAndTabsInACellPrintAsSpaces)
{
    const char text[] = "Name,Price\n"
                        "\"Earl Grey tea, loose leaf from Darjeeling\",4 50\n"
                        "\"Earl Grey\ntea, loose\r\nleaf from\tDarjeeling\",4\t50\n"
                        "\"Earl Grey\rtea, loose leaf\nfrom Darjeeling\",\"4\r\n50\"\n";
    csv_table t = {};
    ASSERT_EQ(csv_parse(&t, text, strlen(text), nullptr, 0), ERR_OK);
    for (uint32_t s = 0; s < catalog_stock_count(); s++) {
        const stock_def* stock = catalog_stock_at(s);
        for (uint32_t l = 0; l < catalog_layout_count(); l++) {
            label_model m;
            label_model_init(&m, stock->description, stock->width_mm, stock->height_mm, 203);
            ASSERT_EQ(layout_build(&m, catalog_layout_id(l), &t), ERR_OK);
            if (strcmp(catalog_layout_id(l), "barcode") == 0) continue;  // no barcode column
            raster spaced = {};
            ASSERT_EQ(label_render_row(&m, &t, 0, &spaced), ERR_OK);
            for (int32_t row = 1; row < t.rows; row++) {
                raster broken = {};
                ASSERT_EQ(label_render_row(&m, &t, row, &broken), ERR_OK);
                EXPECT_TRUE(same_bits(spaced, broken)) << stock->id << " " << catalog_layout_id(l) << " row " << row;
                raster_free(&broken);
            }
            raster_free(&spaced);
        }
    }
    csv_table_clear(&t);
}

// A price is never broken inside a word. Too wide for its line at the template's size, it prints
// smaller on that one line, but never below the name's size; wider still, the row cannot be
// laid out. Its dots stay inside its one line.
TEST(Render, PricesStayOnOneLine)
{
    const char text[] = "Name,Price\nTea,4.50\nTea,1234.56\nTea,\"1.234,56\"\nTea,12345.67\nTea,123456789012345.00\n";
    csv_table t = {};
    ASSERT_EQ(csv_parse(&t, text, strlen(text), nullptr, 0), ERR_OK);
    int shrunk = 0;
    for (uint32_t s = 0; s < catalog_stock_count(); s++) {
        const stock_def* stock = catalog_stock_at(s);
        for (const char* layout : {"price", "plain"}) {
            for (int32_t dpi : {203, 300}) {
                label_model m;
                label_model_init(&m, stock->description, stock->width_mm, stock->height_mm, dpi);
                ASSERT_EQ(layout_build(&m, layout, &t), ERR_OK);
                label_model price = m;  // the price alone
                price.elements[0] = m.elements[1];
                price.element_count = 1;
                const label_element& e = price.elements[0];
                ASSERT_EQ(e.column, 1);
                const int size = bitmap_font_size_for_mm(e.size_mm, dpi);
                const int least = bitmap_font_size_for_mm(m.elements[0].size_mm, dpi);  // the name's
                for (int32_t row = 0; row < t.rows; row++) {
                    const std::string where = std::string(stock->id) + " " + layout + " " + std::to_string(dpi) +
                                              " dpi: " + csv_cell(&t, row, 1);
                    label_text_layout l;
                    const engine_error laid = label_layout_text(&price, &e, csv_cell(&t, row, 1), &l);
                    raster r = {};
                    EXPECT_EQ(label_render_row(&m, &t, row, &r), laid) << where;
                    raster_free(&r);
                    if (laid != ERR_OK) {
                        EXPECT_EQ(laid, ERR_RANGE) << where;
                        EXPECT_GT(bitmap_font_measure(csv_cell(&t, row, 1), least), l.box_width) << where;
                        continue;
                    }
                    EXPECT_TRUE(l.one_line) << where;
                    EXPECT_LE(l.text_width, l.box_width) << where;
                    EXPECT_GE(l.font_px, least) << where;
                    EXPECT_LE(l.font_px, size) << where;
                    if (bitmap_font_measure(csv_cell(&t, row, 1), size) <= l.box_width) {
                        EXPECT_EQ(l.font_px, size) << where;
                    }
                    shrunk += l.font_px < size;
                    ASSERT_EQ(label_render_row(&price, &t, row, &r), ERR_OK);
                    for (int32_t y = 0; y < r.height; y++)
                        for (int32_t x = 0; x < r.width; x++)
                            if (raster_get(&r, x, y)) {
                                ASSERT_TRUE(y >= l.y && y < l.y + l.line_height) << where;
                            }
                    raster_free(&r);
                }
            }
        }
    }
    EXPECT_GT(shrunk, 20);
    // The shop's price on its first stock at its first printer fits.
    label_model m;
    label_model_init(&m, "2x1", 50.8f, 25.4f, 203);
    ASSERT_EQ(layout_build(&m, "price", &t), ERR_OK);
    EXPECT_EQ(label_check_row(&m, &t, 1), ERR_OK);
    EXPECT_EQ(label_check_row(&m, &t, 4), ERR_RANGE);
    csv_table_clear(&t);
}

// A cell is quoted by its first 40 bytes, cut at a whole character and marked: a two- or a
// three-byte character that ends at the 40th byte is kept, one across it or after it is not.
TEST(Render, LongCellsAreQuotedCutAtAWholeCharacter)
{
    const std::string e = "\xC3\xA9", euro = "\xE2\x82\xAC", cut = "\xE2\x80\xA6";
    const struct {
        std::string cell, shown;
    } cases[] = {
        {std::string(38, 'A') + e, std::string(38, 'A') + e},
        {std::string(38, 'A') + e + "x", std::string(38, 'A') + e + cut},
        {std::string(39, 'A') + e, std::string(39, 'A') + cut},
        {std::string(40, 'A') + e, std::string(40, 'A') + cut},
        {std::string(37, 'A') + euro + "x", std::string(37, 'A') + euro + cut},
        {std::string(38, 'A') + euro, std::string(38, 'A') + cut},
        {std::string(39, 'A') + euro, std::string(39, 'A') + cut},
        {std::string(40, 'A') + euro, std::string(40, 'A') + cut},
    };
    for (const auto& c : cases) {
        const std::string text = "Name,Barcode\nTea," + c.cell + "\n";
        csv_table t = {};
        ASSERT_EQ(csv_parse(&t, text.data(), text.size(), nullptr, 0), ERR_OK);
        const label_model m = template_on("2x1", 203, "barcode", &t);
        char why[256];
        EXPECT_EQ(label_explain_row(&m, &t, 0, why, sizeof why), ERR_INVALID);
        const std::string lacking = c.cell.find(e) != std::string::npos ? e : euro;
        EXPECT_EQ(words_shown(why), "the barcode " + c.shown + " in column Barcode: it holds \"" + lacking +
                                        "\", which Code 128 cannot carry");
        csv_table_clear(&t);
    }
}

// Why a row cannot be laid out, as both programs show it: the role a template gives the column
// (or "text"), the column's header or none for the template's own text, long texts cut.
TEST(Render, RowsThatCannotBeLaidOutSayWhy)
{
    const std::string price(48, '9');
    const std::string text = "Item,Retail,Note,Code\nTea," + price + ",A long note for one line,\n";
    csv_table t = {};
    ASSERT_EQ(csv_parse(&t, text.data(), text.size(), nullptr, 0), ERR_OK);
    label_model m;
    label_model_init(&m, "2x1", 50.8f, 25.4f, 203);
    ASSERT_EQ(layout_build(&m, "price", &t), ERR_OK);
    char why[256];
    EXPECT_EQ(label_explain_row(&m, &t, 0, why, sizeof why), ERR_RANGE);
    EXPECT_EQ(words_shown(why),
              "the price " + price.substr(0, 40) + "\xE2\x80\xA6 in column Retail is too wide for this label");

    const struct {
        uint32_t kind;
        int32_t column;
        const char* literal;
        float size_mm, module_mm;
        engine_error error;
        const char* why;
    } cases[] = {
        {LABEL_TEXT, 2, "", 3, 0, ERR_RANGE, "the text A long note for one line in column Note is too wide for this label"},
        {LABEL_TEXT, -1, "Caf\xC3\xA9", 3, 0, ERR_NO_GLYPH, "the label font has no \"\xC3\xA9\""},
        {LABEL_BARCODE, 3, "", 10, 0.25f, ERR_INVALID, "the barcode cell in column Code is empty"},
        {LABEL_BARCODE, -1, "TEA-1", 1.5f, 0.25f, ERR_RANGE, "the bars of the barcode are under 2 mm tall"},
        {LABEL_BARCODE, -1, "TEA-1", 10, 0.1f, ERR_RANGE, "the narrowest bar of the barcode is under one dot at 96 dpi"},
    };
    for (const auto& c : cases) {
        label_model one = model_in_dots(200, 100, 96);
        label_element* e = add_literal(&one, c.kind, c.literal);
        e->column = c.column;
        e->size_mm = c.size_mm;
        e->module_mm = c.module_mm;
        e->max_lines = 1;
        e->width_mm = 20;
        EXPECT_EQ(label_explain_row(&one, &t, 0, why, sizeof why), c.error) << c.why;
        EXPECT_EQ(words_shown(why), c.why);
    }
    label_model_init(&m, "huge", 50.8f, 25.4f, 100000);
    EXPECT_EQ(label_explain_row(&m, &t, 0, why, sizeof why), ERR_RANGE);
    EXPECT_EQ(words_shown(why), "the label is 200000 x 100000 dots, more than can be drawn");
    csv_table_clear(&t);
}

// A text the lines of its box cannot hold loses the words after the last line drawn, and the
// row says which; the row still renders.
TEST(Render, CutTextIsNoted)
{
    const std::string csv = "Name,Price\nEarl Grey Blue Flower 100 g,6.75\nMint,1.00\nCaf\xC3\xA9 au lait,3.50\n";
    csv_table t = {};
    ASSERT_EQ(csv_parse(&t, csv.data(), csv.size(), nullptr, 0), ERR_OK);
    label_model m;
    label_model_init(&m, "jewelry-tail", 12.7f, 50.8f, 203);
    ASSERT_EQ(layout_build(&m, "price", &t), ERR_OK);
    char note[256] = "x";
    EXPECT_TRUE(label_note_cut_text(&m, &t, 0, note, sizeof note, nullptr, nullptr));
    EXPECT_EQ(words_shown(note), "the name in column Name is cut after \"Blue Flower\"");
    EXPECT_FALSE(label_note_cut_text(&m, &t, 1, note, sizeof note, nullptr, nullptr));
    EXPECT_EQ(words_shown(note), "");
    EXPECT_FALSE(label_note_cut_text(&m, &t, 2, note, sizeof note, nullptr, nullptr));  // it cannot render at all
    snprintf(m.elements[0].text, sizeof m.elements[0].text, "Sencha Kyoto Gyokuro Asamushi");
    m.elements[0].column = -1;
    EXPECT_TRUE(label_note_cut_text(&m, &t, 1, note, sizeof note, nullptr, nullptr));
    EXPECT_EQ(words_shown(note), "the text is cut after \"Kyoto\"");
    csv_table_clear(&t);
}

// A cell of spaces and TABs is an empty cell: a barcode of it is refused as empty rather than
// printed as a symbol of blanks, and a text of it prints as an empty one does, never too wide
// nor cut.
TEST(Render, CellsOfBlanksAreEmptyCells)
{
    const std::string blanks(200, ' ');
    const std::string csv = "Name,Price,Barcode\nTea," + blanks + ",\t \nTea,,\nTea,1.00, 123 \n";
    csv_table t = {};
    ASSERT_EQ(csv_parse(&t, csv.data(), csv.size(), nullptr, 0), ERR_OK);
    label_model m;
    label_model_init(&m, "2x1", 50.8f, 25.4f, 203);
    ASSERT_EQ(layout_build(&m, "barcode", &t), ERR_OK);
    char why[256];
    EXPECT_EQ(label_explain_row(&m, &t, 0, why, sizeof why), ERR_INVALID);
    EXPECT_EQ(words_shown(why), "the barcode cell in column Barcode is empty");
    raster r = {};
    EXPECT_EQ(label_render_row(&m, &t, 0, &r), ERR_INVALID);
    // What a cell holds besides its blanks is printed as it stands.
    EXPECT_EQ(label_render_row(&m, &t, 2, &r), ERR_OK);
    raster_free(&r);

    ASSERT_EQ(layout_build(&m, "price", &t), ERR_OK);
    raster blank = {}, empty = {};
    EXPECT_EQ(label_explain_row(&m, &t, 0, why, sizeof why), ERR_OK) << why;
    ASSERT_EQ(label_render_row(&m, &t, 0, &blank), ERR_OK);
    ASSERT_EQ(label_render_row(&m, &t, 1, &empty), ERR_OK);
    EXPECT_TRUE(same_bits(blank, empty));
    raster_free(&blank);
    raster_free(&empty);
    label_model_init(&m, "jewelry-tail", 12.7f, 50.8f, 203);
    ASSERT_EQ(layout_build(&m, "name", &t), ERR_OK);
    snprintf(m.elements[0].text, sizeof m.elements[0].text, "%s", "");
    m.elements[0].column = 1;
    EXPECT_FALSE(label_note_cut_text(&m, &t, 0, why, sizeof why, nullptr, nullptr)) << why;
    csv_table_clear(&t);
}

// A row that leaves empty a cell the template prints still prints, without it, and says so; a
// row with every cell empty is skipped, and an empty barcode stops its row instead.
TEST(Render, RowsWithoutACellThePrintsAreNoted)
{
    const struct {
        const char* csv;
        const char* layout;
        const char* note;  // of the first row; "" for none
    } cases[] = {
        {"Name;Price\nChleb\n", "price", "no price in column Price"},
        {"Name;Price\nChleb; \t\n", "price", "no price in column Price"},
        {"Name;Price\n;3\n", "price", "no name in column Name"},
        {"Name;Price\n\t;3\n", "price", "no name in column Name"},
        {"Item, Retail\nTea\n", "plain", "no price in column  Retail"},  // the header as the sheet has it
        {"Name;Price\nChleb;3\n", "price", ""},
        {"Name;Price\n ; \n", "price", ""},
        {"Name;Price\nChleb\n", "name", ""},
        {"Name,Barcode\nTea,\n", "barcode", ""},
        {"Name,Price,Barcode\n,1,4006381333931\n", "barcode", "no name in column Name"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.csv);
        csv_table t = {};
        ASSERT_EQ(csv_parse(&t, c.csv, strlen(c.csv), nullptr, 0), ERR_OK);
        label_model m;
        label_model_init(&m, "2x1", 50.8f, 25.4f, 203);
        ASSERT_EQ(layout_build(&m, c.layout, &t), ERR_OK);
        char note[128] = "junk";
        EXPECT_EQ(label_note_missing_cell(&m, &t, 0, note, sizeof note, nullptr, nullptr), c.note[0] != 0);
        EXPECT_EQ(words_shown(note), c.note);
        EXPECT_FALSE(label_note_missing_cell(&m, &t, 1, note, sizeof note, nullptr, nullptr));
        EXPECT_FALSE(label_note_missing_cell(&m, &t, -1, note, sizeof note, nullptr, nullptr));
        EXPECT_FALSE(label_note_missing_cell(nullptr, &t, 0, note, sizeof note, nullptr, nullptr));
        EXPECT_FALSE(label_note_missing_cell(&m, nullptr, 0, note, sizeof note, nullptr, nullptr));
        csv_table_clear(&t);
    }
    // The template's own text is no cell.
    csv_table t = {};
    ASSERT_EQ(csv_table_one_label(&t, "Tea", "", ""), ERR_OK);
    label_model m = model_in_dots(200, 100, 203);
    add_literal(&m, LABEL_TEXT, "");
    EXPECT_FALSE(label_note_missing_cell(&m, &t, 0, nullptr, 0, nullptr, nullptr));
    csv_table_clear(&t);
}

// The one-label table's cells are typed into fields: its rows' words name the field, not a
// column of a sheet.
TEST(Render, TypedLabelsNameTheirFields)
{
    const std::string price(48, '9');
    const struct {
        const char *name, *price, *barcode;
        const char* layout;
        const char* why;   // "" where the label lays out
        const char* note;  // of a missing cell, or of a cut text on the jewelry tail
    } cases[] = {
        {"Caf\xC3\xA9", "1", "", "price", "the label font has no \"\xC3\xA9\" in the Name field", ""},
        {"Tea", "1\xC2\xA0" "299,00", "", "price",
         "the label font has no no-break space (U+00A0) in the Price field", ""},
        {"Tea", price.c_str(), "", "price",
         "the price 9999999999999999999999999999999999999999\xE2\x80\xA6 in the Price field is too wide for this label",
         ""},
        {"Tea", "", "", "barcode", "no barcode typed", ""},
        {"Tea", "", " ", "barcode", "no barcode typed", ""},
        {"Tea", "", "4.00638E+12", "barcode",
         "the barcode 4.00638E+12 in the Barcode field is a shortened number; type all its digits", ""},
        {"Tea", "", "", "price", "", "no price typed"},
        {"", "1", "", "price", "", "no name typed"},
        {"Earl Grey Blue Flower 100 g", "1", "", "price", "",
         "the name in the Name field is cut after \"Blue Flower\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        csv_table t = {};
        ASSERT_EQ(csv_table_one_label(&t, c.name, c.price, c.barcode), ERR_OK);
        label_model m;
        label_model_init(&m, "jewelry-tail", 12.7f, 50.8f, 203);
        if (strchr(c.barcode, '.') || strstr(c.note, "typed")) label_model_init(&m, "2x1", 50.8f, 25.4f, 203);
        ASSERT_EQ(layout_build(&m, c.layout, &t), ERR_OK);
        char why[256];
        EXPECT_EQ(label_explain_row(&m, &t, 0, why, sizeof why) != ERR_OK, c.why[0] != 0);
        EXPECT_EQ(words_shown(why), c.why);
        char note[256] = "";
        if (!label_note_missing_cell(&m, &t, 0, note, sizeof note, nullptr, nullptr))
            label_note_cut_text(&m, &t, 0, note, sizeof note, nullptr, nullptr);
        EXPECT_EQ(words_shown(note), c.note);
        csv_table_clear(&t);
    }
}

// Every character of a cell that the font lacks is named once, so that the shop mends the cell in
// one round; one that cannot be seen, such as the no-break space a spreadsheet groups a price's
// thousands with, by its name, so that it does not read as the space the font has. A cell of
// nothing else gives a whole line within the message's room, naming what fits and counting the rest.
TEST(Render, CharactersTheFontLacksAreNamed)
{
    std::string many;
    for (unsigned code = 0x4E00; code < 0x4E00 + 60; code++)
        many += {(char)(0xE0 | code >> 12), (char)(0x80 | (code >> 6 & 0x3F)), (char)(0x80 | (code & 0x3F))};
    const std::string csv = "Name;Price\nMaslo;1\xC2\xA0" "299,00\nMaslo\xE2\x80\x8B;1\nCaf\xC3\xA9;1\n"
                            "A\xC3\xA7\xC3\xBA" "car \xC3\xA7;1\n" + many + ";1\n";
    csv_table t = {};
    ASSERT_EQ(csv_parse(&t, csv.data(), csv.size(), nullptr, 0), ERR_OK);
    label_model m;
    label_model_init(&m, "2x1", 50.8f, 25.4f, 203);
    ASSERT_EQ(layout_build(&m, "price", &t), ERR_OK);
    const char* said[] = {
        "the label font has no no-break space (U+00A0) in column Price",
        "the label font has no zero-width space (U+200B) in column Name",
        "the label font has no \"\xC3\xA9\" in column Name",
        "the label font has no \"\xC3\xA7\" or \"\xC3\xBA\" in column Name",
    };
    char why[256];
    for (int32_t row = 0; row < 4; row++) {
        EXPECT_EQ(label_explain_row(&m, &t, row, why, sizeof why), ERR_NO_GLYPH);
        EXPECT_EQ(words_shown(why), said[row]);
    }
    EXPECT_EQ(label_explain_row(&m, &t, 4, why, sizeof why), ERR_NO_GLYPH);
    const std::string whole = words_shown(why);
    EXPECT_EQ(whole.rfind("the label font has no \"\xE4\xB8\x80\", \"\xE4\xB8\x81\", ", 0), 0u) << whole;
    // The marks of the column's name take their room in the message, as its words do.
    EXPECT_EQ(whole.substr(whole.size() - 27), " and 34 more in column Name") << whole;
    csv_table_clear(&t);
}

// A cell prints as it is typed, without the blanks (spaces and TABs) at its ends, in a sheet or in
// the window's typed fields, whichever template and symbology: the label is the unpadded cells',
// dot for dot. A no-break space is no blank but a character neither the font nor a symbology has.
TEST(Render, CellsPrintWithoutTheBlanksAroundThem)
{
    const char* const codes[] = {"TEA-0042", "590123412345", "03600029145"};  // by symbology
    const struct {
        const char *before, *after;
    } pads[] = {{" ", ""}, {"", " "}, {"\t", "\t"}, {"  \t", " "}};
    for (uint32_t symbology : {SYMBOLOGY_CODE128, SYMBOLOGY_EAN13, SYMBOLOGY_UPCA}) {
        for (const auto& pad : pads) {
            const auto padded = [&](const char* cell) { return std::string(pad.before) + cell + pad.after; };
            const std::string name = padded("Green tea"), price = padded("4.50"), code = padded(codes[symbology]);
            const std::string text = "Name,Price,Barcode\nGreen tea,4.50," + std::string(codes[symbology]) + "\n\"" +
                                     name + "\",\"" + price + "\",\"" + code + "\"\n";
            csv_table sheet = {}, typed = {};
            ASSERT_EQ(csv_parse(&sheet, text.data(), text.size(), nullptr, 0), ERR_OK);
            ASSERT_EQ(csv_table_one_label(&typed, name.c_str(), price.c_str(), code.c_str()), ERR_OK);
            for (const char* layout : {"price", "barcode"}) {
                SCOPED_TRACE(std::string(layout) + " " + std::to_string(symbology) + " [" + code + "]");
                label_model m = template_on("2x1", 203, layout, &sheet);
                for (int32_t i = 0; i < m.element_count; i++) m.elements[i].symbology = symbology;
                raster clean = {}, from_sheet = {}, from_typed = {};
                ASSERT_EQ(label_render_row(&m, &sheet, 0, &clean), ERR_OK);
                ASSERT_EQ(label_render_row(&m, &sheet, 1, &from_sheet), ERR_OK);
                ASSERT_EQ(label_render_row(&m, &typed, 0, &from_typed), ERR_OK);
                EXPECT_TRUE(same_bits(clean, from_sheet));
                EXPECT_TRUE(same_bits(clean, from_typed));
                raster_free(&clean);
                raster_free(&from_sheet);
                raster_free(&from_typed);
            }
            csv_table_clear(&sheet);
            csv_table_clear(&typed);
        }
        // A no-break space around a cell is a character the label cannot print.
        const std::string code = codes[symbology];
        const std::string nbsp = "Name,Price,Barcode\n\xC2\xA0Tea,4.50," + code + "\nTea,4.50\xC2\xA0," + code +
                                 "\nTea,4.50,\xC2\xA0" + code + "\n";
        csv_table t = {};
        ASSERT_EQ(csv_parse(&t, nbsp.data(), nbsp.size(), nullptr, 0), ERR_OK);
        const struct {
            const char* layout;
            int32_t row;
            engine_error error;
        } refusals[] = {{"name", 0, ERR_NO_GLYPH}, {"plain", 1, ERR_NO_GLYPH}, {"barcode", 2, ERR_INVALID}};
        for (const auto& r : refusals) {
            label_model m = template_on("2x1", 203, r.layout, &t);
            for (int32_t i = 0; i < m.element_count; i++) m.elements[i].symbology = symbology;
            EXPECT_EQ(label_check_row(&m, &t, r.row), r.error) << r.layout;
        }
        csv_table_clear(&t);
    }
}

// A barcode cell that the spreadsheet saved as a shortened number would print a symbol of other
// digits, or of the text itself: it is refused in every symbology with what to do about it,
// blanks around it or not. A template's own text is not a cell and is drawn as it stands.
TEST(Render, NumbersTheSpreadsheetShortenedAreRefused)
{
    const std::string text =
        "Name,EAN\nTea,4.00638E+12\nCoffee,\"4,00638E+12\"\nMate,4.00638E+12 \nChai,\" 5,90123E+12\"\n";
    // Each as the words quote it: without the blanks, which print no more than they are named.
    const char* const shown[] = {"4.00638E+12", "4,00638E+12", "4.00638E+12", "5,90123E+12"};
    csv_table t = {};
    ASSERT_EQ(csv_parse(&t, text.data(), text.size(), nullptr, 0), ERR_OK);
    for (uint32_t symbology : {SYMBOLOGY_CODE128, SYMBOLOGY_EAN13, SYMBOLOGY_UPCA}) {
        label_model m;
        label_model_init(&m, "2x1", 50.8f, 25.4f, 203);
        ASSERT_EQ(layout_build(&m, "barcode", &t), ERR_OK);
        for (int32_t i = 0; i < m.element_count; i++) m.elements[i].symbology = symbology;
        for (int32_t row = 0; row < t.rows; row++) {
            SCOPED_TRACE(std::to_string(symbology) + " row " + std::to_string(row));
            raster r = {};
            EXPECT_EQ(label_render_row(&m, &t, row, &r), ERR_INVALID);
            EXPECT_EQ(r.bits, nullptr);
            char why[256];
            EXPECT_EQ(label_explain_row(&m, &t, row, why, sizeof why), ERR_INVALID);
            EXPECT_EQ(words_shown(why), "the barcode " + std::string(shown[row]) +
                                            " in column EAN is a number the spreadsheet shortened; format the column "
                                            "as text and save the sheet again");
        }
    }
    ASSERT_EQ(t.rows, 4);
    label_model m = model_in_dots(400, 200, 203);
    label_element* e = add_literal(&m, LABEL_BARCODE, "4.00638E+12");
    e->size_mm = 10;
    e->module_mm = 0.25f;
    raster r = {};
    EXPECT_EQ(label_render_literal(&m, &r), ERR_OK);
    raster_free(&r);
    csv_table_clear(&t);
}

// Code 128 values in an exponent form no spreadsheet writes for a long number print as they
// stand.
TEST(Render, CodesLikeNumbersPrint)
{
    const std::string text = "Name,Barcode\nA,1E-3\nB,12E-5\nC,2024E-01\nD,100E+20\nE,1E+1\nF,4.006381E+12\n";
    csv_table t = {};
    ASSERT_EQ(csv_parse(&t, text.data(), text.size(), nullptr, 0), ERR_OK);
    const label_model m = template_on("2x1", 203, "barcode", &t);
    for (int32_t row = 0; row < t.rows; row++) {
        raster r = {};
        EXPECT_EQ(label_render_row(&m, &t, row, &r), ERR_OK) << csv_cell(&t, row, 1);
        raster_free(&r);
    }
    csv_table_clear(&t);
}

// A line under the bars wider than they are is drawn smaller, down the font's ladder, never cut:
// on the A4 sheet at 300 dpi with bars of one dot, 20 W's (34 px) are drawn at 14 px, the size
// nearest 1.2 mm, where a W is 13 dots; 27 W's (351 dots) fit the 352 of their symbol there, and
// 28 (364 of 363) are refused.
TEST(Render, BarcodeLineShrinksToFitTheBars)
{
    const std::string csv = "Name,Barcode\nA," + std::string(20, 'W') + "\nB," + std::string(27, 'W') + "\nC," +
                            std::string(28, 'W') + "\n";
    csv_table t = {};
    ASSERT_EQ(csv_parse(&t, csv.data(), csv.size(), nullptr, 0), ERR_OK);
    label_model m = template_on("a4-3x8", 300, "barcode", &t);
    label_element& e = m.elements[1];
    e.module_mm = 0.1f;
    const int32_t sizes[] = {14, 14, 0};
    for (int32_t row = 0; row < t.rows; row++) {
        const char* value = csv_cell(&t, row, 1);
        label_barcode_layout b;
        ASSERT_EQ(label_layout_barcode(&m, &e, value, &b), sizes[row] ? ERR_OK : ERR_RANGE) << value;
        if (!sizes[row]) continue;
        EXPECT_EQ(b.font_px, sizes[row]) << value;
        EXPECT_EQ(b.band_height, bitmap_font_line_height(sizes[row]));
        // Every dot of the line lies under the bars' drawing.
        raster r = {};
        ASSERT_EQ(label_render_row_pass(&m, &t, row, RENDER_GRAPHICS, &r), ERR_OK);
        int64_t line = 0, outside = 0;
        for (int32_t y = b.y + b.block_height; y < b.y + b.height; y++)
            for (int32_t x = 0; x < r.width; x++) {
                line += raster_get(&r, x, y);
                outside += raster_get(&r, x, y) && (x < b.x || x >= b.x + b.width);
            }
        EXPECT_GT(line, 0) << value;
        EXPECT_EQ(outside, 0) << value;
        raster_free(&r);
    }
    char why[256];
    EXPECT_EQ(label_explain_row(&m, &t, 2, why, sizeof why), ERR_RANGE);
    EXPECT_EQ(words_shown(why),
              "the barcode " + std::string(28, 'W') + " in column Barcode does not fit this stock with its number under it");
    csv_table_clear(&t);
}

// A Code 128 value too long for the stock says how long its symbol is against the room the stock
// has, each rounded away from the other. An odd run of digits ends with one digit in code B, so
// the longest digits that fit are not the most characters that do: on the 2 x 1 in stock at
// 203 dpi (room for 402 dots, 2 a module) 22, 24 and 26 digits fit and 23, 27 and 28 do not, 13
// letters fit and 14 do not; its turned barcode at 300 dpi on the 1 x 2 in stock (538 dots, 3 a
// module) takes 22 digits and 11 letters, and not 24 digits or 12 letters.
TEST(Render, Code128TooLongSaysItsLengthAgainstTheRoom)
{
    const std::string too_long = " in column Barcode is too long for this stock: its symbol is ";
    const struct {
        const char* stock;
        int32_t dpi;
        std::string value;
        const char* why;  // "" when it fits
    } cases[] = {
        {"2x1", 203, std::string(22, '1'), ""},
        {"2x1", 203, std::string(23, '1'), "52.4 mm long with its quiet zones, and this stock has room for 50.2 mm"},
        {"2x1", 203, std::string(24, '1'), ""},
        {"2x1", 203, std::string(26, '1'), ""},
        {"2x1", 203, std::string(27, '1'), "57.9 mm long with its quiet zones, and this stock has room for 50.2 mm"},
        {"2x1", 203, std::string(28, '1'), "52.4 mm long with its quiet zones, and this stock has room for 50.2 mm"},
        {"2x1", 203, std::string(13, 'A'), ""},
        {"2x1", 203, std::string(14, 'A'), "52.4 mm long with its quiet zones, and this stock has room for 50.2 mm"},
        {"1x2", 300, std::string(22, '1'), ""},
        {"1x2", 300, std::string(24, '1'), "47.5 mm long with its quiet zones, and this stock has room for 45.5 mm"},
        {"1x2", 300, std::string(11, 'A'), ""},
        {"1x2", 300, std::string(12, 'A'), "47.5 mm long with its quiet zones, and this stock has room for 45.5 mm"},
    };
    for (const auto& c : cases) {
        const std::string csv = "Name,Barcode\nTea," + c.value + "\n";
        csv_table t = {};
        ASSERT_EQ(csv_parse(&t, csv.data(), csv.size(), nullptr, 0), ERR_OK);
        const label_model m = template_on(c.stock, c.dpi, "barcode", &t);
        char why[256];
        EXPECT_EQ(label_explain_row(&m, &t, 0, why, sizeof why), c.why[0] ? ERR_RANGE : ERR_OK) << c.value;
        EXPECT_EQ(words_shown(why), c.why[0] ? "the barcode " + c.value + too_long + c.why : "") << c.stock;
        csv_table_clear(&t);
    }
}

// A small spreadsheet with UTF-8 names, empty cells and over-long texts, on every stock and
// template at three resolutions.
// Rows that render, and rows that fail in each of the ways a template's elements can.
static const char fixture_rows[] =
    "Name,Price,Barcode\n"
    "Jasmine Green Tea,$4.99,4006381333931\n"
    "Caf\xC3\xA9 au lait,$3.50,12345678\n"
    ",,\n"
    "An oolong whose name runs on far beyond what any of these labels can hold on two lines,"
    "$123456789.00,ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZ\n"
    "Oolong,\xE2\x82\xAC" "12,12345678901234567890\n";

TEST(Render, FixtureSpreadsheetOnEveryStock)
{
    const char* text = fixture_rows;
    // Expected result per row for the templates price, barcode, name and plain; -1 where a price
    // fits its line on some stocks and is too wide on others (the jewelry tail's name and price
    // on one line leave a price 4.3 mm).
    const int expected[][4] = {
        {ERR_OK, ERR_OK, ERR_OK, -1},
        {ERR_NO_GLYPH, ERR_NO_GLYPH, ERR_NO_GLYPH, ERR_NO_GLYPH},
        {ERR_OK, ERR_INVALID, ERR_OK, ERR_OK},  // an empty barcode cannot be encoded
        {-1, ERR_RANGE, ERR_OK, -1},            // 52 characters do not fit Code 128's 43
        {ERR_NO_GLYPH, ERR_OK, ERR_OK, ERR_NO_GLYPH},
    };
    csv_table t = {};
    ASSERT_EQ(csv_parse(&t, text, strlen(text), nullptr, 0), ERR_OK);
    ASSERT_EQ(t.rows, 5);
    for (uint32_t s = 0; s < catalog_stock_count(); s++) {
        const stock_def* stock = catalog_stock_at(s);
        for (int32_t dpi : {203, 300, 600}) {
            for (uint32_t l = 0; l < catalog_layout_count(); l++) {
                label_model m;
                label_model_init(&m, stock->description, stock->width_mm, stock->height_mm, dpi);
                ASSERT_EQ(layout_build(&m, catalog_layout_id(l), &t), ERR_OK);
                raster kept = {};
                ASSERT_EQ(raster_create(&kept, label_width_dots(&m), label_height_dots(&m)), ERR_OK);
                for (int32_t row = 0; row < t.rows; row++) {
                    raster r = {};
                    engine_error e = label_render_row(&m, &t, row, &r);
                    const int want = expected[row][l];
                    EXPECT_TRUE(want < 0 ? e == ERR_OK || e == ERR_RANGE : e == want)
                        << e << ": " << stock->id << " " << dpi << " dpi " << catalog_layout_id(l) << " row " << row;
                    if (e == ERR_OK) {
                        EXPECT_EQ(r.width, (int32_t)lroundf(stock->width_mm * (float)dpi / 25.4f));
                        EXPECT_EQ(r.height, (int32_t)lroundf(stock->height_mm * (float)dpi / 25.4f));
                        EXPECT_EQ(raster_count_ink(&r) > 0, row != 2 || l == 1) << stock->id << " row " << row;
                    }
                    // Over a kept raster, as a writer draws: the same dots, or white after a failure.
                    EXPECT_EQ(label_render_over(&m, &t, row, RENDER_ALL, &kept), e);
                    if (e == ERR_OK) EXPECT_TRUE(same_bits(r, kept)) << stock->id << " row " << row;
                    else EXPECT_EQ(raster_count_ink(&kept), 0) << stock->id << " row " << row;
                    raster_fill(&kept, 0);
                    raster_free(&r);
                }
                raster_free(&kept);
            }
        }
    }
    csv_table_clear(&t);
}

// Checking a row lays it out without drawing it and must find what rendering finds: on every
// stock, template and resolution, with every element turned each way, and for a label too
// large to draw.
TEST(Render, CheckingFindsWhatRenderingFinds)
{
    csv_table t = {};
    ASSERT_EQ(csv_parse(&t, fixture_rows, strlen(fixture_rows), nullptr, 0), ERR_OK);
    int failures = 0;
    for (uint32_t s = 0; s < catalog_stock_count(); s++) {
        const stock_def* stock = catalog_stock_at(s);
        for (int32_t dpi : {96, 203, 300, 600, 40000}) {
            for (uint32_t l = 0; l < catalog_layout_count(); l++) {
                for (int32_t turn : {-1, 0, 90, 180, 270}) {
                    label_model m;
                    label_model_init(&m, stock->description, stock->width_mm, stock->height_mm, dpi);
                    ASSERT_EQ(layout_build(&m, catalog_layout_id(l), &t), ERR_OK);
                    for (int32_t i = 0; turn >= 0 && i < m.element_count; i++) m.elements[i].rotation_deg = turn;
                    for (int32_t row = 0; row < t.rows; row++) {
                        raster r = {};
                        engine_error rendered = label_render_row(&m, &t, row, &r);
                        raster_free(&r);
                        failures += rendered != ERR_OK;
                        EXPECT_EQ(label_check_row(&m, &t, row), rendered)
                            << stock->id << " " << dpi << " dpi " << catalog_layout_id(l) << " turned " << turn
                            << " row " << row;
                    }
                }
            }
        }
    }
    EXPECT_GT(failures, 0);
    EXPECT_EQ(label_check_row(nullptr, &t, 0), ERR_INVALID);
    csv_table_clear(&t);
}
