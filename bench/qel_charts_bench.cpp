// Speed of a frame of a Sankey diagram, hovered so that the hit test runs, in a 1120 x 760
// window: shops, the products each sells and a buyer of each product, from 200 to 8,000 links
// listed from the buyers back, so that the columns settle late and most nodes are labelled sinks
// or stand before another column; the layout runs in the entry and again in the draw callback. Of
// a candlestick chart of 100,000 candles zoomed out until they merge into one bar per pixel
// column, hovered, in the same window. And of a bar list showing its top 20 and a treemap, each of
// 10,000 items handed over in ascending order, as a sorted query returns them. The target of each
// is 1 ms on one core at 200 links and 100,000 candles, and a cost growing as n log n beyond.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "frame_timing.h"
#include "qel/qel.h"

static void sankey_frame(benchmark::State& state)
{
    qel_context* ctx = qel_ctx_create(nullptr);
    qel_ctx_set_display(ctx, 1120, 760, 1);
    qel_theme_set_reduced_motion(ctx, 1);
    const int32_t count = (int32_t)state.range(0), shops = 15, products = count / 2, nodes = shops + 2 * products;
    std::vector<qel_sankey_link> links;
    for (int32_t p = 0; p < products; p++)
        links.push_back({shops + p, shops + products + p, 1.0f + (float)(p % 13)});
    for (int32_t p = 0; p < products; p++) links.push_back({p % shops, shops + p, 1.0f + (float)(p % 13)});
    qel_sankey_options o = {};
    o.height = 700;
    auto frame = [&] {
        qel_begin_frame(ctx, 1.0f / 60.0f);
        qel_sankey_chart(ctx, "flow", nullptr, nodes, links.data(), (int32_t)links.size(), &o);
        qel_end_frame(ctx);
    };
    frame();
    qel_input_mouse_move(ctx, 400, 300);
    frame();
    time_frames(state, ctx, frame);
    qel_ctx_destroy(ctx);
}
BENCHMARK(sankey_frame)->Arg(200)->Arg(1000)->Arg(2000)->Arg(4000)->Arg(8000)->Unit(benchmark::kMicrosecond);

static void candlestick_frame(benchmark::State& state)
{
    qel_context* ctx = qel_ctx_create(nullptr);
    qel_ctx_set_display(ctx, 1120, 760, 1);
    qel_theme_set_reduced_motion(ctx, 1);
    std::vector<qel_candle> candles;
    float price = 100;
    for (int32_t i = 0; i < 100000; i++) {
        float close = price + std::sin((float)i * 0.37f) * 0.8f;
        float volume = 1000.0f + (float)(i % 97);
        candles.push_back({price, std::fmax(price, close) + 0.3f, std::fmin(price, close) - 0.3f, close, volume});
        price = close;
    }
    qel_candlestick_options o = {};
    o.height = 700;
    auto frame = [&] {
        qel_begin_frame(ctx, 1.0f / 60.0f);
        qel_candlestick_chart(ctx, "prices", candles.data(), (int32_t)candles.size(), &o);
        qel_end_frame(ctx);
    };
    frame();
    qel_input_mouse_move(ctx, 500, 300);
    for (int i = 0; i < 3; i++) frame();
    qel_input_wheel(ctx, 0, -60);  // out to every candle and a tenth more
    frame();
    time_frames(state, ctx, frame);
    qel_ctx_destroy(ctx);
}
BENCHMARK(candlestick_frame)->Unit(benchmark::kMicrosecond);

// Items 1, 2, 3... labelled by their number: the worst order for a sort that walks each new item
// past all the smaller ones.
struct ascending_items {
    std::vector<std::string> labels;
    std::vector<qel_chart_item> items;
    explicit ascending_items(int32_t count)
    {
        for (int32_t i = 0; i < count; i++) labels.push_back("Item " + std::to_string(i));
        for (int32_t i = 0; i < count; i++) items.push_back({labels[(size_t)i].c_str(), (float)(i + 1), 0});
    }
};

template <class Chart>
static void items_frame(benchmark::State& state, Chart chart)
{
    qel_context* ctx = qel_ctx_create(nullptr);
    qel_ctx_set_display(ctx, 1120, 760, 1);
    qel_theme_set_reduced_motion(ctx, 1);
    ascending_items data((int32_t)state.range(0));
    auto frame = [&] {
        qel_begin_frame(ctx, 1.0f / 60.0f);
        chart(ctx, data.items.data(), (int32_t)data.items.size());
        qel_end_frame(ctx);
    };
    frame();
    qel_input_mouse_move(ctx, 300, 200);
    frame();
    time_frames(state, ctx, frame);
    qel_ctx_destroy(ctx);
}

static void bar_list_frame(benchmark::State& state)
{
    items_frame(state, [](qel_context* ctx, const qel_chart_item* items, int32_t count) {
        qel_bar_list_options o = {};
        o.max_rows = 20;
        qel_bar_list(ctx, "ranks", items, count, &o);
    });
}
BENCHMARK(bar_list_frame)->Arg(10000)->Unit(benchmark::kMicrosecond);

static void treemap_frame(benchmark::State& state)
{
    items_frame(state, [](qel_context* ctx, const qel_chart_item* items, int32_t count) {
        qel_treemap_options o = {};
        o.height = 700;
        qel_treemap(ctx, "shares", items, count, &o);
    });
}
BENCHMARK(treemap_frame)->Arg(10000)->Unit(benchmark::kMicrosecond);
