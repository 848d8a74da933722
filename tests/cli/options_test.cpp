// Reading the command line: numbers that must be whole, in their range and held at the ends of
// their types, the value forms of --rows and --media, the words named when the command line
// stops, and the job settings made from the options.
#include "cli/options.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// Parses "tagmoor job" followed by the words.
int parse(std::vector<const char*> words, cli_options* o)
{
    words.insert(words.begin(), {"tagmoor", "job"});
    return cli_parse_options((int)words.size(), const_cast<char**>(words.data()), o);
}

// Parses one option and its value: the result and what the error stream was told.
int parse_one(const char* option, const char* value, cli_options* o, std::string* said)
{
    testing::internal::CaptureStderr();
    int parsed = parse({option, value}, o);
    *said = testing::internal::GetCapturedStderr();
    return parsed;
}

}  // namespace

TEST(CliOptions, NumbersAreWholeInTheirRangeAndHeldAtTheirEnds)
{
    const struct {
        const char* option;
        const char* value;
        int32_t cli_options::*field;
        int32_t expect;  // INT32_MIN + 1: refused
    } cases[] = {
        {"--dpi", "300", &cli_options::dpi, 300},
        {"--dpi", "0", &cli_options::dpi, 0},
        {"--dpi", "99999999999", &cli_options::dpi, INT32_MAX},
        {"--row", "-99999999999999999999999", &cli_options::row, INT32_MIN},
        {"--row", "-3", &cli_options::row, -3},
        {"--copies", "+7", &cli_options::copies, 7},
        {"--copies", "0", &cli_options::copies, 0},
        {"--dpi", " 300", &cli_options::dpi, INT32_MIN + 1},
        {"--dpi", "300dpi", &cli_options::dpi, INT32_MIN + 1},
        {"--dpi", "abc", &cli_options::dpi, INT32_MIN + 1},
        {"--dpi", "1e3", &cli_options::dpi, INT32_MIN + 1},
        {"--dpi", "-5", &cli_options::dpi, INT32_MIN + 1},
        {"--row", "abc", &cli_options::row, INT32_MIN + 1},
        {"--copies", "0x10", &cli_options::copies, INT32_MIN + 1},
        {"--copies", "-3", &cli_options::copies, INT32_MIN + 1},
        {"--copies", "", &cli_options::copies, INT32_MIN + 1},
    };
    for (const auto& c : cases) {
        cli_options o;
        std::string said;
        const bool refused = c.expect == INT32_MIN + 1;
        ASSERT_EQ(parse_one(c.option, c.value, &o, &said), refused ? -1 : 1) << c.option << " " << c.value;
        const std::string named = std::string("tagmoor: ") + c.option + " takes a whole number";
        if (refused) EXPECT_EQ(said.rfind(named, 0), 0u) << said;
        else EXPECT_EQ(o.*c.field, c.expect) << c.option << " " << c.value;
    }
}

TEST(CliOptions, ModuleWidthIsADecimalNumberAndStaysFinite)
{
    const struct {
        const char* value;
        float expect;  // -1: refused
    } cases[] = {{"0.3", 0.3f}, {"0", 0.0f},  {"1e999", FLT_MAX}, {"1e-999", 0.0f}, {"abc", -1},   {"nan", -1},
                 {"inf", -1},   {"-1", -1},   {"-1e999", -1},     {"", -1},         {"0.3mm", -1}, {"0x1p2", -1}};
    for (const auto& c : cases) {
        cli_options o;
        std::string said;
        ASSERT_EQ(parse_one("--module", c.value, &o, &said), c.expect < 0 ? -1 : 1) << c.value;
        if (c.expect >= 0) EXPECT_EQ(o.module_mm, c.expect) << c.value;
        else EXPECT_EQ(said, std::string("tagmoor: --module takes a width in mm, 0 or more, not \"") + c.value + "\"\n")
            << c.value;
    }
}

TEST(CliOptions, RowsAreTwoWholeNumbers)
{
    const struct {
        const char* value;
        int ok;
        int32_t first, count;
    } cases[] = {
        {"5:0", 1, 5, 0},     {"3:10", 1, 3, 10}, {"-1:2", 1, -1, 2}, {"0:99999999999", 1, 0, INT32_MAX},
        {"5", 0, 0, 0},       {"5:", 0, 0, 0},    {":5", 0, 0, 0},    {"5 :3", 0, 0, 0},
        {"a:b", 0, 0, 0},     {" 3: 10x", 0, 0, 0}, {"1:2:3", 0, 0, 0},
    };
    for (const auto& c : cases) {
        cli_options o;
        std::string said;
        ASSERT_EQ(parse_one("--rows", c.value, &o, &said), c.ok ? 1 : -1) << c.value;
        if (!c.ok) {
            const std::string takes = "tagmoor: --rows takes FIRST:COUNT, two whole numbers, not \"";
            EXPECT_EQ(said, takes + c.value + "\"\n");
            continue;
        }
        EXPECT_EQ(o.rows_given, 1);
        EXPECT_EQ(o.rows_first, c.first) << c.value;
        EXPECT_EQ(o.rows_count, c.count) << c.value;
    }
}

