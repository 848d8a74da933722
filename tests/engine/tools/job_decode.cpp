// Reads printer jobs and images with the tests' own decoders, for oracles that judge what each
// label shows from the spreadsheet rather than from the writers:
//   job_decode zpl JOB                    a line "label COUNT" per label format, then a line per
//                                         text (A) or barcode (B) field: its kind, a space, its data
//   job_decode tspl|brother-ql|dymo JOB WIDTH
//                                         a line "label COUNT WxH DIGEST" per label, its dots as
//                                         the printer would print them (TSPL: both images)
//   job_decode pbm FILE...                the same line for each image, its count 1
// WIDTH is the label's width in dots; a DIGEST is 64-bit FNV-1a over the dots, one byte each.
// Field data shows a backslash as \\ and any byte outside printable ASCII as \xNN. Exit 0, or
// 1 after a line "error: ..." for a job or image that does not decode, 2 for bad words.
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../job_decoders.h"

static bool read_file(const char* path, std::string* bytes)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    *bytes = all.str();
    return (bool)in;
}

static void print_dots(int32_t count, const picture& p)
{
    uint64_t hash = 0xCBF29CE484222325ull;
    for (uint8_t dot : p.dots) hash = (hash ^ dot) * 0x100000001B3ull;
    printf("label %d %dx%d %016" PRIx64 "\n", count, p.width, p.height, hash);
}

static void print_field(const zpl_field& f)
{
    printf("%c ", f.kind);
    for (unsigned char c : f.data) {
        if (c == '\\') printf("\\\\");
        else if (c < 0x20 || c > 0x7e) printf("\\x%02X", c);
        else putchar(c);
    }
    putchar('\n');
}

// The TSPL label's two images as the printer combines them.
static picture tspl_dots(const tspl_label& label)
{
    picture p = label.graphics;
    for (size_t i = 0; i < p.dots.size() && i < label.text.dots.size(); i++) p.dots[i] |= label.text.dots[i];
    return p;
}

// The copies a TSPL label's "PRINT n,1" asks for.
static int32_t tspl_count(const tspl_label& label)
{
    int32_t count = 0;
    for (const std::string& line : label.commands) sscanf(line.c_str(), "PRINT %d,1", &count);
    return count;
}

static int decode(const std::string& language, const std::string& job, int32_t width)
{
    std::string error;
    if (language == "zpl") {
        std::vector<zpl_format> labels;
        error = zpl_decode(job, &labels);
        for (const zpl_format& label : labels) {
            printf("label %d\n", label.quantity);
            for (const zpl_field& f : label.fields)
                if (f.kind != 'G') print_field(f);
        }
    } else if (language == "tspl") {
        std::vector<tspl_label> labels;
        error = tspl_decode(job, width, &labels);
        for (const tspl_label& label : labels) print_dots(tspl_count(label), tspl_dots(label));
    } else if (language == "brother-ql") {
        std::vector<brother_page> pages;
        error = brother_decode(job, width, &pages);
        for (const brother_page& page : pages) print_dots(1, page.dots);
    } else if (language == "dymo") {
        std::vector<dymo_label> labels;
        error = dymo_decode(job, width, &labels);
        for (const dymo_label& label : labels) print_dots(1, label.dots);
    } else {
        fprintf(stderr, "unknown language %s\n", language.c_str());
        return 2;
    }
    if (error.empty()) return 0;
    printf("error: %s\n", error.c_str());
    return 1;
}

int main(int argc, char** argv)
{
    if (argc < 3) {
        fprintf(stderr, "usage: job_decode zpl JOB | tspl|brother-ql|dymo JOB WIDTH | pbm FILE...\n");
        return 2;
    }
    const std::string language = argv[1];
    std::string bytes;
    if (language == "pbm") {
        for (int i = 2; i < argc; i++) {
            const picture p = read_file(argv[i], &bytes) ? picture_of_pbm(bytes) : picture();
            if (p.width == 0) {
                printf("error: %s is not a PBM image\n", argv[i]);
                return 1;
            }
            print_dots(1, p);
        }
        return 0;
    }
    if (!read_file(argv[2], &bytes)) {
        printf("error: cannot read %s\n", argv[2]);
        return 1;
    }
    return decode(language, bytes, argc > 3 ? atoi(argv[3]) : 0);
}
