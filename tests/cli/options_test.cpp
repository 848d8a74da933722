// Reading the command line: numbers that must be whole, in their range and quoted as typed when
// they are not, the value forms of --rows and --media, the words named when the command line
// stops, and the job settings made from the options.
#include "cli/options.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

// Parses "tagmoor", the command and the words.
int parse(std::vector<const char*> words, cli_options* o, const char* command = "job")
{
    words.insert(words.begin(), {"tagmoor", command});
    return cli_parse_options((int)words.size(), const_cast<char**>(words.data()), o);
}

// Parses one option and its value for a command that takes it: the result and what the error
// stream was told.
int parse_one(const char* option, const char* value, cli_options* o, std::string* said, const char* command = "job")
{
    testing::internal::CaptureStderr();
    int parsed = parse({option, value}, o, command);
    *said = testing::internal::GetCapturedStderr();
    return parsed;
}

}  // namespace

// Each limit on both sides; a value past it, past int32 too, is refused as it was typed, never
// held at the limit.
TEST(CliOptions, NumbersAreWholeAndInTheirRange)
{
    const int32_t not_whole = -1, out_of_range = -2;
    const struct {
        const char* option;
        const char* value;
        int32_t cli_options::*field;
        int32_t expect;
    } cases[] = {
        {"--dpi", "300", &cli_options::dpi, 300},
        {"--dpi", "0", &cli_options::dpi, 0},
        {"--dpi", "32767", &cli_options::dpi, 32767},
        {"--dpi", "32768", &cli_options::dpi, out_of_range},
        {"--dpi", "99999999999", &cli_options::dpi, out_of_range},
        {"--dpi", "-5", &cli_options::dpi, out_of_range},
        {"--row", "2147483647", &cli_options::row, INT32_MAX},
        {"--row", "2147483648", &cli_options::row, out_of_range},
        {"--row", "0", &cli_options::row, 0},
        {"--row", "-1", &cli_options::row, out_of_range},
        {"--row", "-99999999999999999999999", &cli_options::row, out_of_range},
        {"--copies", "+7", &cli_options::copies, 7},
        {"--copies", "0", &cli_options::copies, 0},
        {"--copies", "500", &cli_options::copies, 500},
        {"--copies", "501", &cli_options::copies, out_of_range},
        {"--copies", "99999999999999999999", &cli_options::copies, out_of_range},
        {"--copies", "-3", &cli_options::copies, out_of_range},
        {"--dpi", " 300", &cli_options::dpi, not_whole},
        {"--dpi", "300dpi", &cli_options::dpi, not_whole},
        {"--dpi", "abc", &cli_options::dpi, not_whole},
        {"--dpi", "1e3", &cli_options::dpi, not_whole},
        {"--row", "abc", &cli_options::row, not_whole},
        {"--copies", "0x10", &cli_options::copies, not_whole},
        {"--copies", "", &cli_options::copies, not_whole},
    };
    // What each option takes, told alike for a value that is no whole number and one out of range.
    const struct {
        const char* option;
        const char* takes;
    } takes[] = {
        {"--dpi", "a whole number of dots per inch from 0 to 32767"},
        {"--row", "a whole number from 0 to 2147483647"},
        {"--copies", "a whole number from 0 to 500"},
    };
    for (const auto& c : cases) {
        cli_options o;
        std::string said;
        const bool refused = c.expect < 0;
        ASSERT_EQ(parse_one(c.option, c.value, &o, &said, "preview"), refused ? -1 : 1) << c.option << " " << c.value;
        if (!refused) {
            EXPECT_EQ(o.*c.field, c.expect) << c.option << " " << c.value;
            continue;
        }
        for (const auto& t : takes) {
            if (std::string(t.option) != c.option) continue;
            EXPECT_EQ(said, std::string("tagmoor: ") + c.option + " takes " + t.takes + ", not \"" + c.value + "\"\n");
        }
    }
}

