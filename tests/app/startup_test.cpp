// Start-up before the window: the defaults, the command line's words, exit codes and messages,
// and what each option does to the state.
#include "app/startup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "app/data_source.h"
#include "app_fixture.h"
#include "engine/catalog.h"
#include "support/scratch.h"
#include "support/words_shown.h"

namespace {

int read_words(std::vector<const char*> words, app_command_line* line, std::string* msg)
{
    words.insert(words.begin(), "tagmoor-app");
    char text[1024];
    int code = app_command_line_read((int)words.size(), const_cast<char**>(words.data()), line, text, sizeof text);
    // As the program shows it: its one line, then the line feed.
    std::string message = text;
    const bool ended = !message.empty() && message.back() == '\n';
    if (ended) message.pop_back();
    *msg = words_shown(message.c_str()) + (ended ? "\n" : "");
    return code;
}

const char* stock_id(const app_state* state)
{
    return catalog_stock_at(state->stock)->id;
}

}  // namespace

TEST(AppStart, DefaultsBeforeTheWindow)
{
    app_fixture f;
    ASSERT_EQ(f.code, APP_EXIT_OK);
    app_state* s = f.state;
    EXPECT_STREQ(stock_id(s), "2x1");
    EXPECT_STREQ(catalog_layout_id(s->layout), "price");
    EXPECT_STREQ(catalog_printer_at(s->printer)->id, "zebra-zd230");
    EXPECT_EQ(s->screen_dpi, 96.0f);  // what Wine's desktop reports too
    EXPECT_EQ(s->fit_scale, 1.0f);
    EXPECT_EQ(s->raster_key, -1);
    EXPECT_EQ(s->texture_key, -1);
    EXPECT_EQ(s->zoom, APP_ZOOM_FIT);
    EXPECT_EQ(s->source, APP_SOURCE_FILE);
    EXPECT_TRUE(s->loaded);
    EXPECT_EQ(s->table.rows, 20);
    EXPECT_EQ(app_status(s), "20 sample rows. Open your CSV to replace them.");
    EXPECT_EQ(s->status_kind, APP_STATUS_INFO);
    EXPECT_FALSE(s->print_sheet_open);
    EXPECT_FALSE(s->problem_dialog_open);
    ASSERT_LE(s->queue_count, APP_MAX_QUEUES);
    // The machine's default queue, or the first; none at all is 0.
    EXPECT_LT(s->queue, (uint32_t)std::max(s->queue_count, 1));
    for (int i = 0; i < APP_MAX_QUEUES; i++) EXPECT_EQ(s->queue_list[i], s->queue_names[i]);
}

// Start-up chooses the system's default queue by its name among those listed; a default that is
// not listed (a printer of the network not made a queue here) leaves the choice.
TEST(AppStart, TheDefaultQueueIsChosenWhenListed)
{
    app_fixture f;
    app_state* s = f.state;
    const char* names[] = {"Brother office laser", "Caf\xC3\xA9 labels", "Zebra shelf"};
    s->queue_count = 3;
    for (int i = 0; i < 3; i++) app_copy_text(s->queue_names[i], sizeof s->queue_names[i], names[i]);
    s->queue = 0;
    EXPECT_TRUE(app_choose_queue(s, "Caf\xC3\xA9 labels"));
    EXPECT_EQ(s->queue, 1u);
    EXPECT_FALSE(app_choose_queue(s, "Caf\xC3\xA9"));
    EXPECT_FALSE(app_choose_queue(s, "Network printer"));
    EXPECT_EQ(s->queue, 1u);
    s->queue_count = 0;
    EXPECT_FALSE(app_choose_queue(s, "Brother office laser"));
}

