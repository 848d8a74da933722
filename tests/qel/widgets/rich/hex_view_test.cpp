// The hex viewer driven as a user drives it: fitting to narrow widths, offset digits, typing hex
// digits, copying as hex and as text, scroll requests past the data, the region tooltip, hit
// tests outside the cells, a terabyte of reserved memory, and its pictures.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#ifdef __linux__
#include <sys/mman.h>
#endif

#include "qel/hex_view.h"
#include "qel/qel.h"
#include "support/qel_inspect.h"
#include "support/widget_rig.h"
#include "widgets/rich/hex_view_parts.h"

namespace {

// Receives the platform's clipboard writes; user is the address of the hex_rig's own clipboard
// member, so each copy the widget makes lands in text.
struct hex_clipboard {
    std::string text;
    static void set(void* user, const char* utf8) { ((hex_clipboard*)user)->text = utf8; }
};

// Drives one hex view frame by frame. The ui lambda and the platform's user pointer both hold
// addresses inside this object, so it must stay where it was built. Changing data, size, opts or
// sel between runs takes effect on the next frame.
struct hex_rig {
    widget_rig rig;
    std::vector<uint8_t> bytes;
    const uint8_t* data = nullptr;
    uint64_t size = 0;
    qel_hex_view_options opts = {};
    qel_hex_selection sel = {};
    qel_hex_view_result result = {};
    hex_clipboard clipboard;

