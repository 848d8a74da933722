// Markdown lists: markers, the items of one list with their continuation and nested lines, tight
// and loose lists, the marker column and the task boxes whose toggles the viewer reports.
#include <cstring>

#include "markdown_render.h"
#include "kit/widget_nodes.h"
#include "qel/arena.h"
#include "qel/check_controls.h"
#include "qel/text.h"
#include "qel/widget_feel.h"

namespace {

// One item of the list being built: its span of lines, the column its content starts at, the
// content of its first line after the marker and any task box, and the box's state.
struct list_item {
    int32_t first, end;  // line indexes, end exclusive
    // Counted from the start of the container's line, not the source line. Later lines indented at
    // least this far belong to the item, and item_lines strips this many columns from them.
    int32_t content_column;
    qel_markdown_line first_content;
    uint8_t task, checked;
    // Source offset of the character between the box's brackets; it names the checkbox and locates
    // the toggle that is reported.
    int32_t task_offset;
};

// The line without its first columns of indentation (up to columns, a tab counting to the next
// multiple of 4).
qel_markdown_line strip_columns(const qel_markdown_line& line, int32_t columns)
{
    int32_t col = 0, i = 0;
    // Stops at the first non-blank, so a less indented line just loses its blanks. A tab is taken
    // whole even when it passes the wanted column.
    while (i < line.length && col < columns && (line.text[i] == ' ' || line.text[i] == '\t')) {
        // A tab moves to the next multiple of 4: from column 2 it reaches 4, from column 4 it
        // reaches 8.
        col = line.text[i] == '\t' ? (col / 4 + 1) * 4 : col + 1;
        i++;
    }
    return {line.text + i, line.length - i, line.offset + i};
}

bool marker_line(const qel_markdown_line& line, int32_t* indent, qel_markdown_list_marker_info* m)
{
    int32_t bytes = 0;
    *indent = qel_markdown_indent(&line, &bytes);
    return qel_markdown_list_marker(line.text + bytes, line.length - bytes, m);
}

bool same_list(const qel_markdown_list_marker_info& a, const qel_markdown_list_marker_info& b)
{
    // The number is not compared, so "1." then "7." continue one list, while "-" then "*" end it.
    return a.ordered == b.ordered && a.character == b.character;
}

// Rule break lines look like bullets but are not items.
bool list_item_line(const qel_markdown_line& line, int32_t* indent, qel_markdown_list_marker_info* m)
{
    // A line such as "- - -" passes the marker test but is a thematic break.
    return marker_line(line, indent, m) && *indent <= 3 && !qel_markdown_rule(&line);
}

// The column at which a container's line starts within its source line: what its quotes and
// items took before it.
int32_t source_column(const qel_markdown_render* r, const qel_markdown_line& line)
{
    // Walks back to the preceding line feed of the whole source, so quote and item prefixes
    // already consumed still count toward the column.
    int32_t from = line.offset, column = 0;
    while (from > 0 && r->text[from - 1] != '\n') from--;
    for (; from < line.offset; from++) column = r->text[from] == '\t' ? (column / 4 + 1) * 4 : column + 1;
    return column;
}

// The item starting at lines[i]: its content column, first content and task box.
list_item item_at(const qel_markdown_render* r, const qel_markdown_line* lines, int32_t i, int32_t indent,
                  const qel_markdown_list_marker_info& m)
{
    list_item item = {};
    item.first = i;
    int32_t bytes = 0;
    qel_markdown_indent(&lines[i], &bytes);
    const qel_markdown_line& line = lines[i];
    // A tab after the marker stops at a multiple of 4 counted from the source line's start.
    int32_t after = bytes + m.length, k = after, marker_end = source_column(r, line) + indent + m.length;
    // Tabs after the marker are measured from the source line's start. A "-" at source column 0
    // followed by a tab gives marker_end 1, column 4, and so columns 3.
    int32_t column = marker_end;
    while (k < line.length && (line.text[k] == ' ' || line.text[k] == '\t')) {
        column = line.text[k] == '\t' ? (column / 4 + 1) * 4 : column + 1;
        k++;
    }
    int32_t columns = column - marker_end;
    // Nothing but blanks after the marker: content starts one column past it, and the first
    // content is empty at the line's end.
    if (k >= line.length) {
        item.content_column = indent + m.length + 1;
        item.first_content = {line.text + line.length, 0, line.offset + line.length};
    } else if (columns < 5) {
        // One to four columns of spacing: they all go before the content. At least one is present,
        // because the marker needs a blank or the line's end.
        item.content_column = indent + m.length + columns;
        item.first_content = {line.text + k, line.length - k, line.offset + k};
    } else {
        // Five or more columns mean indented code inside the item. Only one byte after the marker
        // is taken, so "-      x" keeps five spaces of indentation before "x".
        item.content_column = indent + m.length + 1;
        item.first_content = {line.text + after + 1, line.length - after - 1, line.offset + after + 1};
    }
    const qel_markdown_line& c = item.first_content;
    // The c.text[1] test keeps strchr from matching the terminating NUL. The box must be followed
    // by a blank or end the content.
    if (c.length >= 3 && c.text[0] == '[' && c.text[1] && strchr("xX ", c.text[1]) && c.text[2] == ']' &&
        (c.length == 3 || c.text[3] == ' ' || c.text[3] == '\t')) {
        item.task = 1;
        item.checked = c.text[1] != ' ';
        item.task_offset = c.offset + 1;
        // Drops the box and the one blank after it, or only the box when it ends the content.
        int32_t skip = c.length == 3 ? 3 : 4;
        item.first_content = {c.text + skip, c.length - skip, c.offset + skip};
    }
    return item;
}

// The item's lines after its first: where it ends, and whether a blank line stands inside it.
int32_t item_end(const qel_markdown_line* lines, int32_t count, const list_item& item, int32_t indent, bool* blank_inside)
{
    // Blank lines are passed over provisionally and count only when a later line still belongs, so
    // trailing blanks stay outside the item.
    int32_t last = item.first;
    for (int32_t j = item.first + 1; j < count; j++) {
        const qel_markdown_line& line = lines[j];
        if (qel_markdown_blank(&line)) continue;
        int32_t bytes = 0, ind = qel_markdown_indent(&line, &bytes);
        qel_markdown_list_marker_info m;
        bool marker = qel_markdown_list_marker(line.text + bytes, line.length - bytes, &m);
        // A line belongs when it reaches the content column, or when it is a marker one to three
        // columns right of this item's marker, which starts a nested list.
        bool belongs = ind >= item.content_column || (marker && ind > indent && ind <= indent + 3);
        // Lazy continuation: the line directly follows the item's last line and is neither a
        // marker at or left of the item's indent nor a block start.
        if (!belongs && j == last + 1 && !(marker && ind <= indent) && !qel_markdown_starts_block(&line))
            belongs = true;
        if (!belongs) break;
        // A gap before a belonging line means blank lines lie inside the item, which makes the
        // list loose.
        if (j > last + 1) *blank_inside = true;
        last = j;
    }
    return last + 1;
}

float marker_width(qel_markdown_render* r, const qel_markdown_fonts& body, const qel_markdown_list_marker_info& first,
                   int32_t items, bool any_task)
{
    // The marker column defaults to 18 units. An ordered list measures its last number and adds 9
    // units when that is wider: "10." 16 wide with u 1 gives 25.
    float u = r->unit, w = 18 * u;
    if (first.ordered) {
        const char* number = qel_markdown_numbered(r->ctx, "", first.number + items - 1, first.character);
        float text = qel_text_width(r->ctx, (int32_t)body.regular, body.size, number, -1, 0);
        if (18 * u <= text + 9 * u) w = text + 9 * u;
    }
    // A task box needs 26 units, with the unit taken as at least 1.
    float task = 26 * (u > 1 ? u : 1);
    return any_task && w < task ? task : w;
}

// The content lines of an item: its first content, then its other lines less its indentation.
qel_markdown_line* item_lines(qel_context* ctx, const qel_markdown_line* lines, const list_item& item, int32_t* count)
{
    *count = item.end - item.first;
    auto* out = (qel_markdown_line*)qel_arena_alloc(ctx, sizeof(qel_markdown_line) * (size_t)*count);
    out[0] = item.first_content;
    for (int32_t j = item.first + 1; j < item.end; j++) {
        const qel_markdown_line& line = lines[j];
        // Blank lines stay as empty lines at their offsets so the inner blocks still see paragraph
        // breaks.
        out[j - item.first] = qel_markdown_blank(&line) ? qel_markdown_line{line.text, 0, line.offset}
                                                        : strip_columns(line, item.content_column);
    }
    return out;
}

void task_box(qel_markdown_render* r, const list_item& item)
{
    // Only a local copy is toggled; the source text is not changed, and a toggle reaches the
    // caller through r->result.
    bool checked = item.checked;
    if (!qel_checkbox(r->ctx, qel_markdown_numbered(r->ctx, "##task", item.task_offset, 0), &checked, nullptr)) return;
    int32_t line = 1;
    // A 1-based line number: 1 plus the line feeds before the box.
    for (int32_t i = 0; i < item.task_offset && i < r->length; i++) line += r->text[i] == '\n';
    r->result->task_offset = item.task_offset;
    r->result->task_line = line;
    r->result->task_checked = checked;
}

}  // namespace

