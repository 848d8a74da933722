// Delimited-text parsing into csv_table, file reading under the size limits, and lookups.
// A quick survey of the text sizes the table (and refuses what is not text or too large); then
// the text is parsed in place in one pass: a field's text stays where it was read and is
// terminated over the byte that ended it, and only a quoted field with a doubled quote is
// moved up over the quotes it drops. A table is thus its text's block plus one pointer a cell.
#include "csv.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "bitmap_font.h"
#include "files/file_io.h"
#include "words.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// What cells that the text does not supply point to.
char csv_no_text[1] = "";

// How a field ended.
enum csv_ending : uint8_t {
    CSV_NEXT_FIELD,  // a delimiter: the record goes on
    CSV_RECORD_END,  // a line end
    CSV_TEXT_END,    // the end of the text
};

struct csv_reader {
    char* p;    // the next byte to read
    char* end;  // the end of the text; the block holds a NUL there, which stops every scan
    char delimiter;
    // The bytes that end a plain field (delimiter, CR, LF, the end) among the 64 from `seen`, as
    // bits, lowest first, less those before `p`: a short field costs a bit rather than a pass
    // over bytes, and the next field's end does not wait on this one's.
    char* seen;
    uint64_t stops;
    // The quotes among the 64 bytes from `quotes_seen`, and the end when it lies among them.
    char* quotes_seen;
    uint64_t quotes;
    // The opening quote of a quoted field that runs to the end of the text; NULL while none does.
    char* unclosed;
};

// The bytes equal to any of a, b and c among the 64 from `at`, or among those before `end`
// when fewer are left, as bits, lowest first.
[[gnu::always_inline]] inline uint64_t csv_any_bits(const char* at, const char* end, char a, char b, char c)
{
    uint64_t bits = 0;
    if (end - at < 64) {
        for (int i = 0; i < end - at; i++) bits |= (uint64_t)(at[i] == a || at[i] == b || at[i] == c) << i;
        return bits;
    }
#if defined(__SSE2__)
    const __m128i wa = _mm_set1_epi8(a), wb = _mm_set1_epi8(b), wc = _mm_set1_epi8(c);
    for (int i = 0; i < 4; i++) {
        const __m128i v = _mm_loadu_si128((const __m128i*)(at + 16 * i));
        const __m128i hits = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, wa), _mm_cmpeq_epi8(v, wb)), _mm_cmpeq_epi8(v, wc));
        bits |= (uint64_t)(uint32_t)_mm_movemask_epi8(hits) << (16 * i);
    }
#else
    for (int i = 0; i < 64; i++) bits |= (uint64_t)(at[i] == a || at[i] == b || at[i] == c) << i;
#endif
    return bits;
}

[[gnu::always_inline]] inline uint64_t csv_equal_bits(const char* at, const char* end, char c)
{
    return csv_any_bits(at, end, c, c, c);
}

// Whether any of a, b and c is among the 64 bytes from `at` (or those before `end`).
[[gnu::always_inline]] inline bool csv_holds_any(const char* at, const char* end, char a, char b, char c)
{
#if defined(__SSE2__)
    if (end - at >= 64) {
        const __m128i wa = _mm_set1_epi8(a), wb = _mm_set1_epi8(b), wc = _mm_set1_epi8(c);
        __m128i hits = _mm_setzero_si128();
        for (int i = 0; i < 4; i++) {
            const __m128i v = _mm_loadu_si128((const __m128i*)(at + 16 * i));
            hits = _mm_or_si128(hits, _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, wa), _mm_cmpeq_epi8(v, wb)),
                                                   _mm_cmpeq_epi8(v, wc)));
        }
        return _mm_movemask_epi8(hits) != 0;
    }
#endif
    return csv_any_bits(at, end, a, b, c) != 0;
}

// Each bit set where an odd number of the bits at or below it are set in `quotes`: the bytes
// inside quotes, when the block starts outside.
uint64_t csv_inside_quotes(uint64_t quotes)
{
    for (int shift = 1; shift < 64; shift *= 2) quotes ^= quotes << shift;
    return quotes;
}

// The first line's most frequent candidate outside quotes (every quote toggles), 64 bytes at
// a time. The line ends at a CR too: a sheet of lone CRs would otherwise be counted whole.
char csv_detect_delimiter(const char* p, const char* end)
{
    static const char candidates[3] = {',', '\t', ';'};
    uint64_t counts[3] = {0, 0, 0}, carry = 0;
    for (const char* at = p; at < end; at += 64) {
        const uint64_t line_end = csv_any_bits(at, end, '\n', '\r', '\r');
        uint64_t line = end - at < 64 ? (1ull << (end - at)) - 1 : ~0ull;
        if (line_end) line = (line_end & -line_end) - 1;
        const uint64_t inside = csv_inside_quotes(csv_equal_bits(at, end, '"') & line) ^ carry;
        for (int i = 0; i < 3; i++)
            counts[i] += (uint64_t)__builtin_popcountll(csv_equal_bits(at, end, candidates[i]) & line & ~inside);
        if (line_end) break;
        carry = inside >> 63 ? ~0ull : 0;
    }
    int best = 0;
    for (int i = 1; i < 3; i++)
        if (counts[i] > counts[best]) best = i;
    return candidates[best];
}

void csv_reader_init(csv_reader* rd, char* text, char* end, char delimiter)
{
    rd->p = text;
    rd->end = end;
    rd->delimiter = delimiter;
    rd->seen = rd->quotes_seen = rd->unclosed = nullptr;
    rd->stops = rd->quotes = 0;
}

bool csv_is_blank(char c)
{
    return c == ' ' || c == '\t';
}

// Past the blanks from p on that are no part of a field: before the quote that opens it and after
// the one that closes it. A TAB that is the delimiter is none.
template <typename T>
T* csv_past_blanks(T* p, char delimiter)
{
    while (csv_is_blank(*p) && *p != delimiter) p++;
    return p;
}

// The quote that opens the field at p, after blanks or none; NULL for a plain field.
[[gnu::noinline]] char* csv_quote_past_blanks(const csv_reader* rd, char* p)
{
    char* quote = csv_past_blanks(p, rd->delimiter);
    return *quote == '"' && quote < rd->end ? quote : nullptr;
}

