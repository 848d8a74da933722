// The command palette driven as a user drives it: fuzzy ranking as the query is typed, the
// highlight under Up, Down and typing, group captions, choosing by Enter or click, Escape and the
// scrim, a query matching nothing, the palette above a dialog, and the focus given back to the
// control that opened it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "qel/qel.h"
#include "support/widget_rig.h"

// Four commands whose third strings are the group captions, in the run Edit, Edit, File, Edit, so
// the File row splits the Edit rows into two runs.
static const qel_command COMMANDS[] = {
    {"Copy", nullptr, "Edit", "Ctrl C"},
    {"Paste", nullptr, "Edit", nullptr},
    {"Open file", nullptr, "File", "Ctrl O"},
    {"Print labels", nullptr, "Edit", nullptr},
};

// Drives one palette over COMMANDS, with a "Settings" dialog that tests can open, and records what
// the palette reports.
struct palette_rig {
    widget_rig rig;
    // open starts at 1, so the palette is up from the first frame; dialog stays 0 until a test
    // sets it.
    uint8_t open = 1, dialog = 0;
    // -1 means no command has been chosen yet; chosen_frames counts every frame whose result was 0
    // or more.
    int32_t last = -1;
    int chosen_frames = 0;

    palette_rig() : rig(600, 500)
    {
        // The dialog is declared before the palette in each frame, which is the arrangement the
        // dialog test relies on.
        rig.h.ui = [this](qel_context* ctx) {
            if (qel_dialog_begin(ctx, "Settings", &dialog, nullptr)) qel_dialog_end(ctx);
            // The count 4 must match COMMANDS; a result of 0 or more is the chosen command's index
            // in that array, not its rank.
            int32_t r = qel_command_palette(ctx, &open, COMMANDS, 4);
            if (r >= 0) {
                last = r;
                chosen_frames++;
            }
        };
        rig.h.run(2);
    }
    qel_context* ctx() { return rig.h.ctx; }
    uint32_t palette() { return qel_id(ctx(), "#command-palette"); }
    // A row's id hashes the bytes of its command index with the palette's id as seed, so it names
    // the same command whatever its rank.
    uint32_t row(uint32_t index) { return qel_hash_bytes(&index, sizeof index, palette()); }
    // The commands' indexes in the order their rows are laid out.
    std::vector<uint32_t> order()
    {
        // Pairs of (top y, command index), so sorting orders them by layout position, with ties
        // going to the lower index.
        std::vector<std::pair<float, uint32_t>> rows;
        for (uint32_t i = 0; i < 4; i++)
            if (node_with_id(ctx(), row(i))) rows.push_back({rig.h.rect(row(i)).y, i});
        std::sort(rows.begin(), rows.end());
        std::vector<uint32_t> out;
        for (auto& r : rows) out.push_back(r.second);
        return out;
    }
    int32_t highlighted()
    {
        for (uint32_t i = 0; i < 4; i++) {
            const qel_node* n = node_with_id(ctx(), row(i));
            // A row counts as highlighted when its fill is the active colour token; with none
            // matching, highlighted() returns -1.
            if (n && n->fill == qel_color_token(QEL_COLOR_ACTIVE)) return (int32_t)i;
        }
        return -1;
    }
    void type(const char* text)
    {
        // Runs two frames after typing, so the ranking and layout reflect the new query before
        // order() reads them.
        rig.h.type(text);
        rig.h.run(2);
    }
};

TEST(CommandPalette, RanksFuzzyMatchesAsTheQueryIsTyped)
{
    palette_rig p;
    EXPECT_EQ(p.order(), (std::vector<uint32_t>{0, 1, 2, 3}));
    p.type("op");
    EXPECT_EQ(p.order(), (std::vector<uint32_t>{2, 0})) << "Open file scores 8, Copy 5";
    // Backspace drops the p and leaves "o", so the f typed next makes the query "of".
    p.rig.h.tap(QEL_KEY_BACKSPACE);
    p.rig.h.run();
    p.type("f");
    EXPECT_EQ(p.order(), (std::vector<uint32_t>{2})) << "o, f: the f starts a word of Open file only";
}

