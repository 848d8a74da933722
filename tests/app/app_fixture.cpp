// The app tests' start-up fixture, environment, scratch spreadsheets and catalog lookups.
#include "app_fixture.h"

#include <cstdlib>

#include "app/problem_report.h"
#include "app/startup.h"
#include "engine/catalog.h"
#include "support/scratch.h"

#ifdef _WIN32
#include "files/wide_win32.h"
#endif

// A function-local static, so every test in the process shares one log, built on the first call
// and reset by each fixture.
app_link_log& app_links()
{
    static app_link_log log;
    return log;
}

// The opener the fixture installs records every link before it answers, so a test still sees the
// link when accept is false and the program is told the opener refused.
static bool record_link(const char* url)
{
    app_links().links.push_back(url);
    return app_links().accept;
}

app_fixture::app_fixture(std::vector<const char*> words)
{
    // Resetting here keeps links, and an accept left false, from one test out of the next.
    app_links() = {};
    // Installed before app_start, so links opened during start-up are recorded too.
    app_set_link_opener(record_link);
    // The program name takes argv[0], so the argc passed counts it; app_start takes char**, hence
    // the const_cast over the literals.
    words.insert(words.begin(), "tagmoor-app");
    code = app_start((int)words.size(), const_cast<char**>(words.data()), &state);
}

app_fixture::~app_fixture()
{
    app_state_free(state);
}

void app_set_env(const char* name, const char* value)
{
#ifdef _WIN32
    // The wide environment, as the program reads it; an empty value removes the variable.
    wchar_t* wide_name = wide_from_utf8(name);
    wchar_t* wide_value = wide_from_utf8(value ? value : "");
    // Per the existing comment, a null value becomes "" and so removes the variable, matching
    // unsetenv below.
    _wputenv_s(wide_name, wide_value);
    free(wide_name);
    free(wide_value);
#else
    if (value)
        setenv(name, value, 1);
    else
        unsetenv(name);
#endif
}

// The order matches the constructor's three parameters and the indices of had and kept.
static const char* const temporary_names[3] = {"TMPDIR", "TEMP", "TMP"};

app_temporary_folders::app_temporary_folders(const char* tmpdir, const char* temp, const char* tmp)
{
    const char* values[3] = {tmpdir, temp, tmp};
    for (int i = 0; i < 3; i++) {
        // Read before overwriting; had separates unset from set-to-empty, since kept holds "" for
        // both.
        const char* now = getenv(temporary_names[i]);
        had[i] = now != nullptr;
        kept[i] = now ? now : "";
        app_set_env(temporary_names[i], values[i]);
    }
    // Cleared for the test; the destructor puts back only the three folder variables.
    app_set_env("QEL_SCREENSHOT", nullptr);
}

app_temporary_folders::~app_temporary_folders()
{
    // Each variable returns to its earlier value, or is removed if it was unset.
    for (int i = 0; i < 3; i++) app_set_env(temporary_names[i], had[i] ? kept[i].c_str() : nullptr);
}

std::string app_scratch_csv(const std::string& name, const std::string& text)
{
    const std::string path = scratch_path(name);
    // EXPECT rather than ASSERT: the path is returned even when the write fails, and the test
    // carries on.
    EXPECT_TRUE(scratch_write(path, text));
    return path;
}

std::string app_status(const app_state* state)
{
    return state->status_text;
}

// A linear search on string equality, so the first row with the id wins; an unknown id adds a
// non-fatal failure and yields row 0.
static uint32_t index_of(const char* id, uint32_t count, const char* (*id_at)(uint32_t))
{
    for (uint32_t i = 0; i < count; i++)
        if (std::string(id_at(i)) == id) return i;
    ADD_FAILURE() << "no catalog row " << id;
    return 0;
}

uint32_t app_stock_index(const char* id)
{
    // Captureless lambdas convert to the function pointer id_at expects; layouts pass
    // catalog_layout_id directly.
    return index_of(id, catalog_stock_count(), [](uint32_t i) { return catalog_stock_at(i)->id; });
}

uint32_t app_layout_index(const char* id)
{
    return index_of(id, catalog_layout_count(), catalog_layout_id);
}

uint32_t app_printer_index(const char* id)
{
    return index_of(id, catalog_printer_count(), [](uint32_t i) { return catalog_printer_at(i)->id; });
}

std::string app_no_column_words(const char* file, const char* role, const char* headers, bool window)
{
    // Any role other than "name" gets the price list.
    const bool name = std::string(role) == "name";
    const std::string names =
        window ? name ? "Name, Product, Item, Title, Description, Variant, SKU name or 8 more this window cannot show"
                      : "Price, Retail, Amount, Unit price, Sell price, MSRP or 7 more this window cannot show"
        : name ? "Name, Product, Item, Title, Description, Variant, SKU name, \xE5\x90\x8D\xE7\xA7\xB0, \xE5\x93\x81\xE5\x90\x8D, "
                 "\xE5\x95\x86\xE5\x93\x81\xE5\x90\x8D, \xE5\x95\x86\xE5\x93\x81\xE5\x90\x8D\xE7\xA7\xB0, \xE5\x95\x86\xE5\x93\x81, "
                 "\xE4\xBA\xA7\xE5\x93\x81, \xE4\xBA\xA7\xE5\x93\x81\xE5\x90\x8D or \xE5\x90\x8D\xE5\xAD\x97"
               : "Price, Retail, Amount, Unit price, Sell price, MSRP, \xE4\xBB\xB7\xE6\xA0\xBC, \xE5\x94\xAE\xE4\xBB\xB7, "
                 "\xE5\x8D\x95\xE4\xBB\xB7, \xE4\xBB\xB7\xE9\x92\xB1, \xE9\x9B\xB6\xE5\x94\xAE\xE4\xBB\xB7, \xE5\xAE\x9A\xE4\xBB\xB7 or "
                 "\xE9\x87\x91\xE9\xA2\x9D";
    // For example ("print.csv", "name", "\"A\" and \"B\"", false) gives "No column of print.csv
    // holds the name: its headers are "A" and "B". The template looks for a header named Name,
    // Product, … Rename the sheet's name column to one of them and it prints."
    return std::string("No column of ") + file + " holds the " + role + ": its headers are " + headers +
           ". The template looks for a header named " + names + ". Rename the sheet's " + role +
           " column to one of them and it prints.";
}
