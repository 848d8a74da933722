// The window's lines as a user reads them, at its least and first sizes: a character none of its
// fonts draws is named by its code in the header, the print sheet, the problem report, the line
// under the preview and the note under a typed field, and the lists that show it find it by the
// letters typed too; a list of header names shows those the window draws and counts the rest;
// every fault of a row is named, the row counted once, and "of" counts the rows that print in
// every line.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/job_actions.h"
#include "window_rig.h"

namespace {

// The texts of the last frame with a character that no font of the toolkit has a glyph for, as
// its glyph walk finds them: each would show a blank where the character is. The typed fields
// show what is typed, whatever it is.
std::vector<std::string> undrawn_texts(window_rig& w)
{
    qel_context* ctx = w.rig.h.ctx;
    const std::string typed[] = {w.state->name, w.state->price, w.state->barcode};
    std::vector<std::string> found;
    for (int32_t i = 0; i < inspect_node_count(ctx); i++) {
        const qel_node* n = inspect_node(ctx, i);
        if (!(n->flags & QEL_NODE_TEXT) || !n->text || n->font == QEL_FONT_ICON) continue;
        const std::string text(n->text, (size_t)n->text_length);
        if (std::find(std::begin(typed), std::end(typed), text) != std::end(typed)) continue;
        qel_glyph_iter it;
        qel_glyph_iter_init(&it, ctx, qel_font_resolve(ctx, (int32_t)n->font), n->font_size, n->text,
                            n->text_length, 0);
        bool blank = false;
        while (qel_glyph_iter_next(&it)) blank |= it.code_point > ' ' && it.glyph == 0;
        if (blank) found.push_back(text);
    }
    return found;
}

const char* const lira_line = "Row 1: the label font has no U+20BA in column Price.";
const char* const lira_reason = "1 row of 1 cannot print. Row 1: the label font has no U+20BA in column Price.";
const std::string turkish_reason =
    "No column of lokum-U+5E93 U+5B58.csv holds the name: its headers are \"\xC3\x9Cr\xC3\xBCn ad\xC4\xB1\", "
    "\"Fiyat\" and 1 more this window cannot show. The template looks for a header named Name, Product, Item, "
    "Title, Description, Variant, SKU name or 8 more this window cannot show. Rename the sheet's name column to one "
    "of them and it prints.";

}  // namespace

// A sheet's lines about a character the window cannot draw, a header it cannot draw, a file name
// it cannot draw and a header hiding a character: the header, the line under the preview, the
// print sheet's alert and the report's refusal each name them, and no text of the window holds a
// character it would draw as a blank.
TEST(AppWindowWords, WhatTheWindowCannotDrawIsNamedByItsCode)
{
    const struct {
        const char* file;
        const char* csv;
        std::string reason;  // the header's, the alert's and, after "No report was made. ", the report's
        std::string line;    // under the preview on the first row
        std::vector<const char*> shown;  // more texts of the window, the print sheet open
    } cases[] = {
        {"lira.csv", "Name;Price\nLokum;\xE2\x82\xBA" "12,50\n", lira_reason, lira_line, {}},
        {"lokum-\xE5\xBA\x93\xE5\xAD\x98.csv", "\xC3\x9Cr\xC3\xBCn ad\xC4\xB1;Fiyat;\xE5\xBA\x93\xE5\xAD\x98\nLokum;12,50;3\n",
         turkish_reason, turkish_reason, {"lokum-U+5E93 U+5B58.csv", "U+5E93 U+5B58"}},
        {"nbsp.csv", "Name;Price\xC2\xA0\nTea;1.00\n",
         "No column of nbsp.csv holds the price: its headers are \"Name\" and \"Price\xC2\xA0\". The template looks "
         "for a header named Price, Retail, Amount, Unit price, Sell price, MSRP or 7 more this window cannot show. "
         "Rename the sheet's price column to one of them and it prints; \"Price\xC2\xA0\" ends with a no-break space "
         "(U+00A0).",
         "", {}},
    };
    for (const auto& c : cases) {
        for (const auto& size : least_and_default) {
            SCOPED_TRACE(std::string(c.file) + " at " + std::to_string((int)size.width));
            window_rig w({"--demo", app_scratch_csv(c.file, c.csv).c_str()});
            qel_ctx_set_display(w.rig.h.ctx, size.width, size.height, 1);
            w.set_queues({"Front desk"});
            w.settle(6);
            EXPECT_EQ(header_reason(w), c.reason);
            EXPECT_TRUE(w.shows((c.line.empty() ? c.reason : c.line).c_str()));
            EXPECT_EQ(undrawn_texts(w), std::vector<std::string>{});
            w.state->print_sheet_open = 1;
            w.settle(30);
            EXPECT_TRUE(w.shows(c.reason.c_str())) << "the print sheet's alert";
            for (const char* text : c.shown) EXPECT_TRUE(w.shows(text)) << text;
            w.open_quantity();
            EXPECT_EQ(undrawn_texts(w), std::vector<std::string>{});
            w.rig.h.tap(QEL_KEY_ESCAPE);
            w.settle(30);
            w.click_text("Print came out wrong?");
            EXPECT_TRUE(w.shows(("No report was made. " + c.reason).c_str()));
            EXPECT_EQ(undrawn_texts(w), std::vector<std::string>{});
        }
    }
}

