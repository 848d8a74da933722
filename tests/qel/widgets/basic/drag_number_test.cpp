// The drag number over scripted frames: dragging by steps (a tenth with Shift) after a 3-unit
// threshold, keys, clamping, and the text field a click opens, which takes only finite numbers and
// keeps the value on Escape; closed untouched it keeps the exact value. Over the whole float range
// without a step the value stays finite, and a value that is no number is no change while it stays
// one.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "qel/qel.h"
#include "support/widget_rig.h"

// A drag number "Width" over min..max, its value open to the test.
struct drag_rig {
    widget_rig rig{400, 120};
    float value = 10, min = 0, max = 100;
    qel_drag_number_opts opts = {};
    int changes = 0;
    uint32_t id = 0;

    drag_rig()
    {
        opts.step = 1;
        rig.h.ui = [this](qel_context* ctx) { changes += qel_drag_number(ctx, "Width", &value, min, max, &opts); };
        rig.h.run(2);
        id = qel_id(rig.h.ctx, "Width");
    }
    bool editing() { return node_with_id(rig.h.ctx, id ^ PART_DRAG_NUMBER_EDIT) != nullptr; }
    void drag(float dx, uint32_t mods = 0)
    {
        qel_vec2 c = rig.centre(id);
        rig.h.move(c.x, c.y);
        rig.h.run();
        rig.h.button(0, true);
        rig.h.run();
        if (mods) rig.h.key(QEL_KEY_NONE, true, mods);
        rig.h.move(c.x + dx, c.y);
        rig.h.run();
        rig.h.button(0, false);
        rig.h.key(QEL_KEY_NONE, false, 0);
        rig.h.run();
    }
    void type_and(const char* text, int32_t key)
    {
        drag(0);
        rig.h.run();
        ASSERT_TRUE(editing());
        rig.h.type(text);  // over the whole text, selected as the field opened
        rig.h.run();
        if (key) rig.h.tap(key);
        else rig.h.click(390, 110);
        rig.h.run(2);
    }
};

