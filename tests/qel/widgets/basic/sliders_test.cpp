// Sliders, range sliders and ratings over scripted frames: pointer drags and clicks, keys with
// steps and Shift, rubber stretch past the ends, thumbs that never cross, a value that is no
// number, and star clicks.
#include <gtest/gtest.h>

#include <cmath>

#include "qel/qel.h"
#include "support/widget_rig.h"

// Finds a node drawn by qel_slider_draw and reads its draw_user as the slider record, so a test
// can read the rubber stretch; it gives null when no such node exists in the frame.
static const qel_slider_record* track_record(qel_context* ctx)
{
    const qel_node* n = node_with_draw(ctx, qel_slider_draw);
    return n ? (const qel_slider_record*)n->draw_user : nullptr;
}

// A slider "Copies" in a 400-unit window, its value and options open to the test.
struct slider_rig {
    widget_rig rig{400, 120};
    // The ui lambda reads value, min and max through this on each frame, so a test that changes
    // them after construction sees the change on the next run.
    float value = 0, min = 0, max = 100;
    qel_slider_opts opts = {};
    // Sums qel_slider's return over frames, so it counts the frames in which the value changed.
    int changes = 0;
    uint32_t id = 0;

    slider_rig()
    {
        rig.h.ui = [this](qel_context* ctx) { changes += qel_slider(ctx, "Copies", &value, min, max, &opts); };
        // Two frames run first, so the slider has a laid-out track before the id below is looked
        // up and track() reads its rect.
        rig.h.run(2);
        // The track is a part of the widget: its id is the widget id XORed with PART_SLIDER.
        id = qel_id(rig.h.ctx, "Copies") ^ PART_SLIDER;
    }
    qel_rect track() const { return rig.h.rect(id); }
    // The x of a fraction along the usable track.
    float at(float t) const { return track().x + 9 + t * (track().w - 18); }
    // The pointer moves and a frame runs before the press, so the slider sees the pointer over its
    // track when the button goes down; the y is 11 units below the track's top.
    void press_at(float x)
    {
        rig.h.move(x, track().y + 11);
        rig.h.run();
        rig.h.button(0, true);
        rig.h.run();
    }
    // Moves with the button still down, so the slider takes it as a drag.
    void drag_to(float x)
    {
        rig.h.move(x, track().y + 11);
        rig.h.run();
    }
    void release()
    {
        rig.h.button(0, false);
        rig.h.run();
    }
};

TEST(Slider, APressAndDragSetTheValueUnderThePointer)
{
    slider_rig s;
    s.press_at(s.at(0.25f));
    // at(0.25f) is a quarter of the usable track, which leaves 9 units at each end, so 0..100
    // gives 25.
    EXPECT_FLOAT_EQ(s.value, 25);
    s.drag_to(s.at(0.6f));
    EXPECT_NEAR(s.value, 60, 0.01f);
    s.release();
    // The press and the drag each change the value once; the release changes nothing.
    EXPECT_EQ(s.changes, 2);

    slider_rig empty_range;
    // max is set after construction and takes effect in press_at's first run.
    empty_range.max = 0;
    empty_range.press_at(empty_range.at(0.5f));
    EXPECT_FLOAT_EQ(empty_range.value, 0.5f) << "max 0 over min 0 counts as 0..1";
}

TEST(Slider, DraggingPastTheEndStretchesTheTrackAndKeepsTheMaximum)
{
    slider_rig s;
    s.press_at(s.at(0.9f));
    // The drag goes 70 units past the usable end of the track.
    s.drag_to(s.at(1.0f) + 70);
    EXPECT_FLOAT_EQ(s.value, 100);
    // The value clamps at 100 while the record's stretch grows; the test expects 22 * (1 - e^-1),
    // about 13.9.
    EXPECT_NEAR(track_record(s.rig.h.ctx)->rubber, 22 * (1 - expf(-1)), 0.01f);
    s.release();
    s.rig.h.run(5);
    EXPECT_EQ(track_record(s.rig.h.ctx)->rubber, 0) << "reduced motion springs straight back";
}

