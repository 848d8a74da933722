#include "engine/verdict.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/barcode.h"
#include "engine/brother_ql.h"
#include "engine/catalog.h"
#include "job_fixture.h"
#include "support/words_shown.h"

namespace {

// A finding as the verdict's listener hears it, its words as a line shows them.
struct finding {
    int32_t row;
    uint32_t stop;
    bool fault;
    std::string why;
    bool operator==(const finding&) const = default;
};

void heard(void* user, int32_t row, uint32_t stop, bool fault, const char* why)
{
    static_cast<std::vector<finding>*>(user)->push_back({row, stop, fault, words_shown(why)});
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

const job_options by_qty = {0, "Qty", 0, 0, 0, 0, false, 0};
const job_options by_hidden_qty = {0, "Qty\xC2\xA0", 0, 0, 0, 0, false, 0};

// What the refusal of a sheet without the role's column says after its headers: the names the
// template takes, as the README's table lists them.
std::string takes(const std::string& role)
{
    const std::string names =
        role == "price" ? "Price, Retail, Amount, Unit price, Sell price, MSRP, \xE4\xBB\xB7\xE6\xA0\xBC, \xE5\x94\xAE\xE4\xBB\xB7, "
                          "\xE5\x8D\x95\xE4\xBB\xB7, \xE4\xBB\xB7\xE9\x92\xB1, \xE9\x9B\xB6\xE5\x94\xAE\xE4\xBB\xB7, \xE5\xAE\x9A\xE4\xBB\xB7 or "
                          "\xE9\x87\x91\xE9\xA2\x9D"
                        : "Barcode, EAN, UPC, SKU, Code, GTIN, ISBN, \xE6\x9D\xA1\xE7\xA0\x81, \xE6\x9D\xA1\xE5\xBD\xA2\xE7\xA0\x81, "
                          "\xE6\x9D\xA1\xE5\x9E\x8B\xE7\xA0\x81, \xE7\xBC\x96\xE7\xA0\x81, \xE5\x95\x86\xE5\x93\x81\xE7\xBC\x96\xE7\xA0\x81 or "
                          "\xE8\xB4\xA7\xE5\x8F\xB7";
    return "; the template looks for a header named " + names + ": rename the sheet's " + role +
           " column to one of them and it prints";
}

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
        std::string why;
    } cases[] = {
        {"Product,Cost\nTea,4.50\n", "price", nullptr, 0, 1, VERDICT_COLUMNS,
         "no column of t.csv holds the price; its headers are \"Product\", \"Cost\"" + takes("price")},
        {"Name;Preis;EAN\nTea;4;1\n", "price", nullptr, 0, 1, VERDICT_COLUMNS,
         "no column of t.csv holds the price; its headers are \"Name\", \"Preis\", \"EAN\"" + takes("price")},
        {"Item,Cost\nTea,4.50\n", "barcode", nullptr, 0, 1, VERDICT_COLUMNS,
         "no column of t.csv holds the barcode; its headers are \"Item\", \"Cost\"" + takes("barcode")},
        // The headers shown that hide a character say so, at the line's end; an ASCII blank shows.
        {"Name,Price\xC2\xA0,\xEF\xBB\xBF" "Barcode, EAN \nTea,4.50,1,2\n", "price", nullptr, 0, 1, VERDICT_COLUMNS,
         "no column of t.csv holds the price; its headers are \"Name\", \"Price\xC2\xA0\", \"\xEF\xBB\xBF" "Barcode\", "
         "\" EAN \"" + takes("price") + "; \"Price\xC2\xA0\" ends with a no-break space (U+00A0); \"\xEF\xBB\xBF" "Barcode\" "
         "starts with a zero-width no-break space (U+FEFF)"},
        // A quantity column's name the sheet lacks is said with the sheet's own headers.
        {"Name,Price\nTea,4.50\n", "price", &by_qty, 0, 1, VERDICT_QUANTITY_COLUMN,
         "no column is named \"Qty\"; its headers are \"Name\", \"Price\""},
        {"Name,Price,Qty\nTea,4.50,1\n", "price", &by_hidden_qty, 0, 1, VERDICT_QUANTITY_COLUMN,
         "no column is named \"Qty\xC2\xA0\"; its headers are \"Name\", \"Price\", \"Qty\"; the name ends with a no-break "
         "space (U+00A0)"},
        {"Name,Price,Qty\xC2\xA0\nTea,4.50,1\n", "price", &by_qty, 0, 1, VERDICT_QUANTITY_COLUMN,
         "no column is named \"Qty\"; its headers are \"Name\", \"Price\", \"Qty\xC2\xA0\"; \"Qty\xC2\xA0\" ends with a "
         "no-break space (U+00A0)"},
        {"Name,Price\nTea,4.50\n", "price", nullptr, 1, 1, VERDICT_RUN, "row 1 is outside the 1 data row"},
        {"Name,Price\n", "price", nullptr, 0, 1, VERDICT_RUN, "row 0 is outside the 0 data rows"},
        // The row first, then the rows there are.
        {"Name,Price\nTea,4.50\nCake,2\n", "price", nullptr, 40, 1, VERDICT_RUN, "row 40 is outside the 2 data rows"},
        {"Name,Price\nTea,4.50\n", "price", nullptr, 2, 1, VERDICT_RUN, "row 2 is outside the 1 data row"},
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
        EXPECT_EQ(words_shown(d.verdict.why), c.why) << c.csv;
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
    const std::string text = words_shown(v.why);
    EXPECT_EQ(text.rfind("no column of the table holds the name; its headers are \"Column0\", \"Column1\", ", 0), 0u);
    const size_t shown = text.find(", ...; the template looks for a header named Name, ");
    ASSERT_NE(shown, std::string::npos) << text;
    EXPECT_GE(shown, 200u);
    EXPECT_LT(shown, 300u);
    EXPECT_STREQ(v.role, "name");
}

// A header is quoted by its first 40 bytes and a quantity column's name by its first 60, cut at
// a whole character and marked: a two- or a three-byte character that ends at the limit is kept,
// one across it or after it is not.
TEST(Verdict, HeadersAndNamesAreQuotedCutAtAWholeCharacter)
{
    const std::string e = "\xC3\xA9", euro = "\xE2\x82\xAC", cut = "\xE2\x80\xA6";
    const std::string headers[] = {std::string(38, 'P') + e, std::string(39, 'P') + e, std::string(40, 'P') + e,
                                   std::string(37, 'P') + euro, std::string(38, 'P') + euro + "x"};
    const std::string quoted = "\"Name\", \"" + headers[0] + "\", \"" + std::string(39, 'P') + cut + "\", \"" +
                               std::string(40, 'P') + cut + "\", \"" + headers[3] + "\", \"" + std::string(38, 'P') +
                               cut + "\"";
    std::string csv = "Name";
    for (const auto& h : headers) csv += "," + h;
    job_fixture f(csv + "\nx,x,x,x,x,x\n", 50.8f, 25.4f, 203, "price");
    const decided d = decide(f, nullptr);
    EXPECT_EQ(words_shown(d.verdict.why), "no column of t.csv holds the price; its headers are " + quoted + takes("price"));

    const struct {
        std::string name, shown;
    } names[] = {
        {std::string(58, 'Q') + e, std::string(58, 'Q') + e},
        {std::string(59, 'Q') + e, std::string(59, 'Q') + cut},
        {std::string(57, 'Q') + euro + "x", std::string(57, 'Q') + euro + cut},
        {std::string(58, 'Q') + euro, std::string(58, 'Q') + cut},
    };
    for (const auto& n : names) {
        const job_options by_name = {0, n.name.c_str(), 0, 0, 0, 0, false, 0};
        job_fixture sheet("Name,Price\nTea,4.50\n", 50.8f, 25.4f, 203, "price");
        EXPECT_EQ(words_shown(decide(sheet, &by_name).verdict.why),
                  "no column is named \"" + n.shown + "\"; its headers are \"Name\", \"Price\"");
    }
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
    EXPECT_EQ(words_shown(d.verdict.why), "the quantity \"x\" in column Qty is not a number");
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
        {quantities({"1", "1"}), {500, nullptr, 0, 0, 0, 0, false, 0}, VERDICT_PRINTS, 1000, ""},
        {quantities({"1"}), {501, nullptr, 0, 0, 0, 0, false, 0}, VERDICT_COPIES, 0, "501 copies is more than 500 of one label"},
        // Copies do not count where a quantity column does.
        {quantities({"2"}), {501, "Qty", 0, 0, 0, 0, false, 0}, VERDICT_PRINTS, 2, ""},
        {quantities({"1", "1", "1", "1", "1", "1", "1", "1", "1", "1", "1"}), {500, nullptr, 0, 0, 0, 0, false, 0},
         VERDICT_LIMIT, 5500, "this job would print 5500 labels; 5000 is the limit - split it with --rows FIRST:COUNT"},
    };
    for (const auto& c : cases) {
        job_fixture f(c.csv, 50.8f, 25.4f, 203, "name");
        const decided d = decide(f, &c.options);
        EXPECT_EQ(d.verdict.stop, c.stop) << c.csv;
        EXPECT_EQ(d.verdict.count.labels, c.labels) << c.csv;
        EXPECT_EQ(words_shown(d.verdict.why), c.why) << c.csv;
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
    const job_options copies = {500, nullptr, 0, 0, 0, 0, false, 0};
    const job_request request = {PRINTER_LANG_ZPL, &bare, &huge, "t.csv", 0, huge.rows, &copies, 0};
    job_verdict v;
    verdict_decide(&request, &v, nullptr, nullptr);
    EXPECT_EQ(v.stop, VERDICT_LIMIT);
    EXPECT_EQ(words_shown(v.why), "this job would print 4300000000 labels; 5000 is the limit - split it with --rows FIRST:COUNT");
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
        EXPECT_EQ(words_shown(d.verdict.why), c.why) << c.csv;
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
    const job_options media = {0, nullptr, 62, 0, 90, 0, false, 0};
    const decided d = decide(f, &media, 0, -1, PRINTER_LANG_BROTHER_QL);
    EXPECT_EQ(d.verdict.stop, VERDICT_PRINTER);
    EXPECT_TRUE(d.verdict.rows_walked);
    EXPECT_EQ(d.verdict.failing_rows, 1);
    ASSERT_EQ(d.findings.size(), 2u);
    EXPECT_EQ(d.findings[0].row, -1);
    EXPECT_EQ(d.findings[0].stop, VERDICT_PRINTER);
    EXPECT_EQ(words_shown(d.verdict.why), d.findings[0].why.c_str());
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
    EXPECT_EQ(words_shown(cut.note).rfind("the name in column Name is cut after ", 0), 0u) << cut.note;
}

// A row with more cells than the header has its cells under the wrong headers: it cannot print,
// and that is all that is said of it, whatever its shifted cells would make of its emptiness, its
// quantity or its layout. Empty cells past the header are no fault.
TEST(Verdict, ARowLongerThanTheHeaderIsJudgedFirst)
{
    const std::string comma = "it has 4 cells where the header has 3; a cell holding a comma must be quoted";
    const struct {
        const char* csv;
        const job_options* options;
        uint32_t state;
        std::string why;
    } cases[] = {
        {"Name,Price,Qty\nTea,4,00,3\n", &by_qty, ROW_FAILS, comma + ", as \"4,00\""},  // not quantity 0
        {"Name,Price,Qty\nTea,4,00,\n", &by_qty, ROW_ZERO, ""},                       // nothing past it
        {"Name,Price,Barcode\n,,,Tea\n", nullptr, ROW_FAILS, comma},                   // not an empty row
        {"Name,Price,Barcode\n,,,\n", nullptr, ROW_EMPTY, ""},
        {"Name,Price,Qty\nTea,abc,x,9\n", &by_qty, ROW_FAILS, comma},                  // not its quantity
        {"Name,Price,Qty\nCaf\xC3\xA9,4,50,2\n", &by_qty, ROW_FAILS, comma + ", as \"4,50\""},
        {"Name,Price,Qty\nTea,4.50,2,,\n", &by_qty, ROW_PRINTS, ""},
    };
    for (const auto& c : cases) {
        job_fixture f(c.csv, 50.8f, 25.4f, 203, "price");
        const job_request request = {PRINTER_LANG_ZPL, &f.model, &f.table, "t.csv", 0, 1, c.options, 0};
        row_verdict rv;
        verdict_row(&request, 0, &rv);
        EXPECT_EQ(rv.state, c.state) << c.csv;
        EXPECT_EQ(words_shown(rv.why), c.why) << c.csv;
        EXPECT_EQ(rv.cells_shifted, c.state == ROW_FAILS) << c.csv;
        const decided d = decide(f, c.options);
        EXPECT_EQ(d.findings.size(), c.state == ROW_FAILS ? 1u : c.state == ROW_PRINTS ? 0u : 1u) << c.csv;
    }
}

// A row with two faults is named for the first, its quantity before its layout, in its own verdict
// as in the job's; both are heard.
TEST(Verdict, ARowIsNamedForItsFirstFault)
{
    job_fixture f("Name,Qty\nCaf\xC3\xA9,x\n", 50.8f, 25.4f, 203, "name");
    const job_request request = {PRINTER_LANG_ZPL, &f.model, &f.table, "t.csv", 0, 1, &by_qty, 0};
    row_verdict rv;
    verdict_row(&request, 0, &rv);
    EXPECT_EQ(words_shown(rv.why), "the quantity \"x\" in column Qty is not a number");
    EXPECT_TRUE(rv.quantity_fault);
    EXPECT_EQ(decide(f, &by_qty).findings.size(), 2u);
}

// A row is named for each of its faults, so that it is mended in one round: a character the font
// lacks in one cell hides none in another, nor an empty barcode, a wrong check digit or a price
// too wide; its quantity is named before its layout. It counts as one row that cannot print, and
// its first fault is its own and the job's.
TEST(Verdict, EveryFaultOfARowIsNamedAndTheRowCountsOnce)
{
    const std::string accent = "the label font has no \"\xC3\xA9\" in column Name";
    const struct {
        const char* csv;
        float width_mm, height_mm;
        const char* layout;
        uint32_t symbology;
        std::vector<std::string> faults;
    } cases[] = {
        {"Name,Price\nCaf\xC3\xA9,\xE2\x82\xAC" "5\nTea,1\n", 50.8f, 25.4f, "price", SYMBOLOGY_CODE128,
         {accent, "the label font has no \"\xE2\x82\xAC\" in column Price"}},
        {"Name,Barcode\nCaf\xC3\xA9,\nTea,1\n", 50.8f, 25.4f, "barcode", SYMBOLOGY_CODE128,
         {accent, "the barcode cell in column Barcode is empty"}},
        {"Name,Barcode\nCaf\xC3\xA9,4006381333932\nTea,4006381333931\n", 50.8f, 25.4f, "barcode", SYMBOLOGY_EAN13,
         {accent, "the barcode 4006381333932 in column Barcode: its check digit should be 1, not 2"}},
        {"Name,Price\nCaf\xC3\xA9,12345678.90\nTea,1\n", 12.7f, 50.8f, "price", SYMBOLOGY_CODE128,
         {accent, "the price 12345678.90 in column Price is too wide for this label"}},
        {"Name,Price,Qty\nCaf\xC3\xA9,\xE2\x82\xAC" "5,x\nTea,1,1\n", 50.8f, 25.4f, "price", SYMBOLOGY_CODE128,
         {"the quantity \"x\" in column Qty is not a number", accent,
          "the label font has no \"\xE2\x82\xAC\" in column Price"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.csv);
        job_fixture f(c.csv, c.width_mm, c.height_mm, 203, c.layout);
        for (int32_t i = 0; i < f.model.element_count; i++) f.model.elements[i].symbology = c.symbology;
        const job_options* options = strstr(c.csv, "Qty") ? &by_qty : nullptr;
        const decided d = decide(f, options);
        std::vector<finding> expected;
        for (const std::string& why : c.faults) expected.push_back({0, VERDICT_ROWS, true, why});
        EXPECT_EQ(d.findings, expected);
        EXPECT_EQ(d.verdict.failing_rows, 1);
        EXPECT_EQ(d.verdict.printing_rows, 2);
        EXPECT_EQ(words_shown(d.verdict.why), c.faults[0]);
        const job_request request = {PRINTER_LANG_ZPL, &f.model, &f.table, "t.csv", 0, 2, options, 0};
        row_verdict rv;
        verdict_row(&request, 0, &rv);
        EXPECT_EQ(words_shown(rv.why), c.faults[0]);
        EXPECT_EQ(rv.state, ROW_FAILS);
    }
}

// A label too large to draw is every row's fault as well as the printer's, named once a row.
TEST(Verdict, ALabelTooLargeToDrawIsEachRowsFault)
{
    job_fixture f("Name\nTea\nCake\n", 63.5f, 38.1f, 32767, "name");
    const decided d = decide(f, nullptr);
    EXPECT_EQ(d.verdict.stop, VERDICT_PRINTER);
    std::vector<finding> rows;
    for (const finding& heard : d.findings)
        if (heard.row >= 0) rows.push_back(heard);
    const std::string why = "the label is 81918 x 49150 dots, more than can be drawn";
    const std::vector<finding> expected = {{0, VERDICT_ROWS, true, why}, {1, VERDICT_ROWS, true, why}};
    EXPECT_EQ(rows, expected);
    EXPECT_EQ(d.verdict.failing_rows, 2);
}

// A row that leaves empty every cell the template prints is noted for each, and prints as the
// README promises a row without a cell prints: blank where the cells are, as many as it asks for.
// A row that leaves one empty is noted for that one.
TEST(Verdict, EachCellARowLeavesEmptyIsNoted)
{
    const struct {
        const char* csv;
        const char* layout;
        std::vector<std::string> notes;
    } cases[] = {
        {"Name,Price,Qty\n,,3\n", "price", {"no name in column Name", "no price in column Price"}},
        {"Name,Price,Qty\n, \t,3\n", "plain", {"no name in column Name", "no price in column Price"}},
        {"Name,Price,Qty\nTea,,3\n", "price", {"no price in column Price"}},
        {"Name,Price,Qty\n,1.00,3\n", "price", {"no name in column Name"}},
        {"Name,Price,Qty\nTea,1.00,3\n", "price", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.csv);
        job_fixture f(c.csv, 50.8f, 25.4f, 203, c.layout);
        const decided d = decide(f, &by_qty);
        std::vector<finding> expected;
        for (const std::string& what : c.notes) expected.push_back({0, VERDICT_ROWS, false, what});
        EXPECT_EQ(d.findings, expected);
        EXPECT_EQ(d.verdict.stop, VERDICT_PRINTS);
        EXPECT_EQ(d.verdict.count.labels, 3);
        const job_request request = {PRINTER_LANG_ZPL, &f.model, &f.table, "t.csv", 0, 1, &by_qty, 0};
        row_verdict rv;
        verdict_row(&request, 0, &rv);
        EXPECT_EQ(words_shown(rv.note), c.notes.empty() ? "" : c.notes[0]);
    }
}

// The writers print the verdict's plan: each row that prints, in order, with its labels, and no
// row that it skips; a job the verdict refuses has no plan.
TEST(Verdict, ThePlanHoldsTheRowsThatPrint)
{
    job_fixture f("Name,Qty\nTea,2\n,\nCake,0\nPie,\nMug,500\n", 50.8f, 25.4f, 203, "name");
    auto plan = std::make_unique<job_plan>();
    job_verdict v;
    const job_request request = {PRINTER_LANG_ZPL, &f.model, &f.table, "t.csv", 0, f.table.rows, &by_qty, 0};
    verdict_plan(&request, &v, plan.get());
    ASSERT_EQ(v.stop, VERDICT_PRINTS);
    ASSERT_EQ(plan->count, 3);
    const job_plan_row expected[] = {{0, 2}, {3, 1}, {4, 500}};
    for (int32_t i = 0; i < 3; i++) {
        EXPECT_EQ(plan->rows[i].row, expected[i].row);
        EXPECT_EQ(plan->rows[i].labels, expected[i].labels);
    }
    EXPECT_EQ(job_plan_labels(plan.get()), 503);
    const job_request refused = {PRINTER_LANG_ZPL, &f.model, &f.table, "t.csv", 1, 2, &by_qty, 0};
    verdict_plan(&refused, &v, plan.get());
    EXPECT_EQ(v.stop, VERDICT_NOTHING);
    EXPECT_EQ(plan->count, 0);
    // 5000 rows of one label each fill the plan; a row more is past the job's limit.
    std::string text = "Name\n";
    for (int i = 0; i < 5000; i++) text += "Tea\n";
    job_fixture most(text, 50.8f, 25.4f, 203, "name");
    const job_request all = {PRINTER_LANG_ZPL, &most.model, &most.table, "t.csv", 0, most.table.rows, nullptr, 0};
    verdict_plan(&all, &v, plan.get());
    EXPECT_EQ(v.stop, VERDICT_PRINTS);
    EXPECT_EQ(plan->count, 5000);
    EXPECT_EQ(plan->rows[4999].row, 4999);
}

// The window chooses its quantity column by index, so that of two columns of one name the one
// chosen counts; by name, the first counts.
TEST(Verdict, AQuantityColumnChosenByItsIndex)
{
    job_fixture f("Name,Price,Qty,Qty\nTea,1.00,2,10\n", 50.8f, 25.4f, 203, "price");
    job_options second = {0, nullptr, 0, 0, 0, 0, true, 3}, past = {0, nullptr, 0, 0, 0, 0, true, 4};
    EXPECT_EQ(decide(f, &by_qty).verdict.count.labels, 2);
    EXPECT_EQ(decide(f, &second).verdict.count.labels, 10);
    const decided d = decide(f, &past);
    EXPECT_EQ(d.verdict.stop, VERDICT_QUANTITY_COLUMN);
    EXPECT_EQ(words_shown(d.verdict.why), "the quantity column 4 is not among the 4 columns");
}

// A label wider than the printer takes is the printer's refusal, said with both widths as they
// are compared; a label exactly as wide prints.
TEST(Verdict, ALabelOrMediaWiderThanThePrinterTakes)
{
    // Either width is the printer's one refusal, for the job as a whole, though the media would
    // refuse the label too.
    const char* const label_wider = "the 57.15 mm label is wider than the 56.9 mm this printer takes";
    const struct {
        float label_mm, printer_mm;
        uint32_t language;
        int32_t media_mm;
        const char* why;  // "" where the job prints
    } cases[] = {
        {57.15f, 56.9f, PRINTER_LANG_DYMO, 0, label_wider},
        {56.9f, 56.9f, PRINTER_LANG_DYMO, 0, ""},
        {50.8f, 56.9f, PRINTER_LANG_DYMO, 0, ""},
        {63.5f, 0.0f, PRINTER_LANG_DYMO, 0, ""},
        {57.15f, 56.9f, PRINTER_LANG_BROTHER_QL, 29, label_wider},
        {50.8f, 62.0f, PRINTER_LANG_BROTHER_QL, 63, "the 63 mm media is wider than the 62 mm this printer takes"},
        {50.8f, 62.0f, PRINTER_LANG_BROTHER_QL, 62, ""},
    };
    for (const auto& c : cases) {
        job_fixture f("Name\nTea\n", c.label_mm, 25.4f, 300, "name");
        const job_options options = {0, nullptr, c.media_mm, 0, 0, 0, false, 0};
        decided d;
        const job_request request = {c.language, &f.model, &f.table, "t.csv", 0, 1, &options, c.printer_mm};
        verdict_decide(&request, &d.verdict, heard, &d.findings);
        const bool refused = c.why[0] != '\0';
        EXPECT_EQ(d.verdict.stop, refused ? VERDICT_PRINTER : VERDICT_PRINTS) << c.label_mm << " " << c.media_mm;
        EXPECT_EQ(d.verdict.wider_than_printer, c.why == label_wider) << c.label_mm;
        const std::vector<finding> expected = {{-1, VERDICT_PRINTER, true, c.why}};
        EXPECT_EQ(d.findings, refused ? expected : std::vector<finding>{}) << c.label_mm << " " << c.media_mm;
    }
}
