// Shaping one run of 10,000 words against HarfBuzz: Latin in DejaVu Sans (argument 0) and Arabic
// in Noto Naskh Arabic (argument 1). Each side reads the same font bytes, prepared once, and
// shapes the run from its code points into glyph arrays kept from turn to turn. HarfBuzz shapes
// with its default features for the script and direction, as the shaping oracle runs it; the
// words hold nothing that its further defaults change (no fraction slash, no two marks on one
// letter), and before anything is timed both sides must give the same glyphs, advances and
// offsets.
#include <hb.h>

#include <cstdio>
#include <vector>

#include "peer_pairs.h"
#include "qel/shaper.h"
#include "shaping_texts.h"

namespace {

struct shaping_case {
    const char* font;
    uint32_t tag;  // the OpenType script tag
    hb_script_t script;
    bool right_to_left;
    std::vector<std::vector<uint32_t>> (*words)(int count);
};

const shaping_case CASES[] = {
    {SHAPING_DEJAVU, HB_TAG('l', 'a', 't', 'n'), HB_SCRIPT_LATIN, false, shaping_latin_words},
    {SHAPING_NASKH, HB_TAG('a', 'r', 'a', 'b'), HB_SCRIPT_ARABIC, true, shaping_arabic_words},
};
const int WORDS = 10000;

// One glyph as both sides give it, in font units and visual order.
struct placed {
    uint32_t glyph;
    int32_t x_advance, y_advance, x_offset, y_offset;
    bool operator==(const placed&) const = default;
};

struct ours_side {
    const shaping_case& c;
    const std::vector<uint8_t>& font;
    const std::vector<uint32_t>& run;
    qel_shaper shaper = {};
    std::vector<qel_shaped_glyph> glyphs;
    int count = -1;

    ours_side(const shaping_case& c_, const std::vector<uint8_t>& font_, const std::vector<uint32_t>& run_)
        : c(c_), font(font_), run(run_), glyphs(run_.size() * 2 + 8)
    {
        qel_shaper_init(&shaper, font.data(), font.size(), 0);
    }

    void shape()
    {
        for (size_t i = 0; i < run.size(); i++) {
            glyphs[i].code_point = run[i];
            glyphs[i].cluster = (uint32_t)i;
        }
        count = qel_shape_text(&shaper, glyphs.data(), (int)run.size(), (int)glyphs.size(), c.tag,
                               c.right_to_left, 0);
    }

    std::vector<placed> result() const
    {
        std::vector<placed> out;
        for (int i = 0; i < count; i++) out.push_back({glyphs[i].glyph, glyphs[i].x_advance, 0, glyphs[i].x_offset, glyphs[i].y_offset});
        return out;
    }
};

struct peer_side {
    const shaping_case& c;
    const std::vector<uint32_t>& run;
    hb_blob_t* blob;
    hb_face_t* face;
    hb_font_t* hb_font;
    hb_buffer_t* buffer = hb_buffer_create();

    peer_side(const shaping_case& c_, const std::vector<uint8_t>& font, const std::vector<uint32_t>& run_)
        : c(c_), run(run_),
          blob(hb_blob_create((const char*)font.data(), (unsigned)font.size(), HB_MEMORY_MODE_READONLY, nullptr, nullptr)),
          face(hb_face_create(blob, 0)), hb_font(hb_font_create(face))
    {
    }
    ~peer_side()
    {
        hb_buffer_destroy(buffer);
        hb_font_destroy(hb_font);
        hb_face_destroy(face);
        hb_blob_destroy(blob);
    }

    void shape()
    {
        hb_buffer_clear_contents(buffer);
        hb_buffer_add_codepoints(buffer, run.data(), (int)run.size(), 0, (int)run.size());
        hb_buffer_set_direction(buffer, c.right_to_left ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
        hb_buffer_set_script(buffer, c.script);
        hb_shape(hb_font, buffer, nullptr, 0);
    }

    std::vector<placed> result() const
    {
        unsigned n;
        const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &n);
        const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, nullptr);
        std::vector<placed> out;
        for (unsigned i = 0; i < n; i++)
            out.push_back({info[i].codepoint, pos[i].x_advance, pos[i].y_advance, pos[i].x_offset, pos[i].y_offset});
        return out;
    }
};

// Both sides of one case, ready to shape.
struct shaping_pair {
    const shaping_case& c;
    std::vector<uint8_t> font;
    std::vector<uint32_t> run;
    ours_side ours;
    peer_side peer;

    explicit shaping_pair(const shaping_case& c_)
        : c(c_), font(shaping_font(c.font)), run(shaping_run(c.words(WORDS))), ours(c, font, run), peer(c, font, run)
    {
    }
};

bool case_agrees(const shaping_case& c)
{
    shaping_pair pair(c);
    pair.ours.shape();
    pair.peer.shape();
    std::vector<placed> o = pair.ours.result(), p = pair.peer.result();
    if (pair.ours.count > 0 && o == p) return true;
    size_t i = 0;
    while (i < o.size() && i < p.size() && o[i] == p[i]) i++;
    fprintf(stderr, "%s: the sides disagree: ours %zu glyphs (shaping gave %d), HarfBuzz %zu; first difference at glyph %zu",
            c.font, o.size(), pair.ours.count, p.size(), i);
    if (i < o.size() && i < p.size()) {
        fprintf(stderr, ": ours glyph %u advance %d,%d offset %d,%d, HarfBuzz glyph %u advance %d,%d offset %d,%d",
                o[i].glyph, o[i].x_advance, o[i].y_advance, o[i].x_offset, o[i].y_offset, p[i].glyph, p[i].x_advance,
                p[i].y_advance, p[i].x_offset, p[i].y_offset);
    }
    fputc('\n', stderr);
    return false;
}

bool sides_agree()
{
    bool agree = true;
    for (const shaping_case& c : CASES) agree = case_agrees(c) && agree;
    return agree;
}

// The figure: HarfBuzz's time over ours, run by run.
void shaping_vs_harfbuzz(benchmark::State& state)
{
    shaping_pair pair(CASES[state.range(0)]);
    auto ours_turn = [&] { pair.ours.shape(); };
    auto peer_turn = [&] { pair.peer.shape(); };
    ours_turn();  // both warm: arrays grown, the font's tables touched
    peer_turn();
    peer_pairs pairs;
    for (auto _ : state) pairs.run(ours_turn, peer_turn);
    pairs.report(state);
    state.counters["code_points"] = (double)pair.run.size();
    state.counters["glyphs"] = (double)pair.ours.count;
}
BENCHMARK(shaping_vs_harfbuzz)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    return peer_pairs_main(argc, argv, sides_agree);
}
