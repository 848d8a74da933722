// The spreadsheet reader on a product file of 64 MiB in memory, against the least any reader
// must do: a memchr pass counting its line feeds. Ours reads the text into its table as the
// programs do, from memory already touched; both must count the same records (the file quotes no
// line end, so each record ends in one line feed). The file is the one csv_process.py writes.
#include <sys/resource.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "engine/csv.h"
#include "peer_pairs.h"

namespace {

// Name, price, EAN-13 barcode and quantity; every eighth name is quoted, with a comma and
// doubled quotes in it.
std::string csv_product_file()
{
    std::string text = "Name,Price,Barcode,Quantity\n";
    for (long i = 0;; i++) {
        char body[16], row[128];
        snprintf(body, sizeof body, "2%011ld", i % 100000000000L);
        int sum = 0;
        for (int k = 0; k < 12; k++) sum += (body[11 - k] - '0') * (k % 2 ? 1 : 3);
        const char* quote = i % 8 ? "" : "\"";
        snprintf(row, sizeof row, "%s%sLoose leaf tea blend no. %ld%s%s,%ld.%02ld,%s%d,%ld\n", quote,
                 i % 8 ? "" : "Tea \"\"Gyokuro\"\", ", i, i % 8 ? "" : ", 50 g", quote, 3 + i % 40, i % 100, body,
                 (10 - sum % 10) % 10, i % 7);
        if (text.size() + strlen(row) > CSV_MAX_FILE_SIZE) return text;
        text += row;
    }
}

long csv_faults_of(const std::function<void()>& work)
{
    rusage before, after;
    getrusage(RUSAGE_THREAD, &before);
    work();
    getrusage(RUSAGE_THREAD, &after);
    return after.ru_minflt - before.ru_minflt;
}

struct csv_sides {
    std::string text = csv_product_file();
    int64_t records = 0, line_feeds = 0;

    void ours()
    {
        csv_table table = {};
        if (csv_parse(&table, text.data(), text.size(), nullptr, 0) == ERR_OK) records = (int64_t)table.rows + 1;
        csv_table_clear(&table);
    }
    void peer()
    {
        line_feeds = 0;
        const char* end = text.data() + text.size();
        for (const char* p = text.data(); (p = (const char*)memchr(p, '\n', (size_t)(end - p))); p++) line_feeds++;
        benchmark::DoNotOptimize(line_feeds);
    }
};

void csv_vs_memchr(benchmark::State& state)
{
    csv_sides sides;
    auto ours_turn = [&] { sides.ours(); };
    auto peer_turn = [&] { sides.peer(); };
    // The first reads settle the heap, each placing its blocks a little further on and faulting
    // their pages in: the pairs start once two reads in a row find their memory touched.
    for (int i = 0, calm = 0; i < 30 && calm < 2; i++) calm = csv_faults_of(ours_turn) == 0 ? calm + 1 : 0;
    peer_turn();
    peer_pairs pairs;
    for (auto _ : state) pairs.run(ours_turn, peer_turn);
    pairs.report(state);
    state.counters["records"] = (double)sides.records;
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)sides.text.size());
}
BENCHMARK(csv_vs_memchr)->Unit(benchmark::kMillisecond);

bool csv_sides_agree()
{
    csv_sides sides;
    sides.ours();
    sides.peer();
    if (sides.records == sides.line_feeds && sides.records > 1) return true;
    fprintf(stderr, "the sides disagree: ours %lld records, %lld line feeds\n", (long long)sides.records,
            (long long)sides.line_feeds);
    return false;
}

}  // namespace

int main(int argc, char** argv)
{
#if defined(__GLIBC__)
    // Blocks this large would be mapped afresh for every read and their pages faulted in one by
    // one: kept in the heap, each read finds its memory touched by the last.
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
#endif
    return peer_pairs_main(argc, argv, csv_sides_agree);
}