TEST(DragNumber, DragsOneStepPerUnitAfterTheThreshold)
{
    const struct {
        const char* name;
        float min, max, step, dx;
        uint32_t mods;
        float value;
    } cases[] = {
        {"step 1", 0, 100, 1, 50, 0, 60},
        {"a tenth with Shift", 0, 100, 1, 50, QEL_MOD_SHIFT, 15},
        {"a hundredth of the range", 0, 200, 0, 10, 0, 30},
        {"step 1 over an empty range", 10, 10, 0, 10, 0, 10},
        {"clamped at the maximum", 0, 100, 1, 200, 0, 100},
        {"leftwards", 0, 100, 1, -30, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        drag_rig d;
        d.min = c.min, d.max = c.max, d.opts.step = c.step;
        d.drag(c.dx, c.mods);
        EXPECT_FLOAT_EQ(d.value, c.value);
        EXPECT_FALSE(d.editing()) << "a drag opens no text field";
    }
}

TEST(DragNumber, ASmallMoveIsAClickThatOpensTheTextField)
{
    drag_rig d;
    d.drag(3);
    d.rig.h.run();
    EXPECT_EQ(d.value, 10);
    ASSERT_TRUE(d.editing());
    EXPECT_EQ(qel_focused_id(d.rig.h.ctx), d.id ^ PART_DRAG_NUMBER_EDIT);
}

TEST(DragNumber, TakesOnlyFiniteTypedNumbers)
{
    const struct {
        const char* typed;
        int32_t key;
        float value;
    } cases[] = {
        {"42.5", QEL_KEY_ENTER, 42.5f}, {"1e9", QEL_KEY_ENTER, 100}, {"-7", QEL_KEY_ENTER, 0},
        {"abc", QEL_KEY_ENTER, 10},     {"nan", QEL_KEY_ENTER, 10},  {"inf", QEL_KEY_ENTER, 10},
        {"1e99", QEL_KEY_ENTER, 100},    {"55", QEL_KEY_ESCAPE, 10},  {"33", 0, 33},  // a click elsewhere
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        drag_rig d;
        d.type_and(c.typed, c.key);
        EXPECT_FLOAT_EQ(d.value, c.value);
        EXPECT_FALSE(d.editing());
        if (c.key != 0) {
            EXPECT_EQ(qel_focused_id(d.rig.h.ctx), d.id) << "the focus comes back";
        }
    }
}

TEST(DragNumber, KeysStepAndEnterEdits)
{
    drag_rig d;
    d.rig.h.tap(QEL_KEY_TAB);
    d.rig.h.run();
    const struct {
        int32_t key;
        uint32_t mods;
        float value;
    } steps[] = {{QEL_KEY_RIGHT, 0, 11}, {QEL_KEY_UP, QEL_MOD_SHIFT, 21}, {QEL_KEY_LEFT, 0, 20},
                 {QEL_KEY_DOWN, QEL_MOD_SHIFT, 10}, {QEL_KEY_DOWN, QEL_MOD_SHIFT, 0}};
    for (const auto& k : steps) {
        d.rig.h.tap(k.key, k.mods);
        d.rig.h.run();
        EXPECT_FLOAT_EQ(d.value, k.value);
    }
    d.rig.h.tap(QEL_KEY_ENTER);
    d.rig.h.run(2);
    EXPECT_TRUE(d.editing());
}

// A value that is no number, left untouched, is no change frame after frame; a key that gives
// it a number is one.
TEST(DragNumber, ANaNValueThatStaysANaNIsNoChange)
{
    drag_rig d;
    d.value = NAN;
    d.rig.h.run(5);
    EXPECT_EQ(d.changes, 0);
    EXPECT_TRUE(std::isnan(d.value));
    d.rig.h.tap(QEL_KEY_TAB);
    d.rig.h.tap(QEL_KEY_RIGHT);
    d.rig.h.run();
    EXPECT_FALSE(std::isnan(d.value));
    EXPECT_EQ(d.changes, 1);
}

TEST(DragNumber, TheTrackShowsWhereTheValueLies)
{
    drag_rig d;
    auto fraction = [&] {
        return ((const qel_drag_number_record*)node_with_draw(d.rig.h.ctx, qel_drag_number_draw)->draw_user)->fraction;
    };
    EXPECT_FLOAT_EQ(fraction(), 0.1f);
    d.value = -20;
    d.rig.h.run();
    EXPECT_EQ(fraction(), 0) << "below the minimum the track is empty";
    EXPECT_FLOAT_EQ(d.rig.h.rect(d.id).w, 160) << "160 wide by default";
}

TEST(DragNumber, ClosingTheFieldUntouchedKeepsTheExactValue)
{
    const struct {
        const char* format;
        bool by_key;  // opened by Enter on the keyboard focus rather than by a click
        int32_t key;  // 0: a click elsewhere
    } cases[] = {
        {nullptr, false, 0}, {nullptr, false, QEL_KEY_ENTER}, {"%.1f", false, 0},
        {"%.1f", false, QEL_KEY_ENTER}, {nullptr, true, QEL_KEY_ENTER},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.format ? c.format : "default") << (c.by_key ? " by key" : "") << " "
                                        << c.key);
        drag_rig d;
        d.value = 12.37f;
        d.opts.format = c.format;
        d.rig.h.run();
        d.changes = 0;
        if (c.by_key) {
            d.rig.h.tap(QEL_KEY_TAB);
            d.rig.h.tap(QEL_KEY_ENTER);
        } else {
            d.drag(0);
        }
        d.rig.h.run();
        ASSERT_TRUE(d.editing());
        if (c.key) d.rig.h.tap(c.key);
        else d.rig.h.click(390, 110);
        d.rig.h.run(2);
        EXPECT_FALSE(d.editing());
        EXPECT_EQ(d.value, 12.37f);
        EXPECT_EQ(d.changes, 0);
    }
}

TEST(DragNumber, TheWholeFloatRangeWithoutAStepStaysFinite)
{
    const float big = std::numeric_limits<float>::max(), inf = std::numeric_limits<float>::infinity();
    const struct {
        float min, max, value, dx;
    } cases[] = {
        {-big, big, 0, 10}, {-big, big, 12.37f, 60}, {-big, big, 3e38f, 200}, {-big, big, -3e38f, 10},
        {-inf, inf, 0, 10}, {-inf, inf, 12.37f, 60},  {-inf, inf, big, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.min << ".." << c.max << " from " << c.value << " by " << c.dx);
        drag_rig d;
        d.min = c.min, d.max = c.max, d.value = c.value, d.opts.step = 0;
        d.drag(c.dx);
        EXPECT_TRUE(std::isfinite(d.value)) << d.value;
        EXPECT_GE(d.value, c.value) << "a drag to the right never lowers the value";
        if (c.value < big) {
            EXPECT_GT(d.value, c.value) << "it moves";
        }
    }
    drag_rig d;
    d.min = -inf, d.max = inf;
    d.type_and("1e39", QEL_KEY_ENTER);
    EXPECT_EQ(d.value, big) << "a typed number past the floats is held to them";
}
