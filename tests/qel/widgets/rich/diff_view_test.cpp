// The diff viewer driven as a user drives it: its rows and folds, the choice of unified or side
// by side at the split width, hunk keys, clicks on folds and rows, the current-hunk binding, the
// line-ending notes, the empty state, syntax states that follow new texts, and its pictures.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#ifdef __linux__
#include <sys/mman.h>
#include <unistd.h>
#endif

#include "qel/diff_view.h"
#include "qel/qel.h"
#include "support/qel_inspect.h"
#include "support/widget_rig.h"
#include "widgets/rich/diff_view_parts.h"

namespace {

std::string numbered(int32_t count, int32_t changed = -1)
{
    std::string s;
    for (int32_t i = 0; i < count; i++) s += i == changed ? "changed\n" : "line " + std::to_string(i + 1) + "\n";
    return s;
}

// The rig keeps the texts, options and binding that the ui callback reads on each frame. A test
// edits these fields between runs, the next run picks them up, and result holds what the last
// frame returned.
struct viewer_rig {
    widget_rig rig;
    std::string old_text, new_text;
    qel_diff_view_options opts = {};
    qel_diff_view_result result = {};
    int32_t bound = -1;
    bool bind = false;

    viewer_rig(std::string a, std::string b, float width = 900, float height = 600)
        : rig(width, height), old_text(std::move(a)), new_text(std::move(b))
    {
        // The callback captures this, so a rig is used where it was built and not copied.
        rig.h.ui = [this](qel_context* ctx) {
            // The viewer gets a current-hunk pointer only while bind is set; it then reads bound
            // and writes it back.
            opts.current_hunk = bind ? &bound : nullptr;
            result = qel_diff_view(ctx, "diff", old_text.c_str(), new_text.c_str(), &opts);
        };
    }
    // The rows as "kind:old:new:hunk:folded" joined by blanks.
    std::string rows()
    {
        // A null buffer with count 0 returns only the number of rows. The extra element keeps the
        // buffer non-empty when that number is 0.
        int32_t n = qel_diff_view_rows(rig.h.ctx, "diff", nullptr, 0, 0);
        std::vector<int32_t> v((size_t)n * 5 + 1);
        qel_diff_view_rows(rig.h.ctx, "diff", v.data(), 0, n);
        std::string out;
        for (int32_t i = 0; i < n; i++) {
            const int32_t* r = &v[(size_t)i * 5];
            out += (i ? " " : "") + std::string(1, "CRAXF"[r[0]]);
            if (r[0] == QEL_DIFF_ROW_FOLD)
                out += std::to_string(r[4]);
            else
                out += std::to_string(r[1]) + "," + std::to_string(r[2]);
        }
        return out;
    }
    // The list inside the viewer is found by the viewer's id XORed with this constant. The rect,
    // focus and scroll lookups below depend on it.
    uint32_t list_id() { return qel_id(rig.h.ctx, "diff") ^ 0xd1ff11; }
    // The middle of row index (from 0) of the list, as laid out last.
    qel_vec2 row_point(int32_t row)
    {
        qel_rect r = rig.h.rect(list_id());
        // Rows start 4 pixels below the list's top and are roundf(1.75 * 12) = 21 pixels tall, so
        // row 2's middle is at y + 4 + 2.5 * 21 = y + 56.5.
        return {r.x + r.w / 2, r.y + 4 + ((float)row + 0.5f) * roundf(1.75f * 12)};
    }
    void click_row(int32_t row)
    {
        qel_vec2 p = row_point(row);
        rig.h.click(p.x, p.y);
        // Two frames pass, so the click's effect shows up in result.
        rig.h.run(2);
    }
    void tap(int32_t key, uint32_t mods = 0)
    {
        rig.h.tap(key, mods);
        rig.h.run(2);
    }
    qel_diff_record* record()
    {
        // Passing false means a viewer that has not yet made its state yields nullptr instead of a
        // fresh state.
        auto* st = (qel_diff_view_state*)qel_state_find(rig.h.ctx, qel_id(rig.h.ctx, "diff") ^ 0xd1ff0,
                                                         sizeof(qel_diff_view_state), false);
        return st ? st->record : nullptr;
    }
};

// Assumes the letter key codes run contiguously from QEL_KEY_A; 'N' gives QEL_KEY_A + 13.
constexpr int32_t key_of(char c) { return QEL_KEY_A + (c - 'A'); }

struct fold_case {
    std::string old_text, new_text;
    int32_t context;
    const char* rows;
};

TEST(DiffView, RowsAndFolds)
{
    const fold_case cases[] = {
        {numbered(10), numbered(10), 3, "F10"},
        {numbered(2), numbered(2), 3, "C0,0 C1,1"},
        {numbered(20), numbered(20, 9), 3, "F6 C6,6 C7,7 C8,8 R9,-1 A-1,9 C10,10 C11,11 C12,12 F7"},
        // Foldable runs of exactly 3 fold; of 2 they show their lines.
        {numbered(7), numbered(7, 6), 3, "F3 C3,3 C4,4 C5,5 R6,-1 A-1,6"},
        {numbered(6), numbered(6, 5), 3, "C0,0 C1,1 C2,2 C3,3 C4,4 R5,-1 A-1,5"},
        {numbered(5), numbered(5, 2), INT32_MAX, "C0,0 C1,1 R2,-1 A-1,2 C3,3 C4,4"},
    };
    for (size_t i = 0; i < std::size(cases); i++) {
        const fold_case& c = cases[i];
        viewer_rig v(c.old_text, c.new_text);
        // Unified mode lists a change as a removed row followed by an added row.
        v.opts.unified = 1;
        v.opts.context_lines = c.context;
        v.rig.h.run(2);
        EXPECT_EQ(v.rows(), c.rows) << i;
    }
    viewer_rig v(numbered(20), numbered(20, 9));
    v.opts.unified = 1;
    v.rig.h.run(2);
    EXPECT_EQ(v.result.folds, 2);
    // 13 = 6 + 7, the two folds of the third case.
    EXPECT_EQ(v.result.folded_lines, 13);
    EXPECT_EQ(v.result.hunk_count, 1);
    int32_t out[5] = {-7, -7, -7, -7, -7};
    // There are 10 rows, so a start at 10 writes nothing but still returns the total; out[0] keeps
    // -7.
    EXPECT_EQ(qel_diff_view_rows(v.rig.h.ctx, "diff", out, 10, 4), 10);
    EXPECT_EQ(out[0], -7);
    EXPECT_EQ(qel_diff_view_rows(v.rig.h.ctx, "other", out, 0, 4), 0);
    // Side by side, the changed pair shares a row.
    v.opts.unified = 0;
    v.rig.h.run(2);
    // The same texts side by side: the removed and added rows become one X row.
    EXPECT_EQ(v.rows(), "F6 C6,6 C7,7 C8,8 X9,9 C10,10 C11,11 C12,12 F7");
    v.opts.expand_all = 1;
    v.rig.h.run(2);
    EXPECT_EQ(v.result.folds, 0);
}

TEST(DiffView, SideBySideFromTheSplitWidth)
{
    viewer_rig v(numbered(5), numbered(5, 2));
    v.rig.h.run(3);
    // The viewer is wider than its list by this inset, so a fixed viewer width of list_w + inset
    // gives the list exactly list_w.
    float inset = v.rig.h.rect(qel_id(v.rig.h.ctx, "diff")).w - v.rig.h.rect(v.list_id()).w;
    for (float list_w : {559.0f, 560.0f}) {
        v.opts.width = {QEL_SIZE_FIXED, list_w + inset};
        v.rig.h.run(3);
        ASSERT_EQ(v.rig.h.rect(v.list_id()).w, list_w);
        // With unified left at 0 the viewer chooses: a list under 560 pixels is unified, and 560
        // or wider is side by side.
        EXPECT_EQ(v.result.unified, list_w < 560 ? 1u : 0u) << list_w;
    }
}

TEST(DiffView, HunkKeysClicksAndTheBinding)
{
    std::string a = numbered(60), b = numbered(60);
    for (int32_t at : {5, 25, 45}) b.replace(b.find("line " + std::to_string(at + 1) + "\n"), 0, "new\n");
    viewer_rig v(a, b, 900, 300);
    v.opts.unified = 1;
    v.rig.h.run(3);
    ASSERT_EQ(v.result.hunk_count, 3);
    // Row 0 is context, so the click only focuses the list and picks no hunk.
    v.click_row(0);
    EXPECT_EQ(qel_focused_id(v.rig.h.ctx), v.list_id());
    EXPECT_EQ(v.result.current_hunk, -1);
    // N and Alt+Down step forward, and N on the last hunk stays there. P and Alt+Up step back, and
    // Escape clears to -1.
    v.tap(key_of('N'));
    EXPECT_EQ(v.result.current_hunk, 0);
    v.tap(key_of('N'));
    v.tap(QEL_KEY_DOWN, QEL_MOD_ALT);
    EXPECT_EQ(v.result.current_hunk, 2);
    v.tap(key_of('N'));
    EXPECT_EQ(v.result.current_hunk, 2);
    v.tap(key_of('P'));
    EXPECT_EQ(v.result.current_hunk, 1);
    v.tap(QEL_KEY_UP, QEL_MOD_ALT);
    EXPECT_EQ(v.result.current_hunk, 0);
    v.tap(QEL_KEY_ESCAPE);
    EXPECT_EQ(v.result.current_hunk, -1);
    // The last hunk was brought into view by the keys; its row lies in the list.
    v.tap(QEL_KEY_END);
    // E expands every fold, and Shift+E folds them back to the same count.
    int32_t folds = v.result.folds;
    EXPECT_GT(folds, 0);
    v.tap(key_of('E'));
    EXPECT_EQ(v.result.folds, 0);
    v.tap(key_of('E'), QEL_MOD_SHIFT);
    EXPECT_EQ(v.result.folds, folds);
    // A click on a fold opens it; on a hunk's row picks the hunk.
    v.tap(QEL_KEY_HOME);
    ASSERT_EQ(v.rows().substr(0, 38), "C0,0 C1,1 C2,2 C3,3 C4,4 A-1,5 C5,6 C6");
    v.click_row(9);
    EXPECT_EQ(v.result.folds, folds - 1);
    int32_t ninth[5];
    qel_diff_view_rows(v.rig.h.ctx, "diff", ninth, 9, 1);
    EXPECT_EQ(ninth[0], QEL_DIFF_ROW_CONTEXT);
    EXPECT_EQ(ninth[1], 8);
    // Row 5 is the added line of hunk 0.
    v.click_row(5);
    EXPECT_EQ(v.result.current_hunk, 0);
    // The binding sets the hunk from outside and reads back what the user picked.
    v.bind = true;
    // 7 is past the three hunks; the viewer uses 2 and writes 2 back into bound, and -5 clears the
    // pick to -1.
    v.bound = 7;
    v.rig.h.run(2);
    EXPECT_EQ(v.result.current_hunk, 2);
    EXPECT_EQ(v.bound, 2);
    v.tap(key_of('P'));
    EXPECT_EQ(v.bound, 1);
    v.bound = -5;
    v.rig.h.run(2);
    EXPECT_EQ(v.result.current_hunk, -1);
}

TEST(DiffView, TheTopLineStaysWhenTheModeChanges)
{
    viewer_rig v(numbered(200), numbered(200, 10), 900, 400);
    v.opts.unified = 1;
    v.opts.expand_all = 1;
    v.opts.height = 300;
    v.rig.h.run(3);
    auto* scroll = (qel_scroll_state*)qel_state_get(v.rig.h.ctx, qel_id(v.rig.h.ctx, "diff") ^ 0xd1ff5c,
                                                    sizeof(qel_scroll_state));
    const float row_h = roundf(1.75f * 12);
    scroll->target_y = scroll->scroll_y = 60 * row_h + 4;  // row 60 shows old line 59
    v.rig.h.run(2);
    v.opts.unified = 0;
    v.rig.h.run(2);
    EXPECT_FALSE(v.result.unified);
    EXPECT_EQ(scroll->scroll_y, 59 * row_h + 4);
}

TEST(DiffView, ClicksOutsideTheRowsDoNothing)
{
    viewer_rig v(numbered(4), numbered(4, 3), 900, 500);
    v.opts.unified = 1;
    v.opts.height = 400;
    v.rig.h.run(3);
    // The height leaves room below the five rows; row 6 hits no row, and row 4 is hunk 0's added
    // line.
    ASSERT_EQ(v.rows(), "C0,0 C1,1 C2,2 R3,-1 A-1,3");
    v.click_row(6);
    EXPECT_EQ(v.result.current_hunk, -1);
    v.click_row(4);
    EXPECT_EQ(v.result.current_hunk, 0);
}

TEST(DiffView, LineEndingNotesAndTheEmptyState)
{
    viewer_rig v("a\r\n", "a\n");
    v.rig.h.run(2);
    EXPECT_EQ(v.result.hunk_count, 1);
    qel_diff_record* rec = v.record();
    ASSERT_NE(rec, nullptr);
    qel_diff_side_display old_side, new_side;
    qel_diff_line_display(v.rig.h.ctx, rec, 0, 0, QEL_DIFF_LOOK_REMOVED, &old_side);
    qel_diff_line_display(v.rig.h.ctx, rec, 1, 0, QEL_DIFF_LOOK_ADDED, &new_side);
    EXPECT_STREQ(old_side.note, "CRLF");
    EXPECT_STREQ(new_side.note, "LF");
    // Both texts empty replace the diff with the empty-state message.
    v.old_text = v.new_text = "";
    v.rig.h.run(2);
    EXPECT_NE(node_with_text(v.rig.h.ctx, "Both texts are empty"), nullptr);
}

// Refuses only a first array of 256 rows. Other arrays of the context may come to that size
// too (the text store's), so the test makes them before it refuses.
struct row_heap {
    // While refuse is false, every allocation passes, so the context's arrays can reach their size
    // first.
    bool refuse;
    static void* take(size_t size, void*) { return malloc(size); }
    static void* grow(void* block, size_t size, void* user)
    {
        // Only a new block (no old pointer) of exactly 256 rows is refused; growing an existing
        // block and every other size pass through to realloc.
        if (((row_heap*)user)->refuse && !block && size == 256 * sizeof(qel_diff_row)) return nullptr;
        return realloc(block, size);
    }
    static void give(void* block, void*) { free(block); }
};

TEST(DiffView, RowsThatCannotGrowSaySo)
{
    row_heap heap = {false};
    qel_config config = {};
    config.malloc_fn = row_heap::take;
    config.realloc_fn = row_heap::grow;
    config.free_fn = row_heap::give;
    config.alloc_user = &heap;
    qel_headless h(600, 400, 1, &config);
    h.ui = [](qel_context* ctx) { qel_diff_view(ctx, "first", "a\n", "b\n", nullptr); };
    // The first viewer runs unrefused, so arrays of the shared context that also come to 256 rows
    // are made before the refusal starts.
    h.run(2);
    heap.refuse = true;
    h.ui = [](qel_context* ctx) { qel_diff_view(ctx, "diff", "a\n", "b\n", nullptr); };
    h.run(2);
    EXPECT_NE(node_with_text(h.ctx, "Not enough memory to compare these texts"), nullptr);
    // A failed build leaves zero rows. The next run with other texts and refuse off builds
    // normally again.
    EXPECT_EQ(qel_diff_view_rows(h.ctx, "diff", nullptr, 0, 0), 0);
    heap.refuse = false;
    h.ui = [](qel_context* ctx) { qel_diff_view(ctx, "diff", "a\n", "c\n", nullptr); };
    h.run(2);
    EXPECT_EQ(qel_diff_view_rows(h.ctx, "diff", nullptr, 0, 0), 1);  // one changed pair side by side
}

#if defined(__linux__)
// A text past the engine's limit, one mebibyte of letters mapped over and over so that it takes a
// mebibyte of memory: the viewer says the texts are too large and what the limit is.
TEST(DiffView, TextsPastTheLimitAreTooLargeRatherThanOutOfMemory)
{
    // One chunk past the limit's count of mebibytes makes the text longer than the limit.
    const size_t chunk = (size_t)1 << 20, chunks = (QEL_DIFF_MAX_TEXT >> 20) + 1;
    int letters = memfd_create("letters", 0);
    // One mebibyte memory file holds the letters that every chunk maps.
    if (letters < 0 || ftruncate(letters, (off_t)chunk) != 0) GTEST_SKIP() << "no memory file here";
    std::string a(chunk, 'a');
    ASSERT_EQ(pwrite(letters, a.data(), chunk, 0), (ssize_t)chunk);
    // The mapping after the letters stays zero: the text's terminating NUL.
    size_t size = (chunks + 1) * chunk;
    // The whole range is first reserved as anonymous zero pages. Each chunk is then replaced in
    // place by the shared letters, and one zero chunk is left at the end.
    auto* text = (char*)mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    ASSERT_NE(text, MAP_FAILED);
    for (size_t i = 0; i < chunks; i++)
        ASSERT_NE(mmap(text + i * chunk, chunk, PROT_READ, MAP_SHARED | MAP_FIXED, letters, 0), MAP_FAILED);
    qel_headless h(600, 400);
    h.ui = [text](qel_context* ctx) { qel_diff_view(ctx, "diff", text, "a\n", nullptr); };
    h.run(2);
    EXPECT_NE(node_with_text(h.ctx, "The texts are too large to compare: each may hold at most 1,073,741,808 bytes"),
              nullptr);
    // Empty texts afterwards show the empty state rather than the too-large message.
    h.ui = [](qel_context* ctx) { qel_diff_view(ctx, "diff", "", "", nullptr); };
    h.run(2);
    EXPECT_NE(node_with_text(h.ctx, "Both texts are empty"), nullptr);
    // size covers the reservation and all the fixed mappings laid over it.
    munmap(text, size);
    close(letters);
}
#endif

TEST(DiffView, ShownLinesAreCutAndTheirRangesClipped)
{
    // The two-byte é takes bytes 1023 and 1024, so a cut there would split it; the changed word
    // comes after.
    std::string a = "x\t" + std::string(1030, 'a') + " tail\n", b = "x\t" + std::string(1030, 'a') + " tale\n";
    a.replace(1023, 2, "\xC3\xA9");
    b.replace(1023, 2, "\xC3\xA9");
    viewer_rig v(a, b);
    v.rig.h.run(2);
    qel_diff_side_display s;
    qel_diff_line_display(v.rig.h.ctx, v.record(), 0, 0, QEL_DIFF_LOOK_REMOVED, &s);
    EXPECT_EQ(s.length, 1023 - 2 + 4);  // the cut moves before the split character; the tab is 3 spaces
    EXPECT_EQ(std::string(s.text, 4), "x   ");
    // The changed word lies past the cut, so no range is left on the shown text.
    EXPECT_EQ(s.range_count, 0);
}

TEST(DiffView, SyntaxStatesFollowTheTexts)
{
    viewer_rig v("int a;\n", "int b;\n");
    // The old texts are first diffed under C, so the later run must follow the new texts.
    v.opts.language = "c";
    v.rig.h.run(2);
    v.old_text = "/*\nx\n*/\ny\n";
    v.new_text = "a\n/*\nb\nc\nd\n";
    v.rig.h.run(2);
    qel_diff_record* rec = v.record();
    ASSERT_NE(rec->states[1], nullptr);
    const uint8_t want_new[] = {0, 0, 1, 1, 1};
    for (int32_t i = 0; i < 5; i++) EXPECT_EQ(rec->states[1][i] != 0, want_new[i] != 0) << i;
    EXPECT_EQ(rec->states[0][3], 0);
    v.opts.language = "python";
    v.rig.h.run(2);
    EXPECT_EQ(rec->states[1][2], 0);
}

// --- Pictures ---

const char* const OLD_C = "#include <stdio.h>\n\nint main(void)\n{\n    int count = 0;\n    /* count the rows */\n"
                          "    for (int i = 0; i < 10; i++)\n        count += i;\n    printf(\"%d\\n\", count);\n"
                          "    return 0;\n}\n\nstatic int unused;\nstatic int kept;\nstatic int more;\n";
// The new text renames count to total, raises 10 to 12 and appends a line, so the picture shows
// word ranges and a trailing addition.
const char* const NEW_C = "#include <stdio.h>\n\nint main(void)\n{\n    int total = 0;\n    /* count the rows */\n"
                          "    for (int i = 0; i < 12; i++)\n        total += i;\n    printf(\"%d\\n\", total);\n"
                          "    return 0;\n}\n\nstatic int unused;\nstatic int kept;\nstatic int more;\nint added;\n";

// One context line folds the longer unchanged runs, and the titles name the two sides.
void diff_board(qel_context* ctx, uint32_t unified)
{
    board_begin(ctx);
    qel_diff_view_options o = {};
    o.unified = unified;
    o.language = "c";
    o.old_title = "count.c";
    o.new_title = "total.c";
    o.context_lines = 1;
    qel_diff_view(ctx, "diff", OLD_C, NEW_C, &o);
    qel_container_end(ctx);
}

class DiffPictures : public themed_pictures {
protected:
    // The prefix under which these pictures are named.
    DiffPictures() : themed_pictures("qel/diff_") {}
};

TEST_P(DiffPictures, UnifiedWithFoldsWordsAndColours)
{
    // Unified at 560 by 420; side by side below uses 760 by 360.
    EXPECT_TRUE(board_matches([](qel_context* ctx) { diff_board(ctx, 1); }, 560, 420, "unified", 3));
}

TEST_P(DiffPictures, SideBySide)
{
    EXPECT_TRUE(board_matches([](qel_context* ctx) { diff_board(ctx, 0); }, 760, 360, "split", 3));
}

// Each picture test runs once for every theme mode.
INSTANTIATE_TEST_SUITE_P(Themes, DiffPictures, theme_modes(), theme_name);

}  // namespace
