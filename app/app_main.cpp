// The program's run: the state before the window, the window and its frames, the end.
#include "app/app_main.h"

#include <cstdio>

#include "app/app_ui_frame.h"
#include "app/startup.h"
#include "qel/app.h"

// The dialogs belong to the one window, the shell's current application.
static bool shell_dialog(void*, const qel_file_dialog_spec* dialog, char* path, size_t capacity)
{
    return qel_app_file_dialog(nullptr, dialog, path, capacity);
}

struct app_run {
    app_state* state;
    int frames;
};

// Handed to the shell, which also calls it while the border is dragged, so that the layout
// follows the window's size as it changes.
static void run_frame(qel_context* ctx, void* user)
{
    auto* run = (app_run*)user;
    // The first frame is on the screen when the second begins: the queues join from then on.
    if (run->frames++ == 1) app_list_queues(run->state);
    app_ui_frame(ctx, run->state);
}

int app_main(int argc, char** argv)
{
    app_run run = {};
    int code = app_start_unlisted(argc, argv, &run.state);
    if (code != APP_EXIT_OK) return code;
    qel_app_config config;
    app_window_config(&config);
    app_set_file_chooser(shell_dialog, nullptr);
    // The preview's texture goes with the renderer that made it, when the shell ends.
    if (qel_app_run(&config, run_frame, &run) != 0) {
        fputs("tagmoor: cannot open a window\n", stderr);
        code = APP_EXIT_FAILED;
    }
    app_set_file_chooser(nullptr, nullptr);
    app_state_free(run.state);
    return code;
}
