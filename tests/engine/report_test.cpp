/*
 * Tests report_write, which builds the job a request would print, saves it beside a text report in
 * a folder and fills a problem_report with both paths, a mail subject and a body. request_of turns
 * a job_fixture into requests, write calls report_write with a verdict nobody reads, and folder
 * makes a scratch folder for each test. printed_rows decodes a saved job back into labels per row,
 * so the quantity cases are judged as a printer reads the job rather than by the bytes. The tests
 * cover the body text, the file name for each language, row limits, options, paths too long for
 * their fields and refusals.
 */
#include "engine/report.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "engine/catalog.h"
#include "engine/job.h"
#include "engine/render.h"
#include "engine/spool.h"
#include "files/file_io.h"
#include "job_fixture.h"
#include "support/scratch.h"

namespace {

const report_info info = {"Zebra ZD230 (203 dpi)", "2 x 1 in", "Price and name", "0.9.0-beta.3", "teas.csv"};

// Ten rows, with quantities the report must not apply.
const char* const ten_rows =
    "Name,Price,Qty\nA,1,0\nB,2,3\nC,3,x\nD,4,0\nE,5,1\nF,6,1\nG,7,1\nH,8,1\nI,9,1\nJ,10,1\n";

// A request for the first `rows` rows of the fixture (every row for -1).
job_request request_of(const job_fixture& f, uint32_t language, int32_t rows = -1, const job_options* options = nullptr)
{
    // A negative count becomes the table's row count, so request_of(f, lang) asks for all ten rows
    // of ten_rows and request_of(f, lang, 3) for the first three.
    return {language, &f.model, &f.table, "teas.csv", 0, rows < 0 ? f.table.rows : rows, options, 0};
}

// Writes the report of the request; its result.
engine_error write(problem_report* report, const std::string& dir, const report_info& about, const job_request& request)
{
    // The verdict is thrown away; Refusals calls report_write itself where the verdict matters.
    job_verdict verdict;
    return report_write(report, dir.c_str(), &about, &request, &verdict);
}

std::string folder(const std::string& name)
{
    const std::string path = scratch_path(name);
    // The bytes go in as a u8string so the filesystem takes them as UTF-8 and not in the narrow
    // encoding; the names passed in hold non-ASCII bytes.
    std::filesystem::create_directories(std::filesystem::path(std::u8string(path.begin(), path.end())));
    return path;
}

// How many labels of each row of the fixture a job prints, as a printer reads it: the decoders'
// labels matched with the rows' previews (Brother QL and DYMO pages, dot for dot) or, for ZPL,
// each label format's quantity and its first text.
std::vector<int32_t> printed_rows(const job_fixture& f, int32_t rows, uint32_t language, const std::string& job)
{
    std::vector<picture> labels;
    std::vector<int32_t> counts((size_t)rows, 0);
    const int32_t width = label_width_dots(&f.model);
    // A format is matched to a row by its first field equalling the row's first cell, so this
    // relies on the fixture's first column holding a different value in each row.
    if (language == PRINTER_LANG_ZPL) {
        std::vector<zpl_format> formats;
        EXPECT_EQ(zpl_decode(job, &formats), "");
        for (const zpl_format& format : formats)
            for (int32_t row = 0; row < rows; row++)
                if (!format.fields.empty() && format.fields[0].data == csv_cell(&f.table, row, 0))
                    counts[(size_t)row] += format.quantity;
        return counts;
    }
    if (language == PRINTER_LANG_BROTHER_QL) {
        std::vector<brother_page> pages;
        EXPECT_EQ(brother_decode(job, width, &pages), "");
        for (const brother_page& page : pages) labels.push_back(page.dots);
    } else {
        std::vector<dymo_label> printed;
        EXPECT_EQ(dymo_decode(job, width, &printed), "");
        for (const dymo_label& label : printed) labels.push_back(label.dots);
    }
    // next walks the decoded labels in order, and each row takes the run of labels equal to its
    // preview. For counts {2, 0, 4, 1}, A takes labels 0 and 1, B's preview fails on label 2 and
    // gets 0, and C takes labels 2 to 5.
    size_t next = 0;
    for (int32_t row = 0; row < rows; row++)
        for (const picture label = f.preview(row); next < labels.size() && picture_difference(labels[next], label).empty();
             next++)
            counts[(size_t)row]++;
    // A label left over matched no row's preview in order, so the job holds a label out of place
    // or one that is no row's.
    EXPECT_EQ(next, labels.size()) << "labels that are no row's";
    return counts;
}

}  // namespace

