// Print and save: every status line of the two actions, the file the save chooser is offered,
// and the saved bytes against the engine's job for the same choices.
#include "app/job_actions.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/data_source.h"
#include "app/problem_report.h"
#include "app_fixture.h"
#include "engine/catalog.h"
#include "engine/job.h"
#include "engine/render.h"
#include "support/scratch.h"

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// A save dialog that answers with a path, or cancels when it has none, and keeps what it was
// asked.
struct chooser {
    std::string answer;
    int asked = 0;
    uint32_t kind = 99;
    std::string title, default_name, default_extension;
    bool filtered = true;

    static bool choose(void* user, const qel_file_dialog_spec* dialog, char* path, size_t capacity)
    {
        auto* c = (chooser*)user;
        c->asked++;
        c->kind = dialog->kind;
        c->title = dialog->title ? dialog->title : "";
        c->default_name = dialog->default_name ? dialog->default_name : "";
        c->default_extension = dialog->default_extension ? dialog->default_extension : "";
        c->filtered = dialog->extensions != nullptr || dialog->filter_name != nullptr;
        if (c->answer.empty() || c->answer.size() >= capacity) return false;
        memcpy(path, c->answer.c_str(), c->answer.size() + 1);
        return true;
    }
};

// The machine's queues aside: one queue of the given name.
void one_queue(app_state* state, const char* name)
{
    app_copy_text(state->queue_names[0], sizeof state->queue_names[0], name);
    state->queue_count = 1;
    state->queue = 0;
}

}  // namespace

TEST(AppPrint, WhatStopsAPrint)
{
    std::string over = "Name,Price,Qty\n";
    for (int i = 0; i < 11; i++) over += "X,1.00,500\n";
    const struct {
        const char* what;
        std::string csv;  // opened when not empty
        const char* size;
        const char* printer;
        int queues;
        std::string status;
    } cases[] = {
        {"a stock too wide", "", "a4-3x8", "brother-ql-800", 1, "A4 sheet (63.5 mm) is wider than the QL-800 takes (62 mm)."},
        {"no queue", "", "2x1", "zebra-zd230", 0,
         "No printer queue. Choose one, or save the job and copy it to the printer."},
        {"all quantities 0", "Name,Price,Qty\nA,1.00,0\nB,1.00,0\n", "2x1", "zebra-zd230", 1,
         "There is nothing to print."},
        // What the console tool refuses too: template placeholders and the printer's own limits.
        {"no column the template knows", "Artikelnummer;Lagerort\n4711;B3\n", "2x1", "zebra-zd230", 1,
         app_no_column_words("print.csv", "name", "\"Artikelnummer\" and \"Lagerort\"", false)},
        {"a German export", "Bezeichnung;Preis;EAN\nTee;4,50;4006381333931\n", "2x1", "zebra-zd230", 1,
         app_no_column_words("print.csv", "name", "\"Bezeichnung\", \"Preis\" and \"EAN\"", false)},
        {"a label wider than the raster line", "", "a4-3x8", "brother-ql-1100", 1,
         "The printer cannot take this label: the label is 750 dots wide, more than the 720 of a 90-byte raster "
         "line."},
        // The window has no console options to offer.
        {"over the limit", over, "2x1", "zebra-zd230", 1,
         "This job would print 5500 labels; 5000 is the limit. Open a shorter sheet."},
        // The status line is one line, whatever the cell holds.
        {"a quantity of control characters", "Name,Price,Qty\nA,1.00,\"2\n\x1b[2J\"\n", "2x1", "zebra-zd230", 1,
         "1 row of 1 cannot print. Row 1: the quantity \"2\\n\\x1b[2J\" in column Qty is not a number."},
    };
    for (const auto& c : cases) {
        app_fixture f({"--size", c.size, "--print-sheet"});
        f.state->printer = app_printer_index(c.printer);
        if (!c.csv.empty()) app_open_csv(f.state, app_scratch_csv("print.csv", c.csv).c_str());
        one_queue(f.state, "tagmoor-no-such-queue");
        f.state->queue_count = c.queues;
        app_print(f.state);
        EXPECT_EQ(app_status(f.state), c.status) << c.what;
        EXPECT_EQ(f.state->status_kind, APP_STATUS_ERROR);
        EXPECT_FALSE(f.state->print_sheet_open);
    }

    app_fixture f;
    f.state->loaded = 0;
    app_print(f.state);
    EXPECT_EQ(app_status(f.state), "Open a CSV first.");
    f.state->loaded = 1;  // the fixture frees the table
}

