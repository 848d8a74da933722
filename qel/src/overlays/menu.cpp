// Menu rows, separators and captions inside popups, and the searchable select. Opening, closing
// and navigation are the popup layer's; the select's trigger field is the kit's.
#include "qel/menu.h"

#include <cmath>
#include <cstring>

#include "core/core.h"
#include "overlays/overlay_state.h"
#include "kit/field_trigger.h"
#include "qel/anim.h"
#include "qel/color.h"
#include "qel/font.h"
#include "qel/icons.h"
#include "qel/id.h"
#include "qel/input.h"
#include "qel/popup.h"
#include "qel/scroll_container.h"
#include "qel/state.h"
#include "qel/text_input.h"
#include "qel/text_units.h"
#include "qel/text_widgets.h"
#include "qel/theme.h"
#include "qel/widget_feel.h"
#include "kit/state_records.h"
#include "kit/widget_nodes.h"

// XORed with the select's id to key its popup slot apart from the trigger and state record, which
// use the id itself.
static const uint32_t SELECT_KEY = 0x5E1Eu;
static const float ICON_SIZE = 16.0f, ROW_HEIGHT = 32.0f, LIST_MAX_HEIGHT = 300.0f;
// The rate qel_anim_exp uses to ease the trigger's hover amount.
static const float FADE = 0.14f;

static const qel_theme* theme(qel_context* ctx)
{
    return qel_theme_block_get(ctx);
}

// --- Menu rows ---

// The navigation of the popup the row is built in, when one is begun and its id was stored.
static qel_popup_nav* current_popup_nav(qel_context* ctx)
{
    qel_overlay_state* o = qel_overlays(ctx);
    // Returns null outside a popup, and when the stack has overflowed and the top popup's id was
    // never stored. The last stored id is the innermost begun popup.
    if (o->depth.depth == 0 || o->depth.overflow > 0) return nullptr;
    return qel_popup_nav_of(ctx, o->stack[o->depth.depth - 1]);
}

static void menu_row_content(qel_context* ctx, const char* label, const qel_menu_item_options* o)
{
    qel_color strong = qel_color_token(o->destructive ? QEL_COLOR_DANGER : QEL_COLOR_TEXT);
    if (o->icon) qel_icon(ctx, o->icon, ICON_SIZE, o->destructive ? strong : qel_color_token(QEL_COLOR_TEXT_SECONDARY));
    int32_t text = qel_text_leaf(ctx, label, qel_label_visible_len(label), QEL_FONT_BODY, qel_text_body_scaled(ctx),
                                 strong, false, 1.3f);
    qel_node_at(ctx, text)->width = {QEL_SIZE_GROW, 1};
    if (o->shortcut)
        qel_text_leaf_scaled(ctx, o->shortcut, QEL_FONT_BODY, theme(ctx)->text_small,
                             qel_color_token(QEL_COLOR_TEXT_MUTED), 1.3f);
    if (o->checked) qel_icon(ctx, QEL_ICON_CHECK, ICON_SIZE, qel_color_token(QEL_COLOR_TEXT));
}

