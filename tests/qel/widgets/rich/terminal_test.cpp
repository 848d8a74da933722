// The terminal driven over scripted frames: soft wrapping with selection and copy across wrapped
// rows, submitting and the history, Ctrl+C with and without a selection, Ctrl+L, following the
// end; and the colours its stored sequences give.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "qel/qel.h"
#include "rich_rig.h"
#include "widgets/rich/terminal_style.h"

namespace {

// Fixture that draws one terminal widget named "term" every frame over 64 KiB of text and 1024
// line records, and records what each frame reports: commands submitted and the number of
// interrupts.
struct term_rig : clipboard_rig {
    std::vector<char> text;
    std::vector<qel_terminal_line> records;
    qel_terminal_buffer buffer = {};
    qel_terminal_opts opts = {};
    std::vector<std::string> submitted;
    int interrupts = 0;

    explicit term_rig(float width = 500, float height = 300, uint32_t mode = QEL_THEME_LIGHT)
        : clipboard_rig(width, height, mode), text(1 << 16), records(1024)
    {
        // The buffer points into the two vectors, which the initialiser list has already sized, so
        // the rig must outlive every frame that uses the buffer.
        qel_terminal_init(&buffer, text.data(), (uint32_t)text.size(), records.data(), 1024);
        opts.height = -1;
        rig.h.ui = [this](qel_context* ctx) {
            qel_terminal_result r = qel_terminal(ctx, "term", &buffer, &opts);
            // The submitted text is copied into a std::string during the frame that returns it.
            if (r.submitted) submitted.push_back(r.submitted);
            interrupts += r.interrupted;
        };
        // Two frames give the widget a laid-out rect and state before any test looks up its ids or
        // scroll.
        rig.h.run(2);
    }
    uint32_t id() { return qel_id(rig.h.ctx, "term"); }
    uint32_t view() { return id() ^ 0x7e2du; }
    uint32_t input() { return qel_hash_str("#term-input", id()); }
    // The scroll is kept in rows: in FollowsOutputUntilScrolledUp, 51 new lines move it by exactly
    // 51.
    double scroll() { return *(double*)qel_state_get(rig.h.ctx, id(), sizeof(double)); }
    float cell() { return qel_text_width(rig.h.ctx, QEL_FONT_MONO, 13, "0", 1, 0); }
    // The row height is 13 × 1.45 = 18.85, rounded up to 19 pixels.
    float row() { return ceilf(13 * 1.45f); }
    void write(const char* bytes) { qel_terminal_write(&buffer, bytes, -1); }
    std::vector<std::string> lines()
    {
        std::vector<std::string> out;
        for (int32_t i = 0; i < buffer.count; i++) {
            // Lines sit in a ring, so the oldest is at head and index i wraps modulo
            // line_capacity.
            const qel_terminal_line& l = buffer.lines[(buffer.head + i) % buffer.line_capacity];
            out.emplace_back(buffer.text + l.start, l.length);
        }
        return out;
    }
    // A drag over the view from one cell to another (row from the top of the view, column).
    void drag(int row0, int col0, int row1, int col1)
    {
        qel_rect v = rig.h.rect(view());
        // Columns start 10 pixels in from the view's left edge; the helper assumes that inset.
        auto x = [&](int c) { return v.x + 10 + (float)c * cell(); };
        // Aiming at the middle of a row (+0.5) keeps the pointer off row borders.
        auto y = [&](int r) { return v.y + 6 + ((float)r + 0.5f) * row(); };
        rig.h.move(x(col0), y(row0));
        rig.h.button(0, true);
        rig.h.run();
        rig.h.move(x(col1), y(row1));
        rig.h.run();
        rig.h.button(0, false);
        rig.h.run();
    }
    void enter(const char* command)
    {
        // The frame between typing and Enter lets the input take the text before it is submitted.
        rig.h.type(command);
        rig.h.run();
        rig.h.tap(QEL_KEY_ENTER);
    }
};

TEST(Terminal, WrapsLongLinesAndCopiesAcrossWrappedRows)
{
    term_rig t;
    // Per the expectation below, 80 pixels hold 8 monospace columns.
    t.opts.width = {QEL_SIZE_FIXED, 80};
    t.write("first\nabcdefghijklmnopqrst\nlast");
    t.rig.h.run(2);
    // Rows are "first", "abcdefgh", "ijklmnop", "qrst". The drag runs from column 2 of row 1 to
    // column 3 of row 3, and the end column is excluded, so the copy is c through s.
    t.drag(1, 2, 3, 3);
    EXPECT_EQ(t.rig.h.ctx->interaction.focused, t.input()) << "the release hands the keyboard to the input";
    // QEL_KEY_A + 2 is C.
    t.rig.h.tap(QEL_KEY_A + 2, QEL_MOD_CTRL);
    t.rig.h.run();
    EXPECT_EQ(t.last_copy(), "cdefghijklmnopqrs") << "20 characters take three rows of 8";
    EXPECT_EQ(t.interrupts, 0) << "with a selection Ctrl+C copies";

    // This drag spans source lines: only real line feeds add '\n', and the wrapped rows join
    // without one.
    t.drag(0, 3, 4, 2);
    t.rig.h.tap(QEL_KEY_A + 2, QEL_MOD_CTRL);
    t.rig.h.run();
    EXPECT_EQ(t.last_copy(), "st\nabcdefghijklmnopqrst\nla");
}

TEST(Terminal, SubmitsEchoesAndKeepsAHistory)
{
    term_rig t;
    t.rig.click_on(t.input());
    t.enter("ls");
    t.enter("ls");
    EXPECT_EQ(t.submitted, std::vector<std::string>({"ls", "ls"}));
    // The echo puts a dim "$ " prompt before the command, then resets the attributes.
    EXPECT_EQ(t.lines()[0], "\x1b[2m$ \x1b[0mls");
    t.rig.h.tap(QEL_KEY_UP);
    t.rig.h.tap(QEL_KEY_UP);
    t.rig.h.tap(QEL_KEY_ENTER);
    // The repeated "ls" is not stored again, so the second Up finds nothing older and stays on
    // "ls".
    EXPECT_EQ(t.submitted.back(), "ls") << "one entry: the repeat was not added";
    const std::string half(150, 'a');  // typed in two frames, past what one frame takes
    for (int i = 0; i < 2; i++) {
        t.rig.h.type(half.c_str());
        t.rig.h.run();
        t.enter(half.c_str());
        ASSERT_EQ(t.submitted.back().size(), 300u);
    }
    // If the long command had been stored twice, the second Up would land on its copy rather than
    // on "ls".
    t.rig.h.tap(QEL_KEY_UP);
    t.rig.h.tap(QEL_KEY_UP);
    t.rig.h.tap(QEL_KEY_ENTER);
    EXPECT_EQ(t.submitted.back(), "ls") << "a command longer than an entry is kept once as well";

    // The history now holds ls, the long command and c0..c32. Forty Ups reach c1, so 32 entries
    // remain, from c1 to c32.
    for (int i = 0; i < 33; i++) t.enter(("c" + std::to_string(i)).c_str());
    for (int i = 0; i < 40; i++) t.rig.h.tap(QEL_KEY_UP);
    t.rig.h.tap(QEL_KEY_ENTER);
    EXPECT_EQ(t.submitted.back(), "c1") << "the 33rd entry dropped the oldest";
    t.rig.h.tap(QEL_KEY_UP);
    t.rig.h.tap(QEL_KEY_DOWN);
    t.rig.h.tap(QEL_KEY_DOWN);
    t.rig.h.type("x");
    t.rig.h.run();
    t.rig.h.tap(QEL_KEY_ENTER);
    EXPECT_EQ(t.submitted.back(), "x") << "down past the newest entry empties the line";
}

TEST(Terminal, CtrlCInterruptsAndCtrlLClears)
{
    term_rig t;
    t.write("running\n");
    t.rig.click_on(t.input());
    t.rig.h.type("half typed");
    t.rig.h.run();
    // With no selection, Ctrl+C reports an interrupt, writes "^C", starts an empty line, empties
    // the input and leaves the clipboard alone.
    t.rig.h.tap(QEL_KEY_A + 2, QEL_MOD_CTRL);
    t.rig.h.run();
    EXPECT_EQ(t.interrupts, 1);
    EXPECT_EQ(t.lines(), std::vector<std::string>({"running", "^C", ""}));
    EXPECT_TRUE(t.clipboard.empty());
    t.rig.h.tap(QEL_KEY_ENTER);
    EXPECT_EQ(t.submitted, std::vector<std::string>({""})) << "the input was emptied";

    // QEL_KEY_A + 11 is L. After the clear, line_total still counts the new empty line, so it
    // keeps growing across clears.
    uint64_t total = t.buffer.line_total;
    t.rig.h.tap(QEL_KEY_A + 11, QEL_MOD_CTRL);
    t.rig.h.run();
    EXPECT_EQ(t.lines(), std::vector<std::string>({""}));
    EXPECT_EQ(t.buffer.line_total, total + 1);
}

TEST(Terminal, FollowsOutputUntilScrolledUp)
{
    term_rig t;
    for (int i = 0; i < 200; i++) qel_terminal_printf(&t.buffer, "line %d\n", i);
    t.rig.h.run(2);
    double end = t.scroll();
    // Following the end, the view scrolls past more than 150 of the 200 rows.
    EXPECT_GT(end, 150);
    t.rig.move_to(t.view());
    // In this run, two wheel notches move the view 6 rows.
    t.rig.h.wheel(0, 2);
    t.rig.h.run();
    EXPECT_DOUBLE_EQ(t.scroll(), end - 6);
    for (int i = 0; i < 50; i++) qel_terminal_printf(&t.buffer, "more %d\n", i);
    t.rig.h.run(2);
    EXPECT_DOUBLE_EQ(t.scroll(), end - 6) << "new output leaves the view in place";
    // Scrolling far down returns to the bottom; the 50 earlier lines plus "last" give end + 51.
    t.rig.h.wheel(0, -40);
    t.rig.h.run();
    qel_terminal_printf(&t.buffer, "last\n");
    t.rig.h.run();
    EXPECT_DOUBLE_EQ(t.scroll(), end + 51) << "at the bottom it follows again";
}

TEST(Terminal, SelectionsKeepToTheLinesStillHeld)
{
    term_rig t;
    std::vector<char> text(64);
    std::vector<qel_terminal_line> records(4);
    // Only four line records, so writing a fifth line drops the oldest.
    qel_terminal_init(&t.buffer, text.data(), 64, records.data(), 4);
    t.write("aaaa\nbbbb\ncccc");
    t.rig.h.run(2);
    // The selection starts in "aaaa" and ends in "cccc" before two more lines push "aaaa" out.
    t.drag(0, 1, 2, 2);
    t.write("\ndddd\neeee");
    t.rig.h.run();
    t.rig.click_on(t.input());
    t.rig.h.tap(QEL_KEY_A + 2, QEL_MOD_CTRL);
    t.rig.h.run();
    EXPECT_EQ(t.last_copy(), "bbbb\ncc") << "the line that left is not copied, the next is whole";

    // The screen is cleared, then a mix of escape sequences and other bytes is written; the copy
    // must return the bytes that sit in the dragged columns.
    t.write("\x1b[2J\x80\x1b[1ma\xe2\x96\x88\xbf|\xff");
    t.rig.h.run();
    t.drag(0, 0, 0, 9);
    t.rig.h.tap(QEL_KEY_A + 2, QEL_MOD_CTRL);
    t.rig.h.run();
    EXPECT_EQ(t.last_copy(), "a\xe2\x96\x88\xbf|\xff") << "cells as the columns were counted";
}

// The glyphs a frame asks to draw, by colour.
struct glyph_tally {
    std::map<qel_color, int> by_color;
    // Counts one glyph for its run colour and returns that colour unchanged, so the frame draws as
    // usual.
    static qel_color count(qel_context*, void* user, int32_t, float, float, float*, qel_color run_color)
    {
        ((glyph_tally*)user)->by_color[run_color]++;
        return run_color;
    }
    int total() const
    {
        int n = 0;
        for (const auto& [color, glyphs] : by_color) n += glyphs;
        return n;
    }
};

// One line of 60,000 characters without a line feed wraps to a thousand rows. A frame draws the
// rows in view, in the colour set before them, at the end it follows and at the top.
TEST(Terminal, ALongWrappedLineDrawsTheRowsInView)
{
    term_rig t;
    // 30,000 red 'a' then 30,000 green 'b', so the end of the line shows only green and the top
    // only red.
    t.write(("\x1b[31m" + std::string(30000, 'a') + "\x1b[32m" + std::string(30000, 'b')).c_str());
    t.rig.h.run(2);
    const qel_color red = qel_terminal_palette(1, false), green = qel_terminal_palette(2, false);
    auto tally_frame = [&] {
        glyph_tally tally;
        // The tally is local to the lambda, so the hook is cleared once the frame is done.
        t.rig.h.ctx->fonts.color_hook = {glyph_tally::count, &tally, 0, 0};
        t.rig.h.run();
        t.rig.h.ctx->fonts.color_hook = {};
        return tally;
    };
    glyph_tally end = tally_frame();
    EXPECT_GT(end.by_color[green], 100);
    EXPECT_EQ(end.by_color[red], 0);
    // Fewer than 3000 glyphs, against 60,000 in the line, show that only the rows in view are
    // drawn.
    EXPECT_LT(end.total(), 3000);
    t.rig.move_to(t.view());
    // A huge wheel step clamps the scroll to 0.
    t.rig.h.wheel(0, 1e6f);
    t.rig.h.run();
    EXPECT_EQ(t.scroll(), 0);
    glyph_tally top = tally_frame();
    EXPECT_GT(top.by_color[red], 100);
    EXPECT_EQ(top.by_color[green], 0);
    EXPECT_LT(top.total(), 3000);
}

TEST(TerminalColours, ExtendedColoursAndAttributes)
{
    struct {
        const char* sequence;
        qel_color fg;
        uint8_t has_fg, bold;
    } cases[] = {
        {"\x1b[38;5;196m", 0xFF0000FFu, 1, 0},
        {"\x1b[38;5;244m", 0xFF808080u, 1, 0},
        {"\x1b[38:5:16m", 0xFF000000u, 1, 0},
        {"\x1b[38;5;231m", 0xFFFFFFFFu, 1, 0},
        {"\x1b[38;5;300m", 0, 0, 0},
        {"\x1b[38;5;99999999999999999999m", 0, 0, 0},
        {"\x1b[38;2;256;1;513m", 0xFF010100u, 1, 0},
        {"\x1b[38;5m", 0, 0, 0},
        {"\x1b[1;31m", 0xFF2B30C4u, 1, 1},
        {"\x1b[31;0m", 0, 0, 0},
        {"\x1b[38;2;1m", 0, 0, 1},
        {"\x1b[m", 0, 0, 0},
    };
    for (const auto& c : cases) {
        // Each case starts from empty attributes, so no case inherits colour or bold from the one
        // before.
        qel_terminal_attrs a = {};
        qel_terminal_apply_sgr(&a, c.sequence, (int32_t)strlen(c.sequence), false);
        // Adding 1 skips the ESC byte, so the failure message prints the sequence readably.
        EXPECT_EQ(a.has_fg, c.has_fg) << c.sequence + 1;
        if (c.has_fg) {
            EXPECT_EQ(a.fg, c.fg) << c.sequence + 1;
        }
        EXPECT_EQ(a.bold, c.bold) << c.sequence + 1;
    }
    qel_terminal_attrs a = {};
    qel_terminal_apply_sgr(&a, "\x1b[7;2;4;48;5;21m", 16, true);
    EXPECT_TRUE(a.inverse && a.dim && a.underline && a.has_bg);
    EXPECT_EQ(a.bg, 0xFFFF0000u);
    // Codes 27, 22, 24 and 49 each undo one of the attributes set above.
    qel_terminal_apply_sgr(&a, "\x1b[27;22;24;49m", 14, true);
    EXPECT_FALSE(a.inverse || a.dim || a.underline || a.has_bg);
}

}  // namespace