// As csv_quote_past_blanks, but most fields start with a byte above the quote's, which settles it
// without a call.
[[gnu::always_inline]] inline char* csv_opening_quote(const csv_reader* rd, char* p)
{
    if ((unsigned char)*p > '"') [[likely]] return nullptr;
    return csv_quote_past_blanks(rd, p);
}

bool csv_is_stop(const csv_reader* rd, char c)
{
    return c == rd->delimiter || c == '\r' || c == '\n' || c == '\0';
}

// The stop bytes among the 64 from `at`, the end among them when it lies there (the text holds
// no other NUL). Out of line and on values alone, so that the reader's state stays in
// registers.
[[gnu::noinline]] uint64_t csv_stop_bits(const char* at, const char* end, char delimiter)
{
    const uint64_t bits = csv_any_bits(at, end, delimiter, '\r', '\n');
    return end - at < 64 ? bits | 1ull << (end - at) : bits;
}

// The first byte at or after the reader's place q that ends a plain field; the end's NUL
// stops it at last.
[[gnu::always_inline]] inline char* csv_next_stop(csv_reader* rd, char* q)
{
    for (; !rd->stops; q += 64) {
        rd->seen = q;
        rd->stops = csv_stop_bits(q, rd->end, rd->delimiter);
    }
    return rd->seen + __builtin_ctzll(rd->stops);
}

// Moves the reader on to p, dropping the stops before it.
[[gnu::always_inline]] inline void csv_move_to(csv_reader* rd, char* p)
{
    const uintptr_t offset = (uintptr_t)p - (uintptr_t)rd->seen;
    rd->stops = offset < 64 ? rd->stops & ~0ull << offset : 0;
    rd->p = p;
}

// The first quote at or after q, or the end. The quotes among the 64 bytes last looked at
// are kept, so that a quoted field's short runs between doubled quotes cost a bit each.
char* csv_next_quote(csv_reader* rd, char* q)
{
    for (;;) {
        const uintptr_t offset = (uintptr_t)q - (uintptr_t)rd->quotes_seen;  // wraps when q lies before
        if (offset < 64) {
            const uint64_t ahead = rd->quotes >> offset;
            if (ahead) return q + __builtin_ctzll(ahead);
            q = rd->quotes_seen + 64;
        }
        rd->quotes_seen = q;
        rd->quotes = csv_equal_bits(q, rd->end, '"');
        if (rd->end - q < 64) rd->quotes |= 1ull << (rd->end - q);
    }
}

// Ends a field at q, its text kept up to w, with what q holds; the stop at q is passed.
template <bool keep>
[[gnu::always_inline]] inline void csv_end_field(csv_reader* rd, char* q, char* w, csv_ending* ending)
{
    // What ended the field is read before its terminator may take that byte's place.
    const char c = *q;
    if (keep) *w = '\0';
    if (c == rd->delimiter) {
        *ending = CSV_NEXT_FIELD;
        rd->p = q + 1;
    } else if (c == '\0') {
        *ending = CSV_TEXT_END;
        csv_move_to(rd, rd->end);
    } else {
        *ending = CSV_RECORD_END;
        rd->p = q + 1;
        // The LF of a CR LF is the next stop, unless it starts the next 64 bytes.
        if (c == '\r' && q[1] == '\n') {
            rd->p++;
            rd->stops &= rd->stops - 1;
        }
    }
}

// Reads a quoted field from its opening quote, and what ends it; returns its text and sets *kept
// to the end of the text as kept. As csv_field.
template <bool keep>
[[gnu::noinline]] char* csv_quoted_field(csv_reader* rd, char* quote, csv_ending* ending, char** kept)
{
    char* q = quote + 1;
    char* field = q;
    char* w = q;  // the end of the field's text as kept
    for (;;) {
        char* run = q;
        q = csv_next_quote(rd, q);
        if (keep && w != run) memmove(w, run, (size_t)(q - run));
        w += q - run;
        // Two quotes stand for one; the sentinel keeps the look past the last byte safe.
        if (*q != '"' || q[1] != '"') break;
        if (keep) *w = '"';
        w++;
        q += 2;
    }
    if (*q != '"') rd->unclosed = field - 1;
    if (*q == '"') {
        csv_move_to(rd, ++q);  // past the closing quote and the stops quoted before it
        char* s = csv_past_blanks(q, rd->delimiter);
        if (csv_is_stop(rd, *s)) {
            q = s;
        } else {
            // Bytes after the closing quote stay in the field, as spreadsheet programs read
            // them, rather than splitting the line into two rows.
            char* tail = q;
            q = csv_next_stop(rd, q);
            if (keep) memmove(w, tail, (size_t)(q - tail));
            w += q - tail;
        }
    }
    // Past the stops quoted before q, and the one at q.
    csv_move_to(rd, q);
    rd->stops &= rd->stops - 1;
    csv_end_field<keep>(rd, q, w, ending);
    *kept = w;
    return field;
}

// Reads one field and what ends it, and returns its text. With `keep` the text is terminated
// (and a quoted field's content moved up over its doubled quotes); without, nothing is
// written, for counting ahead. *empty tells whether the field holds no byte.
template <bool keep>
[[gnu::always_inline]] inline char* csv_field(csv_reader* rd, csv_ending* ending, bool* empty)
{
    char* q = rd->p;
    if (char* quote = csv_opening_quote(rd, q)) {
        char* w = nullptr;
        char* field = csv_quoted_field<keep>(rd, quote, ending, &w);
        *empty = w == field;
        return field;
    }
    // A plain field's end is the stop ahead, which it passes on the bits alone.
    char* stop = csv_next_stop(rd, q);
    rd->stops &= rd->stops - 1;
    csv_end_field<keep>(rd, stop, stop, ending);
    *empty = stop == q;
    return q;
}

bool csv_starts_with(const char* text, size_t length, const char* start, size_t n)
{
    return length >= n && memcmp(text, start, n) == 0;
}

bool csv_is_utf16(const char* text, size_t length)
{
    return csv_starts_with(text, length, "\xFF\xFE", 2) || csv_starts_with(text, length, "\xFE\xFF", 2);
}

