// The words for an element that cannot be laid out, worked out again from the element when it
// has failed, so that laying out stays free of them.
#include "label_explain.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "barcode.h"
#include "bitmap_font.h"
#include "render.h"
#include "words.h"

namespace {

// The header of the element's column; NULL for the template's own text.
const char* column_of(const csv_table* table, const label_element* e)
{
    return table && e->column >= 0 && e->column < table->columns ? table->header[e->column] : nullptr;
}

bool typed(const csv_table* table)
{
    return table && table->typed;
}

// Where the text comes from: " in column Name", " in the Name field" of a typed table, or nothing
// for the template's own text; the header marked as a line quotes it.
void source_of(const csv_table* table, const label_element* e, char* out, size_t out_size)
{
    const char* column = column_of(table, e);
    char header[WORDS_QUOTE_SIZE];
    if (column) words_mark(header, sizeof header, "the column's name", column, ENGINE_QUOTE_BYTES);
    if (!column) engine_message_clear(out, out_size);
    else if (typed(table)) engine_message(out, out_size, " in the %s field", header);
    else engine_message(out, out_size, " in column %s", header);
}

// What the element's text is called: the role ("name", "price"...) the template gives its
// column, else "text".
const char* role_of(const csv_table* table, const label_element* e)
{
    const char* role = table && e->column >= 0 ? layout_column_role(table, e->column) : nullptr;
    return role ? role : "text";
}

// Dots as millimetres in tenths, rounded up or down, so that a length past another never shows
// as equal to it.
int64_t tenths_of_mm(int64_t dots, int32_t dpi, bool up)
{
    const int64_t tenths = dots * 254;
    return up ? (tenths + dpi - 1) / dpi : tenths / dpi;
}

void explain_barcode(const label_model* model, const csv_table* table, const label_element* e, const char* text,
                     const char* shown, const char* source, char* msg, size_t msg_size)
{
    if (!*text && typed(table)) return engine_message(msg, msg_size, "no barcode typed");
    if (!*text) return engine_message(msg, msg_size, "the barcode cell%s is empty", source);
    if (e->column >= 0 && barcode_is_shortened_number(text) && typed(table))
        return engine_message(msg, msg_size, "the barcode %s%s is a shortened number; type all its digits", shown,
                              source);
    if (e->column >= 0 && barcode_is_shortened_number(text))
        return engine_message(msg, msg_size,
                              "the barcode %s%s is a number the spreadsheet shortened; format the column as text "
                              "and save the sheet again",
                              shown, source);
    char why[160];
    if (barcode_explain(e->symbology, text, why, sizeof why) == ERR_INVALID)
        return engine_message(msg, msg_size, "the barcode %s%s: %s", shown, source, why);
    if (label_mm_to_dots(e->module_mm, model->dpi) < 1)
        return engine_message(msg, msg_size, "the narrowest bar of the barcode%s is under one dot at %d dpi", source,
                              model->dpi);
    if (label_mm_to_dots(e->size_mm, model->dpi) < label_mm_to_dots(2, model->dpi))
        return engine_message(msg, msg_size, "the bars of the barcode%s are under 2 mm tall", source);
    barcode_symbol symbol;
    barcode_encode(e->symbology, text, &symbol);
    const int32_t module = label_mm_to_dots(e->module_mm, model->dpi);
    const int64_t length_dots = (int64_t)symbol.module_count * module;
    const int64_t room_dots = label_barcode_room(model, e, &symbol, module);
    const int64_t length = tenths_of_mm(length_dots, model->dpi, true);
    const int64_t room = room_dots > 0 ? tenths_of_mm(room_dots, model->dpi, false) : 0;
    // A width held at the dots' limit has no true length to say.
    if (module > room_dots)
        return engine_message(msg, msg_size,
                              "the barcode %s%s is too long for this stock: its narrowest bar is wider than the "
                              "%lld.%lld mm this stock has room for",
                              shown, source, (long long)(room / 10), (long long)(room % 10));
    if (length_dots > room_dots)
        return engine_message(msg, msg_size,
                              "the barcode %s%s is too long for this stock: its symbol is %lld.%lld mm long with its "
                              "quiet zones, and this stock has room for %lld.%lld mm",
                              shown, source, (long long)(length / 10), (long long)(length % 10), (long long)(room / 10),
                              (long long)(room % 10));
    // What else stops a symbol that fits its length: the number under it, or the room across it.
    label_element bare = *e;
    bare.human_readable = 0;
    label_barcode_layout layout;
    if (e->human_readable && label_layout_barcode(model, &bare, text, &layout) == ERR_OK)
        return engine_message(msg, msg_size, "the barcode %s%s does not fit this stock with its number under it", shown,
                              source);
    engine_message(msg, msg_size, "the barcode %s%s does not fit this stock", shown, source);
}

void explain_text(const label_model* model, const csv_table* table, const label_element* e, const char* text,
                  engine_error error, const char* shown, const char* source, char* msg, size_t msg_size)
{
    static const char lacks[] = "the label font has no ";
    // The list names what the message has room for whole, and counts the rest.
    const size_t fixed = sizeof lacks - 1 + strlen(source);
    char words[256];
    if (error == ERR_NO_GLYPH && msg_size > fixed &&
        bitmap_font_missing_words(text, 0, words, msg_size - fixed < sizeof words ? msg_size - fixed : sizeof words))
        return engine_message(msg, msg_size, "%s%s%s", lacks, words, source);
    const int least = bitmap_font_size_for_mm(e->min_size_mm > 0 ? e->min_size_mm : e->size_mm, model->dpi);
    const int32_t box = label_mm_to_dots(e->width_mm, model->dpi);
    const int32_t width = box >= 1 ? box : label_width_dots(model);
    if (error == ERR_RANGE && label_text_line_limit(e) == 1 && bitmap_font_measure(text, least) > width) {
        return engine_message(msg, msg_size, "the %s %s%s is too wide for this label", role_of(table, e), shown,
                              source);
    }
    engine_message(msg, msg_size, "%s%s", engine_error_text(error), source);
}

}  // namespace

