#include "engine/quantity.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/catalog.h"
#include "engine/verdict.h"
#include "support/words_shown.h"

namespace {

// A table of the given quantity cells under the header Name,Qty, one row each.
struct quantity_table {
    csv_table t = {};
    explicit quantity_table(std::initializer_list<std::string> cells)
    {
        std::string text = "Name,Qty\n";
        for (const std::string& cell : cells) {
            std::string quoted;
            for (char c : cell) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
            text += "x,\"" + quoted + "\"\n";
        }
        EXPECT_EQ(csv_parse(&t, text.data(), text.size(), nullptr, 0), ERR_OK);
    }
    ~quantity_table() { csv_table_clear(&t); }
};

}  // namespace

TEST(Quantity, CellsOfTheQuantityColumn)
{
    const struct {
        std::string cell;
        int32_t expect;
        const char* message;
    } cases[] = {
        {" 3 ", 3, ""},
        {"\t7\r", 7, ""},
        {"0", 0, ""},
        {"", 1, ""},
        {"   ", 1, ""},
        {"500", 500, ""},
        {"0007", 7, ""},
        {"501", -1, "the quantity \"501\" in column Qty is more than 500 of one label"},
        {"99999999999", -1, "the quantity \"99999999999\" in column Qty is more than 500 of one label"},
        {"2.5", -1, "the quantity \"2.5\" in column Qty is not a whole number"},
        {"1,000", -1, "the quantity \"1,000\" in column Qty is not a whole number"},
        {"abc", -1, "the quantity \"abc\" in column Qty is not a number"},
        {"+3", -1, "the quantity \"+3\" in column Qty is not a number"},
        {"-", -1, "the quantity \"-\" in column Qty is not a number"},
        {"--2", -1, "the quantity \"--2\" in column Qty is not a number"},
        {"1 2", -1, "the quantity \"1 2\" in column Qty is not a number"},
        {"-2", -1, "the quantity \"-2\" in column Qty cannot be printed: quantities are whole numbers from 0 to 500"},
        {"-1", -1, "the quantity \"-1\" in column Qty cannot be printed: quantities are whole numbers from 0 to 500"},
        {"-0", -1, "the quantity \"-0\" in column Qty cannot be printed: quantities are whole numbers from 0 to 500"},
        // A character the quote would hide is named; the blanks that are trimmed are ASCII's.
        {"\xC2\xA0" "5", -1,
         "the quantity \"\xC2\xA0" "5\" in column Qty is not a number; it starts with a no-break space (U+00A0)"},
        {" 5\xC2\xA0 ", -1,
         "the quantity \"5\xC2\xA0\" in column Qty is not a number; it ends with a no-break space (U+00A0)"},
        {"\xC2\xA0", -1, "the quantity \"\xC2\xA0\" in column Qty is not a number; it is a no-break space (U+00A0)"},
        {"-2.5", -1, "the quantity \"-2.5\" in column Qty is not a whole number"},
        // Long texts are quoted by their first 40 bytes, marked as cut, but read whole.
        {std::string(45, 'y'), -1,
         "the quantity \"yyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyy\xE2\x80\xA6\" in column Qty is not a number"},
        {std::string(40, 'y'), -1,
         "the quantity \"yyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyy\" in column Qty is not a number"},
        {std::string(41, 'y'), -1,
         "the quantity \"yyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyy\xE2\x80\xA6\" in column Qty is not a number"},
        {std::string(70, '0') + "1", 1, ""},
        {std::string(70, '0') + "x", -1,
         "the quantity \"0000000000000000000000000000000000000000\xE2\x80\xA6\" in column Qty is not a number"},
        // Cut at a whole character: a Turkish cell whose "ı" falls across the 40th byte.
        {"xikişer tane alınacak, üçüncü raf\xC4\xB1 sol", -1,
         "the quantity \"xikişer tane alınacak, üçüncü raf\xE2\x80\xA6\" in column Qty is not a number"},
    };
    for (const auto& c : cases) {
        quantity_table q({"1", c.cell});
        char msg[192] = "stale";
        bool blank = false;
        EXPECT_EQ(quantity_of_cell(&q.t, 1, 1, &blank, msg, sizeof msg), c.expect) << '"' << c.cell << '"';
        EXPECT_EQ(words_shown(msg), c.message) << '"' << c.cell << '"';
        EXPECT_EQ(blank, c.cell.find_first_not_of(" \t\r") == std::string::npos) << '"' << c.cell << '"';
    }
    // A short buffer holds the start of the message.
    quantity_table bad({"abc"});
    char small[8];
    bool blank = false;
    EXPECT_EQ(quantity_of_cell(&bad.t, 0, 1, &blank, small, sizeof small), -1);
    EXPECT_STREQ(small, "the \xE2\x80\xA6");
    // A column whose name hides a character, as any header may be the window's quantity column.
    const char text[] = "Name,Qty\xC2\xA0\nx,\xE2\x80\x8B" "1\n";
    csv_table hidden = {};
    ASSERT_EQ(csv_parse(&hidden, text, sizeof text - 1, nullptr, 0), ERR_OK);
    char msg[256];
    EXPECT_EQ(quantity_of_cell(&hidden, 0, 1, &blank, msg, sizeof msg), -1);
    EXPECT_EQ(words_shown(msg), "the quantity \"\xE2\x80\x8B" "1\" in column Qty\xC2\xA0 is not a number; it starts with a "
                      "zero-width space (U+200B); the column's name ends with a no-break space (U+00A0)");
    csv_table_clear(&hidden);
}

