// The Markdown viewer against cmark and md4c rendering HTML: a frame of the viewer (parse, layout,
// the draw list) of a 1 MB mixed document (argument 0) and of a paragraph of backtick runs of 1 to
// 1,000 (argument 1), against the peer parsing the same text and writing its HTML. The text changes
// by one letter every turn, so no block of the viewer is spared by the last frame. Before anything
// is timed, both sides must find the same document: the counts of headings, paragraphs, list
// items, quotes, code blocks, rules, links, code spans, strong and emphasised spans, and with md4c,
// which knows the same extensions, also task boxes, tables, cells, struck spans and the text shown.
#include <cmark.h>
#include <md4c-html.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/core.h"
#include "markdown_documents.h"
#include "peer_pairs.h"
#include "qel/check_controls.h"
#include "qel/code_block.h"
#include "qel/qel.h"
#include "widgets/rich/markdown_render.h"

namespace {

const unsigned MD4C_FLAGS = MD_DIALECT_GITHUB | MD_FLAG_NOHTML;

// A paragraph holding one run of each length from 1 to 1,000 backticks; as each length comes once,
// no run closes a code span.
std::string backtick_runs()
{
    std::string s;
    for (int n = 1; n <= 1000; n++) s += "a " + std::string((size_t)n, '`') + "\n";
    return s;
}

// A document and the same with one letter in its middle changed, which each side takes in turn.
struct document {
    std::string text[2];

    explicit document(std::string t) : text{t, t}
    {
        size_t at = t.find_first_of("abcdefghijklmnopqrstuvwxyz", t.size() / 2);
        text[1][at] = (char)(t[at] - 'a' + 'A');
    }
};

document document_of(int which)
{
    return document(which == 0 ? markdown_repeated(MARKDOWN_MIXED, 1u << 20) : backtick_runs());
}

// --- What a side found ---

struct found {
    long headings, paragraphs, items, tasks, checked, quotes, code_blocks, rules, tables, cells;
    long links, bare_links, code_spans, strong, emphasis, strike;
    std::string text;  // shown in paragraphs, headings and body cells, without blanks
};

void add_text(found& f, const char* text, size_t length)
{
    for (size_t i = 0; i < length; i++)
        if (!strchr(" \t\n\r", text[i])) f.text += text[i];
}

bool bare_url(const std::string& s)
{
    return s.rfind("http://", 0) == 0 || s.rfind("https://", 0) == 0 || s.rfind("www.", 0) == 0;
}

// Spans of a text block: maximal stretches of runs with the style bit, links by their index, code
// spans where a run starts one.
void count_runs(found& f, const qel_markdown_text_payload* p)
{
    std::vector<std::string> links;
    uint8_t before = 0;
    for (int32_t i = 0; i < p->count; i++) {
        const qel_markdown_run& run = p->runs[i];
        f.strong += (run.style & QEL_MD_STRONG) && !(before & QEL_MD_STRONG);
        f.emphasis += (run.style & QEL_MD_EMPHASIS) && !(before & QEL_MD_EMPHASIS);
        f.strike += (run.style & QEL_MD_STRIKE) && !(before & QEL_MD_STRIKE);
        f.code_spans += run.starts_span;
        before = run.style;
        if (run.link >= 0) {
            if ((size_t)run.link >= links.size()) links.resize((size_t)run.link + 1);
            links[(size_t)run.link].append(run.text, (size_t)run.length);
        }
        add_text(f, run.text, (size_t)run.length);
    }
    for (const std::string& l : links) {
        f.links += !l.empty();
        f.bare_links += bare_url(l);
    }
}

// The id the viewer gives its table of that number.
uint32_t table_id(qel_context* ctx, long number)
{
    char name[32];
    snprintf(name, sizeof name, "table%ld", number);
    qel_push_id(ctx, "md");
    uint32_t id = qel_id(ctx, name);
    qel_pop_id(ctx);
    return id;
}

// The blocks the viewer built, read as its test tool reads them: text blocks, code blocks, quotes,
// lists of rows (a marker cell, then the item's blocks), rules and tables.
struct ours_walk {
    qel_context* ctx;
    float body;
    uint32_t next_table;  // the id the viewer gives its next table
    found f = {};

    const qel_node* at(int32_t index) const { return index >= 0 ? &ctx->tree.nodes[index] : nullptr; }

    bool holds(const qel_node* n, qel_draw_fn draw) const
    {
        if (n->draw == draw) return true;
        for (const qel_node* c = at(n->first_child); c; c = at(c->next_sibling))
            if (holds(c, draw)) return true;
        return false;
    }

    void text(const qel_node* n, long* kind)
    {
        *kind += 1;
        count_runs(f, (const qel_markdown_text_payload*)n->draw_user);
    }

    // A tight list's items hold no paragraphs in HTML, only their text.
    void blocks(const qel_node* container, bool tight)
    {
        for (const qel_node* n = at(container->first_child); n; n = at(n->next_sibling)) block(n, tight);
    }