TEST(AppPrint, EngineAndSpoolerFailuresAreSaid)
{
    app_fixture f({"--one", "--layout", "barcode", "--name", "Tea"});
    one_queue(f.state, "tagmoor-no-such-queue");
    app_print(f.state);  // the barcode is empty
    EXPECT_EQ(app_status(f.state), "Type the barcode first.");

    app_copy_text(f.state->barcode, sizeof f.state->barcode, "4006381333931");
    app_rebuild_one_label_table(f.state);
    app_print(f.state);
    EXPECT_EQ(app_status(f.state).rfind("Print failed: ", 0), 0u) << app_status(f.state);
    EXPECT_GT(app_status(f.state).size(), 14u);
    EXPECT_EQ(f.state->status_kind, APP_STATUS_ERROR);
}

TEST(AppSave, OffersAFileNamedForTheLanguage)
{
    const struct {
        const char* printer;
        const char* name;
        const char* extension;
    } cases[] = {{"zebra-zd230", "labels.zpl", "zpl"},
                 {"tsc-da310", "labels.tspl", "tspl"},
                 {"brother-ql-800", "labels.bin", "bin"},
                 {"dymo-lw-450", "labels.dymo", "dymo"}};
    for (const auto& c : cases) {
        app_fixture f;
        f.state->printer = app_printer_index(c.printer);
        chooser cancel;
        app_save_job(f.state, chooser::choose, &cancel);
        EXPECT_EQ(cancel.asked, 1);
        EXPECT_EQ(cancel.kind, QEL_FILE_SAVE);
        EXPECT_EQ(cancel.title, "Save the printer job");
        EXPECT_EQ(cancel.default_name, c.name);
        EXPECT_EQ(cancel.default_extension, c.extension) << "the dialog adds it to a bare name";
        EXPECT_FALSE(cancel.filtered);
        // Cancelled: the status line is as it was.
        EXPECT_EQ(app_status(f.state), "20 sample rows. Open your CSV to replace them.");
    }
}

// A name that hides a character says which, saved or not.
TEST(AppSave, ANameThatHidesACharacterSaysWhich)
{
    app_fixture f;
    chooser save;
    save.answer = scratch_path("job\xC2\xA0.zpl");
    app_save_job(f.state, chooser::choose, &save);
    std::string bytes;
    ASSERT_TRUE(scratch_read(save.answer, &bytes));
    EXPECT_EQ(app_status(f.state), "Saved 20 labels (" + std::to_string(bytes.size()) + " bytes of zpl) to " +
                                       save.answer + "; the name holds a no-break space (U+00A0)");
    save.answer = scratch_path("no such folder\xE2\x80\x8B/job.zpl");
    app_save_job(f.state, chooser::choose, &save);
    EXPECT_EQ(app_status(f.state).rfind("Cannot write " + save.answer + ": ", 0), 0u);
    const std::string said = app_status(f.state);
    EXPECT_EQ(said.substr(said.find("; ")), "; the name holds a zero-width space (U+200B)");
}

TEST(AppSave, WritesTheJobOfEveryRowByItsQuantities)
{
    app_fixture f({"--layout", "barcode"});
    f.state->printer = app_printer_index("tsc-da310");
    const std::string csv = "Name,Price,Barcode,Qty\nA,1,111,2\nB,2,222,0\nC,3,333,\n";
    app_open_csv(f.state, app_scratch_csv("qty.csv", csv).c_str());
    chooser save;
    save.answer = scratch_path("job \xC3\xA9\xE8\x8C\xB6.tspl");
    app_save_job(f.state, chooser::choose, &save);

    std::string bytes;
    ASSERT_TRUE(scratch_read(save.answer, &bytes));
    EXPECT_EQ(app_status(f.state),
              "Saved 3 labels (" + std::to_string(bytes.size()) + " bytes of tspl) to " + save.answer);
    EXPECT_EQ(f.state->status_kind, APP_STATUS_INFO);

    // The same job made from the catalogs by hand: three labels, for quantities 2, 0 and blank.
    const stock_def* stock = catalog_stock_find("2x1");
    label_model model;
    label_model_init(&model, stock->description, stock->width_mm, stock->height_mm, 300);
    model.gap_mm = stock->gap_mm;
    ASSERT_EQ(layout_build(&model, "barcode", &f.state->table), ERR_OK);
    job_options options = {};
    options.quantity_column = "Qty";
    uint8_t* data = nullptr;
    size_t length = 0;
    ASSERT_EQ(job_build(PRINTER_LANG_TSPL, &model, &f.state->table, 0, 3, &options, &data, &length), ERR_OK);
    EXPECT_EQ(bytes, std::string((const char*)data, length));
    free(data);
}

