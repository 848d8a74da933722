// Label models and the template builder. Template geometry is computed in single precision from
// the label size so that every stock gets its own proportions.
#include "label_model.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "bitmap_font.h"

// Zeroing the whole model leaves it with no elements. The description pointer is stored, not
// copied, so it must outlive the model. A dpi below 1 becomes 203.
void label_model_init(label_model* model, const char* description, float width_mm, float height_mm, int32_t dpi)
{
    if (!model) return;
    memset(model, 0, sizeof *model);
    model->description = description;
    model->width_mm = width_mm;
    model->height_mm = height_mm;
    model->dpi = dpi < 1 ? 203 : dpi;
}

label_element* label_add_element(label_model* model, uint32_t kind)
{
    // Returns NULL when the model is full or its count is negative, so callers adding past
    // LABEL_MAX_ELEMENTS get no element.
    if (!model || model->element_count < 0 || model->element_count >= LABEL_MAX_ELEMENTS) return nullptr;
    label_element* e = &model->elements[model->element_count++];
    memset(e, 0, sizeof *e);
    e->kind = kind;
    e->size_mm = 3.0f;
    e->module_mm = 0.25f;
    e->human_readable = 1;
    // Column -1 marks the template's own text rather than a table column.
    e->column = -1;
    return e;
}

int32_t label_text_line_limit(const label_element* element)
{
    // A max_lines below 1 means two lines, so a fresh element wraps to at most two.
    return element->max_lines < 1 ? 2 : element->max_lines;
}