bool qel_menu_item(qel_context* ctx, const char* label, const qel_menu_item_options* options)
{
    const qel_menu_item_options none = {};
    const qel_menu_item_options* o = options ? options : &none;
    if (!label) label = "";
    qel_popup_nav* nav = current_popup_nav(ctx);
    // Each row takes the next row number in build order, and nav->highlighted refers to these
    // numbers. Outside a popup the row is -1 and is never highlighted.
    int32_t row = nav ? nav->rows++ : -1;
    // The id comes from the label, so rows with the same label in one id scope share an id;
    // select_list pushes each item's index to keep them apart.
    uint32_t id = qel_id(ctx, label);
    bool disabled = qel_item_disabled(ctx, o->disabled);
    qel_interaction it = qel_interact_item(ctx, id, 0, disabled);
    // Hover takes the highlight when the pointer moves, or when the keyboard has not moved the
    // highlight. A row under a resting pointer therefore keeps out of the way of arrow keys.
    if (nav && it.hovered && (qel_mouse_moved(ctx) || !nav->moved_by_keyboard)) {
        nav->highlighted = row;
        nav->moved_by_keyboard = 0;
    }
    bool highlighted = nav && nav->highlighted == row;
    // The eased amount sets the fill's alpha, so the highlight fades in and out instead of
    // snapping.
    float amount = qel_anim_flash(ctx, id, highlighted && !disabled, 0.1f);

    int32_t index = qel_node_open(ctx, id);
    qel_node* n = qel_node_at(ctx, index);
    n->direction = QEL_DIR_ROW;
    n->align = QEL_ALIGN_CENTER;
    n->width = {QEL_SIZE_GROW, 1};
    n->height = {QEL_SIZE_FIXED, ROW_HEIGHT};
    n->pad_left = n->pad_right = 10;
    n->gap = 10;
    n->align_self = QEL_ALIGN_STRETCH;
    qel_node_round(n, qel_row_radius(ctx));
    // A destructive row tints with the danger color at 0.1 alpha, which amount then scales
    // further.
    qel_color tint = o->destructive ? qel_color_alpha(qel_color_resolve(ctx, qel_color_token(QEL_COLOR_DANGER)), 0.1f)
                                    : qel_color_resolve(ctx, qel_color_token(QEL_COLOR_ACTIVE));
    n->fill = qel_color_alpha(tint, amount);
    n->opacity = disabled ? 0.45f : 1.0f;
    qel_node_mark_interactive(ctx, index, 0);
    if (!disabled && it.hovered) qel_set_cursor(ctx, QEL_CURSOR_HAND);
    qel_node_push(ctx, index);
    menu_row_content(ctx, label, o);
    qel_node_pop(ctx);
    qel_set_last_item(ctx, id);

    // A row is chosen by a click, or by Enter while it is highlighted; a disabled row never is.
    if (disabled || !(it.clicked || (highlighted && qel_key_pressed(ctx, QEL_KEY_ENTER)))) return false;
    // Choosing closes every open popup, not just this one. Enter is cleared so later controls in
    // this frame do not act on it again.
    qel_popup_close_all(ctx);
    ctx->input.key_presses[QEL_KEY_ENTER] = 0;
    return true;
}

void qel_menu_separator(qel_context* ctx)
{
    qel_style box = {};
    box.padding = 4;
    box.width = {QEL_SIZE_GROW, 1};
    qel_container_begin(ctx, &box);
    int32_t line = qel_node_sized(ctx, 0, {QEL_SIZE_GROW, 1}, {QEL_SIZE_FIXED, 1});
    qel_node_at(ctx, line)->fill = qel_color_token(QEL_COLOR_BORDER);
    qel_container_end(ctx);
}

void qel_menu_label(qel_context* ctx, const char* text)
{
    qel_style box = {};
    box.padding_top = 8;
    box.padding_bottom = 4;
    box.padding_left = 10;
    qel_container_begin(ctx, &box);
    qel_text_leaf_scaled(ctx, text, QEL_FONT_MEDIUM, theme(ctx)->text_small, qel_color_token(QEL_COLOR_TEXT_MUTED),
                         1.3f);
    qel_container_end(ctx);
}

// --- Select ---

struct select_state {
    float hover;
    char search[96];
};

static void select_open_close(qel_context* ctx, qel_popup_slot* slot, select_state* st, const qel_interaction& it)
{
    // A key activation of the trigger while the list is open does not toggle it. Every toggle
    // clears the search and at_point.
    if (it.clicked && !(slot->open && it.activated_by_key)) {
        // The shell hands over Space and the character it types in one frame: the key opens
        // the list, and its blank must not become the search.
        if (!slot->open && it.activated_by_key) {
            ctx->input.text[0] = 0;
            ctx->input.text_length = 0;
        }
        qel_popup_set_open(ctx, slot->id, !slot->open);
        slot->at_point = 0;
        st->search[0] = 0;
    } else if (!slot->open && it.focused && it.focus_visible &&
               (qel_key_pressed(ctx, QEL_KEY_DOWN) || qel_key_pressed(ctx, QEL_KEY_UP))) {
        qel_popup_set_open(ctx, slot->id, true);
        st->search[0] = 0;
        ctx->input.key_presses[QEL_KEY_UP] = 0;
    }
}

