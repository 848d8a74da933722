// The level meter: its ballistics over frames (fall, peak hold, the capped frame step), the clip
// latch and its click, the scale options it repairs, channel counts it clamps without reading an
// empty array, amplitudes that read as silence, and the clip cells beside their bars.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "guard_page.h"
#include "qel/qel.h"
#include "support/widget_rig.h"

// Drives qel_meter_update directly over many fixed-length frames to check fall, peak hold, the
// capped step and amplitudes that read as silence. It then builds meter_scene, whose UI callback
// draws one qel_level_meter over a vector of amplitudes each frame, to check the clip cell's latch
// and click, the clamped box sizes, and the repaired scale as drawn pixels. silent_channel gives a
// resting channel: for a floor of -60 its first two fields start at -61, the value a fully fallen
// bar is expected to reach, and the other two at zero.
static qel_meter_channel silent_channel(float floor_db)
{
    return {floor_db - 1, floor_db - 1, 0, 0};
}

TEST(LevelMeter, FallsAfterTheHoldAndNeverDropsThePeakBelowTheBar)
{
    qel_meter_channel ch = silent_channel(-60);
    float full = 1.0f, silence = 0;
    // As the expectations below show, the arguments read as frame length, channels, amplitudes,
    // count, floor -60, ceiling 6, a 1.5 s hold and a 20 dB/s fall. An amplitude of 1.0 reads as 0
    // dB and is expected to light the clip latch even though it lies below the ceiling.
    qel_meter_update(1.0f / 60, &ch, &full, 1, -60, 6, 1.5f, 20);
    EXPECT_EQ(ch.level, 0);
    EXPECT_TRUE(ch.clipped);
    // Sixty frames of 1/60 s make one second, so at 20 dB/s the bar falls from 0 to -20 while the
    // peak is still held.
    for (int f = 0; f < 60; f++) qel_meter_update(1.0f / 60, &ch, &silence, 1, -60, 6, 1.5f, 20);
    EXPECT_NEAR(ch.level, -20, 1e-3) << "20 dB in one second";
    EXPECT_EQ(ch.peak, 0) << "held";
    // Thirty-six more frames bring the total to 1.6 s, past the 1.5 s hold.
    for (int f = 0; f < 36; f++) qel_meter_update(1.0f / 60, &ch, &silence, 1, -60, 6, 1.5f, 20);
    EXPECT_LT(ch.peak, 0) << "falls after 1.5 s";
    // Ten more seconds is enough for bar and peak to reach rest, and the peak is checked every
    // frame so it can never dip under the bar on the way down.
    for (int f = 0; f < 600; f++) {
        qel_meter_update(1.0f / 60, &ch, &silence, 1, -60, 6, 1.5f, 20);
        ASSERT_GE(ch.peak, ch.level);
    }
    EXPECT_EQ(ch.level, -61);
    // Once bar and peak rest at -61 the update returns false, even though the latch is still set.
    EXPECT_FALSE(qel_meter_update(1.0f / 60, &ch, &silence, 1, -60, 6, 1.5f, 20)) << "at rest";
    EXPECT_TRUE(ch.clipped) << "the latch stays";
    qel_meter_channel once = {0, 0, 0, 0};
    // A hold of -1 turns the hold off, and a one-second step is capped at 0.1 s, so both bar and
    // peak fall 20 × 0.1 = 2 dB from 0.
    qel_meter_update(1.0f, &once, &silence, 1, -60, 6, -1, 20);
    EXPECT_NEAR(once.level, -2, 1e-4) << "a 1 s step counts as 0.1 s";
    EXPECT_NEAR(once.peak, -2, 1e-4) << "no hold";
    // NaN and negative amplitudes read as silence (-61 here), and infinity is held to the 6 dB
    // ceiling.
    float odd[3] = {std::nanf(""), -0.5f, std::numeric_limits<float>::infinity()};
    qel_meter_channel three[3] = {silent_channel(-60), silent_channel(-60), silent_channel(-60)};
    qel_meter_update(0.01f, three, odd, 3, -60, 6, 1.5f, 20);
    EXPECT_EQ(three[0].level, -61) << "NaN is silence";
    EXPECT_EQ(three[1].level, -61) << "negative is silence";
    EXPECT_EQ(three[2].level, 6);
}

// Hosts one meter named "vu" in a 300 by 260 rig. The UI lambda captures this, so a scene must
// stay where it was built. levels holds at least one amplitude even for counts below one, data
// points at it unless a test redirects it, and clicks sums what the meter returns each frame.
struct meter_scene {
    widget_rig rig;
    std::vector<float> levels;
    const float* data;
    int32_t channels;
    qel_level_meter_opts o = {};
    int clicks = 0;
    meter_scene(int32_t n, float level) : rig(300, 260), levels((size_t)std::max(n, 1), level), channels(n)
    {
        data = levels.data();
        // A board and a row are opened around the meter, and the two container ends close them in
        // reverse order.
        rig.h.ui = [this](qel_context* ctx) {
            board_begin(ctx);
            row_begin(ctx, 0);
            clicks += qel_level_meter(ctx, "vu", data, channels, &o);
            qel_container_end(ctx);
            qel_container_end(ctx);
        };
    }
    uint32_t id() { return qel_id(rig.h.ctx, "vu"); }
    // The clip cell's id is the meter's id mixed by a fixed XOR.
    uint32_t clip() { return id() ^ 0xc11bu; }
};

