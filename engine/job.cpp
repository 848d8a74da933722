// Jobs by printer language, written to streams, to functions or built in memory through the
// same byte sink, so that all give the same bytes and none needs a temporary file.
#include "job.h"

#include <cstdio>
#include <cstdlib>

#include "brother_ql.h"
#include "catalog.h"
#include "dymo.h"
#include "raster.h"
#include "render.h"
#include "tspl.h"
#include "verdict.h"
#include "zpl.h"

namespace {

// The writer each language supplies; job_write_plan calls it and, when it returns 0, still reads
// the sink's status, so a writer need not check every byte it hands the sink.
typedef engine_error (*job_writer)(const label_model*, const csv_table*, const job_plan*, const job_options*,
                                   byte_sink*);
// A language's own check writes its reason into the caller's msg buffer of msg_size bytes.
typedef engine_error (*job_checker)(const label_model*, const job_options*, char*, size_t);
// The job's size in bytes, when the language knows it ahead; 0 otherwise.
typedef size_t (*job_sizer)(const label_model*, const job_plan*, const job_options*);

// Indexed directly by the printer_lang value, so the row order is the enum's order. A NULL size
// means the job's length is not known ahead and job_build grows its buffer instead.
const struct {
    job_writer write;
    job_checker check;
    job_sizer size;
    const char* extension;
} languages[] = {
    {zpl_write_job, zpl_check, nullptr, "zpl"},
    {tspl_write_job, tspl_check, tspl_job_size, "tspl"},
    {brother_ql_write_job, brother_ql_check, brother_ql_job_size, "bin"},
    {dymo_write_job, dymo_check, nullptr, "dymo"},
};
// Reordering either the enum or the rows would send a job to another language's writer; this
// assertion stops the build when they drift apart.
static_assert(PRINTER_LANG_ZPL == 0 && PRINTER_LANG_TSPL == 1 && PRINTER_LANG_BROTHER_QL == 2 &&
              PRINTER_LANG_DYMO == 3);

bool job_language_known(uint32_t language)
{
    // The parameter is unsigned, so a negative value passed in wraps to a large number and is
    // refused here too.
    return language < sizeof languages / sizeof languages[0];
}

// The plan of a job asked for by its rows: 0, 1 for arguments the job cannot have, 2 for a job
// the verdict refuses, 3 when there is no memory for the plan, which is too large for the stack.
// *plan is freed by the caller.
engine_error job_plan_of(uint32_t language, const label_model* model, const csv_table* table, int32_t first_row,
                         int32_t row_count, const job_options* options, job_plan** plan)
{
    *plan = nullptr;
    // Arguments are checked before the allocation, so a refused call leaves *plan NULL and
    // allocates nothing.
    if (!model || !table || first_row < 0 || row_count < 0 || !job_language_known(language)) return ERR_INVALID;
    *plan = (job_plan*)malloc(sizeof **plan);
    if (!*plan) return ERR_NOMEM;
    const job_request request = {language, model, table, nullptr, first_row, row_count, options, 0};
    job_verdict verdict;
    // verdict_plan fills *plan even for a job it refuses. The plan is then still allocated and
    // returned with ERR_RANGE, so callers free it on every path.
    verdict_plan(&request, &verdict, *plan);
    return verdict.stop == VERDICT_PRINTS ? ERR_OK : ERR_RANGE;
}

}  // namespace

const char* job_file_extension(uint32_t language)
{
    return job_language_known(language) ? languages[language].extension : nullptr;
}

engine_error job_check(uint32_t language, const label_model* model, const job_options* options, char* msg,
                       size_t msg_size)
{
    // Cleared before the argument check, so a call refused with ERR_INVALID still leaves msg as an
    // empty string.
    engine_message_clear(msg, msg_size);
    if (!model || !job_language_known(language)) return ERR_INVALID;
    return languages[language].check(model, options, msg, msg_size);
}