static void select_trigger_content(qel_context* ctx, const char* const* items, uint32_t count, int32_t selected,
                                   const qel_select_options* o)
{
    float size = qel_text_body_scaled(ctx);
    int32_t text;
    // A selection out of range, or null items, shows the placeholder, which defaults to "Select".
    if (selected < 0 || (uint32_t)selected >= count || !items) {
        text = qel_text_leaf(ctx, o->placeholder ? o->placeholder : "Select", -1, QEL_FONT_BODY, size,
                             qel_color_token(QEL_COLOR_TEXT_MUTED), false, 1.3f);
    } else {
        // item_icons is indexed like items, so it needs an entry for the selected index.
        const char* icon = o->item_icons ? o->item_icons[selected] : nullptr;
        if (icon) qel_icon(ctx, icon, ICON_SIZE, qel_color_token(QEL_COLOR_TEXT_SECONDARY));
        text = qel_text_leaf(ctx, items[selected] ? items[selected] : "", -1, QEL_FONT_BODY, size,
                             qel_color_token(QEL_COLOR_TEXT), false, 1.3f);
    }
    qel_node_at(ctx, text)->width = {QEL_SIZE_GROW, 1};
    qel_icon(ctx, QEL_ICON_CHEVRONS_UP_DOWN, ICON_SIZE, qel_color_token(QEL_COLOR_TEXT_MUTED));
}

// The search field; true when its text changed.
static bool select_search(qel_context* ctx, const qel_popup_slot* slot, select_state* st)
{
    qel_style box = {};
    box.padding_top = 2;
    box.padding_bottom = 4;
    box.width = {QEL_SIZE_GROW, 1};
    qel_container_begin(ctx, &box);
    uint32_t field = qel_id(ctx, "#q");
    // The search field is focused on the frame right after the popup opened.
    if (slot->opened_frame + 1 == ctx->clock.frame_count) qel_set_focus(ctx, field, false);
    qel_text_input_opts in = {};
    in.placeholder = "Search";
    in.autofocus = 1;
    in.size = 1;
    uint32_t result = qel_input_text_ex(ctx, field, st->search, (int32_t)sizeof st->search, &in, false, false,
                                        QEL_ICON_SEARCH);
    qel_container_end(ctx);
    return (result & QEL_INPUT_CHANGED) != 0;
}

// Whether the search leaves item i: its text or its search text holds what was typed.
static bool item_matches(const char* const* items, uint32_t i, const qel_select_options* o, const char* search)
{
    const char* also = o->search_texts ? o->search_texts[i] : nullptr;
    return qel_str_contains_nocase(items[i] ? items[i] : "", search) || (also && qel_str_contains_nocase(also, search));
}

// A search highlights the first row it leaves, for Enter to choose; an empty one, or one that
// leaves none, highlights nothing.
static void highlight_first_match(qel_context* ctx, uint32_t popup, const char* const* items, uint32_t count,
                                  const qel_select_options* o, const char* search)
{
    // The highlight is set to row 0, which is the first row select_list builds: with a search,
    // only matching rows are built. moved_by_keyboard keeps a resting pointer from taking the
    // highlight back.
    qel_popup_nav* nav = qel_popup_nav_of(ctx, popup);
    nav->highlighted = -1;
    nav->moved_by_keyboard = 1;
    // The loop stops at the first match, because it only needs to know whether any row is left.
    for (uint32_t i = 0; i < count && items && search[0] && nav->highlighted < 0; i++)
        if (item_matches(items, i, o, search)) nav->highlighted = 0;
}