TEST(Report, WritesTheJobAndTheReport)
{
    job_fixture f(ten_rows, 50.8f, 25.4f, 203, "price");
    const std::string dir = folder("report \xC3\xA9");
    problem_report report;
    // No options, so the Qty column is ignored and three rows give "Labels: 3".
    ASSERT_EQ(write(&report, dir, info, request_of(f, PRINTER_LANG_TSPL, 3)), ERR_OK);
    EXPECT_EQ(std::string(report.job_path), dir + FILE_SEPARATOR "tagmoor-job.tspl");
    EXPECT_EQ(std::string(report.report_path), dir + FILE_SEPARATOR "tagmoor-report.txt");
    EXPECT_STREQ(report.subject, "Tagmoor 0.9.0-beta.3: a label came out wrong (Zebra ZD230 (203 dpi))");
    const std::string body = "Tagmoor 0.9.0-beta.3 - a label came out wrong\n\n"
                             "Printer:  Zebra ZD230 (203 dpi)\nStock:    2 x 1 in\nTemplate: Price and name\n"
                             "Labels:   3\nFile:     teas.csv\n\n"
                             "The printer job this window would have sent is in the file below. Attach it to\n"
                             "this message:\n" + dir + FILE_SEPARATOR "tagmoor-job.tspl\n\n"
                             "Nothing has been sent anywhere yet. This text is in your own mail client and\n"
                             "leaves the machine when you press Send.\n";
    EXPECT_EQ(std::string(report.body), body);
    std::string text, job;
    ASSERT_TRUE(scratch_read(report.report_path, &text));
    EXPECT_EQ(text, body);
    // Every row once, quantities aside.
    ASSERT_TRUE(scratch_read(report.job_path, &job));
    // Byte for byte the job the fixture builds for three rows with no options.
    EXPECT_EQ(job, f.build(PRINTER_LANG_TSPL, nullptr, 0, 3));
}

TEST(Report, RowsAndFileNames)
{
    job_fixture f(ten_rows, 50.8f, 25.4f, 203, "name");
    const std::string dir = folder("rows");
    const struct {
        int32_t limit;
        const char* file;
        int labels;
        const char* shown;
    } cases[] = {{10, nullptr, 10, "(none)"}, {10, "", 10, "(none)"}, {11, "a.csv", 10, "a.csv"}, {3, "c", 3, "c"}};
    for (const auto& c : cases) {
        report_info named = info;
        named.file_name = c.file;
        problem_report report;
        ASSERT_EQ(write(&report, dir, named, request_of(f, PRINTER_LANG_ZPL, c.limit)), ERR_OK);
        const std::string body = report.body;
        EXPECT_NE(body.find("Labels:   " + std::to_string(c.labels) + "\nFile:     " + c.shown + "\n"), std::string::npos)
            << c.limit;
        std::string job;
        ASSERT_TRUE(scratch_read(report.job_path, &job));
        int formats = 0;
        // Each row without options is one label format, so the count of "^XA" starts equals the
        // label count.
        for (size_t at = 0; (at = job.find("^XA", at)) != std::string::npos; at++) formats++;
        EXPECT_EQ(formats, c.labels);
    }
    const char* const extensions[] = {"zpl", "tspl", "bin", "dymo"};
    // Language values 0 to 3 index extensions, so the test depends on the constants being numbered
    // in that order.
    for (uint32_t language = 0; language < 4; language++) {
        problem_report report;
        ASSERT_EQ(write(&report, dir, info, request_of(f, language, 1)), ERR_OK);
        EXPECT_EQ(std::string(report.job_path), dir + FILE_SEPARATOR "tagmoor-job." + extensions[language]);
        std::string job;
        ASSERT_TRUE(scratch_read(report.job_path, &job));
        EXPECT_EQ(job, f.build(language, nullptr, 0, 1));
    }
}

// The report's job is the one the options print: as a printer reads it, each printing row's label
// as many times as its quantity says, and its body counts those labels, not the rows.
TEST(Report, CarriesTheJobOfTheOptions)
{
    // B's quantity 0 leaves it out without refusing the job, and D's empty quantity counts as one
    // label, as the cases below expect.
    job_fixture f("Name,Price,Qty\nA,1,2\nB,2,0\nC,3,4\nD,4,\n", 50.8f, 25.4f, 300, "price");
    const std::string dir = folder("options");
    const job_options by_qty = {0, "Qty", 0, 0, 0, 0, false, 0}, three_each = {3, nullptr, 0, 0, 0, 0, false, 0};
    const struct {
        const job_options* options;
        int32_t rows;
        std::vector<int32_t> labels;  // of each row
    } cases[] = {{&by_qty, 4, {2, 0, 4, 1}}, {&by_qty, 3, {2, 0, 4}}, {&three_each, 4, {3, 3, 3, 3}},
                 {&three_each, 1, {3}}, {nullptr, 4, {1, 1, 1, 1}}};
    // TSPL is left out because printed_rows decodes only these three languages.
    for (uint32_t language : {PRINTER_LANG_ZPL, PRINTER_LANG_BROTHER_QL, PRINTER_LANG_DYMO}) {
        for (const auto& c : cases) {
            int32_t total = 0;
            for (int32_t n : c.labels) total += n;
            SCOPED_TRACE(testing::Message() << "language " << language << ", labels " << total);
            problem_report report;
            ASSERT_EQ(write(&report, dir, info, request_of(f, language, c.rows, c.options)), ERR_OK);
            // The body counts labels, not rows: by_qty over four rows gives 2 + 0 + 4 + 1 = 7.
            EXPECT_NE(std::string(report.body).find("Labels:   " + std::to_string(total) + "\n"), std::string::npos);
            std::string job;
            ASSERT_TRUE(scratch_read(report.job_path, &job));
            EXPECT_EQ(printed_rows(f, c.rows, language, job), c.labels);
        }
    }
}

