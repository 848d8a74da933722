#include "engine/words.h"

#include <gtest/gtest.h>

#include <string>

#include "support/words_shown.h"

namespace {

std::string marked(const char* subject, const std::string& text, size_t most = ENGINE_QUOTE_BYTES)
{
    char out[WORDS_PATH_SIZE];
    return words_mark(out, sizeof out, subject, text.c_str(), most);
}

std::string unshown(const char* subject, const std::string& text)
{
    char out[WORDS_PATH_SIZE];
    return words_mark_unshown(out, sizeof out, subject, text.c_str(), WORDS_PATH_BYTES);
}

std::string plain(const std::string& text)
{
    char out[WORDS_QUOTE_SIZE];
    return words_plain(out, sizeof out, text.c_str(), ENGINE_QUOTE_BYTES);
}

// Whether a line holds a byte that marks a word, or any other control byte.
bool holds_control(const std::string& line)
{
    for (unsigned char c : line)
        if (c < 0x20 || c == 0x7F) return true;
    return false;
}

}  // namespace

// Each word shows in its place and what it hides is named whole after the line, once for a word
// said twice; the rest of the line is named too; what breaks or turns the line is escaped; a
// text that holds the marking bytes is shown, never read as a mark.
TEST(Words, LinesShowTheWordsAndNameWhatTheyHide)
{
    const std::string nbsp = "\xC2\xA0", zwsp = "\xE2\x80\x8B", joiner = "\xE2\x81\xA0", lsep = "\xE2\x80\xA8",
                      rlo = "\xE2\x80\xAE";
    const struct {
        std::string message, line;
    } cases[] = {
        {"unknown command " + marked("it", "job" + nbsp), "unknown command job" + nbsp +
                                                              "; it ends with a no-break space (U+00A0)"},
        // Three hidden characters, each named whole, and a separator escaped.
        {"the quantity \"" + marked("it", nbsp + "5" + zwsp + joiner + lsep) + "\" is not a number",
         "the quantity \"" + nbsp + "5" + zwsp + joiner + "\\u2028\" is not a number; it starts with a no-break space "
         "(U+00A0) and holds a zero-width space (U+200B) and holds a word joiner (U+2060)"},
        // Two words, each with its subject; the empty subject is the word quoted.
        {"in column " + marked("the column's name", "Qty" + nbsp) + " of " + marked("", zwsp + "x"),
         "in column Qty" + nbsp + " of " + zwsp + "x; the column's name ends with a no-break space (U+00A0); \"" + zwsp +
             "x\" starts with a zero-width space (U+200B)"},
        {marked("the name", "a" + nbsp) + " -> " + marked("the name", "a" + nbsp),
         "a" + nbsp + " -> a" + nbsp + "; the name ends with a no-break space (U+00A0)"},
        // Named only; before a sentence's period; what the message names itself is not named again.
        {"must be quoted" + unshown("cell 4", nbsp), "must be quoted; cell 4 is a no-break space (U+00A0)"},
        {"Cannot read " + marked("the name", "a" + nbsp) + ".", "Cannot read a" + nbsp +
                                                                    "; the name ends with a no-break space (U+00A0)."},
        {"it holds a no-break space (U+00A0); " + marked("it", "x" + nbsp + "y"), "it holds a no-break space (U+00A0); x" +
                                                                                      nbsp + "y"},
        // Outside every word: named as the line's; escaped where it turns the line.
        {"plain" + nbsp + "text " + marked("it", "a" + nbsp), "plain" + nbsp + "text a" + nbsp +
                                                                  "; it ends with a no-break space (U+00A0)"},
        {"plain" + zwsp + "text" + rlo + "\n", "plain" + zwsp + "text\\u202e\\n; the line holds a zero-width space (U+200B)"},
        {marked("it", "a") + nbsp, "a" + nbsp + "; the line ends with a no-break space (U+00A0)"},
        // The marking bytes in a person's text, marked or not, are shown escaped.
        {marked("it", "\x01it\x03x\x04"), "\\x01it\\x03x\\x04"},
        {"x " + plain("\x01it\x03x\x04 \x02"), "x \\x01it\\x03x\\x04 \\x02"},
        {"a stray \x02 or \x01", "a stray \\x02 or \\x01"},
        // A stray start before a word, and a mark never ended nor cut, are no marks.
        {"\x01" + marked("it", "a" + nbsp), "\\x01a" + nbsp + "; it ends with a no-break space (U+00A0)"},
        {"x \x01it\x03" "abc", "x \\x01it\\x03abc"},
        {marked("\x01it\x04", "x" + nbsp), "x" + nbsp + "; \\x01it\\x04 ends with a no-break space (U+00A0)"},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.message));
        const std::string line = words_shown(c.message.c_str());
        EXPECT_EQ(line, c.line);
        EXPECT_FALSE(holds_control(line));
    }
}

