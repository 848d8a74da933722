// The main window as a user sees and drives it: the header's counts and gated buttons, the
// settings column for each source with its column roles, stepping through rows, the zoom and its
// badge following the window, no label for a row the job skips, the status row, and the open and
// save dialogs; choosing by keys alone, a row stepper that stays under the pointer and repeats
// while held, and a toolbar whole in the least window; the header's reason, the status row and
// the note under a typed field whole and in place at the least and the first size; pictures of
// the sample shop and of a cut note in light and dark.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/data_source.h"
#include "app/job_checks.h"
#include "app/job_actions.h"
#include "app/preview.h"
#include "app/problem_report.h"
#include "app/ui_parts.h"
#include "support/scratch.h"
#include "window_rig.h"

namespace {

// A spreadsheet of 30 rows whose names at the rows given (counted from 1) hold a character the
// label font lacks.
std::string bad_rows_csv(const char* name, std::initializer_list<int> bad)
{
    std::string text = "Name,Price,Barcode\n";
    for (int row = 1; row <= 30; row++)
        text += (std::find(bad.begin(), bad.end(), row) != bad.end() ? "Cr\xC3\xA8me " : "Tea ") +
                std::to_string(row) + ",1.00,4006381333931\n";
    return app_scratch_csv(name, text);
}

// A spreadsheet of rows whose Quantity cells are the texts given.
std::string quantities_csv(const char* name, std::initializer_list<const char*> quantities)
{
    std::string text = "Name,Price,Barcode,Quantity\n";
    int row = 0;
    for (const char* q : quantities) text += "Tea " + std::to_string(row++) + ",1.00,4006381333931," + q + "\n";
    return app_scratch_csv(name, text);
}

std::string status(const window_rig& w)
{
    return app_status(w.state);
}

}  // namespace

namespace {

// Whether any text of the last frame holds the words.
bool shows_anywhere(window_rig& w, const char* words)
{
    for (int32_t i = 0; i < inspect_node_count(w.rig.h.ctx); i++) {
        const qel_node* n = inspect_node(w.rig.h.ctx, i);
        if ((n->flags & QEL_NODE_TEXT) && n->text && std::string(n->text, (size_t)n->text_length).find(words) !=
                                                          std::string::npos)
            return true;
    }
    return false;
}

const char* const a4_sheet = "A4 sheet, 3 \xC3\x97 8 grid (63.5 \xC3\x97 38.1 mm each)";
const char* const dymo_450 = "DYMO LabelWriter 450 (300 dpi)";

// The note under a typed field in the last frame; null when none shows.
const qel_node* lacking_note(window_rig& w)
{
    for (int32_t i = 0; i < inspect_node_count(w.rig.h.ctx); i++) {
        const qel_node* n = inspect_node(w.rig.h.ctx, i);
        if ((n->flags & QEL_NODE_TEXT) && n->text && std::string(n->text).rfind("The label font has no ", 0) == 0)
            return n;
    }
    return nullptr;
}

// "C\u00e0 ph\u00ea s\u1eefa \u0111\u00e1" decomposed, as a Mac or a combining-mark keyboard writes it.
const char* const decomposed_name = "Ca\xCC\x80 phe\xCC\x82 su\xCC\x9B\xCC\x83" "a \xC4\x91" "a\xCC\x81";

// The window of the words in its least size at the scale.
void least_window(window_rig& w, float scale)
{
    qel_ctx_set_display(w.rig.h.ctx, 900, 620, scale);
    w.settle();
}

// The text typed into the field over what it held.
void type_over(window_rig& w, const char* field, const char* text)
{
    w.click_id(field);
    w.rig.h.tap(QEL_KEY_A, QEL_MOD_CTRL);
    w.rig.h.type(text);
    w.settle();
}

}  // namespace

TEST(AppWindowPicture, SampleShop)
{
    for (uint32_t mode : {QEL_THEME_LIGHT, QEL_THEME_DARK}) {
        window_rig w({}, mode);
        EXPECT_TRUE(picture_matches(w.rig.shot(), themed_picture("app/main_window", "", mode), PICTURE_TOLERANCE));
    }
}

// The window after opening tests/data/app/the.csv under a name with accents and a euro sign, as
// the program under Wine shows it after its open dialog.
TEST(AppWindowPicture, OpenedSpreadsheet)
{
    std::string text;
    ASSERT_TRUE(scratch_read(std::string(getenv("TAGMOOR_TEST_DATA")) + "/app/the.csv", &text));
    window_rig w;
    w.answer = app_scratch_csv("th\xC3\xA9 \xE2\x82\xAC.csv", text);
    w.click_text("Open CSV\u2026");
    w.rig.h.move(-1e6f, -1e6f);
    w.settle();
    EXPECT_TRUE(picture_matches(w.rig.shot(), "app/opened_csv_light.png", PICTURE_TOLERANCE));
}

// The least window with a typed name whose note is cut to its line, the fields below it in place.
TEST(AppWindowPicture, ANoteCutToItsLine)
{
    for (uint32_t mode : {QEL_THEME_LIGHT, QEL_THEME_DARK}) {
        window_rig w({"--one", "--name", "Tea", "--price", "1.00"}, mode);
        least_window(w, 1);
        type_over(w, "v-name", decomposed_name);
        w.rig.h.move(-1e6f, -1e6f);
        w.settle();
        EXPECT_TRUE(picture_matches(w.rig.shot(), themed_picture("app/cut_note", "", mode), PICTURE_TOLERANCE));
    }
}

