// The print sheet and the problem dialog as a user meets them: the sheet's lines for the sample,
// a quantities file, a sheet over the label limit and one typed label, its alert and counts, its
// buttons with and without a queue, the quantity column's select (which offers every header),
// Escape giving the focus back to Print (also when the command line opened them), the report of
// what a print would send, and the dialog's facts and buttons; pictures of both in light and dark.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "app/app_sheets.h"
#include "app/data_source.h"
#include "app/job_checks.h"
#include "support/scratch.h"
#include "window_rig.h"

namespace {

std::string quantities_csv()
{
    return app_scratch_csv("sheet-qty.csv", "Name,Price,Barcode,Quantity\nTea,1.00,4006381333931,3\n"
                                            "Mug,9.50,5901234123457,0\nPot,32.00,8712345013707,\n");
}

}  // namespace

TEST(AppPrintSheet, LinesForEachSource)
{
    const std::string qty = quantities_csv();
    std::string rows = "Name,Price,Barcode\n";
    for (int i = 0; i < 5001; i++) rows += "Tea,1.00,4006381333931\n";
    const std::string over = app_scratch_csv("over-the-limit.csv", rows);
    const std::string blanks = app_scratch_csv("sheet-blanks.csv", "Name,Price\nTea,1.00\n,\n\nMug,9.50\n");
    const struct {
        std::vector<const char*> words;
        std::vector<const char*> lines;
        std::vector<const char*> absent;
    } cases[] = {
        {{}, {"Print labels", "Zebra ZD230 (203 dpi, ZPL)", "2 \xC3\x97 1 in, landscape price tag, 50.8 \xC3\x97 25.4 mm",
              "Price", "Quantity column", "One each", "20 from 20 rows"},
         {"This cannot be printed yet"}},
        {{"--demo", qty.c_str()}, {"4 from 3 rows", "1 row with quantity 0 left out", "1 row with no quantity print once",
                                   "Quantity"},
         {}},
        {{"--one", "--name", "Tea", "--barcode", "4006381333931"}, {"Print this label", "1, the one you typed",
                                                                      "Print 1 label"},
         {"Quantity column", "Print 1 labels"}},
        {{"--demo", over.c_str()}, {"5001 from 5001 rows; 5000 is the limit", "This cannot be printed yet"}, {"none"}},
        // Rows of empty cells, which spreadsheet programs write for formatted rows, print nothing.
        {{"--demo", blanks.c_str()},
         {"2 from 4 rows", "2 rows with every cell empty left out"},
         {"with no quantity"}},
    };
    for (const auto& c : cases) {
        std::vector<const char*> words = c.words;
        words.push_back("--print-sheet");
        window_rig w(words);
        w.set_queues({"Front desk"});
        w.settle();
        for (const char* line : c.lines) EXPECT_TRUE(w.shows(line)) << line;
        for (const char* line : c.absent) EXPECT_FALSE(w.shows(line)) << line;
    }
}

TEST(AppPrintSheet, NothingToPrintSaysWhyAndOffersSavingWithoutAQueue)
{
    window_rig w({"--demo", app_scratch_csv("zero.csv", "Name,Price,Qty\nTea,1.00,0\n").c_str(), "--print-sheet"});
    EXPECT_TRUE(w.shows("none"));
    EXPECT_TRUE(w.shows("none found"));
    EXPECT_TRUE(w.shows("No printer queue on this machine. Choose one on the left, or save the job and copy the "
                        "bytes to the printer."));
    EXPECT_TRUE(w.shows("Save job\xE2\x80\xA6"));
    w.click_text("Save job\xE2\x80\xA6");  // the sheet's, disabled: nothing to print
    EXPECT_TRUE(w.asked.empty());

    window_rig bad({"--demo", app_scratch_csv("bad.csv", "Name,Price,Qty\nTea,1.00,lots\n").c_str(),
                    "--print-sheet"});
    EXPECT_TRUE(bad.shows("This cannot be printed yet"));

    // A header the template cannot use: the sheet names the missing column, and printing is off.
    window_rig none({"--demo", app_scratch_csv("lager.csv", "Artikelnummer;Lagerort\n4711;B3\n").c_str(),
                     "--print-sheet"});
    none.set_queues({"Front desk"});
    none.settle();
    EXPECT_TRUE(none.shows("This cannot be printed yet"));
    EXPECT_TRUE(none.shows(app_no_column_words("lager.csv", "name", "\"Artikelnummer\" and \"Lagerort\"").c_str()));
    EXPECT_FALSE(app_can_print(none.state)) << "the sheet's Print is off";
}