// A path cut to its field would name another file: nothing is written then.
TEST(Report, PathsThatDoNotFit)
{
    job_fixture f(ten_rows, 50.8f, 25.4f, 203, "name");
    const std::string base = folder("long");
    problem_report report;
    // dir.size() is base.size() + length. The first length gives 1004 bytes, and 1004 + 19 = 1023
    // fits, so the write fails only on the missing folder with ERR_IO. The second gives 1005 + 19
    // = 1024, which does not fit, and neither does 2000, so both give ERR_RANGE.
    for (size_t length : {1024 - 20 - base.size(), 1024 - 19 - base.size(), 2000 - base.size()}) {
        const std::string dir = base + "/" + std::string(length - 1, 'd');
        engine_error error = write(&report, dir, info, request_of(f, PRINTER_LANG_ZPL));
        // "/tagmoor-report.txt" is the longer name: 19 bytes and the terminator.
        EXPECT_EQ(error, dir.size() + 19 < 1024 ? ERR_IO : ERR_RANGE) << dir.size();
        if (error == ERR_RANGE) {
            EXPECT_STREQ(report.job_path, "");
            EXPECT_STREQ(report.report_path, "");
        }
    }
    // The base stays empty: neither the long paths that were refused nor the failed writes made a
    // file or folder.
    EXPECT_TRUE(std::filesystem::is_empty(std::filesystem::path(std::u8string(base.begin(), base.end()))));
}

TEST(Report, Refusals)
{
    job_fixture f(ten_rows, 50.8f, 25.4f, 203, "name");
    problem_report report;
    job_verdict verdict;
    const std::string dir = folder("refusals");
    const job_request request = request_of(f, PRINTER_LANG_ZPL);
    // Each null pointer, and an empty folder, is refused with ERR_INVALID before anything is
    // written.
    EXPECT_EQ(report_write(nullptr, dir.c_str(), &info, &request, &verdict), ERR_INVALID);
    EXPECT_EQ(report_write(&report, nullptr, &info, &request, &verdict), ERR_INVALID);
    EXPECT_EQ(report_write(&report, "", &info, &request, &verdict), ERR_INVALID);
    EXPECT_EQ(report_write(&report, dir.c_str(), nullptr, &request, &verdict), ERR_INVALID);
    EXPECT_EQ(report_write(&report, dir.c_str(), &info, nullptr, &verdict), ERR_INVALID);
    EXPECT_EQ(report_write(&report, dir.c_str(), &info, &request, nullptr), ERR_INVALID);
    job_request unknown = request;
    // One past the four languages that RowsAndFileNames uses.
    unknown.language = 4;
    EXPECT_EQ(report_write(&report, dir.c_str(), &info, &unknown, &verdict), ERR_INVALID);
    // report_write does not make a missing folder: the write fails with ERR_IO.
    EXPECT_EQ(write(&report, dir + "/missing", info, request), ERR_IO);
    // A job its verdict refuses is not reported: nothing is written.
    const std::string refused = folder("refused");
    const job_options by_qty = {0, "Qty", 0, 0, 0, 0, false, 0};
    const job_request bad_quantity = request_of(f, PRINTER_LANG_ZPL, -1, &by_qty);
    // With quantities taken from Qty, ten_rows' third row (index 2) holds "x". The verdict stops
    // the job and ERR_RANGE comes back before any file is made.
    EXPECT_EQ(report_write(&report, refused.c_str(), &info, &bad_quantity, &verdict), ERR_RANGE);
    EXPECT_EQ(verdict.stop, VERDICT_ROWS);
    EXPECT_EQ(verdict.row, 2) << "row 2's quantity is x";
    EXPECT_TRUE(std::filesystem::is_empty(std::filesystem::path(std::u8string(refused.begin(), refused.end()))));
}