TEST(AppWindow, HeaderCountsTheLabelsAndGatesItsButtons)
{
    // 20 rows adding up to 35 labels; a file whose every quantity is 0 prints nothing.
    std::initializer_list<const char*> twenty = {"1", "2", "3", "1", "1", "1", "1", "1", "1", "1",
                                                 "1", "1", "1", "1", "1", "1", "1", "1", "1", "13"};
    // Quantities of 0 print nothing, but the print sheet, which chooses the quantity column, opens.
    const struct {
        std::string path;
        const char* button;
        bool sheet, save;
    } cases[] = {
        {"", "Print 20 labels", true, true},
        {quantities_csv("35.csv", twenty), "Print 35 labels", true, true},
        {quantities_csv("one.csv", {"1"}), "Print 1 label", true, true},
        {quantities_csv("none.csv", {"0", "0"}), "Print", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        window_rig w(c.path.empty() ? std::vector<const char*>{} : std::vector<const char*>{"--demo", c.path.c_str()});
        EXPECT_TRUE(w.shows(c.button));
        w.click_text(c.button);
        EXPECT_EQ(w.state->print_sheet_open, c.sheet);
        w.state->print_sheet_open = 0;
        w.answer = scratch_path("saved.job");
        w.click_text("Save job\u2026");
        EXPECT_EQ(w.asked.size(), c.save ? 1u : 0u);
    }
}

TEST(AppWindow, OpenAndSaveGoThroughTheChosenPaths)
{
    window_rig w;
    // A cancelled dialog changes nothing.
    w.click_text("Open CSV\u2026");
    ASSERT_EQ(w.asked, std::vector<std::string>{"Open a spreadsheet"});
    EXPECT_EQ(status(w), "20 sample rows. Open your CSV to replace them.");

    w.answer = quantities_csv("shop \xC3\xA9t\xC3\xA9.csv", {"2", "0", ""});
    w.click_text("Open CSV\u2026");
    EXPECT_EQ(status(w), "3 rows, 4 columns");
    EXPECT_TRUE(w.shows("shop \xC3\xA9t\xC3\xA9.csv"));
    EXPECT_TRUE(w.shows("3 rows"));
    EXPECT_TRUE(w.shows("Print 3 labels"));

    const std::string saved = scratch_path("labels.zpl");
    w.answer = saved;
    w.click_text("Save job\u2026");
    EXPECT_EQ(w.asked.back(), "Save the printer job");
    std::string bytes;
    ASSERT_TRUE(scratch_read(saved, &bytes));
    EXPECT_EQ(status(w), "Saved 3 labels (" + std::to_string(bytes.size()) + " bytes of zpl) to " + saved);
}

// One row is one row, one column one column, wherever the window counts them.
TEST(AppWindow, OneRowAndOneColumnAreCountedSingular)
{
    window_rig w({"--layout", "name"});
    w.answer = app_scratch_csv("names.csv", "Name\nTea\n");
    w.click_text("Open CSV\u2026");
    EXPECT_EQ(status(w), "1 row, 1 column");
    EXPECT_TRUE(w.shows("1 row"));
    EXPECT_TRUE(w.shows("1 column"));
}

// Save job never writes over the spreadsheet the window reads, under any spelling of its path:
// it says why before anything is written, and the sheet on disk and in the window stay.
TEST(AppWindow, SaveJobRefusesTheOpenSpreadsheet)
{
    const std::string text = "Name,Price,Barcode\nTea,4.50,4006381333931\n";
    const std::filesystem::path sheet = app_scratch_csv("europe-ascii.csv", text), folder = sheet.parent_path();
    std::filesystem::create_directories(folder / "sub");
    const std::filesystem::path linked = folder / "linked.csv";
    std::filesystem::remove(linked);
    std::filesystem::create_hard_link(sheet, linked);
    std::vector<std::string> spellings = {sheet.string(), (folder / "sub" / ".." / "europe-ascii.csv").string(),
                                          (folder / "." / "europe-ascii.csv").string(), linked.string()};
#ifdef _WIN32
    spellings.push_back((folder / "EUROPE-ASCII.CSV").string());
#endif
    window_rig w({"--demo", sheet.string().c_str()});
    for (const std::string& spelling : spellings) {
        SCOPED_TRACE(spelling);
        w.answer = spelling;
        w.click_text("Save job\u2026");
        EXPECT_EQ(status(w), spelling + " is the spreadsheet being read; save the job to another file.");
        EXPECT_TRUE(w.shows("problem"));
        std::string kept;
        ASSERT_TRUE(scratch_read(sheet.string(), &kept));
        EXPECT_EQ(kept, text);
        EXPECT_TRUE(w.shows("1 of 1"));
    }
    // Another file is written.
    w.answer = (folder / "labels.zpl").string();
    w.click_text("Save job\u2026");
    EXPECT_EQ(w.state->status_kind, APP_STATUS_INFO) << status(w);
    EXPECT_TRUE(std::filesystem::exists(folder / "labels.zpl"));
}

TEST(AppWindow, SettingsColumnListsSixColumnsWithTheirRoles)
{
    const std::string path = app_scratch_csv("nine.csv", "A,Name,Price,Qty,Barcode,F,G,H,I\n"
                                                         "a,Tea,1.00,2,4006381333931,f,g,h,i\n");
    window_rig w({"--demo", path.c_str(), "--layout", "barcode"});
    EXPECT_TRUE(w.shows("9 columns"));
    for (const char* header : {"A", "Name", "Price", "Qty", "Barcode", "F"}) EXPECT_TRUE(w.shows(header)) << header;
    for (const char* header : {"G", "H", "I"}) EXPECT_FALSE(w.shows(header)) << header;
    EXPECT_TRUE(w.shows("barcode"));
    EXPECT_TRUE(w.shows("count"));

    // A stock wider than the printer still lays the template out on the columns; the job says why
    // it cannot print.
    w.state->stock = app_stock_index("a4-3x8");
    w.state->printer = app_printer_index("brother-ql-800");
    w.settle();
    EXPECT_TRUE(w.shows("barcode"));
    EXPECT_TRUE(w.shows("count"));
    EXPECT_TRUE(w.shows("A4 sheet (63.5 mm) is wider than the QL-800 takes (62 mm)."));
    EXPECT_TRUE(w.shows("problem"));
}

namespace {

// A shop's export of eight columns, the quantity column last.
const char* const export_csv = "STT,M\xC3\xA3 h\xC3\xA0ng,Name,\xC4\x90VT,Price,Barcode,T\xE1\xBB\x93n kho,Qty\n"
                               "1,TRA-01,Tea,g\xC3\xB3i,1.00,4006381333931,12,2\n";

// The settings column's texts from its count of columns on, in order: each header listed, the
// badge beside it, and the count of those left out.
std::vector<std::string> listed_columns(window_rig& w)
{
    qel_context* ctx = w.rig.h.ctx;
    const qel_rect settings = w.rig.h.rect(w.id("settings"));
    std::vector<std::string> texts;
    for (int32_t i = 0; i < inspect_node_count(ctx); i++) {
        const qel_node* n = inspect_node(ctx, i);
        if (!(n->flags & QEL_NODE_TEXT) || !n->text || n->rect.x >= settings.x + settings.w) continue;
        const std::string text(n->text, (size_t)n->text_length);
        const size_t count = text.find(" column");
        if (!texts.empty() || (count != std::string::npos && count == text.find_first_not_of("0123456789")))
            texts.push_back(text);
    }
    return texts;
}

}  // namespace

// Past the first six columns, those that play a role are listed with their badges, and the rest
// counted; nothing is counted when every later column is listed.
TEST(AppWindow, SettingsColumnListsTheLaterColumnsThatPlayARole)
{
    const struct {
        const char* csv;
        std::vector<std::string> listed;
    } cases[] = {
        {export_csv,
         {"8 columns", "STT", "M\xC3\xA3 h\xC3\xA0ng", "Name", "text", "\xC4\x90VT", "Price", "text", "Barcode",
          "Qty", "count", "and 1 more"}},
        {"Name,Price,Barcode,Qty,E,F\nTea,1.00,4006381333931,2,e,f\n",
         {"6 columns", "Name", "text", "Price", "text", "Barcode", "Qty", "count", "E", "F"}},
        {"Name,Price,Barcode,Qty,E,F,G\nTea,1.00,4006381333931,2,e,f,g\n",
         {"7 columns", "Name", "text", "Price", "text", "Barcode", "Qty", "count", "E", "F", "and 1 more"}},
        {"A,B,C,D,E,Name,Price,Qty\na,b,c,d,e,Tea,1.00,2\n",
         {"8 columns", "A", "B", "C", "D", "E", "Name", "text", "Price", "text", "Qty", "count"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.csv);
        window_rig w({"--demo", app_scratch_csv("columns.csv", c.csv).c_str()});
        EXPECT_EQ(listed_columns(w), c.listed);
    }
}

// The shop's export in the least window: the first six columns, the quantity column past them with
// its badge, and the one left out counted.
TEST(AppWindowPicture, LaterColumnsThatPlayARole)
{
    const std::string path = app_scratch_csv("export.csv", export_csv);
    for (uint32_t mode : {QEL_THEME_LIGHT, QEL_THEME_DARK}) {
        window_rig w({"--demo", path.c_str()}, mode);
        qel_ctx_set_display(w.rig.h.ctx, 900, 620, 1);
        w.settle();
        // The settings column scrolled to its end, where the columns are listed.
        w.rig.h.move(100, 300);
        w.rig.h.wheel(0, -30);
        w.settle(2);
        w.rig.h.move(-1e6f, -1e6f);
        w.settle();
        EXPECT_TRUE(picture_matches(w.rig.shot(), themed_picture("app/later_columns", "", mode), PICTURE_TOLERANCE));
    }
}

TEST(AppWindow, RowButtonsStepThroughTheTable)
{
    window_rig w;
    EXPECT_TRUE(w.shows("1 of 20"));
    w.click_text("\u2039");  // disabled at the first row
    EXPECT_EQ(w.state->row, 0);
    const int64_t first = w.state->raster_key;
    w.click_text("\u203A");
    EXPECT_EQ(w.state->row, 1);
    EXPECT_TRUE(w.shows("2 of 20"));
    EXPECT_NE(w.state->raster_key, first);
    EXPECT_TRUE(w.state->raster_valid);
    w.click_text("\u2039");
    EXPECT_EQ(w.state->row, 0);

    window_rig last({"--row", "19"});
    EXPECT_TRUE(last.shows("20 of 20"));
    last.click_text("\u203A");
    EXPECT_EQ(last.state->row, 19);

    window_rig one({"--demo", quantities_csv("single.csv", {"1"}).c_str()});
    one.click_text("\u203A");
    one.click_text("\u2039");
    EXPECT_EQ(one.state->row, 0);
    EXPECT_TRUE(one.shows("1 of 1"));
}

TEST(AppWindow, OneLabelSourceShowsTheTypedFieldsItPrints)
{
    window_rig w({"--layout", "barcode"});
    w.click_text("One label");
    EXPECT_EQ(w.state->source, APP_SOURCE_ONE_LABEL);
    EXPECT_FALSE(w.shows("1 of 1")) << "no row counter for one label";
    EXPECT_FALSE(w.shows("\u203A"));
    EXPECT_NE(w.rig.h.rect(w.id("v-barcode")).w, 0);
    // Nothing typed yet: one label, which cannot print.
    w.click_text("Print 1 label");
    EXPECT_FALSE(w.state->print_sheet_open);

    w.click_id("v-name");
    w.rig.h.type("Tea");
    w.settle();
    EXPECT_STREQ(csv_cell(&w.state->table, 0, 0), "Tea");
    EXPECT_EQ(status(w), "Type the barcode to see this label.");
    EXPECT_FALSE(w.shows("problem")) << "information, not an error";
    w.click_id("v-barcode");
    w.rig.h.type("4006381333931");
    w.settle();
    EXPECT_TRUE(w.state->raster_valid);
    EXPECT_TRUE(w.shows("Print 1 label"));

    // The name-only template reads only the name.
    window_rig name({"--one", "--layout", "name"});
    EXPECT_NE(name.rig.h.rect(name.id("v-name")).w, 0);
    EXPECT_EQ(name.rig.h.rect(name.id("v-price")).w, 0);
    EXPECT_EQ(name.rig.h.rect(name.id("v-barcode")).w, 0);

    // Back to the file: the sample with its rows.
    name.click_text("From a file");
    EXPECT_TRUE(name.shows("1 of 20"));
}

TEST(AppWindow, ZoomBadgeFollowsTheZoomAndTheWindowWithoutLagging)
{
    window_rig w;
    auto fitted = [&] { return "fitted " + std::to_string((int)(w.state->fit_scale * 100 + 0.5f)) + "%"; };
    EXPECT_TRUE(w.shows(fitted().c_str()));

    // A smaller window: the frame that sees the new size asks for the one that fits to it.
    qel_ctx_set_display(w.rig.h.ctx, 950, 640, 1);
    const float before = w.state->fit_scale;
    for (int frames = 0; frames < 6 && (frames == 0 || qel_needs_redraw(w.rig.h.ctx)); frames++) w.settle(1);
    EXPECT_LT(w.state->fit_scale, before);
    EXPECT_TRUE(w.shows(fitted().c_str()));
    EXPECT_EQ(w.state->texture_width, (int32_t)(192 * w.state->fit_scale + 0.5f));

    const struct {
        const char* item;
        uint32_t zoom;
        const char* badge;
    } cases[] = {{"1:1", APP_ZOOM_1X, "true size"}, {"2x", APP_ZOOM_2X, "zoomed"}, {"3x", APP_ZOOM_3X, "zoomed"}};
    for (const auto& c : cases) {
        w.click_text(c.item);
        EXPECT_EQ(w.state->zoom, c.zoom);
        EXPECT_TRUE(w.shows(c.badge)) << c.item;
        EXPECT_EQ(w.state->texture_width, 192 * (int32_t)c.zoom);
    }
}

TEST(AppWindow, SelectsChooseStockTemplatePrinterAndQueue)
{
    window_rig w;
    EXPECT_TRUE(w.shows("none found"));
    w.set_queues({"Front desk", "Caf\xC3\xA9 back room"});
    w.settle();
    EXPECT_FALSE(w.shows("none found"));

    w.choose("size", "1 \xC3\x97 2 in, portrait (address)");
    EXPECT_EQ(w.state->stock, app_stock_index("1x2"));
    EXPECT_TRUE(w.shows("25.4 \xC3\x97 50.8 mm \xC2\xB7 203 dpi"));
    w.choose("layout", "Barcode");
    EXPECT_EQ(w.state->layout, app_layout_index("barcode"));
    EXPECT_TRUE(w.shows("barcode"));

    // Another printer renders again at its resolution.
    w.choose("printer", "Zebra ZD421 (300 dpi, ZPL)");
    EXPECT_EQ(w.state->printer, app_printer_index("zebra-zd421-300"));
    EXPECT_TRUE(w.state->raster_valid);
    EXPECT_EQ(w.state->raster.width, 300);
    EXPECT_TRUE(w.shows("25.4 \xC3\x97 50.8 mm \xC2\xB7 300 dpi"));

    w.choose("queue", "Caf\xC3\xA9 back room");
    EXPECT_EQ(w.state->queue, 1u);
}

// Queues come and go while the program runs: the queue select lists them again as it opens, by
// the pointer or by a key, keeping the chosen one while it is there; a print that fails lists
// them again too, so that a queue gone from the machine leaves the list.
TEST(AppWindow, QueuesAreListedAgainAsTheirSelectOpensAndAfterAFailedPrint)
{
    window_rig w;
    w.set_queues({"Front desk", "tagmoor-no-such-queue"});
    w.settle();
    w.choose("queue", "tagmoor-no-such-queue");
    w.queues = {"Office laser", "tagmoor-no-such-queue"};
    w.click_id("queue");
    EXPECT_TRUE(w.shows("Office laser"));
    EXPECT_FALSE(w.shows("Front desk"));
    EXPECT_EQ(w.state->queue, 1u) << "the chosen queue stays chosen";
    w.rig.h.tap(QEL_KEY_ESCAPE);
    w.settle(30);
    w.queues = {"Shop counter", "tagmoor-no-such-queue"};
    ASSERT_EQ(qel_focused_id(w.rig.h.ctx), w.id("queue"));
    w.rig.h.tap(QEL_KEY_DOWN);
    w.settle();
    EXPECT_TRUE(w.shows("Shop counter"));
    w.rig.h.tap(QEL_KEY_ESCAPE);
    w.settle(30);

    w.queues = {"Shop counter"};
    w.click_text("Print 20 labels");
    w.click_text("Print 20");
    EXPECT_EQ(status(w).rfind("Print failed: ", 0), 0u) << status(w);
    ASSERT_EQ(w.state->queue_count, 1);
    EXPECT_STREQ(w.state->queue_names[0], "Shop counter");
}

TEST(AppWindow, StatusRowMarksOnlyErrors)
{
    window_rig w;
    EXPECT_FALSE(w.shows("problem"));
    app_status_error(w.state, "Print failed: %s", "paper out");
    w.settle();
    EXPECT_TRUE(w.shows("problem"));
    EXPECT_TRUE(w.shows("Print failed: paper out"));
    app_status_clear(w.state);
    w.settle();
    EXPECT_FALSE(w.shows("problem"));
    EXPECT_FALSE(w.shows("Print failed: paper out"));
}

// Sheets whose headers the template cannot use show and print no placeholders: the preview draws
// no label on any row, Print and Save are off, the header and the status line say why, and
// neither saving nor a report writes the job.
TEST(AppWindow, SheetsWithoutTheTemplatesColumnsCannotPrintAndSayWhy)
{
    const struct {
        const char* file;
        const char* text;
        std::string reason;
    } cases[] = {
        {"lager.csv", "Artikelnummer;Lagerort\n4711;B3\n4712;B4\n",
         app_no_column_words("lager.csv", "name", "\"Artikelnummer\" and \"Lagerort\"")},
        {"export.csv", "Bezeichnung;Preis;EAN\nTee;4,50;4006381333931\nKanne;32,00;8712345013707\n",
         app_no_column_words("export.csv", "name", "\"Bezeichnung\", \"Preis\" and \"EAN\"")},
        {"europe.csv", "Name;Preis;EAN\nTee;4,50;4006381333931\nKanne;32,00;8712345013707\n",
         app_no_column_words("europe.csv", "price", "\"Name\", \"Preis\" and \"EAN\"")},
        // A shop's own language.
        {"loja.csv", "Produto;Pre\xC3\xA7o;C\xC3\xB3" "digo de barras;Quantidade\nCh\xC3\xA1;1,50;123;2\nCaneca;4,00;456;1\n",
         app_no_column_words(
             "loja.csv", "name",
             "\"Produto\", \"Pre\xC3\xA7o\", \"C\xC3\xB3" "digo de barras\" and \"Quantidade\"")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = app_scratch_csv(c.file, c.text);
        window_rig w({"--demo", path.c_str()});
        EXPECT_TRUE(w.shows(c.reason.c_str()));
        for (int row = 0; row < 2; row++) {
            EXPECT_FALSE(w.state->raster_valid) << "row " << row + 1 << " is drawn with a placeholder";
            EXPECT_EQ(status(w), c.reason);
            w.click_text("\u203A");
        }
        w.click_id("###print");
        EXPECT_FALSE(w.state->print_sheet_open);
        w.answer = scratch_path("placeholders.zpl");
        w.click_text("Save job\u2026");
        EXPECT_TRUE(w.asked.empty());
        app_save_job(w.state, app_ui_choose_file, nullptr);
        EXPECT_TRUE(w.asked.empty()) << "refused before a file is asked for";
        EXPECT_EQ(status(w), c.reason);
        EXPECT_EQ(w.state->status_kind, APP_STATUS_ERROR);
        app_status_clear(w.state);
        app_report_problem(w.state);
        EXPECT_EQ(status(w), std::string("No report was made. ") + c.reason);
        EXPECT_FALSE(w.state->problem_dialog_open);
        EXPECT_STREQ(w.state->report.job_path, "") << "no report is written";
    }
}

// A frame looks at no row of the sheet while the table and the choices stay: stepping through
// the rows, opening the print sheet and moving the pointer decide nothing; a change of the
// quantity column decides the job's verdict once, looking at each row once.
TEST(AppWindow, AFrameLooksAtNoRowUntilTheJobChanges)
{
    std::string csv = "Name,Price,Qty,Copies\n";
    for (int i = 0; i < 2000; i++) csv += "Tea,1.00,1,2\n";
    window_rig w({"--demo", app_scratch_csv("rows.csv", csv).c_str()});
    const uint32_t decided = w.state->verdict.decisions;
    EXPECT_GE(decided, 1u);
    w.click_text("\u203A");
    w.rig.h.move(300, 300);
    w.click_id("###print");
    w.settle(20);
    EXPECT_TRUE(w.state->print_sheet_open);
    EXPECT_EQ(w.state->verdict.decisions, decided);
    w.open_quantity();
    w.rig.h.type("Copies");
    w.rig.h.tap(QEL_KEY_ENTER);
    w.settle();
    ASSERT_EQ(w.state->quantity_column, 3);
    EXPECT_EQ(w.state->verdict.decisions, decided + 1);
    const job_verdict& v = w.state->verdict.verdict;
    EXPECT_EQ(v.printing_rows + v.count.skipped + v.count.empty, 2000);
    EXPECT_EQ(v.count.labels, 4000);
    w.settle(20);
    EXPECT_EQ(w.state->verdict.decisions, decided + 1);
}

// Rows the job skips are stepped to as any other, and the line under the preview says why the job
// prints no label of them; rows that cannot print are counted among the rows that print.
TEST(AppWindow, RowsTheJobSkipsSayWhyAsTheStepperReachesThem)
{
    const std::string path =
        app_scratch_csv("skips.csv", "Name,Price,Qty\nTea,1.00,1\n,,\nMug,2.00,0\nCr\xC3\xA8me,3.00,1\n");
    window_rig w({"--demo", path.c_str()});
    EXPECT_EQ(header_reason(w), "1 row of 2 cannot print. Row 4: the label font has no \"\xC3\xA8\" in column Name.");
    const char* const lines[] = {"Row 2 is skipped: every cell is empty.", "Row 3 is skipped: its quantity is 0.",
                                 "Row 4: the label font has no \"\xC3\xA8\" in column Name."};
    for (const char* line : lines) {
        w.click_text("\u203A");
        EXPECT_EQ(status(w), line);
    }
    w.click_text("\u2039");
    w.click_text("\u2039");
    w.click_text("\u2039");
    EXPECT_EQ(status(w), "") << "the first row prints";
}

// A row's line is what the job makes of it, asked before the row is drawn: a row the job skips is
// said to be skipped whatever its cells hold, and a row with cells past the header is said to have
// them, whatever its shifted cells would make of its quantity or its barcode.
TEST(AppWindow, ARowsLineIsTheJobsWordOnIt)
{
    const struct {
        const char* csv;
        const char* line;  // of the second row, whose label is not drawn
    } cases[] = {
        {"Name,Price,Barcode,Qty\nTea,1.00,4006381333931,1\nCr\xC3\xA8me,1.00,4006381333931,0\n",
         "Row 2 is skipped: its quantity is 0."},
        {"Name,Price,Barcode,Qty\nTea,1.00,4006381333931,1\nMug,1.00,4006381333931,0\n",
         "Row 2 is skipped: its quantity is 0."},
        {"Name,Price,Barcode,Qty\nTea,1.00,4006381333931,1\nMug,1.00,,0\n", "Row 2 is skipped: its quantity is 0."},
        {"Name;Price;Barcode\nTea;1.00;4006381333931\n;;;\n", "Row 2 is skipped: every cell is empty."},
        // Its shifted cells would make a label of "50" as its barcode: none is drawn.
        {"Name,Price,Barcode,Qty\nTea,1.00,4006381333931,1\nMug,12,50,7891234500007,2\n",
         "Row 2: it has 5 cells where the header has 4; a cell holding a comma must be quoted, as \"12,50\"."},
    };
    for (const auto& c : cases) {
        window_rig w({"--demo", app_scratch_csv("rows.csv", c.csv).c_str(), "--layout", "barcode"});
        w.click_text("\u203A");
        EXPECT_EQ(status(w), c.line) << c.csv;
        EXPECT_FALSE(w.state->raster_valid) << c.csv;
    }
}

namespace {

// The white of a label's card on the preview canvas within its rounded corners, in pixels of the
// light theme's last frame.
int64_t card_pixels(window_rig& w)
{
    const picture p = w.rig.shot();
    const qel_rect canvas = w.rig.h.rect(w.id("preview"));
    const int32_t inset = APP_PREVIEW_RADIUS;
    int64_t white = 0;
    for (int32_t y = (int32_t)canvas.y + inset; y < (int32_t)(canvas.y + canvas.h) - inset; y++)
        for (int32_t x = (int32_t)canvas.x + inset; x < (int32_t)(canvas.x + canvas.w) - inset; x++)
            white += memcmp(&p.rgba[((size_t)y * (size_t)p.width + (size_t)x) * 4], "\xFF\xFF\xFF\xFF", 4) == 0;
    return white;
}

// The zoom badge as it shows ("fitted 100%"); "" while none shows.
std::string zoom_badge(window_rig& w)
{
    qel_context* ctx = w.rig.h.ctx;
    for (int32_t i = 0; i < inspect_node_count(ctx); i++) {
        const qel_node* n = inspect_node(ctx, i);
        if (!(n->flags & QEL_NODE_TEXT) || !n->text) continue;
        const std::string text(n->text, (size_t)n->text_length);
        bool seen = true;
        for (const qel_node* p = n; p; p = inspect_node(ctx, p->parent)) seen &= p->opacity > 0;
        if (seen && (text.rfind("fitted ", 0) == 0 || text == "true size" || text == "zoomed")) return text;
    }
    return "";
}

}  // namespace

// A row the job skips prints no label, so the preview draws none, in every shape of a row of empty
// cells and for a quantity of 0, as the console's preview draws none: the line says why alone and
// no zoom badge claims a label. A row that prints is drawn again, and the print sheet and the
// problem report count the labels the job prints, leaving the rows out as check does.
TEST(AppWindow, ARowTheJobSkipsShowsItsReasonAndNoLabel)
{
    const std::string path = app_scratch_csv("skipped.csv", "Name,Price,Qty\n\n \t \n,\n \t, ,\nMug,2.00,0\nTea,1.00,1\n");
    const char* const lines[] = {
        "Row 1 is skipped: every cell is empty.",  // a blank line
        "Row 2 is skipped: every cell is empty.",  // blanks alone
        "Row 3 is skipped: every cell is empty.",  // a separator alone
        "Row 4 is skipped: every cell is empty.",  // blanks and separators
        "Row 5 is skipped: its quantity is 0.",
    };
    window_rig w({"--demo", path.c_str()});
    for (const char* line : lines) {
        EXPECT_EQ(status(w), line);
        EXPECT_EQ(card_pixels(w), 0) << line;
        EXPECT_EQ(zoom_badge(w), "") << line;
        w.click_text("\u203A");
    }
    EXPECT_EQ(status(w), "") << "the last row prints";
    EXPECT_GT(card_pixels(w), 1000);
    EXPECT_EQ(zoom_badge(w).rfind("fitted ", 0), 0u);
    w.click_text("\u2039");
    EXPECT_EQ(status(w), lines[4]);
    EXPECT_EQ(card_pixels(w), 0);
    EXPECT_EQ(zoom_badge(w), "");

    w.click_text("Print 1 label");
    EXPECT_TRUE(w.shows("1 from 6 rows"));
    EXPECT_TRUE(w.shows("4 rows with every cell empty left out"));
    EXPECT_TRUE(w.shows("1 row with quantity 0 left out"));
    app_temporary_folders folders(scratch_path("").c_str(), nullptr, nullptr);
    w.click_text("Print came out wrong?");
    ASSERT_TRUE(w.state->problem_dialog_open);
    EXPECT_TRUE(w.shows("0.9.0-beta.3, 1 label"));
}

// The header's Print and the print sheet count the job's labels one way: none while a row's
// quantity cannot be counted, one such row as four.
TEST(AppWindow, TheHeaderAndThePrintSheetCountAlike)
{
    const struct {
        const char* csv;
        const char* counted;  // what Print would say were the bad quantities left out
    } cases[] = {
        {"Name;Price;Barcode;Quantity\nA;1.00;4006381333931;2,0\nB;1.00;4006381333931;3 un\n"
         "C;1.00;4006381333931; 4 \nD;1.00;4006381333931;600\nE;1.00;4006381333931;-1\n",
         "Print 4 labels"},
        {"Name,Price,Qty\nTea,1,2\nCake,1,abc\n", "Print 2 labels"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.csv);
        window_rig w({"--demo", app_scratch_csv("counts.csv", c.csv).c_str()});
        EXPECT_TRUE(w.shows("Print"));
        EXPECT_FALSE(w.shows(c.counted));
        w.click_id("###print");
        ASSERT_TRUE(w.state->print_sheet_open);
        w.settle(30);
        EXPECT_TRUE(w.shows("none"));
        EXPECT_FALSE(w.shows(c.counted));
        EXPECT_TRUE(w.shows("This cannot be printed yet"));
    }
}

// The line under the preview rests on the sheet's summary in the file source alone: a typed label
// has no sheet, and the summary of the sheet set aside does not stand for it.
TEST(AppWindow, TheSheetsSummaryRestsUnderTheSheetAlone)
{
    window_rig w({"--one", "--name", "Tea", "--price", "4.50"});
    const char* const summary = "20 sample rows. Open your CSV to replace them.";
    EXPECT_EQ(status(w), "");
    EXPECT_FALSE(w.shows(summary));
    w.click_text("From a file");
    EXPECT_TRUE(w.shows(summary));
    w.click_text("One label");
    EXPECT_FALSE(w.shows(summary));
}

// Of two columns of one name, the one chosen in the print sheet counts the labels the job prints.
TEST(AppWindow, TheQuantityColumnChosenAmongTwoOfOneName)
{
    const std::string path = app_scratch_csv("twice.csv", "Name,Price,Qty,Qty\nTea,1.00,2,10\n");
    window_rig w({"--demo", path.c_str()});
    EXPECT_TRUE(w.shows("Print 2 labels"));
    w.click_id("###print");
    w.open_quantity();
    w.rig.h.type("Qty");
    w.settle();
    w.rig.h.tap(QEL_KEY_DOWN);
    w.settle();
    w.rig.h.tap(QEL_KEY_ENTER);
    w.settle();
    ASSERT_EQ(w.state->quantity_column, 3);
    EXPECT_TRUE(w.shows("Print 10 labels"));
    w.state->print_sheet_open = 0;
    w.settle();
    w.answer = scratch_path("twice.zpl");
    w.click_text("Save job\u2026");
    std::string job;
    ASSERT_TRUE(scratch_read(w.answer, &job));
    EXPECT_NE(job.find("^PQ10"), std::string::npos) << job;
}

// A row that leaves the template's price empty still prints, and the line under the preview says
// so; a typed label says it of its field, and names its fields rather than columns.
TEST(AppWindow, ALabelWithoutItsPriceIsNoted)
{
    window_rig file({"--demo", app_scratch_csv("short.csv", "Name;Price\nTea;1.00\nChleb\n").c_str()});
    file.click_text("\u203A");
    EXPECT_EQ(status(file), "Row 2: no price in column Price.");
    EXPECT_TRUE(app_can_print(file.state));

    window_rig typed({"--one", "--name", "Tea"});
    EXPECT_EQ(status(typed), "No price typed.");
    EXPECT_TRUE(app_can_print(typed.state));
    window_rig accented({"--one", "--name", "Cr\xC3\xA8me", "--price", "4.50"});
    EXPECT_EQ(header_reason(accented), "This label cannot print: the label font has no \"\xC3\xA8\" in the Name field.");
}

// A report asked for on the command line of a sheet whose job cannot print says so, and the
// preview's own words for the same fault do not take its place.
TEST(AppWindow, AReportRefusedAtStartSaysWhy)
{
    const std::string path = app_scratch_csv("lager.csv", "Artikelnummer;Lagerort\n4711;B3\n");
    window_rig w({"--demo", path.c_str(), "--report"});
    w.settle(10);
    EXPECT_FALSE(w.state->problem_dialog_open);
    EXPECT_EQ(status(w), "No report was made. " +
                             app_no_column_words("lager.csv", "name", "\"Artikelnummer\" and \"Lagerort\""));
}

TEST(AppWindow, SheetOfHeadersAloneCountsNoRows)
{
    window_rig w({"--demo", app_scratch_csv("headers.csv", "Name,Price,Barcode\n").c_str()});
    EXPECT_TRUE(w.shows("0 of 0"));
    const uint32_t row = w.state->row;
    w.click_text("\u203A");
    w.click_text("\u2039");
    EXPECT_EQ(w.state->row, row) << "both steppers are off";
    EXPECT_TRUE(w.shows("0 of 0"));
}

// An empty file (however many lines of nothing it has), a sheet saved in a Windows code page and a
// workbook under a CSV name are refused as they are opened, saying why and what to do, and the
// sheet shown before stays.
TEST(AppWindow, FilesThatAreNoSheetAreRefusedAndTheShownOneStays)
{
    const struct {
        const char* file;
        std::string text;
        const char* reason;
    } cases[] = {
        {"empty.csv", "", "the file is empty"},
        {"blank-lines.csv", "\r\n\r\n\r\n", "the file is empty"},
        {"delimiters.csv", ";;\n;;\n", "the file is empty"},
        {"europe-ansi.csv", "Name,Price,Barcode\nCr\xE8me br\xFBl\xE9" "e,3.50,4006381333931\n",
         "not UTF-8 text (line 2 holds the byte 0xE8); save the spreadsheet as CSV UTF-8"},
        {"prices.csv", std::string("PK\x03\x04\x14\0\x06\0", 8),
         "a workbook file, not CSV text; save the spreadsheet as CSV UTF-8"},
    };
    window_rig w;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        w.answer = app_scratch_csv(c.file, c.text);
        w.click_text("Open CSV\u2026");
        EXPECT_EQ(status(w), "Cannot read " + w.answer + ": " + c.reason);
        EXPECT_TRUE(w.shows("problem"));
        EXPECT_TRUE(w.shows("shop.csv (sample)"));
        EXPECT_TRUE(w.shows("1 of 20"));
        EXPECT_TRUE(w.shows("Print 20 labels"));
    }
}

// At its least size, with the widest settings column, also at 150 %, everything stays
// reachable: the settings column scrolls and the status line is whole in the window.
TEST(AppWindow, LeastWindowKeepsTheStatusLineInSight)
{
    const std::string nine = app_scratch_csv("nine.csv", "A,Name,Price,Qty,Barcode,F,G,H,I\n"
                                                         "a,Tea,1.00,2,4006381333931,f,g,h,i\n");
    const std::string eight = app_scratch_csv("export.csv", export_csv);
    const struct {
        const char* demo;
        float scale;
        const char* last;  // the column's last text
    } cases[] = {{"", 1, "Barcode"}, {nine.c_str(), 1, "and 3 more"}, {eight.c_str(), 1.5f, "and 1 more"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.demo) + " at " + std::to_string(c.scale));
        window_rig w(c.demo[0] ? std::vector<const char*>{"--demo", c.demo} : std::vector<const char*>{});
        qel_ctx_set_display(w.rig.h.ctx, 900, 620, c.scale);
        w.settle();
        ASSERT_FALSE(status(w).empty());
        const qel_node* line = node_with_text(w.rig.h.ctx, w.state->status_text);
        ASSERT_TRUE(line);
        EXPECT_GT(line->rect.h, 0);
        EXPECT_LE(line->rect.y + line->rect.h, 620) << "the status line is whole";
        const qel_rect settings = w.rig.h.rect(w.id("settings"));
        EXPECT_LE(settings.y + settings.h, 620) << "the column ends in the window and scrolls";
        // Its last control is reachable: the wheel brings it into view.
        w.rig.h.move(settings.x + 100, settings.y + 100);
        for (int i = 0; i < 20; i++) w.rig.h.wheel(0, -3), w.settle(2);
        const qel_node* last = node_with_text(w.rig.h.ctx, c.last);
        ASSERT_TRUE(last);
        EXPECT_LE(last->rect.y + last->rect.h, 620);
    }
}

// A sheet opened after the settings column was scrolled is shown from the column's top.
TEST(AppWindow, AnOpenedSheetStartsAtTheTopOfTheSettings)
{
    const std::string nine = app_scratch_csv("nine.csv", "A,Name,Price,Qty,Barcode,F,G,H,I\n"
                                                         "a,Tea,1.00,2,4006381333931,f,g,h,i\n");
    window_rig w({"--demo", nine.c_str()});
    qel_ctx_set_display(w.rig.h.ctx, 900, 620, 1);
    w.settle();
    const float top = w.rig.h.rect(w.id("source")).y;
    const qel_rect settings = w.rig.h.rect(w.id("settings"));
    w.rig.h.move(settings.x + 100, settings.y + 100);
    for (int i = 0; i < 20; i++) w.rig.h.wheel(0, -3), w.settle(2);
    ASSERT_LT(w.rig.h.rect(w.id("source")).y, top);
    w.answer = nine;
    w.click_text("Open CSV\u2026");
    w.rig.h.move(-1e6f, -1e6f);
    w.settle(60);
    EXPECT_EQ(w.rig.h.rect(w.id("source")).y, top);
}

TEST(AppWindow, ProblemBadgeStaysWholeBesideALongError)
{
    window_rig w;
    qel_ctx_set_display(w.rig.h.ctx, 900, 620, 1);
    app_status_error(w.state, "Cannot write %s: i/o error",
                     "C:\\Users\\shop\\Documents\\Labels\\this folder has a very long name indeed\\and another one "
                     "below it\\labels for the spring sale.zpl");
    w.settle();
    const qel_node* badge = node_with_text(w.rig.h.ctx, "problem");
    ASSERT_TRUE(badge);
    EXPECT_GE(badge->rect.w, badge->text_w - 0.5f);
    const qel_node* line = node_with_text(w.rig.h.ctx, w.state->status_text);
    ASSERT_TRUE(line);
    EXPECT_GE(line->line_count, 2) << "the line wraps";
}

// 1:1 measures one inch of the screen an inch, 2x two, at any display scale: a screen of scale s
// has 96 x s pixels an inch, and the 2-inch sample label is as wide as 2 x 96 x s of them.
TEST(AppWindow, TrueSizeAtEveryDisplayScale)
{
    // The widest run of white pixels along rows of the preview's canvas, in device pixels: the
    // card less its hairline border.
    auto card_width = [](const picture& p, qel_rect canvas, float scale) {
        int32_t widest = 0;
        for (int32_t y = (int32_t)(canvas.y * scale) + 1; y < (int32_t)((canvas.y + canvas.h) * scale) - 1; y += 3) {
            int32_t run = 0;
            for (int32_t x = (int32_t)(canvas.x * scale) + 1; x < (int32_t)((canvas.x + canvas.w) * scale) - 1; x++) {
                const uint8_t* px = &p.rgba[((size_t)y * (size_t)p.width + (size_t)x) * 4];
                run = px[0] == 255 && px[1] == 255 && px[2] == 255 ? run + 1 : 0;
                widest = std::max(widest, run);
            }
        }
        return widest;
    };
    for (float scale : {1.0f, 1.25f, 1.5f, 2.0f}) {
        for (const char* zoom : {"1", "2"}) {
            SCOPED_TRACE(std::to_string(scale) + " at zoom " + zoom);
            window_rig w({"--zoom", zoom});
            w.state->screen_dpi = 96 * scale;
            qel_ctx_set_display(w.rig.h.ctx, 1120, 760, scale);
            w.rig.h.move(-1e6f, -1e6f);
            w.settle();
            const float inches = 2 * (float)atoi(zoom);
            // Inside the hairline border: a logical pixel at each side, whole device pixels.
            const float border = 2 * std::ceil(scale);
            EXPECT_NEAR(card_width(w.rig.shot(), w.rig.h.rect(w.id("preview")), scale), inches * 96 * scale - border, 1);
        }
    }
}

TEST(AppWindow, TypedCharactersTheLabelFontLacksAreFlaggedAtOnce)
{
    window_rig w({"--one", "--layout", "barcode", "--barcode", "4006381333931"});
    // The line has its room before it shows: the field below stays under the pointer.
    const float below = w.rig.centre(w.id("v-barcode")).y;
    ASSERT_GT(below, 0);
    w.click_id("v-name");
    w.rig.h.type("Cr\xC3\xA8me");
    w.settle();
    EXPECT_TRUE(w.shows("The label font has no \"\xC3\xA8\"."));
    EXPECT_EQ(w.rig.centre(w.id("v-barcode")).y, below);
    EXPECT_FALSE(app_can_print(w.state));
    w.click_text("Print 1 label");
    EXPECT_FALSE(w.state->print_sheet_open);
    for (int i = 0; i < 4; i++) w.rig.h.tap(QEL_KEY_BACKSPACE);
    w.settle();
    EXPECT_FALSE(w.shows("The label font has no \"\xC3\xA8\"."));
    EXPECT_EQ(w.rig.centre(w.id("v-barcode")).y, below);
    EXPECT_TRUE(app_can_print(w.state));
    // One that cannot be seen is named, not shown as a blank between quotes.
    w.rig.h.type("\xC2\xA0");
    w.settle();
    EXPECT_TRUE(w.shows("The label font has no no-break space (U+00A0)."));

    // Every one the font lacks is named, each once; a name full of them names what the note's
    // one line holds and counts the rest, and the field below stays.
    w.rig.h.tap(QEL_KEY_A, QEL_MOD_CTRL);
    w.rig.h.type("A\xC3\xA7\xC3\xBA" "car \xC3\xA7");
    w.settle();
    EXPECT_TRUE(w.shows("The label font has no \"\xC3\xA7\" or \"\xC3\xBA\"."));
    EXPECT_EQ(w.rig.centre(w.id("v-barcode")).y, below);
    w.rig.h.tap(QEL_KEY_A, QEL_MOD_CTRL);
    w.rig.h.type("\xC3\xA0\xC3\xA1\xC3\xA2\xC3\xA3\xC3\xA4\xC3\xA5\xC3\xA6\xC3\xA7\xC3\xA8\xC3\xA9\xC3\xAA\xC3\xAB"
                  "\xC3\xAC\xC3\xAD\xC3\xAE\xC3\xAF\xC2\xA0\xE2\x80\x8B");
    w.settle();
    const qel_node* note = lacking_note(w);
    ASSERT_TRUE(note);
    const std::string said = note->text;
    EXPECT_EQ(said.rfind("The label font has no \"\xC3\xA0\", \"\xC3\xA1\", ", 0), 0u) << said;
    EXPECT_NE(said.find(" more."), std::string::npos) << said;
    EXPECT_EQ(note->line_count, 1) << said;
    EXPECT_EQ(w.rig.centre(w.id("v-barcode")).y, below);
}

// The note under a typed field is one line in the room kept for it whatever it names, in the least
// window and at 150 %: one too wide even for one character's name is cut at a whole character and
// marked, and nothing below it moves.
TEST(AppWindow, TheNoteUnderATypedFieldKeepsToItsLine)
{
    const struct {
        const char* layout;  // the template's item, one that prints the field
        const char* field;
        const char* text;
        const char* note;
    } cases[] = {
        {"Price", "v-name", decomposed_name, "The label font has no combining mark (U+0300)\u2026"},
        {"Price", "v-price", "1.250.000\xC2\xA0\xE2\x82\xAB", "The label font has no no-break space (U+00A0)\u2026"},
        {"Barcode", "v-barcode", "\xEF\xBB\xBF" "4006381333931", "The label font has no zero-width no-break space\u2026"},
    };
    const char* const controls[] = {"v-name", "v-price", "v-barcode", "size", "printer"};
    for (float scale : {1.0f, 1.5f}) {
        window_rig w({"--one", "--layout", "price", "--name", "Tea", "--price", "1.00", "--barcode", "4006381333931"});
        least_window(w, scale);
        std::string layout = "Price";
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.field) + " at " + std::to_string(scale));
            if (layout != c.layout) w.choose("layout", c.layout);
            layout = c.layout;
            float before[std::size(controls)];
            for (size_t i = 0; i < std::size(controls); i++) before[i] = w.rig.h.rect(w.id(controls[i])).y;
            type_over(w, c.field, c.text);
            const qel_node* note = node_with_text(w.rig.h.ctx, c.note);
            ASSERT_TRUE(note);
            EXPECT_EQ(note->line_count, 1);
            EXPECT_GE(note->rect.w, note->text_w - 0.5f);
            for (size_t i = 0; i < std::size(controls); i++)
                EXPECT_EQ(w.rig.h.rect(w.id(controls[i])).y, before[i]) << controls[i];
        }
    }
}

