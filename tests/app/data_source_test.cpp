// The sources of the labels: the built-in sample, opened files, the one-label table, switching
// between them, the quantity column, the label model and the print gate.
#include "app/data_source.h"
#include "app/job_checks.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app_fixture.h"
#include "engine/catalog.h"
#include "support/scratch.h"

namespace {

// The EAN-13 check digit computed here, independently of the engine's encoder.
bool ean13_valid(const std::string& code)
{
    // The length check comes first, so indices 0 to 12 are in range.
    if (code.size() != 13) return false;
    int sum = 0;
    // Weights alternate 1, 3 from the first digit. For 4006381333931: 4+0+0+18+3+24+1+9+3+9+9+9 =
    // 89.
    for (int i = 0; i < 12; i++) sum += (code[i] - '0') * (i % 2 ? 3 : 1);
    // 89 % 10 = 9, and 10 - 9 = 1 matches the last digit; the outer % 10 turns a sum ending in 0
    // into check digit 0 rather than 10.
    return (10 - sum % 10) % 10 == code[12] - '0';
}

}  // namespace

TEST(AppSample, TwentyTeaShopRows)
{
    // With no words, start-up loads the built-in sample, whose headers and cells are pinned here.
    app_fixture f;
    const csv_table& t = f.state->table;
    ASSERT_EQ(t.rows, 20);
    ASSERT_EQ(t.columns, 3);
    EXPECT_STREQ(t.header[0], "Name");
    EXPECT_STREQ(t.header[1], "Retail");
    EXPECT_STREQ(t.header[2], "Barcode");
    EXPECT_STREQ(csv_cell(&t, 0, 0), "Earl Grey tea, 50 g");
    EXPECT_STREQ(csv_cell(&t, 11, 1), "32.00");
    EXPECT_STREQ(csv_cell(&t, 19, 0), "Honey, wildflower, 250 g");
    EXPECT_STREQ(csv_cell(&t, 19, 2), "8712345024666");
    // Every sample barcode is checked by a computation that does not use the engine's encoder.
    for (int32_t row = 0; row < t.rows; row++) EXPECT_TRUE(ean13_valid(csv_cell(&t, row, 2))) << row;
    EXPECT_STREQ(f.state->shown_name, "shop.csv (sample)");
    // None of the sample's headers is a quantity name, so no quantity column is chosen.
    EXPECT_EQ(f.state->quantity_column, -1);
}

TEST(AppSources, QuantityColumnByItsNames)
{
    const struct {
        const char* header;
        int32_t column;
    } cases[] = {
        {"Name,Price,Barcode", -1},
        {"Name,Count,qty", 2},  // "Qty" comes before "Count" and matches without regard to case
        {"copies,QUANTITY,Quantity", 1},  // the first header of the name, in whatever case
        {"Copies,Qty", 1},
        {"Name,\xE6\x95\xB0\xE9\x87\x8F", 1},
        {"\xE4\xBB\xBD\xE6\x95\xB0,\xE4\xBB\xB6\xE6\x95\xB0", 1},
    };
    // One fixture serves all cases; each rewrites quantity.csv and reopens it, so quantity_column
    // reflects only the latest headers.
    app_fixture f;
    for (const auto& c : cases) {
        const std::string path = app_scratch_csv("quantity.csv", std::string(c.header) + "\n1,2,3\n");
        app_open_csv(f.state, path.c_str());
        EXPECT_EQ(f.state->quantity_column, c.column) << c.header;
    }
}

TEST(AppSources, OpeningAFile)
{
    app_fixture f;
    app_state* s = f.state;
    // Set away from 0 to show that opening a file resets the row.
    s->row = 7;
    // Semicolon-separated; the "3 columns" status shows the separator was recognised, and the
    // multibyte name checks shown_name keeps its bytes.
    const std::string path = app_scratch_csv("\xC3\xA9tiquettes.csv", "Product;Price;EAN\nA;1;2\nB;3;4\n");
    app_open_csv(s, path.c_str());
    EXPECT_EQ(app_status(s), "2 rows, 3 columns");
    EXPECT_EQ(s->status_kind, APP_STATUS_INFO);
    EXPECT_EQ(s->row, 0);
    EXPECT_EQ(s->raster_key, -1);
    EXPECT_EQ(std::string(s->path), path);
    EXPECT_STREQ(s->shown_name, "\xC3\xA9tiquettes.csv");

    // A file that cannot be read changes nothing but the status line.
    const std::string missing = scratch_path("missing.csv");
    app_open_csv(s, missing.c_str());
    EXPECT_EQ(s->status_kind, APP_STATUS_ERROR);
    // rfind at position 0 is a prefix test: only the start of the failure text is pinned.
    EXPECT_EQ(app_status(s).rfind("Cannot read " + missing + ": ", 0), 0u) << app_status(s);
    // After the failed open, the table and path still belong to the file opened before.
    EXPECT_EQ(s->table.rows, 2);
    EXPECT_EQ(std::string(s->path), path);
    // A name that hides a character says which.
    const std::string spaced = scratch_path("missing\xC2\xA0.csv");
    // The status appends which hidden character the name holds.
    app_open_csv(s, spaced.c_str());
    EXPECT_EQ(app_status(s),
              "Cannot read " + spaced + ": cannot open " + spaced + ": no such file; the name holds a no-break "
              "space (U+00A0)");
}

