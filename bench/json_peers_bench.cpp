// Our JSON parser against RapidJSON's DOM and simdjson's DOM on a product catalogue of 57 KB and
// of 6 MB, indented as people save it (argument 0 and 1): each side parses the whole text into
// its tree, from memory already touched, into storage kept from the last parse where the library
// keeps it. Before anything is timed the trees must hold the same values in the same order:
// kinds, counts, keys, strings (escapes decoded), numbers and booleans.
#include <rapidjson/document.h>
#include <simdjson.h>

#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "peer_pairs.h"
#include "qel/json.h"

namespace {

// A catalogue of products with nested records, arrays, escapes and every kind of number.
std::string json_catalogue(size_t size)
{
    static const char* const teas[] = {"Sencha", "Gyokuro", "Assam", "Darjeeling", "Oolong", "Pu-erh", "Rooibos"};
    static const char* const tags[] = {"green", "black", "loose leaf", "organic", "caffeine-free", "smoked"};
    std::string s = "{\n  \"shop\": \"Tea \\\"Leaf\\\" & Co.\",\n  \"updated\": \"2026-11-10T08:30:00Z\",\n"
                    "  \"currency\": \"EUR\",\n  \"products\": [\n";
    // Products are added until the text reaches size minus 400, so the result ends near size
    // rather than at it; size must exceed 400, as the size_t subtraction would wrap.
    for (int i = 0; s.size() < size - 400; i++) {
        std::string n = std::to_string(i);
        const char* tea = teas[i % 7];
        // A comma and line feed go before every product but the first.
        s += i ? ",\n" : "";
        s += "    {\n      \"id\": " + n + ",\n      \"name\": \"" + tea + " no. " + n + ", 100 g\",\n";
        // Cents run from 10 to 99, so a price always has two decimals: product 5 gives 8.15.
        s += "      \"price\": " + std::to_string(3 + i % 40) + "." + std::to_string(10 + i % 90) + ",\n";
        // Thirteen digits: product 0 gives 5901234110000.
        s += "      \"barcode\": \"59012341" + std::to_string(10000 + i % 90000) + "\",\n";
        s += std::string("      \"in_stock\": ") + (i % 3 ? "true" : "false") + ",\n";
        // Every fifth product, the first included, has a negative discount; the rest hold null.
        s += std::string("      \"discount\": ") + (i % 5 ? "null" : "-0.15") + ",\n";
        // Weights and the sizes' prices use exponents in lower and upper case, so number reading
        // is compared beyond plain decimals.
        s += "      \"weight_kg\": 1.25e-1,\n      \"tags\": [\"" + std::string(tags[i % 6]) + "\", \"" +
             tags[(i + 2) % 6] + "\"],\n";
        s += "      \"sizes\": [\n        {\"grams\": 50, \"price\": 2.75},\n        {\"grams\": 250, \"price\": "
             "1.2E+1}\n      ],\n";
        s += "      \"origin\": {\"country\": \"Japan\", \"altitude_m\": " + std::to_string(-12 + i % 900) + "},\n";
        s += "      \"notes\": \"Steep at 70 \\u00b0C for 1\\u20132 min.\\nDo not \\\"boil\\\".\"\n    }";
    }
    return s + "\n  ]\n}\n";
}

// A string's content between its quotes, escapes decoded to UTF-8.
std::string json_decoded(const char* p, int32_t length)
{
    // Encodes a code point by its range: 0xB0 is under 0x800, so it becomes the two bytes C2 B0.
    std::string out;
    auto put = [&out](uint32_t c) {
        if (c < 0x80) {
            out += (char)c;
        } else if (c < 0x800) {
            out += (char)(0xC0 | c >> 6);
            out += (char)(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += (char)(0xE0 | c >> 12);
            out += (char)(0x80 | (c >> 6 & 0x3F));
            out += (char)(0x80 | (c & 0x3F));
        } else {
            out += (char)(0xF0 | c >> 18);
            out += (char)(0x80 | (c >> 12 & 0x3F));
            out += (char)(0x80 | (c >> 6 & 0x3F));
            out += (char)(0x80 | (c & 0x3F));
        }
    };
    for (int32_t i = 0; i < length; i++) {
        if (p[i] != '\\') {
            out += p[i];
            continue;
        }
        char e = p[++i];
        if (e != 'u') {
            const char* from = "bfnrt";
            const char* to = "\b\f\n\r\t";
            const char* at = strchr(from, e);
            // strchr also finds the terminator when e is the NUL character, so e is tested too;
            // escapes outside the table, such as a quote, backslash or slash, stand for
            // themselves.
            out += at && e ? to[at - from] : e;
            continue;
        }
        // The four hex digits after u; i then sits on the last of them.
        uint32_t c = (uint32_t)strtoul(std::string(p + i + 1, 4).c_str(), nullptr, 16);
        i += 4;
        if (c >= 0xD800 && c < 0xDC00 && p[i + 1] == '\\') {
            c = 0x10000 + ((c - 0xD800) << 10) + ((uint32_t)strtoul(std::string(p + i + 3, 4).c_str(), nullptr, 16) - 0xDC00);
            i += 6;
        }
        put(c);
    }
    return out;
}

std::string json_number(double v)
{
    char text[32];
    // Seventeen significant digits print any double exactly, so two trees agree on a number only
    // when both hold the same double; n is the kind letter.
    snprintf(text, sizeof text, "n%.17g\n", v);
    return text;
}

// One value as both trees see it, flattened in document order: a kind letter, then what it holds.
void flat_ours(const qel_json_parser& p, int32_t index, std::string& out)
{
    const qel_json_node& n = p.nodes[index];
    // A member's key is written by the member itself, just before its value, where the peers'
    // flattenings write keys.
    if (n.parent >= 0 && p.nodes[n.parent].kind == QEL_JSON_OBJECT)
        out += "k" + json_decoded(p.text + n.key_start, n.key_length) + "\n";
    // value_start points at the value's raw text, so a string's span includes its quotes, dropped
    // by the +1 and -2 below.
    const char* text = p.text + n.value_start;
    switch (n.kind) {
    case QEL_JSON_NULL: out += "z\n"; return;
    case QEL_JSON_BOOL: out += text[0] == 't' ? "t\n" : "f\n"; return;
    // Numbers are read again from their text span with strtod.
    case QEL_JSON_NUMBER: out += json_number(strtod(std::string(text, (size_t)n.value_length).c_str(), nullptr)); return;
    case QEL_JSON_STRING: out += "s" + json_decoded(text + 1, n.value_length - 2) + "\n"; return;
    default: break;
    }
    out += (n.kind == QEL_JSON_ARRAY ? "a" : "o") + std::to_string(n.child_count) + "\n";
    // Children follow first_child and then each next_sibling until a negative index.
    for (int32_t c = n.first_child; c >= 0; c = p.nodes[c].next_sibling) flat_ours(p, c, out);
}

void flat_rapidjson(const rapidjson::Value& v, std::string& out)
{
    if (v.IsNull()) out += "z\n";
    else if (v.IsBool()) out += v.GetBool() ? "t\n" : "f\n";
    else if (v.IsNumber()) out += json_number(v.GetDouble());
    else if (v.IsString()) out += "s" + std::string(v.GetString(), v.GetStringLength()) + "\n";
    else if (v.IsArray()) {
        out += "a" + std::to_string(v.Size()) + "\n";
        for (const auto& e : v.GetArray()) flat_rapidjson(e, out);
    } else {
        out += "o" + std::to_string(v.MemberCount()) + "\n";
        for (const auto& m : v.GetObject()) {
            out += "k" + std::string(m.name.GetString(), m.name.GetStringLength()) + "\n";
            flat_rapidjson(m.value, out);
        }
    }
}

void flat_simdjson(simdjson::dom::element v, std::string& out)
{
    using t = simdjson::dom::element_type;
    switch (v.type()) {
    case t::NULL_VALUE: out += "z\n"; return;
    case t::BOOL: out += v.get_bool().value_unsafe() ? "t\n" : "f\n"; return;
    // Integers of either sign are read as doubles, so they flatten as the other trees' numbers do;
    // value_unsafe is used because the type is already checked.
    case t::INT64:
    case t::UINT64:
    case t::DOUBLE: out += json_number(v.get_double().value_unsafe()); return;
    case t::STRING: out += "s" + std::string(v.get_string().value_unsafe()) + "\n"; return;
    case t::ARRAY: {
        simdjson::dom::array a = v.get_array().value_unsafe();
        out += "a" + std::to_string(a.size()) + "\n";
        for (simdjson::dom::element e : a) flat_simdjson(e, out);
        return;
    }
    case t::OBJECT: {
        simdjson::dom::object o = v.get_object().value_unsafe();
        out += "o" + std::to_string(o.size()) + "\n";
        for (simdjson::dom::key_value_pair m : o) {
            out += "k" + std::string(m.key) + "\n";
            flat_simdjson(m.value, out);
        }
        return;
    }
    }
}

// A catalogue and our parser's nodes for it, sized to its values.
struct json_side {
    std::string text;
    std::vector<qel_json_node> nodes;
    qel_json_parser parser;

    // Half the text's length plus one is the node room for the first parse; the vector then
    // shrinks to the nodes that parse used, keeping at least one.
    explicit json_side(size_t size) : text(json_catalogue(size)), nodes(text.size() / 2 + 1)
    {
        parse();
        nodes.resize((size_t)std::max(parser.count, 1));
    }
    bool parse()
    {
        // True only when qel_json_parse returns 1.
        return qel_json_parse(&parser, text.data(), text.size(), nodes.data(), (int32_t)nodes.size()) == 1;
    }
};

// Benchmark argument 0 picks the 57 KB catalogue, 1 the 6 MB one.
const size_t sizes[2] = {57 * 1000, 6 * 1000 * 1000};

// Small texts are parsed many times a turn, so that a turn is long beside the clock's reading.
int repeats_of(size_t size)
{
    // 57 KB parsed 64 times makes about 3.6 MB a turn, near the large text's 6 MB.
    return size < 1000000 ? 64 : 1;
}

bool sides_agree()
{
    for (size_t size : sizes) {
        json_side ours(size);
        std::string flat, rapid, simd;
        if (!ours.parse()) {
            fprintf(stderr, "ours refuses the %zu-byte text: %s\n", size, ours.parser.error);
            return false;
        }
        flat_ours(ours.parser, 0, flat);
        rapidjson::Document d;
        d.Parse(ours.text.data(), ours.text.size());
        flat_rapidjson(d, rapid);
        simdjson::dom::parser parser;
        simdjson::dom::element root;
        // simdjson reads from a padded copy; if it fails, its flattening stays empty and differs
        // from ours.
        if (parser.parse(simdjson::padded_string(ours.text)).get(root) == simdjson::SUCCESS) flat_simdjson(root, simd);
        if (flat != rapid || flat != simd) {
            fprintf(stderr, "the sides disagree on the values of the %zu-byte text: ours %zu bytes flattened, "
                    "RapidJSON %zu, simdjson %zu\n", size, flat.size(), rapid.size(), simd.size());
            return false;
        }
    }
    return true;
}

// Builds its own side for ours, so its node vector is sized once before the pairs begin; one turn
// of each side first touches their memory.
template <class Peer>
void json_pairs(benchmark::State& state, const json_side& side, Peer& peer_turn)
{
    json_side ours(side.text.size());
    const int repeats = repeats_of(side.text.size());
    auto ours_turn = [&] {
        for (int i = 0; i < repeats; i++) benchmark::DoNotOptimize(ours.parse());
    };
    ours_turn();
    peer_turn();
    peer_pairs pairs;
    for (auto _ : state) pairs.run(ours_turn, peer_turn);
    pairs.report(state);
    // Bytes count every repeat within every pair's turn of ours.
    state.SetBytesProcessed((int64_t)(state.iterations() * repeats) * (int64_t)side.text.size());
}

void json_vs_rapidjson(benchmark::State& state)
{
    const json_side side(sizes[state.range(0)]);
    const int repeats = repeats_of(side.text.size());
    auto peer_turn = [&] {
        for (int i = 0; i < repeats; i++) {
            // A fresh Document for each parse, so RapidJSON allocates its tree anew every time.
            rapidjson::Document d;
            d.Parse(side.text.data(), side.text.size());
            benchmark::DoNotOptimize(d.HasParseError());
        }
    };
    json_pairs(state, side, peer_turn);
}
BENCHMARK(json_vs_rapidjson)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void json_vs_simdjson(benchmark::State& state)
{
    const json_side side(sizes[state.range(0)]);
    const int repeats = repeats_of(side.text.size());
    // simdjson needs padding past the text's end, so the padded copy is made once, outside the
    // turns; the parser keeps its buffers from one parse to the next.
    const simdjson::padded_string padded(side.text);
    simdjson::dom::parser parser;
    auto peer_turn = [&] {
        for (int i = 0; i < repeats; i++) {
            simdjson::dom::element root;
            benchmark::DoNotOptimize(parser.parse(padded).get(root));
        }
    };
    json_pairs(state, side, peer_turn);
}
BENCHMARK(json_vs_simdjson)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    // The benchmarks run only after both catalogue sizes flatten alike on all three sides.
    return peer_pairs_main(argc, argv, sides_agree);
}
