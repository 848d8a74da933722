#include "app/job_checks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/data_source.h"
#include "app_fixture.h"
#include "engine/csv.h"

namespace {

// A verdict decided on a choice set up first, then that choice changed alone.
struct key_change {
    const char* what;
    void (*set_up)(app_state* state);
    void (*change)(app_state* state);
    uint32_t after;  // the verdict's stop once changed
};

void nothing(app_state*) {}

// The longest start of text within n bytes that ends at a whole character.
std::string whole_start(const std::string& text, size_t n)
{
    if (n >= text.size()) return text;
    while (n > 0 && ((unsigned char)text[n] & 0xC0) == 0x80) n--;
    return text.substr(0, n);
}

}  // namespace

// The kept verdict is decided again when any one of the choices it was decided for changes, and
// follows it: each changes alone here, from a verdict to print or to refuse to the other.
TEST(AppVerdict, FollowsEachChoiceItWasDecidedFor)
{
    const key_change changes[] = {
        {"the table", nothing,
         [](app_state* s) {
             const char text[] = "Name,Price,Qty,Notes\nTea,1.00,0,x\n";
             csv_table_clear(&s->table);
             ASSERT_EQ(csv_parse(&s->table, text, sizeof text - 1, nullptr, 0), ERR_OK);
             s->table_serial++;
         },
         VERDICT_NOTHING},
        // A typed label has no quantity column, whatever the table.
        {"the source", [](app_state* s) { s->quantity_column = 3; },
         [](app_state* s) { s->source = APP_SOURCE_ONE_LABEL; }, VERDICT_PRINTS},
        {"the quantity column", nothing, [](app_state* s) { s->quantity_column = 3; }, VERDICT_ROWS},
        {"the stock", [](app_state* s) { s->printer = app_printer_index("dymo-lw-450"); },
         [](app_state* s) { s->stock = app_stock_index("a4-3x8"); }, VERDICT_PRINTER},
        {"the template", nothing, [](app_state* s) { s->layout = app_layout_index("barcode"); }, VERDICT_COLUMNS},
        {"the printer", [](app_state* s) { s->stock = app_stock_index("a4-3x8"); },
         [](app_state* s) { s->printer = app_printer_index("brother-ql-1100"); }, VERDICT_PRINTER},
    };
    for (const auto& c : changes) {
        app_fixture f;
        app_open_csv(f.state, app_scratch_csv("key.csv", "Name,Price,Qty,Notes\nTea,1.00,1,x\n").c_str());
        ASSERT_EQ(f.state->quantity_column, 2);
        c.set_up(f.state);
        const uint32_t before = app_keep_verdict(f.state)->verdict.stop;
        EXPECT_EQ(before == VERDICT_PRINTS, c.after != VERDICT_PRINTS) << c.what;
        c.change(f.state);
        EXPECT_EQ(app_keep_verdict(f.state)->verdict.stop, c.after) << c.what;
    }
}

// The window's words on a job quote the sheet's name and cells as its status line does: a
// control or a bidirectional override shown escaped, never as it is.
TEST(AppVerdict, WordsShowTheSheetsCharactersAsTheStatusLineDoes)
{
    const struct {
        const char* name;
        const char* csv;
        const char* words;
    } cases[] = {
        {"a\xE2\x80\xAE" "b.csv", "Name,Cost\nTea,1\n",
         "No column of a\\u202eb.csv holds the price: its headers are \"Name\" and \"Cost\". The template looks for a "
         "header named "},
        {"q.csv", "Name,Price,Qty\nTea,1,\"5\xE2\x80\xAE\n\"\n",
         "1 row of 1 cannot print. Row 1: the quantity \"5\\u202e\" in column Qty is not a number."},
    };
    for (const auto& c : cases) {
        app_fixture f;
        app_open_csv(f.state, app_scratch_csv(c.name, c.csv).c_str());
        char msg[APP_STATUS_SIZE];
        EXPECT_FALSE(app_print_gate(f.state, msg, sizeof msg));
        EXPECT_EQ(std::string(msg).substr(0, strlen(c.words)), c.words);
    }
}

