// Buttons: the variant palettes, the size table and the button node with its content (label,
// icons, spinner); the cross-fading icon, the spinner node and the small buttons at the end of
// fields that other widgets reuse. The shared hover, press and focus feel comes from widget_feel.
#include "qel/button.h"

#include <cmath>
#include <cstring>

#include "core/core.h"
#include "qel/anim.h"
#include "qel/arena.h"
#include "qel/color.h"
#include "qel/draw.h"
#include "qel/font.h"
#include "qel/id.h"
#include "qel/state.h"
#include "qel/text_units.h"
#include "qel/text_widgets.h"
#include "qel/theme.h"
#include "qel/tooltip.h"
#include "qel/widget_feel.h"
#include "kit/scopes.h"
#include "kit/widget_nodes.h"

// XORed into a button's id so its icon cross-fade gets a state entry of its own.
static const uint32_t ICON_FADE_KEY = 0x1C05A9u;
static const float PRESSED_SCALE = 0.97f;
static const float CROSSFADE_SECONDS = 0.2f;
static const int32_t CROSSFADE_BYTES = 7;

// --- Palette ---

qel_button_style* qel_button_palette(qel_button_style* out, qel_context* ctx, uint32_t variant, bool selected)
{
    // A colour of 0 has a zero alpha byte and stands for none: open_button draws a border only
    // when that byte is non-zero.
    auto slot = [ctx](uint32_t s) { return qel_theme_color(ctx, (int32_t)s); };
    bool accent = qel_theme_get_accent(ctx) != 0;
    qel_color page = slot(QEL_COLOR_BACKGROUND), text = slot(QEL_COLOR_TEXT);
    switch (variant) {
    case QEL_BUTTON_PRIMARY: {
        // With an accent set, the primary variant takes the accent slots in place of the primary
        // ones.
        qel_color base = slot(accent ? QEL_COLOR_ACCENT : QEL_COLOR_PRIMARY);
        *out = {base, qel_color_mix(base, page, 0.14f), qel_color_mix(base, page, 0.06f),
                slot(accent ? QEL_COLOR_ON_ACCENT : QEL_COLOR_ON_PRIMARY), 0, 0};
        break;
    }
    case QEL_BUTTON_OUTLINE:
        *out = {0, slot(QEL_COLOR_HOVER), slot(QEL_COLOR_ACTIVE), text, qel_border_color(ctx, 0),
                slot(QEL_COLOR_BORDER_STRONG)};
        break;
    case QEL_BUTTON_GHOST: {
        qel_color active = slot(QEL_COLOR_ACTIVE);
        *out = {selected ? active : 0, selected ? active : slot(QEL_COLOR_HOVER), active, text, 0, 0};
        break;
    }
    case QEL_BUTTON_DANGER: {
        qel_color danger = slot(QEL_COLOR_DANGER);
        // Danger text is a fixed colour chosen by dark mode, not a theme slot.
        qel_color on_danger = qel_dark_mode(ctx) ? 0xFF0C0A1Au : 0xFFFFFFFFu;
        *out = {danger, qel_color_mix(danger, page, 0.12f), qel_color_mix(danger, page, 0.05f), on_danger, 0, 0};
        break;
    }
    case QEL_BUTTON_LINK:
        *out = {0, 0, 0, slot(accent ? QEL_COLOR_ACCENT_STRONG : QEL_COLOR_TEXT), 0, 0};
        break;
    // Catches the secondary variant and anything else. Its rest fill is the text colour at 6.5%
    // alpha, or a mix toward the active colour when selected.
    default: {
        qel_color rest =
            selected ? qel_color_mix(slot(QEL_COLOR_ACTIVE), text, 0.1f) : qel_color_alpha(text, 0.065f);
        *out = {rest, qel_color_alpha(text, 0.1f), qel_color_alpha(text, 0.13f), text, 0, 0};
        break;
    }
    }
    return out;
}

// --- Pieces ---

struct crossfade_state {
    // Up to 7 bytes of glyphs plus the terminator.
    char current[CROSSFADE_BYTES + 1];
    char previous[CROSSFADE_BYTES + 1];
    float t;
};