TEST(LevelMeter, ClipLatchStaysLitUntilClicked)
{
    meter_scene s(2, 1.0f);
    // Two frames at full scale latch the clip; five frames at 0.1 (-20 dB) then take the level
    // away while the latch should stay.
    s.rig.h.run(2);
    s.levels.assign(2, 0.1f);
    s.rig.h.run(5);
    // Hovering the cell for 40 frames lets its tooltip text appear, and hovering alone counts no
    // click.
    s.rig.move_to(s.clip());
    s.rig.h.run(40);
    EXPECT_NE(node_with_text(s.rig.h.ctx, "Clipped. Click to reset"), nullptr);
    EXPECT_EQ(s.clicks, 0);
    s.rig.click_on(s.clip());
    EXPECT_EQ(s.clicks, 1);
    s.rig.click_on(s.clip());
    EXPECT_EQ(s.clicks, 1) << "nothing to reset";
}

TEST(LevelMeter, ChannelCountsAndSizesAreClampedAndEmptyArraysNeverRead)
{
    const float nan = std::nanf(""), inf = std::numeric_limits<float>::infinity();
    struct {
        int32_t channels;
        float thickness, length;
        float w, h;
    } cases[] = {
        {0, 0, 0, 6, 4 + 3 + 160},      // one channel
        {-3, nan, inf, 6, 4 + 3 + 160},
        {12, 6, 100, 8 * 6 + 7 * 2, 4 + 3 + 100},
        {2, 10, -5, 22, 4 + 3 + 160},
    };
    // Expected sizes: width is channels × thickness plus 2 between bars, and height is length plus
    // 7. Twelve channels come out as 8 (8 × 6 + 7 × 2 = 62), a zero or NaN thickness as 6, and a
    // zero, negative or infinite length as 160.
    for (auto c : cases) {
        meter_scene s(c.channels, 0.5f);
        guard_page_block empty(0);
        // For counts below one the data pointer goes to a zero-size guard block, so the meter must
        // draw its one channel without reading the array.
        if (c.channels < 1) s.data = (const float*)empty.data;
        s.o.thickness = c.thickness;
        s.o.length = c.length;
        s.rig.h.run(2);
        qel_rect r = s.rig.h.rect(s.id());
        EXPECT_EQ(r.w, c.w) << c.channels;
        EXPECT_EQ(r.h, c.h) << c.channels;
    }
}

// The bar's pixel at a fraction of its length from the base.
static const uint8_t* bar_pixel(meter_scene& s, const picture& p, float fraction)
{
    qel_rect r = s.rig.h.rect(s.id());
    // x = r.x + 3 is mid-bar for the 6 px default thickness. The bar runs r.h - 7 pixels up from
    // the bottom row, r.y + r.h - 1.
    int x = (int)(r.x + 3), y = (int)(r.y + r.h - 1 - fraction * (r.h - 7));
    // Pixels are rows of p.width RGBA texels, four bytes each.
    return &p.rgba[((size_t)y * (size_t)p.width + (size_t)x) * 4];
}

TEST(LevelMeter, ScaleOptionsAreRepairedBeforeDrawing)
{
    // A ceiling of -70 over the floor of -60 becomes -59: -59.5 dB fills more than half the bar.
    meter_scene s(1, std::pow(10.0f, -59.5f / 20));
    // -59.5 dB lies halfway between -60 and -59, so the fill ends at 0.5, between the samples at
    // 0.4 and 0.6.
    s.o.ceil_db = -70;
    s.rig.h.run(2);
    picture p = s.rig.shot();
    const uint8_t* lit = bar_pixel(s, p, 0.4f);
    const uint8_t* dark = bar_pixel(s, p, 0.6f);
    // Packing R, G and B into one number compares the colours and ignores alpha.
    EXPECT_NE(lit[0] * 65536 + lit[1] * 256 + lit[2], dark[0] * 65536 + dark[1] * 256 + dark[2]);
    // A floor of 0 becomes -60 and a NaN ceiling 6: -27 dB fills half the bar.
    meter_scene z(1, std::pow(10.0f, -27.0f / 20));
    z.o.floor_db = 0;
    z.o.ceil_db = std::nanf("");
    z.rig.h.run(2);
    picture q = z.rig.shot();
    const uint8_t* below = bar_pixel(z, q, 0.45f);
    const uint8_t* above = bar_pixel(z, q, 0.55f);
    EXPECT_NE(below[0] * 65536 + below[1] * 256 + below[2], above[0] * 65536 + above[1] * 256 + above[2]);
}

TEST(LevelMeter, ClipCellsOfAHorizontalMeterWithItsScaleLieBesideTheirBars)
{
    meter_scene s(2, 1.0f);
    // Channel 0 stays at full scale and clips, while channel 1 at 0.1 does not.
    s.levels[1] = 0.1f;
    s.o.horizontal = 1;
    s.o.show_scale = 1;
    s.rig.h.run(3);
    picture p = s.rig.shot();
    qel_rect meter = s.rig.h.rect(s.id()), clip = s.rig.h.rect(s.clip());
    qel_color lit = qel_theme_color(s.rig.h.ctx, QEL_COLOR_DANGER);
    qel_color unlit = qel_theme_color(s.rig.h.ctx, QEL_COLOR_SUBTLE);
    // Each bar sits 8 px below the last (6 px thick plus a 2 px gap), and each sample is taken 2
    // px into the clip cell.
    for (int c = 0; c < 2; c++) {
        int x = (int)(clip.x + 2), y = (int)(meter.y + (float)c * 8 + 3);  // the middle of bar c, 6 px thick
        const uint8_t* px = &p.rgba[((size_t)y * (size_t)p.width + (size_t)x) * 4];
        qel_color want = c == 0 ? lit : unlit;
        // Byte k of the pixel is compared with byte k of the theme colour, lowest byte first,
        // within 2.
        for (int k = 0; k < 3; k++) EXPECT_NEAR(px[k], (want >> (8 * k)) & 0xff, 2) << "channel " << c;
    }
}
