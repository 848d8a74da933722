#include "engine/verdict.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/brother_ql.h"
#include "engine/catalog.h"
#include "job_fixture.h"

namespace {

// A finding as the verdict's listener hears it.
struct finding {
    int32_t row;
    uint32_t stop;
    bool fault;
    std::string why;
    bool operator==(const finding&) const = default;
};

void heard(void* user, int32_t row, uint32_t stop, bool fault, const char* why)
{
    static_cast<std::vector<finding>*>(user)->push_back({row, stop, fault, why});
}

// The verdict on a job of the fixture's rows, with every finding in the order heard.
struct decided {
    job_verdict verdict;
    std::vector<finding> findings;
};

decided decide(const job_fixture& f, const job_options* options, int32_t first = 0, int32_t count = -1,
               uint32_t language = PRINTER_LANG_ZPL)
{
    decided d;
    const job_request request = {language, &f.model, &f.table, "t.csv", first, count < 0 ? f.table.rows : count,
                                 options, 0};
    verdict_decide(&request, &d.verdict, heard, &d.findings);
    return d;
}

// A sheet of the given quantity cells under Name,Qty, one row each.
std::string quantities(std::initializer_list<const char*> cells)
{
    std::string text = "Name,Qty\n";
    for (const char* cell : cells) text += std::string("Tea,\"") + cell + "\"\n";
    return text;
}

const job_options by_qty = {0, "Qty", 0, 0, 0, 0};

}  // namespace

// A template role that no header names would print its placeholder on every label; a quantity
// column the table lacks would print no row as asked; a run past the last row prints nothing
// asked for. Each stops the job before any row is looked at.
TEST(Verdict, WholeJobRefusalsComeBeforeTheRows)
{
    const struct {
        const char* csv;
        const char* layout;
        const job_options* options;
        int32_t first, count;
        uint32_t stop;
        const char* why;
    } cases[] = {
        {"Product,Cost\nTea,4.50\n", "price", nullptr, 0, 1, VERDICT_COLUMNS,
         "no column of t.csv holds the price; its headers are \"Product\", \"Cost\""},
        {"Name;Preis;EAN\nTea;4;1\n", "price", nullptr, 0, 1, VERDICT_COLUMNS,
         "no column of t.csv holds the price; its headers are \"Name\", \"Preis\", \"EAN\""},
        {"Item,Cost\nTea,4.50\n", "barcode", nullptr, 0, 1, VERDICT_COLUMNS,
         "no column of t.csv holds the barcode; its headers are \"Item\", \"Cost\""},
        {"Name,Price\nTea,4.50\n", "price", &by_qty, 0, 1, VERDICT_QUANTITY_COLUMN, "no column is named \"Qty\""},
        {"Name,Price\nTea,4.50\n", "price", nullptr, 1, 1, VERDICT_RUN, "row 1 is outside the 1 data row"},
        {"Name,Price\n", "price", nullptr, 0, 1, VERDICT_RUN, "row 0 is outside the 0 data rows"},
        {"Name;Preis;EAN\nTea;4;1\n", "barcode", nullptr, 0, 1, VERDICT_PRINTS, ""},
        // Blanks around a header are no part of it.
        {"Name ,Price ,Barcode\nTea,4.50,1\n", "plain", nullptr, 0, 1, VERDICT_PRINTS, ""},
        {"Name, Price, Qty\nTea, 4.50, 2\n", "price", &by_qty, 0, 1, VERDICT_PRINTS, ""},
        {"Name,Price,qty\nTea,4.50,2\n", "price", &by_qty, 0, 1, VERDICT_PRINTS, ""},
        {"Name,Price\nTea,4.50\n", "name", nullptr, 0, 1, VERDICT_PRINTS, ""},
        // At the last row the run is inside the table.
        {"Name,Price\nTea,4.50\nCake,2\n", "price", nullptr, 1, 5, VERDICT_PRINTS, ""},
    };
    for (const auto& c : cases) {
        job_fixture f(c.csv, 50.8f, 25.4f, 203, c.layout);
        const decided d = decide(f, c.options, c.first, c.count);
        EXPECT_EQ(d.verdict.stop, c.stop) << c.csv;
        EXPECT_STREQ(d.verdict.why, c.why) << c.csv;
        EXPECT_EQ(d.verdict.row, -1);
        const bool stopped = c.stop != VERDICT_PRINTS;
        EXPECT_EQ(d.verdict.rows_walked, !stopped) << c.csv;
        EXPECT_EQ(d.findings.size(), stopped ? 1u : 0u) << c.csv;
    }
    // Some 200 bytes of headers are shown, then the rest is left to an ellipsis.
    std::string header;
    for (int i = 0; i < 40; i++) header += (i ? ",Column" : "Column") + std::to_string(i);
    job_fixture wide(header + "\nx\n", 50.8f, 25.4f, 203, "name");
    job_verdict v;
    const job_request unnamed = {PRINTER_LANG_ZPL, &wide.model, &wide.table, nullptr, 0, 1, nullptr, 0};
    verdict_decide(&unnamed, &v, nullptr, nullptr);
    const std::string text = v.why;
    EXPECT_EQ(text.rfind("no column of the table holds the name; its headers are \"Column0\", \"Column1\", ", 0), 0u);
    EXPECT_EQ(text.substr(text.size() - 5), ", ...");
    EXPECT_GE(text.size(), 200u);
    EXPECT_LT(text.size(), 300u);
    EXPECT_STREQ(v.role, "name");
}

