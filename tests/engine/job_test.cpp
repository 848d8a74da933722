/*
 * Checks the job layer alike across the four printer languages. A built job must match the file
 * that job_write gives. Runs without labels, refused verdicts, bad quantities, bad arguments and
 * failing streams must give an error and no bytes. The TSPL and Brother QL sizes known ahead must
 * match the bytes written, and every language must refuse what the label size check or the
 * renderer refuses.
 */
#include "engine/job.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/brother_ql.h"
#include "engine/catalog.h"
#include "engine/render.h"
#include "engine/tspl.h"
#include "files/file_io.h"
#include "job_fixture.h"
#include "support/scratch.h"

namespace {

const uint32_t languages[] = {PRINTER_LANG_ZPL, PRINTER_LANG_TSPL, PRINTER_LANG_BROTHER_QL, PRINTER_LANG_DYMO};
const job_options three_copies = {3, nullptr, 0, 0, 0, 0, false, 0};

// Writes the same run through job_write to a scratch file and reads it back. The file is reopened
// with "wb" on each call, so only this run's bytes are read.
std::string written(uint32_t language, const job_fixture& f, const job_options* options, int32_t first, int32_t count)
{
    const std::string path = scratch_path("written.job");
    FILE* out = file_open(path.c_str(), "wb");
    EXPECT_NE(out, nullptr);
    EXPECT_EQ(job_write(language, &f.model, &f.table, first, count, options, out), ERR_OK);
    fclose(out);
    std::string bytes;
    EXPECT_TRUE(scratch_read(path, &bytes));
    return bytes;
}

}  // namespace

TEST(Job, BuildGivesTheBytesThatWriteGivesAFile)
{
    job_fixture f(JOB_TEST_CSV, 50.8f, 25.4f, 300, "barcode");
    const struct {
        const job_options* options;
        int32_t first, count;
    } runs[] = {{nullptr, 0, 3}, {&by_quantity, 0, 3}, {&three_copies, 1, 100}, {&by_quantity, 1, 2}};
    for (uint32_t language : languages) {
        for (const auto& run : runs) {
            const std::string built = f.build(language, run.options, run.first, run.count);
            // Without this check, two empty results from a failing build and a failing write would
            // compare equal.
            EXPECT_FALSE(built.empty());
            EXPECT_TRUE(built == written(language, f, run.options, run.first, run.count))
                << printer_lang_name(language) << " from row " << run.first;
        }
    }
}

// Rows of quantity 0, a row count of 0 and a first row past the end print no label: such a run is
// no job, and nothing of it is made. A writer handed no row writes what frames a job: nothing for
// the text languages, the start and end sequences for the raster ones.
TEST(Job, RunsWithoutLabels)
{
    job_fixture f(JOB_TEST_CSV, 50.8f, 25.4f, 203, "price");
    const job_options none = {0, "Qty", 0, 0, 0, 0, false, 0};
    // These are the bytes each writer gives for an empty plan, indexed by the language's value.
    const size_t expect[] = {0, 0, 11, 169};
    const job_plan nothing = {};
    for (uint32_t language : languages) {
        // Row 1 is the Oolong row, whose quantity of 0 prints nothing, and the second run asks for
        // no row at all.
        for (const auto& run : {std::pair{&none, 1}, std::pair{(const job_options*)nullptr, 0}}) {
            engine_error error = ERR_OK;
            EXPECT_EQ(f.build(language, run.first, 1, run.second, &error), "");
            EXPECT_EQ(error, ERR_RANGE) << printer_lang_name(language);
        }
        engine_error error = ERR_OK;
        // The table has three rows, 0 to 2, so a first row of 3 is past the end even with a count
        // of 5.
        EXPECT_EQ(f.build(language, nullptr, 3, 5, &error), "");
        EXPECT_EQ(error, ERR_RANGE);
        // write_plan skips the verdict, so the writers themselves are handed the empty plan that
        // job_build refuses.
        EXPECT_EQ(f.write_plan(language, nothing).size(), expect[language]) << printer_lang_name(language);
    }
    EXPECT_EQ(f.write_plan(PRINTER_LANG_BROTHER_QL, nothing), bytes_of("1B 40 1B 69 61 01 1B 69 61 01 1A"));
}

