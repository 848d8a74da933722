// The Sankey diagram: links validated, columns with a cycle stopped, columns and sink ranks
// against the rules on many flows, the scale and stacking, sink ranks, hover of nodes and ribbons
// with their tooltips, and a stored hover re-checked as the links change.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "chart_rig.h"
#include "qel/qel.h"
#include "support/widget_rig.h"

// Five node names shared by the layout and scene tests; Idle, index 4, gets no link in any of
// them.
static const char* const NAMES[5] = {"Shop", "Web", "Tea", "Cups", "Idle"};

TEST(SankeyLayout, ColumnsScaleAndRibbonEnds)
{
    qel_headless h;
    // Of the seven links, 2 to 2 is a self link, 0 to 9 has a target out of range and 1 to 3 with
    // 0 is empty, leaving Shop to Tea 30, Web to Tea 10, Shop to Cups 10 and Web to Cups 20.
    const qel_sankey_link links[7] = {{0, 2, 30}, {1, 2, 10}, {0, 3, 10}, {2, 2, 5}, {0, 9, 5}, {1, 3, 0}, {1, 3, 20}};
    qel_rect r = {0, 0, 400, 200};
    qel_sankey_layout l;
    // The 12 is also added to a node's x by the scene tests to find where its ribbons leave it.
    qel_chart_sankey_layout(h.ctx, &r, NAMES, 5, links, 7, 12, nullptr, &l);
    ASSERT_EQ(l.link_count, 4) << "self links, out-of-range ends and empty values are dropped";
    EXPECT_EQ(l.column[0], 0);
    EXPECT_EQ(l.column[2], 1);
    EXPECT_EQ(l.column[4], 0) << "a node without links stays in the first column";
    EXPECT_EQ(l.last_column, 1);
    // Tea takes in 30 + 10 = 40 and Cups 10 + 20 = 30; Shop sends flow out, so it has no sink
    // rank.
    EXPECT_EQ(l.sink_rank[2], 0) << "Tea takes in most";
    EXPECT_EQ(l.sink_rank[3], 1);
    EXPECT_EQ(l.sink_rank[0], -1);
    // Column 0 holds Shop 40, Web 30 and Idle: (200 - 2 x 14) / 70; column 1 holds 40 + 30 in 186.
    EXPECT_FLOAT_EQ(l.scale, 172.0f / 70);
    EXPECT_FLOAT_EQ(l.nodes[0].y, 0);
    // Web stacks under Shop's 40 units of flow, with 14 units between them.
    EXPECT_FLOAT_EQ(l.nodes[1].y, 40 * l.scale + 14);
    // Idle has no flow yet gets a height of 2.
    EXPECT_FLOAT_EQ(l.nodes[4].h, 2);
    EXPECT_FLOAT_EQ(l.source_y[0], l.nodes[0].y) << "Shop's ribbon to Tea leaves above the one to Cups";
    // Shop's second ribbon, to Cups, starts below its 30-unit ribbon to Tea.
    EXPECT_FLOAT_EQ(l.source_y[2], l.nodes[0].y + 30 * l.scale);
    EXPECT_FLOAT_EQ(l.target_y[1], l.nodes[2].y + 30 * l.scale) << "Web arrives at Tea under Shop";
}

TEST(SankeyLayout, ACycleStopsAtTheLastColumn)
{
    qel_headless h;
    const qel_sankey_link links[2] = {{0, 1, 5}, {1, 0, 5}};
    qel_rect r = {0, 0, 300, 100};
    qel_sankey_layout l;
    qel_chart_sankey_layout(h.ctx, &r, nullptr, 2, links, 2, 12, nullptr, &l);
    // By the passes in columns_and_ranks_by_rule, 0 to 1 puts node 1 in column 1, and 1 to 0
    // cannot move node 0 to column 2 because a column must stay below the node count of 2.
    EXPECT_EQ(l.last_column, 1);
    EXPECT_EQ(l.column[1], 1);
    EXPECT_EQ(l.column[0], 0);
    // Both nodes send flow out, so neither is a sink.
    EXPECT_EQ(l.sink_rank[0], -1);
    // Zero nodes with null links and a count of 3: every link is dropped and the scale is 0.
    qel_chart_sankey_layout(h.ctx, &r, nullptr, 0, nullptr, 3, 12, nullptr, &l);
    EXPECT_EQ(l.link_count, 0);
    EXPECT_EQ(l.scale, 0);
}