// Every row's faults are heard, a bad quantity as well as a label that cannot be laid out, each
// with its row; a row at fault for both is one row that cannot print.
TEST(Verdict, EveryRowsFaultsAreHeardAndTheFirstIsTheVerdicts)
{
    job_fixture f("Name,Price,Qty\nCaf\xC3\xA9,1.00,x\nTea,2.00,1\nCake,3.00,2.5\nPie,4.00,0\n", 50.8f, 25.4f, 203,
                  "price");
    const decided d = decide(f, &by_qty);
    const std::vector<finding> expected = {
        {0, VERDICT_ROWS, true, "the quantity \"x\" in column Qty is not a number"},
        {0, VERDICT_ROWS, true, "the label font has no \"\xC3\xA9\" in column Name"},
        {2, VERDICT_ROWS, true, "the quantity \"2.5\" in column Qty is not a whole number"},
    };
    EXPECT_EQ(d.findings, expected);
    EXPECT_EQ(d.verdict.stop, VERDICT_ROWS);
    EXPECT_EQ(d.verdict.row, 0);
    EXPECT_STREQ(d.verdict.why, "the quantity \"x\" in column Qty is not a number");
    EXPECT_EQ(d.verdict.failing_rows, 2);
    EXPECT_EQ(d.verdict.quantity_rows, 2);
    EXPECT_EQ(d.verdict.printing_rows, 3);  // the row of quantity 0 prints nothing and is not looked at
    EXPECT_EQ(d.verdict.count.skipped, 1);
    EXPECT_EQ(d.verdict.count.labels, 1);
}