TEST(AppCommandLine, WordsExitCodesAndMessages)
{
    const struct {
        std::vector<const char*> words;
        int code;
        const char* msg;
    } cases[] = {
        {{}, 0, ""},
        {{"--print-sheet", "--report", "--one"}, 0, ""},
        {{"--row"}, 2, "tagmoor-app: --row needs a value\n"},
        {{"--one", "--zoom"}, 2, "tagmoor-app: --zoom needs a value\n"},
        // An unknown option is named as one, last or not; a word that is no option's value is one
        // too many, as the console tool says, and takes no option after it as its value.
        {{"--bogus"}, 2, "tagmoor-app: unknown option --bogus\n"},
        {{"--bogus", "x"}, 2, "tagmoor-app: unknown option --bogus\n"},
        {{"-x"}, 2, "tagmoor-app: unknown option -x\n"},
        {{"shop.csv", "--one"}, 2, "tagmoor-app: one word too many: shop.csv\n"},
        {{"--one", "stray"}, 2, "tagmoor-app: one word too many: stray\n"},
        {{"--size", "1x2", "stray"}, 2, "tagmoor-app: one word too many: stray\n"},
        {{"--size", "stray"}, 0, ""},
        {{"--one", "--ONE", "x"}, 2, "tagmoor-app: unknown option --ONE\n"},
        {{"--size", "1x2", "--report", "--layout"}, 2, "tagmoor-app: --layout needs a value\n"},
        // An option is never another option's value, whichever they are; an unknown word before
        // one is named as unknown.
        {{"--demo", "--row", "3"}, 2, "tagmoor-app: --demo needs a value\n"},
        {{"--name", "--one"}, 2, "tagmoor-app: --name needs a value\n"},
        {{"--zoom", "--print-sheet", "2"}, 2, "tagmoor-app: --zoom needs a value\n"},
        {{"--bogus", "--one"}, 2, "tagmoor-app: unknown option --bogus\n"},
        // What a word hides is named by its code.
        {{"\xE2\x80\x8B"}, 2, "tagmoor-app: one word too many: \xE2\x80\x8B; it is a zero-width space (U+200B)\n"},
        {{"--\xC2\xA0one"}, 2, "tagmoor-app: unknown option --\xC2\xA0one; it holds a no-break space (U+00A0)\n"},
        {{"--zoom", "1\xC2\xA0"}, 2,
         "tagmoor-app: --zoom takes 0 to 3, not \"1\xC2\xA0\"; it ends with a no-break space (U+00A0)\n"},
    };
    for (const auto& c : cases) {
        app_command_line line;
        std::string msg;
        EXPECT_EQ(read_words(c.words, &line, &msg), c.code) << c.msg;
        EXPECT_EQ(msg, c.msg);
    }
}

// Every word of the program's own, and "--", which the console tool takes as its own, after each
// option that takes a value: the option is named as one without its value. A file named -- is
// ./--.
TEST(AppCommandLine, AnOptionOrDashDashIsNeverAValue)
{
    const char* const takers[] = {"--demo", "--size", "--layout", "--zoom", "--row", "--name", "--price", "--barcode"};
    const char* const own[] = {"--demo", "--size", "--layout", "--zoom", "--row", "--name", "--price", "--barcode",
                               "--one", "--print-sheet", "--report", "--"};
    for (const char* option : takers) {
        for (const char* word : own) {
            app_command_line line;
            std::string msg;
            EXPECT_EQ(read_words({option, word, "1"}, &line, &msg), 2) << option << " " << word;
            EXPECT_EQ(msg, std::string("tagmoor-app: ") + option + " needs a value\n");
        }
    }
    app_command_line line;
    std::string msg;
    ASSERT_EQ(read_words({"--demo", "./--"}, &line, &msg), 0);
    EXPECT_STREQ(line.demo, "./--");
}

TEST(AppCommandLine, ValuesAreTakenWhateverTheyLookLike)
{
    app_command_line line;
    std::string msg;
    ASSERT_EQ(read_words({"--name", "--one-off", "--demo", "a.csv", "--size", "1x2", "--layout", "barcode", "--price",
                          "", "--barcode", "-5", "--print-sheet", "--zoom", "2", "--zoom", "3", "--row", "5"},
                         &line, &msg),
              0);
    EXPECT_STREQ(line.name, "--one-off");
    EXPECT_FALSE(line.one);
    EXPECT_STREQ(line.demo, "a.csv");
    EXPECT_STREQ(line.size, "1x2");
    EXPECT_STREQ(line.layout, "barcode");
    EXPECT_STREQ(line.price, "");
    EXPECT_STREQ(line.barcode, "-5");
    EXPECT_TRUE(line.print_sheet);
    EXPECT_FALSE(line.report);
    EXPECT_EQ(line.zoom, 3u);  // the last of a repeated option
    EXPECT_STREQ(line.row, "5");
}