TEST(AppSources, ShownNameFollowsTheLastSeparatorAndEndsAtAWholeCharacter)
{
    app_fixture f;
    // A folder given with the backslashes of a Windows dialog.
    const std::string folder = scratch_path("back");
    // Building the path from a u8string makes the filesystem read the bytes as UTF-8 rather than
    // the narrow native encoding.
    std::filesystem::create_directories(std::filesystem::path(std::u8string(folder.begin(), folder.end())));
    std::string name;
    for (int i = 0; i < 70; i++) name += "\xC3\xA9";  // 140 bytes, for a field of 128
    // Written with a forward slash, then opened with a backslash below.
    app_scratch_csv("back/" + name, "Name\nA\n");
    app_open_csv(f.state, (folder + "\\" + name).c_str());
#ifdef _WIN32
    // Per the existing comment each character is two bytes; 63 whole characters are 126 bytes, the
    // most that fit below the 128-byte field without splitting one.
    EXPECT_EQ(std::string(f.state->shown_name), name.substr(0, 126));
#else
    // Here the backslash is part of a file name, which does not exist.
    EXPECT_EQ(f.state->status_kind, APP_STATUS_ERROR);
    app_open_csv(f.state, (folder + "/" + name).c_str());
    EXPECT_EQ(std::string(f.state->shown_name), name.substr(0, 126));
#endif
}

TEST(AppSources, OneLabelAndBackKeepsTheFileTable)
{
    app_fixture f;
    app_state* s = f.state;
    const std::string path = app_scratch_csv("shop-qty.csv", "Name,Price,Qty\nA,1,2\nB,2,3\nC,3,0\n");
    app_open_csv(s, path.c_str());
    s->quantity_column = -1;  // chosen by hand: "One each"
    s->row = 2;
    // The typed name becomes the single cell of the one-label table.
    app_copy_text(s->name, sizeof s->name, "Tea");
    app_switch_source(s, APP_SOURCE_ONE_LABEL);
    EXPECT_EQ(app_status(s), "");
    EXPECT_EQ(s->source, APP_SOURCE_ONE_LABEL);
    EXPECT_EQ(s->table.rows, 1);
    EXPECT_STREQ(csv_cell(&s->table, 0, 0), "Tea");
    EXPECT_EQ(s->row, 0);
    // saved marks the file table as set aside while the one-label table is shown.
    ASSERT_TRUE(s->saved);

    app_switch_source(s, APP_SOURCE_FILE);
    EXPECT_EQ(s->source, APP_SOURCE_FILE);
    EXPECT_EQ(s->table.rows, 3);
    // Once the file table is restored, nothing remains set aside.
    EXPECT_FALSE(s->saved);
    EXPECT_EQ(s->quantity_column, 2);  // found again
    EXPECT_EQ(s->row, 2) << "the row shown before";
    EXPECT_EQ(s->raster_key, -1);

    // Opening a file from the one-label source drops the table set aside.
    app_switch_source(s, APP_SOURCE_ONE_LABEL);
    // Opening a file from the one-label source switches to files and empties saved_table.
    app_open_csv(s, path.c_str());
    EXPECT_EQ(s->source, APP_SOURCE_FILE);
    EXPECT_FALSE(s->saved);
    EXPECT_EQ(s->saved_table.rows, 0);
}

TEST(AppSources, BackToFilesWithNothingSetAsideBringsTheSample)
{
    // --one starts in the one-label source; the lines below discard the file table set aside.
    app_fixture f({"--one"});
    app_state* s = f.state;
    // Both the table and the flag are cleared, so the switch finds nothing to restore and falls
    // back to the sample.
    csv_table_free(&s->saved_table);
    s->saved = 0;
    app_switch_source(s, APP_SOURCE_FILE);
    EXPECT_EQ(s->table.rows, 20);
    EXPECT_EQ(app_status(s), "20 sample rows. Open your CSV to replace them.");
}

TEST(AppSources, TypedFieldsTheTemplateReads)
{
    const struct {
        const char* layout;
        const char* printer;
        bool name, price, barcode;
    } cases[] = {
        {"price", "zebra-zd230", true, true, false},
        {"barcode", "zebra-zd230", true, false, true},
        {"name", "zebra-zd230", true, false, false},
        {"price", "brother-ql-800", true, true, false},  // laid out, though the printer refuses it
    };
    // Only layout and printer change per case; the a4-3x8 stock stays.
    app_fixture f({"--one", "--size", "a4-3x8"});
    for (const auto& c : cases) {
        f.state->layout = app_layout_index(c.layout);
        f.state->printer = app_printer_index(c.printer);
        bool shown[APP_FIELD_COUNT];
        // Fills one flag per field index, telling whether the layout's template reads that field.
        app_one_label_fields(f.state, shown);
        EXPECT_EQ(shown[APP_FIELD_NAME], c.name) << c.layout << " " << c.printer;
        EXPECT_EQ(shown[APP_FIELD_PRICE], c.price) << c.layout << " " << c.printer;
        EXPECT_EQ(shown[APP_FIELD_BARCODE], c.barcode) << c.layout << " " << c.printer;
    }
}

