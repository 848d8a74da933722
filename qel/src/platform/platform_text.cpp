// Conversions are our own rather than the system's so that cutting and failure follow one rule
// everywhere, and so that they are tested natively.
#include "platform/platform_text.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "qel/text_units.h"

// Written in place of invalid input in both directions of conversion.
static const uint32_t REPLACEMENT = 0xFFFD;

bool qel_utf16_is_high(uint32_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool qel_utf16_is_low(uint32_t unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

uint32_t qel_utf16_join(uint32_t high, uint32_t low)
{
    // Example: D83D and DE00 give 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
    return 0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00);
}

static bool is_surrogate(uint32_t c)
{
    return qel_utf16_is_high(c) || qel_utf16_is_low(c);
}

int32_t qel_utf16_from_utf8(const char* text, uint16_t* out, int32_t capacity, bool* complete)
{
    // Null reads as empty, which leaves a lone NUL in out and returns 0.
    const uint8_t* p = (const uint8_t*)(text ? text : "");
    int32_t left = (int32_t)strlen((const char*)p);
    int32_t used = 0;
    bool fits = true;
    while (left > 0) {
        uint32_t c;
        // left is passed so that decoding stays within the string; step is how far the bytes
        // advance.
        int32_t step = qel_utf8_decode(p, left, &c);
        // A decoded 0 can only be an overlong form; as a unit it would end the text early.
        if (c == 0 || is_surrogate(c) || c > 0x10FFFF) c = REPLACEMENT;
        int32_t units = c >= 0x10000 ? 2 : 1;
        // capacity - 1 keeps room for the NUL, and testing the whole character before writing
        // keeps a pair from being split. With capacity 3 and "a" then U+1F600, 'a' takes one unit,
        // the pair would need 1 + 2 > 2, so the result is "a" with *complete false.
        if (used + units > capacity - 1) {
            fits = false;
            break;
        }
        if (units == 2) {
            // Example: U+1F600 less 0x10000 is 0xF600; its top ten bits, 0x3D, give D83D and its
            // low ten, 0x200, give DE00.
            out[used++] = (uint16_t)(0xD800 + ((c - 0x10000) >> 10));
            out[used++] = (uint16_t)(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            out[used++] = (uint16_t)c;
        }
        p += step;
        left -= step;
    }
    out[used] = 0;
    if (complete) *complete = fits;
    return used;
}

int32_t qel_utf8_from_utf16(const uint16_t* text, int32_t length, char* out, int32_t capacity, bool* complete)
{
    int32_t used = 0;
    bool fits = true;
    // A negative length walks to a NUL; otherwise exactly length units are read, NULs included.
    for (int32_t i = 0; length < 0 ? text[i] != 0 : i < length; i++) {
        uint32_t c = text[i];
        // With a length, the bound test keeps the look-ahead at text[i + 1] inside the text, so a
        // high unit as the last unit becomes U+FFFD.
        bool pair = qel_utf16_is_high(c) && (length < 0 || i + 1 < length) && qel_utf16_is_low(text[i + 1]);
        if (pair) c = qel_utf16_join(c, text[i + 1]);
        else if (is_surrogate(c)) c = REPLACEMENT;
        uint8_t bytes[4];
        int32_t n = qel_utf8_encode(c, bytes);
        if (used + n > capacity - 1) {
            fits = false;
            break;
        }
        memcpy(out + used, bytes, (size_t)n);
        used += n;
        // Skips the low half already joined into c.
        i += pair ? 1 : 0;
    }
    out[used] = 0;
    if (complete) *complete = fits;
    return used;
}

char* qel_utf8_alloc_from_utf16(const uint16_t* text, size_t units)
{
    // Bounds units so that units * 3 + 1 still fits the int32_t capacity passed on.
    if (units >= INT32_MAX / 3) return nullptr;
    size_t bytes = units * 3 + 1;  // three bytes a unit at the most
    char* utf8 = (char*)malloc(bytes);
    // The completeness flag is not needed: a single unit encodes to three bytes at most and a pair
    // to four, so the buffer always holds the text.
    if (utf8) qel_utf8_from_utf16(text, (int32_t)units, utf8, (int32_t)bytes, nullptr);
    return utf8;
}

void qel_utf8_copy_cut(char* out, size_t capacity, const char* text)
{
    const char* src = text ? text : "";
    int32_t length = (int32_t)strlen(src);
    int32_t end = 0;
    while (end < length) {
        // Advances one whole character at a time and stops before the first whose end passes
        // capacity - 1, so a multi-byte character is never cut.
        int32_t next = qel_utf8_next(src, length, end);
        if ((size_t)next > capacity - 1) break;
        end = next;
    }
    memcpy(out, src, (size_t)end);
    out[end] = 0;
}

// "png;jpg" as "*.png;*.jpg"; an item that does not fit whole ends the list, empty items are
// skipped.
static void build_patterns(const char* extensions, char* out, size_t capacity)
{
    size_t used = 0;
    out[0] = 0;
    // Example: ";png;;jpg" gives "*.png;*.jpg", since empty items add nothing.
    for (const char* item = extensions; *item;) {
        size_t length = strcspn(item, ";");
        if (length) {
            size_t separator = used ? 1 : 0;
            // Room is needed for the separator, "*.", the item and the NUL. With capacity 8, "png"
            // takes 6 bytes, but "jpg" would then need 5 + 1 + 2 + 3 + 1 = 12, so the list ends at
            // "*.png".
            if (used + separator + 2 + length + 1 > capacity) break;
            if (separator) out[used++] = ';';
            memcpy(out + used, "*.", 2);
            memcpy(out + used + 2, item, length);
            used += 2 + length;
            out[used] = 0;
        }
        item += length;
        if (*item == ';') item++;
    }
}

// Appends both strings with their NULs, keeping room for the list's final NUL; on failure the
// buffer is as before.
static bool append_pair(uint16_t* out, int32_t capacity, int32_t* used, const char* first, const char* second)
{
    int32_t at = *used;
    for (const char* text : {first, second}) {
        // Each string needs at least its own NUL ahead of the list's final one.
        if (at >= capacity - 1) return false;
        bool fits;
        // The + 1 steps past the NUL that the conversion wrote.
        at += qel_utf16_from_utf8(text, out + at, capacity - 1 - at, &fits) + 1;
        if (!fits || at > capacity - 1) return false;
    }
    *used = at;
    return true;
}

int32_t qel_file_filter_build(const char* name, const char* extensions, uint16_t* out, int32_t capacity)
{
    if (capacity < 1) return 0;
    // Patterns past these 400 bytes are dropped whole by build_patterns.
    char patterns[400];
    build_patterns(extensions ? extensions : "", patterns, sizeof patterns);
    // "All files" comes first in importance: the own pair goes in only when both fit.
    int32_t used = 0;
    // No patterns at all (null, empty or separators only) skip the own pair and go straight to
    // "All files".
    bool both = patterns[0] && append_pair(out, capacity, &used, name ? name : "Files", patterns) &&
                append_pair(out, capacity, &used, "All files", "*.*");
    // A failed first attempt may have written part of the list, so writing starts again at 0.
    if (!both) {
        used = 0;
        // If this fails too, used stays 0 and the list is the final NUL alone; capacity of at
        // least 1 was checked above.
        append_pair(out, capacity, &used, "All files", "*.*");
    }
    out[used++] = 0;
    return used;
}

int32_t qel_file_default_extension(const char* extension, uint16_t* out, int32_t capacity)
{
    if (extension && extension[0] == '.') extension++;
    bool fits;
    // Null or empty text converts to 0 units with fits true, which the caller reads as no default.
    const int32_t n = qel_utf16_from_utf8(extension, out, capacity, &fits);
    if (fits) return n;
    out[0] = 0;
    return 0;
}

void qel_text_unix_line_ends(char* text)
{
    // Writing never gets ahead of reading, because each CR LF shrinks to one byte, so the work is
    // done in place.
    char* to = text;
    for (const char* from = text; *from; from++) {
        if (*from == '\r') {
            *to++ = '\n';
            // The LF of a CR LF goes with it: "a\r\nb\rc" becomes "a\nb\nc".
            if (from[1] == '\n') from++;
        } else {
            *to++ = *from;
        }
    }
    *to = 0;
}
