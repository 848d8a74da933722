// The JSON parser: recursive descent over the caller's text into fixed node records, with the
// first error's message and byte position. Blanks and string contents are passed 16 bytes at a
// time where the text has them; only containers recurse, scalars are read where they stand.
#include "qel/json.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// The text being parsed and where the nodes go, as pointers the parse moves along.
struct json_reader {
    qel_json_parser* p;
    const char* text;
    const char* end;
};

bool blank(char c)
{
    return c == '\t' || c == '\n' || c == '\r' || c == ' ';
}

// The bytes a number runs over: digits, signs, the point and exponent marks.
constexpr struct number_bytes {
    bool in[256] = {};
    constexpr number_bytes()
    {
        for (const char* c = "0123456789+-.eE"; *c; c++) in[(unsigned char)*c] = true;
    }
} number_byte;

int32_t fail(const json_reader& r, const char* at, const char* message)
{
    qel_json_parser* p = r.p;
    p->position = (int32_t)(at - r.text);
    if (!p->error) {
        p->error = message;
        p->error_position = p->position;
    }
    return -1;
}

// The first byte at or after `at` that is not a blank, or the end. Indentation is a run of
// blanks before nearly every value of a text laid out for people.
[[gnu::always_inline]] inline const char* skip_blanks(const char* at, const char* end)
{
    if (at < end && (unsigned char)*at > ' ') return at;
    // The one space after a colon.
    if (end - at >= 2 && *at == ' ' && (unsigned char)at[1] > ' ') return at + 1;
#if defined(__SSE2__)
    const __m128i space = _mm_set1_epi8(' '), tab = _mm_set1_epi8('\t'), lf = _mm_set1_epi8('\n'),
                  cr = _mm_set1_epi8('\r');
    for (; end - at >= 16; at += 16) {
        const __m128i v = _mm_loadu_si128((const __m128i*)at);
        const __m128i blanks = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, space), _mm_cmpeq_epi8(v, tab)),
                                            _mm_or_si128(_mm_cmpeq_epi8(v, lf), _mm_cmpeq_epi8(v, cr)));
        const unsigned others = ~(unsigned)_mm_movemask_epi8(blanks) & 0xFFFF;
        if (others) return at + __builtin_ctz(others);
    }
#endif
    while (at < end && blank(*at)) at++;
    return at;
}

// The closing quote of a string whose content starts at `at`, or null with the error set. A
// backslash passes the byte after it, whatever that is.
const char* string_end(const json_reader& r, const char* at)
{
    const char* end = r.end;
#if defined(__SSE2__)
    const __m128i quote = _mm_set1_epi8('"'), backslash = _mm_set1_epi8('\\'), control = _mm_set1_epi8(31);
    while (end - at >= 16) {
        const __m128i v = _mm_loadu_si128((const __m128i*)at);
        const __m128i stops = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, quote), _mm_cmpeq_epi8(v, backslash)),
                                           _mm_cmpeq_epi8(_mm_min_epu8(v, control), v));
        const unsigned found = (unsigned)_mm_movemask_epi8(stops);
        if (!found) {
            at += 16;
            continue;
        }
        at += __builtin_ctz(found);
        if (*at != '\\') break;
        if (end - at < 2) return fail(r, end, "unterminated string"), nullptr;
        at += 2;
    }
#endif
    for (; at < end; at++) {
        const auto c = (unsigned char)*at;
        if (c == '"') return at;
        if (c < 32) return fail(r, at, "control character in string"), nullptr;
        if (c == '\\' && ++at == end) break;
    }
    return fail(r, end, "unterminated string"), nullptr;
}

int32_t parse_container(json_reader& r, const char*& at, int32_t index, bool object);

// One value at `at` (blanks first); containers are parsed whole. As qel_json_parse_value.
[[gnu::always_inline]] inline int32_t parse_value(json_reader& r, const char*& at, int32_t parent, int32_t depth,
                                                  int32_t key_start, int32_t key_length)
{
    qel_json_parser* p = r.p;
    const char* end = r.end;
    if (depth > QEL_JSON_MAX_DEPTH) return fail(r, at, "nested too deeply");
    if (at >= end) return fail(r, at, "unexpected end");
    at = skip_blanks(at, end);
    if (at >= end) return fail(r, at, "unexpected end");
    if (p->count >= p->capacity) return fail(r, at, "too large");
    const int32_t index = p->count++;
    qel_json_node* n = &p->nodes[index];
    *n = {QEL_JSON_NULL, key_start, key_length, 0, 0, parent, -1, -1, 0, depth};
    const char c = *at;
    if (c == '[' || c == '{') {
        n->kind = c == '[' ? QEL_JSON_ARRAY : QEL_JSON_OBJECT;
        return parse_container(r, at, index, c == '{');
    }
    n->value_start = (int32_t)(at - r.text);
    const char* after;
    if (c == '"') {
        const char* close = string_end(r, at + 1);
        if (!close) return -1;
        n->kind = QEL_JSON_STRING;
        after = close + 1;
    } else if ((c >= '0' && c <= '9') || c == '-') {
        after = at + 1;
        while (after < end && number_byte.in[(unsigned char)*after]) after++;
        n->kind = QEL_JSON_NUMBER;
    } else {
        const auto word = [&](const char* w, size_t length) {
            return (size_t)(end - at) >= length && memcmp(at, w, length) == 0;
        };
        if (word("true", 4) || word("null", 4)) after = at + 4;
        else if (word("false", 5)) after = at + 5;
        else return fail(r, at, "unexpected character");
        n->kind = c == 'n' ? QEL_JSON_NULL : QEL_JSON_BOOL;
    }
    n->value_length = (int32_t)(after - at);
    at = after;
    return index;
}