TEST(AppPrintSheet, ButtonsPrintCancelAndReport)
{
    window_rig w({"--print-sheet"});
    w.set_queues({"no such queue here"});
    w.settle();
    w.click_text("Print 20");
    EXPECT_FALSE(w.state->print_sheet_open);
    EXPECT_EQ(app_status(w.state).rfind("Print failed: ", 0), 0u) << app_status(w.state);
    w.settle(30);

    w.click_text("Print 20 labels");
    EXPECT_TRUE(w.state->print_sheet_open);
    w.settle(30);
    w.click_text("Cancel");
    EXPECT_FALSE(w.state->print_sheet_open);
    w.settle(30);

    app_temporary_folders folders(scratch_path("").c_str(), nullptr, nullptr);
    w.click_text("Print 20 labels");
    w.settle(30);
    w.click_text("Print came out wrong?");
    EXPECT_FALSE(w.state->print_sheet_open);
    EXPECT_TRUE(w.state->problem_dialog_open);
    w.settle(30);
    EXPECT_TRUE(w.shows("tagmoor-job.zpl"));
    EXPECT_TRUE(w.shows("0.9.0-beta.3, 20 labels"));
    w.click_text("Close");
    EXPECT_FALSE(w.state->problem_dialog_open);
}

// Choosing the quantity column changes the count Print says, and no button of the sheet's footer
// moves: the pointer finds each where it was.
// The rectangle of the last button showing the text (the sheet's, after the header's); zeros
// when none shows it.
static qel_rect button_showing(window_rig& w, const char* text)
{
    qel_context* ctx = w.rig.h.ctx;
    const qel_node* n = nullptr;
    for (int32_t i = 0; i < inspect_node_count(ctx); i++) {
        const qel_node* t = inspect_node(ctx, i);
        if ((t->flags & QEL_NODE_TEXT) && t->text && std::string(t->text, (size_t)t->text_length) == text) n = t;
    }
    while (n && !(n->flags & QEL_NODE_INTERACTIVE)) n = inspect_node(ctx, n->parent);
    return n ? n->rect : qel_rect{};
}

TEST(AppPrintSheet, TheFootersButtonsStayAsTheCountChanges)
{
    window_rig w({"--demo", quantities_csv().c_str(), "--print-sheet"});
    w.set_queues({"Front desk"});
    w.settle(30);
    const char* const buttons[] = {"Print came out wrong?", "Cancel", "Print 4 labels"};
    qel_rect before[3];
    for (int i = 0; i < 3; i++) before[i] = button_showing(w, buttons[i]);
    ASSERT_GT(before[2].w, 0);
    w.choose_quantity("One each");
    w.settle(30);
    const char* const now[] = {"Print came out wrong?", "Cancel", "Print 3"};
    for (int i = 0; i < 3; i++) {
        const qel_rect r = button_showing(w, now[i]);
        EXPECT_EQ(r.x, before[i].x) << now[i];
        EXPECT_EQ(r.w, before[i].w) << now[i];
    }
}