TEST(CommandPalette, TheHighlightFollowsKeysAndTypingAndEnterChoosesOnce)
{
    palette_rig p;
    EXPECT_EQ(p.highlighted(), 0);
    // From row 0, Up is expected to wrap round to index 3, the last of the four rows.
    p.rig.h.tap(QEL_KEY_UP);
    p.rig.h.run();
    EXPECT_EQ(p.highlighted(), 3) << "Up from the first row wraps to the last";
    p.type("p");
    std::vector<uint32_t> ranked = p.order();
    ASSERT_EQ(ranked, (std::vector<uint32_t>{1, 3, 0, 2})) << "word starts first, ties in array order";
    EXPECT_EQ(p.highlighted(), 1) << "typing goes back to the first row";
    // Down moves from Paste to Print labels, which has index 3. The five frames give a repeated
    // report the chance to raise chosen_frames above 1.
    p.rig.h.tap(QEL_KEY_DOWN);
    p.rig.h.tap(QEL_KEY_ENTER);
    p.rig.h.run(5);
    EXPECT_EQ(p.last, 3);
    EXPECT_EQ(p.chosen_frames, 1) << "the choice is reported in its frame only";
    EXPECT_EQ(p.open, 0);
}

TEST(CommandPalette, GroupCaptionsFollowRunsOfAGroup)
{
    palette_rig p;
    // Counts the text nodes reading "Edit" and "File", which are the captions.
    int edit = 0, file = 0;
    for (int32_t i = 0; i < inspect_node_count(p.ctx()); i++) {
        const qel_node& n = *inspect_node(p.ctx(), i);
        // Skips non-text nodes and text nodes whose text is null before strcmp.
        if (!(n.flags & QEL_NODE_TEXT) || !n.text) continue;
        edit += strcmp(n.text, "Edit") == 0;
        file += strcmp(n.text, "File") == 0;
    }
    EXPECT_EQ(edit, 2) << "Edit, File, then Edit again";
    EXPECT_EQ(file, 1);
}

TEST(CommandPalette, AClickChoosesAndEscapeOrTheScrimDismiss)
{
    palette_rig p;
    qel_vec2 paste = p.rig.centre(p.row(1));
    p.rig.h.click(paste.x, paste.y);
    EXPECT_EQ(p.last, 1);
    EXPECT_EQ(p.open, 0);

    // Reopening by the flag alone; two frames pass before the key so the palette is up when Escape
    // arrives.
    p.open = 1;
    p.rig.h.run(2);
    p.rig.h.tap(QEL_KEY_ESCAPE);
    p.rig.h.run();
    EXPECT_EQ(p.open, 0);
    p.open = 1;
    p.rig.h.run(2);
    // A point near the window's bottom-left corner, which this test takes to be on the scrim.
    p.rig.h.click(5, 495);
    EXPECT_EQ(p.open, 0);
}

TEST(CommandPalette, NothingMatchedLeavesUpAndDownNothingToDo)
{
    palette_rig p;
    p.type("zzz");
    EXPECT_NE(node_with_text(p.ctx(), "No results found"), nullptr);
    p.rig.h.tap(QEL_KEY_DOWN);
    p.rig.h.tap(QEL_KEY_UP);
    // With no row shown, Enter must report nothing and leave the palette open.
    p.rig.h.tap(QEL_KEY_ENTER);
    p.rig.h.run();
    EXPECT_EQ(p.last, -1);
    EXPECT_EQ(p.open, 1);
}

TEST(CommandPalette, ItSitsAboveADialogAndTakesItsEscape)
{
    palette_rig p;
    // The dialog opens first, with the palette closed, and the palette opens over it three frames
    // later.
    p.open = 0;
    p.dialog = 1;
    p.rig.h.run(3);
    p.open = 1;
    p.rig.h.run(3);
    p.rig.h.tap(QEL_KEY_ESCAPE);
    p.rig.h.run();
    EXPECT_EQ(p.open, 0);
    EXPECT_EQ(p.dialog, 1);
}

