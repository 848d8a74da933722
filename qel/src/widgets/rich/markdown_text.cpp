// Markdown text blocks: font sets, the joining of paragraph lines, the wrapping of styled spans
// into runs, the text node with its link items, and the drawing of runs, list markers and quote
// bars.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/core.h"
#include "core/draw_list.h"
#include "markdown_render.h"
#include "qel/anim.h"
#include "qel/arena.h"
#include "qel/color.h"
#include "qel/draw.h"
#include "qel/font.h"
#include "qel/id.h"
#include "qel/input.h"
#include "qel/state.h"
#include "qel/text.h"
#include "qel/text_units.h"
#include "qel/theme.h"
#include "qel/tooltip.h"
#include "qel/widget_feel.h"

// The widths of single bytes in one font and size, measured once a call for all its blocks, and
// the font's plain and kerning pairs.
struct qel_markdown_byte_widths {
    // Fields are matched exactly by widths_for; an entry serves every block of that font and size,
    // and the measured widths persist for as long as the entry does.
    int32_t font;
    float size;
    const uint8_t* plain;  // qel_font_plain_pairs; null when the handle names no font
    const float* kerning;  // qel_font_pair_kerning
    float width[256];      // 0: not measured yet
    // The next entry of the list rooted at the render's byte_widths; new entries are pushed at the
    // head.
    qel_markdown_byte_widths* next;
};