// The quantity column's select offers every header of the sheet: on a 20-column export a search
// for "Men" finds column 19, "Menge", and Enter takes it.
TEST(AppPrintSheet, QuantitySelectOffersEveryHeader)
{
    std::string header, row;
    for (int c = 0; c < 20; c++) {
        const std::string name = c == 0 ? "Name" : c == 1 ? "Price" : c == 18 ? "Menge" : "C" + std::to_string(c);
        header += (c ? "," : "") + name;
        row += (c ? "," : "") + std::string(c == 18 ? "3" : "x");
    }
    window_rig w({"--demo", app_scratch_csv("wide.csv", header + "\n" + row + "\n" + row + "\n").c_str(),
                  "--print-sheet"});
    ASSERT_EQ(w.state->quantity_column, -1);
    w.open_quantity();
    w.rig.h.type("Men");
    w.settle();
    EXPECT_FALSE(w.shows("No results"));
    w.rig.h.tap(QEL_KEY_ENTER);
    w.settle(30);
    EXPECT_EQ(w.state->quantity_column, 18);
    EXPECT_TRUE(w.shows("Menge")) << "the select shows the column in use";
    EXPECT_TRUE(w.shows("6 from 2 rows"));

    // Choosing "One each" by the select forgets the column.
    w.choose_quantity("One each");
    EXPECT_EQ(w.state->quantity_column, -1);
    EXPECT_TRUE(w.shows("2 from 2 rows"));
}

// Escape on the print sheet gives the focus back to Print, which opened it, so that the next Tab
// goes on from there; so does Escape on the problem dialog that the sheet's report opened.
TEST(AppPrintSheet, EscapeGivesTheFocusBackToPrint)
{
    app_temporary_folders folders(scratch_path("").c_str(), nullptr, nullptr);
    window_rig w;
    qel_context* ctx = w.rig.h.ctx;
    const uint32_t print = w.id("###print");
    const auto escape_to_print = [&](uint8_t* open) {
        w.rig.h.tap(QEL_KEY_ESCAPE);
        w.settle(30);
        EXPECT_FALSE(*open);
        EXPECT_EQ(qel_focused_id(ctx), print);
    };
    ASSERT_TRUE(tab_to(w, print));
    w.rig.h.tap(QEL_KEY_ENTER);
    w.settle(30);
    ASSERT_TRUE(w.state->print_sheet_open);
    escape_to_print(&w.state->print_sheet_open);
    w.rig.h.tap(QEL_KEY_TAB);
    w.settle();
    EXPECT_NE(qel_focused_id(ctx), w.id("Open CSV\u2026")) << "Tab goes on from Print";

    ASSERT_TRUE(tab_to(w, print));
    w.rig.h.tap(QEL_KEY_ENTER);
    w.settle(30);
    qel_push_id_int(ctx, (int32_t)(w.id("Print labels###print-sheet") ^ PART_SIDE_SHEET));
    const uint32_t report = qel_id(ctx, "Print came out wrong?");
    qel_pop_id(ctx);
    ASSERT_TRUE(tab_to(w, report));
    w.rig.h.tap(QEL_KEY_ENTER);
    w.settle(30);
    ASSERT_TRUE(w.state->problem_dialog_open);
    escape_to_print(&w.state->problem_dialog_open);
}

// Open from the start, by the command line, the print sheet and the problem dialog give the focus
// to Print as they close, as when Print opened them: the first Tab goes on from there.
TEST(AppPrintSheet, OpenFromTheStartEscapeGivesTheFocusToPrint)
{
    app_temporary_folders folders(scratch_path("").c_str(), nullptr, nullptr);
    const struct {
        const char* word;
        uint8_t app_state::*open;
    } cases[] = {{"--print-sheet", &app_state::print_sheet_open}, {"--report", &app_state::problem_dialog_open}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        window_rig w({c.word});
        w.settle(30);
        ASSERT_TRUE(w.state->*c.open);
        w.rig.h.tap(QEL_KEY_ESCAPE);
        w.settle(30);
        EXPECT_FALSE(w.state->*c.open);
        EXPECT_EQ(qel_focused_id(w.rig.h.ctx), w.id("###print"));
        EXPECT_FALSE(inspect_focus_visible(w.rig.h.ctx)) << "no key brought the focus there: no ring shows";
        w.rig.h.tap(QEL_KEY_TAB);
        w.settle();
        EXPECT_NE(qel_focused_id(w.rig.h.ctx), w.id("Open CSV\u2026")) << "Tab goes on from Print";
    }
}