// The bytes of the glyphs that are kept and compared: whole characters within the first 7.
static int32_t kept_length(const char* glyphs)
{
    return qel_utf8_fit(glyphs, (int32_t)strlen(glyphs), CROSSFADE_BYTES);
}

static int32_t fading_glyph(qel_context* ctx, const char* glyphs, float size, qel_color color, float opacity,
                            float scale)
{
    int32_t index = qel_node_text(ctx, glyphs, -1, QEL_FONT_ICON, size, color, false);
    qel_node* n = qel_node_at(ctx, index);
    n->line_height = 1.0f;
    n->align_self = QEL_ALIGN_CENTER;
    // The outgoing glyph's 1 − 1.6t falls below zero once t passes 0.625; this floor holds it at a
    // tiny positive value.
    n->opacity = fmaxf(0.001f, opacity);
    n->scale = scale;
    return index;
}

void qel_crossfade_label(qel_context* ctx, uint32_t id, const char* glyphs, float size, qel_color color)
{
    if (!glyphs) glyphs = "";
    auto* s = (crossfade_state*)qel_state_get(ctx, id, sizeof(crossfade_state));
    int32_t kept = kept_length(glyphs);
    // Only the kept prefix is compared, so labels that differ only past their first 7 bytes count
    // as unchanged.
    if ((int32_t)strlen(s->current) != kept || memcmp(s->current, glyphs, (size_t)kept) != 0) {
        // A first label has nothing to fade from and shows at once with t at 1.
        if (s->current[0]) {
            memcpy(s->previous, s->current, sizeof s->previous);
            s->t = 0.0f;
        } else {
            s->t = 1.0f;
        }
        memcpy(s->current, glyphs, (size_t)kept);
        s->current[kept] = 0;
    }
    float t = qel_anim_exp(ctx, &s->t, 1.0f, CROSSFADE_SECONDS);
    // previous is never cleared, so once it is set only t reaching 1 returns to the plain glyph.
    if (t >= 1.0f || !s->previous[0]) {
        qel_icon_glyph(ctx, glyphs, size, color);
        return;
    }
    // Both glyphs are stacked in one size-by-size box. The old one shrinks and fades while the new
    // one grows from 0.55 to 1. At t = 0.5 the old glyph is at opacity 0.2 and the new at 0.5,
    // both at scale 0.775.
    int32_t box = qel_node_sized(ctx, 0, {QEL_SIZE_FIXED, size}, {QEL_SIZE_FIXED, size});
    qel_node* n = qel_node_at(ctx, box);
    n->direction = QEL_DIR_STACK;
    n->align = QEL_ALIGN_START;
    n->justify = QEL_JUSTIFY_CENTER;
    n->align_self = QEL_ALIGN_CENTER;
    qel_node_push(ctx, box);
    fading_glyph(ctx, s->previous, size, color, 1.0f - 1.6f * t, 1.0f - 0.45f * t);
    fading_glyph(ctx, glyphs, size, color, t, 0.55f + 0.45f * t);
    qel_node_pop(ctx);
}

static void spinner_draw(qel_context* ctx, const qel_node* node, void* user)
{
    const qel_rect& r = node->rect;
    // For a 14-pixel node: radius 7, drawn at 6 with thickness 1.54, or 1.5 at the least.
    float radius = fminf(r.w, r.h) * 0.5f;
    qel_draw_spinner(ctx, {r.x + r.w * 0.5f, r.y + r.h * 0.5f}, radius - 1.0f, fmaxf(1.5f, 0.22f * radius),
                     *(const qel_color*)user);
}

int32_t qel_spinner_node(qel_context* ctx, float size, qel_color color)
{
    int32_t index = qel_node_sized(ctx, 0, {QEL_SIZE_FIXED, size}, {QEL_SIZE_FIXED, size});
    // The node keeps only a pointer, so the colour is copied into arena memory rather than
    // pointing at the argument.
    auto* payload = (qel_color*)qel_arena_alloc(ctx, sizeof(qel_color));
    *payload = color;
    qel_node* n = qel_node_at(ctx, index);
    n->align_self = QEL_ALIGN_CENTER;
    n->draw = spinner_draw;
    n->draw_user = payload;
    return index;
}