TEST(CliOptions, MediaIsWholeMillimetresTheHeaderHolds)
{
    const struct {
        const char* value;
        const char* said;
    } cases[] = {
        {"62", ""},
        {"62x29", ""},
        {"255x255", ""},
        {"0x0", ""},
        {"x29", "tagmoor: --media takes WxL or W, whole millimetres, not \"x29\"\n"},
        {"62x", "tagmoor: --media takes WxL or W, whole millimetres, not \"62x\"\n"},
        {"62x29mm", "tagmoor: --media takes WxL or W, whole millimetres, not \"62x29mm\"\n"},
        {"256x0", "tagmoor: --media 256x0: width and length are 0 to 255 mm\n"},
        {"62x-1", "tagmoor: --media 62x-1: width and length are 0 to 255 mm\n"},
    };
    for (const auto& c : cases) {
        cli_options o;
        std::string said;
        EXPECT_EQ(parse_one("--media", c.value, &o, &said), c.said[0] ? -1 : 1) << c.value;
        EXPECT_EQ(said, c.said);
    }
}

// The word that stops the command line is named before the usage; after "--" every word is a
// value, however it begins.
TEST(CliOptions, WordsThatStopTheCommandLineAreNamed)
{
    const struct {
        std::vector<const char*> words;
        int parsed;
        const char* said;
    } cases[] = {
        {{"--quantity-colum", "Qty"}, 0, "tagmoor: unknown option --quantity-colum\n"},
        {{"-ABC"}, 0, "tagmoor: unknown option -ABC (a value that begins with - goes after --)\n"},
        {{"--csv"}, 0, "tagmoor: --csv needs a value\n"},
        {{"a", "b", "c", "d", "e"}, 0, "tagmoor: one word too many: e\n"},
        {{"--", "-ABC", "--out"}, 1, ""},
        {{"--out", "--", "x"}, 1, ""},
    };
    for (const auto& c : cases) {
        cli_options o;
        testing::internal::CaptureStderr();
        EXPECT_EQ(parse(c.words, &o), c.parsed) << c.words[0];
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.said);
    }
    cli_options o;
    ASSERT_EQ(parse({"--", "-ABC", "--out"}, &o), 1);
    ASSERT_EQ(o.positional_count, 2);
    EXPECT_STREQ(o.positional[0], "-ABC");
    EXPECT_STREQ(o.positional[1], "--out");
    EXPECT_EQ(o.out, nullptr);
}

TEST(CliOptions, ValuesAreTakenWhateverTheyLookLike)
{
    cli_options o;
    ASSERT_EQ(parse({"--out", "--csv", "a", "--size", "1x2", "--dry-run", "-d.zpl", "b"}, &o), 1);
    EXPECT_STREQ(o.out, "-d.zpl");
    EXPECT_EQ(o.dry_run, 1);
    EXPECT_EQ(o.csv, nullptr);
    EXPECT_STREQ(o.size, "1x2");
    EXPECT_STREQ(o.layout, "price");
    ASSERT_EQ(o.positional_count, 2);
    EXPECT_STREQ(o.positional[0], "a");
    EXPECT_STREQ(o.positional[1], "b");
}

TEST(CliOptions, BrotherMediaFromTheMediaText)
{
    const struct {
        const char* media;
        int32_t width, length, line_bytes;
    } cases[] = {
        {nullptr, 0, 0, 0},    {"", 0, 0, 0},         {"62", 62, 0, 90},
        {"62x29", 62, 29, 90}, {"102x0", 102, 0, 90}, {"103x0", 103, 0, 162},
    };
    for (const auto& c : cases) {
        cli_options o;
        ASSERT_EQ(parse({"--copies", "3", "--quantity-column", "Qty"}, &o), 1);
        o.media = c.media;
        job_options job = cli_job_options(&o);
        const char* shown = c.media ? c.media : "(none)";
        EXPECT_EQ(job.copies, 3);
        EXPECT_STREQ(job.quantity_column, "Qty");
        EXPECT_EQ(job.media_width_mm, c.width) << shown;
        EXPECT_EQ(job.media_length_mm, c.length) << shown;
        EXPECT_EQ(job.line_bytes, c.line_bytes) << shown;
        EXPECT_EQ(job.feed_margin_dots, 0);
    }
}
