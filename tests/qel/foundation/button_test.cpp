// Buttons driven over scripted frames: a click fires once, a stepper's button repeats while held,
// keys activate a focused button, the ring shows only for keyboard focus, disabled and loading
// buttons never fire, the press shrinks and darkens the button, variants resolve as the toolkit
// promises, and icons cross-fade.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "qel/qel.h"
#include "support/widget_rig.h"

// Called between frames, outside any id scope the rig's ui pushes, so the label alone gives the id
// the tests look up; the disabled and group scopes below push no id.
static uint32_t id_of(widget_rig& rig, const char* label)
{
    return qel_id(rig.h.ctx, label);
}

// One button under the label with options; counts the frames in which it reported a click.
struct one_button {
    widget_rig rig;
    qel_button_opts opts = {};
    // Read by the ui lambda each frame, so a change takes effect at the next run.
    bool disabled_scope = false;
    // Adds the button's result every frame, so it sums over all frames since construction and a
    // fresh one_button starts at 0.
    int clicks = 0;

    // Reduced motion is on unless asked otherwise, so tests not about animation see settled fills
    // and scales at once; the press test passes false.
    explicit one_button(bool reduced_motion = true) : rig(400, 300, QEL_THEME_LIGHT, reduced_motion)
    {
        // The lambda keeps this, so a one_button must stay where it was built: a copy's ui would
        // still write the original's fields.
        rig.h.ui = [this](qel_context* ctx) {
            // Pushed and popped around the button every frame, so the scope covers this button
            // alone and the stack is balanced at frame end.
            qel_push_disabled(ctx, disabled_scope);
            clicks += qel_button(ctx, "Print", &opts);
            qel_pop_disabled(ctx);
        };
        // Two frames before any input, so the last frame's tree holds the laid-out button that
        // move_to and node() look up.
        rig.h.run(2);
    }
    // Null when the last frame built no node with this id.
    const qel_node* node() { return node_with_id(rig.h.ctx, id_of(rig, "Print")); }
};

TEST(Button, ClickFiresOnceOnTheReleaseOverIt)
{
    one_button b;
    // The hover frame comes before the press, so the press starts over the button.
    b.rig.move_to(id_of(b.rig, "Print"));
    b.rig.h.run();
    b.rig.h.button(0, true);
    b.rig.h.run();
    EXPECT_EQ(b.clicks, 0) << "a press alone is no click";
    b.rig.h.button(0, false);
    // Several frames after the release show the click is reported in one frame only.
    b.rig.h.run(3);
    EXPECT_EQ(b.clicks, 1);

    b.rig.h.button(0, true);
    b.rig.h.run();
    // A corner of the 400 by 300 window, clear of the button.
    b.rig.h.move(390, 290);  // dragged away before the release
    b.rig.h.button(0, false);
    b.rig.h.run();
    EXPECT_EQ(b.clicks, 1);
}

// A stepper's button: it clicks as it is pressed, then after a pause on and on while the pointer
// holds it, and not again when it is let go; keys click it once a press.
TEST(Button, ARepeatButtonClicksAsPressedAndOnWhileHeld)
{
    one_button b;
    b.opts.repeat = 1;
    b.rig.move_to(id_of(b.rig, "Print"));
    b.rig.h.run();
    b.rig.h.button(0, true);
    b.rig.h.run();
    EXPECT_EQ(b.clicks, 1) << "as it is pressed";
    // At 60 frames a second, 18 frames are 0.3 s.
    b.rig.h.run(18);  // 0.3 s
    EXPECT_EQ(b.clicks, 1) << "a pause";
    // 1 s after the press, repeats at 0.4, 0.45 … 1.0 s give 12 or 13, plus the press's own click;
    // the range allows for where frame edges fall.
    b.rig.h.run(42);  // 1 s: a click each 0.05 s from 0.4 s on
    EXPECT_GE(b.clicks, 12);
    EXPECT_LE(b.clicks, 14);
    // A timeout of at most 0.05 s lets a host that sleeps between events still wake for the next
    // repeat.
    const float wake = qel_wake_timeout(b.rig.h.ctx);
    EXPECT_TRUE(wake >= 0 && wake <= 0.05f) << "it asks for the frames it clicks in";
    // The button stays pressed but unhovered, so repeats stop; the 10 frames show none arrive.
    b.rig.h.move(390, 290);  // the pointer slides off: no more
    b.rig.h.run(10);
    const int held = b.clicks;
    b.rig.move_to(id_of(b.rig, "Print"));
    b.rig.h.button(0, false);
    b.rig.h.run(3);
    EXPECT_EQ(b.clicks, held) << "nothing on the release";

    qel_set_focus(b.rig.h.ctx, id_of(b.rig, "Print"), true);
    // With the button focused, Enter and Space each click exactly once, repeat or not.
    b.rig.h.tap(QEL_KEY_ENTER);
    b.rig.h.tap(QEL_KEY_SPACE);
    EXPECT_EQ(b.clicks, held + 2);
}

