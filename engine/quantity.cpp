// Per-row quantities from a quantity column or the copy count, and the words of their limits.
#include "quantity.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "words.h"

// A value stops growing past this, so that long digit runs cannot overflow it.
static const long QUANTITY_VALUE_CAP = 1000000;

// The cell without leading and trailing white space, as its start and *length.
static const char* quantity_trim(const char* cell, size_t* length)
{
    while (isspace((unsigned char)*cell)) cell++;
    size_t n = strlen(cell);
    while (n > 0 && isspace((unsigned char)cell[n - 1])) n--;
    *length = n;
    return cell;
}

int32_t quantity_of_copies(int32_t copies, char* msg, size_t msg_size)
{
    engine_message_clear(msg, msg_size);
    if (copies <= 0) return 1;
    if (copies <= QUANTITY_MAX_PER_ROW) return copies;
    engine_message(msg, msg_size, "%d copies is more than %d of one label", copies, QUANTITY_MAX_PER_ROW);
    return -1;
}

// Every byte is read, not only a first stretch, so that junk behind a long run of zeros is still
// refused.
static int32_t quantity_parse(const char* text, size_t length, const char* column, char* msg, size_t msg_size)
{
    char why[96] = "";
    const bool negative = text[0] == '-';
    long value = 0;
    for (size_t i = negative ? 1 : 0; i < length && !why[0]; i++) {
        const char c = text[i];
        if (c == ',' || c == '.') snprintf(why, sizeof why, "is not a whole number");
        else if (c < '0' || c > '9') snprintf(why, sizeof why, "is not a number");
        else if (value <= QUANTITY_VALUE_CAP) value = value * 10 + (c - '0');
    }
    if (!why[0] && negative && length == 1) snprintf(why, sizeof why, "is not a number");
    else if (!why[0] && negative)
        snprintf(why, sizeof why, "cannot be printed: quantities are whole numbers from 0 to %d", QUANTITY_MAX_PER_ROW);
    if (!why[0] && value > QUANTITY_MAX_PER_ROW)
        snprintf(why, sizeof why, "is more than %d of one label", QUANTITY_MAX_PER_ROW);
    if (!why[0]) return (int32_t)value;
    // As the cell holds it without its blanks, cut when it is longer than a quote.
    const std::string cell(text, length);
    char shown[WORDS_QUOTE_SIZE], header[WORDS_QUOTE_SIZE];
    words_mark(shown, sizeof shown, "it", cell.c_str(), ENGINE_QUOTE_BYTES);
    words_mark(header, sizeof header, "the column's name", column, ENGINE_QUOTE_BYTES);
    engine_message(msg, msg_size, "the quantity \"%s\" in column %s %s", shown, header, why);
    return -1;
}

int32_t quantity_of_cell(const csv_table* table, int32_t row, int32_t column, bool* blank, char* msg,
                         size_t msg_size)
{
    engine_message_clear(msg, msg_size);
    size_t length = 0;
    const char* text = quantity_trim(csv_cell(table, row, column), &length);
    *blank = length == 0;
    return *blank ? 1 : quantity_parse(text, length, table->header[column], msg, msg_size);
}

void quantity_limit_message(int64_t labels, char* msg, size_t msg_size)
{
    engine_message(msg, msg_size, "this job would print %lld labels; %d is the limit - split it with --rows FIRST:COUNT",
                   (long long)labels, QUANTITY_MAX_PER_JOB);
}
