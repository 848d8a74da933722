// The generated table of combining marks (bitmap_font_marks_data.cpp, made by
// tools/make_mark_ranges.py); only the font module reads it, to name a mark a message quotes.
#pragma once

#include <cstdint>

enum { BITMAP_FONT_MARK_RANGES = 299 };

// First and last code point of each run of marks, ascending.
extern const uint32_t bitmap_font_mark_ranges[BITMAP_FONT_MARK_RANGES][2];
