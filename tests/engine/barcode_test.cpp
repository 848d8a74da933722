#include "engine/barcode.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

// The symbol's bars and spaces as width groups: six per symbol character, seven for the stop.
static std::vector<std::string> code128_groups(const barcode_symbol& s)
{
    std::string widths;
    int i = s.quiet_zone, end = s.module_count - s.quiet_zone;
    while (i < end) {
        int run = 1;
        while (i + run < end && s.modules[i + run] == s.modules[i]) run++;
        widths += (char)('0' + run);
        i += run;
    }
    std::vector<std::string> groups;
    for (size_t at = 0; at + 7 < widths.size(); at += 6) groups.push_back(widths.substr(at, 6));
    groups.push_back(widths.substr(widths.size() - 7));
    return groups;
}

// Widths from the published table; each case's check value is worked out in its comment.
TEST(Barcode, Code128ChoosesCodeSets)
{
    const struct {
        const char* text;
        std::vector<std::string> groups;
    } cases[] = {
        // start C, 12, 34, check (105 + 12 + 2*34) % 103 = 82
        {"1234", {"211232", "112232", "131123", "121241", "2331112"}},
        // start B, 1, 2, 3, check (104 + 17 + 2*18 + 3*19) % 103 = 8
        {"123", {"211214", "123221", "223211", "221132", "132212", "2331112"}},
        // start B, code C, 12, 34, code B, 5, check (104 + 99 + 24 + 102 + 400 + 105) % 103 = 10
        {"12345", {"211214", "113141", "112232", "131123", "114131", "213212", "221312", "2331112"}},
        // start B, A, B, code C, 12, 34, code B, C, D, check 1853 % 103 = 102
        {"AB1234CD",
         {"211214", "111323", "131123", "113141", "112232", "131123", "114131", "131321", "112313", "411131",
          "2331112"}},
    };
    for (const auto& c : cases) {
        barcode_symbol s;
        ASSERT_EQ(barcode_encode(SYMBOLOGY_CODE128, c.text, &s), ERR_OK) << c.text;
        EXPECT_EQ(code128_groups(s), c.groups) << c.text;
        EXPECT_EQ(s.module_count, 20 + 11 * ((int)c.groups.size() - 1) + 13) << c.text;
        EXPECT_EQ(s.quiet_zone, 10);
        EXPECT_EQ(s.guard_count, 0);
        for (int i = 0; i < 10; i++) EXPECT_EQ(s.modules[i] | s.modules[s.module_count - 1 - i], 0);
        EXPECT_STREQ(s.text, c.text);
        EXPECT_EQ(s.text_length, (int)strlen(c.text));
    }
}

// The human-readable line is the whole text, up to the most a symbol holds, on both sides of it.
TEST(Barcode, Code128CapacityAndText)
{
    barcode_symbol s;
    // 41 characters in code B with start and check make 43 symbol characters: the most there is.
    std::string letters(41, 'x');
    ASSERT_EQ(barcode_encode(SYMBOLOGY_CODE128, letters.c_str(), &s), ERR_OK);
    EXPECT_EQ(s.module_count, 20 + 11 * 43 + 13);
    EXPECT_EQ(s.text_length, 41);
    EXPECT_EQ(std::string(s.text), letters);
    EXPECT_EQ(barcode_encode(SYMBOLOGY_CODE128, (letters + "x").c_str(), &s), ERR_RANGE);
    // 82 digits are 41 pairs in code C, and the longest text there is.
    std::string digits(82, '7');
    ASSERT_EQ(barcode_encode(SYMBOLOGY_CODE128, digits.c_str(), &s), ERR_OK);
    EXPECT_EQ(s.text_length, BARCODE_MAX_TEXT);
    EXPECT_EQ(std::string(s.text), digits);
    EXPECT_EQ(barcode_encode(SYMBOLOGY_CODE128, (digits + "77").c_str(), &s), ERR_RANGE);
    // An odd run ends with one digit in code B: 80 digits make 42 symbol characters, 81 and 79 44.
    ASSERT_EQ(barcode_encode(SYMBOLOGY_CODE128, std::string(80, '7').c_str(), &s), ERR_OK);
    EXPECT_EQ(s.module_count, 20 + 11 * 42 + 13);
    EXPECT_EQ(barcode_encode(SYMBOLOGY_CODE128, std::string(81, '7').c_str(), &s), ERR_RANGE);
    EXPECT_EQ(barcode_encode(SYMBOLOGY_CODE128, std::string(79, '7').c_str(), &s), ERR_RANGE);
    // 31 characters and one more.
    for (const char* text : {"0012345678901234567890123456789", "0012345678901234567890123456789012"}) {
        ASSERT_EQ(barcode_encode(SYMBOLOGY_CODE128, text, &s), ERR_OK);
        EXPECT_EQ(std::string(s.text), text);
        EXPECT_EQ(s.text_length, (int)strlen(text));
    }
}

