// Stream decoders for the job tests: each walks a job byte by byte as a printer would.
#include "job_decoders.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "engine/bitmap_font.h"

picture picture_of(const raster& r)
{
    // Copies the raster dot by dot through raster_get, so the picture matches the raster's width
    // and height exactly.
    picture p(r.width, r.height);
    for (int32_t y = 0; y < r.height; y++)
        for (int32_t x = 0; x < r.width; x++) p.at(x, y) = (uint8_t)raster_get(&r, x, y);
    return p;
}

picture picture_of_pbm(const std::string& bytes)
{
    int width = 0, height = 0, used = 0;
    // %n is only written once parsing reaches it, and it does not count toward sscanf's result of
    // 2; a width or height below 1 returns the same empty picture as malformed bytes.
    if (sscanf(bytes.c_str(), "P4 %d %d%n", &width, &height, &used) != 2 || width < 1 || height < 1) return picture();
    // Rows are padded to whole bytes, so a width of 10 gives a stride of 2; pixel data starts one
    // byte past the height's last digit, past the single separator byte.
    const size_t stride = ((size_t)width + 7) / 8, start = (size_t)used + 1;
    // The length must match exactly, so short data and trailing bytes both give the empty picture.
    if (bytes.size() != start + stride * (size_t)height) return picture();
    picture p(width, height);
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++)
            p.at(x, y) = (uint8_t)bytes[start + (size_t)y * stride + (size_t)x / 8] >> (7 - x % 8) & 1;
    return p;
}

std::string picture_difference(const picture& a, const picture& b)
{
    // Sizes are compared before any dots, so two pictures with equal dot vectors but different
    // shapes still differ.
    if (a.width != b.width || a.height != b.height)
        return "size " + std::to_string(a.width) + "x" + std::to_string(a.height) + " against " +
               std::to_string(b.width) + "x" + std::to_string(b.height);
    // Scanning row by row reports the first differing dot in reading order.
    for (int32_t y = 0; y < a.height; y++)
        for (int32_t x = 0; x < a.width; x++)
            if (a.dots[(size_t)y * (size_t)a.width + (size_t)x] != b.dots[(size_t)y * (size_t)b.width + (size_t)x])
                return "dot " + std::to_string(x) + "," + std::to_string(y);
    return "";
}

namespace {

// A cursor over a job's bytes that notes the first thing that is not as expected.
struct reader {
    // Only a reference is held, so the job string must outlive the reader.
    const std::string& job;
    size_t at = 0;
    // Only the first failure is kept, so the message points at the earliest fault rather than its
    // consequences.
    std::string error;

    explicit reader(const std::string& bytes) : job(bytes) {}

    // done also turns true once an error is noted, which stops every decoding loop at the first
    // fault.
    bool done() const { return at >= job.size() || !error.empty(); }
    bool fail(const std::string& why)
    {
        if (error.empty()) error = why + " at byte " + std::to_string(at);
        return false;
    }
    int byte()
    {
        // Reading past the end notes an error and yields 0 instead of indexing out of range.
        if (at >= job.size()) return fail("end of job"), 0;
        return (uint8_t)job[at++];
    }
    bool expect(const std::string& bytes, const char* what)
    {
        // compare clamps at the job's end, so a short remainder fails; on a mismatch the cursor
        // stays where it was.
        if (job.compare(at, bytes.size(), bytes) != 0) return fail(std::string("no ") + what);
        at += bytes.size();
        return true;
    }
    // Peeks only: neither advances the cursor nor records a failure.
    bool next_is(const std::string& bytes) const { return job.compare(at, bytes.size(), bytes) == 0; }
};

}  // namespace