// Numbers are read whole, as the console tool reads them: a decimal prefix is no number, and
// nothing is held at a limit. The zoom's range is known before the sheet; the row's is checked
// against the sheet (below).
TEST(AppCommandLine, NumbersAreReadWhole)
{
    const struct {
        std::vector<const char*> words;
        int code;
        const char* msg;
    } cases[] = {
        {{"--zoom", "0"}, 0, ""},
        {{"--zoom", "3"}, 0, ""},
        {{"--zoom", "+2"}, 0, ""},
        {{"--zoom", "4"}, 2, "tagmoor-app: --zoom takes 0 to 3, not \"4\"\n"},
        {{"--zoom", "-1"}, 2, "tagmoor-app: --zoom takes 0 to 3, not \"-1\"\n"},
        {{"--zoom", "7"}, 2, "tagmoor-app: --zoom takes 0 to 3, not \"7\"\n"},
        {{"--zoom", "2x"}, 2, "tagmoor-app: --zoom takes 0 to 3, not \"2x\"\n"},
        {{"--zoom", "4294967298"}, 2, "tagmoor-app: --zoom takes 0 to 3, not \"4294967298\"\n"},
        {{"--zoom", " 2"}, 2, "tagmoor-app: --zoom takes 0 to 3, not \" 2\"\n"},
        {{"--zoom", ""}, 2, "tagmoor-app: --zoom takes 0 to 3, not \"\"\n"},
        {{"--row", "12"}, 0, ""},
        {{"--row", "-3"}, 0, ""},
        {{"--row", "99999999999999999999"}, 0, ""},
        {{"--row", "5 rows"}, 2, "tagmoor-app: --row takes a whole number, not \"5 rows\"\n"},
        {{"--row", "0x10"}, 2, "tagmoor-app: --row takes a whole number, not \"0x10\"\n"},
        {{"--row", "1.0"}, 2, "tagmoor-app: --row takes a whole number, not \"1.0\"\n"},
        {{"--row", "-"}, 2, "tagmoor-app: --row takes a whole number, not \"-\"\n"},
        {{"--row", "abc"}, 2, "tagmoor-app: --row takes a whole number, not \"abc\"\n"},
        // The first refused word ends the reading, a good value after it notwithstanding.
        {{"--zoom", "9", "--zoom", "1"}, 2, "tagmoor-app: --zoom takes 0 to 3, not \"9\"\n"},
    };
    for (const auto& c : cases) {
        app_command_line line;
        std::string msg;
        EXPECT_EQ(read_words(c.words, &line, &msg), c.code) << c.words[1];
        EXPECT_EQ(msg, c.msg);
    }
}

TEST(AppCommandLine, ABadLineEndsTheStartWithItsMessage)
{
    testing::internal::CaptureStderr();
    app_fixture f({"--zoom", "1", "--row"});
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "tagmoor-app: --row needs a value\n");
    EXPECT_EQ(f.code, APP_EXIT_USAGE);
    EXPECT_EQ(f.state, nullptr);
}

TEST(AppCommandLine, ZoomFromZeroToThree)
{
    const struct {
        const char* value;
        uint32_t zoom;
    } cases[] = {{"0", APP_ZOOM_FIT}, {"1", APP_ZOOM_1X}, {"2", APP_ZOOM_2X}, {"3", APP_ZOOM_3X}};
    for (const auto& c : cases) {
        app_fixture f({"--zoom", c.value});
        ASSERT_EQ(f.code, 0);
        EXPECT_EQ(f.state->zoom, c.zoom) << c.value;
    }
}

TEST(AppCommandLine, RowIsOneOfTheSheetLoaded)
{
    const std::string three = app_scratch_csv("three.csv", "Name,Price\nA,1\nB,2\nC,3\n");
    const std::string missing = scratch_path("no such file.csv");
    const struct {
        std::vector<const char*> words;
        int32_t row;
    } cases[] = {
        {{"--row", "0"}, 0},
        {{"--row", "1"}, 1},
        {{"--row", "19"}, 19},
        {{"--row", "019"}, 19},
        {{"--demo", three.c_str(), "--row", "2"}, 2},
    };
    for (const auto& c : cases) {
        app_fixture f(c.words);
        ASSERT_EQ(f.code, APP_EXIT_OK) << c.words.back();
        EXPECT_EQ(f.state->row, c.row) << c.words.back();
    }
}