// A word is cut at a whole character and marked "…": exactly at its limit it is whole, one past
// it is cut, before a two- or a three-byte character that crosses the limit.
TEST(Words, WordsAreCutAtAWholeCharacter)
{
    const std::string e = "\xC3\xA9", name = "\xE5\x90\x8D", cut = "\xE2\x80\xA6";
    const struct {
        std::string text, shown;
    } cases[] = {
        {std::string(40, 'a'), std::string(40, 'a')},
        {std::string(41, 'a'), std::string(40, 'a') + cut},
        {std::string(38, 'a') + e, std::string(38, 'a') + e},
        {std::string(39, 'a') + e, std::string(39, 'a') + cut},
        {std::string(37, 'a') + name, std::string(37, 'a') + name},
        {std::string(38, 'a') + name, std::string(38, 'a') + cut},
        {std::string(39, 'a') + name, std::string(39, 'a') + cut},
        {std::string(146, ' ') + name + "\xE7\xA7\xB0", std::string(40, ' ') + cut},
    };
    for (const auto& c : cases) EXPECT_EQ(words_shown(marked("it", c.text).c_str()), c.shown) << c.text;
    // A path is cut past its own limit.
    const std::string path(WORDS_PATH_BYTES, 'p');
    EXPECT_EQ(words_shown(marked("the name", path, WORDS_PATH_BYTES).c_str()), path);
    EXPECT_EQ(words_shown(marked("the name", path + "q", WORDS_PATH_BYTES).c_str()), path + cut);
}

// The line is measured whole and cut to its buffer at a whole character; a mark that the
// message's buffer cut short shows its cut, not its marks.
TEST(Words, LinesAreMeasuredAndCut)
{
    const std::string message = "to " + marked("the name", "caf\xC3\xA9\xC2\xA0");
    const std::string line = "to caf\xC3\xA9\xC2\xA0; the name ends with a no-break space (U+00A0)";
    EXPECT_EQ(words_line(nullptr, 0, message.c_str()), line.size());
    char small[8];
    EXPECT_EQ(words_line(small, sizeof small, message.c_str()), line.size());
    EXPECT_STREQ(small, "to c\xE2\x80\xA6");
    char message_cut[12];
    engine_message(message_cut, sizeof message_cut, "%s", message.c_str());
    EXPECT_EQ(words_shown(message_cut), "to \xE2\x80\xA6");
    char word_cut[20];
    engine_message(word_cut, sizeof word_cut, "%s", message.c_str());
    EXPECT_EQ(words_shown(word_cut), "to caf\xE2\x80\xA6");
    // A buffer holds the mark whole or none of it: one byte short, and exactly its size.
    const std::string whole = marked("it", "abc");
    char room[16];
    ASSERT_LT(whole.size(), sizeof room);
    EXPECT_STREQ(words_mark(room, whole.size(), "it", "abc", 40), "");
    EXPECT_EQ(words_mark(room, whole.size() + 1, "it", "abc", 40), whole);
}