std::string brother_decode(const std::string& job, int32_t label_width, std::vector<brother_page>* pages)
{
    reader in(job);
    in.expect(std::string("\x1b@\x1bia\x01\x1bia\x01", 10), "start");
    // Each page ends with its print command: FF, and Control-Z after the last.
    for (bool last = in.next_is("\x1a"); !in.done() && !last;) {
        brother_page page;
        in.expect("\x1biS\x1biz\xce", "page header");
        page.media_type = (uint8_t)in.byte();
        page.media_width = (uint8_t)in.byte();
        page.media_length = (uint8_t)in.byte();
        uint32_t lines = 0;
        // The line count is four bytes, low byte first: bytes 10 01 00 00 give 272.
        for (int i = 0; i < 4; i++) lines |= (uint32_t)in.byte() << (8 * i);
        // The explicit length is needed because the sequence holds zero bytes, which would
        // otherwise end the literal.
        in.expect(std::string("\0\0\x1biM\x40\x1biA\x01\x1biK\x08\x1bid", 17), "modes");
        page.feed_margin = (uint16_t)in.byte();
        // The feed margin is two bytes, low byte first.
        page.feed_margin = (uint16_t)(page.feed_margin | in.byte() << 8);
        page.dots = picture(label_width, (int32_t)lines);
        for (uint32_t y = 0; y < lines && !in.done(); y++) {
            in.expect(std::string("g\0", 2), "raster line");
            int length = in.byte();
            // Every line of a page must carry the byte count of the page's first line.
            if (page.line_bytes && length != page.line_bytes) in.fail("line length changed");
            page.line_bytes = length;
            if (label_width > length * 8) in.fail("label wider than the line");
            for (int bit = 0; bit < length * 8 && !in.done(); bit += 8) {
                int value = in.byte();
                for (int k = 0; k < 8; k++) {
                    int32_t i = bit + k;  // the line's first bit is the label's rightmost dot
                    bool black = value >> (7 - k) & 1;
                    // Dots are mirrored: with a label 400 dots wide, bit 0 lands at x = 399, and
                    // bits beyond the label's width must be white.
                    if (i < label_width) page.dots.at(label_width - 1 - i, (int32_t)y) = black;
                    else if (black) in.fail("ink past the label's width");
                }
            }
        }
        pages->push_back(page);
        // After each page, the next byte decides: the final byte ends the loop, and anything else
        // must be the page separator.
        last = in.next_is("\x1a");
        if (!last) in.expect("\x0c", "print command after the page");
    }
    in.expect("\x1a", "final print byte");
    // Trailing bytes count as an error only when nothing failed earlier, so the first fault stays
    // the one reported.
    if (in.error.empty() && in.at != job.size()) in.fail("bytes after the end");
    return in.error;
}

