// The tab bar driven over scripted frames: choosing by click and by arrow keys, close requests by
// the close box, the middle button and Ctrl+W, shortcuts that wrap and do nothing without tabs,
// moves by Shift+arrow and by dragging that the selection follows, also when another tab is moved
// around it, a drop in place, and the tooltips of close boxes and tabs.
#include <gtest/gtest.h>

#include <vector>

#include "qel/qel.h"
#include "support/widget_rig.h"

struct tab_rig {
    widget_rig rig;
    std::vector<qel_tab_item> tabs = {{"labels.csv", nullptr, nullptr, 0},
                                      {"prices.csv", nullptr, nullptr, 1},
                                      {"", nullptr, nullptr, 0},
                                      {"notes.txt", nullptr, nullptr, 0}};
    uint32_t selected = 0;
    qel_tab_bar_opts opts = {};
    qel_tab_bar_result last = {};
    int closes = -1, moves_from = -1, moves_to = -1;

    tab_rig() : rig(600, 120)
    {
        opts.shortcuts = 1;
        rig.h.ui = [this](qel_context* ctx) {
            last = qel_tab_bar(ctx, "docs", tabs.data(), (int32_t)tabs.size(), &selected, &opts);
            if (last.close >= 0) closes = last.close;
            if (last.move_from >= 0) moves_from = last.move_from, moves_to = last.move_to;
        };
        rig.h.run(2);
    }
    qel_context* ctx() { return rig.h.ctx; }
    uint32_t tab(int32_t i)
    {
        uint32_t bar = qel_id(ctx(), "docs");
        qel_push_id(ctx(), "docs");
        uint32_t id = tabs[(size_t)i].label[0] ? qel_id(ctx(), tabs[(size_t)i].label)
                                               : qel_hash_bytes(&i, sizeof i, bar ^ PART_UNNAMED_TAB);
        qel_pop_id(ctx());
        return id;
    }
    void click(uint32_t id, uint32_t button = 0)
    {
        qel_vec2 c = rig.centre(id);
        rig.h.click(c.x, c.y, button);
    }
    // Presses tab i at its middle and drags it dx sideways in steps, the button still down.
    void drag(int32_t i, float dx, int steps)
    {
        qel_vec2 c = rig.centre(tab(i));
        rig.h.move(c.x, c.y);
        rig.h.run();
        rig.h.button(0, true);
        rig.h.run();
        for (int step = 1; step <= steps; step++) {
            rig.h.move(c.x + dx * (float)step / (float)steps, c.y);
            rig.h.run();
        }
    }
    void drop()
    {
        rig.h.button(0, false);
        rig.h.run();
    }
};

TEST(TabBar, ClicksChooseTabsAndCloseBoxesRequestClosing)
{
    tab_rig t;
    qel_rect unnamed = t.rig.h.rect(t.tab(2));
    t.rig.h.click(unnamed.x + 6, unnamed.y + 16);
    EXPECT_EQ(t.selected, 2u) << "a tab without a label is named by its index";
    t.click(t.tab(3) ^ PART_TAB_CLOSE);
    EXPECT_EQ(t.closes, 3);
    EXPECT_EQ(t.tabs.size(), 4u) << "closing is only reported";
    t.closes = -1;
    t.click(t.tab(1), 2);
    EXPECT_EQ(t.closes, 1) << "the middle button closes";
    t.rig.h.tap(QEL_KEY_A + ('W' - 'A'), QEL_MOD_CTRL);
    EXPECT_EQ(t.closes, 2) << "Ctrl+W closes the selected tab";
}

TEST(TabBar, ShortcutsWrapAndDoNothingWithoutTabs)
{
    tab_rig t;
    t.selected = 3;
    t.rig.h.tap(QEL_KEY_TAB, QEL_MOD_CTRL);
    EXPECT_EQ(t.selected, 0u);
    t.rig.h.tap(QEL_KEY_PAGE_UP, QEL_MOD_CTRL);
    EXPECT_EQ(t.selected, 3u);
    t.rig.h.tap(QEL_KEY_TAB, QEL_MOD_CTRL | QEL_MOD_SHIFT);
    EXPECT_EQ(t.selected, 2u);
    t.selected = 9;
    t.rig.h.tap(QEL_KEY_PAGE_DOWN, QEL_MOD_CTRL);
    EXPECT_EQ(t.selected, 0u) << "from no valid tab the first";
    t.tabs.resize(1);
    t.rig.h.tap(QEL_KEY_TAB, QEL_MOD_CTRL);
    EXPECT_EQ(t.selected, 0u);
    t.tabs.clear();
    t.rig.h.tap(QEL_KEY_TAB, QEL_MOD_CTRL);
    t.rig.h.tap(QEL_KEY_TAB, QEL_MOD_CTRL | QEL_MOD_SHIFT);
    EXPECT_EQ(t.selected, 0u);
    EXPECT_FALSE(t.last.changed);
}