// The width is kept as typed for the model, which refuses one under a dot (the transcripts).
TEST(CliOptions, ModuleWidthIsADecimalNumberAndStaysFinite)
{
    const struct {
        const char* value;
        bool taken;
    } cases[] = {{"0.3", true},  {"0", true},   {"1e999", true}, {"1e-999", true}, {"abc", false},
                 {"nan", false}, {"inf", false}, {"-1", false},  {"-1e999", false}, {"-1e-50", false},
                 {"", false},    {"0.3mm", false}, {"0x1p2", false}};
    for (const auto& c : cases) {
        cli_options o;
        std::string said;
        ASSERT_EQ(parse_one("--module", c.value, &o, &said), c.taken ? 1 : -1) << c.value;
        if (c.taken) EXPECT_STREQ(o.module, c.value);
        else EXPECT_EQ(said, std::string("tagmoor: --module takes a width in mm, 0 or more, not \"") + c.value + "\"\n")
            << c.value;
    }
}

TEST(CliOptions, RowsAreTwoWholeNumbersInTheirRange)
{
    enum { taken, not_two_numbers, out_of_range };
    const struct {
        const char* value;
        int result;
        int32_t first, count;
    } cases[] = {
        {"5:0", taken, 5, 0},
        {"3:10", taken, 3, 10},
        {"0:2147483647", taken, 0, INT32_MAX},
        {"2147483647:0", taken, INT32_MAX, 0},
        {"0:2147483648", out_of_range, 0, 0},
        {"2147483648:0", out_of_range, 0, 0},
        {"0:99999999999", out_of_range, 0, 0},
        {"-1:5", out_of_range, 0, 0},
        {"0:-1", out_of_range, 0, 0},
        {"5", not_two_numbers, 0, 0},
        {"5:", not_two_numbers, 0, 0},
        {":5", not_two_numbers, 0, 0},
        {"5 :3", not_two_numbers, 0, 0},
        {"a:b", not_two_numbers, 0, 0},
        {" 3: 10x", not_two_numbers, 0, 0},
        {"1:2:3", not_two_numbers, 0, 0},
    };
    for (const auto& c : cases) {
        cli_options o;
        std::string said;
        ASSERT_EQ(parse_one("--rows", c.value, &o, &said), c.result == taken ? 1 : -1) << c.value;
        if (c.result != taken) {
            EXPECT_EQ(said, std::string("tagmoor: --rows takes FIRST:COUNT, two whole numbers from 0 to 2147483647, not \"") +
                                c.value + "\"\n");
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
        {"99999999999x0", "tagmoor: --media 99999999999x0: width and length are 0 to 255 mm\n"},
    };
    for (const auto& c : cases) {
        cli_options o;
        std::string said;
        EXPECT_EQ(parse_one("--media", c.value, &o, &said), c.said[0] ? -1 : 1) << c.value;
        EXPECT_EQ(said, c.said);
    }
}

// The word that stops the command line is named before the usage: an option, or a value past
// those the command takes, which after "--" is every word, however it begins.
TEST(CliOptions, WordsThatStopTheCommandLineAreNamed)
{
    const struct {
        std::vector<const char*> words;
        const char* command;
        int parsed;
        const char* said;
    } cases[] = {
        {{"--quantity-colum", "Qty"}, "job", 0, "tagmoor: unknown option --quantity-colum\n"},
        {{"-ABC"}, "barcode", 0, "tagmoor: unknown option -ABC (a value that begins with - goes after --)\n"},
        {{"--csv"}, "job", 0, "tagmoor: --csv needs a value\n"},
        {{"--csv", "shop.csv", "stray"}, "job", 0, "tagmoor: one word too many: stray\n"},
        {{"--", "-ABC"}, "job", 0, "tagmoor: one word too many: -ABC\n"},
        {{"ABC", "DEF"}, "barcode", 0, "tagmoor: one word too many: DEF\n"},
        {{"--", "-ABC", "--out", "x.png"}, "barcode", 0, "tagmoor: one word too many: --out\n"},
        {{"ABC"}, "barcode", 1, ""},
        {{"--out", "--", "x"}, "barcode", 0, "tagmoor: --out needs a value\n"},
        {{"extra"}, "version", 0, "tagmoor: one word too many: extra\n"},
        {{}, "version", 1, ""},
        {{"--csv", "x.csv"}, "-V", 0, "tagmoor: -V does not take --csv\n"},
        // An option the command does not take is named as such, also as the last word.
        {{"--out"}, "check", 0, "tagmoor: check does not take --out\n"},
        {{"--csv", "s.csv", "--out", "e.zpl", "--dry-run", "f.zpl"}, "job", 0, "tagmoor: job does not take --dry-run\n"},
        {{"--csv", "s.csv", "--dry-run", "f.zpl", "--out", "g.zpl"}, "print", 0, "tagmoor: print does not take --out\n"},
        {{"--", "--csv"}, "barcode", 1, ""},
        {{"--", "--"}, "barcode", 1, ""},
    };
    for (const auto& c : cases) {
        cli_options o;
        testing::internal::CaptureStderr();
        EXPECT_EQ(parse(c.words, &o, c.command), c.parsed) << c.command << " " << c.said;
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.said);
    }
    cli_options o;
    ASSERT_EQ(parse({"--out", "x.png", "--", "-ABC"}, &o, "barcode"), 1);
    ASSERT_EQ(o.positional_count, 1);
    EXPECT_STREQ(o.positional[0], "-ABC");
    EXPECT_STREQ(o.out, "x.png");
}