    void block(const qel_node* n, bool tight)
    {
        const qel_node* row = at(n->first_child);
        const qel_node* cell = row ? at(row->first_child) : nullptr;
        long ignored = 0;
        if (n->draw == qel_markdown_draw_text) {
            bool heading = ((const qel_markdown_text_payload*)n->draw_user)->fonts.size > body + 0.5f;
            text(n, heading ? &f.headings : tight ? &ignored : &f.paragraphs);
        } else if (n->draw == qel_markdown_draw_quote_bar) {
            f.quotes++;
            blocks(n, false);
        } else if (n->id && n->id == next_table) {
            f.tables++;
            next_table = table_id(ctx, f.tables);
            cells(n);
        } else if (holds(n, qel_code_block_draw)) {
            f.code_blocks++;
        } else if (cell && (cell->draw == qel_markdown_draw_marker || holds(cell, qel_check_draw))) {
            for (; row; row = at(row->next_sibling)) item(row, n->gap < 5);
        } else if (n->height.kind == QEL_SIZE_FIXED && n->height.value == 1 && n->fill && !row) {
            f.rules++;
        }
    }

    void item(const qel_node* row, bool tight)
    {
        const qel_node* cell = at(row->first_child);
        f.items++;
        for (const qel_node* box = cell; box; box = at(box->first_child)) {
            if (box->draw != qel_check_draw) continue;
            f.tasks++;
            f.checked += ((const qel_check_record*)box->draw_user)->value > 0.5f;
        }
        blocks(at(cell->next_sibling), tight);
    }

    void cells(const qel_node* n)
    {
        if (n->draw == qel_markdown_draw_text) text(n, &f.cells);
        for (const qel_node* c = at(n->first_child); c; c = at(c->next_sibling)) cells(c);
    }
};

// --- Our side ---

struct ours_side {
    qel_context* ctx = qel_ctx_create(nullptr);

    ours_side()
    {
        qel_ctx_set_display(ctx, 1120, 760, 1);
        qel_theme_set_reduced_motion(ctx, 1);
    }
    ~ours_side() { qel_ctx_destroy(ctx); }

    void frame(const std::string& text)
    {
        qel_markdown_options o = {};
        o.length = (int32_t)text.size();
        qel_begin_frame(ctx, 1.0f / 60.0f);
        qel_markdown(ctx, "md", text.c_str(), &o);
        qel_end_frame(ctx);
    }