// The columns and sink ranks as the rules state them: passes over the links in their order,
// each target moved one column right of a source not left of it, until a pass changes nothing or
// as many passes as nodes have run; then the sinks picked one by one, the largest inflow first.
static void columns_and_ranks_by_rule(int32_t n, const std::vector<qel_sankey_link>& links,
                                      std::vector<int32_t>& column, std::vector<int32_t>& rank)
{
    // A link is kept only when both ends are in range, it is no self link and its value is above
    // 0; in and out sum the kept values per node.
    std::vector<qel_sankey_link> kept;
    std::vector<float> in((size_t)n), out((size_t)n);
    for (const qel_sankey_link& k : links)
        if (k.source >= 0 && k.source < n && k.target >= 0 && k.target < n && k.source != k.target && k.value > 0) {
            kept.push_back(k);
            in[(size_t)k.target] += k.value;
            out[(size_t)k.source] += k.value;
        }
    column.assign((size_t)n, 0);
    // At most n passes run, and a target moves only to a column below n, so a cycle cannot push
    // columns past n - 1.
    for (int32_t pass = 0, changed = 1; pass < n && changed; pass++) {
        changed = 0;
        for (const qel_sankey_link& k : kept)
            if (column[(size_t)k.source] >= column[(size_t)k.target] && column[(size_t)k.source] + 1 < n) {
                column[(size_t)k.target] = column[(size_t)k.source] + 1;
                changed = 1;
            }
    }
    rank.assign((size_t)n, -1);
    // Each round takes the unranked node with no outflow and the largest inflow; with the strict
    // comparison a tie goes to the lower index, and the loop stops when no such node is left.
    for (int32_t next = 0;; next++) {
        int32_t best = -1;
        for (int32_t i = 0; i < n; i++)
            if (rank[(size_t)i] < 0 && out[(size_t)i] <= 0 && in[(size_t)i] > 0 &&
                (best < 0 || in[(size_t)i] > in[(size_t)best]))
                best = i;
        if (best < 0) break;
        rank[(size_t)best] = next;
    }
}

TEST(SankeyLayout, ColumnsAndSinkRanksFollowTheRulesOnFlowsWithAndWithoutCycles)
{
    qel_headless h;
    qel_rect r = {0, 0, 600, 300};
    uint32_t seed = 7;
    // A fixed-seed linear congruential generator, so the 300 graphs are the same on every run.
    auto next = [&seed](uint32_t below) {
        seed = seed * 1103515245u + 12345u;
        return (int32_t)((seed >> 8) % below);
    };
    for (int32_t graph = 0; graph < 300; graph++) {
        // Node counts run from 2 to 15.
        int32_t n = 2 + graph % 14;
        bool forward = graph % 3 != 0;  // the others may close cycles
        std::vector<qel_sankey_link> links;
        for (int32_t k = 0, count = 1 + next(3 * (uint32_t)n); k < count; k++) {
            // a can reach n, and every fifth graph shifts it down by one so -1 occurs too, giving
            // ends out of range; values run 0..3, so some links are empty.
            int32_t a = next((uint32_t)n + 1) - (graph % 5 == 0 ? 1 : 0), b = next((uint32_t)n);
            // In forward graphs the source is never above the target, so those graphs have no
            // cycles; self links still occur.
            if (forward && a > b) std::swap(a, b);
            links.push_back({a, b, (float)next(4)});
        }
        std::vector<int32_t> column, rank;
        columns_and_ranks_by_rule(n, links, column, rank);
        qel_sankey_layout l;
        qel_chart_sankey_layout(h.ctx, &r, nullptr, n, links.data(), (int32_t)links.size(), 12, nullptr, &l);
        for (int32_t i = 0; i < n; i++) {
            EXPECT_EQ(l.column[i], column[(size_t)i]) << "graph " << graph << ", node " << i;
            EXPECT_EQ(l.sink_rank[i], rank[(size_t)i]) << "graph " << graph << ", node " << i;
        }
        // last_column is the highest column any node takes.
        EXPECT_EQ(l.last_column, *std::max_element(column.begin(), column.end())) << "graph " << graph;
    }
}