TEST(AppSources, OneLabelCanPrintWhenItsBarcodesHaveValues)
{
    const struct {
        const char *name, *price, *barcode, *layout, *size;
        bool can_print;
    } cases[] = {
        {"", "", "", "price", "2x1", false},
        {"Tea", "", "", "price", "2x1", true},
        {"Tea", "", "", "barcode", "2x1", false},
        {"", "", "4006381333931", "barcode", "2x1", true},
        {"", "9.50", "", "name", "2x1", true},
        // Typed in full, but wider than the printer: the stock stops printing.
        {"Tea", "", "4006381333931", "barcode", "a4-3x8", false},
    };
    for (const auto& c : cases) {
        // A fresh fixture per case, since the typed fields come from the command line; empty
        // strings are passed as words.
        app_fixture f({"--one", "--name", c.name, "--price", c.price, "--barcode", c.barcode, "--layout", c.layout});
        // Set after start-up, replacing the stock and printer start-up chose.
        f.state->stock = app_stock_index(c.size);
        f.state->printer = app_printer_index("brother-ql-800");
        EXPECT_EQ(app_can_print(f.state), c.can_print) << c.name << "/" << c.barcode << "/" << c.layout;
    }
}

TEST(AppSources, FileCanPrintWithinTheJobLimits)
{
    std::string many = "Name,Price,Qty\n";
    // 11 rows of 500 make 5500 labels.
    for (int i = 0; i < 11; i++) many += "X,1.00,500\n";  // 5500 labels
    const struct {
        const char* file;
        std::string text;
        bool can_print;
    } cases[] = {
        {"one.csv", "Name,Price,Qty\nA,1.00,1\n", true},
        {"zero.csv", "Name,Price,Qty\nA,1.00,0\nB,1.00,0\n", false},
        {"bad.csv", "Name,Price,Qty\nA,1.00,lots\n", false},
        {"over.csv", many, false},
        {"header.csv", "Name,Price,Qty\n", false},
    };
    app_fixture f;
    // The sample prints before any file is opened.
    EXPECT_TRUE(app_can_print(f.state));
    for (const auto& c : cases) {
        app_open_csv(f.state, app_scratch_csv(c.file, c.text).c_str());
        EXPECT_EQ(app_can_print(f.state), c.can_print) << c.file;
    }
    // With loaded cleared, the gate refuses whatever the table holds.
    f.state->loaded = 0;
    EXPECT_FALSE(app_can_print(f.state));
    f.state->loaded = 1;  // the fixture frees the table
}

TEST(AppSources, LabelModelOfTheChoices)
{
    app_fixture f({"--size", "a4-3x8"});
    label_model model;
    // dpi comes from the printer and width and gap from the stock; a4-3x8 gives 63.5 mm.
    ASSERT_TRUE(app_build_label_model(f.state, &model));
    EXPECT_EQ(model.dpi, (int32_t)catalog_printer_at(f.state->printer)->dpi);
    EXPECT_EQ(model.width_mm, 63.5f);
    EXPECT_EQ(model.gap_mm, catalog_stock_at(f.state->stock)->gap_mm);
    // A printer narrower than the stock is the job's refusal, not the model's.
    f.state->printer = app_printer_index("brother-ql-800");
    EXPECT_TRUE(app_build_label_model(f.state, &model));
    // An index equal to the count is one past the last printer, so building the model fails.
    f.state->printer = catalog_printer_count();
    EXPECT_FALSE(app_build_label_model(f.state, &model));
}

// The quantity column is the one chosen, by its index: a sheet may give two columns one name.
TEST(AppSources, JobOptionsCountByTheQuantityColumnChosen)
{
    app_fixture f;
    // Of two columns named Qty, the first is chosen: index 2.
    app_open_csv(f.state, app_scratch_csv("q.csv", "Name,Price,Qty,Qty\nA,1,2,10\n").c_str());
    EXPECT_EQ(f.state->quantity_column, 2);
    EXPECT_EQ(app_label_total(f.state), 2);
    f.state->quantity_column = 3;
    // The total follows the column chosen: row A's 10, not its 2.
    EXPECT_EQ(app_label_total(f.state), 10);
    job_options options;
    app_make_job_options(&options, f.state);
    EXPECT_TRUE(options.quantity_by_index);
    EXPECT_EQ(options.quantity_index, 3);
    EXPECT_EQ(options.copies, 0);
    const struct {
        int32_t column;
        uint32_t source;
    } none[] = {{-1, APP_SOURCE_FILE}, {4, APP_SOURCE_FILE}, {1, APP_SOURCE_ONE_LABEL}};
    for (const auto& c : none) {
        f.state->quantity_column = c.column;
        f.state->source = c.source;
        app_make_job_options(&options, f.state);
        EXPECT_FALSE(options.quantity_by_index) << c.column;
        EXPECT_EQ(options.quantity_column, nullptr);
    }
}
