// What the knob and the fader share besides their public mapping: a range made safe to map, the
// drag that follows the pointer from a reference it moves when Shift changes, and the value text.
#pragma once

#include <cstdint>

#include "qel/types.h"

// min..max as the controls map it: max not above min becomes min + 1; usable is false when a
// bound is not finite or the range is still empty, and then the control never writes its value.
struct qel_knob_range {
    double min, max;
    bool usable;
};
qel_knob_range qel_knob_range_of(float min, float max);

// A drag along one axis. The reference position is kept as exactly as it was taken, so a press
// that does not move gives back the very position it started from.
struct qel_knob_drag {
    double ref_pos;
    float ref_pointer;
    uint8_t dragging, fine;
};

// The position while the control holds the press: the reference is taken at the start (and
// again from the last frame's pointer when Shift changes), and the position moves per_unit per
// unit of pointer travel, a tenth of it with Shift. Outside the window the position holds.
double qel_knob_drag_follow(qel_context* ctx, qel_knob_drag* d, double pos, float pointer, float prev_pointer,
                            float per_unit);

// Keys, the wheel or a reset moved the position during a drag: the drag goes on from there, so
// the next frame does not bring back the position they replaced.
void qel_knob_drag_anchor(qel_knob_drag* d, double pos, float pointer);

// The value at position pos: the caller's own value, bit for bit, while nothing moved the
// position from entry_pos (a trip through the position could change its last bits), unless it
// lies outside the range or a step must snap it; else qel_knob_denorm's.
float qel_knob_value_at(double pos, double entry_pos, float entry, const qel_knob_range& r, double step,
                        bool logarithmic);

// "%s %s" of the value through format (fallback when null) and unit, or the value alone; in the
// frame arena.
const char* qel_knob_value_text(qel_context* ctx, const char* format, const char* fallback, const char* unit,
                                double value);