TEST(AppCommandLine, StockAndTemplateById)
{
    const struct {
        std::vector<const char*> words;
        const char* stock;
        const char* layout;
    } cases[] = {
        {{"--size", "1x2"}, "1x2", "price"},
        {{"--layout", "barcode", "--size", "a4-3x8"}, "a4-3x8", "barcode"},
        {{"--size", "2x1", "--layout", "plain"}, "2x1", "plain"},
    };
    for (const auto& c : cases) {
        app_fixture f(c.words);
        ASSERT_EQ(f.code, APP_EXIT_OK);
        EXPECT_STREQ(stock_id(f.state), c.stock);
        EXPECT_STREQ(catalog_layout_id(f.state->layout), c.layout);
    }
}

// What the console tool refuses, the program refuses as it starts, with one line naming the
// option and the value as typed, before any window: an id the catalog lacks, a zoom that is not
// 0 to 3, and a row that is none of the data rows of the sheet loaded.
TEST(AppCommandLine, ValuesTheProgramDoesNotTakeEndTheStart)
{
    const std::string three = app_scratch_csv("three.csv", "Name,Price\nA,1\nB,2\nC,3\n");
    const std::string one = app_scratch_csv("one.csv", "Name,Price\nA,1\n");
    const std::string empty = app_scratch_csv("header-only.csv", "Name,Price\n");
    // A sheet named that cannot be read, rather than the sample in its place; nor does a row of
    // the sample stand for one of it.
    const std::string missing = scratch_path("missing.csv"), cut = scratch_path("cut\nshort.csv");
    const std::string ansi = app_scratch_csv("ansi.csv", "Name,Price\nCr\xE8me,1.00\n");
    const std::string cannot_open = missing + ": cannot open " + missing + ": no such file";
    const std::string spaced = scratch_path("tea-shop\xC2\xA0.csv"), bidi = scratch_path("a\xE2\x80\xAE" "b.csv");
    const struct {
        std::vector<const char*> words;
        std::string msg;
    } cases[] = {
        {{"--demo", missing.c_str()}, cannot_open},
        {{"--demo", missing.c_str(), "--row", "19"}, cannot_open},
        {{"--demo", ansi.c_str()},
         ansi + ": not UTF-8 text (line 2 holds the byte 0xE8); save the spreadsheet as CSV UTF-8"},
        // Kept to its line.
        {{"--demo", cut.c_str()}, scratch_path("cut\\nshort.csv") + ": cannot open " + scratch_path("cut\\nshort.csv") +
                                      ": no such file"},
        // What a word hides is named by its code; a bidirectional override is shown escaped.
        {{"--demo", spaced.c_str()},
         spaced + ": cannot open " + spaced + ": no such file; the name holds a no-break space (U+00A0)"},
        {{"--demo", bidi.c_str()}, scratch_path("a\\u202eb.csv") + ": cannot open " + scratch_path("a\\u202eb.csv") +
                                       ": no such file"},
        {{"--size", "2x1\xE2\x80\x8B"},
         "unknown size 2x1\xE2\x80\x8B (see: tagmoor sizes); it ends with a zero-width space (U+200B)"},
        {{"--size", "3x5"}, "unknown size 3x5 (see: tagmoor sizes)"},
        {{"--size", "1X2"}, "unknown size 1X2 (see: tagmoor sizes)"},
        {{"--size", ""}, "unknown size  (see: tagmoor sizes)"},
        {{"--layout", "cena"}, "unknown layout cena (see: tagmoor layouts)"},
        {{"--layout", "Barcode", "--size", "1x2"}, "unknown layout Barcode (see: tagmoor layouts)"},
        {{"--zoom", "4"}, "--zoom takes 0 to 3, not \"4\""},
        {{"--zoom", "2x"}, "--zoom takes 0 to 3, not \"2x\""},
        {{"--row", "20"}, "--row 20 is outside the 20 data rows"},
        {{"--row", "-1"}, "--row -1 is outside the 20 data rows"},
        {{"--row", "99999999999"}, "--row 99999999999 is outside the 20 data rows"},
        {{"--row", "4294967296"}, "--row 4294967296 is outside the 20 data rows"},
        {{"--demo", three.c_str(), "--row", "3"}, "--row 3 is outside the 3 data rows"},
        {{"--demo", one.c_str(), "--row", "1"}, "--row 1 is outside the 1 data row"},
        {{"--demo", empty.c_str(), "--row", "0"}, "--row 0 is outside the 0 data rows"},
    };
    for (const auto& c : cases) {
        testing::internal::CaptureStderr();
        app_fixture f(c.words);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "tagmoor-app: " + c.msg + "\n");
        EXPECT_EQ(f.code, APP_EXIT_USAGE) << c.msg;
        EXPECT_EQ(f.state, nullptr);
    }
}

