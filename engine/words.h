// A person's words in the lines both programs show: a message marks each word it quotes (a path,
// a command-line word, a header, a cell, a queue's name), and one writer turns the message into the
// line, with the word in its place and, at the line's end, each character it hides named.
#pragma once

#include <cstdarg>
#include <cstddef>

#include "engine/errors.h"

// The most bytes of a path or a queue's name a line quotes before it cuts it (a cell, a header
// or a value is cut at ENGINE_QUOTE_BYTES), and of a subject.
constexpr size_t WORDS_PATH_BYTES = 1024, WORDS_SUBJECT_BYTES = 32;

// The size of a buffer that holds a word marked from at most `most` bytes of text.
#define WORDS_MARK_SIZE(most) (4 * ((size_t)(most) + WORDS_SUBJECT_BYTES) + 16)
constexpr size_t WORDS_QUOTE_SIZE = WORDS_MARK_SIZE(ENGINE_QUOTE_BYTES), WORDS_PATH_SIZE = WORDS_MARK_SIZE(WORDS_PATH_BYTES);

// Marks text for a message, into out: words_line shows it in its place, cut as engine_quote cuts
// it to `most` bytes, and ends the line with a clause that names each character of it that cannot
// be seen, after the subject: "the name" gives "; the name ends with a no-break space (U+00A0)";
// an empty subject gives the word itself in quotes, "; \"Qty \" ends with ...". The bytes that
// mark it are escaped where the text or the subject holds them, so that no text can forge a mark.
// Returns out ("" when out_size is too small for the mark).
const char* words_mark(char* out, size_t out_size, const char* subject, const char* text, size_t most);

// As words_mark, but the word is not shown in its place: only its clause ends the line.
const char* words_mark_unshown(char* out, size_t out_size, const char* subject, const char* text, size_t most);

// A person's text that a message quotes unmarked, into out: cut as engine_quote cuts it to
// `most` bytes, the bytes that mark words escaped, for a text whose hidden characters the message
// names itself. Returns out.
const char* words_plain(char* out, size_t out_size, const char* text, size_t most);

// The line a message makes, into out: every marked word in its place, the message's control
// characters, line and paragraph separators and bidirectional controls escaped as
// engine_message_escape escapes them, and at its end (before a sentence's closing period) a
// clause for each word that hides a character (once for a word marked twice with one subject),
// then "; the line" and what the rest of the message hides. A character the message itself
// names by its code ("(U+00A0)") is not named again, nor, as the line's, one a word's clause
// names. A mark the message's end cut short ends there. Cut to out_size as engine_quote cuts;
// returns the bytes of the whole line, which a caller measures with out_size 0.
size_t words_line(char* out, size_t out_size, const char* message);

// As words_line, for the message fmt and args make, however long it comes.
[[gnu::format(ENGINE_PRINTF, 3, 0)]] size_t words_vline(char* out, size_t out_size, const char* fmt, va_list args);