// A workbook saved by a spreadsheet program (a zip archive, or the older compound file) that was
// given a text file's name.
bool csv_is_workbook(const char* text, size_t length)
{
    return csv_starts_with(text, length, "PK\x03\x04", 4) ||
           csv_starts_with(text, length, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
}

// The bytes from `at` on with their high bit set, as csv_equal_bits gives equal ones.
uint64_t csv_high_bits(const char* at, const char* end)
{
    uint64_t bits = 0;
    if (end - at < 64) {
        for (int i = 0; i < end - at; i++) bits |= (uint64_t)((unsigned char)at[i] >> 7) << i;
        return bits;
    }
#if defined(__SSE2__)
    for (int i = 0; i < 4; i++)
        bits |= (uint64_t)(uint32_t)_mm_movemask_epi8(_mm_loadu_si128((const __m128i*)(at + 16 * i))) << (16 * i);
#else
    for (int i = 0; i < 64; i++) bits |= (uint64_t)((unsigned char)at[i] >> 7) << i;
#endif
    return bits;
}

// The first byte from p on that starts no well-formed UTF-8 character, or the end. Runs of
// ASCII are passed 16 bytes at a time; the text ends in a NUL, at which every look stops.
const char* csv_first_not_utf8(const char* p, const char* end)
{
    while (p < end) {
        if ((unsigned char)*p < 0x80) {
#if defined(__SSE2__)
            while (end - p >= 16 && !_mm_movemask_epi8(_mm_loadu_si128((const __m128i*)p))) p += 16;
#endif
            while (p < end && (unsigned char)*p < 0x80) p++;
            continue;
        }
        const size_t n = engine_utf8_length(p);
        if (n == 0 || n > (size_t)(end - p)) return p;
        p += n;
    }
    return end;
}

// The line (from 1) that holds the byte at `at`.
long long csv_line_of(const char* p, const char* at)
{
    long long line = 1;
    for (; p < at; p++)
        if (*p == '\n' || (*p == '\r' && p[1] != '\n')) line++;
    return line;
}

bool csv_is_line_end(char c)
{
    return c == '\n' || c == '\r';
}

// Bits set in x.
int csv_bit_count(uint64_t x)
{
    x -= x >> 1 & 0x5555555555555555ull;
    x = (x & 0x3333333333333333ull) + (x >> 2 & 0x3333333333333333ull);
    x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Full;
    return (int)(x * 0x0101010101010101ull >> 56);
}

// Line ends among the bits of CRs and LFs, a CR LF counted once; cr_before holds whether the
// byte before them was a CR.
int csv_line_end_count(uint64_t cr, uint64_t lf, uint64_t cr_before)
{
    const uint64_t pairs = lf & (cr << 1 | cr_before);
    return csv_bit_count(cr | lf) - (pairs ? csv_bit_count(pairs) : 0);
}

// What a look over the whole text finds, 64 bytes at a time.
struct csv_survey {
    const char* first_end;    // the first line end (CR or LF), or the end
    const char* first_quote;  // the first quote, or the end
    int64_t delimiters;       // before first_end
    int64_t line_ends;        // a CR LF counted once
    // The line ends outside quotes, as every quote toggles, and whether the text ends inside
    // them: the reader's own when every quote stands where the reader takes it for one
    // (`plain_quotes`): opening a field, doubled inside one, or closing one before a
    // delimiter, a line end or the end.
    int64_t open_line_ends;
    bool ends_inside;
    bool plain_quotes;
    bool nul;                // a NUL byte
    const char* first_high;  // the first 64 bytes holding a byte above 0x7F, or the end
};

// Where the quotes of 64 bytes from `at` leave the reader, carried from one 64 to the next.
struct csv_quote_walk {
    uint64_t inside;      // all set when the bytes before lie inside quotes
    uint64_t start;       // 1 when the next byte starts a field
    uint64_t closer;      // 1 when the byte before closes a quoted field
    uint64_t open_cr;     // 1 when the byte before is a CR outside quotes
};

// Follows the quotes among 64 bytes; the line ends outside them are counted into the survey.
void csv_walk_quotes(csv_survey* s, csv_quote_walk* w, const char* at, const char* end, char delimiter,
                     uint64_t quotes, uint64_t cr, uint64_t lf)
{
    const uint64_t inside = csv_inside_quotes(quotes) ^ w->inside;
    const uint64_t stops = (cr | lf | csv_equal_bits(at, end, delimiter)) & ~inside;
    const uint64_t openers = quotes & inside, closers = quotes & ~inside;
    // What may follow a closing quote: a stop, a doubling quote or the end.
    uint64_t follows = stops | quotes;
    if (end - at < 64) follows |= 1ull << (end - at);
    const uint64_t stray = (openers & ~(stops << 1 | w->start | closers << 1 | w->closer)) |
                           (closers & ~(follows >> 1) & ~(1ull << 63)) | (w->closer & ~follows & 1);
    s->plain_quotes = s->plain_quotes && !stray;
    s->open_line_ends += csv_line_end_count(cr & ~inside, lf & ~inside, w->open_cr);
    w->inside = inside >> 63 ? ~0ull : 0;
    w->start = stops >> 63;
    w->closer = closers >> 63;
    w->open_cr = (cr & ~inside) >> 63;
}

// Copies n bytes (at most 64) from `from` to `to`.
[[gnu::always_inline]] inline void csv_copy_64(char* to, const char* from, ptrdiff_t n)
{
#if defined(__SSE2__)
    if (n == 64) {
        for (int i = 0; i < 4; i++)
            _mm_storeu_si128((__m128i*)(to + 16 * i), _mm_loadu_si128((const __m128i*)(from + 16 * i)));
        return;
    }
#endif
    memcpy(to, from, (size_t)n);
}

#if defined(__SSE2__)
// LFs counted a byte lane each over blocks of 64 bytes that need no other look; a lane takes at
// most four a block, so the lanes are summed every 63 blocks.
struct csv_lf_lanes {
    __m128i counts = _mm_setzero_si128();
    int blocks = 0;

    void flush(csv_survey* s)
    {
        const __m128i sums = _mm_sad_epu8(counts, _mm_setzero_si128());
        const int64_t lfs = _mm_cvtsi128_si64(sums) + _mm_cvtsi128_si64(_mm_unpackhi_epi64(sums, sums));
        s->line_ends += lfs;
        s->open_line_ends += lfs;
        counts = _mm_setzero_si128();
        blocks = 0;
    }
    // Counts the LFs of the 64 bytes from `at` when they hold no CR, quote or NUL, nor a byte
    // above 0x7F when `high` asks for them; false when they do.
    bool take(csv_survey* s, const char* at, __m128i high)
    {
        const __m128i cr = _mm_set1_epi8('\r'), quote = _mm_set1_epi8('"'), lf = _mm_set1_epi8('\n');
        __m128i rare = _mm_setzero_si128(), lfs = _mm_setzero_si128();
        for (int i = 0; i < 4; i++) {
            const __m128i v = _mm_loadu_si128((const __m128i*)(at + 16 * i));
            rare = _mm_or_si128(rare, _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, quote)),
                                                   _mm_or_si128(_mm_cmpeq_epi8(v, _mm_setzero_si128()),
                                                                _mm_and_si128(v, high))));
            lfs = _mm_add_epi8(lfs, _mm_cmpeq_epi8(v, lf));
        }
        if (_mm_movemask_epi8(rare)) return false;
        counts = _mm_sub_epi8(counts, lfs);
        if (++blocks == 63) flush(s);
        return true;
    }
};
#endif

