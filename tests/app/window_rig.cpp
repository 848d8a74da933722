// The headless main window of the app tests.
#include "window_rig.h"

#include "app/startup.h"

// Records every dialog's title (empty when it has none), then answers as cancelled when no answer
// is set or it does not fit with its terminator: a capacity of 10 takes answers of at most 9
// bytes.
static bool answer_dialog(void* user, const qel_file_dialog_spec* dialog, char* path, size_t capacity)
{
    auto* w = (window_rig*)user;
    w->asked.push_back(dialog->title ? dialog->title : "");
    if (w->answer.empty() || w->answer.size() >= capacity) return false;
    w->answer.copy(path, w->answer.size());
    path[w->answer.size()] = '\0';
    return true;
}

// Copies at most max of the test's queue names, so any beyond the program's limit are dropped;
// returns how many were copied.
static int list_queues(void* user, char (*names)[SPOOL_NAME_SIZE], int max)
{
    auto* w = (window_rig*)user;
    int count = 0;
    for (; count < max && count < (int)w->queues.size(); count++)
        app_copy_text(names[count], SPOOL_NAME_SIZE, w->queues[count].c_str());
    return count;
}

// The chooser and lister hooks point at this rig even when start-up failed; then state is null and
// no queues are listed nor frames run.
window_rig::window_rig(std::vector<const char*> words, uint32_t mode)
    : app(std::move(words)), rig(1120, 760, mode), state(app.state)
{
    app_set_file_chooser(answer_dialog, this);
    app_set_queue_lister(list_queues, this);
    rig.h.ui = [this](qel_context* ctx) { app_ui_frame(ctx, state); };
    if (!state) return;
    // The machine's own queues are no part of the window's tests.
    set_queues({});
    settle();
}

// Clears both hooks so no later call reaches a destroyed rig through its pointer.
window_rig::~window_rig()
{
    app_set_file_chooser(nullptr, nullptr);
    app_set_queue_lister(nullptr, nullptr);
}

void window_rig::settle(int frames)
{
    rig.h.run(frames);
}

// The names take effect only when the program lists queues again, which goes through list_queues.
void window_rig::set_queues(std::vector<const char*> names)
{
    queues.assign(names.begin(), names.end());
    app_list_queues(state);
}

void window_rig::choose(const char* select, const char* item)
{
    click_id(select);
    click_text(item);
}

uint32_t window_rig::id(const char* label)
{
    return qel_id(rig.h.ctx, label);
}

void window_rig::click_id(const char* label)
{
    const qel_vec2 c = rig.centre(id(label));
    EXPECT_GT(c.x, 0) << label << " is not in the window";
    rig.h.click(c.x, c.y);
    settle();
}

void window_rig::click_text(const char* text)
{
    const qel_node* n = node_with_text(rig.h.ctx, text);
    ASSERT_TRUE(n) << text << " is not in the window";
    const float x = n->rect.x + n->rect.w / 2, y = n->rect.y + n->rect.h / 2;
    rig.h.click(x, y);
    settle();
}

// Settles 30 frames before the click so the sheet has opened and laid out, and 30 after so the
// select's list is open.
void window_rig::open_quantity()
{
    settle(30);
    // The select under its caption (its id is the sheet's own).
    const qel_node* caption = node_with_text(rig.h.ctx, "Quantity column");
    ASSERT_TRUE(caption) << "no print sheet is open";
    rig.h.click(caption->rect.x + 60, caption->rect.y + caption->rect.h + 20);
    settle(30);
}

void window_rig::choose_quantity(const char* item)
{
    open_quantity();
    click_text(item);
}

bool window_rig::shows(const char* text)
{
    return node_with_text(rig.h.ctx, text) != nullptr;
}

// One Tab per frame, at most 60, so a focus that never arrives ends with false.
bool tab_to(window_rig& w, uint32_t id)
{
    for (int i = 0; i < 60 && qel_focused_id(w.rig.h.ctx) != id; i++) {
        w.rig.h.tap(QEL_KEY_TAB);
        w.settle(1);
    }
    return qel_focused_id(w.rig.h.ctx) == id;
}

// Empty when the node is missing, has no first child or that child has no text.
std::string header_reason(window_rig& w)
{
    const qel_node* room = node_with_id(w.rig.h.ctx, w.id("header-reason"));
    const qel_node* text = room ? inspect_node(w.rig.h.ctx, room->first_child) : nullptr;
    return text && text->text ? std::string(text->text, (size_t)text->text_length) : "";
}

// The second matches the size window_rig's constructor gives the rig.
const window_size least_and_default[2] = {{900, 620}, {1120, 760}};