namespace {

// Mixed into the render id when hashing a link's number, so link ids are derived from that id
// rather than being the plain hash of the number.
const uint32_t LINK_SEED = 0x3d11a;

// State of one block's wrap: runs is an arena array grown by doubling, x is the pen on the current
// line, lines is the current line's index, and widest is the widest finished line before any
// alignment shift.
struct layout {
    qel_context* ctx;
    qel_markdown_render* r;
    const qel_markdown_inline_result* parsed;
    const qel_markdown_fonts* fonts;
    qel_markdown_run* runs;
    int32_t count, capacity, lines;
    int32_t line_first;  // the current line's first run
    float widest, x, W;
    // In end_line, 1 centres each line, 2 right-aligns it, and any other value leaves it at the
    // left.
    int32_t alignment;
    qel_markdown_byte_widths* widths[3];  // by style: regular, strong, code; null until needed
};

// The only bytes that split words; a series of them collapses into one pending blank in wrap.
bool blank_byte(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The first blank at or after i, or n; eight bytes a step while none of them is below "!", as
// every blank is, since a word may be long.
int32_t word_end(const char* t, int32_t i, int32_t n)
{
    // Subtracting '!' from each byte borrows into the high bit of any byte below it, and & ~w
    // discards bytes whose own high bit was set. For example, in "abcdefg " the space (0x20)
    // becomes 0xff, so the loop stops. The byte loop then finds the exact blank and steps over
    // control bytes that are below '!' but are not blanks.
    const uint64_t ones = 0x0101010101010101ull, highs = 0x8080808080808080ull;
    for (; i + 8 <= n; i += 8) {
        uint64_t w;
        memcpy(&w, t + i, 8);
        if ((w - ones * '!') & ~w & highs) break;
    }
    while (i < n && !blank_byte(t[i])) i++;
    return i;
}

// Code takes precedence over strong; emphasis and strike use the regular font.
int32_t font_of(const qel_markdown_fonts* f, uint8_t style)
{
    return (int32_t)(style & QEL_MD_CODE ? f->code : style & QEL_MD_STRONG ? f->strong : f->regular);
}

float size_of(const qel_markdown_fonts* f, uint8_t style)
{
    return style & QEL_MD_CODE ? f->code_size : f->size;
}

// Appends the piece at pen l.x. When the last run is on this line, comes from the same span and
// ends where this text begins, that run is extended instead, its width reaching from its x to the
// new end. A run therefore never crosses a line.
void place_run(layout& l, int32_t span, const char* text, int32_t length, float width)
{
    const qel_markdown_span& s = l.parsed->spans[span];
    if (l.count > l.line_first) {
        qel_markdown_run& last = l.runs[l.count - 1];
        if (last.span == span && last.text + last.length == text) {
            last.length += length;
            last.width = l.x + width - last.x;
            return;
        }
    }
    // The capacity is at least 1 (see qel_markdown_layout_text), so doubling always grows it; the
    // old array stays in the arena.
    if (l.count == l.capacity) {
        auto* grown = (qel_markdown_run*)qel_arena_alloc(l.ctx, sizeof(qel_markdown_run) * (size_t)l.capacity * 2);
        memcpy(grown, l.runs, sizeof(qel_markdown_run) * (size_t)l.count);
        l.runs = grown;
        l.capacity *= 2;
    }
    // Only the run that holds a code span's first byte is marked; drawing shifts that run's text
    // right by the code padding that its width already includes.
    bool starts = (s.style & QEL_MD_CODE) && text == s.text;
    l.runs[l.count++] = {text, length, l.x, width, l.lines, span, s.link, (uint8_t)(s.style & 15), starts};
}

void end_line(layout& l)
{
    float shift = l.alignment == 1 ? (l.W - l.x) / 2 : l.alignment == 2 ? l.W - l.x : 0;
    if (l.W > l.x && shift > 0)
        for (int32_t i = l.line_first; i < l.count; i++) l.runs[i].x += shift;
    if (l.x > l.widest) l.widest = l.x;
    l.lines++;
    l.line_first = l.count;
    l.x = 0;
}

// The byte range [from, to) of one span that belongs to a word, with its measured width.
struct word_part {
    int32_t span, from, to;
    float width;
};

// A linear search of the render's list; on a miss, a new entry is made with all widths unmeasured
// and the font's plain and kerning tables fetched once.
qel_markdown_byte_widths* widths_for(qel_markdown_render* r, int32_t font, float size)
{
    for (qel_markdown_byte_widths* w = r->byte_widths; w; w = w->next)
        if (w->font == font && w->size == size) return w;
    auto* w = (qel_markdown_byte_widths*)qel_arena_alloc(r->ctx, sizeof(qel_markdown_byte_widths));
    *w = {font, size, qel_font_plain_pairs(r->ctx, font), qel_font_pair_kerning(r->ctx, font), {}, r->byte_widths};
    return r->byte_widths = w;
}

// The byte widths of a style's font, looked up once per block.
qel_markdown_byte_widths* widths_of(layout& l, uint8_t style)
{
    // Slots use the same precedence as font_of, so the cached table always belongs to the font the
    // text is drawn in.
    qel_markdown_byte_widths*& w = l.widths[style & QEL_MD_CODE ? 2 : style & QEL_MD_STRONG ? 1 : 0];
    if (!w) w = widths_for(l.r, font_of(l.fonts, style), size_of(l.fonts, style));
    return w;
}

float byte_width(qel_context* ctx, qel_markdown_byte_widths* widths, uint8_t c)
{
    float& w = widths->width[c];
    // Zero marks an unmeasured byte, so a byte that really measures 0 wide is measured again on
    // each call.
    if (w == 0) w = qel_text_width(ctx, widths->font, widths->size, (const char*)&c, 1, 0);
    return w;
}

// A character of a span as qel_markdown_span_width measures it; a single ASCII byte through the
// span's byte widths.
float char_width(layout& l, const qel_markdown_span& s, qel_markdown_byte_widths* widths, int32_t at, int32_t next)
{
    uint8_t c = (uint8_t)s.text[at];
    // Multibyte characters and ranges longer than one byte are measured whole. Both paths add the
    // code padding at the span's first and last byte, so their results agree.
    if (next != at + 1 || c >= 0x80) return qel_markdown_span_width(l.ctx, l.fonts, &s, at, next);
    float width = byte_width(l.ctx, widths, c);
    if (s.style & QEL_MD_CODE) {
        if (at == 0) width += l.fonts->code_padding;
        if (next == s.length) width += l.fonts->code_padding;
    }
    return width;
}

// Ends the run of the characters placed from x position from to to, when there are any; the
// line goes on at to.
void end_run(layout& l, int32_t span, const char* text, int32_t length, float from, float to)
{
    if (length > 0) {
        // place_run takes the run's x and its merge test from l.x, so the pen is moved back to the
        // run's start first.
        l.x = from;
        place_run(l, span, text, length, to - from);
    }
    l.x = to;
}

// A part too wide for what is left of the line, broken at character boundaries; each character
// is measured once, a known ASCII byte straight from the table.
void break_part(layout& l, const word_part& part)
{
    const qel_markdown_span& s = l.parsed->spans[part.span];
    const uint8_t* t = (const uint8_t*)s.text;
    qel_markdown_byte_widths* widths = widths_of(l, s.style);
    const bool code = (s.style & QEL_MD_CODE) != 0;
    const float W = l.W;
    const int32_t to = part.to;
    int32_t start = part.from, at = part.from;
    float x = l.x, run_x = x;
    while (at < to) {
        int32_t next = at + 1;
        // The next byte is a UTF-8 continuation byte (10xxxxxx), so the character spans more than
        // one byte.
        bool continued = next < to && (t[next] & 0xC0) == 0x80;
        float w = widths->width[t[at]];
        // The table lookup is used only for an already measured single byte outside code; anything
        // else goes through char_width, which also adds code padding.
        if (!(w > 0) || continued || code) [[unlikely]] {
            if (continued) next = qel_utf8_next(s.text, to, at);
            w = char_width(l, s, widths, at, next);
        }
        // The line breaks before a character that would pass W, but never at a line's start, so
        // each line holds at least one character even when it is wider than W. With W 50, x 45 and
        // w 8, the character opens the next line.
        if (x + w > W && x > 0) [[unlikely]] {
            end_run(l, part.span, s.text + start, at - start, run_x, x);
            end_line(l);
            x = run_x = 0;
            start = at;
        }
        x += w;
        at = next;
    }
    end_run(l, part.span, s.text + start, at - start, run_x, x);
}

// Where the break walk of a part from a line's start ends its lines: before at[i], the line then
// x[i] wide; the last line last wide. Incomplete when the part takes more lines than are kept.
struct part_lines {
    // At most 64 breaks are noted; a longer walk sets complete to false.
    enum { KEPT = 64 };
    int32_t at[KEPT];
    float x[KEPT];
    int32_t count;
    float last;
    bool complete;
};

// A part of plain and kerning pairs (qel_font_pair_kerning) is not measured: its width is the sum
// of its characters' widths and kernings, which one walk adds while it notes where breaking it at
// W from a line's start, which does not kern, would end lines; so a part wider than the line is
// not walked again. False for a part of other characters or of code; widths are those of the
// span's font.
bool plain_walk(qel_context* ctx, qel_markdown_byte_widths* widths, const qel_markdown_span& s, int32_t from,
                int32_t to, float W, float* width, part_lines* lines)
{
    const uint8_t* plain = widths->plain;
    const uint8_t* t = (const uint8_t*)s.text;
    // A code span, a font without a plain-pair table, or a part that starts outside printable
    // ASCII is declined, and the caller measures the part instead.
    if ((s.style & QEL_MD_CODE) || !plain || t[from] < 32 || t[from] > 126) return false;
    float sum = 0, x = 0;
    uint32_t previous = t[from];
    lines->count = 0;
    lines->complete = true;
    for (int32_t at = from; at < to; at++) {
        uint32_t c = t[at];
        // A pair that is not in the 128 by 128 plain table needs a kerning value, from a 95 by 95
        // table of printable pairs scaled by the size. For "AV", the index is 33 * 95 + 54 = 3189.
        // A zero kerning, or any byte above 126, ends the walk with false.
        if (at > from && (c > 127 || !plain[previous * 128 + c])) {
            float k = c < 32 || c > 126 ? 0 : widths->kerning[(previous - 32) * 95 + (c - 32)];
            if (k == 0) return false;
            sum += k * widths->size;
        }
        float w = widths->width[c];
        if (!(w > 0)) w = byte_width(ctx, widths, (uint8_t)c);
        // Break points come from unkerned widths only, matching what break_part would do from x 0.
        if (x + w > W && x > 0) [[unlikely]] {
            // Once 64 breaks are noted, complete is false, so the caller falls back to break_part.
            if (lines->count < part_lines::KEPT) {
                lines->at[lines->count] = at;
                lines->x[lines->count++] = x;
            } else {
                lines->complete = false;
            }
            x = 0;
        }
        x += w;
        sum += w;
        previous = c;
    }
    lines->last = x;
    *width = std::max(0.0f, sum);  // as the measure, which never gives less than 0
    return true;
}

// A part plain_walk went through, broken where it noted, as break_part breaks it from a line's
// start.
void place_lines(layout& l, const word_part& part, const part_lines& lines)
{
    // Each noted break closes a run from x 0 to the width the line had reached; this is valid only
    // when the part starts on an empty line.
    const char* text = l.parsed->spans[part.span].text;
    int32_t start = part.from;
    for (int32_t i = 0; i < lines.count; i++) {
        end_run(l, part.span, text + start, lines.at[i] - start, 0, lines.x[i]);
        end_line(l);
        start = lines.at[i];
    }
    end_run(l, part.span, text + start, part.to - start, 0, lines.last);
}

void place_word(layout& l, const word_part* parts, int32_t count, float word)
{
    // The test covers the whole word: it is placed unbroken when it fits; otherwise each part
    // breaks on from the current pen.
    bool fits = l.x + word <= l.W;
    for (int32_t i = 0; i < count; i++) {
        const qel_markdown_span& s = l.parsed->spans[parts[i].span];
        if (fits) {
            place_run(l, parts[i].span, s.text + parts[i].from, parts[i].to - parts[i].from, parts[i].width);
            l.x += parts[i].width;
        } else {
            break_part(l, parts[i]);
        }
    }
}

float blank_width(layout& l, int32_t span)
{
    // A blank takes the width of a space in its span's font, whichever blank byte it was.
    return byte_width(l.ctx, widths_of(l, l.parsed->spans[span].style), ' ');
}

// Before a word: the line ends when the word does not fit behind what it holds; a pending blank
// is placed between, or dropped at a line's start or end.
void before_word(layout& l, int32_t pending_span, int32_t pending_at, float word)
{
    // With no pending blank, the parts join directly, as across spans without a blank; a line is
    // ended only when it already holds something.
    if (pending_span < 0) {
        if (l.x > 0 && l.x + word > l.W) end_line(l);
        return;
    }
    // A blank at a line's start is dropped.
    if (l.x <= 0) return;
    float b = blank_width(l, pending_span);
    // When the blank and the word together pass W, the line ends and the blank is dropped with it.
    if (l.x + b + word > l.W) {
        end_line(l);
    } else if (b > 0) {
        const qel_markdown_span& ps = l.parsed->spans[pending_span];
        // A tab or newline is drawn as a static space. That text is not contiguous with the span,
        // so it forms a run of its own rather than merging.
        const char* t = ps.text[pending_at] == ' ' ? ps.text + pending_at : " ";
        place_run(l, pending_span, t, 1, b);
        l.x += b;
    }
}

void wrap(layout& l)
{
    const qel_markdown_inline_result* p = l.parsed;
    // Words of more parts than a short one has move to the arena.
    word_part local[8];
    // pending_span is -1 while no blank waits; pending_at is the first byte of the waiting series
    // of blanks.
    int32_t part_capacity = 8, pending_span = -1, pending_at = 0;
    word_part* parts = local;
    part_lines lines;
    int32_t si = 0, bi = 0;
    while (si < p->span_count) {
        const qel_markdown_span& s = p->spans[si];
        // A break span ends the line even when it is empty and drops any pending blank, so a blank
        // never leads the next line.
        if (s.style & QEL_MD_BREAK) {
            end_line(l);
            pending_span = -1;
            si++;
            bi = 0;
            continue;
        }
        if (bi >= s.length) {
            si++;
            bi = 0;
            continue;
        }
        // Only the first blank of a series is remembered; the rest collapse into it.
        if (blank_byte(s.text[bi])) {
            if (pending_span < 0) {
                pending_span = si;
                pending_at = bi;
            }
            bi++;
            continue;
        }
        // A word runs across spans until a blank or a break span, with one part per span slice.
        int32_t count = 0;
        float word = 0;
        bool wider = false;  // than the whole line: its parts are broken as they are found
        int32_t sj = si, bj = bi;
        while (sj < p->span_count && !(p->spans[sj].style & QEL_MD_BREAK)) {
            const qel_markdown_span& sp = p->spans[sj];
            int32_t e = word_end(sp.text, bj, sp.length);
            // Once the word is known to be wider than the line, each later part is broken straight
            // away rather than stored.
            if (e > bj && wider) {
                break_part(l, {sj, bj, e, 0});
            } else if (e > bj) {
                if (count == part_capacity) {
                    auto* grown = (word_part*)qel_arena_alloc(l.ctx, sizeof(word_part) * (size_t)part_capacity * 2);
                    memcpy(grown, parts, sizeof(word_part) * (size_t)count);
                    parts = grown;
                    part_capacity *= 2;
                }
                float w = 0;
                // plain_walk overwrites lines for every part, which is why the shortcut below
                // requires count == 1.
                bool walked = plain_walk(l.ctx, widths_of(l, sp.style), sp, bj, e, l.W, &w, &lines);
                if (!walked) w = qel_markdown_span_width(l.ctx, l.fonts, &sp, bj, e);
                parts[count++] = {sj, bj, e, w};
                word += w;
                // This happens at most once per word: after that, wider routes every remaining
                // part to break_part.
                if (word > l.W) {
                    wider = true;
                    before_word(l, pending_span, pending_at, word);
                    pending_span = -1;
                    // The walk broke the part from a line's start, where the word now is but
                    // after a word of a negative width.
                    if (walked && count == 1 && lines.complete && l.x == 0) {
                        // This reuses the break points already walked rather than measuring each
                        // character again.
                        place_lines(l, parts[0], lines);
                    } else {
                        for (int32_t k = 0; k < count; k++) break_part(l, parts[k]);
                    }
                }
            }
            bj = e;
            // A blank inside this span ends the word; reaching the span's end continues the word
            // into the next span at byte 0.
            if (e < sp.length) break;
            sj++;
            bj = 0;
        }
        if (!wider) {
            before_word(l, pending_span, pending_at, word);
            pending_span = -1;
            place_word(l, parts, count, word);
        }
        si = sj;
        bi = bj;
    }
    // The last line is counted only when it holds runs, so an empty text lays out to zero lines.
    if (l.count > l.line_first) end_line(l);
}

uint32_t link_id(const qel_markdown_render* r, int32_t number)
{
    // The number is render-wide (base plus index), so links in different blocks get different ids.
    // link_items and link_nodes derive the same id, which lets the floating nodes hit-test the
    // items that interact.
    return qel_hash_bytes(&number, 4, r->id ^ LINK_SEED);
}

const char* link_url(qel_context* ctx, const qel_markdown_link& link)
{
    return link.www ? qel_arena_sprintf(ctx, "http://%.*s", link.length, link.url)
                    : qel_arena_strdup(ctx, link.url, link.length);
}

// Each interactive link's hover and focus, cursor, tooltip and result.
void link_items(qel_markdown_render* r, const qel_markdown_inline_result* parsed, int32_t base, const bool* has_runs,
                qel_markdown_text_payload* payload)
{
    qel_context* ctx = r->ctx;
    for (int32_t i = 0; i < parsed->link_count; i++) {
        const qel_markdown_link& link = parsed->links[i];
        // Links without a placed run, or marked inactive, get no interaction, so their hover and
        // focus entries are left as allocated.
        if (!has_runs[i] || link.inactive) continue;
        uint32_t id = link_id(r, base + i);
        qel_interaction in = qel_interact(ctx, id, QEL_INTERACT_FOCUSABLE);
        // Two floats of per-link state keep the hover and focus animations across frames, easing
        // toward 1 or 0 with a rate of 0.14.
        auto* st = (float*)qel_state_get(ctx, id, 2 * sizeof(float));
        payload->hover[i] = qel_anim_exp(ctx, &st[0], in.hovered ? 1.0f : 0.0f, 0.14f);
        payload->focus[i] = qel_anim_exp(ctx, &st[1], in.focus_visible ? 1.0f : 0.0f, 0.14f);
        // The URL is built only when it is needed for the result.
        const char* url = in.hovered || in.clicked ? link_url(ctx, link) : nullptr;
        if (in.hovered) {
            qel_set_cursor(ctx, QEL_CURSOR_HAND);
            r->result->hovered = url;
        }
        if (in.clicked) r->result->clicked = url;
        if (!link.autolink) {
            // Setting the last item attaches the tooltip to this link; when the link is not
            // hovered, an empty string is passed.
            qel_set_last_item(ctx, id);
            qel_tooltip(ctx, url ? url : "");
        }
    }
}

// Floating hit nodes over each line's stretch of every interactive link.
void link_nodes(qel_markdown_render* r, const qel_markdown_inline_result* parsed, const layout& l, int32_t base)
{
    float lh = l.fonts->line_height;
    for (int32_t i = 0; i < l.count;) {
        const qel_markdown_run& run = l.runs[i];
        int32_t j = i + 1;
        if (run.link < 0 || parsed->links[run.link].inactive) {
            i = j;
            continue;
        }
        float right = run.x + run.width;
        // Consecutive runs of the same link on the same line merge into one node, from the first
        // run's x to the last run's right edge; a link that wraps gets one node per line.
        while (j < l.count && l.runs[j].link == run.link && l.runs[j].line == run.line) {
            right = l.runs[j].x + l.runs[j].width;
            j++;
        }
        // A width below 1 is raised to 1.
        float w = right - run.x < 1 ? 1 : right - run.x;
        int32_t node = qel_node_floating(r->ctx, link_id(r, base + run.link), run.x, (float)run.line * lh, w, lh);
        qel_node_mark_interactive(r->ctx, node, QEL_INTERACT_FOCUSABLE);
        i = j;
    }
}

// The line without its leading and trailing spaces and tabs: [*from, *end).
void trim_line(const qel_markdown_line& line, int32_t* from, int32_t* end)
{
    // Only spaces and tabs are trimmed; other blank bytes stay.
    int32_t i = 0, e = line.length;
    while (i < e && (line.text[i] == ' ' || line.text[i] == '\t')) i++;
    while (e > i && (line.text[e - 1] == ' ' || line.text[e - 1] == '\t')) e--;
    *from = i;
    *end = e;
}

}  // namespace

// --- Font sets ---

qel_markdown_fonts qel_markdown_paragraph_fonts(const qel_markdown_render* r)
{
    // Each value scales with s, the size times the UI scale: fractions of 12/13 and 4/13 of it,
    // and a line factor of 1.6, or 1.5 when compact. At size 13 and scale 1, the line height is
    // 20.8.
    float s = r->size * r->ctx->theme.current.ui_scale;
    return {QEL_FONT_BODY, QEL_FONT_MEDIUM, QEL_FONT_MONO, s, 12.0f / 13 * s, (r->compact ? 1.5f : 1.6f) * s,
            4.0f / 13 * s};
}

qel_markdown_fonts qel_markdown_heading_fonts(const qel_markdown_render* r, int32_t level)
{
    const qel_theme& th = r->ctx->theme.current;
    static const int NORMAL[6] = {1, 2, 3, -1, 0, 0}, COMPACT[6] = {3, -1, 0, 0, 0, 0};
    // Indexes into heading sizes; -1 the large text size, 0 with level above 2 the body size.
    int32_t at = (r->compact ? COMPACT : NORMAL)[level < 1 ? 0 : level > 6 ? 5 : level - 1];
    float theme_size;
    if (at == -1) theme_size = th.text_large;
    else if (at == 0) theme_size = th.text_body;
    else theme_size = th.heading[at];
    // The theme size is scaled by the render's size relative to the body size, using 13 when the
    // body size is not positive. With size and body both 13 and a theme size of 28, t is 28.
    float t = r->size / (th.text_body > 0 ? th.text_body : 13) * theme_size;
    float h = t * th.ui_scale;
    // Display is chosen on the unscaled size, so the UI scale does not change the font role or the
    // line factor.
    bool display = t >= 26;
    uint32_t role = display ? QEL_FONT_HEADING : QEL_FONT_MEDIUM;
    return {role, role, QEL_FONT_MONO, h, 12.0f / 13 * h, (display ? 1.2f : 1.35f) * h, 4.0f / 13 * h};
}

// --- Joining, measuring ---

const char* qel_markdown_join_lines(qel_markdown_render* r, const qel_markdown_line* lines, int32_t count,
                                    int32_t* length)
{
    // One extra byte per line, plus the terminator, bounds the output: trimming only shortens a
    // line, and each line adds at most one separator.
    size_t total = 1;
    for (int32_t i = 0; i < count; i++) total += (size_t)lines[i].length + 1;
    char* out = (char*)qel_arena_alloc(r->ctx, total);
    int32_t n = 0;
    for (int32_t i = 0; i < count; i++) {
        int32_t from = 0, end = 0;
        trim_line(lines[i], &from, &end);
        int32_t trailing = lines[i].length - end;
        bool last = i == count - 1;
        // A backslash directly at the end of a line that is not the last marks a hard break: it is
        // dropped and a newline separates the lines. Two or more trailing spaces or tabs do the
        // same, so "foo  " followed by "bar" joins as "foo\nbar".
        bool backslash = !last && trailing == 0 && end > from && lines[i].text[end - 1] == '\\';
        int32_t keep = end - from - (backslash ? 1 : 0);
        memcpy(out + n, lines[i].text + from, (size_t)keep);
        n += keep;
        if (!last) out[n++] = trailing >= 2 || backslash ? '\n' : ' ';
    }
    out[n] = 0;
    *length = n;
    return out;
}

float qel_markdown_span_width(qel_context* ctx, const qel_markdown_fonts* fonts, const qel_markdown_span* span,
                              int32_t from, int32_t to)
{
    // The result is the width of the whole range in one measure, and it includes the code padding
    // at the span's ends.
    float w = qel_text_width(ctx, font_of(fonts, span->style), size_of(fonts, span->style), span->text + from,
                             to - from, 0);
    if (span->style & QEL_MD_CODE) {
        if (from == 0) w += fonts->code_padding;
        if (to == span->length) w += fonts->code_padding;
    }
    return w;
}

float qel_markdown_natural_width(qel_markdown_render* r, const qel_markdown_fonts* fonts,
                                 const qel_markdown_inline_result* parsed)
{
    // This is the widest a block gets without wrapping: lines end only at break spans, and each
    // span is measured whole, blanks included.
    float widest = 0, line = 0;
    part_lines unbroken;
    for (int32_t i = 0; i < parsed->span_count; i++) {
        const qel_markdown_span& s = parsed->spans[i];
        if (s.style & QEL_MD_BREAK) {
            line = 0;
            continue;
        }
        float w = 0;
        qel_markdown_byte_widths* widths = widths_for(r, font_of(fonts, s.style), size_of(fonts, s.style));
        // With W infinite, the walk notes no breaks and serves only as a cheaper sum; an empty
        // span, or one that is declined, is measured directly.
        if (s.length < 1 || !plain_walk(r->ctx, widths, s, 0, s.length, INFINITY, &w, &unbroken))
            w = qel_markdown_span_width(r->ctx, fonts, &s, 0, s.length);
        line += w;
        if (line > widest) widest = line;
    }
    return widest;
}

// --- Text blocks ---

float qel_markdown_layout_text(qel_markdown_render* r, const qel_markdown_inline_result* parsed,
                               const qel_markdown_fonts* fonts, qel_color color, int32_t alignment, float width)
{
    qel_context* ctx = r->ctx;
    layout l = {};
    l.ctx = ctx;
    l.r = r;
    l.parsed = parsed;
    l.fonts = fonts;
    // Short texts, the many cells and items of a large document, need fewer than the usual 32.
    l.capacity = parsed->span_count < 31 ? parsed->span_count + 1 : 32;
    l.runs = (qel_markdown_run*)qel_arena_alloc(ctx, sizeof(qel_markdown_run) * (size_t)l.capacity);
    // The wrap width is at least 24.
    l.W = width <= 24 ? 24 : width;
    l.alignment = alignment;
    wrap(l);

    // The render-wide counter advances by this block's link count, so the ids of later blocks
    // follow; base must be read before the counter is advanced.
    int32_t base = r->links;
    r->links += parsed->link_count;
    qel_markdown_text_payload p = {};
    p.runs = l.runs;
    p.count = l.count;
    p.fonts = *fonts;
    p.text = color;
    p.link = r->custom_color ? color : r->link;
    p.code_background = r->code_background;
    p.custom_color = r->custom_color;
    bool any = false;
    if (parsed->link_count > 0) {
        size_t links = (size_t)parsed->link_count;
        p.hover = (float*)qel_arena_alloc(ctx, sizeof(float) * links);
        p.focus = (float*)qel_arena_alloc(ctx, sizeof(float) * links);
        bool* has_runs = (bool*)qel_arena_alloc(ctx, links);
        for (int32_t i = 0; i < l.count; i++)
            if (l.runs[i].link >= 0) has_runs[l.runs[i].link] = any = true;
        link_items(r, parsed, base, has_runs, &p);
    }

    // The node grows in width and its height is fixed to the laid-out line count times the line
    // height.
    int32_t node = qel_node_sized(ctx, 0, {QEL_SIZE_GROW, 1}, {QEL_SIZE_FIXED, (float)l.lines * fonts->line_height});
    qel_node_draw_with(ctx, node, qel_markdown_draw_text, &p, sizeof p, false);
    if (any) {
        qel_node_push(ctx, node);
        link_nodes(r, parsed, l, base);
        qel_node_pop(ctx);
    }
    // The natural width costs a second pass over the spans, so it is computed only when the render
    // fits its width to the content.
    return r->fit ? qel_markdown_natural_width(r, fonts, parsed) : 0;
}

float qel_markdown_heading(qel_markdown_render* r, float width, qel_color color, int32_t level, const char* text,
                           int32_t length, bool streaming)
{
    qel_markdown_fonts fonts = qel_markdown_heading_fonts(r, level);
    qel_markdown_inline_result parsed = qel_markdown_inline(r->ctx, text, length, streaming);
    // Alignment 3 is neither centring nor right alignment in end_line, so the lines stay at the
    // left; a level-6 heading uses the muted color.
    return qel_markdown_layout_text(r, &parsed, &fonts, level == 6 ? r->muted : color, 3, width);
}

float qel_markdown_paragraph(qel_markdown_render* r, const qel_markdown_block_ctx* block, const qel_markdown_line* lines,
                             int32_t count)
{
    if (count < 1) return 0;
    const char* text;
    int32_t length;
    // A single line is trimmed and parsed in place; only several lines are joined into an arena
    // copy.
    if (count == 1) {
        int32_t from = 0, end = 0;
        trim_line(lines[0], &from, &end);
        text = lines[0].text + from;
        length = end - from;
    } else {
        text = qel_markdown_join_lines(r, lines, count, &length);
    }
    const qel_markdown_line& last = lines[count - 1];
    // Streaming applies only when the paragraph's last line reaches the render's trimmed offset.
    bool streaming = r->streaming && last.offset + last.length >= r->trimmed;
    qel_markdown_inline_result parsed = qel_markdown_inline(r->ctx, text, length, streaming);
    qel_markdown_fonts fonts = qel_markdown_paragraph_fonts(r);
    return qel_markdown_layout_text(r, &parsed, &fonts, block->color, 3, block->width);
}

// --- Drawing ---

void qel_markdown_draw_text(qel_context* ctx, const qel_node* node, void* payload)
{
    const auto* p = (const qel_markdown_text_payload*)payload;
    const qel_markdown_fonts& f = p->fonts;
    float lh = f.line_height;
    float fm = qel_line_height(ctx, (int32_t)f.regular, f.size);
    float asc = qel_font_ascent(ctx, (int32_t)f.regular, f.size);
    // The strike and underline thickness is the size over 13, and never less than 1.
    float u = f.size / 13 < 1 ? 1 : f.size / 13;
    const qel_transform* t = qel_draw_top_transform(ctx);
    for (int32_t i = 0; i < p->count; i++) {
        const qel_markdown_run& run = p->runs[i];
        float x = node->rect.x + run.x;
        float top = node->rect.y + (float)run.line * lh;
        // Culling is tested in transformed pixel coordinates with a 4-unit margin on each side, so
        // runs outside the visible area draw nothing.
        float k = ctx->clock.scale * t->scale;
        if (qel_draw_culled(ctx, (x - 4) * k + t->offset_x, top * k + t->offset_y, (x + run.width + 4) * k + t->offset_x,
                            (top + lh) * k + t->offset_y))
            continue;
        // The regular font's line height is centred within the line, so each run's baseline lies
        // at the same height; text is drawn at that baseline minus its own font's ascent.
        float baseline = top + (lh - fm) / 2 + asc;
        qel_color color = run.link >= 0 ? p->link : p->text;
        int32_t font = font_of(&f, run.style);
        float size = size_of(&f, run.style);
        if (run.style & QEL_MD_CODE) {
            const float radii[4] = {4, 4, 4, 4};
            // The code background is 1.5 times the code size tall and centred in the line; it
            // spans the run's width, padding included.
            qel_rect box = {x, top + (lh - 1.5f * f.code_size) / 2, run.width, 1.5f * f.code_size};
            qel_draw_rect(ctx, &box, radii, p->code_background);
        }
        float text_x = x + (run.starts_span ? f.code_padding : 0);
        // Remembering the first vertex lets the emphasis shear touch only the vertices this text
        // call appends.
        uint32_t first = ctx->draw.vertex_count;
        qel_draw_text(ctx, font, size, text_x, baseline - qel_font_ascent(ctx, font, size), color, run.text, run.length,
                      0);
        if (run.style & QEL_MD_EMPHASIS) {
            float base_px = baseline * k + t->offset_y;
            // Each vertex moves right by 0.2 times its height above the baseline in pixel space,
            // which slants the glyphs while the baseline stays in place.
            for (uint32_t v = first; v < ctx->draw.vertex_count; v++)
                ctx->draw.vertices[v].pos[0] += (base_px - ctx->draw.vertices[v].pos[1]) * 0.2f;
        }
        if (run.style & QEL_MD_STRIKE) {
            qel_rect bar = {x, baseline - 0.3f * f.size, run.width, u};
            qel_draw_rect(ctx, &bar, nullptr, color);
        }
        if (run.link >= 0) {
            float hover = p->hover[run.link];
            // Underline alpha eases from 0.35 to 1 with hover, or from 0.8 to 1 with a custom
            // color; the gap below the baseline is 0.14 of the size, and at least 1.5.
            float fade = p->custom_color ? 0.8f + 0.2f * hover : 0.35f + 0.65f * hover;
            float gap = 0.14f * size < 1.5f ? 1.5f : 0.14f * size;
            qel_rect line = {x, baseline + gap, run.width, u};
            qel_draw_rect(ctx, &line, nullptr, qel_color_alpha(qel_color_resolve(ctx, p->link), fade));
            // Focus rings are skipped once the focus animation has nearly faded.
            if (p->focus[run.link] > 0.01f) {
                const float radii[4] = {4, 4, 4, 4};
                qel_rect ring = {x - 2, top + 1, run.width + 4, lh - 2};
                qel_draw_focus_ring(ctx, &ring, radii, p->focus[run.link]);
            }
        }
    }
}

void qel_markdown_draw_marker(qel_context* ctx, const qel_node* node, void* payload)
{
    const auto* m = (const qel_markdown_marker*)payload;
    // Marker geometry scales with the font size over 13.
    float s = m->fonts.size / 13;
    float lh = m->fonts.line_height;
    qel_rect r = node->rect;
    if (m->ordered) {
        int32_t font = (int32_t)m->fonts.regular;
        // An ordered marker's number is right-aligned 7 scaled units inside the node's right edge
        // and centred in the first line.
        float w = qel_text_width(ctx, font, m->fonts.size, m->number, -1, 0);
        float top = r.y + (lh - qel_line_height(ctx, font, m->fonts.size)) / 2;
        qel_draw_text(ctx, font, m->fonts.size, r.x + r.w - 7 * s - w, top, m->color, m->number, -1, 0);
        return;
    }
    qel_vec2 c = {r.x + 6 * s, r.y + lh / 2};
    // Depth cycles through three bullets: a filled circle, an outlined fully rounded square with
    // no fill, and a small filled square.
    switch (m->depth % 3) {
    case 0:
        qel_draw_circle(ctx, c, 2.5f * s, m->color);
        break;
    case 1: {
        float side = 5.5f * s, radius = 2.75f * s;
        const float radii[4] = {radius, radius, radius, radius};
        qel_rect box = {c.x - side / 2, c.y - side / 2, side, side};
        qel_draw_rect_bordered(ctx, &box, radii, 0, m->color, 1.1f * s);
        break;
    }
    default: {
        float side = 4.5f * s;
        const float radii[4] = {0.75f, 0.75f, 0.75f, 0.75f};
        qel_rect box = {c.x - side / 2, c.y - side / 2, side, side};
        qel_draw_rect(ctx, &box, radii, m->color);
        break;
    }
    }
}

void qel_markdown_draw_quote_bar(qel_context* ctx, const qel_node* node, void* payload)
{
    // The bar width follows the node's left padding: 3 times pad_left / 14, but at least 2.4. A
    // padding of 28 gives a width of 6.
    float scale = node->pad_left / 14 > 0.8f ? node->pad_left / 14 : 0.8f;
    float w = 3 * scale;
    const float radii[4] = {w / 2, w / 2, w / 2, w / 2};
    qel_rect bar = {node->rect.x, node->rect.y, w, node->rect.h};
    qel_draw_rect(ctx, &bar, radii, *(const qel_color*)payload);
}

void qel_markdown_check_width(qel_context* ctx, const qel_node* node, void* payload)
{
    // A redraw is requested when the laid-out width differs from the width stored in the payload
    // by more than half a unit.
    if (std::fabs(node->rect.w - *(const float*)payload) > 0.5f) qel_request_redraw(ctx);
}