// A name typed without an extension gets the language's, as the dialog gives it on Windows; a
// name with one, whatever it is, is written as typed.
TEST(AppSave, ABareNameGetsTheLanguagesExtension)
{
    const std::string folder = scratch_path("named.v2");
    std::filesystem::create_directories(folder);
    const struct {
        const char* printer;
        const char* typed;
        const char* written;
    } cases[] = {
        {"zebra-zd230", "labels", "labels.zpl"},    {"tsc-da210", "labels", "labels.tspl"},
        {"brother-ql-800", "labels", "labels.bin"}, {"dymo-lw-450", "labels", "labels.dymo"},
        {"zebra-zd230", "labels.", "labels.zpl"},   {"zebra-zd230", "shelf.txt", "shelf.txt"},
        {"zebra-zd230", ".zpl", ".zpl"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.printer) + " " + c.typed);
        app_fixture f;
        f.state->printer = app_printer_index(c.printer);
        chooser save;
        save.answer = folder + "/" + c.typed;
        const std::string written = folder + "/" + c.written;
        std::filesystem::remove(written);
        app_save_job(f.state, chooser::choose, &save);
        EXPECT_TRUE(std::filesystem::exists(written));
        EXPECT_NE(app_status(f.state).find(") to " + written), std::string::npos) << app_status(f.state);
    }
}

TEST(AppSave, FailuresAreSaid)
{
    app_fixture f;
    chooser into_nowhere;
    into_nowhere.answer = scratch_path("no-such-folder") + "/labels.zpl";
    app_save_job(f.state, chooser::choose, &into_nowhere);
    EXPECT_EQ(app_status(f.state), "Cannot write " + into_nowhere.answer + ": i/o error");
    EXPECT_EQ(f.state->status_kind, APP_STATUS_ERROR);

    chooser never;
    f.state->loaded = 0;
    app_save_job(f.state, chooser::choose, &never);
    EXPECT_EQ(app_status(f.state), "Nothing to save yet.");
    EXPECT_EQ(never.asked, 0);
    f.state->loaded = 1;  // the fixture frees the table

    app_fixture wide({"--size", "a4-3x8"});
    wide.state->printer = app_printer_index("brother-ql-800");
    app_save_job(wide.state, chooser::choose, &never);
    EXPECT_EQ(app_status(wide.state), "A4 sheet (63.5 mm) is wider than the QL-800 takes (62 mm).");
    EXPECT_EQ(never.asked, 0);
}