TEST(Barcode, RetailCodes)
{
    const struct {
        uint32_t symbology;
        const char* text;
        const char* full;
        int quiet;
    } cases[] = {
        {SYMBOLOGY_EAN13, "400638133393", "4006381333931", 11},
        {SYMBOLOGY_EAN13, "4006381333931", "4006381333931", 11},
        {SYMBOLOGY_UPCA, "03600029145", "036000291452", 9},
        {SYMBOLOGY_UPCA, "036000291452", "036000291452", 9},
    };
    for (const auto& c : cases) {
        barcode_symbol s;
        ASSERT_EQ(barcode_encode(c.symbology, c.text, &s), ERR_OK) << c.text;
        EXPECT_STREQ(s.text, c.full);
        EXPECT_EQ(s.text_length, (int)strlen(c.full));
        EXPECT_EQ(s.module_count, 113);
        EXPECT_EQ(s.quiet_zone, c.quiet);
        ASSERT_EQ(s.guard_count, 3);
        const int q = c.quiet;
        const barcode_guard guards[] = {{q, q + 3}, {q + 45, q + 50}, {q + 92, q + 95}};
        for (int g = 0; g < 3; g++) {
            EXPECT_EQ(s.guards[g].first, guards[g].first);
            EXPECT_EQ(s.guards[g].end, guards[g].end);
        }
        std::string modules;
        for (int i = 0; i < s.module_count; i++) modules += (char)('0' + s.modules[i]);
        EXPECT_EQ(modules.substr(0, q), std::string(q, '0'));
        EXPECT_EQ(modules.substr(q, 3), "101");
        EXPECT_EQ(modules.substr(q + 45, 5), "01010");
        EXPECT_EQ(modules.substr(q + 92, 3), "101");
        EXPECT_EQ(modules.substr(q + 95), std::string(113 - q - 95, '0'));
    }
}

TEST(Barcode, CheckDigits)
{
    const struct {
        const char* digits;
        int check;
    } cases[] = {
        {"400638133393", 1}, {"03600029145", 2}, {"0", 0}, {"7", 9}, {"", -1}, {"12a", -1}, {"12 ", -1},
    };
    for (const auto& c : cases) EXPECT_EQ(ean_check_digit(c.digits), c.check) << c.digits;
    EXPECT_EQ(ean_check_digit(nullptr), -1);
}

// Every refusal, and the words that say why: the character, the digit count or the check digit
// it should have.
TEST(Barcode, Refusals)
{
    const std::string long_text(5000, 'a');
    // A symbol holds 43 symbol characters: 41 letters, or 82 digits in pairs; an odd run of digits
    // ends with one digit in code B, so 79 digits take as many as 84.
    const std::string letters_42(42, 'x'), digits_79(79, '7'), digits_83(83, '7'), digits_84(84, '7');
    const auto too_long = [](int needed) {
        return "it needs " + std::to_string(needed) +
               " symbol characters, start and check included; a Code 128 symbol holds at most 43";
    };
    const struct {
        uint32_t symbology;
        const char* text;
        engine_error result;
        std::string why;
    } cases[] = {
        {SYMBOLOGY_CODE128, "", ERR_INVALID, "it is empty"},
        {SYMBOLOGY_CODE128, "a\tb", ERR_INVALID, "it holds \"\t\", which Code 128 cannot carry"},
        {SYMBOLOGY_CODE128, "del\x7F", ERR_INVALID, "it holds \"\x7F\", which Code 128 cannot carry"},
        {SYMBOLOGY_CODE128, "caf\xC3\xA9", ERR_INVALID, "it holds \"\xC3\xA9\", which Code 128 cannot carry"},
        {SYMBOLOGY_CODE128, "x\xE9y", ERR_INVALID, "it holds \"\xE9\", which Code 128 cannot carry"},
        {SYMBOLOGY_CODE128, "abcdefghijabcdefghijabcdefghijabcdefghijabcdefghijabcdefghij", ERR_RANGE, too_long(62)},
        {SYMBOLOGY_CODE128, long_text.c_str(), ERR_RANGE, too_long(5002)},
        {SYMBOLOGY_CODE128, letters_42.c_str(), ERR_RANGE, too_long(44)},
        {SYMBOLOGY_CODE128, digits_79.c_str(), ERR_RANGE, too_long(44)},
        {SYMBOLOGY_CODE128, digits_83.c_str(), ERR_RANGE, too_long(46)},
        {SYMBOLOGY_CODE128, digits_84.c_str(), ERR_RANGE, too_long(44)},
        // A character that a quote would hide is named.
        {SYMBOLOGY_CODE128, "\xC2\xA0" "ab", ERR_INVALID, "it starts with a no-break space (U+00A0), which Code 128 cannot carry"},
        {SYMBOLOGY_CODE128, "\xC3\xA9\xC2\xA0", ERR_INVALID, "it holds \"\xC3\xA9\", which Code 128 cannot carry"},
        {SYMBOLOGY_EAN13, "\xEF\xBB\xBF" "5901234123457", ERR_INVALID,
         "it is not all digits, as EAN-13 needs"},  // the line that quotes it names what it hides
        {SYMBOLOGY_EAN13, "40063813339", ERR_INVALID, "it has 11 digits; EAN-13 takes 12, or 13 with its check digit"},
        {SYMBOLOGY_EAN13, "40063813339311", ERR_INVALID, "it has 14 digits; EAN-13 takes 12, or 13 with its check digit"},
        {SYMBOLOGY_EAN13, "4006381333932", ERR_INVALID, "its check digit should be 1, not 2"},
        {SYMBOLOGY_EAN13, "40063813339X", ERR_INVALID, "it is not all digits, as EAN-13 needs"},
        {SYMBOLOGY_EAN13, "", ERR_INVALID, "it is empty"},
        {SYMBOLOGY_UPCA, "0360002914", ERR_INVALID, "it has 10 digits; UPC-A takes 11, or 12 with its check digit"},
        {SYMBOLOGY_UPCA, "7", ERR_INVALID, "it has 1 digit; UPC-A takes 11, or 12 with its check digit"},
        {SYMBOLOGY_UPCA, "036000291453", ERR_INVALID, "its check digit should be 2, not 3"},
        {SYMBOLOGY_UPCA, "03600029145 ", ERR_INVALID, "it is not all digits, as UPC-A needs"},
        {3, "12345", ERR_INVALID, "there is no symbology 3"},
    };
    for (const auto& c : cases) {
        // A canary right after the record catches any write past it.
        struct {
            barcode_symbol s;
            uint8_t canary[64];
        } box;
        memset(box.canary, 0xA5, sizeof box.canary);
        EXPECT_EQ(barcode_encode(c.symbology, c.text, &box.s), c.result) << c.symbology << " " << strlen(c.text);
        for (uint8_t b : box.canary) ASSERT_EQ(b, 0xA5);
        char why[160];
        EXPECT_EQ(barcode_explain(c.symbology, c.text, why, sizeof why), c.result);
        EXPECT_EQ(why, c.why);
    }
    char why[128] = "junk";
    EXPECT_EQ(barcode_explain(SYMBOLOGY_EAN13, "4006381333931", why, sizeof why), ERR_OK);
    EXPECT_STREQ(why, "");
    barcode_symbol s;
    EXPECT_EQ(barcode_encode(SYMBOLOGY_CODE128, nullptr, &s), ERR_INVALID);
    EXPECT_EQ(barcode_encode(SYMBOLOGY_CODE128, "1", nullptr), ERR_INVALID);
}