// The elements or members after the opener at `at`; the node is at index.
[[gnu::noinline]] int32_t parse_container(json_reader& r, const char*& at, int32_t index, bool object)
{
    const char closer = object ? '}' : ']';
    const char* expected = object ? "expected ',' or '}'" : "expected ',' or ']'";
    const char* end = r.end;
    at = skip_blanks(at + 1, end);
    if (at < end && *at == closer) {
        at++;
        return index;
    }
    const int32_t depth = r.p->nodes[index].depth;
    int32_t last = -1;
    while (true) {
        at = skip_blanks(at, end);
        int32_t key_start = 0, key_length = -1;
        if (object) {
            if (at >= end || *at != '"') return fail(r, at, "expected a string");
            const char* close = string_end(r, at + 1);
            if (!close) return -1;
            key_start = (int32_t)(at + 1 - r.text);
            key_length = (int32_t)(close - at - 1);
            at = skip_blanks(close + 1, end);
            if (at >= end || *at != ':') return fail(r, at, "expected ':'");
            at++;
        }
        const int32_t child = parse_value(r, at, index, depth + 1, key_start, key_length);
        if (child < 0) return -1;
        qel_json_node* nodes = r.p->nodes;
        if (last < 0) nodes[index].first_child = child;
        else nodes[last].next_sibling = child;
        last = child;
        nodes[index].child_count++;
        if (at >= end) return fail(r, at, expected);
        at = skip_blanks(at, end);
        if (at < end && *at == ',') {
            at++;
        } else if (at < end && *at == closer) {
            at++;
            return index;
        } else {
            return fail(r, at, expected);
        }
    }
}

json_reader reader_of(qel_json_parser* p)
{
    return {p, p->text, p->text + p->length};
}

}  // namespace

int32_t qel_json_parse_string(qel_json_parser* p, int32_t* start, int32_t* length)
{
    json_reader r = reader_of(p);
    const char* at = r.text + p->position;
    if (at >= r.end || *at != '"') {
        fail(r, at, "expected a string");
        return 0;
    }
    const char* close = string_end(r, at + 1);
    if (!close) return 0;
    *start = (int32_t)(at + 1 - r.text);
    *length = (int32_t)(close - at - 1);
    p->position = (int32_t)(close + 1 - r.text);
    return 1;
}

int32_t qel_json_parse_value(qel_json_parser* p, int32_t parent, int32_t depth, int32_t key_start,
                             int32_t key_length)
{
    json_reader r = reader_of(p);
    const char* at = r.text + p->position;
    const int32_t index = parse_value(r, at, parent, depth, key_start, key_length);
    if (index >= 0) p->position = (int32_t)(at - r.text);
    return index;
}

int32_t qel_json_parse(qel_json_parser* p, const char* text, size_t length, qel_json_node* nodes, int32_t capacity)
{
    *p = {text ? text : "", 0, 0, nodes, 0, capacity, nullptr, 0};
    json_reader r = reader_of(p);
    if (length > (size_t)INT32_MAX) {
        fail(r, r.text, "too large");
        return 0;
    }
    p->length = text ? (int32_t)length : 0;
    r = reader_of(p);
    const char* at = r.text;
    if (parse_value(r, at, -1, 0, 0, -1) < 0) return 0;
    at = skip_blanks(at, r.end);
    if (at < r.end) {
        fail(r, at, "unexpected text after the value");
        return 0;
    }
    p->position = (int32_t)(at - r.text);
    return 1;
}

void qel_json_line_column(const char* text, int32_t position, int32_t* line, int32_t* column)
{
    *line = 1;
    *column = 1;
    for (int32_t i = 0; i < position; i++) {
        if (text[i] == '\n') {
            (*line)++;
            *column = 1;
        } else {
            (*column)++;
        }
    }
}