    // What the last frame built under the viewer's root.
    found walk()
    {
        ours_walk w = {ctx, qel_theme_block_get(ctx)->text_body, table_id(ctx, 0)};
        uint32_t root = qel_id(ctx, "md");
        for (int32_t i = 0; i < ctx->tree.count; i++)
            if (ctx->tree.nodes[i].id == root) w.blocks(&ctx->tree.nodes[i], false);
        return w.f;
    }
};

// --- The peers ---

std::string cmark_html(const std::string& text)
{
    char* html = cmark_markdown_to_html(text.data(), text.size(), CMARK_OPT_DEFAULT);
    std::string s = html;
    free(html);
    return s;
}

void append_html(const MD_CHAR* text, MD_SIZE size, void* out)
{
    ((std::string*)out)->append(text, size);
}

std::string md4c_html(const std::string& text)
{
    std::string s;
    md_html(text.data(), (MD_SIZE)text.size(), append_html, &s, MD4C_FLAGS, 0);
    return s;
}

// Decodes the entities both renderers write.
void add_html_text(found& f, const std::string& html, size_t from, size_t to)
{
    static const char* const ENTITIES[][2] = {{"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}};
    std::string s;
    for (size_t i = from; i < to; i++) {
        const char* const* e = nullptr;
        for (const auto& entity : ENTITIES)
            if (html.compare(i, strlen(entity[0]), entity[0]) == 0) e = entity;
        s += e ? e[1] : std::string(1, html[i]);
        if (e) i += strlen(e[0]) - 1;
    }
    add_text(f, s.data(), s.size());
}

// Counts the elements of the HTML; text inside code blocks and header cells is left out, as the
// viewer draws those through other widgets.
found html_found(const std::string& html)
{
    found f = {};
    int pre = 0, header = 0;
    std::string link;  // the text of the open link
    bool in_link = false;
    size_t i = 0;
    while (i < html.size()) {
        size_t open = html.find('<', i);
        if (open == std::string::npos) open = html.size();
        if (!pre && !header) add_html_text(f, html, i, open);
        if (in_link) link += html.substr(i, open - i);
        if (open == html.size()) break;
        size_t close = html.find('>', open);
        std::string tag = html.substr(open + 1, close - open - 1);
        std::string name = tag.substr(0, tag.find(' '));
        i = close + 1;
        if (name.size() == 2 && name[0] == 'h' && name[1] >= '1' && name[1] <= '6') f.headings++;
        else if (name == "p") f.paragraphs++;
        else if (name == "li") f.items++;
        else if (name == "blockquote") f.quotes++;
        else if (name == "pre") pre++, f.code_blocks++;
        else if (name == "/pre") pre--;
        else if (name == "hr" || name == "hr /") f.rules++;
        else if (name == "table") f.tables++;
        else if (name == "td") f.cells++;
        else if (name == "th") header++;
        else if (name == "/th") header--;
        else if (name == "code" && !pre) f.code_spans++;
        else if (name == "strong") f.strong++;
        else if (name == "em") f.emphasis++;
        else if (name == "del") f.strike++;
        else if (name == "input") f.tasks++, f.checked += tag.find("checked") != std::string::npos;
        else if (name == "a") in_link = true, link.clear(), f.links++;
        else if (name == "/a") in_link = false, f.bare_links += bare_url(link);
    }
    return f;
}

// --- Agreement ---

struct count_field {
    const char* name;
    long found::*field;
};

const count_field COUNTS[] = {
    {"headings", &found::headings}, {"paragraphs", &found::paragraphs}, {"list items", &found::items},
    {"task boxes", &found::tasks},  {"checked boxes", &found::checked}, {"quotes", &found::quotes},
    {"code blocks", &found::code_blocks}, {"rules", &found::rules},    {"tables", &found::tables},
    {"body cells", &found::cells},  {"links", &found::links},          {"bare links", &found::bare_links},
    {"code spans", &found::code_spans}, {"strong spans", &found::strong}, {"emphasised spans", &found::emphasis},
    {"struck spans", &found::strike},
};

// Core CommonMark, cmark's dialect, has no tables, task boxes, strikethrough or bare links: there a
// table is a paragraph and the rest is text. What it does know is compared.
found as_core(found f)
{
    f.paragraphs += f.tables;
    f.links -= f.bare_links;
    f.tasks = f.checked = f.tables = f.cells = f.bare_links = f.strike = 0;
    f.text.clear();
    return f;
}

bool same(const char* document, const char* peer, const found& ours, const found& theirs)
{
    bool ok = true;
    for (const count_field& c : COUNTS) {
        if (ours.*c.field == theirs.*c.field) continue;
        fprintf(stderr, "%s, %s: ours %ld %s, the peer %ld\n", document, peer, ours.*c.field, c.name, theirs.*c.field);
        ok = false;
    }
    if (ours.text != theirs.text) {
        size_t at = 0;
        while (at < ours.text.size() && at < theirs.text.size() && ours.text[at] == theirs.text[at]) at++;
        fprintf(stderr, "%s, %s: the text shown differs at byte %zu of %zu: ours \"%.40s\", the peer \"%.40s\"\n",
                document, peer, at, ours.text.size(), ours.text.c_str() + at, theirs.text.c_str() + at);
        ok = false;
    }
    return ok;
}

bool sides_agree()
{
    const char* const names[2] = {"the mixed document", "the backtick runs"};
    bool ok = true;
    for (int which = 0; which < 2; which++) {
        const std::string text = document_of(which).text[1];
        ours_side ours;
        ours.frame(text);
        found mine = ours.walk();
        found core = html_found(cmark_html(text));
        core.text.clear();
        ok = same(names[which], "cmark", as_core(mine), core) && ok;
        ok = same(names[which], "md4c", mine, html_found(md4c_html(text))) && ok;
    }
    return ok;
}

// --- Pairs ---

template <class Peer>
void markdown_pairs(benchmark::State& state, Peer peer)
{
    document d = document_of((int)state.range(0));
    ours_side ours;
    int ours_at = 0, peer_at = 0;
    auto ours_turn = [&] { ours.frame(d.text[ours_at ^= 1]); };
    auto peer_turn = [&] { peer(d.text[peer_at ^= 1]); };
    ours_turn();
    peer_turn();
    peer_pairs pairs;
    for (auto _ : state) pairs.run(ours_turn, peer_turn);
    pairs.report(state);
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)d.text[0].size());
}

void markdown_vs_cmark(benchmark::State& state)
{
    markdown_pairs(state, [](const std::string& text) {
        char* html = cmark_markdown_to_html(text.data(), text.size(), CMARK_OPT_DEFAULT);
        benchmark::DoNotOptimize(html[0]);
        free(html);
    });
}
BENCHMARK(markdown_vs_cmark)->Arg(0)->Unit(benchmark::kMillisecond);

void markdown_vs_md4c(benchmark::State& state)
{
    std::string html;
    markdown_pairs(state, [&html](const std::string& text) {
        html.clear();
        md_html(text.data(), (MD_SIZE)text.size(), append_html, &html, MD4C_FLAGS, 0);
        benchmark::DoNotOptimize(html.data());
    });
}
BENCHMARK(markdown_vs_md4c)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    return peer_pairs_main(argc, argv, sides_agree);
}