std::string dymo_decode(const std::string& job, int32_t label_width, std::vector<dymo_label>* labels)
{
    reader in(job);
    // The start is 156 repeated bytes and then a fixed 13-byte sequence; the explicit length keeps
    // its zero bytes.
    in.expect(std::string(156, '\x1b') + std::string("\x1by\x1bQ\0\0\x1b" "B\0\x1bi\x1b" "e", 13), "start");
    // The number of bytes that cover the label: 406 dots give 51.
    const int32_t stride = (label_width + 7) / 8;
    // Labels follow one another until the job ends, so a job holding only the start decodes to no
    // labels.
    while (!in.done()) {
        dymo_label label;
        in.expect("\x1bL", "label length");
        // The length is two bytes, high byte first: 00 CB gives 203.
        label.length = (uint16_t)(in.byte() << 8);
        label.length = (uint16_t)(label.length | in.byte());
        label.dots = picture(label_width, label.length);
        // -1 marks a setting not yet sent; the line length carries over from line to line within a
        // label, while the tab does not.
        int32_t y = 0, tab = -1, bytes_per_line = -1;
        // The form feed ends the label's commands; it is consumed after the loop.
        while (!in.done() && !in.next_is("\x1b" "E")) {
            int command = in.byte();
            if (command == 0x16 || command == 0x17) {
                if (tab < 0 || bytes_per_line < 0) in.fail("line before its dot tab or length");
                if (tab + bytes_per_line > stride) in.fail("line past the label's width");
                if (y >= label.length) in.fail("line past the label's length");
                std::vector<uint8_t> bits;
                // Uncompressed line: each byte gives eight dots, most significant bit first.
                while (command == 0x16 && (int32_t)bits.size() < bytes_per_line * 8 && !in.done()) {
                    int value = in.byte();
                    for (int k = 7; k >= 0; k--) bits.push_back(value >> k & 1);
                }
                // Compressed line: the low seven bits plus one give the run length and the high
                // bit gives its colour, so 9F is 32 black dots and FF is 128.
                while (command == 0x17 && (int32_t)bits.size() < bytes_per_line * 8 && !in.done()) {
                    int run = in.byte();
                    bits.insert(bits.end(), (size_t)(run & 0x7f) + 1, (uint8_t)(run >> 7));
                }
                // Runs must end exactly at the line's end, with no overshoot: a line length of 4
                // needs exactly 32 dots.
                if ((int32_t)bits.size() != bytes_per_line * 8) in.fail("runs do not fill the line");
                for (size_t i = 0; in.error.empty() && i < bits.size(); i++) {
                    // The tab counts bytes, so tab 10 puts the line's first bit at x = 80; dots
                    // left of it stay white.
                    int32_t x = tab * 8 + (int32_t)i;
                    if (x < label_width) label.dots.at(x, y) = bits[i];
                    else if (bits[i]) in.fail("ink past the label's width");
                }
                tab = -1;  // every inked line carries its own dot tab
                y++;
            } else if (command != 0x1b) {
                in.fail("unknown command");
            } else if (in.next_is("f\x01")) {
                in.at += 2;
                // Blank lines only advance y without drawing: skips of FF and then 2D leave y at
                // 300.
                y += in.byte();
            } else if (in.next_is("B")) {
                in.at += 1;
                tab = in.byte();
            } else if (in.next_is("D")) {
                in.at += 1;
                int value = in.byte();
                // A length command that repeats the current value is rejected, so runs of
                // equal-length lines must share one command; the count lets tests check this.
                if (value == bytes_per_line) in.fail("repeated line length");
                bytes_per_line = value;
                label.bytes_per_line_commands++;
            } else {
                in.fail("unknown escape");
            }
        }
        in.expect("\x1b" "E", "form feed");
        labels->push_back(label);
    }
    return in.error;
}

// Reads "BITMAP 0,0,W,H,MODE,<hex>" into a picture label_width wide.
static bool tspl_bitmap(const std::string& line, int32_t label_width, int expect_mode, picture* p, std::string* error)
{
    int stride = 0, height = 0, mode = -1, used = 0;
    // used stays 0 unless the comma after the mode was matched.
    if (sscanf(line.c_str(), "BITMAP 0,0,%d,%d,%d,%n", &stride, &height, &mode, &used) != 3 || used == 0)
        return *error = "not an image: " + line.substr(0, 40), false;
    // The expected mode is the image's index within its label, and the stride must be the bytes
    // that cover the label's width.
    if (mode != expect_mode || stride != (label_width + 7) / 8) return *error = "image mode or width", false;
    const std::string hex = line.substr((size_t)used);
    // Each byte is written as exactly two hexadecimal characters.
    if (hex.size() != (size_t)stride * (size_t)height * 2) return *error = "image data length", false;
    *p = picture(label_width, height);
    for (size_t i = 0; i < hex.size(); i += 2) {
        unsigned value = 0;
        // Lower-case digits are rejected, even though %2x would accept them.
        if (!isxdigit((unsigned char)hex[i]) || !isxdigit((unsigned char)hex[i + 1]) || islower((unsigned char)hex[i]) ||
            islower((unsigned char)hex[i + 1]) || sscanf(hex.c_str() + i, "%2x", &value) != 1)
            return *error = "not upper-case hexadecimal", false;
        // Byte index i / 2 gives the row (index / stride) and the column byte, whose first dot is
        // x0; bits past the label's width in a row's last byte are ignored.
        int32_t y = (int32_t)(i / 2 / (size_t)stride), x0 = (int32_t)(i / 2 % (size_t)stride) * 8;
        for (int k = 0; k < 8 && x0 + k < label_width; k++) p->at(x0 + k, y) = value >> (7 - k) & 1;
    }
    return true;
}