// A page of two buttons, "Open" and "After" next in the Tab order, under the palette, whose
// "Print labels" opens a dialog.
struct palette_opener_rig {
    widget_rig rig{600, 500};
    // The palette stays closed until a test sets open, after Tab has put the focus on "Open".
    uint8_t open = 0, dialog = 0;

    palette_opener_rig()
    {
        rig.h.ui = [this](qel_context* ctx) {
            board_begin(ctx);
            qel_button(ctx, "Open", nullptr);
            qel_button(ctx, "After", nullptr);
            qel_container_end(ctx);
            // Choosing command 3, "Print labels", opens the dialog below, so a command can open a
            // dialog in the same frame.
            if (qel_command_palette(ctx, &open, COMMANDS, 4) == 3) dialog = 1;
            if (qel_dialog_begin(ctx, "Print labels", &dialog, nullptr)) qel_dialog_end(ctx);
        };
        rig.h.run(3);
    }
    qel_context* ctx() { return rig.h.ctx; }
    uint32_t id(const char* label) { return qel_id(ctx(), label); }
    // Runs 30 frames after each key, so every check reads the state well after the key.
    void key(int32_t key)
    {
        rig.h.tap(key);
        rig.h.run(30);
    }
};

// However the palette closes, the focus goes back to the control that opened it, as a sheet's
// does, so that the next Tab goes on from there; a dialog opened by a command gives it back there
// too.
TEST(CommandPalette, ClosingGivesTheFocusBackToItsOpener)
{
    const struct {
        const char* how;
        void (*close)(palette_opener_rig&);
    } cases[] = {
        {"Escape", [](palette_opener_rig& r) { r.key(QEL_KEY_ESCAPE); }},
        {"the scrim", [](palette_opener_rig& r) {
             // The same corner point that AClickChoosesAndEscapeOrTheScrimDismiss treats as the
             // scrim.
             r.rig.h.click(5, 495);
             r.rig.h.run(30);
         }},
        {"Enter on a command", [](palette_opener_rig& r) { r.key(QEL_KEY_ENTER); }},
        {"a click on a command", [](palette_opener_rig& r) {
             // Index 1 is Paste; its row id is built the same way as palette_rig::row.
             uint32_t paste = 1;
             r.rig.click_on(qel_hash_bytes(&paste, sizeof paste, r.id("#command-palette")));
             r.rig.h.run(30);
         }},
        {"the caller's flag", [](palette_opener_rig& r) {
             r.open = 0;
             r.rig.h.run(30);
         }},
        {"a dialog its command opened", [](palette_opener_rig& r) {
             // Up wraps from the first row to Print labels, and Enter on it sets dialog through
             // the rig's UI; Escape then closes only the dialog.
             r.key(QEL_KEY_UP);
             r.key(QEL_KEY_ENTER);
             ASSERT_EQ(r.dialog, 1);
             r.key(QEL_KEY_ESCAPE);
             EXPECT_EQ(r.dialog, 0);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        // A fresh rig for each case, so no focus or popup state carries over between them.
        palette_opener_rig r;
        r.key(QEL_KEY_TAB);
        ASSERT_EQ(qel_focused_id(r.ctx()), r.id("Open"));
        r.open = 1;  // as the program's shortcut opens it
        r.rig.h.run(30);
        // Opening the palette moves the focus away from "Open", so the later check shows that the
        // focus really came back.
        ASSERT_NE(qel_focused_id(r.ctx()), r.id("Open")) << "the query field has it";
        c.close(r);
        EXPECT_EQ(r.open, 0);
        EXPECT_EQ(qel_focused_id(r.ctx()), r.id("Open"));
        r.key(QEL_KEY_TAB);
        EXPECT_EQ(qel_focused_id(r.ctx()), r.id("After")) << "Tab goes on from the opener";
    }
}
