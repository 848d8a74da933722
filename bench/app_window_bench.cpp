// One frame of the main window, headless: the frame's widgets, layout and draw list with the
// preview settled (no render, no new texture), as each input event costs; on the sample shop and
// on a sheet of 500,000 rows, whose frame should cost no more than twice the sample's.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <vector>
#include <string>

#include "app/app_ui_frame.h"
#include "app/startup.h"
#include "qel/qel.h"
#include "qel/soft_renderer.h"

// Frames of the window started with the words after the program's name.
static void window_frames(benchmark::State& state, std::vector<const char*> words)
{
    char program[] = "tagmoor-app";
    std::vector<char*> argv = {program};
    for (const char* word : words) argv.push_back((char*)word);
    app_state* app = nullptr;
    if (app_start((int)argv.size(), argv.data(), &app) != APP_EXIT_OK) return state.SkipWithError("no state");
    app->queue_count = 0;
    qel_soft_renderer* soft = qel_soft_create();
    qel_renderer renderer;
    qel_soft_fill_renderer(&renderer, soft);
    qel_context* ctx = qel_ctx_create(nullptr);
    qel_ctx_set_renderer(ctx, &renderer);
    qel_ctx_set_display(ctx, 1120, 760, 1);
    auto frame = [&] {
        qel_begin_frame(ctx, 1.0f / 60);
        app_ui_frame(ctx, app);
        qel_end_frame(ctx);
    };
    for (int i = 0; i < 10; i++) frame();
    if (!app->texture) state.SkipWithError("no preview");
    for (auto _ : state) frame();
    state.counters["vertices"] = (double)qel_get_draw_data(ctx)->vertex_count;
    qel_texture_release(ctx, app->texture);
    qel_ctx_destroy(ctx);
    qel_soft_destroy(soft);
    app_state_free(app);
}

static void main_window_frame(benchmark::State& state)
{
    window_frames(state, {});
}
BENCHMARK(main_window_frame)->Unit(benchmark::kMicrosecond);

// A sheet of 500,000 rows, each a label: far over the job's limit, which the header says.
static void main_window_frame_500k_rows(benchmark::State& state)
{
    const std::string path = (std::filesystem::temp_directory_path() / "tagmoor-bench-500k-rows.csv").string();
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) return state.SkipWithError("cannot write the sheet");
    fputs("Name,Price,Barcode\n", f);
    for (int row = 0; row < 500000; row++) fprintf(f, "Tea %d,4.50,4006381333931\n", row);
    fclose(f);
    window_frames(state, {"--demo", path.c_str()});
    std::filesystem::remove(path);
}
BENCHMARK(main_window_frame_500k_rows)->Unit(benchmark::kMicrosecond);