namespace {

// These values index the roles table directly, so their order must match its rows.
enum layout_role { ROLE_NAME, ROLE_PRICE, ROLE_BARCODE };

// Each list ends with NULL. Its order is priority: role_column takes the first header the table
// has, so a table holding both "Product" and "Name" binds the name role to "Name".
const char* const name_synonyms[] = {
    "Name", "Product", "Item", "Title", "Description", "Variant", "SKU name",
    "\xE5\x90\x8D\xE7\xA7\xB0",                          // 名称
    "\xE5\x93\x81\xE5\x90\x8D",                          // 品名
    "\xE5\x95\x86\xE5\x93\x81\xE5\x90\x8D",              // 商品名
    "\xE5\x95\x86\xE5\x93\x81\xE5\x90\x8D\xE7\xA7\xB0",  // 商品名称
    "\xE5\x95\x86\xE5\x93\x81",                          // 商品
    "\xE4\xBA\xA7\xE5\x93\x81",                          // 产品
    "\xE4\xBA\xA7\xE5\x93\x81\xE5\x90\x8D",              // 产品名
    "\xE5\x90\x8D\xE5\xAD\x97",                          // 名字
    nullptr,
};
const char* const price_synonyms[] = {
    "Price", "Retail", "Amount", "Unit price", "Sell price", "MSRP",
    "\xE4\xBB\xB7\xE6\xA0\xBC",              // 价格
    "\xE5\x94\xAE\xE4\xBB\xB7",              // 售价
    "\xE5\x8D\x95\xE4\xBB\xB7",              // 单价
    "\xE4\xBB\xB7\xE9\x92\xB1",              // 价钱
    "\xE9\x9B\xB6\xE5\x94\xAE\xE4\xBB\xB7",  // 零售价
    "\xE5\xAE\x9A\xE4\xBB\xB7",              // 定价
    "\xE9\x87\x91\xE9\xA2\x9D",              // 金额
    nullptr,
};
const char* const barcode_synonyms[] = {
    "Barcode", "EAN", "UPC", "SKU", "Code", "GTIN", "ISBN",
    "\xE6\x9D\xA1\xE7\xA0\x81",                          // 条码
    "\xE6\x9D\xA1\xE5\xBD\xA2\xE7\xA0\x81",              // 条形码
    "\xE6\x9D\xA1\xE5\x9E\x8B\xE7\xA0\x81",              // 条型码
    "\xE7\xBC\x96\xE7\xA0\x81",                          // 编码
    "\xE5\x95\x86\xE5\x93\x81\xE7\xBC\x96\xE7\xA0\x81",  // 商品编码
    "\xE8\xB4\xA7\xE5\x8F\xB7",                          // 货号
    nullptr,
};

// For each role: the headers that bind it, the placeholder text an unbound element carries, and
// the word messages use for it.
const struct {
    const char* const* synonyms;
    const char* placeholder;
    const char* name;
} roles[] = {
    {name_synonyms, "{Name}", "name"},
    {price_synonyms, "{Price}", "price"},
    {barcode_synonyms, "{Barcode}", "barcode"},
};

// The shared quantities of every template, in millimetres.
struct layout_frame {
    label_model* model;
    const csv_table* table;
    // Set in layout_build: w and h are the label's size, s its shorter side, m the margin, and iw
    // the width between the two margins.
    float w, h, s, m, iw;
};

float clampf(float v, float lo, float hi)
{
    return v < lo ? lo : v > hi ? hi : v;
}

// A length in dots at the label's resolution, in millimetres.
float mm_of_dots(const layout_frame& f, int dots)
{
    // For example, 8 dots at 203 dpi are 8 × 25.4 / 203, about 1.0 mm.
    return (float)dots * 25.4f / (float)f.model->dpi;
}

// A text size snapped to the font ladder.
float snap(const layout_frame& f, float v)
{
    // Converts millimetres to a font size at the label's dpi and back, so a template's text size
    // is one the font actually draws.
    return mm_of_dots(f, bitmap_font_size_for_mm(v, f.model->dpi));
}

// The line height of a text size, in millimetres.
float lines(const layout_frame& f, float v)
{
    return mm_of_dots(f, bitmap_font_line_height(bitmap_font_size_for_mm(v, f.model->dpi)));
}

// The column the role's first synonym that the table has names; -1 when none does.
int32_t role_column(const csv_table* table, layout_role role)
{
    int32_t column = -1;
    // The loop stops at the first synonym found, keeping priority by list order.
    for (const char* const* name = roles[role].synonyms; *name && column < 0; name++)
        column = csv_find_column(table, *name);
    return column;
}

// An element bound to the role's column, or carrying the role's placeholder.
label_element* add_role(layout_frame& f, uint32_t kind, layout_role role, float x, float y, float width)
{
    label_element* e = label_add_element(f.model, kind);
    e->column = role_column(f.table, role);
    // An unbound role keeps its placeholder, such as "{Price}", as text; layout_missing_role looks
    // for exactly this.
    if (e->column < 0) snprintf(e->text, sizeof e->text, "%s", roles[role].placeholder);
    e->x_mm = x;
    e->y_mm = y;
    e->width_mm = width;
    return e;
}

label_element* add_text(layout_frame& f, layout_role role, float x, float y, float width, float size, uint32_t align,
                        int bold)
{
    label_element* e = add_role(f, LABEL_TEXT, role, x, y, width);
    e->size_mm = size;
    e->align = align;
    e->bold = bold;
    return e;
}

// A price on one line, never broken inside a word: one too wide for its box shrinks, but never
// below the name beside it.
label_element* add_price(layout_frame& f, float x, float y, float width, float size, float name_size)
{
    label_element* e = add_text(f, ROLE_PRICE, x, y, width, size, ALIGN_RIGHT, 1);
    e->max_lines = 1;
    // Setting min_size_mm to the name's size stops a shrinking price from getting smaller than the
    // name.
    e->min_size_mm = name_size;
    return e;
}

void layout_price(layout_frame& f)
{
    // For a 50 × 30 mm label, s = 30 and m = 1.8; the name asks for 3.45 mm and the price for 9 mm
    // before snapping.
    float ns = snap(f, clampf(0.115f * f.s, 2.2f, 4.5f));
    float ps = snap(f, clampf(0.3f * f.s, 4, 12));
    label_element* name;
    // Portrait stock puts the name at the top and the price near the bottom. Landscape stock
    // splits the width at 52%: on 50 × 30 the name box starts at 1.8 mm and is 24.1 mm wide, and
    // the price box starts at 26 mm and is 22.2 mm wide.
    if (f.w < f.h) {
        name = add_text(f, ROLE_NAME, f.m, 0.8f * f.m, f.iw, ns, ALIGN_LEFT, 0);
        add_price(f, f.m, f.h - f.m - 1.05f * lines(f, ps), f.iw, ps, ns);
    } else {
        name = add_text(f, ROLE_NAME, f.m, (f.h - lines(f, ns)) / 2, 0.52f * f.iw, ns, ALIGN_LEFT, 0);
        add_price(f, 0.52f * f.w, (f.h - lines(f, ps)) / 2, f.w - 0.52f * f.w - f.m, ps, ns);
    }
    name->max_lines = 2;
}

void layout_barcode(layout_frame& f)
{
    float ns = snap(f, clampf(0.105f * f.s, 2, 4.5f));
    add_text(f, ROLE_NAME, f.m, 0.8f * f.m, f.iw, ns, ALIGN_LEFT, 0)->max_lines = 2;
    // The barcode starts below two-line room for the name, sized at 1.6 times the name size, plus
    // 1.3 margins.
    float y = 1.6f * ns + 0.8f * f.m + 0.5f * f.m;
    bool portrait = f.h > f.w;
    label_element* b = add_role(f, LABEL_BARCODE, ROLE_BARCODE, f.m, y, f.iw);
    b->symbology = SYMBOLOGY_CODE128;
    b->align = ALIGN_CENTER;
    b->height_mm = f.h - y - 0.8f * f.m;
    // Bar height is 62% of the box, clamped to 4 to 10 mm. On 50 × 30 with a name near 3.15 mm,
    // the box is about 21 mm tall, so the bars come out at 10 mm.
    b->size_mm = clampf(0.62f * b->height_mm, 4, 10);
    // On portrait stock the symbol turns 90 degrees so its length runs along the longer side.
    b->rotation_deg = portrait ? 90 : 0;
}

void layout_name(layout_frame& f)
{
    float ns = snap(f, clampf(0.18f * f.s, 2.5f, 8));
    // Vertically centred on a single line's height; a second line extends below the centre.
    add_text(f, ROLE_NAME, f.m, (f.h - lines(f, ns)) / 2, f.iw, ns, ALIGN_CENTER, 0)->max_lines = 2;
}

void layout_plain(layout_frame& f)
{
    float ns = snap(f, clampf(0.1f * f.s, 2, 3.5f));
    // Both elements sit at the top. The name takes the left 58% of the label, and the price the
    // remaining 42% less the right margin.
    add_text(f, ROLE_NAME, f.m, 0.8f * f.m, 0.58f * f.w, ns, ALIGN_LEFT, 0);
    add_price(f, 0.58f * f.w, 0.8f * f.m, 0.42f * f.w - f.m, snap(f, clampf(0.16f * f.s, 3, 6)), ns);
}

const struct {
    const char* id;
    void (*build)(layout_frame&);
} layouts[] = {
    {"price", layout_price},
    {"barcode", layout_barcode},
    {"name", layout_name},
    {"plain", layout_plain},
};

}  // namespace

