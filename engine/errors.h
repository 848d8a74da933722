// The engine's result codes, their words, caller-buffer messages and the version text.
// Every engine module reports through these; what to show the user is left to the programs.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>

enum engine_error : int {
    ERR_OK = 0,
    ERR_INVALID = 1,
    ERR_RANGE = 2,
    ERR_NOMEM = 3,
    ERR_IO = 4,
    ERR_FORMAT = 5,
    ERR_NO_GLYPH = 6,
};

// Words for a result code; "unknown" for a value outside the table.
const char* engine_error_text(int code);

// The engine's version, shown by both programs.
const char* engine_version();

// Sets a caller's message buffer to "" (when both are given).
void engine_message_clear(char* msg, size_t msg_size);

// mingw's own printf, which the build selects, takes the C99 formats (%zu, %lld) that the
// attribute's default there, the Microsoft one, does not know.
#ifdef __MINGW32__
#define ENGINE_PRINTF gnu_printf
#else
#define ENGINE_PRINTF printf
#endif

// Writes one printf-style message into a caller's buffer. One longer than the buffer is cut as
// engine_quote cuts it, at a whole character and marked "…". Does nothing without a buffer or
// with size 0.
[[gnu::format(ENGINE_PRINTF, 3, 4)]] void engine_message(char* msg, size_t msg_size, const char* fmt, ...);

// engine_message with the arguments as a va_list.
[[gnu::format(ENGINE_PRINTF, 3, 0)]] void engine_vmessage(char* msg, size_t msg_size, const char* fmt, va_list args);

// The bytes of the well-formed UTF-8 character at text (1 to 4); 0 when it starts none (a stray
// continuation byte, a long form, a surrogate, a code point past U+10FFFF, a character cut short).
// Reads no further than a NUL.
// Inline, for the spreadsheet reader's pass over every character.
inline size_t engine_utf8_length(const char* text)
{
    const unsigned char* p = (const unsigned char*)text;
    if (*p < 0x80) return 1;
    if (*p < 0xC2 || *p > 0xF4) return 0;
    const size_t n = *p >= 0xF0 ? 4 : *p >= 0xE0 ? 3 : 2;
    // The second byte's range rules out long forms, surrogates and code points past U+10FFFF.
    const unsigned lo = *p == 0xE0 ? 0xA0 : *p == 0xF0 ? 0x90 : 0x80;
    const unsigned hi = *p == 0xED ? 0x9F : *p == 0xF4 ? 0x8F : 0xBF;
    if (p[1] < lo || p[1] > hi) return 0;
    for (size_t i = 2; i < n; i++)
        if ((p[i] & 0xC0) != 0x80) return 0;
    return n;
}

// The code point of the well-formed UTF-8 character of n bytes (engine_utf8_length's) at text.
uint32_t engine_utf8_code(const char* text, size_t n);

// How many of the first `length` bytes of text make its longest start of at most `most` bytes
// that ends at a whole character; a byte that starts no character counts as one of its own, but
// for the start of one that the text's end cuts short (a buffer's end inside it).
size_t engine_utf8_fit(const char* text, size_t length, size_t most);

// What ends a text that was cut: "…".
#define ENGINE_CUT_MARK "\xE2\x80\xA6"

// The bytes of a person's text (a cell, a header) that a line quotes before it cuts it, and the
// size of a buffer that holds such a quote with its mark.
enum { ENGINE_QUOTE_BYTES = 40, ENGINE_QUOTE_SIZE = ENGINE_QUOTE_BYTES + sizeof ENGINE_CUT_MARK };

// The first `length` bytes of text as a line quotes them, into out: whole when they are at most
// `most` bytes, else the whole characters of their first `most` bytes and ENGINE_CUT_MARK. What
// does not fit out_size is cut the same way (unmarked in a buffer too small for the mark).
// Returns out; does nothing without a buffer or with size 0.
const char* engine_quote(char* out, size_t out_size, const char* text, size_t length, size_t most);

// Whether engine_message_escape shows the character at text escaped: a control character, a
// byte that starts no UTF-8 character, a mark or override of bidirectional text, which would
// reorder the terminal's line, or a line or paragraph separator, which would break it.
bool engine_message_escapes(const char* text);

// Copies a message for showing into out, with its control characters escaped ("\n", "\t",
// "\x1b", "\u009b", "\u202e", "\u2028") and bytes that are not UTF-8 as "\xNN", so that text from a
// spreadsheet keeps a message on its one line and cannot drive the user's terminal. A copy
// longer than out_size is cut at a whole character or escape and marked "…" (when out_size
// holds the mark); an escape takes at most 4 bytes a byte of text. Returns the bytes written;
// does nothing without a buffer or with size 0.
size_t engine_message_escape(char* out, size_t out_size, const char* text);