bool qel_markdown_list_marker(const char* text, int32_t length, qel_markdown_list_marker_info* marker)
{
    *marker = {};
    if (length < 1) return false;
    int32_t i = 0;
    if (text[0] == '*' || text[0] == '+' || text[0] == '-') {
        marker->character = text[0];
        i = 1;
    } else {
        int32_t number = 0;
        // Reads up to ten digits but adds up only nine, and the check below rejects a tenth, so
        // the number fits in int32_t.
        while (i < length && i < 10 && text[i] >= '0' && text[i] <= '9') {
            if (i < 9) number = number * 10 + (text[i] - '0');
            i++;
        }
        // Rejects a marker with no digits, more than nine digits, or no "." or ")" after them.
        // "12) x" passes with number 12, character ")" and length 3.
        if (i < 1 || i > 9 || i >= length || (text[i] != '.' && text[i] != ')')) return false;
        marker->ordered = 1;
        marker->number = number;
        marker->character = text[i++];
    }
    // "-x" or "1.x" is not a marker: a blank or the end of the text must follow.
    if (i < length && text[i] != ' ' && text[i] != '\t') return false;
    marker->length = i;
    return true;
}

float qel_markdown_list(qel_markdown_render* r, const qel_markdown_block_ctx* block, const qel_markdown_line* lines,
                        int32_t count, int32_t index, int32_t* used)
{
    qel_context* ctx = r->ctx;
    qel_markdown_list_marker_info first;
    int32_t indent = 0;
    // Its result is not checked, because the caller has already found a list item here.
    marker_line(lines[index], &indent, &first);  // the caller found it no rule
    qel_markdown_list_marker_info m = first;  // of the item at hand
    int32_t ind = indent;
    // Grown as items are found, so many short lists take memory in their own items' measure.
    int32_t capacity = 4, items = 0;
    // The arena has no free; growing copies the items into a doubled block and leaves the old one
    // behind.
    auto* item = (list_item*)qel_arena_alloc(ctx, sizeof(list_item) * (size_t)capacity);
    bool loose = false, any_task = false;
    int32_t at = index, end = index;
    while (true) {
        if (items == capacity) {
            auto* grown = (list_item*)qel_arena_alloc(ctx, sizeof(list_item) * (size_t)capacity * 2);
            memcpy(grown, item, sizeof(list_item) * (size_t)items);
            item = grown;
            capacity *= 2;
        }
        list_item& it = item[items++];
        it = item_at(r, lines, at, ind, m);
        bool blank_inside = false;
        it.end = item_end(lines, count, it, ind, &blank_inside);
        loose = loose || blank_inside;
        any_task = any_task || it.task;
        end = it.end;
        int32_t next = it.end;
        while (next < count && qel_markdown_blank(&lines[next])) next++;
        // The list ends at the end of the input, at a next non-blank line that is no item
        // (including one indented over 3 or a rule), or at a marker of another kind.
        if (next >= count || !list_item_line(lines[next], &ind, &m) || !same_list(m, first)) break;
        // Blank lines between items also make the list loose.
        loose = loose || next > it.end;
        at = next;
    }
    *used = end - index;

    qel_markdown_fonts body = qel_markdown_paragraph_fonts(r);
    float u = r->unit;
    float w = marker_width(r, body, first, items, any_task);
    int32_t list = qel_node_sized_pushed(ctx, 0, {QEL_SIZE_GROW, 1}, {QEL_SIZE_FIT, 0});
    // Item spacing is 10 units for a loose list, 3 when compact, else 4.
    qel_node_at(ctx, list)->gap = (loose ? 10 : r->compact ? 3 : 4) * u;
    float natural = 0;
    for (int32_t i = 0; i < items; i++) {
        const list_item& it = item[i];
        int32_t row = qel_node_sized_pushed(ctx, 0, {QEL_SIZE_GROW, 1}, {QEL_SIZE_FIT, 0});
        qel_node* rn = qel_node_at(ctx, row);
        rn->direction = QEL_DIR_ROW;
        rn->align = QEL_ALIGN_START;
        // The marker cell is one body line tall, so the marker lines up with the item's first
        // line.
        int32_t cell = qel_node_sized_pushed(ctx, 0, {QEL_SIZE_FIXED, w}, {QEL_SIZE_FIXED, body.line_height});
        if (it.task) {
            qel_node_at(ctx, cell)->align = QEL_ALIGN_START;
            task_box(r, it);
        } else {
            qel_markdown_marker mk = {first.ordered, block->depth, r->marker, nullptr, body};
            // Numbers run on from the first marker, and later markers' numbers are ignored: "3."
            // then "1." shows 3 and 4.
            if (first.ordered) mk.number = qel_markdown_numbered(ctx, "", first.number + i, first.character);
            qel_node_draw_with(ctx, cell, qel_markdown_draw_marker, &mk, sizeof mk, false);
        }
        qel_node_pop(ctx);
        qel_node_sized_pushed(ctx, 0, {QEL_SIZE_GROW, 1}, {QEL_SIZE_FIT, 0});
        int32_t n = 0;
        qel_markdown_line* content = item_lines(ctx, lines, it, &n);
        // The content loses the marker column's width and goes one level deeper; it is tight
        // unless the list is loose, and muted when its task is checked.
        qel_markdown_block_ctx inner = {block->width - w, block->depth + 1, (uint8_t)!loose,
                                        it.task && it.checked ? r->muted : block->color};
        // The list's natural width is the widest item's content plus the marker column.
        float inner_width = qel_markdown_blocks(r, content, n, &inner) + w;
        if (inner_width > natural) natural = inner_width;
        qel_node_pop(ctx);
        qel_node_pop(ctx);
    }
    qel_node_pop(ctx);
    return natural;
}
