// The knob driven by the pointer, keys and wheel: the logarithmic mapping, step snapping, a value
// out of range, the drag with and without Shift, the wheel only with focus, double-click reset,
// the pointer leaving the window, ranges and values it must not turn into NaN, and the stepped
// logarithmic knob's arrows; then what it shares with the fader, on both: a click that does not
// move, a double-click held, steps that are not finite and the wheel on either axis, with Shift.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "qel/qel.h"
#include "support/widget_rig.h"

// One knob named Gain on a 300 x 200 rig. last is the current frame's return, and changes counts
// the frames that returned true.
struct knob_scene {
    widget_rig rig;
    float value;
    float min, max;
    qel_knob_opts o = {};
    int changes = 0;
    bool last = false;
    knob_scene(float v, float lo, float hi) : rig(300, 200), value(v), min(lo), max(hi)
    {
        rig.h.ui = [this](qel_context* ctx) {
            last = qel_knob(ctx, "Gain", &value, min, max, &o);
            changes += last;
        };
    }
    uint32_t item() { return qel_id(rig.h.ctx, "Gain") ^ 0x4b0bu; }
    void press()
    {
        rig.move_to(item());
        rig.h.run();
        rig.h.button(0, true);
        rig.h.run();
    }
    // The offset is measured from the knob's centre every time, so successive calls set absolute
    // offsets from the press point, not cumulative ones.
    void drag_by(float dy)
    {
        qel_vec2 c = rig.centre(item());
        rig.h.move(c.x, c.y + dy);
        rig.h.run();
    }
};

TEST(Knob, MappingIsLogarithmicOnlyAboveZeroAndSnapsToSteps)
{
    // The midpoint of a logarithmic range is the geometric mean: sqrt(20 * 20000) = 632.456.
    EXPECT_NEAR(qel_knob_denorm(0.5, 20, 20000, 0, true), 632.456f, 0.01f);
    EXPECT_NEAR(qel_knob_norm(632.456, 20, 20000, true), 0.5, 1e-6);
    EXPECT_NEAR(qel_knob_denorm(0.5, 0, 20000, 0, true), 10000, 1e-3) << "min 0: linear";
    // 0.43 * 100 = 43, which snaps to the nearest step of 5, giving 45.
    EXPECT_EQ(qel_knob_denorm(0.43, 0, 100, 5, false), 45);
    EXPECT_EQ(qel_knob_norm(std::nanf(""), 0, 100, false), 0);
    EXPECT_EQ(qel_knob_norm(5, 3, 3, false), 0) << "empty range";
    // A tiny step whose quotient overflows a float still lands on the grid, not the maximum.
    EXPECT_NEAR(qel_knob_denorm(0.25, 0, 1e30, 1e-20, false), 2.5e29f, 1e24f);
}

TEST(Knob, ClampsAnOutOfRangeValueOnceAndTurnsByDragAndShiftDrag)
{
    knob_scene s(150, 0, 100);
    s.rig.h.run();
    // 150 is clamped to 100 in the first frame, and that frame reports the change.
    EXPECT_EQ(s.value, 100);
    EXPECT_TRUE(s.last);
    s.rig.h.run(3);
    EXPECT_EQ(s.changes, 1);
    s.value = 20;
    s.press();
    s.drag_by(-100);
    EXPECT_NEAR(s.value, 70, 1e-3) << "100 px upward moves half the range";
    // Shift goes down in the middle of the drag. The next 100 px move the value 5, where without
    // Shift they would move it 50.
    s.rig.h.key(QEL_KEY_NONE, true, QEL_MOD_SHIFT);
    s.drag_by(-200);
    EXPECT_NEAR(s.value, 75, 1e-3) << "with Shift 100 px more move 5";
    s.rig.h.button(0, false);
    s.rig.h.key(QEL_KEY_NONE, false, 0);
    s.rig.h.run();
}

TEST(Knob, StepsHoldWhileDraggingAndKeysMoveByOneStep)
{
    knob_scene s(50, 0, 100);
    s.o.step = 5;
    s.press();
    for (int dy = 1; dy < 40; dy += 3) {
        // The offsets run 1, 4, 7 and so on up to 37, and each one leaves a multiple of 5.
        s.drag_by((float)-dy);
        EXPECT_EQ(std::fmod(s.value, 5.0f), 0) << dy;
    }
    s.rig.h.button(0, false);
    s.rig.h.run();
    s.value = 50;
    s.rig.h.tap(QEL_KEY_RIGHT);
    EXPECT_EQ(s.value, 55);
    // Page Down moves 50 here, from 55 to 5.
    s.rig.h.tap(QEL_KEY_PAGE_DOWN);
    EXPECT_EQ(s.value, 5);
    s.rig.h.tap(QEL_KEY_END);
    EXPECT_EQ(s.value, 100);
    s.o.default_value = 42;
    s.rig.h.tap(QEL_KEY_DELETE);
    EXPECT_EQ(s.value, 40) << "the default snaps to the grid";
}