engine_error layout_build(label_model* model, const char* template_id, const csv_table* table)
{
    if (!model || !template_id) return ERR_INVALID;
    // Reset before the id search, so an unknown template_id leaves the model with no elements as
    // well as returning ERR_INVALID.
    model->element_count = 0;
    for (const auto& layout : layouts) {
        if (strcmp(layout.id, template_id) != 0) continue;
        layout_frame f = {model, table, model->width_mm, model->height_mm, 0, 0, 0};
        f.s = f.w < f.h ? f.w : f.h;
        f.m = clampf(0.06f * f.s, 1, 3);
        f.iw = f.w - 2 * f.m;
        layout.build(f);
        return ERR_OK;
    }
    return ERR_INVALID;
}

const char* layout_missing_role(const label_model* model)
{
    for (int32_t i = 0; model && i < model->element_count && i < LABEL_MAX_ELEMENTS; i++) {
        const label_element& e = model->elements[i];
        for (const auto& role : roles)
            if (e.column < 0 && strcmp(e.text, role.placeholder) == 0) return role.name;
    }
    return nullptr;
}

const char* layout_column_role(const csv_table* table, int32_t column)
{
    // Roles are tried in the order name, price, barcode, so a column bound by more than one role
    // is reported as the first.
    for (layout_role role : {ROLE_NAME, ROLE_PRICE, ROLE_BARCODE})
        if (column >= 0 && role_column(table, role) == column) return roles[role].name;
    return nullptr;
}

const char* const* layout_role_synonyms(const char* role)
{
    for (const auto& r : roles)
        if (role && strcmp(role, r.name) == 0) return r.synonyms;
    return nullptr;
}

void layout_role_names(const char* role, char* out, size_t out_size)
{
    engine_message_clear(out, out_size);
    const char* const* names = layout_role_synonyms(role);
    // The loop stops once used reaches out_size; snprintf has already cut the last name. For the
    // price role this writes "Price, Retail, … or " followed by the last synonym.
    for (size_t used = 0, i = 0; names && names[i] && used < out_size; i++) {
        // The separator before the final name is " or " and ", " before every other name after the
        // first, so the last name reads as the alternative.
        const char* between = i == 0 ? "" : names[i + 1] ? ", " : " or ";
        const int n = snprintf(out + used, out_size - used, "%s%s", between, names[i]);
        used += n > 0 ? (size_t)n : 0;
    }
}
