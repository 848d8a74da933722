// The window's small recurring pieces.
#include "app/ui_parts.h"

#include "app/app_ui_frame.h"
#include "app/shown_text.h"
#include "qel/qel.h"

const qel_size app_grow = {QEL_SIZE_GROW, 1};

// Set only through app_set_file_chooser; while it is null, app_ui_choose_file returns false.
static app_file_chooser file_chooser = nullptr;
static void* file_chooser_user = nullptr;

void app_set_file_chooser(app_file_chooser choose, void* user)
{
    file_chooser = choose;
    file_chooser_user = user;
}

bool app_ui_choose_file(void*, const qel_file_dialog_spec* dialog, char* path, size_t capacity)
{
    // Emptied before the chooser runs, so a caller finds an empty path whenever false comes back,
    // with or without a chooser.
    path[0] = '\0';
    return file_chooser && file_chooser(file_chooser_user, dialog, path, capacity);
}

void app_column_begin(qel_context* ctx, float gap)
{
    qel_style s = {};
    s.width = app_grow;
    s.gap = gap;
    qel_column_begin(ctx, &s);
}

void app_spread_row_begin(qel_context* ctx, float gap, uint32_t justify)
{
    qel_style s = {};
    s.width = app_grow;
    s.gap = gap;
    s.justify = justify;
    qel_row_begin(ctx, &s);
}

void app_small_badge(qel_context* ctx, const char* text, uint32_t kind, bool dot)
{
    qel_badge_opts o = {};
    o.kind = kind;
    o.dot = dot;
    o.size = 1;
    qel_badge(ctx, text, &o);
}

bool app_small_button(qel_context* ctx, const char* label, uint32_t variant, bool disabled)
{
    qel_button_opts o = {};
    o.variant = variant;
    o.size = 1;
    o.disabled = disabled;
    return qel_button(ctx, label, &o);
}

void app_keep_width(qel_context* ctx)
{
    // Does nothing when the current container has no node to return.
    if (qel_node* last = app_last_node(ctx)) last->flags |= QEL_NODE_NO_SHRINK;
}

void app_keep_width_of(qel_context* ctx, const char* widest)
{
    qel_node* button = app_last_node(ctx);
    if (!button) return;
    button->flags |= QEL_NODE_NO_SHRINK;
    // The minimum width is set only when the button's first child is a text node; otherwise the
    // button keeps just the no-shrink flag. With 10 of padding on each side and a widest text 42
    // wide, min_w becomes 62.
    const qel_node* label = qel_node_at(ctx, button->first_child);
    if (!label || !(label->flags & QEL_NODE_TEXT)) return;
    button->min_w = button->pad_left + button->pad_right +
                    qel_text_width(ctx, (int32_t)label->font, label->font_size, widest, -1, 1);
}

qel_node* app_last_node(qel_context* ctx)
{
    // The current container, whose last child is the widget made just before this call; null when
    // qel_node_at finds no parent node.
    const qel_node* parent = qel_node_at(ctx, qel_node_parent(ctx));
    return parent ? qel_node_at(ctx, parent->last_child) : nullptr;
}

void app_caption_row(qel_context* ctx, const char* caption, const char* text)
{
    app_spread_row_begin(ctx, 8, QEL_JUSTIFY_BETWEEN);
    qel_text_muted(ctx, caption);
    // Passed through "%s" so that a percent sign in the shown text is printed rather than read as
    // a format.
    qel_textf(ctx, "%s", app_shown_text(ctx, text));
    qel_container_end(ctx);
}

bool app_choice(qel_context* ctx, const char* id, const char* const* items, int32_t count, int32_t* chosen)
{
    qel_select_options o = {};
    o.searchable = 1;
    o.width = app_grow;
    o.search_texts = items;
    // The search reads the raw items while the list draws the forms from app_shown_texts, so
    // typing either finds the item.
    return qel_select(ctx, id, app_shown_texts(ctx, items, count), (uint32_t)count, chosen, &o);
}