// The rows of the items that match the search, or a line saying there are none; true when a
// row was chosen.
static bool select_list(qel_context* ctx, const char* const* items, uint32_t count, int32_t* selected,
                        const qel_select_options* o, const char* search)
{
    qel_style list = {};
    list.max_h = LIST_MAX_HEIGHT;
    list.width = {QEL_SIZE_GROW, 1};
    qel_scroll_begin(ctx, qel_id(ctx, "#list"), &list, false);
    bool shown = false, chosen = false;
    for (uint32_t i = 0; i < count && items; i++) {
        // Only a searchable select filters; any other select lists every item.
        if (o->searchable && !item_matches(items, i, o, search)) continue;
        const char* text = items[i] ? items[i] : "";
        shown = true;
        // The item index is pushed onto the id stack so items with equal text get distinct row
        // ids.
        qel_push_id_int(ctx, (int32_t)i);
        qel_menu_item_options row = {};
        row.icon = o->item_icons ? o->item_icons[i] : nullptr;
        // Compared as int64_t, so a *selected of -1 never checks a row.
        row.checked = (int64_t)i == *selected;
        if (qel_menu_item(ctx, text, &row)) {
            *selected = (int32_t)i;
            chosen = true;
        }
        qel_pop_id(ctx);
    }
    // When the search leaves no row, a line saying so is shown in place of the rows.
    if (!shown) {
        qel_style box = {};
        box.padding_top = box.padding_bottom = box.padding_left = 10;
        qel_container_begin(ctx, &box);
        qel_text_leaf_scaled(ctx, "No results", QEL_FONT_BODY, theme(ctx)->text_body,
                             qel_color_token(QEL_COLOR_TEXT_MUTED), 1.3f);
        qel_container_end(ctx);
    }
    qel_scroll_end(ctx);
    return chosen;
}

// The list while it shows: the search and the rows. A chosen row or Escape gives the focus back
// to the select that opened it (shown when keys closed the list), after the contents, which
// drop the focus as they fade.
static void select_popup(qel_context* ctx, uint32_t id, qel_popup_slot* slot, select_state* st,
                         const char* const* items, uint32_t count, int32_t* selected, const qel_select_options* o)
{
    // open is read before qel_popup_begin, which can close the list on Escape.
    const bool open = slot->open;
    const bool escape = qel_key_pressed(ctx, QEL_KEY_ESCAPE), enter = qel_key_pressed(ctx, QEL_KEY_ENTER);
    const bool shown = qel_popup_begin(ctx, slot->id, id, QEL_PLACE_BELOW_START, 0, 6, 0, true);
    // The list counts as escaped when it was open, closed during begin, and Escape was pressed
    // before begin but no longer after it.
    const bool escaped = open && !slot->open && escape && !qel_key_pressed(ctx, QEL_KEY_ESCAPE);  // the list took it
    bool chosen = false;
    if (shown) {
        if (o->searchable && select_search(ctx, slot, st))
            highlight_first_match(ctx, slot->id, items, count, o, st->search);
        chosen = select_list(ctx, items, count, selected, o, st->search);
        qel_popup_end(ctx);
    }
    // The focus ring shows only when a key, Escape or Enter, closed the list; a click gives the
    // focus back without it.
    if (escaped || chosen) qel_set_focus(ctx, id, escaped || enter);
}

bool qel_select(qel_context* ctx, const char* label, const char* const* items, uint32_t count, int32_t* selected,
                const qel_select_options* options)
{
    const qel_select_options none = {};
    const qel_select_options* o = options ? options : &none;
    // A null selected is replaced by a local that resets to -1 on each call, so a choice is not
    // kept across frames.
    int32_t scratch = -1;
    if (!selected) selected = &scratch;
    // Kept so the return value is true exactly when this frame changed the selection.
    int32_t before = *selected;
    uint32_t id = qel_id(ctx, label);
    qel_popup_slot* slot = qel_popup_find(ctx, id ^ SELECT_KEY, true);
    select_state* st = qel_state_record_of<select_state>(ctx, id, "select_state");
    bool disabled = qel_item_disabled(ctx, o->disabled);
    qel_interaction it = qel_interact_item(ctx, id, QEL_INTERACT_FOCUSABLE, disabled);
    // Without a popup slot the select draws only its trigger and never opens.
    if (slot) select_open_close(ctx, slot, st, it);
    bool open = slot && slot->open;
    qel_anim_exp(ctx, &st->hover, it.hovered ? 1.0f : 0.0f, FADE);

    qel_field_trigger f = {id, o->label, o->width, st->hover, open, disabled, 12, 10};
    int32_t node = qel_field_trigger_begin(ctx, &f);
    select_trigger_content(ctx, items, count, *selected, o);
    // The trigger's focus ring is drawn only while the trigger has a visible focus.
    qel_field_trigger_end(ctx, &f, node, it.focused && it.focus_visible ? 1.0f : 0.0f);
    qel_set_last_item(ctx, id);
    // The popup is built after the trigger and placed below it, anchored to the select's id.
    if (slot) select_popup(ctx, id, slot, st, items, count, selected, o);
    return *selected != before;
}