// "Print came out wrong?" carries the job a print would send: where Print would refuse, it says
// why and that no report was made, and writes nothing; else its job is, byte for byte, the one
// Save job writes, each row as many times as its quantity says, and its facts count those labels.
TEST(AppPrintSheet, TheReportCarriesTheJobAPrintWouldSend)
{
    std::string over = "Name,Price,Barcode,Qty\n", bad = "Name,Price,Barcode,Qty\n", long_sheet = over;
    for (int i = 0; i < 11; i++) over += "Tea,1.00,4006381333931,500\n";
    for (int i = 1; i <= 30; i++) bad += std::string(i == 5 || i == 8 ? "Cr\xC3\xA8me" : "Tea") + ",1.00,4006381333931,1\n";
    for (int i = 0; i < 5001; i++) long_sheet += std::string("Tea,1.00,4006381333931,") + (i ? "1" : "0") + "\n";
    const std::string why = ": the label font has no \"\xC3\xA8\" in column Name.";
    const struct {
        std::string path;
        std::string said;  // empty: a report is made
        const char* labels;
    } cases[] = {
        {app_scratch_csv("report-over.csv", over),
         "No report was made. This job would print 5500 labels; 5000 is the limit. Open a shorter sheet.", ""},
        {app_scratch_csv("report-bad.csv", bad),
         "No report was made. 2 rows of 30 cannot print. Row 5" + why + " Row 8" + why, ""},
        {app_scratch_csv("report-long.csv", long_sheet), "", "Labels:   5000\n"},
        {quantities_csv(), "", "Labels:   4\n"},
    };
    app_temporary_folders folders(scratch_path("").c_str(), nullptr, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // The sheet is open from the start: a header's Print that a row stops does not open it.
        window_rig w({"--demo", c.path.c_str(), "--print-sheet"});
        w.set_queues({"Front desk"});
        w.state->print_sheet_open = 0;
        w.settle(30);
        const std::string saved = scratch_path("report-saved.zpl");
        w.answer = saved;
        w.click_text("Save job\u2026");
        if (c.said.empty()) {
            ASSERT_EQ(app_status(w.state).rfind("Saved ", 0), 0u) << app_status(w.state);
        }
        w.state->print_sheet_open = 1;
        w.settle(30);
        w.click_text("Print came out wrong?");
        EXPECT_EQ(w.state->problem_dialog_open, c.said.empty());
        if (!c.said.empty()) {
            EXPECT_EQ(app_status(w.state), c.said);
            EXPECT_STREQ(w.state->report.job_path, "") << "no job is written";
            continue;
        }
        EXPECT_NE(std::string(w.state->report.body).find(c.labels), std::string::npos);
        std::string job, expected;
        ASSERT_TRUE(scratch_read(w.state->report.job_path, &job));
        ASSERT_TRUE(scratch_read(saved, &expected));
        // Not EXPECT_EQ: a diff of two 5000-label jobs takes minutes to print.
        EXPECT_TRUE(job == expected) << job.size() << " bytes against the " << expected.size() << " Save job writes";
    }
}

TEST(AppSheetPictures, PrintSheetAndProblemDialog)
{
    const std::string qty = quantities_csv();
    for (uint32_t mode : {QEL_THEME_LIGHT, QEL_THEME_DARK}) {
        window_rig w({"--demo", qty.c_str(), "--print-sheet"}, mode);
        w.set_queues({"Front desk"});
        w.settle(60);
        EXPECT_TRUE(picture_matches(w.rig.shot(), themed_picture("app/print_sheet", "", mode), PICTURE_TOLERANCE));

        w.state->print_sheet_open = 0;
        app_copy_text(w.state->report.job_path, sizeof w.state->report.job_path,
                      "C:\\Users\\shop\\AppData\\Local\\Temp\\tagmoor-report-1796000000\\tagmoor-job.zpl");
        app_copy_text(w.state->report.body, sizeof w.state->report.body, "Tagmoor 0.9.0-beta.3 - a label came out wrong");
        w.state->report_labels = 4;
        w.state->problem_dialog_open = 1;
        w.settle(60);
        EXPECT_TRUE(w.shows("tagmoor-job.zpl")) << "named from the last backslash";
        EXPECT_TRUE(picture_matches(w.rig.shot(), themed_picture("app/problem_dialog", "", mode), PICTURE_TOLERANCE));
    }
}
