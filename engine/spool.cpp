// Job files, and sending jobs to queues through the platform's documents; what the platforms'
// queue listings share.
#include "spool.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "files/file_io.h"

namespace {

// A job on its way to a queue, sent in pieces of a size the spooler handles well rather than
// in the writers' lines: the sink gathers them in `pending`.
struct spool_stream {
    spool_document* doc;
    char* msg;
    size_t msg_size;
    uint8_t pending[64 * 1024];
};

int spool_take(void* target, const void* bytes, size_t count)
{
    spool_stream* s = (spool_stream*)target;
    // A signal that came stops the job between its pieces, to be undone.
    return !file_guard_held() && spool_document_write(s->doc, bytes, count, s->msg, s->msg_size) == ERR_OK;
}

// Makes a job's bytes into the sink: 0, or the writer's code.
typedef engine_error (*spool_maker)(const void* job, byte_sink* sink);

// Hands a job to the queue as one RAW document, the guard's signals held: one that comes before
// the spooler holds the whole job undoes it (nothing of it stays queued) and then ends the run;
// once the spooler holds it, the run is whole, and no signal ends it. *length gets the bytes.
engine_error spool_hand_over(const char* queue, spool_maker make, const void* job, size_t* length, char* msg,
                             size_t msg_size)
{
    spool_stream* s = (spool_stream*)malloc(sizeof *s);
    if (!s) return ERR_NOMEM;
    s->msg = msg;
    s->msg_size = msg_size;
    file_guard_hold_begin();
    engine_error error = spool_document_start(queue, &s->doc, msg, msg_size);
    bool whole = false;
    if (!error) {
        byte_sink sink = byte_sink_to(spool_take, s);
        byte_sink_stage(&sink, s->pending, sizeof s->pending);
        error = make(job, &sink);
        if (!error && !byte_sink_flush(&sink)) error = ERR_IO;
        const bool complete = !error && !file_guard_held();
        engine_error ended = spool_document_end(s->doc, complete, msg, msg_size);
        whole = complete && !ended;
        if (!error) error = ended;
        if (whole) *length = (size_t)sink.written;
    }
    file_guard_hold_end(whole);
    free(s);
    return error;
}

}  // namespace

engine_error job_save_file(const char* path, const void* data, size_t length)
{
    if (!path || (!data && length)) return ERR_INVALID;
    file_writing file;
    if (!file_write_begin(&file, path)) return ERR_IO;
    bool written = length == 0 || fwrite(data, 1, length, file.f) == length;
    return file_write_end(&file, written) ? ERR_OK : ERR_IO;
}

// The verdict and, when it lets the job be made, its plan in *plan, which the caller frees: 0; 2
// for a job the verdict refuses; 3 when there is no memory for the plan, which is too large for
// the stack.
static engine_error job_planned(const job_request* request, job_verdict* verdict, job_plan** plan)
{
    *plan = (job_plan*)malloc(sizeof **plan);
    if (*plan) verdict_plan(request, verdict, *plan);
    else verdict_decide(request, verdict, nullptr, nullptr);
    if (verdict->stop != VERDICT_PRINTS) return ERR_RANGE;
    return *plan ? ERR_OK : ERR_NOMEM;
}

static engine_error job_write_request(const job_request* r, const job_plan* plan, byte_sink* sink)
{
    return job_write_plan(r->language, r->model, r->table, plan, r->options, sink);
}

static engine_error job_write_plan_to_file(const char* path, const job_request* request, const job_plan* plan,
                                           size_t* length)
{
    file_writing file;
    if (!file_write_begin(&file, path)) return ERR_IO;
    engine_error error = ERR_OK;
    // Large pieces, gathered by the sink with the C library's buffering off, so that a writer
    // can fill them in place and no byte is copied twice: a job can run to hundreds of megabytes.
    const size_t piece = 1 << 18;
    char* buffer = (char*)malloc(piece);
    byte_sink sink = byte_sink_stream(file.f);
    if (buffer) {
        setvbuf(file.f, nullptr, _IONBF, 0);
        byte_sink_stage(&sink, buffer, piece);
    }
    error = job_write_request(request, plan, &sink);
    if (!error && !byte_sink_flush(&sink)) error = ERR_IO;
    bool written = file_write_end(&file, error == ERR_OK);
    free(buffer);
    if (error) return error;
    *length = (size_t)sink.written;
    return written ? ERR_OK : ERR_IO;
}

engine_error job_write_file(const char* path, const job_request* request, job_verdict* verdict, size_t* length)
{
    if (!path || !request || !verdict || !length) return ERR_INVALID;
    *length = 0;
    job_plan* plan = nullptr;
    engine_error error = job_planned(request, verdict, &plan);
    if (!error) error = job_write_plan_to_file(path, request, plan, length);
    free(plan);
    return error;
}

// A built job, for spool_hand_over.
struct spool_raw {
    const void* data;
    size_t length;
};

static engine_error spool_make_raw(const void* job, byte_sink* sink)
{
    const spool_raw* raw = (const spool_raw*)job;
    return byte_sink_write(sink, raw->data, raw->length) ? ERR_OK : byte_sink_status(sink);
}

engine_error spool_send_raw(const char* queue, const void* data, size_t length, char* msg, size_t msg_size)
{
    if (!queue || (!data && length)) return ERR_INVALID;
    engine_message_clear(msg, msg_size);
    const spool_raw raw = {data, length};
    size_t sent = 0;
    return spool_hand_over(queue, spool_make_raw, &raw, &sent, msg, msg_size);
}

// A planned job, for spool_hand_over.
struct spool_planned {
    const job_request* request;
    const job_plan* plan;
};

static engine_error spool_make_planned(const void* job, byte_sink* sink)
{
    const spool_planned* planned = (const spool_planned*)job;
    return job_write_request(planned->request, planned->plan, sink);
}

engine_error spool_send_job(const char* queue, const job_request* request, job_verdict* verdict, size_t* length,
                            char* msg, size_t msg_size)
{
    if (!queue || !request || !verdict || !length) return ERR_INVALID;
    engine_message_clear(msg, msg_size);
    *length = 0;
    job_plan* plan = nullptr;
    engine_error error = job_planned(request, verdict, &plan);
    const spool_planned planned = {request, plan};
    if (!error) error = spool_hand_over(queue, spool_make_planned, &planned, length, msg, msg_size);
    free(plan);
    return error;
}

void spool_copy_name(char* slot, const char* name)
{
    size_t n = strlen(name);
    if (n >= SPOOL_NAME_SIZE) {
        n = SPOOL_NAME_SIZE - 1;
        // Back off to the start of a UTF-8 character, so the slot never ends inside one.
        while (n > 0 && ((unsigned char)name[n] & 0xC0) == 0x80) n--;
    }
    memcpy(slot, name, n);
    slot[n] = '\0';
}