#ifndef _WIN32
// A job replaces its file through a temporary beside it: a folder that takes no new file is
// named as the reason, though the file in it may be written; a file that may not be written in a
// folder that takes one is not. Root writes anywhere; a child without that power meets what a
// shop's user meets.
TEST(AppSave, AFolderThatTakesNoNewFileIsSaid)
{
    const std::string shut = scratch_path("no new file"), open_folder = scratch_path("locked file");
    std::filesystem::create_directories(shut);
    std::filesystem::create_directories(open_folder);
    const struct {
        std::string path;
        int mode;
        std::string said;
    } cases[] = {
        {shut + "/labels.zpl", 0666, "Cannot write " + shut + "/labels.zpl: its folder takes no new file"},
        {open_folder + "/labels.zpl", 0444, "Cannot write " + open_folder + "/labels.zpl: i/o error"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(scratch_write(c.path, "old"));
        ASSERT_EQ(chmod(c.path.c_str(), (mode_t)c.mode), 0);
    }
    ASSERT_EQ(chmod(shut.c_str(), 0555), 0);
    ASSERT_EQ(chmod(open_folder.c_str(), 0777), 0);
    app_fixture f;
    EXPECT_EXIT(
        {
            if (geteuid() == 0 && setuid(65534) != 0) _exit(2);
            int wrong = 0;
            for (const auto& c : cases) {
                chooser save;
                save.answer = c.path;
                app_save_job(f.state, chooser::choose, &save);
                wrong = wrong * 2 + (app_status(f.state) != c.said);
            }
            _exit(wrong);
        },
        testing::ExitedWithCode(0), "");
    chmod(shut.c_str(), 0755);
}
#endif

// A sheet of 299 rows whose row 215 (the 216th) has a name the label font cannot draw.
static std::string accented_sheet()
{
    std::string csv = "Name,Price,Barcode\n";
    for (int i = 0; i < 299; i++)
        csv += (i == 215 ? std::string("Cr\xC3\xA8me br\xC3\xBBl\xC3\xA9" "e") : "Tea " + std::to_string(i)) +
               ",1.00,4006381333931\n";
    return app_scratch_csv("accented.csv", csv);
}

// Print, save and the report refuse the job before anything is written, name the row as the row
// stepper counts it and the column, and the stepper goes there; the report says that none was made.
TEST(AppActions, ARowTheFontCannotDrawIsNamed)
{
    const std::string expected =
        "1 row of 299 cannot print. Row 216: the label font has no \"\xC3\xA8\", \"\xC3\xBB\" or \"\xC3\xA9\" in column Name.";
    app_temporary_folders env(scratch_dir().c_str(), nullptr, nullptr);
    for (int action = 0; action < 3; action++) {
        SCOPED_TRACE(action);
        app_fixture f({"--demo", accented_sheet().c_str()});
        one_queue(f.state, "tagmoor-no-such-queue");
        chooser never;
        if (action == 0) app_print(f.state);
        if (action == 1) app_save_job(f.state, chooser::choose, &never);
        if (action == 2) app_report_problem(f.state);
        EXPECT_EQ(app_status(f.state), (action == 2 ? "No report was made. " : "") + expected);
        EXPECT_EQ(f.state->status_kind, APP_STATUS_ERROR);
        EXPECT_EQ(f.state->row, 215);
        EXPECT_EQ(never.asked, 0);
        EXPECT_FALSE(f.state->problem_dialog_open);
        EXPECT_STREQ(f.state->report.job_path, "");
    }
}

// No line of the window shows the marks of the words it quotes, nor a character that breaks or
// turns a line as it is, whatever a hostile sheet, its file's name, a saved job's name or a
// queue's name hold: hidden characters, separators, overrides and bytes that look like marks.
TEST(AppActions, NoLineShowsAMark)
{
    const std::string marks = "\x01it\x03x\x04\x02" "cell 9\x03\xC2\xA0\x04";
    const struct {
        std::string name, csv;
    } sheets[] = {
        {"lager\xC2\xA0\xE2\x80\xA8.csv", "Nom" + marks + ",Price\xE2\x80\xAE\nTea,1\n"},
        {"q\xE2\x80\xAE.csv", "Name,Price,Qty\xC2\xA0" + marks + "\nT\xE2\x80\xA8,1,\"" + marks + "\"\nU,2,3,\"" + marks +
                                  "\"\n"},
        {"p\xC2\xA0.csv", "Name,Price\nTea\xC2\xA0,1\n"},
    };
    app_temporary_folders env(scratch_dir().c_str(), nullptr, nullptr);
    for (const auto& s : sheets) {
        SCOPED_TRACE(s.name);
        app_fixture f;
        const std::string path = app_scratch_csv(s.name, s.csv);
        app_open_csv(f.state, path.c_str());
        one_queue(f.state, ("tagmoor-no-such-queue" + marks).c_str());
        char gate[APP_STATUS_SIZE];
        app_print_gate(f.state, gate, sizeof gate);
        std::vector<std::string> lines = {gate, app_status_shown(f.state)};
        app_print(f.state);
        lines.push_back(app_status(f.state));
        chooser save;
        save.answer = scratch_path("job" + marks.substr(0, 2) + "\xE2\x80\xA8.zpl");
        app_save_job(f.state, chooser::choose, &save);
        lines.push_back(app_status(f.state));
        save.answer = path;
        app_save_job(f.state, chooser::choose, &save);
        lines.push_back(app_status(f.state));
        app_report_problem(f.state);
        lines.push_back(app_status(f.state));
        lines.push_back(f.state->report.body);
        std::filesystem::remove(scratch_path("job" + marks.substr(0, 2) + "\xE2\x80\xA8.zpl"));
        for (const std::string& line : lines) {
            EXPECT_EQ(line.find_first_of("\x01\x02\x03\x04"), std::string::npos) << line;
            EXPECT_EQ(line.find("\xE2\x80\xA8"), std::string::npos) << line;
            EXPECT_EQ(line.find("\xE2\x80\xAE"), std::string::npos) << line;
        }
    }
}