// A row the label font cannot print turns Print off before it is tried, and the header says which;
// an action that meets it all the same (the report) goes to that row.
TEST(AppWindow, PrintingARowTheFontLacksGoesToThatRow)
{
    std::string csv = "Name,Price,Barcode\n";
    for (int i = 0; i < 299; i++)
        csv += (i == 215 ? std::string("Cr\xC3\xA8me") : "Tea " + std::to_string(i)) + ",1.00,4006381333931\n";
    window_rig w({"--demo", app_scratch_csv("accented.csv", csv).c_str()});
    w.set_queues({"tagmoor-no-such-queue"});
    const std::string said = "1 row of 299 cannot print. Row 216: the label font has no \"\xC3\xA8\" in column Name.";
    EXPECT_EQ(header_reason(w), said);
    w.click_text("Print 299 labels");
    EXPECT_FALSE(w.state->print_sheet_open) << "Print is off";
    app_print(w.state);
    w.settle();
    EXPECT_EQ(status(w), said);
    EXPECT_TRUE(w.shows("216 of 299"));
    w.settle(5);
    EXPECT_EQ(status(w), said) << "the preview keeps the action's line";
    // Stepping away keeps the line while the row still cannot print, and back on it the line stands.
    w.click_text("\u203A");
    EXPECT_EQ(status(w), said);
    w.click_text("\u2039");
    EXPECT_EQ(status(w), said);
}

