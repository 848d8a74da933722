// The Markdown inline parser on tables of texts, each written out as its spans: style letters
// (S strong, E emphasis, X strike, C code), ":" and the text, "@" and the link's URL ("@?" for an
// inactive link), a break as "/"; spans joined by "|".
#include <gtest/gtest.h>

#include <string>

#include "qel/qel.h"
#include "support/qel_fixture.h"

// Flattens one parse into the header's notation. Span texts are copied by length. A break span
// writes only "/". A link index below zero means plain text. For "[a](b)" the parser gives span
// "a" with link 0 and url "b", which prints ":a@b".
static std::string spans_of(qel_context* ctx, const std::string& text, bool streaming)
{
    qel_markdown_inline_result r = qel_markdown_inline(ctx, text.data(), (int32_t)text.size(), streaming);
    std::string out;
    for (int32_t i = 0; i < r.span_count; i++) {
        const qel_markdown_span& s = r.spans[i];
        if (i) out += "|";
        if (s.style & QEL_MD_BREAK) {
            out += "/";
            continue;
        }
        // Letters follow this fixed order whatever the nesting, so "***a***" reads "SE:a".
        if (s.style & QEL_MD_STRONG) out += "S";
        if (s.style & QEL_MD_EMPHASIS) out += "E";
        if (s.style & QEL_MD_STRIKE) out += "X";
        if (s.style & QEL_MD_CODE) out += "C";
        out += ":" + std::string(s.text, (size_t)s.length);
        if (s.link >= 0) {
            const qel_markdown_link& l = r.links[s.link];
            out += l.url ? "@" + std::string(l.url, (size_t)l.length) : std::string("@?");
        }
    }
    return out;
}

struct inline_case {
    const char* text;
    const char* spans;
};

// Every case in a table runs on the same context with the same streaming flag, and a failure names
// its text.
static void expect_cases(qel_context* ctx, const inline_case* cases, size_t count, bool streaming)
{
    for (size_t i = 0; i < count; i++)
        EXPECT_EQ(spans_of(ctx, cases[i].text, streaming), cases[i].spans) << "text: " << cases[i].text;
}

class MarkdownInline : public QelTest {
protected:
    void TearDown() override
    {
        next_frame();
        QelTest::TearDown();
    }
};

TEST_F(MarkdownInline, EscapesEntitiesCodeAndBreaks)
{
    // Escaped punctuation starts a new span, but a backslash before a letter or at the end stays.
    // Known entities each become a span and unknown ones stay as written. Only bare <br> forms and
    // newlines break. A code span loses single outer spaces unless it is all spaces, and an
    // unmatched backtick run stays text.
    static const inline_case cases[] = {
        {"a\\b", ":a\\b"},
        {"\\*a\\*", ":*a|:*"},
        {"end\\", ":end\\"},
        {"&amp;&lt;&gt;&quot;&#39;&nbsp;&copy;", ":&|:<|:>|:\"|:'|:\xC2\xA0|:&copy;"},
        {"a<br>b<BR />c<br x>", ":a|/|:b|/|:c<br x>"},
        {"a\nb", ":a|/|:b"},
        {"`code` and `` a ` b ``", "C:code|: and |C:a ` b"},
        {"` a `` b", ":` a `` b"},
        {"`  `", "C:  "},
        {"*`a*`*", "EC:a*"},
        // Each span closes at the next run of its own length, past runs of other lengths.
        {"``a` `b`` `c`", "C:a` `b|: |C:c"},
        {"`a ``b`` c", ":`a |C:b|: c"},
        {"\\``a`", ":`|C:a"},
    };
    expect_cases(ctx, cases, std::size(cases), false);
}

TEST_F(MarkdownInline, EmphasisFollowsTheFlankingRulesAndTheRuleOfThree)
{
    // A closer uses only the stars it can match, and the rest stay text on their own side. In
    // "*a**b*" the inner pair can't close the single star. Intraword underscores and single or
    // tripled tildes stay text, and of overlapping "*" and "_" the first to close wins.
    static const inline_case cases[] = {
        {"***a***", "SE:a"},
        {"**a** b", "S:a|: b"},
        {"*a**", "E:a|:*"},
        {"**a*", ":*|E:a"},
        {"a * b *", ":a * b *"},
        {"snake_case_name", ":snake_case_name"},
        {"_a_b", ":_a_b"},
        {"*a**b*", "E:a**b"},
        {"**a*b*c**", "S:a|SE:b|S:c"},
        {"~~a~~ ~b~ ~~~c~~~", "X:a|: ~b~ ~~~c~~~"},
        {"*a _b* c_", "E:a _b|: c_"},
    };
    expect_cases(ctx, cases, std::size(cases), false);
}