// A quantity column and a queue whose names the window shows with codes: their lists find each by
// the letters a person types and by the codes shown, and Enter takes it.
TEST(AppWindowWords, AListFindsANameByItsLettersAndByTheCodesItShows)
{
    const struct {
        const char* name;
        const char* typed[2];  // some of its letters; a code the window shows
    } cases[] = {
        {"S\xE1\xBB\x91 l\xC6\xB0\xE1\xBB\xA3ng", {"l\xC6\xB0\xE1\xBB\xA3ng", "U+1ED1"}},  // Số lượng
        {"\xCE\xA0\xCE\xBF\xCF\x83\xCF\x8C\xCF\x84\xCE\xB7\xCF\x84\xCE\xB1",
         {"\xCF\x83\xCF\x8C\xCF\x84", "U+03C3"}},  // Ποσότητα
        {"\xE5\xBC\xA0\xE6\x95\xB0", {"\xE5\xBC\xA0\xE6\x95\xB0", "U+6570"}},  // 张数
    };
    for (const auto& c : cases) {
        const std::string csv = std::string("Name,Price,Barcode,") + c.name + "\nTea,1.00,4006381333931,2\n";
        window_rig w({"--demo", app_scratch_csv("names.csv", csv).c_str(), "--print-sheet"});
        w.set_queues({"Front desk", c.name});
        for (const char* typed : c.typed) {
            SCOPED_TRACE(typed);
            w.state->quantity_column = -1;
            w.open_quantity();
            w.rig.h.type(typed);
            w.settle();
            EXPECT_FALSE(w.shows("No results"));
            w.rig.h.tap(QEL_KEY_ENTER);
            w.settle();
            EXPECT_EQ(w.state->quantity_column, 3);
        }
        w.state->print_sheet_open = 0;
        w.settle(30);
        for (const char* typed : c.typed) {
            SCOPED_TRACE(typed);
            w.state->queue = 0;
            w.click_id("queue");
            w.rig.h.type(typed);
            w.settle();
            EXPECT_FALSE(w.shows("No results"));
            w.rig.h.tap(QEL_KEY_ENTER);
            w.settle();
            EXPECT_EQ(w.state->queue, 1u);
        }
    }
}

// A price typed with a character the window cannot draw: the note under the field and the header
// name it by its code.
TEST(AppWindowWords, ATypedCharacterTheWindowCannotDrawIsNamedByItsCode)
{
    for (const auto& size : least_and_default) {
        SCOPED_TRACE(size.width);
        window_rig w({"--one", "--name", "Lokum"});
        qel_ctx_set_display(w.rig.h.ctx, size.width, size.height, 1);
        w.settle();
        w.click_id("v-price");
        w.rig.h.type("\xE2\x82\xBA" "12,50");
        w.settle();
        EXPECT_TRUE(w.shows("The label font has no U+20BA."));
        EXPECT_EQ(header_reason(w), "This label cannot print: the label font has no U+20BA in the Price field.");
        EXPECT_EQ(undrawn_texts(w), std::vector<std::string>{});
    }
}

// A row with faults of its quantity and of its cells is named for each, in the header, the line
// under the preview and an action's line, and counted once among the rows that print.
TEST(AppWindowWords, EveryFaultOfARowIsNamedAndTheRowCountedOnce)
{
    const std::string both = "the quantity \"abc\" in column Qty is not a number; the label font has no \"\xC3\xA9\" "
                             "in column Name";
    const std::string two = "the quantity \"two\" in column Qty is not a number; the label font has no \"\xC3\xA8\" "
                            "in column Name";
    const struct {
        const char* csv;
        std::string reason;
    } cases[] = {
        {"Name,Price,Qty\nCaf\xC3\xA9,1.00,abc\nTea,1.00,1\n", "1 row of 2 cannot print. Row 1: " + both + "."},
        {"Name,Price,Qty\nCaf\xC3\xA9,1.00,abc\nCr\xC3\xA8me,1.00,two\nTea,1.00,0\n",
         "2 rows of 2 cannot print. Row 1: " + both + ". Row 2: " + two + "."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.csv);
        window_rig w({"--demo", app_scratch_csv("faults.csv", c.csv).c_str()});
        w.set_queues({"Front desk"});
        EXPECT_EQ(header_reason(w), c.reason);
        EXPECT_TRUE(w.shows(("Row 1: " + both + ".").c_str())) << "under the preview";
        w.click_text("\u203A");
        app_print(w.state);
        w.settle();
        EXPECT_TRUE(w.shows(c.reason.c_str())) << "the action's line";
        EXPECT_EQ(w.state->row, 0) << "the stepper goes to the first";
    }
}

// The lira sheet as the user sees it: the header, the line under the preview and the print sheet's
// alert name the character by its code, with no blank between quotes.
TEST(AppWindowWordsPicture, ACharacterTheWindowCannotDraw)
{
    const std::string path = app_scratch_csv("lira.csv", "Name;Price\nLokum;\xE2\x82\xBA" "12,50\n");
    for (uint32_t mode : {QEL_THEME_LIGHT, QEL_THEME_DARK}) {
        window_rig w({"--demo", path.c_str(), "--print-sheet"}, mode);
        w.set_queues({"Front desk"});
        w.settle(60);
        EXPECT_TRUE(picture_matches(w.rig.shot(), themed_picture("app/lira_sheet", "", mode), PICTURE_TOLERANCE));
    }
}