TEST(Knob, WheelTurnsItOnlyWithFocusAndDoubleClickResets)
{
    knob_scene s(50, 0, 100);
    s.rig.move_to(s.item());
    s.rig.h.run(2);
    s.rig.h.wheel(0, 1);
    s.rig.h.run(2);
    EXPECT_EQ(s.value, 50) << "no focus, no wheel";
    EXPECT_EQ(inspect_input(s.rig.h.ctx)->wheel_y, 0);
    s.rig.click_on(s.item());
    s.rig.h.run(2);
    s.rig.h.wheel(0, 2);
    s.rig.h.run(2);
    // Two notches at 1 % of the range each take 50 to 52.
    EXPECT_NEAR(s.value, 52, 1e-4);
    s.o.default_value = 10;
    s.rig.click_on(s.item());
    // Two clicks in quick succession form a double-click, which resets the value to the default.
    s.rig.click_on(s.item());
    s.rig.h.run();
    EXPECT_EQ(s.value, 10);
}

TEST(Knob, PointerOutsideTheWindowHoldsTheValue)
{
    knob_scene s(50, 0, 100);
    s.press();
    s.drag_by(-20);
    float held = s.value;
    qel_input_mouse_leave(s.rig.h.ctx);
    s.rig.h.run(3);
    EXPECT_EQ(s.value, held);
    s.rig.h.button(0, false);
    s.rig.h.run();
    EXPECT_EQ(s.value, held);
}

TEST(Knob, NaNValuesAndUnusableRangesNeverWriteNaN)
{
    const float inf = std::numeric_limits<float>::infinity();
    knob_scene nan_value(std::nanf(""), 0, 100);
    nan_value.rig.h.run(4);
    // The NaN is replaced with 0 once, and that counts as one change.
    EXPECT_EQ(nan_value.value, 0);
    EXPECT_EQ(nan_value.changes, 1);
    struct {
        float min, max;
    } bad[] = {{0, inf}, {-inf, 0}, {std::nanf(""), 1}, {3e7f, 3e7f}};
    for (auto b : bad) {
        knob_scene s(5, b.min, b.max);
        s.press();
        s.drag_by(-60);
        s.rig.h.tap(QEL_KEY_UP);
        EXPECT_EQ(s.value, 5) << b.min << " " << b.max;
        EXPECT_EQ(s.changes, 0);
    }
}

TEST(Knob, ArrowsMoveAStepLogarithmicKnobByAtLeastOneStep)
{
    knob_scene s(20, 20, 20000);
    s.o.logarithmic = 1;
    s.o.step = 100;
    s.rig.h.run();
    // Tab gives the knob focus.
    s.rig.h.tap(QEL_KEY_TAB);
    s.rig.h.tap(QEL_KEY_UP);
    EXPECT_EQ(s.value, 120) << "1 % of the arc is 1.4 here, which the step would snap back";
    s.rig.h.tap(QEL_KEY_UP);
    EXPECT_EQ(s.value, 220);
    s.rig.h.tap(QEL_KEY_DOWN);
    EXPECT_EQ(s.value, 120);
    s.value = 19000;
    s.rig.h.tap(QEL_KEY_DOWN);
    // The step grid counts from the minimum: 19000 down by 1 % of the arc is about 17727, which
    // snaps to 20 + 17700.
    EXPECT_EQ(s.value, 17720) << "where 1 % of the arc is more than a step it moves 1 %";
    s.rig.h.tap(QEL_KEY_HOME);
    EXPECT_EQ(s.value, 20);
}

// What the knob and the fader share: each case runs on both.
enum control_kind { KNOB, FADER };

