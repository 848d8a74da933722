// Marking a person's words in messages, and the one writer that turns a message into its line.
#include "words.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "bitmap_font.h"

namespace {

// Control bytes that no shown line keeps: the start of a word shown in its place or of one only
// named, the end of its subject and the end of the word.
const char shown_word = '\x01', unshown_word = '\x02', subject_end = '\x03', word_end = '\x04';

bool marking(char c)
{
    return c >= shown_word && c <= word_end;
}

// The text cut as a quote is, its marking bytes escaped as a line escapes them.
void append_marked(std::string* out, const char* text, size_t most)
{
    std::string cut(most + sizeof ENGINE_CUT_MARK, '\0');
    engine_quote(cut.data(), cut.size(), text ? text : "", text ? strlen(text) : 0, most);
    for (const char* c = cut.c_str(); *c; c++) {
        if (!marking(*c)) *out += *c;
        else *out += std::string("\\x0") + (char)('0' + *c);
    }
}

const char* mark(char* out, size_t out_size, char start, const char* subject, const char* text, size_t most)
{
    std::string marked(1, start);
    append_marked(&marked, subject, WORDS_SUBJECT_BYTES);
    marked += subject_end;
    append_marked(&marked, text, most);
    marked += word_end;
    engine_message_clear(out, out_size);
    if (out && marked.size() < out_size) memcpy(out, marked.c_str(), marked.size() + 1);
    return out;
}

// A marked word as the writer reads it.
struct word {
    std::string subject, text;
    bool shown;
};

// Where the run at text ends that holds no byte `stop` takes; NULL when a marking byte that
// `stop` does not take comes first.
const char* run_end(const char* text, bool (*stop)(char))
{
    for (const char* c = text;; c++)
        if (!*c || stop(*c)) return c;
        else if (marking(*c)) return nullptr;
}

bool ends_subject(char c)
{
    return c == subject_end;
}

bool ends_word(char c)
{
    return c == word_end;
}

bool ends_with_cut(const char* text)
{
    const size_t n = strlen(text), mark_bytes = sizeof ENGINE_CUT_MARK - 1;
    return n >= mark_bytes && memcmp(text + n - mark_bytes, ENGINE_CUT_MARK, mark_bytes) == 0;
}

// Reads the mark at text into *w: where it ends, or NULL when text starts none. A mark that the
// message's end cuts short (the message ends with the cut mark) ends there.
const char* read_mark(const char* text, word* w)
{
    if (*text != shown_word && *text != unshown_word) return nullptr;
    const bool cut = ends_with_cut(text);
    const char* subject = text + 1;
    const char* subject_stop = run_end(subject, ends_subject);
    if (!subject_stop || (!*subject_stop && !cut)) return nullptr;
    const char* body = *subject_stop ? subject_stop + 1 : subject_stop;
    const char* body_stop = run_end(body, ends_word);
    if (!body_stop || (!*body_stop && !cut)) return nullptr;
    w->shown = *text == shown_word;
    w->subject.assign(subject, (size_t)(subject_stop - subject));
    w->text.assign(body, (size_t)(body_stop - body));
    // A mark cut inside its subject shows the cut.
    if (!*subject_stop) w->text = ENGINE_CUT_MARK;
    return *body_stop ? body_stop + 1 : body_stop;
}

void append_escaped(std::string* out, const std::string& text)
{
    std::string escaped(4 * text.size() + 1, '\0');
    escaped.resize(engine_message_escape(escaped.data(), escaped.size(), text.c_str()));
    *out += escaped;
}

// The clause that names what text hides after the subject, less what `named` names; "" for none.
std::string clause(const std::string& subject, const std::string& text, const std::string& named)
{
    const size_t n = bitmap_font_unseen_beside(text.c_str(), named.c_str(), nullptr, 0);
    if (n == 0) return "";
    std::string said(n + 1, '\0');
    bitmap_font_unseen_beside(text.c_str(), named.c_str(), said.data(), said.size());
    said.resize(n);
    std::string whole;
    append_escaped(&whole, "; " + (subject.empty() ? "\"" + text + "\"" : subject) + " " + said);
    return whole;
}

}  // namespace

const char* words_plain(char* out, size_t out_size, const char* text, size_t most)
{
    std::string plain;
    append_marked(&plain, text, most);
    engine_quote(out, out_size, plain.data(), plain.size(), plain.size());
    return out;
}

const char* words_mark(char* out, size_t out_size, const char* subject, const char* text, size_t most)
{
    return mark(out, out_size, shown_word, subject, text, most);
}

const char* words_mark_unshown(char* out, size_t out_size, const char* subject, const char* text, size_t most)
{
    return mark(out, out_size, unshown_word, subject, text, most);
}

size_t words_line(char* out, size_t out_size, const char* message)
{
    // The message outside its marks, a mark standing as one letter so that where a hidden
    // character stands in the line is said as it is.
    std::string line, plain;
    std::vector<word> words;
    for (const char* c = message ? message : ""; *c;) {
        word w;
        if (const char* after = read_mark(c, &w)) {
            if (w.shown) append_escaped(&line, w.text);
            plain += 'x';
            words.push_back(std::move(w));
            c = after;
            continue;
        }
        const char* run = c++;
        while (*c && *c != shown_word && *c != unshown_word) c++;
        const std::string text(run, (size_t)(c - run));
        append_escaped(&line, text);
        plain += text;
    }
    // The clauses go before a sentence's closing period.
    const bool sentence = !line.empty() && line.back() == '.';
    if (sentence) line.pop_back();
    std::string clauses;
    std::vector<std::pair<std::string, std::string>> said;
    for (const word& w : words) {
        const auto key = std::make_pair(w.subject, w.text);
        bool again = false;
        for (const auto& s : said) again |= s == key;
        if (again) continue;
        said.push_back(key);
        clauses += clause(w.subject, w.text, plain);
    }
    // A character the words' clauses name already is not named again as the line's.
    line += clauses + clause("the line", plain, plain + clauses);
    if (sentence) line += '.';
    engine_quote(out, out_size, line.data(), line.size(), line.size());
    return line.size();
}

size_t words_vline(char* out, size_t out_size, const char* fmt, va_list args)
{
    va_list measure;
    va_copy(measure, args);
    const int n = vsnprintf(nullptr, 0, fmt, measure);
    va_end(measure);
    std::string message(n > 0 ? (size_t)n + 1 : 1, '\0');
    if (vsnprintf(message.data(), message.size(), fmt, args) < 0) message[0] = '\0';
    return words_line(out, out_size, message.c_str());
}