TEST(Slider, KeysStepAndAStepRoundsEveryValue)
{
    slider_rig s;
    s.opts.step = 5;
    // value is set after construction; Tab then gives the slider the focus so the keys below reach
    // it.
    s.value = 40;
    s.rig.h.tap(QEL_KEY_TAB);
    s.rig.h.run();
    // Each key is tapped from the value the previous row left: Right and Down move one step of 5,
    // Shift+Right takes 40 to 90, Shift+Up from 90 clamps at 100, and Home and End go to min and
    // max.
    const struct {
        int32_t key;
        uint32_t mods;
        float value;
    } steps[] = {
        {QEL_KEY_RIGHT, 0, 45},  {QEL_KEY_DOWN, 0, 40}, {QEL_KEY_RIGHT, QEL_MOD_SHIFT, 90},
        {QEL_KEY_UP, QEL_MOD_SHIFT, 100}, {QEL_KEY_HOME, 0, 0},  {QEL_KEY_END, 0, 100},
    };
    for (const auto& k : steps) {
        s.rig.h.tap(k.key, k.mods);
        s.rig.h.run();
        EXPECT_FLOAT_EQ(s.value, k.value) << "key " << k.key;
    }
    // The pointer lands on 33, which rounds to the nearest step, 35.
    s.press_at(s.at(0.33f));
    EXPECT_FLOAT_EQ(s.value, 35) << "a pointer value rounds to the step";
    s.release();

    slider_rig fine;
    fine.value = 50;
    fine.rig.h.tap(QEL_KEY_TAB);
    fine.rig.h.run();
    // With no step set, Left takes 50 down by 1, one percent of the 0..100 range.
    fine.rig.h.tap(QEL_KEY_LEFT);
    fine.rig.h.run();
    EXPECT_NEAR(fine.value, 49, 1e-4f) << "continuous sliders step by 1 % of the range";
}

// Steps count from the minimum, not from zero.
TEST(Slider, StepsCountFromTheMinimum)
{
    slider_rig s;
    s.min = 1, s.max = 9, s.value = 1;
    s.opts.step = 2;
    // A frame with the new range and step runs before Tab, so the keys act on 1..9.
    s.rig.h.run();
    s.rig.h.tap(QEL_KEY_TAB);
    s.rig.h.run();
    s.rig.h.tap(QEL_KEY_RIGHT);
    s.rig.h.run();
    EXPECT_FLOAT_EQ(s.value, 3) << "one step up from 1";
    // The middle of 1..9 is 5, which lies on the grid 1, 3, 5, 7, 9 counted from the minimum.
    s.press_at(s.at(0.5f));
    EXPECT_FLOAT_EQ(s.value, 5) << "the middle of 1..9";
    s.release();
}

TEST(Slider, DisabledNeitherMovesNorTakesKeys)
{
    slider_rig s;
    s.opts.disabled = 1;
    s.value = 30;
    s.press_at(s.at(0.8f));
    s.release();
    s.rig.h.tap(QEL_KEY_TAB);
    s.rig.h.run();
    s.rig.h.tap(QEL_KEY_RIGHT);
    s.rig.h.run();
    EXPECT_EQ(s.value, 30);
    EXPECT_EQ(s.changes, 0);
    // The opacity is read from the widget's own node, found by the plain id rather than the track
    // part.
    EXPECT_FLOAT_EQ(node_with_id(s.rig.h.ctx, qel_id(s.rig.h.ctx, "Copies"))->opacity, 0.45f);
}

TEST(Slider, ShowsItsValueInTabularDigits)
{
    slider_rig s;
    s.opts.show_value = 1;
    // The format's %.0f turns 12 into "12 labels"; the test finds the text node by that string and
    // checks its tabular flag.
    s.opts.format = "%.0f labels";
    s.value = 12;
    s.rig.h.run();
    const qel_node* text = node_with_text(s.rig.h.ctx, "12 labels");
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->flags & QEL_NODE_TABULAR);
}