TEST(Button, KeysActivateTheFocusedButtonAndShowItsRing)
{
    one_button b;
    // Tab moves focus to the only focusable widget, and by keyboard, which is what draws the ring.
    b.rig.h.tap(QEL_KEY_TAB);
    b.rig.h.run();
    EXPECT_EQ(qel_focused_id(b.rig.h.ctx), id_of(b.rig, "Print"));
    // QEL_NODE_DRAW_AFTER is the flag the test takes as the ring's presence.
    EXPECT_TRUE(b.node()->flags & QEL_NODE_DRAW_AFTER) << "keyboard focus draws the ring";
    b.rig.h.tap(QEL_KEY_ENTER);
    b.rig.h.run();
    b.rig.h.tap(QEL_KEY_SPACE);
    b.rig.h.run();
    EXPECT_EQ(b.clicks, 2);

    one_button mouse;
    mouse.rig.h.click(mouse.rig.centre(id_of(mouse.rig, "Print")).x, mouse.rig.centre(id_of(mouse.rig, "Print")).y);
    mouse.rig.h.run();
    EXPECT_EQ(qel_focused_id(mouse.rig.h.ctx), id_of(mouse.rig, "Print"));
    EXPECT_FALSE(mouse.node()->flags & QEL_NODE_DRAW_AFTER) << "a click focuses without a ring";
    mouse.rig.h.tap(QEL_KEY_ENTER);
    mouse.rig.h.run();
    // The first click is the pointer's, the second Enter's.
    EXPECT_EQ(mouse.clicks, 2) << "Enter still activates a button focused by the pointer";
}

TEST(Button, DisabledAndLoadingButtonsNeverFire)
{
    const struct {
        const char* name;
        uint8_t disabled, loading;
        bool scope;
        // Disabled buttons fade to 0.45; a loading one keeps full opacity and the hand cursor, yet
        // still ignores clicks and keys.
        float opacity;
        qel_cursor cursor;
    } cases[] = {
        {"disabled", 1, 0, false, 0.45f, QEL_CURSOR_NOT_ALLOWED},
        {"inside a disabled scope", 0, 0, true, 0.45f, QEL_CURSOR_NOT_ALLOWED},
        {"loading", 0, 1, false, 1.0f, QEL_CURSOR_HAND},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh button each case, so clicks and state from the previous case cannot leak in.
        one_button b;
        b.opts.disabled = c.disabled;
        b.opts.loading = c.loading;
        b.disabled_scope = c.scope;
        // One frame applies the options before the pointer arrives.
        b.rig.h.run();
        b.rig.move_to(id_of(b.rig, "Print"));
        b.rig.h.run();
        EXPECT_EQ(qel_requested_cursor(b.rig.h.ctx), c.cursor);
        EXPECT_FLOAT_EQ(b.node()->opacity, c.opacity);
        b.rig.h.button(0, true);
        b.rig.h.run();
        b.rig.h.button(0, false);
        b.rig.h.run();
        qel_set_focus(b.rig.h.ctx, id_of(b.rig, "Print"), true);
        b.rig.h.tap(QEL_KEY_ENTER);
        b.rig.h.run();
        EXPECT_EQ(b.clicks, 0);
    }
}

TEST(Button, ThePressShrinksAndDarkensUntilTheRelease)
{
    one_button b(false);
    b.rig.move_to(id_of(b.rig, "Print"));
    b.rig.h.run();
    b.rig.h.button(0, true);
    // With motion on, 20 frames let the press animation reach the shrunken scale.
    b.rig.h.run(20);
    qel_button_style style;
    qel_button_palette(&style, b.rig.h.ctx, QEL_BUTTON_SECONDARY, false);
    EXPECT_EQ(b.node()->fill, style.press);
    EXPECT_NEAR(b.node()->scale, 0.97f, 0.003f);
    b.rig.h.button(0, false);
    // 40 frames let scale and fill settle back, after which no redraw is requested.
    b.rig.h.run(40);
    EXPECT_EQ(b.node()->scale, 1.0f);
    EXPECT_EQ(b.node()->fill, style.hover) << "hovered again after the release";
    EXPECT_FALSE(inspect_redraw_requested(b.rig.h.ctx)) << "all motion settled";
}