TEST(Quantity, CopyCounts)
{
    const struct {
        int32_t copies;
        int32_t expect;
        const char* message;
    } cases[] = {
        {0, 1, ""},
        {-4, 1, ""},
        {1, 1, ""},
        {500, 500, ""},
        {501, -1, "501 copies is more than 500 of one label"},
    };
    for (const auto& c : cases) {
        char msg[160] = "stale";
        EXPECT_EQ(quantity_of_copies(c.copies, msg, sizeof msg), c.expect) << c.copies;
        EXPECT_STREQ(msg, c.message);
    }
}

// Blank lines and lines of delimiters alone, which spreadsheet programs write for formatted rows
// that hold nothing, print no blank labels: they are skipped whatever the copies or quantity,
// and counted apart from the rows of quantity 0.
TEST(Quantity, RowsWithEveryCellEmptyAreSkipped)
{
    const std::string text = "Name,Price,Qty\nTea,1.00,2\n,,\n\n,\"\",\nCoffee,2.00,\n ,,\nCake,,0\n";
    csv_table t = {};
    ASSERT_EQ(csv_parse(&t, text.data(), text.size(), nullptr, 0), ERR_OK);
    ASSERT_EQ(t.rows, 7);
    const bool empty[] = {false, true, true, true, false, true, false};
    for (int32_t row = 0; row < t.rows; row++) EXPECT_EQ(csv_row_is_empty(&t, row), empty[row]) << row;
    EXPECT_FALSE(csv_row_is_empty(&t, 7));
    EXPECT_FALSE(csv_row_is_empty(nullptr, 0));

    job_options qty = {0, "Qty", 0, 0, 0, 0, false, 0}, copies = {3, nullptr, 0, 0, 0, 0, false, 0};
    const struct {
        const job_options* options;
        int64_t labels;
        int32_t skipped, printed_once;
    } cases[] = {
        {&qty, 2 + 1, 1, 1},  // a blank quantity prints once, but not on an empty row
        {&copies, 3 * 3, 0, 0},
        {nullptr, 3, 0, 0},
    };
    for (const auto& c : cases) {
        label_model model;
        label_model_init(&model, "t", 50.8f, 25.4f, 203);
        const job_request request = {PRINTER_LANG_ZPL, &model, &t, "t.csv", 0, t.rows, c.options, 0};
        job_verdict v;
        verdict_decide(&request, &v, nullptr, nullptr);
        EXPECT_EQ(v.count.labels, c.labels);
        EXPECT_EQ(v.count.empty, 4);
        EXPECT_EQ(v.count.skipped, c.skipped);
        EXPECT_EQ(v.count.printed_once, c.printed_once);
    }
    csv_table_clear(&t);
}