// A knob or a fader from 0 to 100 in a row on a board. step and default_value take effect from the
// next frame.
struct control_scene {
    widget_rig rig;
    control_kind kind;
    float value, step = 0, default_value = 0;
    int changes = 0;
    control_scene(control_kind k, float v) : rig(320, 300), kind(k), value(v)
    {
        rig.h.ui = [this](qel_context* ctx) {
            board_begin(ctx);
            row_begin(ctx, 0);
            if (kind == KNOB) {
                qel_knob_opts o = {};
                o.step = step;
                o.default_value = default_value;
                changes += qel_knob(ctx, "Gain", &value, 0, 100, &o);
            } else {
                qel_fader_opts o = {};
                o.step = step;
                o.default_value = default_value;
                changes += qel_fader(ctx, "Gain", &value, 0, 100, &o);
            }
            qel_container_end(ctx);
            qel_container_end(ctx);
        };
        rig.h.run(2);
    }
    const char* name() const { return kind == KNOB ? "knob" : "fader"; }
    // The knob's middle, or the middle of the fader's thumb.
    qel_vec2 grab()
    {
        qel_rect r = rig.h.rect(qel_id(rig.h.ctx, "Gain") ^ (kind == KNOB ? 0x4b0bu : 0xfad0u));
        if (kind == KNOB) return {r.x + r.w / 2, r.y + r.h / 2};
        // The thumb's centre is 8 px above the bottom at 0 and 8 px below the top at 100.
        return {r.x + 15, r.y + r.h - 8 - value / 100 * (r.h - 16)};
    }
    void click() { rig.h.click(grab().x, grab().y); }
    // A press held for some frames where the pointer rests, as a person's click is.
    void press_held(int frames)
    {
        qel_vec2 g = grab();
        rig.h.move(g.x, g.y);
        rig.h.run();
        rig.h.button(0, true);
        rig.h.run(frames);
        rig.h.button(0, false);
        rig.h.run();
    }
};

TEST(KnobAndFader, AClickThatDoesNotMoveLeavesTheValueBitForBit)
{
    for (control_kind k : {KNOB, FADER}) {
        control_scene s(k, 3.33f);  // through a float position it comes back as 3.3299997
        s.click();
        s.rig.h.run(60);  // past a double-click
        // A press with no movement; before it, the value was only compared, never rewritten.
        s.press_held(3);
        EXPECT_EQ(s.value, 3.33f) << s.name();
        EXPECT_EQ(s.changes, 0) << s.name();
    }
}

TEST(KnobAndFader, DoubleClickResetsOnceWhileTheSecondPressIsHeld)
{
    for (control_kind k : {KNOB, FADER}) {
        control_scene s(k, 50);
        s.default_value = 10;
        s.click();
        // The second press comes right after the click and is held for 4 frames: the value resets
        // once, and the drag carries on from the default.
        s.press_held(4);
        EXPECT_EQ(s.value, 10) << s.name() << ": the drag goes on from the default";
        EXPECT_EQ(s.changes, 1) << s.name();
    }
}

TEST(KnobAndFader, StepsThatAreNotFiniteAreNoSteps)
{
    // An infinite step is ignored: 0.425 * 100 stays 42.5.
    EXPECT_EQ(qel_knob_denorm(0.425, 0, 100, std::numeric_limits<double>::infinity(), false), 42.5f);
    for (control_kind k : {KNOB, FADER})
        for (float step : {std::numeric_limits<float>::infinity(), std::nanf("")}) {
            control_scene s(k, 42.5f);
            s.step = step;
            s.rig.h.run(2);
            EXPECT_EQ(s.value, 42.5f) << s.name() << " " << step;
            EXPECT_EQ(s.changes, 0) << s.name() << " " << step;
            s.click();
            s.rig.h.tap(QEL_KEY_UP);
            // 1 % of 0 to 100 is 1, so the value goes from 42.5 to 43.5.
            EXPECT_FLOAT_EQ(s.value, 43.5f) << s.name() << " " << step << ": 1 % of the range";
        }
}

TEST(KnobAndFader, WheelTurnsOnEitherAxisAQuarterAsFarWithShift)
{
    const struct {
        float dx, dy;
        uint32_t mods;
        float value;
    } cases[] = {
        {0, 1, 0, 51},   {0, -2, 0, 48}, {1, 0, 0, 49}, {-2, 0, 0, 52},  // minus the horizontal wheel
        {3, 1, 0, 51},                                                  // the vertical wheel wins
        {0, 2, QEL_MOD_SHIFT, 50.5f}, {2, 0, QEL_MOD_SHIFT, 49.5f},      // a quarter of 1 % a notch
    };
    for (control_kind k : {KNOB, FADER})
        for (const auto& c : cases) {
            control_scene s(k, 50);
            s.click();
            // Holds the modifiers for this case; the key call after the check releases them again.
            s.rig.h.key(QEL_KEY_NONE, c.mods != 0, c.mods);
            s.rig.h.wheel(c.dx, c.dy);
            s.rig.h.run(2);
            EXPECT_FLOAT_EQ(s.value, c.value) << s.name() << " " << c.dx << "," << c.dy << " " << c.mods;
            s.rig.h.key(QEL_KEY_NONE, false, 0);
            s.rig.h.run();
        }
}