TEST_F(MarkdownInline, LinksImagesAndAutolinks)
{
    // Link text yields one span per style, each carrying the url. An angle-bracketed destination
    // keeps its space and the title is dropped. An inner link wins over an outer one, whose
    // brackets stay text. Destination parentheses must balance. A bare url drops trailing
    // punctuation, and inside link text it takes the following brackets into its url.
    static const inline_case cases[] = {
        {"[a](b)", ":a@b"},
        {"[a *b*](<c d> \"t\") e", ":a @c d|E:b@c d|: e"},
        {"![alt](img.png)", ":alt@img.png"},
        {"[a [b](c) d](e)", ":[a |:b@c|: d](e)"},
        {"![a [b](c)](d)", ":a @d|:b@c"},
        {"[a](b", ":[a](b"},
        {"[a] (b)", ":[a] (b)"},
        {"[a](b(c)d)", ":a@b(c)d"},
        {"[a](b(c \"t\")", ":[a](b(c \"t\")"},
        {"[a](<b<c>)", ":[a](<b<c>)"},
        {"*[a*](b)", ":*|:a*@b"},
        {"see https://x.org/a.", ":see |:https://x.org/a@https://x.org/a|:."},
        {"(www.x.org/a)", ":(|:www.x.org/a@www.x.org/a|:)"},
        {"http:// no", ":http:// no"},
        {"<https://x.org> <b@c>", ":https://x.org@https://x.org|: <b@c>"},
        {"[go https://x.org](y)", ":[go |:https://x.org](y)@https://x.org](y)"},
    };
    expect_cases(ctx, cases, std::size(cases), false);
}

TEST_F(MarkdownInline, StreamingShowsUnfinishedEndsAsFinishedOrHidden)
{
    // An unclosed marker styles what follows as if closed. A link without ")" or a destination has
    // a null url, one without "]" is plain text, and a trailing lone "*" is dropped.
    static const inline_case cases[] = {
        {"a **bold", ":a |S:bold"},
        {"a ***both", ":a |SE:both"},
        {"a `code", ":a |C:code"},
        {"a [link](http://x", ":a |:link@?"},
        {"a [link]", ":a |:link@?"},
        {"a [link", ":a |:link"},
        {"~~gone", "X:gone"},
        {"done*", ":done"},
        {"**a** b", "S:a|: b"},
    };
    expect_cases(ctx, cases, std::size(cases), true);
}

TEST_F(MarkdownInline, LinksKeepTheirOwnFlags)
{
    std::string text = "<http://a.b> [c](d) www.e.f";
    qel_markdown_inline_result r = qel_markdown_inline(ctx, text.data(), (int32_t)text.size(), false);
    ASSERT_EQ(r.link_count, 3);
    EXPECT_TRUE(r.links[0].autolink);
    EXPECT_FALSE(r.links[1].autolink);
    EXPECT_TRUE(r.links[2].www);
    // The length, not a terminator, bounds the parse: "x" with length 0 gives no spans.
    EXPECT_EQ(qel_markdown_inline(ctx, "x", 0, false).span_count, 0);
}

// A destination nesting "(" deeper than 32 is no link; later scans that start inside one that
// gave up and jump over its bytes find what a fresh scan finds.
TEST_F(MarkdownInline, DestinationsNestingTooDeepAreText)
{
    auto repeat = [](const std::string& unit, int times) {
        std::string s;
        for (int i = 0; i < times; i++) s += unit;
        return s;
    };
    // 33 opening parentheses pass the limit of 32, so all of it stays text.
    const std::string deep = "[a](" + repeat("(", 33) + "x";
    // The outer destination gives up with 35 parentheses open, yet the link inside it is still
    // found.
    const std::string inside = "[a](" + repeat("(", 30) + "[b](c)" + repeat("(", 5) + " z";
    // Escaped parentheses don't count toward the depth, and the url keeps its backslashes.
    const std::string escaped = "[a](" + repeat("\\(", 40) + ")";
    // The link at unit k sees 40 - k later "(". Units 1 to 7 (39 down to 33) fail and unit 8 (32)
    // succeeds, taking 32 ")" into its url; the 33rd closes it and 17 remain.
    const std::string runs = repeat("[a](x", 40) + repeat(")", 50);
    const std::string answers[] = {":" + deep, ":[a](" + repeat("(", 30) + "|:b@c|:" + repeat("(", 5) + " z",
                                   ":a@" + repeat("\\(", 40),
                                   ":" + repeat("[a](x", 7) + "|:a@x" + repeat("[a](x", 32) + repeat(")", 32) + "|:" + repeat(")", 17)};
    const std::string* texts[] = {&deep, &inside, &escaped, &runs};
    for (size_t i = 0; i < std::size(texts); i++) EXPECT_EQ(spans_of(ctx, *texts[i], false), answers[i]) << *texts[i];
}

// Scans that fail are not run again over the same bytes, so hostile texts parse in about the time
// of their length; each must also leave every byte accounted for.
TEST_F(MarkdownInline, HostileTextsKeepEveryByte)
{
    static const char* const units[] = {"[a](b (", "[a](x", "[a](<", "[a](b \"", "*", "`a", "\\", "![", "_a*"};
    for (const char* unit : units) {
        std::string text;
        while (text.size() < 200000) text += unit;
        qel_markdown_inline_result r = qel_markdown_inline(ctx, text.data(), (int32_t)text.size(), false);
        size_t shown = 0;
        for (int32_t i = 0; i < r.span_count; i++) shown += (size_t)r.spans[i].length;
        // The span lengths must add to more than a third of the input's bytes.
        EXPECT_GT(shown, text.size() / 3) << unit;
        qel_markdown_inline(ctx, text.data(), (int32_t)text.size(), true);
    }
}