// The limits of one row and of one job, on both sides, with or without a quantity column; a job
// past the limit is counted whole, however large.
TEST(Verdict, LimitsOfOneLabelAndOfOneJob)
{
    const struct {
        std::string csv;
        job_options options;
        uint32_t stop;
        int64_t labels;
        const char* why;
    } cases[] = {
        {quantities({"500", "500", "500", "500", "500", "500", "500", "500", "500", "500"}), by_qty, VERDICT_PRINTS,
         5000, ""},
        {quantities({"500", "500", "500", "500", "500", "500", "500", "500", "500", "500", "1"}), by_qty,
         VERDICT_LIMIT, 5001, "this job would print 5001 labels; 5000 is the limit - split it with --rows FIRST:COUNT"},
        {quantities({"500"}), by_qty, VERDICT_PRINTS, 500, ""},
        {quantities({"501"}), by_qty, VERDICT_ROWS, 0, "the quantity \"501\" in column Qty is more than 500 of one label"},
        {quantities({"99999999999999999999"}), by_qty, VERDICT_ROWS, 0,
         "the quantity \"99999999999999999999\" in column Qty is more than 500 of one label"},
        {quantities({"1", "1"}), {500, nullptr, 0, 0, 0, 0}, VERDICT_PRINTS, 1000, ""},
        {quantities({"1"}), {501, nullptr, 0, 0, 0, 0}, VERDICT_COPIES, 0, "501 copies is more than 500 of one label"},
        // Copies do not count where a quantity column does.
        {quantities({"2"}), {501, "Qty", 0, 0, 0, 0}, VERDICT_PRINTS, 2, ""},
        {quantities({"1", "1", "1", "1", "1", "1", "1", "1", "1", "1", "1"}), {500, nullptr, 0, 0, 0, 0},
         VERDICT_LIMIT, 5500, "this job would print 5500 labels; 5000 is the limit - split it with --rows FIRST:COUNT"},
    };
    for (const auto& c : cases) {
        job_fixture f(c.csv, 50.8f, 25.4f, 203, "name");
        const decided d = decide(f, &c.options);
        EXPECT_EQ(d.verdict.stop, c.stop) << c.csv;
        EXPECT_EQ(d.verdict.count.labels, c.labels) << c.csv;
        EXPECT_STREQ(d.verdict.why, c.why) << c.csv;
    }
    // Without a quantity column the job's limit still holds: 5001 rows of one label each.
    std::string rows = "Name\n";
    for (int i = 0; i < 5001; i++) rows += "Tea\n";
    job_fixture many(rows, 50.8f, 25.4f, 203, "name");
    EXPECT_EQ(decide(many, nullptr, 0, 5000).verdict.stop, VERDICT_PRINTS);
    EXPECT_EQ(decide(many, nullptr).verdict.stop, VERDICT_LIMIT);
}

// A total past 2^32 is counted in full, not wrapped. The copy count needs no quantity cells, so
// the table's millions of rows can all hold one name, on a label of nothing to lay out.
TEST(Verdict, AHugeTotalIsCountedWhole)
{
    char name[] = "Name", tea[] = "Tea";
    char* header[] = {name};
    std::vector<char*> cells(8600000, tea);
    csv_table huge = {1, (int32_t)cells.size(), header, cells.data(), nullptr, nullptr, 0, ',', false};
    label_model bare;
    label_model_init(&bare, "bare", 50.8f, 25.4f, 203);
    const job_options copies = {500, nullptr, 0, 0, 0, 0};
    const job_request request = {PRINTER_LANG_ZPL, &bare, &huge, "t.csv", 0, huge.rows, &copies, 0};
    job_verdict v;
    verdict_decide(&request, &v, nullptr, nullptr);
    EXPECT_EQ(v.stop, VERDICT_LIMIT);
    EXPECT_STREQ(v.why, "this job would print 4300000000 labels; 5000 is the limit - split it with --rows FIRST:COUNT");
}

// A job without a label is refused, whatever left its rows out, rather than written as nothing.
TEST(Verdict, AJobWithoutLabelsIsRefused)
{
    const struct {
        std::string csv;
        int32_t first, count;
        const char* why;
    } cases[] = {
        {quantities({"0", "0"}), 0, 2, "there is nothing to print: every row is skipped (2 of quantity 0)"},
        {"Name,Qty\n,\nTea,0\n", 0, 2, "there is nothing to print: every row is skipped (1 of quantity 0, 1 with every cell empty)"},
        {quantities({"1"}), 0, 0, "there is nothing to print: the run holds no rows"},
        {"Name,Qty\n", 0, 0, "there is nothing to print: the sheet has no data rows"},
    };
    for (const auto& c : cases) {
        job_fixture f(c.csv, 50.8f, 25.4f, 203, "name");
        const decided d = decide(f, &by_qty, c.first, c.count);
        EXPECT_EQ(d.verdict.stop, VERDICT_NOTHING) << c.csv;
        EXPECT_STREQ(d.verdict.why, c.why) << c.csv;
    }
    // One label is enough.
    job_fixture one(quantities({"0", "1"}), 50.8f, 25.4f, 203, "name");
    EXPECT_EQ(decide(one, &by_qty).verdict.stop, VERDICT_PRINTS);
}

