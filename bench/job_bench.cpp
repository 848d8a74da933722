// Jobs of 5000 rows of the barcode template on 2 x 1 in labels, each row printed once: built in
// memory, as the tests build the jobs they compare, and streamed to a file as both programs
// write them (the TSPL one at 300 dpi is some 450 MB). The goal is 0.3 s for each.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/catalog.h"
#include "engine/job.h"
#include "engine/label_model.h"
#include "engine/spool.h"
#include "files/file_io.h"

namespace {

// A 5,000-row product table and a label model laid out with the barcode template, built once per
// benchmark, outside the timed loop; the destructor clears the table.
struct job_rows {
    csv_table table = {};
    label_model model;

    explicit job_rows(int32_t dpi)
    {
        std::string csv = "Name,Price,Barcode\n";
        char row[96];
        for (int i = 0; i < 5000; i++) {
            // Barcodes are 12 zero-padded digits: row 0 gives 000400000000, row 4999 gives
            // 000400034993; row 41's price is 3 + 1 = 4 and 41 cents, 4.41.
            snprintf(row, sizeof row, "Loose leaf tea no. %d,%d.%02d,%012d\n", i, 3 + i % 40, i % 100, 400000000 + i * 7);
            csv += row;
        }
        const stock_def* stock = catalog_stock_find("2x1");
        csv_parse(&table, csv.data(), csv.size(), nullptr, 0);
        label_model_init(&model, stock->description, stock->width_mm, stock->height_mm, dpi);
        // The layout is built once here, so each job starts from a model already laid out.
        layout_build(&model, "barcode", &table);
    }
    ~job_rows() { csv_table_clear(&table); }
};

void job_5000_labels(benchmark::State& state, uint32_t language, int32_t dpi)
{
    job_rows rows(dpi);
    size_t length = 0;
    for (auto _ : state) {
        uint8_t* data = nullptr;
        // Rows 0 up to table.rows cover each data row once; each turn's buffer is freed inside the
        // loop, so memory does not grow across turns.
        if (job_build(language, &rows.model, &rows.table, 0, rows.table.rows, nullptr, &data, &length) != ERR_OK)
            state.SkipWithError("the job failed");
        benchmark::DoNotOptimize(data);
        free(data);
    }
    // The length is that of the last turn's job, reported in decimal megabytes.
    state.counters["MB"] = (double)length / 1e6;
}

void job_5000_labels_to_file(benchmark::State& state, uint32_t language, int32_t dpi)
{
    job_rows rows(dpi);
    const char* folder = getenv("TMPDIR");
    // TMPDIR when set, else /tmp; every turn overwrites the same file, which is removed once the
    // loop ends.
    const std::string path = std::string(folder ? folder : "/tmp") + "/tagmoor-job-bench.bin";
    size_t length = 0;
    // The request is built once, outside the timed loop, over the same full row span as the
    // in-memory jobs.
    const job_request request = {language, &rows.model, &rows.table, "bench.csv", 0, rows.table.rows, nullptr, 0};
    for (auto _ : state) {
        job_verdict verdict;
        if (job_write_file(path.c_str(), &request, &verdict, &length) != ERR_OK) state.SkipWithError("the job failed");
    }
    file_remove(path.c_str());
    state.counters["MB"] = (double)length / 1e6;
}

}  // namespace

// Each capture passes a printer language and the dpi the label model is laid out at.
BENCHMARK_CAPTURE(job_5000_labels, zpl_203dpi, PRINTER_LANG_ZPL, 203)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(job_5000_labels, tspl_203dpi, PRINTER_LANG_TSPL, 203)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(job_5000_labels, tspl_300dpi, PRINTER_LANG_TSPL, 300)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(job_5000_labels, brother_ql_300dpi, PRINTER_LANG_BROTHER_QL, 300)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(job_5000_labels, dymo_300dpi, PRINTER_LANG_DYMO, 300)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(job_5000_labels_to_file, tspl_203dpi, PRINTER_LANG_TSPL, 203)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(job_5000_labels_to_file, tspl_300dpi, PRINTER_LANG_TSPL, 300)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(job_5000_labels_to_file, dymo_300dpi, PRINTER_LANG_DYMO, 300)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(job_5000_labels_to_file, brother_ql_300dpi, PRINTER_LANG_BROTHER_QL, 300)
    ->Unit(benchmark::kMillisecond);