void label_explain_failure(const label_model* model, const csv_table* table, const label_element* element,
                           const char* text, engine_error error, char* msg, size_t msg_size)
{
    engine_message_clear(msg, msg_size);
    if (!model || !element || !text) return;
    char shown[WORDS_QUOTE_SIZE], source[WORDS_QUOTE_SIZE + 32];
    words_mark(shown, sizeof shown, "it", text, ENGINE_QUOTE_BYTES);
    source_of(table, element, source, sizeof source);
    if (element->kind == LABEL_TEXT) explain_text(model, table, element, text, error, shown, source, msg, msg_size);
    else if (element->kind != LABEL_RULE) explain_barcode(model, table, element, text, shown, source, msg, msg_size);
}

void label_explain_cut(const csv_table* table, const label_element* element, const char* line, size_t length,
                       char* msg, size_t msg_size)
{
    engine_message_clear(msg, msg_size);
    if (!element || !line) return;
    const std::string cut(line, length);
    char shown[WORDS_QUOTE_SIZE], source[WORDS_QUOTE_SIZE + 32];
    words_mark(shown, sizeof shown, "it", cut.c_str(), ENGINE_QUOTE_BYTES);
    source_of(table, element, source, sizeof source);
    engine_message(msg, msg_size, "the %s%s is cut after \"%s\"", role_of(table, element), source, shown);
}

void label_explain_missing(const csv_table* table, const label_element* element, char* msg, size_t msg_size)
{
    engine_message_clear(msg, msg_size);
    const char* column = element ? column_of(table, element) : nullptr;
    if (!column) return;
    char source[WORDS_QUOTE_SIZE + 32];
    source_of(table, element, source, sizeof source);
    if (typed(table)) engine_message(msg, msg_size, "no %s typed", role_of(table, element));
    else engine_message(msg, msg_size, "no %s%s", role_of(table, element), source);
}
