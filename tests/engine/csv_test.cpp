#include "engine/csv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "support/scratch.h"
#include "support/words_shown.h"

#ifdef _WIN32
#include <windows.h>

#include "files/wide_win32.h"

// Opens the file as a spreadsheet program does the sheet it shows: sharing it with nobody.
static HANDLE hold_exclusively(const std::string& path)
{
    wchar_t* wide = wide_from_utf8(path.c_str());
    HANDLE h = CreateFileW(wide, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    free(wide);
    return h;
}
#else
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

// The table as "header|fields/row|fields/...", enough to compare whole tables in one line.
static std::string csv_show(const csv_table& t)
{
    std::string s;
    for (int32_t c = 0; c < t.columns; c++) s += (c ? "|" : "") + std::string(t.header[c]);
    for (int32_t r = 0; r < t.rows; r++) {
        s += "/";
        for (int32_t c = 0; c < t.columns; c++) s += (c ? "|" : "") + std::string(csv_cell(&t, r, c));
    }
    return s;
}

static std::string csv_parse_show(const std::string& text)
{
    csv_table t = {};
    char msg[64] = "junk";
    engine_error e = csv_parse(&t, text.data(), text.size(), msg, sizeof msg);
    EXPECT_STREQ(msg, "");
    std::string shown = e == ERR_OK ? csv_show(t) : "error " + std::to_string(e);
    csv_table_clear(&t);
    return shown;
}

TEST(Csv, ParsesRecordsFieldsAndQuotes)
{
    const struct {
        const char* text;
        const char* table;
    } cases[] = {
        {"a;b;c\n1;2;3\n", "a|b|c/1|2|3"},
        {"x,y;z;w\n1,2;3;4", "x,y|z|w/1,2|3|4"},  // semicolon wins 2 to 1
        {"x,y;z\n", "x|y;z"},                       // a tie goes to comma
        {"\"a;b\",c\n", "a;b|c"},                   // quoted delimiters do not count
        {"a\tb;c\n1\t2\n", "a|b;c/1|2"},
        {"a,b\r\n1,2\r\n3,4", "a|b/1|2/3|4"},
        {"a,b\r1,2\r3,4", "a|b/1|2/3|4"},
        {"a,b\n1,2\n3,4", "a|b/1|2/3|4"},
        {"a,b\n1\n1,2,3\n", "a|b/1|/1|2"},           // short rows padded, long ones cut
        {"a,b\n1,2\n\n", "a|b/1|2"},                 // a blank last line is no row
        {"a,b\n\n1,2\n", "a|b/|/1|2"},               // a blank line inside is a row
        {"a,b\n1,", "a|b/1|"},
        {"a,b\n1,\n", "a|b/1|"},
        {"a\n\"\"\"hi\"\"\"\n", "a/\"hi\""},
        {"a,b\n\"ab\" ,c\n", "a|b/ab|c"},            // blanks after a closing quote are skipped
        {"a,b\n\"ab\"\t\n", "a|b/ab|"},
        {"a,b\n\"ab\"x,c\n", "a|b/abx|c"},           // bytes after a closing quote stay in the field
        {"a,b\n\"ab\" x,c\n", "a|b/ab x|c"},
        {"a,b\n\"x,\ny\"\"\",z\n", "a|b/x,\ny\"|z"}, // line ends and delimiters inside quotes
        {"a,b\nx\"y,z\"\n", "a|b/x\"y|z\""},           // a quote inside a plain field is a byte
        {"a,b\nx \"y\",z\n", "a|b/x \"y\"|z"},         // after a blank too
        {"a\tb\tc\n\t \"x\"\t1\n", "a|b|c/|x|1"},     // a TAB delimiter is no blank before a quote
        {"", ""},
        {"\xEF\xBB\xBF", ""},
        {"\xEF\xBB\xBF" "Name,Price\nTea,3", "Name|Price/Tea|3"},
        {"\xEF\xBB\xBF\xEF\xBB\xBF" "Name,Price\nTea,3", "Name|Price/Tea|3"},  // a mark added to a mark
        {"\n", ""},
        {"a,b\n  x , y \n", "a|b/  x | y "},          // nothing is trimmed
        {"h\n\xC3\xA9t\xC3\xA9\n", "h/\xC3\xA9t\xC3\xA9"},
    };
    for (const auto& c : cases) EXPECT_EQ(csv_parse_show(c.text), c.table) << "text: " << c.text;
}

// The delimiter is the first line's, however that line ends: names with commas in a sheet of
// semicolons or TABs, and names with semicolons in one of commas, under every line end.
TEST(Csv, DelimiterOfTheFirstLineWhateverEndsIt)
{
    const struct {
        const char* delimiter;
        const char* names;  // the records' names hold the other candidates
    } sheets[] = {{";", "Tea, green, loose, 100 g|Mug, big, blue"},
                  {"\t", "Tea, green, loose, 100 g|Mug, big, blue"},
                  {",", "Tea; green; loose; 100 g|Mug; big; blue"}};
    const char* const line_ends[][3] = {
        {"\r", "\r", "\r"}, {"\r\n", "\r\n", "\r\n"}, {"\n", "\n", "\n"},
        {"\r", "\n", "\r\n"}, {"\r\n", "\r", "\n"}, {"\n", "\r", ""},
    };
    for (const auto& sheet : sheets) {
        const std::string names = sheet.names, d = sheet.delimiter;
        const std::string first = names.substr(0, names.find('|')), second = names.substr(names.find('|') + 1);
        for (const auto& ends : line_ends) {
            const std::string text = "Name" + d + "Price" + ends[0] + first + d + "1.50" + ends[1] + second + d +
                                     "4.00" + ends[2];
            EXPECT_EQ(csv_parse_show(text), "Name|Price/" + first + "|1.50/" + second + "|4.00") << "text: " << text;
        }
    }
}

// A quoted field that runs to the end of the text would take every later row into its one cell:
// the sheet is refused, with the line where the quote opens.
TEST(Csv, QuoteNeverClosedIsRefused)
{
    const struct {
        std::string text;
        int line;
    } cases[] = {
        {"Name,Price\n\"Tea,1.00\nCoffee,2.00\n", 2},
        {"a,b\n\"unterminated,z\n", 2},
        {"a,b\n1,\"", 2},                         // a quote as the very last byte
        {"a,b\r\n1,2\r\n3,\"x\"\"\r\n", 3},  // a doubled quote does not close it
        {"a,b\r1,\"two\rlines\"\r\"x", 4},       // lines as an editor counts them
        {"\"Name,Price\nTea,1\n", 1},
        {"Name,Price\nTea, \"4,99\nCake,1\n", 2},  // a quote after a blank opens a cell
        {std::string(100, 'x') + ",b\n" + std::string(70, 'y') + ",\"" + std::string(200, 'z'), 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string message = "the quote that opens on line " + std::to_string(c.line) +
                                    " is never closed, so the rows after it would run into one cell; close it and "
                                    "save the sheet again";
        csv_table t = {};
        char msg[256];
        EXPECT_EQ(csv_parse(&t, c.text.data(), c.text.size(), msg, sizeof msg), ERR_FORMAT);
        EXPECT_EQ(msg, message);
        EXPECT_EQ(t.header, nullptr);
        const std::string path = scratch_path("unclosed.csv");
        ASSERT_TRUE(scratch_write(path, c.text));
        EXPECT_EQ(csv_read_file(&t, path.c_str(), msg, sizeof msg), ERR_FORMAT);
        EXPECT_EQ(msg, message);
    }
    // Closed at the very end, it is a table.
    EXPECT_EQ(csv_parse_show("a,b\n1,\"x\nz\""), "a|b/1|x\nz");
}

TEST(Csv, EmptyTextIsOneUnnamedColumn)
{
    csv_table t = {};
    ASSERT_EQ(csv_parse(&t, "", 0, nullptr, 0), ERR_OK);
    EXPECT_EQ(t.columns, 1);
    EXPECT_EQ(t.rows, 0);
    EXPECT_STREQ(t.header[0], "");
    csv_table_clear(&t);
    EXPECT_EQ(t.header, nullptr);
    EXPECT_EQ(t.columns, 0);
}

TEST(Csv, ParseDoesNotReadPastLength)
{
    // A range cut from a longer text: the bytes after it must not be seen.
    const char text[] = "a,b\n1,2\n3,4";
    EXPECT_EQ(csv_parse_show(std::string(text, 9)), "a|b/1|2/3|");
    csv_table t = {};
    ASSERT_EQ(csv_parse(&t, text, 5, nullptr, 0), ERR_OK);
    EXPECT_EQ(csv_show(t), "a|b/1|");
    csv_table_clear(&t);
}

TEST(Csv, NullArguments)
{
    csv_table t = {};
    EXPECT_EQ(csv_parse_memory(nullptr, "a", 1, nullptr, 0), ERR_INVALID);
    EXPECT_EQ(csv_parse_memory(&t, nullptr, 1, nullptr, 0), ERR_INVALID);
    EXPECT_EQ(csv_read_file(nullptr, "x", nullptr, 0), ERR_INVALID);
    EXPECT_EQ(csv_read_file(&t, nullptr, nullptr, 0), ERR_INVALID);
    EXPECT_EQ(csv_table_one_label(nullptr, "a", "b", "c"), ERR_INVALID);
    csv_table_free(nullptr);
    csv_table_clear(nullptr);
}

TEST(Csv, CellsAndColumns)
{
    csv_table t = {};
    const std::string text = "name,Name,Price\nTea,Green,3\n";
    ASSERT_EQ(csv_parse_memory(&t, text.data(), text.size(), nullptr, 0), ERR_OK);
    // The first header of the name in any case, an exact one after it or not.
    EXPECT_EQ(csv_find_column(&t, "Name"), 0);
    EXPECT_EQ(csv_find_column(&t, "NAME"), 0);
    EXPECT_EQ(csv_find_column(&t, "price"), 2);
    EXPECT_EQ(csv_find_column(&t, "barcode"), -1);
    EXPECT_EQ(csv_find_column(&t, nullptr), -1);
    EXPECT_EQ(csv_find_column(nullptr, "Name"), -1);
    EXPECT_STREQ(csv_cell(&t, 0, 2), "3");
    EXPECT_STREQ(csv_cell(&t, -1, 0), "");
    EXPECT_STREQ(csv_cell(&t, 0, 3), "");
    EXPECT_STREQ(csv_cell(&t, 1, 0), "");
    EXPECT_STREQ(csv_cell(nullptr, 0, 0), "");
    csv_table_clear(&t);
}

TEST(Csv, CaseFoldingIsAsciiOnly)
{
    csv_table t = {};
    const std::string text = "\xC3\x89T\xC3\x89\n";  // "ÉTÉ"
    ASSERT_EQ(csv_parse_memory(&t, text.data(), text.size(), nullptr, 0), ERR_OK);
    EXPECT_EQ(csv_find_column(&t, "\xC3\x89t\xC3\x89"), 0);
    EXPECT_EQ(csv_find_column(&t, "\xC3\xA9t\xC3\xA9"), -1);
    csv_table_clear(&t);
}

// Headers written with a space after each delimiter, or before it, name the same columns; of
// headers that differ only in case or blanks, the first is the column.
TEST(Csv, HeadersMatchWithoutTheBlanksAroundThem)
{
    const struct {
        const char* text;
        const char* name;
        int32_t column;
    } cases[] = {
        {"Name, Price, Barcode\n", "Price", 1},
        {"Name, Price, Barcode\n", "barcode", 2},
        {"Name ,Price ,Barcode\n", "Name", 0},
        {"Name,\tPrice\t,Barcode\n", "PRICE", 1},
        {"Name,Price\n", " Price ", 1},
        {" Price,price,Price\n", "Price", 0},
        {"Price,price,Price\n", "price", 0},
        {"Name,NAME, name\n", "name", 0},
        {"Id,Name\n", "name", 1},
        {"Name, Pr ice\n", "Price", -1},
        {"Name, \n", "", 1},
        {"Name,\xC2\xA0Price\n", "Price", -1},  // only spaces and TABs are blanks
    };
    for (const auto& c : cases) {
        csv_table t = {};
        ASSERT_EQ(csv_parse(&t, c.text, strlen(c.text), nullptr, 0), ERR_OK);
        EXPECT_EQ(csv_find_column(&t, c.name), c.column) << c.text << " / " << c.name;
        csv_table_clear(&t);
    }
}

// A cell of spaces and TABs is empty, and so is a row of such cells.
TEST(Csv, CellsOfBlanksAreEmpty)
{
    for (const char* blank : {"", " ", "\t", " \t  \t"}) EXPECT_TRUE(csv_text_is_blank(blank)) << '"' << blank << '"';
    for (const char* text : {"x", " x", "x\t", "\n", "\xC2\xA0", " . "}) EXPECT_FALSE(csv_text_is_blank(text)) << text;
    const std::string text = "Name,Price,Barcode\n , , \n\t,\t,\t\n,,\n , ,x\n\t\n\"\" ,\" \",\n";
    csv_table t = {};
    ASSERT_EQ(csv_parse(&t, text.data(), text.size(), nullptr, 0), ERR_OK);
    const bool empty[] = {true, true, true, false, true, true};
    ASSERT_EQ(t.rows, 6);
    for (int32_t row = 0; row < t.rows; row++) EXPECT_EQ(csv_row_is_empty(&t, row), empty[row]) << row;
    csv_table_clear(&t);
}

// A row with more fields than the header prints its first fields under the header's columns:
// one whose fields past them are not all blank cannot print, and says how many cells it has
// and, in the sheet's delimiter, what most likely split it.
TEST(Csv, RowsLongerThanTheHeaderSayWhy)
{
    const std::string comma = "; a cell holding a comma must be quoted";
    const struct {
        std::string text;
        const char* said;  // of the first data row; "" where it prints
    } cases[] = {
        {"Name,Price,Barcode\nMaslo,12,50,5901234123457\n",
         "it has 4 cells where the header has 3; a cell holding a comma must be quoted, as \"12,50\""},
        {"Name,Price\nTea,12,50\n",
         "it has 3 cells where the header has 2; a cell holding a comma must be quoted, as \"12,50\""},
        {"Name,Price\nTea,x,12,5 z\xC5\x82\n",  // the pair past the header, its currency after it
         "it has 4 cells where the header has 2; a cell holding a comma must be quoted, as \"12,5 z\xC5\x82\""},
        {"Name,Price\nTea, -1 299,125\n",
         "it has 3 cells where the header has 2; a cell holding a comma must be quoted, as \"-1 299,125\""},
        {"Name,Price\nTea,1\xC2\xA0" "299.000,00\n",
         "it has 3 cells where the header has 2; a cell holding a comma must be quoted, as \"1\xC2\xA0" "299.000,00\"; "
         "the number holds a no-break space (U+00A0)"},
        {"Name,Price\nTea,1'299,5\n",
         "it has 3 cells where the header has 2; a cell holding a comma must be quoted, as \"1'299,5\""},
        // Separators group a whole part in threes after a first group of one to three; a number
        // with its decimal point and then a quantity is no number split.
        {"Name,Price\nTea,4.000,0\n",
         "it has 3 cells where the header has 2; a cell holding a comma must be quoted, as \"4.000,0\""},
        {"Name,Price\nTea,123.456,5\n",
         "it has 3 cells where the header has 2; a cell holding a comma must be quoted, as \"123.456,5\""},
        {"Name,Price,Qty\nTea,4.00,0,x\n", "it has 4 cells where the header has 3"},
        {"Name,Price\nTea,4.0000,0\n", "it has 3 cells where the header has 2"},
        {"Name,Price\nTea,1234.567,5\n", "it has 3 cells where the header has 2"},
        {"Name,Price\nTea,1 2345,5\n", "it has 3 cells where the header has 2"},
        // A cell past the header's that hides a character is named, as far as the cells are plain.
        {"Name,Price,Qty\nTea,4.00,3,\xC2\xA0\n",
         "it has 4 cells where the header has 3; a cell holding a comma must be quoted; cell 4 is a no-break space "
         "(U+00A0)"},
        {"Name,Price\nTea,1,x,\xE2\x80\x8B y\n",
         "it has 4 cells where the header has 2; a cell holding a comma must be quoted; cell 4 starts with a "
         "zero-width space (U+200B)"},
        {"Name,Price\nTea,12,50,\xEF\xBB\xBF\n",
         "it has 4 cells where the header has 2; a cell holding a comma must be quoted, as \"12,50\"; cell 4 is a "
         "zero-width no-break space (U+FEFF)"},
        // The first of them, quoted or after a quoted one, as the same cell unquoted.
        {"Name,Price\nTea,1,\xC2\xA0,\xE2\x80\x8B\n",
         "it has 4 cells where the header has 2; a cell holding a comma must be quoted; cell 3 is a no-break space "
         "(U+00A0)"},
        {"Name,Price,Qty\nTea,4.00,3,\"\xC2\xA0\"\n",
         "it has 4 cells where the header has 3; a cell holding a comma must be quoted; cell 4 is a no-break space "
         "(U+00A0)"},
        {"Name,Price\nTea,1,\"x\"\"y\",z\xE2\x81\xA0\n",
         "it has 4 cells where the header has 2; a cell holding a comma must be quoted; cell 4 ends with a word joiner "
         "(U+2060)"},
        {"Name,Price,Qty\nTea,\xC2\xA0,3,x\n", "it has 4 cells where the header has 3"},
        // The row's last field is its last: the next row's first is none of its cells.
        {"Name,Price\nTea,1,x\n\xC2\xA0,2\n", "it has 3 cells where the header has 2"},
        // No number split at its decimal comma: quoted, four decimals, a separator last, a blank
        // after the comma, no digit before it, a digit in what follows the decimals.
        {"Name,Price\nTea,\"12\",50\n", "it has 3 cells where the header has 2"},
        {"Name,Price\nTea,12,\"50\"\n", "it has 3 cells where the header has 2"},
        {"Name,Price\nTea,12,5000\n", "it has 3 cells where the header has 2"},
        {"Name,Price\nTea,12.,50\n", "it has 3 cells where the header has 2"},
        {"Name,Price\nTea,12, 50\n", "it has 3 cells where the header has 2"},
        {"Name,Price\nTea,-,50\n", "it has 3 cells where the header has 2"},
        {"Name,Price\nTea,1 ,50\n", "it has 3 cells where the header has 2"},
        {"Name,Price\nTea,12,50 g 2\n", "it has 3 cells where the header has 2"},
        {"Name,Price,Barcode\nTea,Green,x,,y,, \n", "it has 5 cells where the header has 3"},
        {"Name\nTea,x\n", "it has 2 cells where the header has 1"},
        // Other delimiters split no decimal comma.
        {"Name;Price\nChleb;3;50\n",
         "it has 3 cells where the header has 2; a cell holding a semicolon must be quoted"},
        {"Name\tPrice\nTea\t3\t50\n", "it has 3 cells where the header has 2; a cell holding a TAB must be quoted"},
        // Fields past the header that are empty or blank are no fault.
        {"Name,Price,Barcode\nTea,1,2,,\n", ""},
        {"Name,Price,Barcode\nTea,1,2, ,\t,\"\"\n", ""},
        {"Name,Price\nTea,\"12,50\"\n", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        csv_table t = {};
        ASSERT_EQ(csv_parse(&t, c.text.data(), c.text.size(), nullptr, 0), ERR_OK);
        std::string said = c.said;
        if (!said.empty() && said.find(';') == std::string::npos) said += comma;
        char msg[256] = "junk";
        EXPECT_EQ(csv_explain_long_row(&t, 0, msg, sizeof msg), !said.empty());
        EXPECT_EQ(words_shown(msg), said);
        csv_table_clear(&t);
    }
    // The number is quoted by its first 40 bytes, cut at a whole character: a two-byte one
    // across the 40th byte is left out.
    std::string letters, shown;
    for (int i = 0; i < 30; i++) letters += "\xC5\x82";
    for (int i = 0; i < 16; i++) shown += "\xC5\x82";
    const std::pair<std::string, std::string> cuts[] = {{"x", "x" + shown}, {"xy", "xy" + shown}};
    for (const auto& [first, quoted] : cuts) {
        const std::string text = "Name,Price\nTea,12,50 " + first + letters + "\n";
        csv_table t = {};
        ASSERT_EQ(csv_parse(&t, text.data(), text.size(), nullptr, 0), ERR_OK);
        char msg[256];
        EXPECT_TRUE(csv_explain_long_row(&t, 0, msg, sizeof msg));
        EXPECT_EQ(words_shown(msg), "it has 3 cells where the header has 2" + comma + ", as \"12,50 " + quoted + "\xE2\x80\xA6\"");
        csv_table_clear(&t);
    }
}

// The table keeps the long rows apart, in order, and only those: each is known by its row.
TEST(Csv, LongRowsAreKeptApart)
{
    std::string text = "Name,Price\n";
    for (int row = 0; row < 3000; row++) text += row % 1000 == 999 ? "Tea,1,50\n" : "Tea,1\n";
    text += "Tea,1,\n";
    csv_table t = {};
    ASSERT_EQ(csv_parse(&t, text.data(), text.size(), nullptr, 0), ERR_OK);
    ASSERT_EQ(t.long_row_count, 3);
    char msg[128];
    for (int32_t row = -1; row <= t.rows; row++)
        EXPECT_EQ(csv_explain_long_row(&t, row, msg, sizeof msg), row % 1000 == 999) << row;
    EXPECT_STREQ(msg, "");
    EXPECT_TRUE(csv_explain_long_row(&t, 1999, nullptr, 0));
    EXPECT_FALSE(csv_explain_long_row(nullptr, 0, msg, sizeof msg));
    csv_table_clear(&t);
    EXPECT_EQ(t.long_rows, nullptr);
    EXPECT_FALSE(csv_explain_long_row(&t, 999, msg, sizeof msg));
}

TEST(Csv, OneLabelTable)
{
    csv_table t = {};
    ASSERT_EQ(csv_table_one_label(&t, "Sencha", nullptr, "4006381333931"), ERR_OK);
    EXPECT_EQ(csv_show(t), "Name|Price|Barcode/Sencha||4006381333931");
    EXPECT_TRUE(t.typed);  // its messages name fields, not columns
    csv_table_free(&t);
    EXPECT_FALSE(t.typed);
    ASSERT_EQ(csv_table_one_label(&t, "Maslo", "12,50", ""), ERR_OK);
    EXPECT_FALSE(csv_explain_long_row(&t, 0, nullptr, 0));  // a typed comma splits nothing
    csv_table_free(&t);
    EXPECT_EQ(t.cells, nullptr);
}

class CsvFile : public ::testing::Test {
protected:
    csv_table table = {};
    char msg[256] = "junk";
    void TearDown() override { csv_table_clear(&table); }
};

TEST_F(CsvFile, ReadsAFileWithANonAsciiName)
{
    std::string path = scratch_path("pr\xC3\xA9" "fix-\xD1\x87\xD0\xB0\xD0\xB9-\xE8\x8C\xB6.csv");
    ASSERT_TRUE(scratch_write(path, "Name;Price\r\nGyokuro;12,50\r\n"));
    ASSERT_EQ(csv_read_file(&table, path.c_str(), msg, sizeof msg), ERR_OK) << msg;
    EXPECT_STREQ(msg, "");
    EXPECT_EQ(csv_show(table), "Name|Price/Gyokuro|12,50");
}

TEST_F(CsvFile, MissingFileCannotBeOpened)
{
    std::string path = scratch_path("no-such-file.csv");
    EXPECT_EQ(csv_read_file(&table, path.c_str(), msg, sizeof msg), ERR_IO);
    EXPECT_EQ(words_shown(msg), "cannot open " + path + ": no such file");
}

#ifdef _WIN32
// The spreadsheet program holds the sheet it has open so that nobody else reads it.
TEST_F(CsvFile, SheetHeldByAnotherProgramSaysSo)
{
    const std::string path = scratch_path("held.csv");
    ASSERT_TRUE(scratch_write(path, "Name\nTea\n"));
    HANDLE held = hold_exclusively(path);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    EXPECT_EQ(csv_read_file(&table, path.c_str(), msg, sizeof msg), ERR_IO);
    EXPECT_EQ(words_shown(msg), path + " is open in another program; close it there or save a copy");
    CloseHandle(held);
    EXPECT_EQ(csv_read_file(&table, path.c_str(), msg, sizeof msg), ERR_OK);
}
#else
TEST_F(CsvFile, SheetWithoutReadPermissionSaysSo)
{
    const std::string path = scratch_path("denied.csv");
    ASSERT_TRUE(scratch_write(path, "Name\nTea\n"));
    ASSERT_EQ(chmod(path.c_str(), 0), 0);
    // Root reads it all the same; a child without that power shows what a shop's user sees.
    EXPECT_EXIT(
        {
            if (geteuid() == 0 && setuid(65534) != 0) _exit(2);
            csv_table t = {};
            char message[256];
            engine_error e = csv_read_file(&t, path.c_str(), message, sizeof message);
            _exit(e == ERR_IO && words_shown(message) == "cannot open " + path + ": permission denied" ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}
#endif

TEST_F(CsvFile, MessageIsCutToItsBuffer)
{
    char small[8];
    EXPECT_EQ(csv_read_file(&table, "/no/such/folder/file.csv", small, sizeof small), ERR_IO);
    EXPECT_STREQ(small, "cann\xE2\x80\xA6");
    // Where the buffer's end falls inside a character of the path, the path ends before it. The
    // marks before the path, which no line shows, take 10 bytes.
    char message[20 + 10];
    EXPECT_EQ(csv_read_file(&table, "/no/\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", message, sizeof message), ERR_IO);
    EXPECT_EQ(words_shown(message), "cannot open /no/\xE2\x80\xA6");
    EXPECT_EQ(csv_read_file(&table, "/n/\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", message, sizeof message), ERR_IO);
    EXPECT_EQ(words_shown(message), "cannot open /n/\xE2\x80\xA6");
    EXPECT_EQ(csv_read_file(&table, "/\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", message, sizeof message), ERR_IO);
    EXPECT_EQ(words_shown(message), "cannot open /\xC3\xA9\xE2\x80\xA6");
}

// Blanks before the quote that opens a cell are no part of it, as those after its closing quote
// are none: a cell quoted after spaces or TABs (where TAB is no delimiter) reads as the same cell
// quoted without them, in a header, across lines, as a last blank line, past the header's width,
// and in what a long row's reason names.
TEST(Csv, QuoteAfterBlanksOpensTheCell)
{
    const struct {
        const char* text;  // % where the blanks go
        const char* table;
    } cases[] = {
        {"Name,Price\nTea,%\"4,99\"\n", "Name|Price/Tea|4,99"},
        {"Name;%\"Price\";Qty\n%\"Tea; green\";%\"4,99\" ;1\n", "Name|Price|Qty/Tea; green|4,99|1"},
        {"Name,Price\nTea,%\"a \"\"b\"\"\"\n", "Name|Price/Tea|a \"b\""},
        {"Name,Price\n%\"Tea\r\nbag\",1\rCake,2\n", "Name|Price/Tea\r\nbag|1/Cake|2"},
        {"Name,Price\nTea,%\"1\" x\n", "Name|Price/Tea|1 x"},
        {"Name\tPrice\nTea\t%\"4\t99\"\n", "Name|Price/Tea|4\t99"},
        {"Name,Price\nTea,1\n%\"\"\n", "Name|Price/Tea|1"},
        {"Name\nTea,1,%\"\xC2\xA0\"\n", "Name/Tea"},
        {"Name,Price\nTea,1,%\"\xC2\xA0\",2\n", "Name|Price/Tea|1"},
    };
    // Every long row's reason, in order.
    const auto reasons = [](const std::string& text) {
        csv_table t = {};
        EXPECT_EQ(csv_parse(&t, text.data(), text.size(), nullptr, 0), ERR_OK);
        std::string said;
        char msg[256];
        for (int32_t row = 0; row < t.rows; row++)
            if (csv_explain_long_row(&t, row, msg, sizeof msg)) said += std::to_string(row) + ": " + msg + "\n";
        csv_table_clear(&t);
        return said;
    };
    for (const auto& c : cases) {
        std::string bare = c.text;
        bare.erase(std::remove(bare.begin(), bare.end(), '%'), bare.end());
        const bool tabbed = strchr(c.text, '\t') != nullptr;
        for (const std::string blanks : {" ", "\t", " \t  "}) {
            if (tabbed && blanks != " ") continue;
            std::string text = c.text;
            for (size_t at; (at = text.find('%')) != std::string::npos;) text.replace(at, 1, blanks);
            SCOPED_TRACE(testing::PrintToString(text));
            EXPECT_EQ(csv_parse_show(text), c.table);
            EXPECT_EQ(reasons(text), reasons(bare));
        }
    }
}

// A file whose table has neither a column name nor a cell is empty, and says so, however many
// lines of nothing it has; in memory the same text is a table of one unnamed column. One name or
// one cell anywhere makes it a sheet.
TEST_F(CsvFile, EmptyFileIsRefused)
{
    const struct {
        const char* text;
        bool empty;
    } cases[] = {
        {"", true}, {"\xEF\xBB\xBF", true}, {"\r\n", true}, {"\n\n", true}, {"\n\n\n", true},
        {"\r\r\r\r", true}, {"\r\n\r\n\r\n\r\n\r\n", true},
        // Delimiters and blanks alone, as a sheet of formatted empty cells is saved.
        {",,\n", true}, {",,", true}, {"\n,,\n", true}, {" \t\n", true}, {";;\n;;\n\n", true},
        {"\"\",\" \"\n", true},
        {"Name,Price\n", false}, {",Price\n", false}, {"\n\nTea\n", false}, {",,\n,x,\n", false},
        {"\n,x\n", false},  // a row longer than the header is no empty one
        // A quote doubled in a quoted cell, text after its closing quote, a line break in it and a
        // no-break space are a cell's text.
        {"\"\"\"\"\n", false}, {"\"\" \"\"\n", false}, {"\"\"x;\n", false}, {";\n\"\r\"\n", false},
        {"\n\xC2\xA0;\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.text)));
        const std::string path = scratch_path("empty.csv");
        ASSERT_TRUE(scratch_write(path, c.text));
        EXPECT_EQ(csv_read_file(&table, path.c_str(), msg, sizeof msg), c.empty ? ERR_FORMAT : ERR_OK);
        EXPECT_STREQ(msg, c.empty ? "the file is empty" : "");
        EXPECT_EQ(table.header == nullptr, c.empty);
        csv_table_clear(&table);
    }
    const std::string path = scratch_path("header.csv");
    ASSERT_TRUE(scratch_write(path, "Name,Price\n"));
    ASSERT_EQ(csv_read_file(&table, path.c_str(), msg, sizeof msg), ERR_OK);
    EXPECT_EQ(table.rows, 0);
}

// Lines of separators, any of the three in any mix, and blanks, and quoted cells of blanks, are the
// empty file whichever separator the first line chooses, under every line end and after a
// byte-order mark; one character of a cell on any of its lines makes it a sheet.
TEST_F(CsvFile, EmptyWhicheverSeparatorsFillIt)
{
    const std::vector<std::string> shapes[] = {
        {"", ";;"}, {"", ",;"}, {"", ";\t"}, {",,"}, {";", ",", "\t ;"}, {" ", "\t,\t;"},
        {"\"\";\" \t\"", ";, \"\" ,"}, {"\"\"\t\"\""},
    };
    const char* const ends[][3] = {{"\n", "\n", "\n"}, {"\r\n", "\r\n", ""}, {"\r", "\r", "\r"}, {"\r", "\n", "\r\n"}};
    const std::string path = scratch_path("blanks.csv");
    const auto read = [&](const std::string& text) {
        SCOPED_TRACE(testing::PrintToString(text));
        EXPECT_TRUE(scratch_write(path, text));
        const engine_error e = csv_read_file(&table, path.c_str(), msg, sizeof msg);
        csv_table_clear(&table);
        return e == ERR_FORMAT && strcmp(msg, "the file is empty") == 0 ? "empty" : e == ERR_OK ? "sheet" : msg;
    };
    // Each shape under two of the line ends in turn, the first with a cell on each line in turn.
    for (size_t k = 0; k < std::size(shapes); k++) {
        const auto& lines = shapes[k];
        for (size_t e : {k % 4, (k + 1) % 4}) {
            const auto text = [&](size_t cell) {
                std::string t = e % 2 ? "\xEF\xBB\xBF" : "";
                for (size_t i = 0; i < lines.size(); i++) t += lines[i] + (i == cell ? "x" : "") + ends[e][i % 3];
                return t;
            };
            EXPECT_EQ(read(text(SIZE_MAX)), std::string("empty"));
            for (size_t cell = 0; cell < lines.size() && e == k % 4; cell++)
                EXPECT_EQ(read(text(cell)), std::string("sheet"));
        }
    }
}

// What is not a file is refused by what it is, without waiting for a pipe's writer.
TEST_F(CsvFile, OnlyRegularFilesAreRead)
{
    const std::string folder = scratch_dir();
    EXPECT_EQ(csv_read_file(&table, folder.c_str(), msg, sizeof msg), ERR_IO);
    EXPECT_EQ(words_shown(msg), folder + " is a folder, not a file");
    EXPECT_EQ(table.header, nullptr);
#ifdef _WIN32
    const std::string device = "NUL";
#else
    const std::string device = "/dev/zero", pipe = scratch_path("pipe.csv");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    EXPECT_EQ(csv_read_file(&table, pipe.c_str(), msg, sizeof msg), ERR_IO);
    EXPECT_EQ(words_shown(msg), pipe + " is a device or a pipe, not a file");
#endif
    EXPECT_EQ(csv_read_file(&table, device.c_str(), msg, sizeof msg), ERR_IO);
    EXPECT_EQ(words_shown(msg), device + " is a device or a pipe, not a file");
}

#if !defined(_WIN32) && !defined(TAGMOOR_SANITIZED)
// Reads a large file with too little address space left for its block; exits with 0 when the
// failure says so. _exit leaves the scratch folder alone.
static void read_without_memory(const std::string& path)
{
    // What the process maps already, and 16 MiB more.
    long pages = 0;
    FILE* statm = fopen("/proc/self/statm", "r");
    if (!statm || fscanf(statm, "%ld", &pages) != 1) _exit(2);
    fclose(statm);
    const rlim_t bytes = (rlim_t)pages * (rlim_t)sysconf(_SC_PAGESIZE) + (16u << 20);
    const rlimit limit = {bytes, bytes};
    setrlimit(RLIMIT_AS, &limit);
    csv_table t = {};
    char message[256];
    engine_error e = csv_read_file(&t, path.c_str(), message, sizeof message);
    _exit(e == ERR_NOMEM && words_shown(message) == "not enough memory to read " + path ? 0 : 1);
}

TEST_F(CsvFile, MemoryShortageIsSaidSo)
{
    std::string bytes(60 << 20, 'x');
    bytes.replace(0, 4, "a,b\n");
    const std::string path = scratch_path("large.csv");
    ASSERT_TRUE(scratch_write(path, bytes));
    bytes.clear();
    EXPECT_EXIT(read_without_memory(path), testing::ExitedWithCode(0), "");
}
#endif

TEST_F(CsvFile, SizeLimitIs64MiB)
{
    std::string bytes(CSV_MAX_FILE_SIZE, 'x');
    bytes.replace(0, 6, "a,b\n1,");
    std::string path = scratch_path("limit.csv");
    ASSERT_TRUE(scratch_write(path, bytes));
    ASSERT_EQ(csv_read_file(&table, path.c_str(), msg, sizeof msg), ERR_OK) << msg;
    EXPECT_EQ(table.rows, 1);
    EXPECT_EQ(strlen(csv_cell(&table, 0, 1)), (size_t)CSV_MAX_FILE_SIZE - 6);
    csv_table_clear(&table);

    bytes += 'x';
    ASSERT_TRUE(scratch_write(path, bytes));
    EXPECT_EQ(csv_read_file(&table, path.c_str(), msg, sizeof msg), ERR_IO);
    EXPECT_STREQ(msg, "the file is 67108865 bytes, more than the 67108864 (64 MiB) that can be read");
}

// Text that is not UTF-8 is refused with its cause and what to do, by file and from memory
// alike: a Windows code page's accents, characters cut short or spelt long, a workbook file.
TEST(Csv, RefusesTextThatIsNotUtf8)
{
    auto not_utf8 = [](const char* where) {
        return std::string("not UTF-8 text (") + where + "); save the spreadsheet as CSV UTF-8";
    };
    const std::string ansi = not_utf8("line 2 holds the byte 0xE8");
    const std::string padded = std::string(70, 'x') + ",y\n";  // past the first 64 bytes
    const struct {
        std::string text;
        std::string message;
    } cases[] = {
        {std::string("\xFF\xFEN\0a\0m\0e\0\n\0", 12), "UTF-16 text; save the spreadsheet as UTF-8 CSV"},
        {std::string("\xFE\xFF\0N\0a", 6), "UTF-16 text; save the spreadsheet as UTF-8 CSV"},
        {std::string("Name\nTea\0\n", 10), "holds NUL bytes, so it is not UTF-8 text"},
        {std::string("N\0a\0m\0e\0", 8), "holds NUL bytes, so it is not UTF-8 text"},
        {"Name,Price\nCr\xE8me,1.00\n", ansi},
        {"Name,Price\r\nCr\xE8me,1.00\r\n", ansi},
        {"\xEF\xBB\xBFName,Price\r\"Caf\xC3\xA9\nCr\xE8me\",1\n", not_utf8("line 3 holds the byte 0xE8")},
        {padded + "\xC3\xA9t\xC3\xA9,\xA9", not_utf8("line 2 holds the byte 0xA9")},
        {"\xEF\xBB", not_utf8("line 1 holds the byte 0xEF")},  // too short for a byte-order mark
        {"a\n\xC0\xAF\n", not_utf8("line 2 holds the byte 0xC0")},      // a long form
        {"a\n\xED\xA0\x80\n", not_utf8("line 2 holds the byte 0xED")},  // a surrogate
        {"a\n\xC3", not_utf8("line 2 holds the byte 0xC3")},              // cut short
        {std::string("PK\x03\x04\x14\0\x06\0", 8), "a workbook file, not CSV text; save the spreadsheet as CSV UTF-8"},
        {"\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", "a workbook file, not CSV text; save the spreadsheet as CSV UTF-8"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        csv_table t = {};
        char msg[128];
        EXPECT_EQ(csv_parse_memory(&t, c.text.data(), c.text.size(), msg, sizeof msg), ERR_FORMAT);
        EXPECT_EQ(msg, c.message);
        EXPECT_EQ(t.header, nullptr);
        const std::string path = scratch_path("not-utf8.csv");
        ASSERT_TRUE(scratch_write(path, c.text));
        EXPECT_EQ(csv_read_file(&t, path.c_str(), msg, sizeof msg), ERR_FORMAT);
        EXPECT_EQ(msg, c.message);
    }
}

// (rows + 1) x columns up to the limit are a table; one row more is refused before the cells
// of the rows past the limit are made.
TEST(Csv, CellLimit)
{
    const int32_t columns = 4096, rows = CSV_MAX_CELLS / columns - 1;
    const std::string line = std::string(columns - 1, ',') + "\n";
    std::string text;
    for (int32_t r = 0; r <= rows; r++) text += line;
    csv_table t = {};
    char msg[160];
    ASSERT_EQ(csv_parse(&t, text.data(), text.size(), msg, sizeof msg), ERR_OK) << msg;
    EXPECT_EQ(t.columns, columns);
    EXPECT_EQ(t.rows, rows);
    EXPECT_STREQ(csv_cell(&t, rows - 1, columns - 1), "");
    csv_table_clear(&t);

    text += "\n";  // a blank last line is no row
    ASSERT_EQ(csv_parse(&t, text.data(), text.size(), msg, sizeof msg), ERR_OK) << msg;
    EXPECT_EQ(t.rows, rows);
    csv_table_clear(&t);

    text += "x\n";
    EXPECT_EQ(csv_parse(&t, text.data(), text.size(), msg, sizeof msg), ERR_RANGE);
    EXPECT_STREQ(msg, "4097 rows of 4096 columns with their header are more than the 16777216 cells a table may hold");
    EXPECT_EQ(t.header, nullptr);

    const std::string header(CSV_MAX_CELLS, ',');
    EXPECT_EQ(csv_parse(&t, header.data(), header.size(), msg, sizeof msg), ERR_RANGE);
    EXPECT_STREQ(msg, "16777217 columns are more than the 16777216 cells a table may hold");
}

TEST(Csv, TabDelimitedQuotedFieldKeepsItsEmptyNeighbour)
{
    EXPECT_EQ(csv_parse_show("a\tb\n\"x\"\t\n"), "a|b/x|");
    EXPECT_EQ(csv_parse_show("a\tb\tc\n\"x\"\t\ty\n"), "a|b|c/x||y");
    EXPECT_EQ(csv_parse_show("a,b\n\"x\"\t ,y\n"), "a|b/x|y");
}

// The reader finds fields 64 bytes at a time: a CR LF, a quoted field with line ends and
// doubled quotes in it, blanks before its quote or none, and a NUL byte read the same wherever
// they fall against those steps.
TEST(Csv, EveryPlaceAgainstTheReadersSteps)
{
    for (size_t step = 0; step < 280; step++) {
        const size_t pad = step / 2;
        const std::string x(pad, 'x'), blanks = step % 2 ? " \t" : "";
        const std::string text = "a,b\r\n" + x + "," + blanks + "\"q,\r\n\"\"z\"\"\" \r\n1,\"\"\r\n" + x + ".\r\n";
        EXPECT_EQ(csv_parse_show(text), "a|b/" + x + "|q,\r\n\"z\"/1|/" + x + ".|") << pad << blanks;

        std::string with_nul = text;
        with_nul[pad % with_nul.size()] = '\0';
        csv_table t = {};
        char msg[64];
        EXPECT_EQ(csv_parse(&t, with_nul.data(), with_nul.size(), msg, sizeof msg), ERR_FORMAT) << pad;
        EXPECT_STREQ(msg, "holds NUL bytes, so it is not UTF-8 text");
    }
}
