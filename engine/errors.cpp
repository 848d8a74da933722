// Result-code words, message buffers and the version text of the engine.
#include "errors.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

const char* engine_error_text(int code)
{
    static const char* const texts[] = {
        "ok", "invalid input", "out of range", "out of memory", "i/o error", "unrecognised file",
        "the built-in font has no glyph for this text",
    };
    if (code < 0 || code >= (int)(sizeof texts / sizeof texts[0])) return "unknown";
    return texts[code];
}

const char* engine_version()
{
    return "0.9.0-beta.3 (2026-11-10, b6c6179)";
}

void engine_message_clear(char* msg, size_t msg_size)
{
    if (msg && msg_size > 0) msg[0] = '\0';
}

uint32_t engine_utf8_code(const char* text, size_t n)
{
    const unsigned char* p = (const unsigned char*)text;
    uint32_t code = n == 1 ? p[0] : p[0] & (0x7F >> n);
    for (size_t i = 1; i < n; i++) code = code << 6 | (p[i] & 0x3F);
    return code;
}

namespace {

// Whether the `left` bytes at text, the last of a text, start a character that the text's end
// cuts short: a leading byte and too few of the bytes that follow it.
bool cut_short(const char* text, size_t left)
{
    const unsigned char c = (unsigned char)text[0];
    const size_t bytes = c < 0xC2 || c > 0xF4 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
    if (bytes <= left) return false;
    for (size_t i = 1; i < left; i++)
        if (((unsigned char)text[i] & 0xC0) != 0x80) return false;
    return true;
}

}  // namespace

size_t engine_utf8_fit(const char* text, size_t length, size_t most)
{
    const size_t end = length < most ? length : most;
    size_t n = 0;
    while (n < end) {
        size_t step = engine_utf8_length(text + n);
        if (step == 0 || step > length - n) {
            if (cut_short(text + n, length - n)) return n;
            step = 1;
        }
        if (step > end - n) return n;
        n += step;
    }
    return n;
}

namespace {

const size_t mark_bytes = sizeof ENGINE_CUT_MARK - 1;

// The bytes of a cut text that out_size holds with its mark, or without it where the mark
// does not fit: the room left for the text.
size_t room_before_mark(size_t out_size)
{
    return out_size > mark_bytes ? out_size - 1 - mark_bytes : out_size - 1;
}

// Ends a text cut at `used` bytes of out with the mark, where out_size holds it.
size_t mark_cut(char* out, size_t out_size, size_t used)
{
    if (out_size > mark_bytes) {
        memcpy(out + used, ENGINE_CUT_MARK, mark_bytes);
        used += mark_bytes;
    }
    out[used] = '\0';
    return used;
}

// Cuts text (length bytes) into out at a whole character, within `most` bytes and the room
// out_size leaves for the mark, and marks the cut. out may be text.
void cut_into(char* out, size_t out_size, const char* text, size_t length, size_t most)
{
    const size_t room = room_before_mark(out_size);
    const size_t n = engine_utf8_fit(text, length, room < most ? room : most);
    memmove(out, text, n);
    mark_cut(out, out_size, n);
}

}  // namespace

const char* engine_quote(char* out, size_t out_size, const char* text, size_t length, size_t most)
{
    if (!out || out_size == 0) return out;
    if (length > most || length >= out_size) {
        cut_into(out, out_size, text, length, most);
        return out;
    }
    memmove(out, text, length);
    out[length] = '\0';
    return out;
}

void engine_vmessage(char* msg, size_t msg_size, const char* fmt, va_list args)
{
    if (!msg || msg_size == 0) return;
    const int n = vsnprintf(msg, msg_size, fmt, args);
    // The text was cut where the buffer ends, perhaps inside a character.
    if (n >= 0 && (size_t)n >= msg_size) cut_into(msg, msg_size, msg, msg_size - 1, msg_size - 1);
}

void engine_message(char* msg, size_t msg_size, const char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    engine_vmessage(msg, msg_size, fmt, args);
    va_end(args);
}

namespace {

// Marks and overrides of bidirectional text (U+061C, U+200E and U+200F, U+202A to U+202E and
// U+2066 to U+2069), and the line and paragraph separators (U+2028, U+2029), which turn a line or
// break it.
bool turns_or_breaks(uint32_t code)
{
    return code == 0x061C || code == 0x200E || code == 0x200F || (code >= 0x2028 && code <= 0x202E) ||
           (code >= 0x2066 && code <= 0x2069);
}

// How the character of `length` bytes at p (0: a byte that is not UTF-8) is shown, into unit;
// the bytes of that.
size_t shown_as(const unsigned char* p, size_t length, char* unit, size_t unit_size)
{
    const unsigned c = *p;
    const char* named = c == '\n' ? "n" : c == '\r' ? "r" : c == '\t' ? "t" : nullptr;
    if (named) return (size_t)snprintf(unit, unit_size, "\\%s", named);
    if (length == 0 || c < 0x20 || c == 0x7F) return (size_t)snprintf(unit, unit_size, "\\x%02x", c);
    // U+0080 to U+009F, which terminals take as controls too, the bidirectional controls and the
    // separators.
    if (engine_message_escapes((const char*)p))
        return (size_t)snprintf(unit, unit_size, "\\u%04x", (unsigned)engine_utf8_code((const char*)p, length));
    memcpy(unit, p, length);
    return length;
}

}  // namespace

bool engine_message_escapes(const char* text)
{
    const unsigned char c = (unsigned char)*text;
    const size_t length = engine_utf8_length(text);
    if (length == 0 || c < 0x20 || c == 0x7F) return true;
    if (length == 1) return false;
    const uint32_t code = engine_utf8_code(text, length);
    return code < 0xA0 || turns_or_breaks(code);
}

size_t engine_message_escape(char* out, size_t out_size, const char* text)
{
    if (!out || out_size == 0) return 0;
    // A copy that does not fit keeps room for the mark.
    size_t whole = 0, used = 0;
    char unit[8];
    const unsigned char* start = (const unsigned char*)(text ? text : "");
    for (const unsigned char* p = start; *p;) {
        const size_t length = engine_utf8_length((const char*)p);
        whole += shown_as(p, length, unit, sizeof unit);
        p += length > 0 ? length : 1;
    }
    const size_t room = whole < out_size ? whole : room_before_mark(out_size);
    for (const unsigned char* p = start; *p;) {
        const size_t length = engine_utf8_length((const char*)p);
        const size_t n = shown_as(p, length, unit, sizeof unit);
        if (used + n > room) break;
        memcpy(out + used, unit, n);
        used += n;
        p += length > 0 ? length : 1;
    }
    if (whole < out_size) {
        out[used] = '\0';
        return used;
    }
    return mark_cut(out, out_size, used);
}