    explicit hex_rig(std::vector<uint8_t> b, float width = 640, float height = 400)
        : rig(width, height), bytes(std::move(b)), data(bytes.data()), size(bytes.size())
    {
        // The clipboard hook is installed before the first frame, so a copy in any later frame
        // reaches clipboard.text.
        qel_platform p = {};
        p.user = &clipboard;
        p.set_clipboard = hex_clipboard::set;
        qel_ctx_set_platform(rig.h.ctx, &p);
        rig.h.ui = [this](qel_context* ctx) { result = qel_hex_view(ctx, "hex", data, size, &sel, &opts); };
        // Three frames let the layout settle, so that rect(list_id()) holds the byte area's final
        // size before any test measures it.
        rig.h.run(3);
    }
    // The id whose rectangle the tests treat as the byte area, derived from the widget id "hex";
    // the focus and layout checks depend on it.
    uint32_t list_id() { return qel_id(rig.h.ctx, "hex") ^ 0x4e5b0d1; }
    // The hex layout the viewer uses at its current width, as the fit chooses it.
    qel_hex_layout layout()
    {
        // The width of one mono character at size 12, averaged over sixteen digits.
        float c = qel_text_width(rig.h.ctx, QEL_FONT_MONO, 12, "0000000000000000", 16, 0) / 16;
        // Offset digits are computed from base 0, so this layout matches the widget's only while
        // opts.base_offset stays 0.
        return qel_hex_fit(c, qel_hex_offset_digits(0, size), 16, true, rig.h.rect(list_id()).w);
    }
    // The screen point of a byte: one character in from its cell's left edge, halfway down its
    // row. Rows are roundf(20.4) = 20 high below a 4-pixel top inset, so offset 17 at 16 a row is
    // column 1, row 1, at y = r.y + 4 + 1.5 * 20 = r.y + 34.
    qel_vec2 byte_point(uint64_t offset)
    {
        qel_hex_layout l = layout();
        qel_rect r = rig.h.rect(list_id());
        auto col = (int32_t)(offset % (uint64_t)l.per_row);
        auto row = (float)(offset / (uint64_t)l.per_row);
        return {r.x + qel_hex_byte_x(&l, col) + l.c, r.y + 4 + (row + 0.5f) * roundf(1.7f * 12)};
    }
    // Two frames after the click let the press move focus and the cursor before the next check.
    void click_byte(uint64_t offset)
    {
        qel_vec2 p = byte_point(offset);
        rig.h.click(p.x, p.y);
        rig.h.run(2);
    }
    void tap(int32_t key, uint32_t mods = 0)
    {
        rig.h.tap(key, mods);
        rig.h.run(2);
    }
    void type(const char* text)
    {
        rig.h.type(text);
        rig.h.run(2);
    }
};

TEST(HexView, FitsNarrowWidths)
{
    const float c = 7;
    struct fit_case {
        float width;
        int32_t per_row;
        bool ascii, compact;
    };
    qel_hex_layout wide = qel_hex_layout_for(c, 4, 16, true, false);
    qel_hex_layout eight = qel_hex_layout_for(c, 4, 8, true, false);
    qel_hex_layout bare = qel_hex_layout_for(c, 4, 8, false, false);
    qel_hex_layout compact = qel_hex_layout_for(c, 4, 8, false, true);
    // Each case is one pixel narrower than the next layout down. The fit gives up 16 a row first,
    // then the character column, then switches to compact, and finally drops to 4 a row, which it
    // keeps even at 10 pixels.
    const fit_case cases[] = {
        {wide.width, 16, true, false},       {wide.width - 1, 8, true, false},
        {eight.width - 1, 8, false, false},  {bare.width - 1, 8, false, true},
        {compact.width - 1, 4, false, true}, {10, 4, false, true},
    };
    for (const fit_case& k : cases) {
        qel_hex_layout l = qel_hex_fit(c, 4, 16, true, k.width);
        EXPECT_EQ(l.per_row, k.per_row) << k.width;
        EXPECT_EQ(l.ascii, k.ascii) << k.width;
        EXPECT_EQ(l.compact, k.compact) << k.width;
    }
    // Through the widget: a narrow window drops to 8 bytes a row.
    hex_rig h(std::vector<uint8_t>(64), 380, 300);
    EXPECT_LT(h.layout().per_row, 16);
    // The last offset, 0x10000, has five hex digits and gets 6. A small range gets the floor of 4,
    // and a base whose end would wrap past 64 bits gets all 16.
    EXPECT_EQ(qel_hex_offset_digits(0, 0x10001), 6);
    EXPECT_EQ(qel_hex_offset_digits(0, 100), 4);
    EXPECT_EQ(qel_hex_offset_digits(UINT64_MAX - 4, 16), 16);
}

TEST(HexView, TypingDigitsEditsBytes)
{
    hex_rig h(std::vector<uint8_t>(32, 0));
    h.opts.editable = h.bytes.data();
    h.click_byte(2);
    ASSERT_EQ(qel_focused_id(h.rig.h.ctx), h.list_id());
    ASSERT_EQ(h.sel.cursor, 2u);
    // The frame of the edit reports it with its span; the next one reports nothing.
    h.rig.h.type("4");
    h.rig.h.run();
    // One typed digit fills the high nibble and leaves the cursor on the byte.
    EXPECT_EQ(h.bytes[2], 0x40);
    EXPECT_TRUE(h.result.edited);
    EXPECT_EQ(h.result.edit_start, 2u);
    EXPECT_EQ(h.result.edit_length, 1u);
    h.rig.h.run();
    EXPECT_FALSE(h.result.edited);
    h.type("1");
    // The second digit fills the low nibble, 0x41, and advances the cursor.
    EXPECT_EQ(h.bytes[2], 0x41);
    EXPECT_EQ(h.sel.cursor, 3u);
    h.type("4");
    h.tap(QEL_KEY_RIGHT);
    // The lone pending high nibble 4 was already written as 0x40 before the arrow moved on.
    EXPECT_EQ(h.bytes[3], 0x40);
    h.type("1");
    EXPECT_EQ(h.bytes[4], 0x10);  // the pending digit was dropped: a fresh high nibble
    EXPECT_EQ(h.sel.cursor, 4u);
}

TEST(HexView, CopiesAsHexAndAsText)
{
    hex_rig h({0x00, 0x41, 0x0A, 0x7F, 0x20});
    h.click_byte(0);
    // Shift is held through the second click, so the click extends from byte 0 to byte 2 rather
    // than moving the cursor.
    h.rig.h.key(QEL_KEY_NONE, true, QEL_MOD_SHIFT);
    h.click_byte(2);
    h.rig.h.key(QEL_KEY_NONE, false, 0);
    EXPECT_EQ(h.sel.start, 0u);
    EXPECT_EQ(h.sel.length, 3u);
    h.rig.h.run();
    // QEL_KEY_A + 2 stands for the C key, which holds as long as the letter keys are numbered in
    // order.
    h.tap(QEL_KEY_A + ('C' - 'A'), QEL_MOD_CTRL);
    EXPECT_EQ(h.clipboard.text, "00 41 0A");  // bytes([0, 0x41, 10]).hex(' ').upper()
    h.tap(QEL_KEY_A + ('C' - 'A'), QEL_MOD_CTRL | QEL_MOD_SHIFT);
    // With Shift the copy is text: 0x00 and 0x0A show as dots and 0x41 as its letter.
    EXPECT_EQ(h.clipboard.text, ".A.");
    h.tap(QEL_KEY_A, QEL_MOD_CTRL);
    EXPECT_EQ(h.sel.length, 5u);
    EXPECT_EQ(h.sel.cursor, 4u);
    h.tap(QEL_KEY_A + ('C' - 'A'), QEL_MOD_CTRL | QEL_MOD_SHIFT);
    // All five bytes: 0x7F becomes a dot, while 0x20 stays a space.
    EXPECT_EQ(h.clipboard.text, ".A.. ");
    h.tap(QEL_KEY_ESCAPE);
    EXPECT_EQ(h.sel.length, 0u);
}

TEST(HexView, KeysMoveAndExtend)
{
    hex_rig h(std::vector<uint8_t>(100));
    h.click_byte(17);
    h.tap(QEL_KEY_DOWN);
    // At 16 a row, Down from 17 lands on 33.
    EXPECT_EQ(h.sel.cursor, 33u);
    h.tap(QEL_KEY_RIGHT, QEL_MOD_SHIFT);
    h.tap(QEL_KEY_RIGHT, QEL_MOD_SHIFT);
    EXPECT_EQ(h.sel.start, 33u);
    // The anchor byte counts, so two Shift+Right presses from 33 select 33, 34 and 35.
    EXPECT_EQ(h.sel.length, 3u);
    h.tap(QEL_KEY_END, QEL_MOD_CTRL);
    EXPECT_EQ(h.sel.cursor, 99u);
    // Ctrl+End moves to the last byte and collapses the selection to that one byte.
    EXPECT_EQ(h.sel.length, 1u);
    h.tap(QEL_KEY_UP);
    EXPECT_EQ(h.sel.cursor, 83u);
    h.tap(QEL_KEY_HOME);
    // Home goes to the start of the cursor's row: 83 is in the row that begins at 80.
    EXPECT_EQ(h.sel.cursor, 80u);
    h.tap(QEL_KEY_HOME, QEL_MOD_CTRL);
    EXPECT_EQ(h.sel.cursor, 0u);
}

TEST(HexView, DragSelectsWithinTheColumnItStarted)
{
    hex_rig h(std::vector<uint8_t>(64));
    qel_hex_layout l = h.layout();
    qel_rect r = h.rig.h.rect(h.list_id());
    // The middle of row 1, so columns 3 and 9 are offsets 19 and 25, a span of 7.
    float y = r.y + 4 + 1.5f * roundf(1.7f * 12);
    h.rig.h.move(r.x + qel_hex_byte_x(&l, 3) + l.c, y);
    h.rig.h.button(0, true);
    h.rig.h.run();
    h.rig.h.move(r.x + qel_hex_byte_x(&l, 9) + l.c, y);
    h.rig.h.run();
    EXPECT_EQ(h.sel.start, 19u);
    EXPECT_EQ(h.sel.length, 7u);
    h.rig.h.button(0, false);
    h.rig.h.run();
    // Started in the characters, the drag keeps to them: over the hex block it holds the row's first.
    h.rig.h.move(r.x + qel_hex_ascii_x(&l, 6) + l.c / 2, y);
    h.rig.h.button(0, true);
    h.rig.h.run();
    h.rig.h.move(r.x + qel_hex_byte_x(&l, 12) + l.c, y);
    h.rig.h.run();
    h.rig.h.button(0, false);
    h.rig.h.run();
    EXPECT_EQ(h.sel.cursor, 16u);
    EXPECT_EQ(h.sel.start, 16u);
    EXPECT_EQ(h.sel.length, 7u);
}

TEST(HexView, ScrollToPastTheDataAndTheRegionTooltip)
{
    hex_rig h(std::vector<uint8_t>(64, 0x11));
    // Offset 1000 is past the 64 bytes, so the cursor is clamped to the last byte, 63.
    qel_hex_view_scroll_to(h.rig.h.ctx, "hex", 1000);
    h.rig.h.run(2);
    EXPECT_EQ(h.sel.cursor, 63u);
    EXPECT_EQ(h.sel.length, 1u);
    // Byte 3 lies in both "all" and "flag". The tooltip names "flag", and the length of "all" is
    // reported as the 64 bytes present, not UINT64_MAX.
    const qel_hex_region regions[] = {{0, UINT64_MAX, QEL_SEMANTIC_INFO, "all"},
                                      {3, 1, QEL_SEMANTIC_WARNING, "flag"},
                                      {500, 4, QEL_SEMANTIC_DANGER, "past"}};
    h.opts.regions = regions;
    h.opts.region_count = 3;
    qel_vec2 p = h.byte_point(3);
    h.rig.h.move(p.x, p.y);
    // Sixty frames of hovering give the tooltip time to appear.
    h.rig.h.run(60);
    EXPECT_EQ(h.result.hovered, 3);
    EXPECT_NE(node_with_text(h.rig.h.ctx, "flag, 1 byte"), nullptr);
    p = h.byte_point(5);
    h.rig.h.move(p.x, p.y);
    h.rig.h.run(60);
    EXPECT_NE(node_with_text(h.rig.h.ctx, "all, 64 bytes"), nullptr);
    // A negative region count is run for two frames, with no expectation beyond the frames
    // completing.
    h.opts.region_count = -1;
    h.rig.h.run(2);
}

TEST(HexView, NoDataResetsTheSelection)
{
    hex_rig h(std::vector<uint8_t>(8));
    h.sel = {5, 9, 40};
    h.rig.h.run();
    // A selection that runs past the 8 bytes is clamped: the cursor to byte 7 and the span to 5
    // through 7.
    EXPECT_EQ(h.sel.cursor, 7u);
    EXPECT_EQ(h.sel.length, 3u);
    h.size = 0;
    h.rig.h.run(2);
    EXPECT_NE(node_with_text(h.rig.h.ctx, "No data"), nullptr);
    EXPECT_EQ(h.sel.start, 0u);
    EXPECT_EQ(h.sel.cursor, 0u);
    EXPECT_EQ(h.result.hovered, -1);
}

TEST(HexView, HitsOutsideTheCellsGiveNoOffset)
{
    qel_hex_layout l = qel_hex_layout_for(7, 4, 16, true, false);
    bool ascii = false;
    float mid_y = 4 + 10;
    // With 20-pixel rows below a 4-pixel inset, mid_y is the middle of row 0; one row lower,
    // character column 5 is offset 21.
    EXPECT_EQ(qel_hex_hit(&l, 0, 20, qel_hex_byte_x(&l, 3) + 7, mid_y, 100, false, &ascii), 3);
    EXPECT_EQ(qel_hex_hit(&l, 0, 20, qel_hex_ascii_x(&l, 5) + 3, mid_y + 20, 100, false, &ascii), 21);
    EXPECT_TRUE(ascii);
    EXPECT_EQ(qel_hex_hit(&l, 0, 20, qel_hex_byte_x(&l, 3), 1, 100, false, &ascii), -1);       // above the rows
    EXPECT_EQ(qel_hex_hit(&l, 0, 20, l.width + 40, mid_y, 100, false, &ascii), -1);            // past the last cell
    // At 16 a row, row 6 holds offsets 96 to 99, so column 8 there would be 104 and gets -1. With
    // the clamping flag set, the same point gets 99, and a point far above and to the left gets 0.
    EXPECT_EQ(qel_hex_hit(&l, 0, 20, qel_hex_byte_x(&l, 8), 4 + 6 * 20 + 5, 100, false, &ascii), -1);  // past the data
    EXPECT_EQ(qel_hex_hit(&l, 0, 20, qel_hex_byte_x(&l, 8), 4 + 6 * 20 + 5, 100, true, &ascii), 99);
    EXPECT_EQ(qel_hex_hit(&l, 0, 20, -50, -50, 100, true, &ascii), 0);
}

#if defined(__linux__)
TEST(HexView, TerabyteOfReservedMemory)
{
    const uint64_t size = (uint64_t)1 << 40;
    // Reserved read-only with no backing, so the test spends no real memory; where the system
    // refuses the mapping, the test is skipped.
    void* block = mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (block == MAP_FAILED) GTEST_SKIP() << "no room for a reserved terabyte";
    hex_rig h({0});
    h.data = (const uint8_t*)block;
    h.size = size;
    h.rig.h.run(2);
    qel_hex_view_scroll_to(h.rig.h.ctx, "hex", size - 1);
    h.rig.h.run(3);
    EXPECT_EQ(h.sel.cursor, size - 1);
    qel_set_focus(h.rig.h.ctx, h.list_id(), false);
    h.tap(QEL_KEY_UP);
    // One row of 16 up from size - 1.
    EXPECT_EQ(h.sel.cursor, size - 17);
    h.tap(QEL_KEY_PAGE_UP);
    EXPECT_LT(h.sel.cursor, size - 17);
    munmap(block, size);
}
#endif

// --- Pictures ---

void hex_board(qel_context* ctx)
{
    // Static, so the bytes and the selection the widget writes back survive from frame to frame.
    static uint8_t bytes[120];
    for (int32_t i = 0; i < 120; i++) bytes[i] = (uint8_t)(i < 8 ? "\x89PNG\r\n\x1a\n"[i] : (i * 37) & 0xFF);
    memcpy(bytes + 40, "label text", 10);
    static const qel_hex_region regions[] = {{0, 8, QEL_SEMANTIC_INFO, "signature"},
                                             {8, 16, QEL_SEMANTIC_VIOLET, "header"},
                                             {40, 10, QEL_SEMANTIC_SUCCESS, "text"}};
    static qel_hex_selection sel = {19, 6, 24};
    board_begin(ctx);
    qel_hex_view_options o = {};
    o.regions = regions;
    o.region_count = 3;
    // Offsets in the picture are labelled from 0x1000.
    o.base_offset = 0x1000;
    qel_hex_view(ctx, "hex", bytes, sizeof bytes, &sel, &o);
    qel_container_end(ctx);
}

class HexPictures : public themed_pictures {
protected:
    HexPictures() : themed_pictures("qel/hex_") {}
};

TEST_P(HexPictures, RegionsSelectionAndCursor)
{
    EXPECT_TRUE(board_matches(hex_board, 640, 280, "regions", 3));
}

INSTANTIATE_TEST_SUITE_P(Themes, HexPictures, theme_modes(), theme_name);

}  // namespace