uint32_t qel_scoped_id(qel_context* ctx, uint32_t seed)
{
    // The parent's id and child count are hashed, least significant byte first, so siblings added
    // at different positions get different ids. With no parent all eight bytes stay zero.
    uint8_t bytes[8] = {};
    if (const qel_node* p = qel_node_at(ctx, qel_node_parent(ctx))) {
        for (int i = 0; i < 4; i++) {
            bytes[i] = (uint8_t)(p->id >> (8 * i));
            bytes[4 + i] = (uint8_t)((uint32_t)p->child_count >> (8 * i));
        }
    }
    return qel_hash_bytes(bytes, sizeof bytes, seed);
}

// --- Buttons ---

struct button_size {
    float text, pad, icon;
};

static button_size size_of(qel_context* ctx, uint32_t size)
{
    const qel_theme* t = &ctx->theme.current;
    // Size 1 is small and 2 is large; any other value gets the body sizes. Padding and icon sizes
    // are not scaled.
    if (size == 1) return {t->text_small * t->ui_scale, 11, 14};
    if (size == 2) return {(t->text_large - 1) * t->ui_scale, 18, 18};
    return {t->text_body * t->ui_scale, 14, 16};
}

// The button's id, and for a text button the length of its label's shown part.
static uint32_t button_id(qel_context* ctx, const char* label, const char* icon, const char* tooltip,
                          int32_t* visible)
{
    // Icon buttons hash the tooltip and then the icon on top of it. The same icon with different
    // tooltips gives different ids; without a tooltip the icon alone decides.
    if (label) return qel_label_id(ctx, label, visible);
    uint32_t id = qel_id(ctx, tooltip ? tooltip : icon);
    return tooltip ? qel_hash_str(icon, id) : id;
}

static uint32_t resolve_variant(qel_context* ctx, uint32_t variant, bool icon_only)
{
    if (variant == QEL_BUTTON_AUTO)
        return icon_only || qel_scope_find<qel_button_group_scope>(ctx) ? QEL_BUTTON_GHOST : QEL_BUTTON_SECONDARY;
    // Relies on the variants from primary to link being contiguous values; anything outside them
    // falls back to secondary.
    return variant >= QEL_BUTTON_PRIMARY && variant <= QEL_BUTTON_LINK ? variant : QEL_BUTTON_SECONDARY;
}

// The button node, sized and coloured for this frame's motion.
static int32_t open_button(qel_context* ctx, uint32_t id, const qel_button_opts* o, bool icon_only, float height,
                           float pad, const qel_button_style& style, const qel_widget_motion& motion, bool held)
{
    int32_t index = qel_node_sized(ctx, id, {QEL_SIZE_FIT, 0}, {QEL_SIZE_FIXED, height});
    qel_node* n = qel_node_at(ctx, index);
    n->direction = QEL_DIR_ROW;
    n->align = QEL_ALIGN_CENTER;
    n->justify = QEL_JUSTIFY_CENTER;
    n->gap = 6;
    // An icon-only button is square: its width equals its height.
    if (icon_only) n->width = {QEL_SIZE_FIXED, height};
    else n->pad_left = n->pad_right = pad;
    // full_width beats an explicit width, which beats fitting the content.
    if (o->full_width) {
        n->align_self = QEL_ALIGN_STRETCH;
        n->width = {QEL_SIZE_GROW, 1};
    } else if (o->width.kind != QEL_SIZE_FIT) {
        n->width = o->width;
    } else {
        n->align_self = QEL_ALIGN_OWN_SIZE;
    }
    // Capped at half the height so corners never exceed a pill shape.
    float radius = fminf(ctx->theme.current.radius_small, height * 0.5f);
    for (float& r : n->radii) r = radius;
    // While held the press colour is used outright; otherwise the rest fill blends toward the
    // hover colour by the motion's hover amount.
    n->fill = held ? style.press : qel_color_mix(style.background, style.hover, motion.hover);
    if (style.border >> 24) {
        n->border_width = 1;
        n->border = qel_color_mix(style.border, style.border_hover, motion.hover);
    }
    n->scale = motion.press[0];
    return index;
}