// A value is taken whatever it looks like, a dash first among them, but for a word that is one
// of the program's options or "--": a value forgotten would make the next word a file's name.
TEST(CliOptions, ValuesAreTakenWhateverTheyLookLike)
{
    cli_options o;
    ASSERT_EQ(parse({"--queue", "-Q", "--size", "1x2", "--dry-run", "-d.zpl"}, &o, "print"), 1);
    EXPECT_STREQ(o.queue, "-Q");
    EXPECT_STREQ(o.out, "-d.zpl");
    EXPECT_EQ(o.dry_run, 1);
    EXPECT_EQ(o.csv, nullptr);
    EXPECT_STREQ(o.size, "1x2");
    EXPECT_STREQ(o.layout, "price");
    ASSERT_EQ(parse({"--out", "---sym", "a"}, &o, "barcode"), 1);
    EXPECT_STREQ(o.out, "---sym");
    EXPECT_EQ(o.sym, nullptr);
    ASSERT_EQ(o.positional_count, 1);
    EXPECT_STREQ(o.positional[0], "a");
    for (const char* value : {"-", "./--", "---", "-x", "-H", "--csv=a", "--Out", "-v", "--versions"}) {
        ASSERT_EQ(parse({"--csv", value}, &o, "check"), 1) << value;
        EXPECT_STREQ(o.csv, value);
    }
}

// Every option of the program, the words of help and of the version, and "--", as the word after
// each option that takes a value: the option is named as one without its value.
TEST(CliOptions, AnOptionIsNeverAnotherOptionsValue)
{
    const char* const options[] = {"--csv", "--out", "--queue", "--size", "--layout", "--printer", "--proto",
                                   "--dpi", "--module", "--row", "--rows", "--media", "--quantity-column",
                                   "--copies", "--sym", "--dry-run", "-h", "--help", "-V", "--version", "--"};
    const struct {
        const char* command;
        const char* option;
    } takers[] = {{"job", "--out"},      {"print", "--dry-run"}, {"check", "--csv"},    {"preview", "--row"},
                  {"barcode", "--sym"},  {"job", "--copies"},    {"print", "--queue"},  {"job", "--size"},
                  {"job", "--layout"},   {"job", "--printer"},   {"job", "--proto"},    {"barcode", "--dpi"},
                  {"job", "--module"},   {"job", "--rows"},      {"job", "--media"},    {"job", "--quantity-column"},
                  {"barcode", "--out"}};
    for (const auto& t : takers) {
        for (const char* word : options) {
            cli_options o;
            testing::internal::CaptureStderr();
            EXPECT_EQ(parse({t.option, word, "x"}, &o, t.command), 0) << t.option << " " << word;
            EXPECT_EQ(testing::internal::GetCapturedStderr(), std::string("tagmoor: ") + t.option + " needs a value\n");
        }
    }
    // As the shop met them: the option before the forgotten value is the one named.
    const struct {
        std::vector<const char*> words;
        const char* command;
        const char* said;
    } cases[] = {
        {{"--csv", "shop.csv", "--out", "--copies"}, "job", "tagmoor: --out needs a value\n"},
        {{"--csv", "shop.csv", "--out", "--copies", "2"}, "job", "tagmoor: --out needs a value\n"},
        {{"--csv", "--out", "labels.zpl"}, "job", "tagmoor: --csv needs a value\n"},
        {{"--dry-run", "-h", "--dry-run", "dry.zpl"}, "print", "tagmoor: --dry-run needs a value\n"},
    };
    for (const auto& c : cases) {
        cli_options o;
        testing::internal::CaptureStderr();
        EXPECT_EQ(parse(c.words, &o, c.command), 0) << c.said;
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.said);
    }
}