// A row with its cells shifted past the header would print a price of "4": the verdict refuses
// the job, and neither the builder nor a stream gets a byte of it.
TEST(Job, NothingIsMadeOfAJobTheVerdictRefuses)
{
    job_fixture f("Name,Price\nTea,4,50\n", 50.8f, 25.4f, 203, "price");
    const std::string path = scratch_path("refused.job");
    for (uint32_t language : languages) {
        engine_error error = ERR_OK;
        EXPECT_EQ(f.build(language, nullptr, 0, 1, &error), "");
        EXPECT_EQ(error, ERR_RANGE) << printer_lang_name(language);
        FILE* out = file_open(path.c_str(), "wb");
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(job_write(language, &f.model, &f.table, 0, 1, nullptr, out), ERR_RANGE);
        fclose(out);
        std::string bytes;
        EXPECT_TRUE(scratch_read(path, &bytes));
        EXPECT_EQ(bytes, "") << printer_lang_name(language);
    }
}

TEST(Job, RowsPastTheEndAreLeftOut)
{
    job_fixture f(JOB_TEST_CSV, 50.8f, 25.4f, 203, "name");
    // From row 1 only rows 1 and 2 exist, so a count of 1000 is cut to the table rather than
    // refused.
    for (uint32_t language : languages)
        EXPECT_EQ(f.build(language, nullptr, 1, 1000), f.build(language, nullptr, 1, 2)) << printer_lang_name(language);
}

TEST(Job, BadQuantityFailsTheWholeJob)
{
    job_fixture f("Name,Qty\nfine,1\nbad,1.5\n", 50.8f, 25.4f, 203, "name");
    for (uint32_t language : languages) {
        // Both are seeded with a non-null pointer and a nonzero length, so the test shows that
        // job_build clears them on failure.
        uint8_t* data = (uint8_t*)1;
        size_t length = 7;
        // Row 0 is fine, but the 1.5 in row 1 is not a whole number, and that refuses the whole
        // job.
        EXPECT_EQ(job_build(language, &f.model, &f.table, 0, 2, &by_quantity, &data, &length), ERR_RANGE);
        EXPECT_EQ(data, nullptr);
        EXPECT_EQ(length, 0u);
        job_options too_many = {501, nullptr, 0, 0, 0, 0, false, 0};
        EXPECT_EQ(job_build(language, &f.model, &f.table, 0, 1, &too_many, &data, &length), ERR_RANGE);
    }
}

TEST(Job, Refusals)
{
    job_fixture f(JOB_TEST_CSV, 50.8f, 25.4f, 203, "price");
    uint8_t* data = nullptr;
    size_t length = 0;
    // Each call below breaks one argument: no model, no table, a negative first row or count,
    // language 4, no data or length out, and for job_write no stream.
    EXPECT_EQ(job_build(0, nullptr, &f.table, 0, 1, nullptr, &data, &length), ERR_INVALID);
    EXPECT_EQ(job_build(0, &f.model, nullptr, 0, 1, nullptr, &data, &length), ERR_INVALID);
    EXPECT_EQ(job_build(0, &f.model, &f.table, -1, 1, nullptr, &data, &length), ERR_INVALID);
    EXPECT_EQ(job_build(0, &f.model, &f.table, 0, -1, nullptr, &data, &length), ERR_INVALID);
    EXPECT_EQ(job_build(4, &f.model, &f.table, 0, 1, nullptr, &data, &length), ERR_INVALID);
    EXPECT_EQ(job_build(0, &f.model, &f.table, 0, 1, nullptr, nullptr, &length), ERR_INVALID);
    EXPECT_EQ(job_build(0, &f.model, &f.table, 0, 1, nullptr, &data, nullptr), ERR_INVALID);
    EXPECT_EQ(job_write(0, &f.model, &f.table, 0, 1, nullptr, nullptr), ERR_INVALID);
    EXPECT_EQ(job_build_plain(0, &f.model, &f.table, 0, 1, &data, &length), ERR_OK);
    free(data);
}

// A stream that takes no bytes is an error for every language, never a job written.
TEST(Job, StreamThatFailsIsReported)
{
    job_fixture f(JOB_TEST_CSV, 50.8f, 25.4f, 203, "barcode");
    const std::string path = scratch_path("read-only.job");
    // The empty file is opened with "rb" below, so writing to it fails and each language must
    // return ERR_IO.
    ASSERT_TRUE(scratch_write(path, ""));
    for (uint32_t language : languages) {
        FILE* in = file_open(path.c_str(), "rb");
        ASSERT_NE(in, nullptr);
        EXPECT_EQ(job_write_plain(language, &f.model, &f.table, 0, 3, in), ERR_IO) << printer_lang_name(language);
        fclose(in);
    }
}