static void button_content(qel_context* ctx, uint32_t id, const char* label, int32_t visible, const char* icon,
                           const qel_button_opts* o, const button_size& size, qel_color color)
{
    bool icon_only = !label;
    // While loading, a spinner two pixels smaller replaces the icon, including an icon-only
    // button's own icon.
    if (o->loading) qel_spinner_node(ctx, size.icon - 2, color);
    else if (icon_only || o->leading_icon)
        qel_crossfade_label(ctx, id ^ ICON_FADE_KEY, icon_only ? icon : o->leading_icon, size.icon, color);
    if (icon_only) return;
    // visible is 0 for an empty label or one starting with "##", which draws no text node.
    if (visible > 0) {
        int32_t text = qel_node_text(ctx, label, visible, QEL_FONT_MEDIUM, size.text, color, false);
        qel_node_at(ctx, text)->line_height = 1.3f;
    }
    if (o->trailing_icon) qel_icon_glyph(ctx, o->trailing_icon, size.icon, color);
}

bool qel_button_ex(qel_context* ctx, const char* label, const char* icon, const qel_button_opts* options)
{
    const qel_button_opts none = {};
    const qel_button_opts* o = options ? options : &none;
    bool icon_only = !label;
    int32_t visible = 0;
    uint32_t id = button_id(ctx, label, icon, o->tooltip, &visible);
    bool disabled = qel_item_disabled(ctx, o->disabled);
    qel_interaction it = qel_interact_item(ctx, id, QEL_INTERACT_FOCUSABLE, disabled);
    qel_widget_motion motion = qel_widget_motion_update(ctx, id, &it, PRESSED_SCALE);

    uint32_t variant = resolve_variant(ctx, o->variant, icon_only);
    qel_button_style style;
    qel_button_palette(&style, ctx, variant, o->selected != 0);
    // A custom colour replaces only the content colour, not the fill.
    if (qel_color_arg(o->custom_color, 0)) style.text = qel_color_resolve(ctx, o->custom_color);
    button_size size = size_of(ctx, o->size);
    float pad = variant == QEL_BUTTON_LINK ? 2.0f : size.pad;

    int32_t node =
        open_button(ctx, id, o, icon_only, qel_control_height(ctx, o->size), pad, style, motion, it.held != 0);
    qel_node_clickable(ctx, node, id, disabled);
    // Gloss is drawn only on primary and danger buttons, weaker while held.
    if (!disabled && (variant == QEL_BUTTON_PRIMARY || variant == QEL_BUTTON_DANGER))
        qel_node_gloss(ctx, node, it.held ? 0.2f : 0.55f);
    qel_node_push(ctx, node);
    button_content(ctx, id, label, visible, icon, o, size, style.text);
    qel_node_pop(ctx);
    if (variant == QEL_BUTTON_LINK) qel_node_underline(ctx, node, motion.hover, style.text, motion.focus);
    else qel_focus_ring(ctx, node, motion.focus);
    qel_set_last_item(ctx, id);
    if (o->tooltip)
        qel_tooltip(ctx, o->shortcut ? qel_arena_sprintf(ctx, "%s  \xC2\xB7  %s", o->tooltip, o->shortcut) : o->tooltip);
    // The interaction still runs for disabled or loading buttons, but they never report a click.
    bool clicked = o->repeat ? qel_press_repeats(ctx, id, &it) : it.clicked != 0;
    return clicked && !disabled && !o->loading;
}

bool qel_button(qel_context* ctx, const char* label, const qel_button_opts* options)
{
    // A null label becomes "", which stays a text button with no text rather than an icon-only
    // one.
    return qel_button_ex(ctx, label ? label : "", nullptr, options);
}

bool qel_icon_button(qel_context* ctx, const char* icon, const qel_button_opts* options)
{
    return qel_button_ex(ctx, nullptr, icon ? icon : "", options);
}

// options arrives by value, so forcing the small size and fixed width leaves the caller's struct
// untouched.
bool qel_field_button(qel_context* ctx, int32_t box, const char* glyph, qel_button_opts options, float side)
{
    options.size = 1;
    options.width = {QEL_SIZE_FIXED, side};
    bool clicked = qel_icon_button(ctx, glyph, &options);
    // The button just added is the box's last child; its height is overridden from the control
    // height to side, so it comes out side by side square.
    qel_node_at(ctx, qel_node_at(ctx, box)->last_child)->height = {QEL_SIZE_FIXED, side};
    return clicked;
}