// Each command takes the options it uses: its own, and those of the model and the job, its run of
// rows among them, where it lays a row out and judges the job (a preview ends as its job would);
// barcode draws its symbol at a resolution. Every other option is named as one the command does
// not take.
TEST(CliOptions, EachCommandTakesTheOptionsItUses)
{
    const char* const model_and_job =
        " --csv --rows --size --layout --printer --proto --dpi --module --sym --media --copies --quantity-column ";
    const struct {
        const char* command;
        std::string takes;
    } commands[] = {
        {"preview", std::string(" --out --row") + model_and_job},
        {"job", std::string(" --out") + model_and_job},
        {"print", std::string(" --queue --dry-run") + model_and_job},
        {"check", model_and_job},
        {"barcode", " --sym --out --dpi "},
        {"sizes", ""}, {"printers", ""}, {"layouts", ""}, {"version", ""}, {"--version", ""},
    };
    const struct {
        const char* option;
        const char* value;
    } options[] = {
        {"--csv", "s.csv"}, {"--out", "o"},       {"--queue", "Q"},        {"--row", "1"},      {"--rows", "0:1"},
        {"--dry-run", "d"}, {"--size", "1x2"},    {"--layout", "barcode"}, {"--printer", "p"},  {"--proto", "zpl"},
        {"--dpi", "300"},   {"--module", "0.3"},  {"--sym", "ean13"},      {"--media", "62"},   {"--copies", "2"},
        {"--quantity-column", "Qty"},
    };
    for (const auto& c : commands) {
        for (const auto& option : options) {
            const bool taken = c.takes.find(std::string(" ") + option.option + " ") != std::string::npos;
            cli_options o;
            std::string said;
            EXPECT_EQ(parse_one(option.option, option.value, &o, &said, c.command), taken ? 1 : 0)
                << c.command << " " << option.option;
            EXPECT_EQ(said, taken ? "" : std::string("tagmoor: ") + c.command + " does not take " + option.option + "\n");
        }
    }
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

#ifndef _WIN32
// A line of the run that failed is reported at its end, though the output takes the last ones
// (a pipe that was full for a moment, say): here the output could not be written for a while.
TEST(CliOptions, ALineThatFailedIsReportedAtTheEnd)
{
    fflush(stdout);
    const int saved = dup(STDOUT_FILENO), unwritable = open("/dev/null", O_RDONLY);
    dup2(unwritable, STDOUT_FILENO);
    printf("a line\n");
    const bool failed = fflush(stdout) != 0;
    dup2(saved, STDOUT_FILENO);
    close(saved);
    close(unwritable);
    testing::internal::CaptureStderr();
    const bool written = cli_output_written();
    const std::string said = testing::internal::GetCapturedStderr();
    clearerr(stdout);
    ASSERT_TRUE(failed);
    EXPECT_FALSE(written);
    EXPECT_EQ(said, "tagmoor: cannot write the standard output\n");
    EXPECT_TRUE(cli_output_written());
}
#endif