// Surveys the text from p to end. When `from` is given, the bytes are still to be copied there
// from it, and are as they go: the text is read from memory once for both.
csv_survey csv_survey_text(char* p, const char* end, char delimiter, const char* from)
{
    csv_survey s = {end, end, 0, 0, 0, false, true, false, end};
    csv_quote_walk walk = {0, 1, 0, 0};
    bool walking = false;    // whether the quotes of the previous 64 bytes were followed
    uint64_t cr_before = 0;  // whether the last of the previous 64 bytes was a CR
#if defined(__SSE2__)
    csv_lf_lanes lanes;
    __m128i high = _mm_set1_epi8((char)0x80);
#endif
    for (char* at = p; at < end; at += 64) {
        if (from) csv_copy_64(at, from + (at - p), end - at < 64 ? end - at : 64);
#if defined(__SSE2__)
        // Past the first line and outside quotes, most 64 bytes need only their LFs counted.
        if (end - at >= 64 && s.first_end != end && !walking && !cr_before && lanes.take(&s, at, high)) continue;
#endif
        const uint64_t lf = csv_equal_bits(at, end, '\n');
        uint64_t cr = 0, quotes = 0;
        // CRs, quotes and NULs are rare in most texts: one look tells whether these 64 bytes
        // hold any.
        if (csv_holds_any(at, end, '\r', '"', '\0')) {
            cr = csv_equal_bits(at, end, '\r');
            quotes = csv_equal_bits(at, end, '"');
            s.nul = s.nul || csv_equal_bits(at, end, '\0');
        }
        if (s.first_high == end && csv_high_bits(at, end)) {
            s.first_high = at;
#if defined(__SSE2__)
            high = _mm_setzero_si128();
#endif
        }
        const uint64_t line_ends = lf | cr;
        const int count = csv_line_end_count(cr, lf, cr_before);
        s.line_ends += count;
        if (s.first_end == end) {
            const uint64_t before = line_ends ? (line_ends & -line_ends) - 1 : ~0ull;
            s.delimiters += csv_bit_count(csv_equal_bits(at, end, delimiter) & before);
            if (line_ends) s.first_end = at + __builtin_ctzll(line_ends);
        }
        if (s.first_quote == end && quotes) s.first_quote = at + __builtin_ctzll(quotes);
        if (quotes | walk.inside | walk.closer) {
            // After bytes without quotes the walk takes up from the byte before.
            if (!walking && at > p)
                walk = {0, at[-1] == delimiter || csv_is_line_end(at[-1]), 0, at[-1] == '\r'};
            csv_walk_quotes(&s, &walk, at, end, delimiter, quotes, cr, lf);
        } else {
            // Without quotes every line end is outside them.
            s.open_line_ends += count;
        }
        walking = quotes | walk.inside | walk.closer;
        cr_before = cr >> 63;
    }
#if defined(__SSE2__)
    lanes.flush(&s);
#endif
    s.ends_inside = walk.inside != 0;
    return s;
}

// The data rows of a text from p on whose line ends outside quotes are known, each ending a
// record; ends_inside tells whether the text ends inside quotes.
int64_t csv_rows_by_line_ends(const char* p, const char* end, int64_t line_ends, bool ends_inside)
{
    if (p == end) return 0;
    if (ends_inside || !csv_is_line_end(end[-1])) return line_ends + 1;
    // The last record ends in a line end; it is a blank line when nothing stands before that.
    const char* last = end - (end - p >= 2 && end[-2] == '\r' && end[-1] == '\n' ? 2 : 1);
    const bool blank = last == p || csv_is_line_end(last[-1]);
    return blank ? line_ends - 1 : line_ends;
}

// Reads the header into the table; its fields are counted first, so that a header past the
// limit costs nothing: from the survey when the header holds no quote, else by reading ahead.
engine_error csv_read_header(csv_reader* rd, const csv_survey* survey, csv_table* table, char* msg, size_t msg_size)
{
    csv_ending ending = CSV_NEXT_FIELD;
    bool empty = false;
    size_t columns = (size_t)survey->delimiters + 1;
    if (survey->first_quote < survey->first_end) {
        csv_reader ahead = *rd;
        for (columns = 0; ending == CSV_NEXT_FIELD; columns++) csv_field<false>(&ahead, &ending, &empty);
    }
    if (columns > (size_t)CSV_MAX_CELLS) {
        engine_message(msg, msg_size, "%zu columns are more than the %d cells a table may hold", columns,
                       (int)CSV_MAX_CELLS);
        return ERR_RANGE;
    }
    if (!(table->header = (char**)malloc(columns * sizeof(char*)))) return ERR_NOMEM;
    for (size_t c = 0; c < columns; c++) table->header[c] = csv_field<true>(rd, &ending, &empty);
    table->columns = (int32_t)columns;
    return ERR_OK;
}