std::string tspl_decode(const std::string& job, int32_t label_width, std::vector<tspl_label>* labels)
{
    std::string error;
    tspl_label label;
    int images = 0;
    for (size_t at = 0; at < job.size() && error.empty();) {
        size_t end = job.find('\n', at);
        // A last line without its line feed fails at once, even if earlier labels decoded.
        if (end == std::string::npos) return "a line without its line feed";
        const std::string line = job.substr(at, end - at);
        at = end + 1;
        if (line.compare(0, 7, "BITMAP ") == 0) {
            // The first image of a label is read as graphics in mode 0 and the second as text in
            // mode 1; a third image is expected in mode 2, so it fails.
            tspl_bitmap(line, label_width, images, images == 0 ? &label.graphics : &label.text, &error);
            images++;
            continue;
        }
        label.commands.push_back(line);
        // PRINT closes the label, and it is kept among the label's commands.
        if (line.compare(0, 6, "PRINT ") == 0) {
            if (images != 2) error = "a label without both images";
            labels->push_back(label);
            label = tspl_label();
            images = 0;
        }
    }
    // Images or commands left over after the last PRINT make the job incomplete.
    if (error.empty() && (images || !label.commands.empty())) error = "a label without its print command";
    return error;
}

namespace {

// The words of a text broken into lines of at most `width` dots in the label font, as a printer
// fills a field block: a line ends before the word that would not fit, and a word wider than
// the block stands alone.
std::vector<std::string> zpl_block_lines(const std::string& text, int px, int32_t width)
{
    std::vector<std::string> lines;
    std::string line;
    size_t start = 0;
    // Each pass takes the text up to the next space; the pass that finds no space handles the last
    // word and ends the loop.
    for (size_t end = 0; end != std::string::npos; start = end + 1) {
        end = text.find(' ', start);
        const std::string word = text.substr(start, end == std::string::npos ? end : end - start);
        const std::string longer = line.empty() ? word : line + " " + word;
        // The first word on a line is always accepted, which is why a word wider than the block
        // stands alone.
        if (!line.empty() && bitmap_font_measure(longer.c_str(), px) > width) {
            lines.push_back(line);
            line = word;
        } else {
            line = longer;
        }
    }
    // The last line is always pushed, so empty text gives one empty line.
    lines.push_back(line);
    return lines;
}

void zpl_draw_text(raster* r, const zpl_field& f)
{
    // Without a block, or with a line count of 0, one line is allowed.
    const int32_t limit = f.block > 0 && f.lines > 0 ? f.lines : 1;
    const std::vector<std::string> lines =
        f.block > 0 ? zpl_block_lines(f.data, f.height, f.block) : std::vector<std::string>{f.data};
    for (size_t i = 0; i < lines.size(); i++) {
        const int32_t row = (int32_t)i < limit ? (int32_t)i : limit - 1;
        const int32_t room = f.block - bitmap_font_measure(lines[i].c_str(), f.height);
        // With a block 200 wide and text 120 wide, room is 80: C shifts the text by 40 and R by
        // 80.
        const int32_t x = f.justify == 'C' ? room / 2 : f.justify == 'R' ? room : 0;
        // The baseline is the field's y plus the font's ascent and one line height per row, all at
        // the field's height in pixels.
        bitmap_font_draw_line(r, f.x + (f.block > 0 ? x : 0),
                              f.y + bitmap_font_ascent(f.height) + row * bitmap_font_line_height(f.height),
                              f.height, lines[i].c_str(), 0);
    }
}

// Field data with the ^FH escapes (a backslash and two hexadecimal digits) undone.
bool zpl_unescape(const std::string& data, std::string* out)
{
    for (size_t i = 0; i < data.size(); i++) {
        unsigned value = 0;
        // Both digits must exist after the backslash.
        const bool hex =
            i + 2 < data.size() && isxdigit((unsigned char)data[i + 1]) && isxdigit((unsigned char)data[i + 2]);
        if (data[i] != '\\') {
            *out += data[i];
        } else if (hex && sscanf(data.c_str() + i + 1, "%2x", &value) == 1) {
            *out += (char)value;
            i += 2;
        } else {
            // A backslash without two hexadecimal digits fails the whole field; decoded bytes are
            // appended to out, which is not cleared.
            return false;
        }
    }
    return true;
}

}  // namespace

