// The peer's side of the button column benchmark: Dear ImGui in a shared library of its own,
// linked with Debian's static stb, so that its font code does not bind to the toolkit's copy of
// the same rasteriser (a different version, allocating through a context).
#pragma once

struct imgui_button_column;

// A context whose frame is one window of the given buttons in a column, as tall as the display.
imgui_button_column* imgui_button_column_create(const char* const* labels, int count, float display_height);
void imgui_button_column_destroy(imgui_button_column* column);

// One frame, built to the draw list and not rendered.
void imgui_button_column_frame(imgui_button_column* column);

// What the last frame drew: untextured quads (the buttons) and glyph quads.
void imgui_button_column_drawn(imgui_button_column* column, long* boxes, long* glyphs);