// The rows longer than the header, as the reader notes them.
struct csv_long_list {
    csv_long_row* rows;
    int32_t count, capacity;
    const char* block;  // where the table's strings start
    bool failed;        // memory ran out
};

bool csv_is_digit(char c)
{
    return c >= '0' && c <= '9';
}

// The bytes of a digit group separator at p: a dot, a space, an apostrophe, a no-break space or
// a narrow no-break space; 0 for anything else.
size_t csv_group_separator(const char* p)
{
    if (*p == '.' || *p == ' ' || *p == '\'') return 1;
    if (p[0] == '\xC2' && p[1] == '\xA0') return 2;
    return p[0] == '\xE2' && p[1] == '\x80' && p[2] == '\xAF' ? 3 : 0;
}

// Whether a field reads as the whole part of a number: blanks, a sign, then digits, which
// separators may group in threes after a first group of one to three ("1 299", "12.345.678";
// "4.00" is a number with its decimals).
bool csv_is_whole_part(const char* p)
{
    while (csv_is_blank(*p)) p++;
    if (*p == '-' || *p == '+') p++;
    size_t group = 0;
    while (csv_is_digit(p[group])) group++;
    if (group == 0) return false;
    for (size_t n = 0; group <= 3 && (n = csv_group_separator(p + group)) != 0;) {
        p += group + n;
        for (group = 0; csv_is_digit(p[group]);) group++;
        if (group != 3) return false;
    }
    return !p[group];
}

// Whether a field reads as the decimals of a number: one to three digits, and perhaps a
// currency after them, which holds no digit.
bool csv_is_decimal_part(const char* p)
{
    size_t n = 0;
    while (csv_is_digit(p[n])) n++;
    if (n < 1 || n > 3) return false;
    for (p += n; *p; p++)
        if (csv_is_digit(*p)) return false;
    return true;
}

// Whether fields a and b, adjacent in the text, read as one number that a comma delimiter split
// at its decimal comma. Only plain fields lie next to each other, b right after a's terminator.
bool csv_is_split_number(char delimiter, const char* a, const char* b)
{
    return delimiter == ',' && csv_is_decimal_part(b) && csv_is_whole_part(a) && b == a + strlen(a) + 1;
}

// A row longer than the header: its cells, its first field past the header's when that is plain,
// and the first of them that hides a character and which cell that is (NULL, -1 for none).
struct csv_tail {
    int64_t cells;
    const char* plain;
    const char* unseen;
    int64_t unseen_cell;
};

void csv_note_long_row(csv_long_list* list, int64_t row, const csv_tail& tail)
{
    if (list->count == list->capacity) {
        const int32_t capacity = list->capacity ? 2 * list->capacity : 16;
        auto* grown = (csv_long_row*)realloc(list->rows, (size_t)capacity * sizeof(csv_long_row));
        if (!grown) {
            list->failed = true;
            return;
        }
        list->rows = grown;
        list->capacity = capacity;
    }
    const auto offset = [list](const char* field) { return field ? (int32_t)(field - list->block) : -1; };
    list->rows[list->count++] = {(int32_t)row, (int32_t)tail.cells, offset(tail.plain), offset(tail.unseen),
                                 (int32_t)tail.unseen_cell};
}

// Notes the field, cell `cell` of a long row, when it is the first past the header's to hide a
// character.
void csv_note_unseen(csv_tail* tail, const char* field, int64_t cell)
{
    char words[8];
    if (tail->unseen || !bitmap_font_unseen_words(field, words, sizeof words)) return;
    tail->unseen = field;
    tail->unseen_cell = cell;
}

// Reads the fields past the header's width of data row `row`, and notes the row when any of
// them is not blank; without `keep` they are only passed. Out of line, as most sheets have no
// such row.
template <bool keep>
[[gnu::noinline]] void csv_read_tail(csv_reader* rd, int64_t row, int32_t columns, csv_long_list* longs)
{
    csv_ending ending = CSV_NEXT_FIELD;
    bool empty = false;
    const bool quoted = csv_opening_quote(rd, rd->p) != nullptr;
    const char* first = csv_field<keep>(rd, &ending, &empty);
    int64_t fields = columns + 1, last = keep && !csv_text_is_blank(first) ? fields : columns;
    csv_tail tail = {0, quoted ? nullptr : first, nullptr, -1};
    if (keep) csv_note_unseen(&tail, first, columns);
    while (ending == CSV_NEXT_FIELD) {
        const char* field = csv_field<keep>(rd, &ending, &empty);
        if (keep) csv_note_unseen(&tail, field, fields);
        fields++;
        if (keep && !csv_text_is_blank(field)) last = fields;
    }
    tail.cells = last;
    if (keep && last > columns) csv_note_long_row(longs, row, tail);
}

// Reads data row `row`, storing its first `columns` fields into `cells` when given and padding a
// short one, and noting it in `longs` when it is longer than the header; true when it was blank
// (one empty field). Without `keep` nothing is written.
template <bool keep>
bool csv_read_record(csv_reader* rd, int64_t row, int32_t columns, char** cells, csv_long_list* longs)
{
    csv_ending ending = CSV_NEXT_FIELD;
    bool empty = false;
    char* field = csv_field<keep>(rd, &ending, &empty);
    const bool blank = empty && ending != CSV_NEXT_FIELD;
    if (cells) cells[0] = field;
    int32_t c = 1;
    for (; c < columns && ending == CSV_NEXT_FIELD; c++) {
        field = csv_field<keep>(rd, &ending, &empty);
        if (cells) cells[c] = field;
    }
    // Fields past the header's are dropped; missing ones are empty.
    if (ending == CSV_NEXT_FIELD) csv_read_tail<keep>(rd, row, columns, longs);
    for (; cells && c < columns; c++) cells[c] = csv_no_text;
    return blank;
}

