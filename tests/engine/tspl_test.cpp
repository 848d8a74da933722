/*
 * Checks the TSPL writer by building jobs from a fixture and decoding them back into each label's
 * command list and its two bitmaps. Those bitmaps are compared with the engine's separate text and
 * graphics rendering passes, and with the preview once the two are merged. A second part exercises
 * tspl_write_bitmap directly. It checks the exact hexadecimal it writes, both to a buffer and
 * through staged sinks of many block sizes.
 */
#include "engine/tspl.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>

#include "engine/catalog.h"
#include "engine/render.h"
#include "job_decoders.h"
#include "job_fixture.h"

TEST(Tspl, CommandsOfEachLabel)
{
    // 50.8 mm at 203 dpi is 2 inches, so 406 dots, the width handed to the decoder below.
    job_fixture f(JOB_TEST_CSV, 50.8f, 25.4f, 203, "barcode");
    f.model.gap_mm = 1.0f;
    std::vector<tspl_label> labels;
    ASSERT_EQ(tspl_decode(f.build(PRINTER_LANG_TSPL, &by_quantity), 406, &labels), "");
    ASSERT_EQ(labels.size(), 2u);  // the row of quantity 0 writes nothing
    const std::vector<std::string> head = {"SIZE 50.80 mm,25.40 mm", "GAP 1.00 mm,0 mm", "DIRECTION 1", "REFERENCE 0,0",
                                           "CLS"};
    // The first label's list must be exactly the head followed by its PRINT line. For the second
    // label only the last command is checked.
    EXPECT_EQ(labels[0].commands, [&] { auto c = head; c.push_back("PRINT 2,1"); return c; }());
    EXPECT_EQ(labels[1].commands.back(), "PRINT 1,1");

    f.model.gap_mm = 0;
    labels.clear();
    // A zero gap is written as "0,0", without the decimals and units that a 1 mm gap carries.
    ASSERT_EQ(tspl_decode(f.build(PRINTER_LANG_TSPL, nullptr, 0, 1), 406, &labels), "");
    EXPECT_EQ(labels[0].commands[1], "GAP 0,0");
}

// The images are the two rendering passes, and together they are the whole label, its barcodes
// whole (the jewelry tail's turned one is taller than the label is wide).
TEST(Tspl, ImagesAreTheRenderedLayers)
{
    const stock_layout stocks[] = {{50.8f, 25.4f, "barcode"}, {50.8f, 25.4f, "price"}, {50.8f, 25.4f, "name"},
                                   {50.8f, 25.4f, "plain"}, {12.7f, 50.8f, "barcode"}};
    for (const auto& s : stocks) {
        const char* layout = s.layout;
        job_fixture f(JOB_TEST_CSV, s.width_mm, s.height_mm, 300, layout);
        std::vector<tspl_label> labels;
        // Each stock is decoded at the model's own dot width, so the narrow 12.7 mm stock is read
        // at its real width.
        ASSERT_EQ(tspl_decode(f.build(PRINTER_LANG_TSPL), label_width_dots(&f.model), &labels), "") << layout;
        ASSERT_EQ(labels.size(), 3u);
        for (int32_t row = 0; row < 3; row++) {
            raster text = {}, graphics = {};
            ASSERT_EQ(label_render_row_pass(&f.model, &f.table, row, RENDER_TEXT, &text), ERR_OK);
            ASSERT_EQ(label_render_row_pass(&f.model, &f.table, row, RENDER_GRAPHICS, &graphics), ERR_OK);
            EXPECT_EQ(picture_difference(labels[row].text, picture_of(text)), "") << layout << " row " << row;
            EXPECT_EQ(picture_difference(labels[row].graphics, picture_of(graphics)), "") << layout << " row " << row;
            picture both = labels[row].text;
            // An OR of the two decoded layers should give the whole label. This assumes both
            // pictures have the same size.
            for (size_t i = 0; i < both.dots.size(); i++) both.dots[i] |= labels[row].graphics.dots[i];
            EXPECT_EQ(picture_difference(both, f.preview(row)), "") << layout << " row " << row;
            EXPECT_EQ(f.bars_cut(labels[row].graphics, row), "") << layout << " row " << row;
            raster_free(&text);
            raster_free(&graphics);
        }
    }
}