engine_error job_check_label_size(const label_model* model, char* msg, size_t msg_size)
{
    int32_t width = label_width_dots(model), height = label_height_dots(model);
    // A zero-millimetre side gives 0 dots and fails the lower bound, just as an oversized side
    // fails the upper one.
    if (width >= 1 && width <= RASTER_MAX_WIDTH && height >= 1 && height <= RASTER_MAX_HEIGHT) return ERR_OK;
    engine_message(msg, msg_size, "a %.1f x %.1f mm label at %d dpi is %d x %d dots; a label takes 1 x 1 to %d x %d",
                   (double)model->width_mm, (double)model->height_mm, model->dpi, width, height, RASTER_MAX_WIDTH,
                   RASTER_MAX_HEIGHT);
    return ERR_RANGE;
}

engine_error job_write_plan(uint32_t language, const label_model* model, const csv_table* table, const job_plan* plan,
                            const job_options* options, byte_sink* sink)
{
    if (!model || !table || !plan || !sink || !job_language_known(language)) return ERR_INVALID;
    engine_error error = languages[language].write(model, table, plan, options, sink);
    // The writer's own error wins; only a clean writer's result falls through to the sink's
    // status.
    return error ? error : byte_sink_status(sink);
}

engine_error job_write(uint32_t language, const label_model* model, const csv_table* table, int32_t first_row,
                       int32_t row_count, const job_options* options, FILE* stream)
{
    // The stream is checked first so that no plan is allocated for a call that cannot write.
    if (!stream) return ERR_INVALID;
    job_plan* plan = nullptr;
    engine_error error = job_plan_of(language, model, table, first_row, row_count, options, &plan);
    if (!error) {
        byte_sink sink = byte_sink_stream(stream);
        error = job_write_plan(language, model, table, plan, options, &sink);
    }
    // Runs on every path, including a refused plan; free of NULL does nothing.
    free(plan);
    return error;
}

engine_error job_write_plain(uint32_t language, const label_model* model, const csv_table* table, int32_t first_row,
                             int32_t row_count, FILE* stream)
{
    return job_write(language, model, table, first_row, row_count, nullptr, stream);
}

engine_error job_build(uint32_t language, const label_model* model, const csv_table* table, int32_t first_row,
                       int32_t row_count, const job_options* options, uint8_t** data, size_t* length)
{
    if (!data || !length) return ERR_INVALID;
    *data = nullptr;
    *length = 0;
    job_plan* plan = nullptr;
    engine_error error = job_plan_of(language, model, table, first_row, row_count, options, &plan);
    byte_buffer job = {};
    // Only languages with a sizer are presized. A sizer returning 0 means unknown, and the buffer
    // then grows as the writer appends.
    if (!error && languages[language].size) {
        size_t size = languages[language].size(model, plan, options);
        if (size > 0 && !byte_buffer_reserve(&job, size)) error = ERR_NOMEM;
    }
    // The sink is built even after an error, but job_write_plan is then skipped and the empty
    // buffer is freed below.
    byte_sink sink = byte_sink_buffer(&job);
    if (!error) error = job_write_plan(language, model, table, plan, options, &sink);
    free(plan);
    // A job that wrote no bytes returns its code with *data NULL and *length 0, even on success.
    if (error || job.length == 0) {
        byte_buffer_free(&job);
        return error;
    }
    // Hand back the growth slack of a job that grew by doubling: it can run to hundreds of
    // megabytes.
    uint8_t* fitted = job.length < job.capacity ? (uint8_t*)realloc(job.data, job.length) : job.data;
    *data = fitted ? fitted : job.data;
    *length = job.length;
    // If realloc fails the larger original block is handed out instead; it is still valid and
    // holds the same bytes.
    return ERR_OK;
}

engine_error job_build_plain(uint32_t language, const label_model* model, const csv_table* table, int32_t first_row,
                             int32_t row_count, uint8_t** data, size_t* length)
{
    return job_build(language, model, table, first_row, row_count, nullptr, data, length);
}

engine_error job_plan_each(const job_plan* plan, job_row_printer print, void* writer)
{
    // Stops at the first row whose printer fails; later rows are not printed.
    for (int32_t i = 0; i < plan->count; i++) {
        engine_error error = print(writer, plan->rows[i].row, plan->rows[i].labels);
        if (error) return error;
    }
    return ERR_OK;
}

int64_t job_plan_labels(const job_plan* plan)
{
    int64_t labels = 0;
    for (int32_t i = 0; i < plan->count; i++) labels += plan->rows[i].labels;
    return labels;
}