// Print says how many rows cannot print and names the first few, and the stepper goes to the
// first; once a named row is mended in the sheet, Print names the next.
TEST(AppWindow, PrintSaysHowManyRowsCannotPrintAndNamesTheFirstFew)
{
    const std::string why = ": the label font has no \"\xC3\xA8\" in column Name.";
    const struct {
        std::string path;
        std::string said;
        const char* shown;
    } cases[] = {
        {bad_rows_csv("bad-5-8.csv", {5, 8}), "2 rows of 30 cannot print. Row 5" + why + " Row 8" + why, "5 of 30"},
        {bad_rows_csv("bad-8.csv", {8}), "1 row of 30 cannot print. Row 8" + why, "8 of 30"},
        {bad_rows_csv("bad-many.csv", {2, 3, 4, 6, 9}),
         "5 rows of 30 cannot print. Row 2" + why + " Row 3" + why + " Row 4" + why + " 2 more after these.",
         "2 of 30"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        window_rig w({"--demo", c.path.c_str()});
        w.set_queues({"tagmoor-no-such-queue"});
        EXPECT_EQ(header_reason(w), c.said) << "said before Print is tried";
        app_print(w.state);
        w.settle();
        EXPECT_EQ(status(w), c.said);
        EXPECT_TRUE(w.shows(c.shown));
    }
}

// A row that cannot print says so as the stepper reaches it, what the cell holds and in which
// column, counting rows as the stepper does; Print names the same row and words.
TEST(AppWindow, RowsThatCannotPrintSayWhyAsTheStepperReachesThem)
{
    const char* head = "Name,Price,Barcode\nTea,4.50,4006381333931\n";
    const struct {
        const char* second_row;
        const char* layout;
        const char* reason;
    } cases[] = {
        {"Cr\xC3\xA8me,4.50,4006381333931", "price", "the label font has no \"\xC3\xA8\" in column Name"},
        {"A\xC3\xA7\xC3\xBA" "car \xC3\xA7,4.50,4006381333931", "price",
         "the label font has no \"\xC3\xA7\" or \"\xC3\xBA\" in column Name"},
        {"Tea,12345678901234.56,4006381333931", "price",
         "the price 12345678901234.56 in column Price is too wide for this label"},
        {"Tea,4.50,", "barcode", "the barcode cell in column Barcode is empty"},
        {"Tea,4.50,ABCDEFGHIJKLMNOPQRSTUVWXYZ", "barcode",
         "the barcode ABCDEFGHIJKLMNOPQRSTUVWXYZ in column Barcode is too long for this stock: its symbol is "
         "85.4 mm long with its quiet zones, and this stock has room for 50.2 mm"},
        // A valid symbol of the wrong number, were it printed.
        {"Tea,4.50,4.00638E+12", "barcode",
         "the barcode 4.00638E+12 in column Barcode is a number the spreadsheet shortened; format the column as "
         "text and save the sheet again"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        const std::string path = app_scratch_csv("second.csv", std::string(head) + c.second_row + "\n");
        window_rig w({"--demo", path.c_str(), "--layout", c.layout});
        w.set_queues({"tagmoor-no-such-queue"});
        EXPECT_TRUE(w.state->raster_valid);
        w.click_text("\u203A");
        EXPECT_TRUE(w.shows("2 of 2"));
        EXPECT_EQ(status(w), std::string("Row 2: ") + c.reason + ".");
        EXPECT_TRUE(w.shows("problem"));
        w.click_text("\u2039");
        EXPECT_EQ(header_reason(w), std::string("1 row of 2 cannot print. Row 2: ") + c.reason + ".");
        app_print(w.state);
        w.settle();
        EXPECT_EQ(status(w), std::string("1 row of 2 cannot print. Row 2: ") + c.reason + ".");
        EXPECT_TRUE(w.shows("2 of 2"));
    }
}

// Whatever the header says beside its buttons, from nothing to a reason that wraps, and whether
// Print has a count or not, the buttons stay where a pointer found them.
TEST(AppWindow, HeaderButtonsStayPutWhateverTheHeaderSays)
{
    const char* const buttons[] = {"Open CSV\u2026", "Save job\u2026", "###print"};
    qel_rect before[3];
    {
        window_rig w;
        for (int i = 0; i < 3; i++) before[i] = w.rig.h.rect(w.id(buttons[i]));
    }
    const std::string long_name = app_scratch_csv(
        "inventory export from the till of the shop by the harbour, autumn.csv", "Artikel;Lagerort\n4711;B3\n");
    const std::string bad_quantity = quantities_csv("bad-quantity.csv", {"1", "two", "3"});
    for (int scene = 0; scene < 3; scene++) {
        SCOPED_TRACE(scene);
        window_rig w;
        if (scene < 2) {
            w.answer = scene == 0 ? long_name : bad_quantity;
            w.click_text("Open CSV\u2026");
        } else {
            w.choose("printer", dymo_450);
            w.choose("size", a4_sheet);
        }
        EXPECT_FALSE(header_reason(w).empty());
        for (int i = 0; i < 3; i++) {
            const qel_rect now = w.rig.h.rect(w.id(buttons[i]));
            EXPECT_EQ(now.x, before[i].x) << buttons[i];
            EXPECT_EQ(now.y, before[i].y) << buttons[i];
            EXPECT_EQ(now.w, before[i].w) << buttons[i];
            EXPECT_EQ(now.h, before[i].h) << buttons[i];
        }
    }
}

// A stock wider than the printer turns Print and Save job off before they are tried, and the
// header says why, naming both with their widths; a stock that fits brings them back, and the
// status line about the stock goes with it.
TEST(AppWindow, AStockWiderThanThePrinterIsSaidBeforeTheClick)
{
    window_rig w;
    w.choose("printer", dymo_450);
    w.choose("size", a4_sheet);
    EXPECT_EQ(header_reason(w), "A4 sheet (63.5 mm) is wider than the LabelWriter 450 takes (56.9 mm).");
    w.click_id("###print");
    EXPECT_FALSE(w.state->print_sheet_open);
    w.answer = scratch_path("wide.dymo");
    w.click_text("Save job\u2026");
    EXPECT_TRUE(w.asked.empty());
    EXPECT_EQ(status(w), "A4 sheet (63.5 mm) is wider than the LabelWriter 450 takes (56.9 mm).");

    w.choose("size", "2 \xC3\x97 1 in, landscape price tag");
    EXPECT_EQ(header_reason(w), "");
    EXPECT_EQ(status(w), "");
    w.click_text("Print 20 labels");
    EXPECT_TRUE(w.state->print_sheet_open);
}

// Over the label limit the header says what a user of the window can do, and names no option of
// the console tool: Print is off unless the quantity column the print sheet chooses makes the
// count.
TEST(AppWindow, OverTheLabelLimitSaysWhatTheWindowCanDo)
{
    std::string rows = "Name,Price,Barcode\n", quantities = "Name,Price,Barcode,Qty\n";
    for (int i = 0; i < 5001; i++) rows += "Tea,1.00,4006381333931\n";
    for (int i = 0; i < 11; i++) quantities += "Tea,1.00,4006381333931,500\n";
    const struct {
        std::string path;
        const char* reason;
        bool sheet;
    } cases[] = {
        {app_scratch_csv("long.csv", rows),
         "This job would print 5001 labels; 5000 is the limit. Open a shorter sheet.", false},
        {app_scratch_csv("many.csv", quantities),
         "This job would print 5500 labels; 5000 is the limit. Open a shorter sheet.", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        window_rig w({"--demo", c.path.c_str()});
        EXPECT_EQ(header_reason(w), c.reason);
        EXPECT_FALSE(shows_anywhere(w, "--rows"));
        w.click_id("###print");
        EXPECT_EQ(w.state->print_sheet_open, c.sheet);
        EXPECT_FALSE(shows_anywhere(w, "--rows"));
    }
}

// One quantity the count cannot read stops the job, and the header names its row and cell; Print
// still opens the print sheet, where the quantity column is chosen, and "One each" there makes
// the job print.
TEST(AppWindow, ABadQuantityLeavesTheQuantityChoiceReachable)
{
    window_rig w({"--demo", quantities_csv("bad-quantity.csv", {"1", "two", "3"}).c_str()});
    const char* reason =
        "1 row of 3 cannot print. Row 2: the quantity \"two\" in column Quantity is not a number.";
    EXPECT_EQ(header_reason(w), reason);
    w.answer = scratch_path("bad-quantity.zpl");
    w.click_text("Save job\u2026");
    EXPECT_TRUE(w.asked.empty());
    w.click_id("###print");
    ASSERT_TRUE(w.state->print_sheet_open);
    w.settle(30);
    EXPECT_TRUE(w.shows(reason)) << "the sheet's alert";
    w.choose_quantity("One each");
    EXPECT_EQ(w.state->quantity_column, -1);
    EXPECT_FALSE(w.shows(reason));
    EXPECT_TRUE(w.shows("Print 3 labels"));
    EXPECT_TRUE(app_can_print(w.state));
}

// A status line about a fault goes once the fault is mended: a row that could not print, once its
// cell is typed again or the stock takes it, and a stock too wide, once one that fits is chosen.
TEST(AppWindow, StatusLinesAboutAFaultGoWithTheFault)
{
    window_rig w({"--one", "--layout", "barcode", "--name", "Tea", "--barcode", "ABCDEFGHIJKLMNOPQRSTUVWXYZ"});
    w.set_queues({"tagmoor-no-such-queue"});
    app_print(w.state);
    w.settle();
    const std::string said = status(w);
    EXPECT_EQ(said.rfind("This label cannot print: the barcode ABCDEFGHIJKLMNOPQRSTUVWXYZ", 0), 0u) << said;
    w.settle(5);
    EXPECT_EQ(status(w), said) << "while the fault lasts";
    w.click_id("v-barcode");
    w.rig.h.tap(QEL_KEY_A, QEL_MOD_CTRL);
    w.rig.h.type("4006381333931");
    w.settle();
    EXPECT_EQ(status(w), "");

    // The same row, mended by a stock that takes its barcode.
    const std::string path = app_scratch_csv("long-code.csv", "Name,Price,Barcode\nTea,4.50,ABCDEFGHIJKLMN\n");
    window_rig file({"--demo", path.c_str(), "--layout", "barcode"});
    file.set_queues({"tagmoor-no-such-queue"});
    app_print(file.state);
    file.settle();
    EXPECT_EQ(status(file).rfind("1 row of 1 cannot print. Row 1: ", 0), 0u) << status(file);
    file.choose("size", "2.25 \xC3\x97 1.25 in, landscape price tag");
    EXPECT_EQ(status(file), "");

    window_rig wide({"--size", "a4-3x8"});
    wide.set_queues({"tagmoor-no-such-queue"});
    wide.state->printer = app_printer_index("brother-ql-800");
    app_print(wide.state);
    wide.settle();
    EXPECT_EQ(status(wide), "A4 sheet (63.5 mm) is wider than the QL-800 takes (62 mm).");
    wide.choose("size", "2 \xC3\x97 1 in, landscape price tag");
    EXPECT_EQ(status(wide), "");
}

// Leaving the one-label source and coming back to the file shows the row that was shown.
TEST(AppWindow, BackFromOneLabelKeepsTheRow)
{
    window_rig w;
    for (int i = 0; i < 4; i++) w.click_text("\u203A");
    EXPECT_TRUE(w.shows("5 of 20"));
    w.click_text("One label");
    w.click_text("From a file");
    EXPECT_TRUE(w.shows("5 of 20"));
}

// Save job gives a name typed without an extension the language's, and says how many labels it
// wrote, as Print does.
TEST(AppWindow, SaveJobNamesTheFileAndCountsTheLabels)
{
    window_rig w;
    const std::string typed = scratch_path("typed-name"), written = typed + ".zpl";
    std::filesystem::remove(written);
    w.answer = typed;
    w.click_text("Save job\u2026");
    ASSERT_TRUE(std::filesystem::exists(written));
    EXPECT_EQ(status(w), "Saved 20 labels (" + std::to_string(std::filesystem::file_size(written)) +
                             " bytes of zpl) to " + written);
}

// --- By keys, and where the pointer is ---

namespace {

// Space as the Win32 shell hands it over: the key and the blank it types in one frame.
void press_space(window_rig& w)
{
    w.rig.h.key(QEL_KEY_SPACE, true);
    w.rig.h.type(" ");
    w.settle(1);
    w.rig.h.key(QEL_KEY_SPACE, false);
    w.settle();
}

}  // namespace

// Each select, reached by Tab: Space opens its whole list, a search and Enter choose the first
// row it leaves, and the focus stays on the select, so the next Tab goes on from there.
TEST(AppWindow, SelectsChooseByKeysAlone)
{
    const struct {
        const char* select;
        const char* search;
        uint32_t* (*index)(app_state*);
        uint32_t chosen;
    } cases[] = {
        {"size", "portrait", [](app_state* s) { return &s->stock; }, app_stock_index("1x2")},
        {"layout", "bar", [](app_state* s) { return &s->layout; }, app_layout_index("barcode")},
        {"printer", "DA210", [](app_state* s) { return &s->printer; }, app_printer_index("tsc-da210")},
        {"printer", "zeb", [](app_state* s) { return &s->printer; }, app_printer_index("zebra-zd230")},
        {"printer", "brother", [](app_state* s) { return &s->printer; }, app_printer_index("brother-ql-800")},
        {"queue", "shop", [](app_state* s) { return &s->queue; }, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.select) + " " + c.search);
        window_rig w;
        w.set_queues({"Front desk", "Shop counter", "Office laser"});
        w.state->printer = app_printer_index("zebra-zd421-300");
        w.settle();
        const uint32_t select = w.id(c.select);
        ASSERT_TRUE(tab_to(w, select));
        press_space(w);
        w.rig.h.type(c.search);
        w.settle();
        EXPECT_FALSE(w.shows("No results")) << "the blank of Space is no part of the search";
        w.rig.h.tap(QEL_KEY_ENTER);
        w.settle();
        EXPECT_EQ(*c.index(w.state), c.chosen);
        EXPECT_EQ(qel_focused_id(w.rig.h.ctx), select) << "the focus is back on the select";
        w.rig.h.tap(QEL_KEY_TAB);
        w.settle();
        EXPECT_NE(qel_focused_id(w.rig.h.ctx), w.id("Open CSV\u2026")) << "Tab goes on from the select";
    }

    // Escape closes the list and leaves the focus there too; Tab goes on to the next select.
    window_rig w;
    ASSERT_TRUE(tab_to(w, w.id("size")));
    press_space(w);
    w.rig.h.type("portrait");
    w.rig.h.tap(QEL_KEY_ESCAPE);
    w.settle();
    EXPECT_EQ(w.state->stock, app_stock_index("2x1"));
    EXPECT_EQ(qel_focused_id(w.rig.h.ctx), w.id("size"));
    w.rig.h.tap(QEL_KEY_TAB);
    w.settle();
    EXPECT_EQ(qel_focused_id(w.rig.h.ctx), w.id("layout"));
}

// The preview, reached by Tab or a click, steps through the rows with Left and Right and goes to
// the first and last with Home and End; it keeps to the table's ends.
TEST(AppWindow, PreviewStepsThroughTheRowsByKeys)
{
    window_rig w;
    ASSERT_TRUE(tab_to(w, w.id("preview")));
    const struct {
        int32_t key;
        int32_t row;
    } steps[] = {{QEL_KEY_RIGHT, 1}, {QEL_KEY_RIGHT, 2}, {QEL_KEY_LEFT, 1},  {QEL_KEY_END, 19},
                 {QEL_KEY_RIGHT, 19}, {QEL_KEY_HOME, 0}, {QEL_KEY_LEFT, 0}};
    for (const auto& s : steps) {
        w.rig.h.tap(s.key);
        w.settle();
        EXPECT_EQ(w.state->row, s.row) << "after key " << s.key;
    }
    EXPECT_TRUE(w.shows("1 of 20"));
    w.click_id("preview");
    w.rig.h.tap(QEL_KEY_END);
    w.settle();
    EXPECT_TRUE(w.shows("20 of 20"));
    EXPECT_TRUE(w.state->raster_valid);

    // Keys step nothing while the preview does not have the keyboard.
    w.click_id("size");
    w.rig.h.tap(QEL_KEY_ESCAPE);
    w.rig.h.tap(QEL_KEY_HOME);
    w.settle();
    EXPECT_EQ(w.state->row, 19);
}

// Held down, the next-row button steps as it is pressed, then after a pause on and on, and stops
// when it is let go.
TEST(AppWindow, HoldingTheNextRowButtonRepeats)
{
    window_rig w;
    const qel_node* next = node_with_text(w.rig.h.ctx, "\u203A");
    ASSERT_TRUE(next);
    w.rig.h.move(next->rect.x + next->rect.w / 2, next->rect.y + next->rect.h / 2);
    w.settle(1);
    w.rig.h.button(0, true);
    w.settle(1);
    EXPECT_EQ(w.state->row, 1) << "a step as it is pressed";
    w.settle(18);  // 0.3 s
    EXPECT_EQ(w.state->row, 1) << "then a pause";
    w.settle(42);  // 1 s held
    EXPECT_GE(w.state->row, 10);
    const float wake = qel_wake_timeout(w.rig.h.ctx);
    EXPECT_TRUE(wake >= 0 && wake <= 0.05f) << "the held button asks for the frames it steps in";
    w.rig.h.button(0, false);
    w.settle(1);
    const int32_t row = w.state->row;
    w.settle(30);
    EXPECT_EQ(w.state->row, row);
}

// A row that cannot be drawn takes the zoom badge away, but not the stepper's place: two clicks
// at one spot step two rows, and the counter's width does not move it either.
TEST(AppWindow, TwoClicksAtOneSpotStepTwoRows)
{
    std::string csv = "Name,Price,Barcode\n";
    for (int i = 0; i < 12; i++)
        csv += "Tea " + std::to_string(i) + (i == 1 || i == 9 ? ",4.50,\n" : ",4.50,4006381333931\n");
    window_rig w({"--demo", app_scratch_csv("gaps.csv", csv).c_str(), "--layout", "barcode"});
    const qel_node* next = node_with_text(w.rig.h.ctx, "\u203A");
    ASSERT_TRUE(next);
    const float x = next->rect.x + next->rect.w / 2, y = next->rect.y + next->rect.h / 2;
    for (int32_t row = 1; row <= 11; row++) {
        w.rig.h.click(x, y);
        w.settle();
        EXPECT_EQ(w.state->row, row);
        EXPECT_EQ(w.state->raster_valid, row != 1 && row != 9);
    }
}

// The row counter holds the width of its widest count in the font it is drawn in, whichever font
// the body text has: from the first row to the last both stepper buttons stay where they were.
TEST(AppWindow, TheRowStepperStaysPutInAnyBodyFont)
{
    window_rig w;
    qel_font_set_role(w.rig.h.ctx, QEL_FONT_BODY, QEL_FONT_MONO);
    w.settle();
    qel_rect before[2];
    const char* const buttons[] = {"\u2039", "\u203A"};
    for (int i = 0; i < 2; i++) {
        const qel_node* button = node_with_text(w.rig.h.ctx, buttons[i]);
        ASSERT_TRUE(button);
        before[i] = button->rect;
    }
    w.state->row = 19;
    w.settle();
    ASSERT_TRUE(w.shows("20 of 20"));
    for (int i = 0; i < 2; i++) {
        const qel_node* button = node_with_text(w.rig.h.ctx, buttons[i]);
        ASSERT_TRUE(button);
        // Within the quarter pixel to which the layout rounds a text's own width.
        EXPECT_NEAR(button->rect.x, before[i].x, 0.25f) << buttons[i];
        EXPECT_EQ(button->rect.w, before[i].w) << buttons[i];
    }
}

// Every item of the preview's toolbar keeps its text whole and within the toolbar, in the least
// window and in the 1366 x 768 screen at 150 %, at every display scale worth trying, with the
// widest counts, stock sizes and badges: the label's facts then take a line of their own.
TEST(AppWindow, ToolbarKeepsEveryTextWholeInTheLeastWindow)
{
    std::string long_csv = "Name,Price,Barcode\n";
    for (int i = 0; i < 1200; i++) long_csv += "Tea,4.50,4006381333931\n";
    const std::string long_sheet = app_scratch_csv("long.csv", long_csv);
    const struct {
        std::vector<const char*> words;
        const char* printer;
    } cases[] = {
        {{}, "zebra-zd230"},
        {{"--zoom", "1"}, "zebra-zd230"},
        {{"--zoom", "3"}, "zebra-zd230"},
        {{"--demo", long_sheet.c_str(), "--size", "2.25x1.25"}, "zebra-zd421-300"},
        {{"--size", "jewelry-tail"}, "tsc-da310"},
    };
    const struct {
        float width, height;
    } windows[] = {{900, 620}, {904, 487}};
    for (const auto& c : cases) {
        for (const auto& size : windows) {
            for (float scale : {1.0f, 1.25f, 1.5f, 2.0f}) {
                SCOPED_TRACE(std::to_string(c.words.size()) + " words, " + c.printer + ", " +
                             std::to_string((int)size.width) + " at " + std::to_string(scale));
                window_rig w(c.words);
                w.state->printer = app_printer_index(c.printer);
                app_preview_forget(w.state);
                w.state->screen_dpi = 96 * scale;
                qel_ctx_set_display(w.rig.h.ctx, size.width, size.height, scale);
                w.settle(6);
                qel_context* ctx = w.rig.h.ctx;
                const qel_node* zoom = node_with_id(ctx, w.id("zoom"));
                ASSERT_TRUE(zoom);
                const qel_node* bar = inspect_node(ctx, zoom->parent);
                int32_t texts = 0;
                for (int32_t i = 0; i < inspect_node_count(ctx); i++) {
                    const qel_node* n = inspect_node(ctx, i);
                    if (!(n->flags & QEL_NODE_TEXT)) continue;
                    bool inside = false, seen = true;
                    for (const qel_node* p = n; p; p = inspect_node(ctx, p->parent)) {
                        inside |= p == bar;
                        seen &= p->opacity > 0;
                    }
                    if (!inside || !seen) continue;
                    texts++;
                    const std::string text(n->text, (size_t)n->text_length);
                    EXPECT_LE(n->line_count, 1) << text;
                    EXPECT_GE(n->rect.w, n->text_w - 0.5f) << text;
                    EXPECT_GE(n->rect.x, bar->rect.x) << text;
                    EXPECT_LE(n->rect.x + n->rect.w, bar->rect.x + bar->rect.w + 0.5f) << text;
                }
                EXPECT_GE(texts, 7);
            }
        }
    }
}

namespace {

// Whether the node lies within the rectangle (half a unit of the layout's rounding aside).
::testing::AssertionResult within(const qel_node* n, qel_rect clip)
{
    const qel_rect r = n->rect;
    if (r.x >= clip.x - 0.5f && r.y >= clip.y - 0.5f && r.x + r.w <= clip.x + clip.w + 0.5f &&
        r.y + r.h <= clip.y + clip.h + 0.5f)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << std::string(n->text ? n->text : "", (size_t)n->text_length) << " at "
                                         << r.x << "," << r.y << " " << r.w << "x" << r.h << " leaves " << clip.x
                                         << "," << clip.y << " " << clip.w << "x" << clip.h;
}

}  // namespace

// A reason longer than the header holds is drawn in whole lines within the header, ending where a
// word ends with an ellipsis, and shows whole, every word of it, as a tooltip; the print sheet's
// alert holds it whole too.
TEST(AppWindow, ALongReasonInTheHeaderIsReadableWhole)
{
    std::string csv = "Name,Price,Barcode\n";
    for (int i = 1; i <= 5; i++) csv += "Tea " + std::to_string(i) + (i == 2 ? ",4.50,4006381333931\n" : ",4.50,4.00638E+12\n");
    const std::string path = app_scratch_csv("shortened.csv", csv);
    for (const auto& size : least_and_default) {
        SCOPED_TRACE(std::to_string((int)size.width) + " x " + std::to_string((int)size.height));
        window_rig w({"--demo", path.c_str(), "--layout", "barcode"});
        qel_ctx_set_display(w.rig.h.ctx, size.width, size.height, 1);
        w.settle(6);
        const std::string reason = header_reason(w);
        char whole_reason[2048];
        ASSERT_FALSE(app_print_gate(w.state, whole_reason, sizeof whole_reason));
        EXPECT_EQ(reason, whole_reason) << "the reason is whole";
        ASSERT_GT(reason.size(), 255u);

        // Every text of the header lies within it, the reason's lines within its room.
        qel_context* ctx = w.rig.h.ctx;
        const qel_node* room = node_with_id(ctx, w.id("header-reason"));
        ASSERT_TRUE(room);
        const qel_node* text = inspect_node(ctx, room->first_child);
        const qel_node* header = inspect_node(ctx, room->parent);
        for (int32_t i = 0; i < inspect_node_count(ctx); i++) {
            const qel_node* n = inspect_node(ctx, i);
            bool inside = false;
            for (const qel_node* p = n; p && !inside; p = inspect_node(ctx, p->parent)) inside = p == header;
            if (inside && (n->flags & QEL_NODE_TEXT)) {
                EXPECT_TRUE(within(n, header->rect));
            }
        }
        EXPECT_TRUE(within(text, room->rect));
        EXPECT_LE((float)text->line_count * text->font_size * text->line_height, room->rect.h);
        ASSERT_TRUE(text->flags & QEL_NODE_TEXT_CUT) << "ends with an ellipsis";
        const qel_text_line& last = text->lines[text->line_count - 1];
        EXPECT_EQ(reason[(size_t)last.end], ' ') << "where a word ends";

        // The rest is a tooltip away, the whole reason; the print sheet's alert holds it whole.
        auto shown_whole = [&] {
            int32_t whole = 0;
            for (int32_t i = 0; i < inspect_node_count(ctx); i++) {
                const qel_node* n = inspect_node(ctx, i);
                whole += (n->flags & QEL_NODE_TEXT) && n->text && reason == std::string(n->text, (size_t)n->text_length);
            }
            return whole;
        };
        w.rig.h.move(text->rect.x + text->rect.w / 2, text->rect.y + text->rect.h / 2);
        w.settle(60);
        EXPECT_EQ(shown_whole(), 2) << "the header's text and the tooltip's";
        w.rig.h.move(-1e6f, -1e6f);
        w.state->print_sheet_open = 1;
        w.settle(30);
        EXPECT_EQ(shown_whole(), 2) << "the header's text and the alert's";
    }
}

// The line under the preview keeps its room as a row's line comes and goes, so that the preview
// stays where it is while stepping; with no line about a row it shows the sheet's summary again.
TEST(AppWindow, ThePreviewStaysPutAsARowsLineComesAndGoes)
{
    const std::string path = app_scratch_csv("lines.csv", "Name,Price,Barcode\nTea 1,4.50,4006381333931\n"
                                                          "Tea 2,4.50,4.00638E+12\n,4.50,4006381333931\n"
                                                          "Tea 4,4.50,4006381333931\n");
    const char* const shortened = "Row 2: the barcode 4.00638E+12 in column Barcode is a number the spreadsheet "
                                  "shortened; format the column as text and save the sheet again.";
    const char* const lines[] = {"", shortened, "Row 3: no name in column Name.", ""};
    for (const auto& size : least_and_default) {
        SCOPED_TRACE(std::to_string((int)size.width) + " x " + std::to_string((int)size.height));
        window_rig w({"--layout", "barcode"});
        qel_ctx_set_display(w.rig.h.ctx, size.width, size.height, 1);
        w.settle();
        w.answer = path;
        w.click_text("Open CSV\u2026");
        w.settle(6);
        EXPECT_EQ(status(w), "4 rows, 3 columns");
        const qel_rect preview = w.rig.h.rect(w.id("preview"));
        for (int step = 0; step < 7; step++) {
            const int32_t row = step < 4 ? step : 6 - step;
            if (step > 0) w.click_text(step < 4 ? "\u203A" : "\u2039");
            ASSERT_EQ(w.state->row, row);
            EXPECT_TRUE(w.shows(lines[row][0] ? lines[row] : "4 rows, 3 columns")) << "row " << row + 1;
            const qel_rect now = w.rig.h.rect(w.id("preview"));
            EXPECT_EQ(now.y, preview.y) << "row " << row + 1;
            EXPECT_EQ(now.h, preview.h) << "row " << row + 1;
        }
    }
}