TEST(TabBar, ArrowsTravelAndShiftArrowsMove)
{
    tab_rig t;
    t.click(t.tab(1));
    t.rig.h.tap(QEL_KEY_RIGHT);
    EXPECT_EQ(t.selected, 2u);
    EXPECT_EQ(qel_focused_id(t.ctx()), t.tab(2));
    t.rig.h.tap(QEL_KEY_HOME);
    EXPECT_EQ(t.selected, 0u);
    t.rig.h.tap(QEL_KEY_RIGHT, QEL_MOD_SHIFT);
    EXPECT_EQ(t.moves_from, 0);
    EXPECT_EQ(t.moves_to, 1);
    EXPECT_EQ(t.selected, 1u) << "the selection follows its tab";
    EXPECT_TRUE(t.last.changed == 0 || t.selected == 1u);
}

TEST(TabBar, DraggingReordersAndADropInPlaceSlidesBack)
{
    tab_rig t;
    t.drag(0, t.rig.centre(t.tab(2)).x - t.rig.centre(t.tab(0)).x + 20, 4);
    EXPECT_TRUE(node_with_id(t.ctx(), t.tab(0))->flags & QEL_NODE_ON_TOP);
    t.drop();
    EXPECT_EQ(t.moves_from, 0);
    EXPECT_EQ(t.moves_to, 2);
    EXPECT_EQ(t.selected, 2u);

    tab_rig still;
    still.drag(1, 10, 1);
    still.drop();
    EXPECT_EQ(still.moves_from, -1);
    EXPECT_EQ(still.selected, 1u);
}

// Another tab dragged onto, just before or just past the selected tab's place, from either side,
// once Ctrl+Tab has taken the selection from the dragged tab: the selection follows its own tab.
TEST(TabBar, TheSelectionFollowsItsTabWhenAnotherIsMovedAroundIt)
{
    const struct {
        int32_t from, to, selected, after;
    } moves[] = {
        {0, 2, 2, 1}, {0, 1, 2, 2}, {0, 3, 2, 1},  // from the left: onto its place, before it, past it
        {3, 1, 1, 2}, {3, 2, 1, 1}, {3, 0, 1, 2},  // from the right
    };
    for (const auto& m : moves) {
        tab_rig t;
        const qel_rect from = t.rig.h.rect(t.tab(m.from)), to = t.rig.h.rect(t.tab(m.to));
        // The dragged tab's leading edge a unit past the middle of the tab whose place it takes.
        const float middle = to.x + to.w / 2;
        t.drag(m.from, m.to > m.from ? middle + 1 - (from.x + from.w) : middle - 1 - from.x, 2);
        for (int i = 0; i < 3 && t.selected != (uint32_t)m.selected; i++) t.rig.h.tap(QEL_KEY_TAB, QEL_MOD_CTRL);
        ASSERT_EQ(t.selected, (uint32_t)m.selected);
        t.drop();
        EXPECT_EQ(t.moves_from, m.from);
        EXPECT_EQ(t.moves_to, m.to);
        EXPECT_EQ(t.selected, (uint32_t)m.after) << "tab " << m.from << " moved to " << m.to;
    }
}

TEST(TabBar, TooltipsNameTheCloseBoxWithItsShortcutAndTheTab)
{
    tab_rig t;
    t.tabs[3].tooltip = "notes.txt in the shop folder";
    t.rig.move_to(t.tab(0) ^ PART_TAB_CLOSE);
    t.rig.h.run(60);
    EXPECT_NE(node_with_text(t.ctx(), "Close"), nullptr);
    EXPECT_NE(node_with_text(t.ctx(), "Ctrl"), nullptr) << "the selected tab's close box names Ctrl+W";

    t.rig.move_to(t.tab(3) ^ PART_TAB_CLOSE);
    t.rig.h.run(60);
    EXPECT_NE(node_with_text(t.ctx(), "Close"), nullptr);
    EXPECT_EQ(node_with_text(t.ctx(), "Ctrl"), nullptr) << "another tab's close box only says Close";

    qel_rect tab = t.rig.h.rect(t.tab(3));
    t.rig.h.move(tab.x + 10, tab.y + tab.h / 2);
    t.rig.h.run(60);
    EXPECT_NE(node_with_text(t.ctx(), "notes.txt in the shop folder"), nullptr);
}
