// Parses Markdown for the oracles. Reads a file of records "LENGTH\n" followed by that many bytes.
// "markdown_tool FILE" parses each as inline text and prints the number of spans, then one line
// per span: its style bits, its text in hexadecimal and its link's URL in hexadecimal ("-" for
// none, "?" for an inactive link); empty texts and URLs are written as ".". "markdown_tool
// --blocks FILE" shows each as a document in a headless viewer and prints one line of the blocks
// it drew (see print_blocks).
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "../markdown_runs.h"
#include "qel/code_block.h"
#include "qel/qel.h"
#include "qel_headless.h"
#include "qel_inspect.h"

namespace {

void print_hex(const char* bytes, int32_t length)
{
    if (length <= 0) putchar('.');
    for (int32_t i = 0; i < length; i++) printf("%02x", (uint8_t)bytes[i]);
}

void print_spans(qel_context* ctx, const std::vector<char>& text)
{
    qel_begin_frame(ctx, 1.0f / 60);
    qel_markdown_inline_result r = qel_markdown_inline(ctx, text.data(), (int32_t)text.size() - 1, false);
    printf("%d\n", r.span_count);
    for (int32_t i = 0; i < r.span_count; i++) {
        const qel_markdown_span& s = r.spans[i];
        printf("%d ", s.style);
        print_hex(s.text, s.length);
        putchar(' ');
        if (s.link < 0) putchar('-');
        else if (!r.links[s.link].url) putchar('?');
        else print_hex(r.links[s.link].url, r.links[s.link].length);
        putchar('\n');
    }
    qel_end_frame(ctx);
}

// --- Blocks ---

const qel_node* child(qel_context* ctx, const qel_node* n)
{
    return n ? inspect_node(ctx, n->first_child) : nullptr;
}

const qel_node* sibling(qel_context* ctx, const qel_node* n)
{
    return inspect_node(ctx, n->next_sibling);
}

// A list's node: each child a row whose first child is the marker cell.
const qel_markdown_marker* list_marker(qel_context* ctx, const qel_node* n)
{
    const qel_node* cell = child(ctx, child(ctx, n));
    return cell && cell->draw == qel_markdown_draw_marker ? (const qel_markdown_marker*)cell->draw_user : nullptr;
}

void blocks_of(qel_context* ctx, const qel_node* n, float body, std::string* out);

void children_of(qel_context* ctx, const qel_node* n, float body, std::string* out)
{
    for (const qel_node* c = child(ctx, n); c; c = sibling(ctx, c)) blocks_of(ctx, c, body, out);
}

void blocks_of(qel_context* ctx, const qel_node* n, float body, std::string* out)
{
    if (n->draw == qel_markdown_draw_text) {
        const auto* p = (const qel_markdown_text_payload*)n->draw_user;
        *out += (p->fonts.size > body + 0.5f ? " H:\"" : " P:\"") + markdown_runs_of(p) + "\"";
    } else if (n->draw == qel_code_block_draw) {
        *out += " code";
    } else if (n->draw == qel_markdown_draw_quote_bar) {
        *out += " >[";
        children_of(ctx, n, body, out);
        *out += " ]";
    } else if (const qel_markdown_marker* m = list_marker(ctx, n)) {
        *out += m->ordered ? std::string(" ol") + m->number : std::string(" ul");
        *out += n->gap > 5 ? ",loose[" : ",tight[";
        for (const qel_node* row = child(ctx, n); row; row = sibling(ctx, row)) {
            *out += " item[";
            children_of(ctx, sibling(ctx, child(ctx, row)), body, out);
            *out += " ]";
        }
        *out += " ]";
    } else if (n->height.kind == QEL_SIZE_FIXED && n->height.value == 1 && n->fill && !n->first_child) {
        *out += " ---";
    } else {
        children_of(ctx, n, body, out);
    }
}

// The blocks as " P:"text"", " H:"text"", " code", " ---", " >[ ... ]", and lists as " ul" or
// " ol" with the first number and delimiter, ",tight[" or ",loose[", then " item[ ... ]" each.
void print_blocks(qel_headless& h, std::string* text)
{
    h.ui = [text](qel_context* ctx) {
        qel_markdown_options o = {};
        o.length = (int32_t)text->size();
        qel_markdown(ctx, "md", text->c_str(), &o);
    };
    h.run(2);
    std::string out;
    children_of(h.ctx, node_with_id(h.ctx, qel_id(h.ctx, "md")), qel_theme_block_get(h.ctx)->text_body, &out);
    printf("%s\n", out.c_str());
}

}  // namespace

int main(int argc, char** argv)
{
    bool blocks = argc == 3 && strcmp(argv[1], "--blocks") == 0;
    if (argc != 2 && !blocks) {
        fprintf(stderr, "usage: markdown_tool [--blocks] FILE\n");
        return 2;
    }
    FILE* in = fopen(argv[argc - 1], "rb");
    qel_headless h(640, 4000);
    if (!in) return 2;
    long length = 0;
    while (fscanf(in, "%ld", &length) == 1 && fgetc(in) == '\n') {
        std::vector<char> text((size_t)length + 1);
        if (fread(text.data(), 1, (size_t)length, in) != (size_t)length) return 2;
        if (blocks) {
            std::string document(text.data(), (size_t)length);
            print_blocks(h, &document);
        } else {
            print_spans(h.ctx, text);
        }
    }
    fclose(in);
    return 0;
}