// Reads the records from the reader's place to the end, into `cells` and `longs` when given
// (`keep` then set), with the reader's state in registers; the number of rows (a blank last line
// is none).
template <bool keep>
int64_t csv_read_records(csv_reader* rd, int32_t columns, char** cells, csv_long_list* longs)
{
    csv_reader r = *rd;
    int64_t rows = 0;
    bool blank = false;
    for (; r.p < r.end; rows++)
        blank = csv_read_record<keep>(&r, rows, columns, cells ? cells + rows * columns : nullptr, longs);
    *rd = r;
    return blank ? rows - 1 : rows;
}

// Parses the records after the header into the table's rows. Every row but the last ends in a
// line end, so the survey's count of them bounds the rows, and gives them exactly when the
// text holds no quote. A table that may pass the limit is counted before anything is written,
// so that it is refused without its cells; any other is read in one pass into cells for as
// many rows as the bound allows, and the pages of those that no row reaches are never touched
// and are handed back. Large pages back only the rows certain to be read, so that none holds
// more than the rows need.
engine_error csv_read_rows(csv_reader* rd, const csv_survey* survey, csv_table* table, char* msg, size_t msg_size)
{
    const int64_t width = table->columns, room = (int64_t)CSV_MAX_CELLS / width - 1;
    const bool exact = survey->first_quote == rd->end;
    // With plain quotes, the header ended at the first line end outside quotes, and every later
    // one ends a row; a last row of one empty quoted field is dropped as a blank one would be,
    // so there may be one row fewer.
    const int64_t open_line_ends = survey->open_line_ends - (survey->open_line_ends > 0);
    int64_t certain =
        survey->plain_quotes ? csv_rows_by_line_ends(rd->p, rd->end, open_line_ends, survey->ends_inside) : 0;
    if (!exact && certain > 0) certain--;
    int64_t rows = exact ? certain : survey->line_ends + 1;
    if (!exact && rows > room) {
        csv_reader ahead = *rd;
        rows = csv_read_records<false>(&ahead, table->columns, nullptr, nullptr);
    }
    if (rows > room) {
        engine_message(msg, msg_size,
                       "%lld rows of %d column%s with their header are more than the %d cells a table may hold",
                       (long long)rows, table->columns, table->columns == 1 ? "" : "s", (int)CSV_MAX_CELLS);
        return ERR_RANGE;
    }
    rows++;  // a blank last line is read into a row before it is dropped
    const size_t row_bytes = (size_t)width * sizeof(char*);
    if (rows > 0 && !(table->cells = (char**)file_block_alloc((size_t)rows * row_bytes, (size_t)certain * row_bytes)))
        return ERR_NOMEM;
    const int64_t reserved = rows;
    csv_long_list longs = {nullptr, 0, 0, table->strings, false};
    rows = csv_read_records<true>(rd, table->columns, table->cells, &longs);
    table->long_rows = longs.rows;
    table->long_row_count = longs.count;
    if (longs.failed) return ERR_NOMEM;
    if (rows == 0) {
        free(table->cells);
        table->cells = nullptr;
    } else if (rows < reserved) {
        char** fitted = (char**)realloc(table->cells, (size_t)(rows * width) * sizeof(char*));
        if (fitted) table->cells = fitted;
    }
    table->rows = (int32_t)rows;
    return ERR_OK;
}

// 5 with the cause for what is not UTF-8 text, and what to do about it; else 0.
engine_error csv_refuse_what_is_not_text(const char* block, size_t length, const csv_reader* rd,
                                         const csv_survey* survey, char* msg, size_t msg_size)
{
    const char* bad = nullptr;
    if (csv_is_utf16(block, length))
        engine_message(msg, msg_size, "UTF-16 text; save the spreadsheet as UTF-8 CSV");
    else if (csv_is_workbook(block, length))
        engine_message(msg, msg_size, "a workbook file, not CSV text; save the spreadsheet as CSV UTF-8");
    else if (survey->nul)
        engine_message(msg, msg_size, "holds NUL bytes, so it is not UTF-8 text");
    else if ((bad = csv_first_not_utf8(survey->first_high, rd->end)) != rd->end)
        engine_message(msg, msg_size, "not UTF-8 text (line %lld holds the byte 0x%02X); save the spreadsheet as CSV UTF-8",
                       csv_line_of(rd->p, bad), (unsigned)(unsigned char)*bad);
    else
        return ERR_OK;
    return ERR_FORMAT;
}

// 5 with the line where it opens for a quoted field that runs to the end of the text: every
// row after that quote would have run into its one cell. The text before the quote has been
// cut into fields in place, so the line is counted back from the end: the field, which runs
// there, keeps its line ends.
engine_error csv_refuse_unclosed_quote(const csv_reader* rd, const csv_survey* survey, char* msg, size_t msg_size)
{
    if (!rd->unclosed) return ERR_OK;
    const char* field = rd->unclosed + 1;
    const long long line = csv_line_of(field, field + strlen(field)) - 1;
    engine_message(msg, msg_size, "the quote that opens on line %lld is never closed, so the rows after it would "
                   "run into one cell; close it and save the sheet again", 1 + survey->line_ends - line);
    return ERR_FORMAT;
}

// The bytes of the byte-order marks the text starts with: a sheet saved again by a program that
// adds its mark before the one it read has two.
size_t csv_marks(const char* text, size_t length)
{
    size_t start = 0;
    while (csv_starts_with(text + start, length - start, "\xEF\xBB\xBF", 3)) start += 3;
    return start;
}

// Parses `length` bytes of a heap block of length + 1 bytes, which the table takes over on
// success; on failure it is freed and the table left zeroed. When `text` is given the block
// is still to be filled with its bytes, which the survey copies as it reads them.
engine_error csv_parse_block(csv_table* table, char* block, size_t length, const char* text, char* msg,
                             size_t msg_size)
{
    const char* bytes = text ? text : block;
    block[length] = '\0';
    const size_t start = csv_marks(bytes, length);
    if (text) memcpy(block, text, start);
    csv_reader rd;
    csv_reader_init(&rd, block + start, block + length, csv_detect_delimiter(bytes + start, bytes + length));
    const csv_survey survey = csv_survey_text(rd.p, rd.end, rd.delimiter, text ? text + start : nullptr);
    table->strings = block;
    table->delimiter = rd.delimiter;
    engine_error error = csv_refuse_what_is_not_text(block, length, &rd, &survey, msg, msg_size);
    if (!error) error = csv_read_header(&rd, &survey, table, msg, msg_size);
    if (!error) error = csv_read_rows(&rd, &survey, table, msg, msg_size);
    if (!error) error = csv_refuse_unclosed_quote(&rd, &survey, msg, msg_size);
    if (error) csv_table_clear(table);
    return error;
}