TEST(Button, VariantsResolveAsDocumented)
{
    widget_rig rig;
    // Plain and unknown-variant buttons both expect the secondary palette, grouped ones the ghost
    // palette.
    std::vector<qel_button_style> expected(3);
    qel_button_palette(&expected[0], rig.h.ctx, QEL_BUTTON_SECONDARY, false);
    qel_button_palette(&expected[1], rig.h.ctx, QEL_BUTTON_GHOST, false);
    qel_button_palette(&expected[2], rig.h.ctx, QEL_BUTTON_SECONDARY, false);
    rig.h.ui = [](qel_context* ctx) {
        qel_button(ctx, "Plain", nullptr);
        qel_scope_push<qel_button_group_scope>(ctx);
        qel_button(ctx, "Grouped", nullptr);
        qel_scope_pop<qel_button_group_scope>(ctx);
        qel_button_opts o = {};
        // A variant value with no meaning must fall back to the plain look.
        o.variant = 77;
        qel_button(ctx, "Unknown", &o);
        qel_icon_button(ctx, QEL_ICON_ARROW_LEFT, nullptr);
    };
    rig.h.run(2);
    EXPECT_EQ(node_with_id(rig.h.ctx, id_of(rig, "Plain"))->fill, expected[0].background);
    EXPECT_EQ(node_with_id(rig.h.ctx, id_of(rig, "Grouped"))->fill, expected[1].background);
    EXPECT_EQ(node_with_id(rig.h.ctx, id_of(rig, "Unknown"))->fill, expected[2].background);
    qel_rect icon = rig.h.rect(id_of(rig, QEL_ICON_ARROW_LEFT));
    // Icon buttons are square, one control height on each side.
    EXPECT_EQ(icon.w, qel_control_height(rig.h.ctx, 0));
    EXPECT_EQ(icon.h, icon.w);
    EXPECT_EQ(node_with_id(rig.h.ctx, id_of(rig, QEL_ICON_ARROW_LEFT))->fill, expected[1].background) << "icon buttons are ghosts";
}

TEST(Button, PalettesFollowAccentAndMode)
{
    widget_rig light, dark(400, 300, QEL_THEME_DARK);
    qel_button_style s;
    qel_button_palette(&s, light.h.ctx, QEL_BUTTON_PRIMARY, false);
    EXPECT_EQ(s.background, qel_theme_color(light.h.ctx, QEL_COLOR_PRIMARY));
    EXPECT_EQ(s.text, qel_theme_color(light.h.ctx, QEL_COLOR_ON_PRIMARY));
    // Setting an accent moves primary buttons from the primary colours to the accent colours, seen
    // after one frame.
    qel_theme_set_accent(light.h.ctx, QEL_ACCENT_GREEN);
    light.h.run();
    qel_button_palette(&s, light.h.ctx, QEL_BUTTON_PRIMARY, false);
    EXPECT_EQ(s.background, qel_theme_color(light.h.ctx, QEL_COLOR_ACCENT));
    EXPECT_EQ(s.text, qel_theme_color(light.h.ctx, QEL_COLOR_ON_ACCENT));
    // The danger text colour is fixed per mode, not taken from the theme.
    EXPECT_EQ(qel_button_palette(&s, light.h.ctx, QEL_BUTTON_DANGER, false)->text, 0xFFFFFFFFu);
    EXPECT_EQ(qel_button_palette(&s, dark.h.ctx, QEL_BUTTON_DANGER, false)->text, 0xFF0C0A1Au);
    EXPECT_EQ(qel_button_palette(&s, light.h.ctx, QEL_BUTTON_GHOST, true)->background,
              qel_theme_color(light.h.ctx, QEL_COLOR_ACTIVE));
    EXPECT_EQ(qel_button_palette(&s, light.h.ctx, QEL_BUTTON_OUTLINE, false)->border, qel_border_color(light.h.ctx, 0));
}