// The window's list of a sheet's headers quotes each as the console's line does: whole up to 40
// bytes, else cut at a whole character and marked, and names what a header shown hides.
TEST(AppVerdict, HeadersAreQuotedWholeToTheirCut)
{
    const std::string p38(38, 'P'), p39(39, 'P');
    const struct {
        std::string header, shown, ending;  // the line's end: what the header hides, named
    } cases[] = {
        {p38 + "\xC3\xA9", "\"" + p38 + "\xC3\xA9\"", "it prints."},
        {p39 + "\xC3\xA9", "\"" + p39 + "\xE2\x80\xA6\"", "it prints."},
        {p39 + "\xC3\xA9x", "\"" + p39 + "\xE2\x80\xA6\"", "it prints."},
        {std::string(37, 'P') + "\xE2\x82\xAC", "\"" + std::string(37, 'P') + "\xE2\x82\xAC\"", "it prints."},
        {p38 + "\xE2\x82\xAC", "\"" + p38 + "\xE2\x80\xA6\"", "it prints."},
        {p38 + "\xC2\xA0", "\"" + p38 + "\xC2\xA0\"",
         "it prints; \"" + p38 + "\xC2\xA0\" ends with a no-break space (U+00A0)."},
        {p39 + "\xC2\xA0", "\"" + p39 + "\xE2\x80\xA6\"", "it prints."},
    };
    for (const auto& c : cases) {
        app_fixture f;
        app_open_csv(f.state, app_scratch_csv("h.csv", ("Name," + c.header + "\nTea,1\n").c_str()).c_str());
        char msg[APP_STATUS_SIZE];
        EXPECT_FALSE(app_print_gate(f.state, msg, sizeof msg));
        const std::string said = msg, from = "its headers are \"Name\" and ";
        const size_t at = said.find(from);
        ASSERT_NE(at, std::string::npos) << said;
        EXPECT_EQ(said.substr(at + from.size(), said.find(". The template") - at - from.size()), c.shown) << c.header;
        EXPECT_EQ(said.substr(said.size() - std::min(said.size(), c.ending.size())), c.ending) << c.header;
    }
}

// A row's faults that outgrow its words' room end cut at a whole character and marked, one past
// the room and around a character of several bytes, never left out unmarked; the header's reason,
// which names the row in less room, marks its cut too.
TEST(AppVerdict, FaultsPastTheRowsRoomAreCutAtAWholeCharacterAndMarked)
{
    // Faults of the quantity, whose header is as long as a case needs (up to the bytes a quote
    // holds whole) and whose cell hides characters that its line names, which bring its words near
    // the room; of the name's 48 characters that the label font lacks; and, last, of the price's
    // euro sign.
    std::string name;
    for (unsigned c = 0x100; c < 0x130; c++) name += {(char)(0xC0 | c >> 6), (char)(0x80 | (c & 0x3F))};
    app_fixture f;
    const auto faults = [&](size_t header, const std::string& quantity) {
        const std::string csv = "Name,Price," + std::string(header, 'Q') + "\n" + name + ",1\xE2\x82\xAC," + quantity + "\n";
        app_open_csv(f.state, app_scratch_csv("long.csv", csv).c_str());
        f.state->quantity_column = 2;
        label_model model;
        EXPECT_TRUE(app_build_label_model(f.state, &model));
        char out[APP_STATUS_SIZE];
        app_row_faults(f.state, &model, 0, out, sizeof out);
        return std::string(out);
    };
    const std::string mark = "\xE2\x80\xA6";
    const size_t room = APP_STATUS_SIZE - 1, kept = room - mark.size(), widest = ENGINE_QUOTE_BYTES;
    const size_t euro_to_end = faults(1, "abc").size() - faults(1, "abc").rfind("\xE2\x82\xAC");
    // The shortest words, with a header of one byte, as near the room as a header of up to
    // `widest` bytes can carry them past the furthest case.
    const size_t lowest = kept - 1 + euro_to_end - (widest - 1);
    std::string quantity = "a";
    for (unsigned space = 0x2002; space <= 0x200A; space++) {
        const std::string more = quantity + std::string{'\xE2', '\x80', (char)(0x80 | (space & 0x3F))};
        if (faults(1, more + "bc").size() > lowest) break;
        quantity = more;
    }
    quantity += "bc";
    while (faults(1, quantity).size() < lowest && quantity.size() < widest) quantity += 'b';
    const std::string shortest = faults(1, quantity);
    ASSERT_GE(shortest.size(), lowest);
    ASSERT_LT(shortest.size(), room - 1);
    const size_t header_at = shortest.find(" Q ") + 1;
    const struct {
        const char* what;
        size_t length;  // of the faults whole
    } cases[] = {
        {"one byte under the room", room - 1},
        {"at the room", room},
        {"one byte past it", room + 1},
        {"the cut a byte into the euro sign", kept - 1 + euro_to_end},
        {"the cut two bytes into it", kept - 2 + euro_to_end},
        {"the cut just after it", kept - 3 + euro_to_end},
    };
    for (const auto& c : cases) {
        const size_t header = c.length - shortest.size() + 1;
        const std::string whole = std::string(shortest).replace(header_at, 1, header, 'Q'), words = faults(header, quantity);
        EXPECT_EQ(words, whole.size() <= room ? whole : whole_start(whole, kept) + mark) << c.what;

        char msg[APP_STATUS_SIZE];
        EXPECT_FALSE(app_print_gate(f.state, msg, sizeof msg));
        const std::string said = msg, full = "1 row of 1 cannot print. Row 1: " + words + ".";
        ASSERT_GT(said.size(), mark.size()) << c.what;
        const std::string shown = said.substr(0, said.size() - mark.size());
        EXPECT_EQ(said.substr(shown.size()), mark) << c.what;
        EXPECT_EQ(whole_start(full, shown.size()), shown) << c.what;
    }
}