TEST(Tspl, BitmapCommand)
{
    raster r = {};
    ASSERT_EQ(raster_create(&r, 10, 2), ERR_OK);
    // Rows are 2 bytes wide. Pixel (0,0) sets 0x80 and (9,0) sets 0x40 of the second byte, giving
    // "8040". Pixel (3,1) sets 0x10, giving "1000".
    raster_set(&r, 0, 0, 1);
    raster_set(&r, 9, 0, 1);
    raster_set(&r, 3, 1, 1);
    byte_buffer b = {};
    byte_sink sink = byte_sink_buffer(&b);
    EXPECT_EQ(tspl_write_bitmap(&sink, &r, 1), ERR_OK);
    EXPECT_EQ(std::string((const char*)b.data, b.length), "BITMAP 0,0,2,2,1,80401000\n");
    raster_free(&r);
    // Once freed, the same raster is refused rather than written.
    EXPECT_EQ(tspl_write_bitmap(&sink, &r, 0), ERR_INVALID);
    byte_buffer_free(&b);

    // 406 dots make 51 bytes a row; 203 rows of them, two digits a byte.
    job_fixture f("Name,Price\n,x\n", 50.8f, 25.4f, 203, "name");  // a row that prints no ink
    const std::string job = f.build(PRINTER_LANG_TSPL);
    size_t image = job.find("BITMAP 0,0,51,203,0,");
    ASSERT_NE(image, std::string::npos);
    // "BITMAP 0,0,51,203,0," is 20 characters long, so the hex digits start right after it.
    size_t digits = image + 20;
    // 51 bytes times 203 rows is 10353 bytes, which is 20706 digits before the newline.
    EXPECT_EQ(job.find('\n', digits) - digits, 20706u);
    EXPECT_NE(job.find("BITMAP 0,0,51,203,1,"), std::string::npos);  // an empty text layer still goes
}

// Every byte's two digits, whatever room the sink lends: blocks of one place up, and a buffer.
TEST(Tspl, BitmapDigitsInAnyRoom)
{
    raster r = {};
    // 1203 / 8 = 150.375, rounded up to 151 bytes.
    ASSERT_EQ(raster_create(&r, 1203, 6), ERR_OK);  // 151 bytes a row: blank runs, steps and a tail
    std::mt19937 rnd(5);
    // Rows 0 and 1 stay blank and rows 2 and 3 get random bytes. The two lines below each set one
    // byte: the last byte of row 4 and byte 77 of row 5.
    for (int32_t i = 2 * r.stride; i < 4 * r.stride; i++) r.bits[i] = (uint8_t)rnd();
    r.bits[5 * r.stride - 1] = 0xA5;
    r.bits[5 * r.stride + 77] = 0x0F;
    std::string want = "BITMAP 0,0,151,6,0,";
    for (int32_t i = 0; i < r.stride * r.height; i++) {
        char digits[3];
        snprintf(digits, sizeof digits, "%02X", r.bits[i]);
        want += digits;
    }
    want += "\n";

    byte_buffer b = {};
    byte_sink to_buffer = byte_sink_buffer(&b);
    ASSERT_EQ(tspl_write_bitmap(&to_buffer, &r, 0), ERR_OK);
    EXPECT_EQ(std::string((const char*)b.data, b.length), want);
    byte_buffer_free(&b);

    // Sizes run from a single byte, through 31, 32 and 33, up to 4096. The largest is more than
    // the whole command.
    for (size_t size : {1, 2, 31, 32, 33, 127, 4096}) {
        std::string got;
        std::vector<uint8_t> block(size);
        byte_sink staged = byte_sink_to(
            [](void* target, const void* bytes, size_t count) {
                ((std::string*)target)->append((const char*)bytes, count);
                // Returning 1 reports every write as successful.
                return 1;
            },
            &got);
        byte_sink_stage(&staged, block.data(), size);
        ASSERT_EQ(tspl_write_bitmap(&staged, &r, 0), ERR_OK);
        // The flush pushes out the staged tail, so the output and the written count must both
        // match the buffered run.
        ASSERT_EQ(byte_sink_flush(&staged), 1);
        EXPECT_EQ(got, want) << "blocks of " << size;
        EXPECT_EQ(staged.written, want.size());
    }
    raster_free(&r);
}
