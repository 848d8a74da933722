// Texts as the window shows them, against the toolkit's own fonts: a character none of them draws
// is named by its code, set apart from its neighbours, and alone in quotes loses them; lists of
// names show those the fonts draw and count the rest, and those past their room.
#include <gtest/gtest.h>

#include <string>

#include "app/shown_text.h"
#include "qel_headless.h"

namespace {

// What f gives inside a frame of a headless window, whose arena the texts live in.
template <typename F> std::string in_a_frame(F f)
{
    qel_headless h;
    std::string said;
    h.ui = [&](qel_context* ctx) { said = f(ctx); };
    h.run();
    return said;
}

}  // namespace

TEST(ShownText, NamesWhatTheFontsCannotDrawByItsCode)
{
    const struct {
        const char* text;
        const char* shown;
    } cases[] = {
        {"the label font has no \"\xE2\x82\xBA\" in column Price", "the label font has no U+20BA in column Price"},
        {"\xE2\x82\xBA" "12,50", "U+20BA 12,50"},
        {"12,50\xE2\x82\xBA", "12,50 U+20BA"},
        {"(\xE2\x82\xBA)", "(U+20BA)"},
        {"\"\xE4\xBB\xB7\xE6\xA0\xBC\"", "\"U+4EF7 U+683C\""},
        {"no \"\xE2\x82\xBA\" or \"\xC3\xA9\"", "no U+20BA or \"\xC3\xA9\""},
        {"\xF0\x9F\x98\x80", "U+1F600"},
        // A code point of the icon font is an icon there, not the character.
        {"\xEE\x81\xAC", "U+E06C"},
        // What the fonts draw stays as it is: Latin-1, the euro, a no-break space.
        {"Cr\xC3\xA8me \xE2\x82\xAC" "4 \xC2\xA0", "Cr\xC3\xA8me \xE2\x82\xAC" "4 \xC2\xA0"},
        // A character that cannot be seen draws nothing in any font: the engine's words name it.
        {"one word too many: \xE2\x80\x8B; it is a zero-width space (U+200B)",
         "one word too many: \xE2\x80\x8B; it is a zero-width space (U+200B)"},
        {"Tea\xEF\xB8\x8F", "Tea\xEF\xB8\x8F"},
        // A mark the line names itself is not named twice; one it does not name is.
        {"the quantity \"\xCC\x81\" is not a number; it is a combining mark (U+0301)",
         "the quantity \"\xCC\x81\" is not a number; it is a combining mark (U+0301)"},
        {"Cafe\xCC\x81", "Cafe U+0301"},
        {"\"\xCC\x81\" (U+0300)", "U+0301 (U+0300)"},
        // Controls and bytes that are not UTF-8 are escaped, as the engine's lines escape them.
        {"two\nlines\xFF", "two\\nlines\\xff"},
        // ASCII from the blank to the tilde is shown as it is, and nothing else of it.
        {" !Tea~", " !Tea~"},
        {"Tea\x1f", "Tea\\x1f"},
        {"Tea\x7f", "Tea\\x7f"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(in_a_frame([&](qel_context* ctx) { return std::string(app_shown_text(ctx, c.text)); }), c.shown)
            << c.text;
    EXPECT_STREQ(app_shown_text(nullptr, "\xE2\x82\xBA"), "\xE2\x82\xBA") << "before the window, as it is";
    EXPECT_TRUE(app_text_drawn(nullptr, "\xE2\x82\xBA"));
}

TEST(ShownText, AListShowsTheNamesTheFontsDrawAndCountsTheRest)
{
    const char* const mixed[] = {"Price", "\xE4\xBB\xB7\xE6\xA0\xBC", "Retail", "\xE9\x87\x91\xE9\xA2\x9D"};
    const char* const drawn[] = {"Name", "Price", "Code"};
    const char* const none[] = {"\xE4\xBB\xB7\xE6\xA0\xBC"};
    // A name that hides a character draws; a name longer than a quote is cut as a quote is.
    const char* const hiding[] = {"Pri\xE2\x80\x8B" "ce", "Name"};
    const char* const long_names[] = {"PPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPP\xC3\xA9",
                                      "PPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPP\xC3\xA9"};
    // Each name shown in quotes takes its length and 4 bytes of the room: "Name", "Price" take 17.
    const struct {
        const char* const* names;
        int32_t count;
        bool quoted;
        size_t room;
        const char* said;
        int32_t looked;
    } cases[] = {
        {mixed, 4, false, 0, "Price, Retail or 2 more this window cannot show", 4},
        {drawn, 3, false, 0, "Name, Price or Code", 3},
        {drawn, 3, true, 0, "\"Name\", \"Price\" or \"Code\"", 3},
        {none, 1, true, 0, "1 name this window cannot show", 1},
        {mixed, 1, false, 0, "Price", 1},
        {drawn, 3, true, 25, "\"Name\", \"Price\" or \"Code\"", 3},
        {drawn, 3, true, 24, "\"Name\", \"Price\" or 1 more", 2},
        {drawn, 3, true, 1, "\"Name\" or 2 more", 1},
        // Unquoted, each takes its length and 2 bytes: "Name", "Price" and "Code" take 19.
        {drawn, 3, false, 19, "Name, Price or Code", 3},
        {drawn, 3, false, 18, "Name, Price or 1 more", 2},
        {drawn, 0, true, 0, "", 0},
        {hiding, 2, false, 0, "Pri\xE2\x80\x8B" "ce or Name", 2},
        {long_names, 2, false, 0, "PPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPP\xC3\xA9 or PPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPP\xE2\x80\xA6", 2},
    };
    for (const auto& c : cases) {
        int32_t looked = -1;
        const std::string said = in_a_frame([&](qel_context* ctx) {
            char out[256] = "left from before";
            looked = app_name_list(ctx, c.names, c.count, c.quoted, " or ", c.room, out, sizeof out);
            return std::string(out);
        });
        EXPECT_EQ(said, c.said) << c.room;
        EXPECT_EQ(looked, c.looked) << c.said;
    }
}