// What the printer's language refuses stops the job as a whole, but the rows are still looked at
// so that all that stands in the way is heard; whether the longest Brother QL line would take the
// label is told.
TEST(Verdict, ThePrintersRefusalAndTheRowsAreBothHeard)
{
    job_fixture f("Name,Price\nCaf\xC3\xA9,1\nTea,2\n", 63.5f, 38.1f, 300, "price");
    const job_options media = {0, nullptr, 62, 0, 90, 0};
    const decided d = decide(f, &media, 0, -1, PRINTER_LANG_BROTHER_QL);
    EXPECT_EQ(d.verdict.stop, VERDICT_PRINTER);
    EXPECT_TRUE(d.verdict.rows_walked);
    EXPECT_EQ(d.verdict.failing_rows, 1);
    ASSERT_EQ(d.findings.size(), 2u);
    EXPECT_EQ(d.findings[0].row, -1);
    EXPECT_EQ(d.findings[0].stop, VERDICT_PRINTER);
    EXPECT_STREQ(d.verdict.why, d.findings[0].why.c_str());
    EXPECT_EQ(d.findings[1].row, 0);
    // 750 dots take a 162-byte line but not a 90-byte one.
    EXPECT_FALSE(d.verdict.wider_line_takes) << "62 mm media is narrower than the label";
    const decided line = decide(f, nullptr, 0, -1, PRINTER_LANG_BROTHER_QL);
    EXPECT_EQ(line.verdict.stop, VERDICT_PRINTER);
    EXPECT_TRUE(line.verdict.wider_line_takes);
}

// Rows hold their own verdicts: skipped for an empty row or a quantity of 0, printed with its
// labels, or refused; a blank quantity prints once. Notes say what a printed row loses.
TEST(Verdict, EachRowsVerdict)
{
    job_fixture f("Name,Qty\nTea,2\n,\nCake,0\nPie,\nCaf\xC3\xA9,1\n"
                  "Blue Flower Earl Grey Second Flush Darjeeling Long Leaf,1\n",
                  12.7f, 50.8f, 203, "name");
    const job_request request = {PRINTER_LANG_ZPL, &f.model, &f.table, "t.csv", 0, f.table.rows, &by_qty, 0};
    const struct {
        uint32_t state;
        int32_t labels;
        bool blank;
    } rows[] = {{ROW_PRINTS, 2, false}, {ROW_EMPTY, 0, false}, {ROW_ZERO, 0, false},
                {ROW_PRINTS, 1, true},  {ROW_FAILS, 1, false}, {ROW_PRINTS, 1, false}};
    for (int32_t row = 0; row < f.table.rows; row++) {
        row_verdict rv;
        verdict_row(&request, row, &rv);
        EXPECT_EQ(rv.state, rows[row].state) << row;
        EXPECT_EQ(rv.labels, rows[row].labels) << row;
        EXPECT_EQ(rv.blank_quantity, rows[row].blank) << row;
        EXPECT_EQ(rv.why[0] != 0, rv.state == ROW_FAILS) << row;
    }
    row_verdict cut;
    verdict_row(&request, 5, &cut);
    EXPECT_EQ(std::string(cut.note).rfind("the name in column Name is cut after ", 0), 0u) << cut.note;
}