TEST(Button, IconButtonIdsComeFromTheTooltipAndTheGlyphs)
{
    widget_rig rig;
    std::vector<uint32_t> clicked;
    rig.h.ui = [&](qel_context* ctx) {
        qel_button_opts o = {};
        o.tooltip = "Zoom";
        qel_row_begin(ctx, nullptr);
        if (qel_icon_button(ctx, QEL_ICON_ARROW_LEFT, &o)) clicked.push_back(1);
        if (qel_icon_button(ctx, QEL_ICON_ARROW_RIGHT, &o)) clicked.push_back(2);
        if (qel_icon_button(ctx, QEL_ICON_CHECK, nullptr)) clicked.push_back(3);
        qel_container_end(ctx);
    };
    rig.h.run(2);
    // An icon button with a tooltip hashes its glyph seeded with the tooltip's id, so two icons
    // sharing a tooltip still differ; the CHECK button, without options, is found by its glyph
    // alone.
    uint32_t a = qel_hash_str(QEL_ICON_ARROW_LEFT, id_of(rig, "Zoom")), b = qel_hash_str(QEL_ICON_ARROW_RIGHT, id_of(rig, "Zoom"));
    // Equal ids would send both clicks to one button and hide the fault.
    ASSERT_NE(a, b);
    for (uint32_t id : {a, b, id_of(rig, QEL_ICON_CHECK)}) {
        qel_vec2 c = rig.centre(id);
        rig.h.click(c.x, c.y);
    }
    EXPECT_EQ(clicked, (std::vector<uint32_t>{1, 2, 3}));
}

// The glyph nodes of an icon cross-fade: text and opacity of each.
static std::vector<std::pair<std::string, float>> glyphs(qel_context* ctx)
{
    std::vector<std::pair<std::string, float>> out;
    for (int32_t i = 0; i < inspect_node_count(ctx); i++) {
        const qel_node& n = *inspect_node(ctx, i);
        if ((n.flags & QEL_NODE_TEXT) && n.font == QEL_FONT_ICON) out.emplace_back(n.text, n.opacity);
    }
    return out;
}

TEST(Button, IconsCrossFadeWhenTheyChangeButNotAtFirst)
{
    widget_rig rig(400, 300, QEL_THEME_LIGHT, false);
    const char* icon = "A";
    rig.h.ui = [&](qel_context* ctx) { qel_crossfade_label(ctx, 5, icon, 16, 0xFF000000); };
    // Three frames with one glyph show the first appearance starts settled.
    rig.h.run(3);
    ASSERT_EQ(glyphs(rig.h.ctx).size(), 1u) << "no fade on the first appearance";
    icon = "B";
    rig.h.run();
    auto fading = glyphs(rig.h.ctx);
    ASSERT_EQ(fading.size(), 2u);
    EXPECT_EQ(fading[0].first, "A");
    EXPECT_EQ(fading[1].first, "B");
    EXPECT_GT(fading[0].second, fading[1].second) << "the old glyph is still the stronger";
    // 30 frames end the fade, leaving only the new glyph.
    rig.h.run(30);
    EXPECT_EQ(glyphs(rig.h.ctx).size(), 1u);

    icon = "1234567-x";
    rig.h.run(30);
    // Only the first seven bytes are compared, so this change starts no fade.
    icon = "1234567-y";  // differs only past the seventh byte
    rig.h.run();
    EXPECT_EQ(glyphs(rig.h.ctx).size(), 1u);
    // "12" is 2 bytes and each icon 3, so seven bytes would split the second icon; it is dropped
    // and 5 bytes compared.
    icon = "12" QEL_ICON_ARROW_LEFT QEL_ICON_ARROW_RIGHT;  // 8 bytes: only "12" and the first icon are compared
    rig.h.run(30);
    icon = "12" QEL_ICON_ARROW_LEFT QEL_ICON_CHECK;
    rig.h.run();
    EXPECT_EQ(glyphs(rig.h.ctx).size(), 1u) << "kept whole characters within 7 bytes";
}

TEST(Button, SpinnerAndScopedIds)
{
    widget_rig rig;
    std::vector<uint32_t> ids;
    rig.h.ui = [&](qel_context* ctx) {
        // Cleared each frame so the vector holds just this frame's three ids.
        ids.clear();
        qel_row_begin(ctx, nullptr);
        ids.push_back(qel_scoped_id(ctx, 7));
        qel_spinner_node(ctx, 20, 0xFF000000);
        ids.push_back(qel_scoped_id(ctx, 7));
        ids.push_back(qel_scoped_id(ctx, 8));
        qel_container_end(ctx);
    };
    rig.h.run();
    std::vector<uint32_t> first = ids;
    rig.h.run();
    EXPECT_EQ(ids, first) << "the same positions give the same ids every frame";
    // The same key 7 gives different ids before and after the spinner node, so position counts as
    // well as key.
    EXPECT_NE(ids[0], ids[1]);
    EXPECT_NE(ids[1], ids[2]);
    EXPECT_TRUE(inspect_redraw_requested(rig.h.ctx)) << "a spinner keeps frames coming";
}