// A format's width and precision of two digits are taken; of three the format is refused and the
// value shows as a whole number.
TEST(Slider, ShowsItsValueThroughFormatsOfTwoDigitWidthsAndPrecisions)
{
    // Each case builds a new rig so its format applies from the first frame; "%.10f" shows the
    // float nearest 3.14 to ten places.
    const struct {
        const char* format;
        const char* shown;
    } cases[] = {
        {"%10.2f", "      3.14"}, {"%.10f", "3.1400001049"}, {"%100.2f", "3"}, {"%.100f", "3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        slider_rig s;
        s.opts.show_value = 1;
        s.opts.format = c.format;
        s.value = 3.14f;
        s.rig.h.run();
        EXPECT_NE(node_with_text(s.rig.h.ctx, c.shown), nullptr);
    }
}

TEST(RangeSlider, ThumbsNeverCross)
{
    widget_rig rig(400, 120);
    float low = 20, high = 60;
    bool hide = false;
    // hide is read on each frame, so setting it before a run calls
    // qel_range_slider_hide_next_label ahead of that frame's slider.
    rig.h.ui = [&](qel_context* ctx) {
        if (hide) qel_range_slider_hide_next_label(ctx);
        qel_range_slider(ctx, "Price", &low, &high, 0, 100);
    };
    rig.h.run(2);
    EXPECT_NE(node_with_text(rig.h.ctx, "20 \xE2\x80\x93 60"), nullptr);
    qel_rect r = rig.h.rect(qel_id(rig.h.ctx, "Price") ^ PART_RANGE_SLIDER);
    // The same usable span as slider_rig::at, inset 9 units at each end.
    auto x_of = [&](float t) { return r.x + 9 + t * (r.w - 18); };
    rig.h.move(x_of(0.25f), r.y + 11);
    rig.h.run();
    rig.h.button(0, true);
    rig.h.run();
    // 25 is 5 from the low thumb at 20 and 35 from the high one at 60, so the low one is taken.
    EXPECT_FLOAT_EQ(low, 25) << "the nearer thumb moves";
    rig.h.move(x_of(0.9f), r.y + 11);
    rig.h.run();
    // A drag toward 90 stops the low thumb at the high thumb's 60.
    EXPECT_FLOAT_EQ(low, 60) << "the low thumb stops at the high one";
    EXPECT_FLOAT_EQ(high, 60);
    rig.h.button(0, false);
    rig.h.run();
    rig.h.move(x_of(0.6f), r.y + 11);
    rig.h.run();
    // At 60 both thumbs sit under the pointer.
    rig.h.button(0, true);
    rig.h.run();
    rig.h.move(x_of(0.1f), r.y + 11);
    rig.h.run();
    EXPECT_FLOAT_EQ(high, 60) << "on a tie the high thumb is taken, and it stops at the low one";
    // The release has no run of its own; the next run handles it together with the hide call.
    rig.h.button(0, false);
    hide = true;
    rig.h.run();
    EXPECT_EQ(node_with_text(rig.h.ctx, "60 \xE2\x80\x93 60"), nullptr) << "the label row hidden once";
}

// A value that is no number, left untouched, is no change frame after frame; a press on the
// track that gives it a number is one.
TEST(Sliders, ANaNValueThatStaysANaNIsNoChange)
{
    // Each case picks which value starts as NaN and where along the track the click lands; the
    // plain slider uses low as its value.
    const struct {
        const char* name;
        bool range, nan_low;
        float press;  // where along the track
    } cases[] = {{"slider", false, true, 0.5f}, {"range low", true, true, 0.5f}, {"range high", true, false, 0.1f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        widget_rig rig(400, 120);
        float low = 20, high = 60;
        // nan refers to low or high, so the checks below see what the widgets wrote.
        float& nan = c.nan_low ? low : high;
        nan = NAN;
        int changes = 0;
        rig.h.ui = [&](qel_context* ctx) {
            changes += c.range ? qel_range_slider(ctx, "Price", &low, &high, 0, 100)
                               : qel_slider(ctx, "Price", &low, 0, 100, nullptr);
        };
        // Five idle frames: a NaN never compares equal to itself, so an untouched NaN must still
        // not count as a change.
        rig.h.run(5);
        EXPECT_EQ(changes, 0);
        EXPECT_TRUE(std::isnan(nan));
        qel_rect r = rig.h.rect(qel_id(rig.h.ctx, "Price") ^ (c.range ? PART_RANGE_SLIDER : PART_SLIDER));
        // The click lands at fraction press of the usable track, with the same 9-unit inset as
        // elsewhere.
        rig.h.click(r.x + 9 + c.press * (r.w - 18), r.y + 11);
        rig.h.run();
        EXPECT_FALSE(std::isnan(nan));
        EXPECT_EQ(changes, 1);
    }
}

TEST(Rating, ClampsItsStarsAndClearsOnASecondClick)
{
    widget_rig rig(500, 100);
    int32_t value = 0, stars = 0;
    // stars is read on each frame, so setting it before a run changes the count on that run.
    rig.h.ui = [&](qel_context* ctx) { qel_rating(ctx, "Quality", &value, stars); };
    auto star_count = [&] {
        int n = 0;
        // Counts the nodes drawn by qel_rating_star_draw among all nodes of the frame.
        for (int32_t i = 0; i < inspect_node_count(rig.h.ctx); i++) n += inspect_node(rig.h.ctx, i)->draw == qel_rating_star_draw;
        return n;
    };
    rig.h.run(2);
    // A star count of 0 draws five stars.
    EXPECT_EQ(star_count(), 5);
    stars = 40;
    rig.h.run();
    // 40 is clamped to 16 stars.
    EXPECT_EQ(star_count(), 16);
    int32_t third = 2;
    // A star's id hashes its 4-byte index, here 2 for the third star, seeded with the rating's id.
    uint32_t id = qel_hash_bytes(&third, 4, qel_id(rig.h.ctx, "Quality"));
    rig.h.click(rig.centre(id).x, rig.centre(id).y);
    rig.h.run();
    EXPECT_EQ(value, 3);
    // The pointer is still on the third star, so a second press and release there clears the value
    // to 0.
    rig.h.button(0, true);
    rig.h.run();
    rig.h.button(0, false);
    rig.h.run();
    EXPECT_EQ(value, 0);
}

TEST(Slider, MirrorsPointerAndKeysRightToLeft)
{
    widget_rig rig(400, 120);
    float value = 50;
    rig.h.ui = [&](qel_context* ctx) {
        qel_style rtl = {};
        // The column is set right to left and grows to the window's width, so the slider inside it
        // is mirrored.
        rtl.direction_mode = 2;
        rtl.width = {QEL_SIZE_GROW, 1};
        qel_column_begin(ctx, &rtl);
        qel_slider(ctx, "Copies", &value, 0, 100, nullptr);
        qel_container_end(ctx);
    };
    rig.h.run(3);
    qel_rect r = rig.h.rect(qel_id(rig.h.ctx, "Copies") ^ PART_SLIDER);
    // The pointer is 20 percent along the track from its left end, which reads as 80 when values
    // grow leftwards.
    rig.h.move(r.x + 9 + 0.2f * (r.w - 18), r.y + 11);
    rig.h.run();
    rig.h.button(0, true);
    rig.h.run();
    EXPECT_NEAR(value, 80, 0.01f) << "the value grows leftwards";
    rig.h.button(0, false);
    rig.h.run();
    // Right moves the value down by 1, one percent of the range with no step.
    rig.h.tap(QEL_KEY_RIGHT);
    rig.h.run();
    EXPECT_NEAR(value, 79, 0.01f) << "Right decreases";
}
