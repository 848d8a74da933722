// The fonts and seeded words that the shaping benchmarks share: Debian's DejaVu Sans and Noto
// Naskh Arabic read whole, Latin words, and Arabic words with harakat and lam-alef, never two
// marks on one letter.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

inline constexpr const char* SHAPING_DEJAVU = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
inline constexpr const char* SHAPING_NASKH = "/usr/share/fonts/truetype/noto/NotoNaskhArabic-Regular.ttf";

inline uint32_t shaping_random(uint32_t* state)
{
    *state = *state * 1664525u + 1013904223u;
    return *state >> 8;
}

// A font file's bytes; a benchmark without its font cannot run at all.
inline std::vector<uint8_t> shaping_font(const char* path)
{
    std::vector<uint8_t> bytes;
    FILE* f = fopen(path, "rb");
    if (!f) {
        fprintf(stderr, "cannot open %s\n", path);
        exit(1);
    }
    int c;
    while ((c = fgetc(f)) != EOF) bytes.push_back((uint8_t)c);
    fclose(f);
    return bytes;
}

// Seeded words of 2 to 7 Arabic letters, some with a haraka, some with lam-alef.
inline std::vector<std::vector<uint32_t>> shaping_arabic_words(int count)
{
    uint32_t seed = 20261210;
    std::vector<std::vector<uint32_t>> words(count);
    for (std::vector<uint32_t>& word : words) {
        for (int n = 2 + (int)(shaping_random(&seed) % 6); n > 0; n--) {
            uint32_t r = shaping_random(&seed) % 100;
            if (r < 10) {
                word.insert(word.end(), {0x0644, 0x0627});
            } else {
                uint32_t letter = 0x0621 + shaping_random(&seed) % 36;  // U+0621 to U+063A, U+0641 to U+064A
                word.push_back(letter > 0x063A ? letter + 6 : letter);
            }
            if (r > 60) word.push_back(0x064B + shaping_random(&seed) % 8);
        }
    }
    return words;
}

// Seeded words of 1 to 10 lower-case letters, a fifth of them capitalised and a tenth followed
// by a comma or a full stop.
inline std::vector<std::vector<uint32_t>> shaping_latin_words(int count)
{
    uint32_t seed = 20260517;
    std::vector<std::vector<uint32_t>> words(count);
    for (std::vector<uint32_t>& word : words) {
        for (int n = 1 + (int)(shaping_random(&seed) % 10); n > 0; n--) word.push_back('a' + shaping_random(&seed) % 26);
        if (shaping_random(&seed) % 5 == 0) word[0] -= 'a' - 'A';
        uint32_t r = shaping_random(&seed) % 20;
        if (r < 2) word.push_back(r ? '.' : ',');
    }
    return words;
}

// The words as one run, a space between each two.
inline std::vector<uint32_t> shaping_run(const std::vector<std::vector<uint32_t>>& words)
{
    std::vector<uint32_t> run;
    for (const std::vector<uint32_t>& word : words) {
        if (!run.empty()) run.push_back(' ');
        run.insert(run.end(), word.begin(), word.end());
    }
    return run;
}