// Reads a whole open file of at most the size limit into *text, a heap block of *length + 1
// bytes, or explains why not, naming the file as `name` (its path marked).
engine_error csv_read_whole(FILE* f, const char* name, char** text, size_t* length, char* msg, size_t msg_size)
{
    int64_t size = file_size_from_end(f);
    if (size < 0) {
        engine_message(msg, msg_size, "unusable file size");
        return ERR_IO;
    }
    if (size > CSV_MAX_FILE_SIZE) {
        engine_message(msg, msg_size, "the file is %lld bytes, more than the %d (64 MiB) that can be read",
                       (long long)size, (int)CSV_MAX_FILE_SIZE);
        return ERR_IO;
    }
    if (fseek(f, 0, SEEK_SET) != 0) return ERR_IO;
    *text = (char*)file_block_alloc((size_t)size + 1, (size_t)size + 1);
    if (!*text) return ERR_NOMEM;
    *length = fread(*text, 1, (size_t)size, f);
    // One more read shows errors that a short or empty read hides.
    if (*length < (size_t)size || (fgetc(f) == EOF && ferror(f))) {
        engine_message(msg, msg_size, "cannot read %s", name);
        return ERR_IO;
    }
    return ERR_OK;
}

bool csv_is_separator(char c)
{
    return c == ',' || c == ';' || c == '\t';
}

// Whether a text holds no cell, whichever separator its first line would choose: nothing but
// line ends, separators (any of the three, mixed), blanks and quoted cells of blanks, however
// many lines (as a spreadsheet saves a sheet of formatted empty cells). A quote doubled inside
// a quoted cell, or a byte other than a space between its closing quote and the next separator,
// is text of the cell.
bool csv_holds_no_cell(const char* p, const char* end)
{
    while (p < end) {
        const char c = *p++;
        if (c == '"') {
            while (p < end && csv_is_blank(*p)) p++;
            if (p == end || *p++ != '"' || (p < end && *p == '"')) return false;
            while (p < end && *p == ' ') p++;
            if (p < end && !csv_is_separator(*p) && !csv_is_line_end(*p)) return false;
        } else if (!csv_is_separator(c) && !csv_is_line_end(c) && c != ' ') {
            return false;
        }
    }
    return true;
}

// Opens a regular file, or explains why not, naming it as `name` (its path marked).
engine_error csv_open(const char* path, const char* name, FILE** f, char* msg, size_t msg_size)
{
    switch (file_open_read(path, f)) {
    case FILE_READ_OPENED:
        return ERR_OK;
    case FILE_READ_FOLDER:
        engine_message(msg, msg_size, "%s is a folder, not a file", name);
        return ERR_IO;
    case FILE_READ_NOT_REGULAR:
        engine_message(msg, msg_size, "%s is a device or a pipe, not a file", name);
        return ERR_IO;
    case FILE_READ_IN_USE:
        engine_message(msg, msg_size, "%s is open in another program; close it there or save a copy", name);
        return ERR_IO;
    case FILE_READ_CANNOT_OPEN:
        break;
    }
    const int reason = errno;
    const char* why = reason == ENOENT ? ": no such file" : reason == EACCES ? ": permission denied" : "";
    engine_message(msg, msg_size, "cannot open %s%s", name, why);
    return ERR_IO;
}

}  // namespace

engine_error csv_parse(csv_table* table, const char* text, size_t length, char* msg, size_t msg_size)
{
    engine_message_clear(msg, msg_size);
    if (!table) return ERR_INVALID;
    memset(table, 0, sizeof *table);
    char* block = (char*)file_block_alloc(length + 1, length + 1);
    if (!block) return ERR_NOMEM;
    return csv_parse_block(table, block, length, length ? text : nullptr, msg, msg_size);
}

engine_error csv_parse_memory(csv_table* table, const char* text, size_t length, char* msg, size_t msg_size)
{
    engine_message_clear(msg, msg_size);
    if (!table || !text) return ERR_INVALID;
    return csv_parse(table, text, length, msg, msg_size);
}

engine_error csv_read_file(csv_table* table, const char* path, char* msg, size_t msg_size)
{
    engine_message_clear(msg, msg_size);
    if (!table || !path) return ERR_INVALID;
    memset(table, 0, sizeof *table);
    char name[WORDS_PATH_SIZE];
    words_mark(name, sizeof name, "the name", path, WORDS_PATH_BYTES);
    FILE* f = nullptr;
    engine_error result = csv_open(path, name, &f, msg, msg_size);
    if (result) return result;
    char* text = nullptr;
    size_t length = 0;
    result = csv_read_whole(f, name, &text, &length, msg, msg_size);
    fclose(f);
    if (result == ERR_OK && csv_holds_no_cell(text + csv_marks(text, length), text + length)) {
        engine_message(msg, msg_size, "the file is empty");
        result = ERR_FORMAT;
    }
    if (result == ERR_OK) {
        result = csv_parse_block(table, text, length, nullptr, msg, msg_size);
    } else {
        free(text);
    }
    if (result == ERR_NOMEM) engine_message(msg, msg_size, "not enough memory to read %s", name);
    return result;
}

