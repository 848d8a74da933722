// Shaping Arabic with Noto Naskh Arabic, a word per call and as one run, and resolving and
// reordering mixed Hebrew, Arabic and Latin paragraphs.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "qel/bidi.h"
#include "qel/shaper.h"
#include "shaping_texts.h"

namespace {

// The script tag passed to every qel_shape_text call in this file.
constexpr uint32_t ARAB = 0x61726162;

// bytes is declared before shaper, so the font is read before the constructor hands its data to
// qel_shaper_init; a failed init aborts the whole run.
struct naskh {
    std::vector<uint8_t> bytes = shaping_font(SHAPING_NASKH);
    qel_shaper shaper = {};

    naskh()
    {
        if (!qel_shaper_init(&shaper, bytes.data(), bytes.size(), 0)) abort();
    }
};

void fill(std::vector<qel_shaped_glyph>* glyphs, const std::vector<uint32_t>& text)
{
    // Zeroes twice the code points plus 8 slots and passes that count as the capacity: a
    // 5-code-point word gets 18 slots.
    glyphs->assign(text.size() * 2 + 8, qel_shaped_glyph{});
    // Each slot of the text starts from its code point and its index; everything else stays zero.
    for (size_t i = 0; i < text.size(); i++) (*glyphs)[i] = {text[i], 0, (uint32_t)i, 0, 0, 0, 0, 0, 0};
}

void shape_words_one_per_call(benchmark::State& state)
{
    naskh font;
    std::vector<std::vector<uint32_t>> words = shaping_arabic_words(10000);
    std::vector<qel_shaped_glyph> glyphs;
    for (auto _ : state) {
        for (const std::vector<uint32_t>& word : words) {
            // Refilled before each call because qel_shape_text writes its glyphs back into the
            // same array.
            fill(&glyphs, word);
            // The glyph count goes unchecked here and is kept only so the call is not optimised
            // away.
            benchmark::DoNotOptimize(qel_shape_text(&font.shaper, glyphs.data(), (int)word.size(),
                                                    (int)glyphs.size(), ARAB, 1, 0));
        }
    }
}
BENCHMARK(shape_words_one_per_call)->Unit(benchmark::kMillisecond);

void shape_words_as_one_run(benchmark::State& state)
{
    naskh font;
    std::vector<uint32_t> run = shaping_run(shaping_arabic_words(10000));
    std::vector<qel_shaped_glyph> glyphs;
    for (auto _ : state) {
        fill(&glyphs, run);
        int n = qel_shape_text(&font.shaper, glyphs.data(), (int)run.size(), (int)glyphs.size(), ARAB, 1, 0);
        // A negative count is taken as a failed shaping, which ends the benchmark with an error.
        if (n < 0) state.SkipWithError("the run did not shape");
    }
    state.counters["code points"] = (double)run.size();
}
BENCHMARK(shape_words_as_one_run)->Unit(benchmark::kMillisecond);

// 1 MB of UTF-8: words of Hebrew, Arabic or Latin letters with digits, brackets and
// punctuation, in paragraphs of 1,000 characters.
std::vector<std::vector<qel_bidi_char>> mixed_paragraphs()
{
    // A fixed seed gives the same paragraphs on every run.
    uint32_t seed = 7;
    std::vector<std::vector<qel_bidi_char>> paragraphs(1);
    size_t bytes = 0;
    while (bytes < (1u << 20)) {
        uint32_t kind = shaping_random(&seed) % 10;
        // Kinds 0–2 draw from 27 letters after U+05D0, 3–5 from 20 after U+0627, 6–8 from 'a' to
        // 'j', and 9 from the digits '0' to '9'.
        uint32_t first = kind < 3 ? 0x05D0 : kind < 6 ? 0x0627 : kind < 9 ? 'a' : '0';
        uint32_t span = kind < 3 ? 27 : kind < 6 ? 20 : 10;
        for (int n = 1 + (int)(shaping_random(&seed) % 8); n > 0; n--) {
            uint32_t cp = first + shaping_random(&seed) % span;
            paragraphs.back().push_back({cp, 0, 0, 0, 0});
            // Each letter below U+0080 counts one UTF-8 byte; the Hebrew and Arabic ones count
            // two.
            bytes += cp < 0x80 ? 1 : 2;
        }
        static const uint32_t between[] = {' ', ' ', ' ', ' ', ',', '(', ')', '.', '-', ' '};
        paragraphs.back().push_back({between[shaping_random(&seed) % 10], 0, 0, 0, 0});
        bytes++;
        // Checked once per word, so a paragraph can pass 1,000 by up to 9 characters, and the last
        // paragraph is usually shorter.
        if (paragraphs.back().size() >= 1000) paragraphs.emplace_back();
    }
    return paragraphs;
}

void resolve_and_reorder_mixed_text(benchmark::State& state)
{
    std::vector<std::vector<qel_bidi_char>> paragraphs = mixed_paragraphs();
    // 2,000 entries cover the longest paragraph, which holds at most 1,008 characters.
    std::vector<uint32_t> visual(2000);
    std::vector<uint8_t> levels(2000);
    for (auto _ : state) {
        for (std::vector<qel_bidi_char>& p : paragraphs) {
            int n = (int)p.size(), level = qel_bidi_resolve_levels(p.data(), n, -1);
            qel_bidi_reorder(p.data(), 0, n, level, visual.data(), levels.data());
            benchmark::DoNotOptimize(visual.data());
        }
    }
    state.counters["paragraphs"] = (double)paragraphs.size();
}
BENCHMARK(resolve_and_reorder_mixed_text)->Unit(benchmark::kMillisecond);

}  // namespace
