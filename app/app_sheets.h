// The window's two sheets over the main window: the print sheet, with what a print would send
// and its actions, and the problem dialog, with the facts of the last report. Whether they are
// open is the state's; the actions themselves are job_actions' and problem_report's.
#pragma once

#include "app/app_state.h"
#include "qel/types.h"

// --- The sheets, once a frame ---

// The print sheet while its flag is set; its close, Cancel and each action clear the flag.
void app_print_sheet(qel_context* ctx, app_state* state);

// The problem dialog while its flag is set; Close and the dialog's own close clear it.
void app_problem_dialog(qel_context* ctx, app_state* state);