std::string zpl_decode(const std::string& job, std::vector<zpl_format>* labels)
{
    // An empty job skips the loop and decodes to no labels without error.
    if (!job.empty() && job[0] != '^') return "bytes before the first command";
    zpl_format label;
    zpl_field field;
    bool open = false, hex = false;
    // Each command runs from just after one caret to the next; the command that reaches the job's
    // end is the last one handled.
    for (size_t at = job.empty() ? std::string::npos : 1; at != std::string::npos;) {
        const size_t end = job.find('^', at);
        const std::string command = job.substr(at, end == std::string::npos ? end : end - at);
        at = end == std::string::npos ? end : end + 1;
        const std::string code = command.substr(0, 2);
        std::string args = command.size() > 2 ? command.substr(2) : "";
        // A trailing line feed is dropped from every command's arguments except ^FD, whose data is
        // kept byte for byte.
        if (code != "FD" && !args.empty() && args.back() == '\n') args.pop_back();
        const char* a = args.c_str();
        if (code == "XA") {
            if (open) return "^XA inside a label";
            label = zpl_format();
            open = true;
        } else if (!open) {
            return "^" + code + " outside a label";
        } else if (code == "PW" || code == "LL" || code == "PQ") {
            (code == "PW" ? label.width : code == "LL" ? label.height : label.quantity) = atoi(a);
        } else if (code == "FO") {
            // ^FO starts a fresh field and discards anything gathered since the last ^FS.
            field = zpl_field();
            sscanf(a, "%d,%d", &field.x, &field.y);
        } else if (code == "A0") {
            field.kind = 'A';
            if (sscanf(a, "%c,%d", &field.orientation, &field.height) != 2) return "a bad font: ^A0" + args;
        } else if (code == "FB") {
            // Reads the block width, line count and justification, skipping the third argument.
            if (sscanf(a, "%d,%d,%*d,%c", &field.block, &field.lines, &field.justify) != 3)
                return "a bad block: ^FB" + args;
        } else if (code == "FH") {
            // Escapes are undone only when ^FH names a backslash; the setting lasts until ^FS.
            hex = args == "\\";
        } else if (code == "FD") {
            if (!hex) field.data = args;
            else if (!zpl_unescape(args, &field.data)) return "a bad escape in ^FD" + args;
        } else if (code == "BY") {
            // Reads the module and the bar height, skipping the second argument.
            sscanf(a, "%d,%*d,%d", &field.module, &field.height);
        } else if (code == "BC" || code == "BE" || code == "BU") {
            field.kind = 'B';
            if (sscanf(a, "%c,%d", &field.orientation, &field.height) != 2) return "a bad barcode: ^" + command;
        } else if (code == "GB") {
            field.kind = 'G';
        } else if (code == "FS") {
            // Each field must have been given a kind by a font, barcode or box command before its
            // ^FS.
            if (!field.kind) return "a field of no kind";
            label.fields.push_back(field);
            field = zpl_field();
            hex = false;
        } else if (code == "XZ") {
            // Only upright text fields are drawn, on a raster of the ^PW by ^LL size; a size that
            // raster_create refuses fails the job.
            raster r = {};
            if (raster_create(&r, label.width, label.height) != ERR_OK) return "a label of no size";
            for (const zpl_field& f : label.fields)
                if (f.kind == 'A' && f.orientation == 'N') zpl_draw_text(&r, f);
            label.text = picture_of(r);
            raster_free(&r);
            labels->push_back(label);
            open = false;
        } else if (code != "CI" && code != "LH") {
            return "an unknown command ^" + code;
        }
    }
    // A label opened by ^XA and never closed by ^XZ fails the job.
    return open ? "a label without its end" : "";
}