struct sankey_scene : chart_scene<qel_sankey_payload> {
    // Shop to Tea 30, Web to Tea 10, Shop to Cups 10 and Web to Cups 20; Idle has no link.
    std::vector<qel_sankey_link> links = {{0, 2, 30}, {1, 2, 10}, {0, 3, 10}, {1, 3, 20}};
    int32_t clicked = -1;
    sankey_scene() : chart_scene(600, 400, "flow")
    {
        rig.h.ui = [this](qel_context* ctx) {
            int32_t c = qel_sankey_chart(ctx, "flow", NAMES, 5, links.data(), (int32_t)links.size(), nullptr);
            if (c >= 0) clicked = c;
        };
        rig.h.run(60);
    }
    // Recomputes the layout over the chart's rect from the same names and links, so tests can aim
    // at nodes and ribbons in window coordinates.
    qel_sankey_layout layout()
    {
        qel_rect r = rig.h.rect(id());
        qel_sankey_layout l;
        qel_chart_sankey_layout(rig.h.ctx, &r, NAMES, 5, links.data(), (int32_t)links.size(), 12, nullptr, &l);
        return l;
    }
};

TEST(Sankey, NodesAndRibbonsHoverWithTheirTooltips)
{
    sankey_scene s;
    qel_rect r = s.rig.h.rect(s.id());
    // The chart in the 600 by 400 window is 300 units high.
    EXPECT_EQ(r.h, 300);
    qel_sankey_layout l = s.layout();
    qel_rect tea = l.nodes[2];
    // hovered_at takes positions relative to the chart's rect.
    EXPECT_EQ(s.hovered_at(tea.x - r.x + 4, tea.y - r.y + 5), 2);
    const qel_chart_tip& tip = s.payload()->view.tip;
    EXPECT_STREQ(tip.title, "Tea");
    // Tea has inflow and no outflow, so its tooltip has the one row, 40.
    ASSERT_EQ(tip.row_count, 1) << "a sink has no outflow row";
    EXPECT_STREQ(tip.row_values[0], "40");
    // A ribbon starts 12 to the right of its source node's x; mid is halfway to Tea, and top is
    // taken halfway between the ribbon's start and end y.
    float x0 = l.nodes[0].x + 12, mid = (x0 + tea.x) / 2;
    float top = l.source_y[0] + (l.target_y[0] - l.source_y[0]) * 0.5f;
    // Hover indices count the five nodes first, then the ribbons, so ribbon 0 is 5.
    EXPECT_EQ(s.hovered_at(mid - r.x, top - r.y + 3), 5 + 0) << "the first ribbon, after the nodes";
    // Shop to Tea carries 30 of Shop's 40.
    EXPECT_STREQ(s.payload()->view.tip.row_values[1], "75%") << "of Shop's 40";
    // click takes window coordinates, unlike hovered_at.
    s.rig.h.click(mid, top + 3);
    s.rig.h.run();
    EXPECT_EQ(s.clicked, -1) << "a ribbon click names no node";
    s.rig.h.click(tea.x + 4, tea.y + 5);
    s.rig.h.run();
    EXPECT_EQ(s.clicked, 2);
}

TEST(Sankey, AStoredRibbonHoverIsDroppedWhenItsLinkGoes)
{
    sankey_scene s;
    qel_rect r = s.rig.h.rect(s.id());
    qel_sankey_layout l = s.layout();
    // Ribbon 3 runs from Web to Cups.
    float x0 = l.nodes[1].x + 12, x1 = l.nodes[3].x, mid = (x0 + x1) / 2;
    float top = l.source_y[3] + (l.target_y[3] - l.source_y[3]) * 0.5f;
    EXPECT_EQ(s.hovered_at(mid - r.x, top - r.y + 3), 5 + 3);
    // Keeping two links drops Web to Cups, the hovered ribbon.
    s.links.resize(2);
    // The pointer moves to the chart's bottom-left corner, off the ribbons.
    s.rig.h.move(r.x + 1, r.y + r.h - 1);
    s.rig.h.run();
    EXPECT_EQ(s.payload()->view.hovered, -1) << "the fading tooltip must not name a ribbon that is gone";
    qel_rect idle = s.layout().nodes[4];
    // With two links left, Idle still has no flow.
    EXPECT_EQ(s.hovered_at(idle.x - r.x + 2, idle.y - r.y + 1), -1) << "a node without flow is not drawn nor hit";
    EXPECT_TRUE(all_vertices_finite(s.rig.h.draw_data()));
}