TEST(AppCommandLine, DemoOpensTheFile)
{
    const std::string path = app_scratch_csv("caf\xC3\xA9 \xE8\x8C\xB6.csv", "Name,Price\nA,1\nB,2\nC,3\n");
    app_fixture opened({"--demo", path.c_str(), "--row", "2"});
    EXPECT_EQ(opened.state->table.rows, 3);
    EXPECT_EQ(opened.state->row, 2);
    EXPECT_STREQ(opened.state->shown_name, "caf\xC3\xA9 \xE8\x8C\xB6.csv");
    EXPECT_EQ(app_status(opened.state), "3 rows, 2 columns");
}

TEST(AppCommandLine, OneLabelFromTheTypedWords)
{
    app_fixture f({"--one", "--name", "Tea", "--price", "4.50", "--print-sheet"});
    app_state* s = f.state;
    EXPECT_EQ(s->source, APP_SOURCE_ONE_LABEL);
    ASSERT_TRUE(s->loaded);
    EXPECT_EQ(s->table.rows, 1);
    EXPECT_STREQ(csv_cell(&s->table, 0, 0), "Tea");
    EXPECT_STREQ(csv_cell(&s->table, 0, 1), "4.50");
    EXPECT_STREQ(csv_cell(&s->table, 0, 2), "");
    EXPECT_TRUE(s->saved);
    EXPECT_EQ(s->saved_table.rows, 20);
    EXPECT_EQ(app_status(s), "");
    EXPECT_TRUE(s->print_sheet_open);
    app_switch_source(s, APP_SOURCE_FILE);
    EXPECT_EQ(s->table.rows, 20);
    EXPECT_FALSE(s->saved);
}

TEST(AppCommandLine, TypedWordsAreCutAtAWholeCharacter)
{
    // 47 two-byte letters and one more: 96 bytes for a field of 95.
    std::string name;
    for (int i = 0; i < 48; i++) name += "\xC3\xA9";
    const std::string price = "1234567890123456789012345678901\xE2\x82\xAC";  // 31 bytes and a euro sign
    for (const size_t digits : {63, 64}) {  // the barcode's field holds 63
        const std::string barcode(digits, '7');
        app_fixture f({"--name", name.c_str(), "--price", price.c_str(), "--barcode", barcode.c_str()});
        EXPECT_EQ(std::string(f.state->name), name.substr(0, 94));
        EXPECT_EQ(std::string(f.state->price), price.substr(0, 31));
        EXPECT_EQ(std::string(f.state->barcode), barcode.substr(0, 63));
        EXPECT_EQ(f.state->source, APP_SOURCE_FILE);  // typed, but not shown without --one
    }
}

TEST(AppCommandLine, ReportComesBeforeTheOneLabelSource)
{
    app_temporary_folders env(scratch_dir().c_str(), nullptr, nullptr);
    app_fixture f({"--report", "--one", "--name", "Tea"});
    // The report is of the sample; the one-label source then clears its status line.
    EXPECT_NE(std::string(f.state->report.body).find("Labels:   20\n"), std::string::npos);
    EXPECT_TRUE(f.state->problem_dialog_open);
    EXPECT_EQ(app_status(f.state), "");
    EXPECT_EQ(f.state->source, APP_SOURCE_ONE_LABEL);
    EXPECT_EQ(app_links().links.size(), 1u);
}