// The exponent form a spreadsheet writes for a long number in a column formatted as numbers:
// one digit, perhaps a decimal full stop or comma with up to five more, then E+ and an exponent
// of two digits or more, blanks around it not counting. Codes that merely hold an E, a
// negative exponent or more digits stay codes. Each limit on both sides.
TEST(Barcode, NumbersTheSpreadsheetShortened)
{
    const struct {
        const char* text;
        bool shortened;
    } cases[] = {
        {"4.00638E+12", true}, {"4,00638E+12", true}, {"5.90123E+12", true}, {"1.2e+13", true},
        // Blanks the sheet kept around the cell.
        {"4.00638E+12 ", true}, {" 5,90123E+12", true}, {"\t4E+12\t", true}, {"  4E+12  ", true},
        // Five decimals, not six; one, none after the point, or no point.
        {"4.00638E+12", true}, {"4.006381E+12", false}, {"4.0E+12", true}, {"4.E+12", true}, {"4,E+12", true},
        {"4E+12", true}, {"4.E+1", false}, {"4..E+12", false},
        // An exponent of two digits or more, not one; never E-.
        {"4E+12", true}, {"4E+123", true}, {"1E+1", false}, {"4E-12", false}, {"3.5E-05", false},
        // One digit before the point, not two or none.
        {"12E+12", false}, {"100E+20", false}, {".5E+12", false}, {"E+12", false},
        // Codes.
        {"1E-3", false}, {"12E-5", false}, {"2024E-01", false}, {"4006381333931", false}, {"TEA-1E+2", false},
        {"12E4", false}, {"4.00638E+", false}, {"4.00638E12", false}, {"4.0.0E+12", false}, {"4.00638E+12x", false},
        {"4.00638E+12 x", false}, {"4 E+12", false}, {"", false}, {"  ", false}, {"A1E+05", false},
    };
    for (const auto& c : cases) EXPECT_EQ(barcode_is_shortened_number(c.text), c.shortened) << "[" << c.text << "]";
    EXPECT_FALSE(barcode_is_shortened_number(nullptr));
}

TEST(Barcode, Names)
{
    const char* names[] = {"Code128", "EAN-13", "UPC-A", "?"};
    const char* commands[] = {"^BC", "^BE", "^BU", ""};
    for (uint32_t i = 0; i < 4; i++) {
        EXPECT_STREQ(barcode_symbology_name(i), names[i]);
        EXPECT_STREQ(zpl_barcode_command(i), commands[i]);
    }
    EXPECT_STREQ(barcode_symbology_name(0xFFFFFFFFu), "?");
}