// Where a language knows its job's size ahead, it is the size of the job written.
TEST(Job, KnownSizesAreExact)
{
    job_fixture f(JOB_TEST_CSV, 57.15f, 31.75f, 300, "barcode");
    // The gap is set on the model after construction, so it reaches both the size functions and
    // the writers.
    f.model.gap_mm = 1.0f;
    const job_options copies = {12, nullptr, 0, 0, 0, 0, false, 0}, wide = {0, "Qty", 0, 0, 162, 0, false, 0};
    const job_options* runs[] = {nullptr, &by_quantity, &copies, &wide};
    for (const job_options* options : runs) {
        for (int32_t count : {0, 1, 3}) {
            job_plan plan = {};
            for (int32_t row = 0; row < count; row++) plan.rows[plan.count++] = {row, row + 1};
            // The size functions work out the job's size from the model, plan and options alone,
            // and the writer's output must match it to the byte.
            EXPECT_EQ(tspl_job_size(&f.model, &plan, options), f.write_plan(PRINTER_LANG_TSPL, plan, options).size());
            EXPECT_EQ(brother_ql_job_size(&f.model, &plan, options),
                      f.write_plan(PRINTER_LANG_BROTHER_QL, plan, options).size());
        }
    }
}

// Every language refuses a label whose raster cannot be made, with the reason.
TEST(Job, LabelSizeIsCheckedForEveryLanguage)
{
    // At 100000 dpi the 50.8 x 25.4 mm label, 2 x 1 inches, is 200000 x 100000 dots, over the
    // largest label allowed.
    job_fixture f(JOB_TEST_CSV, 50.8f, 25.4f, 100000, "price");
    for (uint32_t language : languages) {
        char msg[160];
        EXPECT_EQ(job_check(language, &f.model, nullptr, msg, sizeof msg), ERR_RANGE);
        EXPECT_STREQ(msg, "a 50.8 x 25.4 mm label at 100000 dpi is 200000 x 100000 dots; a label takes 1 x 1 to "
                          "32768 x 65535");
        engine_error error = ERR_OK;
        EXPECT_EQ(f.build(language, nullptr, 0, 3, &error), "");
        EXPECT_EQ(error, ERR_RANGE) << printer_lang_name(language);
    }
    // At 203 dpi the same label is 406 x 203 dots, so each language accepts it, and a null message
    // buffer of size 0 is allowed.
    f.model.dpi = 203;
    for (uint32_t language : languages) EXPECT_EQ(job_check(language, &f.model, nullptr, nullptr, 0), ERR_OK);
    EXPECT_EQ(job_check(4, &f.model, nullptr, nullptr, 0), ERR_INVALID);
    EXPECT_EQ(job_check(0, nullptr, nullptr, nullptr, 0), ERR_INVALID);
}

// The text languages refuse what the raster ones cannot render, whatever they would print.
TEST(Job, EveryLanguageRefusesWhatTheRendererRefuses)
{
    const struct {
        const char* csv;
        const char* layout;
        float module_mm;
        engine_error expect;
    } cases[] = {
        {"Name,Barcode\nCaf\xC3\xA9,1234\n", "barcode", 0.25f, ERR_NO_GLYPH},
        {"Name,Barcode\nTea,1234\n", "barcode", 0.1f, ERR_RANGE},  // a module under a dot
        {"Name,Barcode\nTea,ABCDEFGHIJKLMNOPQRSTUV\n", "barcode", 0.25f, ERR_RANGE},
    };
    for (const auto& c : cases) {
        job_fixture f(c.csv, 50.8f, 25.4f, 96, c.layout);
        // The "barcode" template puts its barcode at element 1, whose module is overridden before
        // each render.
        f.model.elements[1].module_mm = c.module_mm;
        raster r = {};
        // The renderer's own result is the error that every writer must match.
        EXPECT_EQ(label_render_row(&f.model, &f.table, 0, &r), c.expect) << c.csv;
        // One plan entry for row 0 is written past the verdict, so each writer meets the failure
        // itself.
        const job_plan one = {1, {{0, 1}}};
        for (uint32_t language : languages) {
            engine_error error = ERR_OK;
            EXPECT_EQ(f.write_plan(language, one, nullptr, &error), "");
            EXPECT_EQ(error, c.expect) << printer_lang_name(language) << " " << c.csv;
        }
    }
}