engine_error csv_table_one_label(csv_table* table, const char* name, const char* price, const char* barcode)
{
    if (!table) return ERR_INVALID;
    memset(table, 0, sizeof *table);
    static const char* const names[3] = {"Name", "Price", "Barcode"};
    const char* values[3] = {name ? name : "", price ? price : "", barcode ? barcode : ""};
    // The six texts as one line of CSV would hold them, parsed in place like any table.
    size_t length = 0;
    for (int i = 0; i < 3; i++) length += strlen(names[i]) + strlen(values[i]) + 2;
    char* block = (char*)malloc(length + 1);
    table->header = (char**)malloc(3 * sizeof(char*));
    table->cells = (char**)malloc(3 * sizeof(char*));
    if (!block || !table->header || !table->cells) {
        free(block);
        csv_table_clear(table);
        return ERR_NOMEM;
    }
    char* p = block;
    for (int i = 0; i < 6; i++) {
        const char* text = i < 3 ? names[i] : values[i - 3];
        size_t n = strlen(text) + 1;
        memcpy(p, text, n);
        (i < 3 ? table->header[i] : table->cells[i - 3]) = p;
        p += n;
    }
    table->columns = 3;
    table->rows = 1;
    table->strings = block;
    table->delimiter = ',';
    table->typed = true;
    return ERR_OK;
}

void csv_table_clear(csv_table* table)
{
    if (!table) return;
    free(table->header);
    free(table->cells);
    free(table->strings);
    free(table->long_rows);
    memset(table, 0, sizeof *table);
}

void csv_table_free(csv_table* table)
{
    csv_table_clear(table);
}

const char* csv_cell(const csv_table* table, int32_t row, int32_t column)
{
    if (!table || !table->cells || row < 0 || column < 0 || row >= table->rows || column >= table->columns) return "";
    const char* cell = table->cells[(size_t)row * (size_t)table->columns + (size_t)column];
    return cell ? cell : "";
}

static char csv_lower(char c)
{
    return c >= 'A' && c <= 'Z' ? (char)(c + 32) : c;
}

// Whether a and b are equal ignoring ASCII case and the blanks around each.
static bool csv_equal_loosely(const char* a, const char* b)
{
    size_t na = 0, nb = 0;
    a = csv_text_trimmed(a, &na);
    b = csv_text_trimmed(b, &nb);
    if (na != nb) return false;
    for (size_t i = 0; i < na; i++)
        if (csv_lower(a[i]) != csv_lower(b[i])) return false;
    return true;
}

int32_t csv_find_column(const csv_table* table, const char* name)
{
    if (!table || !name || !table->header || table->columns < 1) return -1;
    for (int32_t c = 0; c < table->columns; c++)
        if (csv_equal_loosely(table->header[c], name)) return c;
    return -1;
}

bool csv_text_is_blank(const char* text)
{
    while (csv_is_blank(*text)) text++;
    return !*text;
}

const char* csv_text_trimmed(const char* text, size_t* length)
{
    while (csv_is_blank(*text)) text++;
    size_t n = strlen(text);
    while (n > 0 && csv_is_blank(text[n - 1])) n--;
    *length = n;
    return text;
}

bool csv_row_is_empty(const csv_table* table, int32_t row)
{
    if (!table || row < 0 || row >= table->rows) return false;
    for (int32_t c = 0; c < table->columns; c++)
        if (!csv_text_is_blank(csv_cell(table, row, c))) return false;
    return true;
}

// Field `index` of a long row, `before` being the one before it (NULL for the first): a cell of
// the row, or one past the header's from the first on for as long as each is plain, every one
// right after the terminator of the one before; NULL past those.
static const char* csv_long_row_field(const csv_table* table, const csv_long_row* r, int32_t index,
                                      const char* before)
{
    if (index < table->columns) return csv_cell(table, r->row, index);
    if (index >= r->cells || r->tail < 0) return nullptr;
    const char* field = index == table->columns ? table->strings + r->tail : before + strlen(before) + 1;
    return *csv_past_blanks(field, table->delimiter) == '"' ? nullptr : field;
}

// The first of two adjacent fields of a long row that read as one number split at its decimal
// comma (csv_is_split_number); NULL for none.
static const char* csv_split_pair(const csv_table* table, const csv_long_row* r)
{
    const char* before = csv_long_row_field(table, r, 0, nullptr);
    for (int32_t i = 1; const char* field = csv_long_row_field(table, r, i, before); i++) {
        if (csv_is_split_number(table->delimiter, before, field)) return before;
        before = field;
    }
    return nullptr;
}

// The first field past the header's that hides a character (a no-break space that made the row
// long shows nothing), marked for the line's end to name: "; cell 4 is a no-break space
// (U+00A0)"; "" for none.
static void csv_unseen_cell(const csv_table* table, const csv_long_row* r, char* out, size_t out_size)
{
    engine_message_clear(out, out_size);
    if (r->unseen < 0) return;
    char subject[32];
    engine_message(subject, sizeof subject, "cell %d", r->unseen_cell + 1);
    words_mark_unshown(out, out_size, subject, table->strings + r->unseen, WORDS_PATH_BYTES);
}

bool csv_explain_long_row(const csv_table* table, int32_t row, char* msg, size_t msg_size)
{
    engine_message_clear(msg, msg_size);
    if (!table || !table->long_rows) return false;
    const csv_long_row* end = table->long_rows + table->long_row_count;
    const csv_long_row* at = std::lower_bound((const csv_long_row*)table->long_rows, end, row,
                                              [](const csv_long_row& r, int32_t n) { return r.row < n; });
    if (at == end || at->row != row) return false;
    const char* delimiter = table->delimiter == ';' ? "semicolon" : table->delimiter == '\t' ? "TAB" : "comma";
    char example[WORDS_QUOTE_SIZE + 8] = "", unseen[WORDS_PATH_SIZE];
    if (const char* whole = csv_split_pair(table, at)) {
        const char* decimals = whole + strlen(whole) + 1;
        while (csv_is_blank(*whole)) whole++;
        char number[160], shown[WORDS_QUOTE_SIZE];
        engine_message(number, sizeof number, "%s%c%s", whole, table->delimiter, decimals);
        engine_message(example, sizeof example, ", as \"%s\"",
                       words_mark(shown, sizeof shown, "the number", number, ENGINE_QUOTE_BYTES));
    }
    csv_unseen_cell(table, at, unseen, sizeof unseen);
    engine_message(msg, msg_size, "it has %d cells where the header has %d; a cell holding a %s must be quoted%s%s",
                   at->cells, table->columns, delimiter, example, unseen);
    return true;
}
