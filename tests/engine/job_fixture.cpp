/*
 * Shared fixture for the job writer tests: the constructor parses CSV into the table and lays a
 * template onto the model, and the destructor clears the table. build and write_plan run a writer
 * over both and return its bytes as a string, freeing the engine's buffer. preview renders a row
 * through a PBM file, and bars_cut checks that picture against the end bars of each barcode as
 * laid out.
 */
#include "job_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/image_file.h"
#include "engine/render.h"
#include "support/scratch.h"

// The third name is quoted so its CR LF, TAB and comma stay in one cell, and the last quantity is
// a single space.
const char* const JOB_TEST_CSV =
    "Name,Price,Barcode,Qty\n"
    "Sencha ^green~ \\ tea,4.50,TEA-0001>A,2\n"
    "Oolong,12.00,4006381333931,0\n"
    "\"Genmaicha with\r\nroasted\trice, puffed corn and a little matcha from the hills of Uji\",7.25,"
    "12345678901234567890, \n";

job_fixture::job_fixture(const std::string& csv, float width_mm, float height_mm, int32_t dpi, const char* layout)
{
    EXPECT_EQ(csv_parse(&table, csv.data(), csv.size(), nullptr, 0), ERR_OK);
    // The model is initialised before layout_build, which fills its elements and picks their
    // columns from the table's header.
    label_model_init(&model, "test", width_mm, height_mm, dpi);
    if (layout) {
        EXPECT_EQ(layout_build(&model, layout, &table), ERR_OK);
    }
}

job_fixture::~job_fixture()
{
    csv_table_clear(&table);
}

std::string job_fixture::build(uint32_t language, const job_options* options, int32_t first_row, int32_t row_count,
                               engine_error* error) const
{
    uint8_t* data = nullptr;
    size_t length = 0;
    // job_build hands back a buffer for the caller to free, and the check below holds that a null
    // buffer comes only with length 0.
    engine_error e = job_build(language, &model, &table, first_row, row_count, options, &data, &length);
    if (error) {
        *error = e;
    } else {
        EXPECT_EQ(e, ERR_OK);
    }
    EXPECT_EQ(data == nullptr, length == 0);
    // A std::string cannot be built from a null pointer, so an empty job is read from "" with
    // length 0.
    std::string bytes(data ? (const char*)data : "", length);
    free(data);
    return bytes;
}

std::string job_fixture::write_plan(uint32_t language, const job_plan& plan, const job_options* options,
                                    engine_error* error) const
{
    byte_buffer bytes = {};
    byte_sink sink = byte_sink_buffer(&bytes);
    engine_error e = job_write_plan(language, &model, &table, &plan, options, &sink);
    if (error) {
        *error = e;
    } else {
        EXPECT_EQ(e, ERR_OK);
    }
    // On failure the length is taken as 0, so a refused plan returns "" whatever the writer had
    // buffered.
    std::string job(bytes.data ? (const char*)bytes.data : "", e == ERR_OK ? bytes.length : 0);
    byte_buffer_free(&bytes);
    return job;
}

picture job_fixture::preview(int32_t row) const
{
    raster r = {};
    EXPECT_EQ(label_render_row(&model, &table, row, &r), ERR_OK);
    // Going through the file tests the preview exactly as pbm_write_raster writes it, and the
    // fixed name means each call overwrites the last one's file.
    const std::string path = scratch_path("preview.pbm");
    EXPECT_EQ(pbm_write_raster(&r, path.c_str()), ERR_OK);
    raster_free(&r);
    std::string bytes;
    EXPECT_TRUE(scratch_read(path, &bytes));
    return picture_of_pbm(bytes);
}

std::string job_fixture::bars_cut(const picture& printed, int32_t row) const
{
    std::string cut;
    for (int32_t i = 0; i < model.element_count; i++) {
        const label_element& e = model.elements[i];
        label_barcode_layout b;
        // Elements other than barcodes are skipped, and so are barcodes for which
        // label_layout_barcode returns nonzero.
        if (e.kind != LABEL_BARCODE || label_layout_barcode(&model, &e, label_element_text(&e, &table, row), &b))
            continue;
        // The first and last bars as laid out, each a module wide and as long as a bar.
        const int32_t last = b.bars.x + b.bars.width - b.module;
        int32_t missing = 0;
        // With bars.x 40, width 200 and module 3, the bars probed start at 40 and at 40 + 200 - 3
        // = 237.
        for (int32_t along : {b.bars.x, last}) {
            const label_rect bar = {along, 0, b.module, b.bar_height};
            // label_turn_rect moves the bar from the barcode's unturned frame into label dots, by
            // the barcode's box and rotation.
            const label_rect on = label_turn_rect(bar, b.width, b.height, b.x, b.y, b.rotation);
            // Dots off the picture count as missing, like white ones.
            for (int32_t y = on.y; y < on.y + on.height; y++)
                for (int32_t x = on.x; x < on.x + on.width; x++)
                    missing += x < 0 || y < 0 || x >= printed.width || y >= printed.height ||
                               !printed.dots[(size_t)y * (size_t)printed.width + (size_t)x];
        }
        if (missing) cut += "element " + std::to_string(i) + ": " + std::to_string(missing) + " dots of bars missing; ";
    }
    return cut;
}

float mm_of_dots(int32_t dots, int32_t dpi)
{
    // There are 25.4 mm to the inch: 406 dots at 203 dpi give 406 * 25.4 / 203 = 50.8 mm.
    return (float)dots * 25.4f / (float)dpi;
}

std::string bytes_of(const char* hex)
{
    std::string bytes;
    char* end = nullptr;
    for (const char* p = hex;; p = end) {
        // strtoul skips the blank before each pair. Reading no digit leaves end at p, which stops
        // the loop at the string's end.
        unsigned long value = strtoul(p, &end, 16);
        if (end == p) return bytes;
        bytes += (char)value;
    }
}
