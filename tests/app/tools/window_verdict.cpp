// What the window says of a sheet, for the test that the console tool and the window reach one
// verdict: start-up with the program's own command line, the printer model a user picks, frames
// of the main window with the print sheet open, then a problem report.
//   window_verdict PRINTER-ID [tagmoor-app words...]
// prints four lines: the header's reason Print is off ("" when on), "alert" when the print sheet
// says "This cannot be printed yet" (else ""), the labels the header's Print offers, and
// "report" when a report was made, else the status line that says why not. The report goes
// under TMPDIR, and no mail client is asked for while QEL_SCREENSHOT is set. Exit 0, or
// start-up's code.
#include <cstdio>
#include <cstring>
#include <string>

#include "app/app_ui_frame.h"
#include "app/job_checks.h"
#include "app/problem_report.h"
#include "app/startup.h"
#include "engine/catalog.h"
#include "qel_headless.h"
#include "qel_inspect.h"

// The text of the node's first child; "" when it has none.
static std::string first_text(qel_context* ctx, const qel_node* room)
{
    const qel_node* text = room ? inspect_node(ctx, room->first_child) : nullptr;
    return text && text->text ? std::string(text->text, (size_t)text->text_length) : "";
}

static int one_queue(void*, char (*names)[SPOOL_NAME_SIZE], int max)
{
    if (max > 0) snprintf(names[0], SPOOL_NAME_SIZE, "Front desk");
    return max > 0 ? 1 : 0;
}

int main(int argc, char** argv)
{
    if (argc < 2 || !catalog_printer_find(argv[1])) {
        fprintf(stderr, "usage: window_verdict PRINTER-ID [tagmoor-app words...]\n");
        return 64;
    }
    app_set_queue_lister(one_queue, nullptr);
    const std::string printer = argv[1];
    app_state* state = nullptr;
    // The program's words follow the tool's one.
    argv[1] = argv[0];
    int code = app_start(argc - 1, argv + 1, &state);
    if (code != APP_EXIT_OK) return code;
    for (uint32_t i = 0; i < catalog_printer_count(); i++)
        if (printer == catalog_printer_at(i)->id) state->printer = i;
    qel_headless window(1120, 760);
    window.ui = [state](qel_context* ctx) { app_ui_frame(ctx, state); };
    state->print_sheet_open = 1;
    window.run(8);
    qel_context* ctx = window.ctx;
    printf("%s\n", first_text(ctx, node_with_id(ctx, qel_id(ctx, "header-reason"))).c_str());
    printf("%s\n", node_with_text(ctx, "This cannot be printed yet") ? "alert" : "");
    printf("%d\n", app_label_total(state));
    state->print_sheet_open = 0;
    app_report_problem(state);
    printf("%s\n", state->problem_dialog_open ? "report" : state->status_text);
    app_state_free(state);
    return 0;
}
