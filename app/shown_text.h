// What the window shows of a text: its toolkit's fonts draw a few hundred characters, and one that
// none of them has would draw as a blank. The window names such a character by its code instead,
// and a list of names counts those it cannot show. The words themselves are the other modules'.
#pragma once

#include <cstddef>
#include <cstdint>

#include "qel/context.h"

// Whether the window's text fonts draw every character of the text. True without a context:
// before the window, no character is known to be missing.
bool app_text_drawn(qel_context* ctx, const char* text);

// The text as the window shows it, in the frame's arena: its control characters and bytes that
// are not UTF-8 escaped as the engine's messages escape them, and every character the fonts lack
// named by its code, "U+20BA", a blank setting it apart from a letter, a digit or another code
// beside it; a character alone in quotes, "\"₺\"", is its code without them. The text itself
// without a context.
const char* app_shown_text(qel_context* ctx, const char* text);

// Each of count texts as app_shown_text shows it, in an array of the frame's arena.
const char* const* app_shown_texts(qel_context* ctx, const char* const* texts, int32_t count);

// Names as a sentence lists them, each in double quotes when asked, joined by ", " and the last
// by `last` (" or ", " and "), into out: those the fonts cannot show are left out and counted
// after the rest ("Price, MSRP or 7 more this window cannot show"; "2 names this window cannot
// show" when it shows none), and so are those past `room` bytes of names shown (0: no limit;
// "... and 4 more"). Returns how many names were looked at before the room ran out.
int32_t app_name_list(qel_context* ctx, const char* const* names, int32_t count, bool quoted, const char* last,
                      size_t room, char* out, size_t out_size);
