// A frame of 1,000 labelled buttons in a column, built to the draw list, against the same frame
// in Dear ImGui. Neither side renders. Before timing, the two frames must agree on the buttons
// and glyphs they drew, or the run fails.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "imgui_button_column.h"
#include "peer_pairs.h"
#include "qel/qel.h"

namespace {

const int BUTTONS = 1000;
const int FRAMES_PER_TURN = 3;
const float DT = 1.0f / 60.0f;

struct labels {
    char text[BUTTONS][16];
    const char* pointers[BUTTONS];
    labels()
    {
        for (int i = 0; i < BUTTONS; i++) {
            snprintf(text[i], sizeof text[i], "Button %d", i);
            pointers[i] = text[i];
        }
    }
};
const labels LABELS;

// A side's turn: a few frames in a row, so that each timing spans a millisecond or more.
template <class Side>
void turn(Side& side)
{
    for (int f = 0; f < FRAMES_PER_TURN; f++) side.frame();
}

// What a frame drew: filled boxes (the buttons) and glyph quads.
struct drawn {
    long boxes, glyphs;
};

struct ours_side {
    qel_context* ctx = qel_ctx_create(nullptr);

    // Tall enough that no button is culled.
    ours_side() { qel_ctx_set_display(ctx, 480, 44.0f * BUTTONS, 1); }
    ~ours_side() { qel_ctx_destroy(ctx); }

    void frame()
    {
        qel_begin_frame(ctx, DT);
        qel_style column = {};
        column.gap = 4;
        column.padding = 8;
        qel_column_begin(ctx, &column);
        for (int i = 0; i < BUTTONS; i++) qel_button(ctx, LABELS.text[i], nullptr);
        qel_container_end(ctx);
        qel_end_frame(ctx);
    }

    drawn count()
    {
        const qel_draw_data* d = qel_get_draw_data(ctx);
        drawn n = {};
        for (uint32_t v = 0; v < d->vertex_count; v += 4) {
            n.boxes += (int)d->vertices[v].kind == QEL_SHAPE_ROUNDED_BOX;
            n.glyphs += (int)d->vertices[v].kind == QEL_SHAPE_GLYPH;
        }
        return n;
    }
};

struct peer_side {
    imgui_button_column* column = imgui_button_column_create(LABELS.pointers, BUTTONS, 26.0f * BUTTONS);

    ~peer_side() { imgui_button_column_destroy(column); }

    void frame() { imgui_button_column_frame(column); }

    drawn count()
    {
        drawn n;
        imgui_button_column_drawn(column, &n.boxes, &n.glyphs);
        return n;
    }
};

long expected_glyphs()
{
    long n = 0;
    for (const auto& label : LABELS.text)
        for (const char* c = label; *c; c++) n += *c != ' ';
    return n;
}

// The same buttons and the same glyphs on both sides, every button and every glyph drawn.
bool sides_agree()
{
    ours_side ours;
    peer_side peer;
    ours.frame();
    peer.frame();
    drawn o = ours.count(), p = peer.count();
    long glyphs = expected_glyphs();
    if (o.boxes == BUTTONS && p.boxes == BUTTONS && o.glyphs == glyphs && p.glyphs == glyphs) return true;
    fprintf(stderr, "the sides disagree: ours %ld buttons and %ld glyphs, the peer %ld and %ld, expected %d and %ld\n",
            o.boxes, o.glyphs, p.boxes, p.glyphs, BUTTONS, glyphs);
    return false;
}

void button_column_ours(benchmark::State& state)
{
    ours_side ours;
    for (auto _ : state) ours.frame();
}
BENCHMARK(button_column_ours)->Unit(benchmark::kMicrosecond);

void button_column_peer(benchmark::State& state)
{
    peer_side peer;
    for (auto _ : state) peer.frame();
}
BENCHMARK(button_column_peer)->Unit(benchmark::kMicrosecond);

// The figure: the peer's time over ours, turn by turn.
void button_column_vs_peer(benchmark::State& state)
{
    ours_side ours;
    peer_side peer;
    auto ours_turn = [&] { turn(ours); };
    auto peer_turn = [&] { turn(peer); };
    ours_turn();  // both warm: state, glyphs and arrays in place
    peer_turn();
    peer_pairs pairs;
    for (auto _ : state) pairs.run(ours_turn, peer_turn);
    pairs.report(state);
}
BENCHMARK(button_column_vs_peer)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    return peer_pairs_main(argc, argv, sides_agree);
}
