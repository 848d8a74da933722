// The draw list's record and the calls the primitives, text and the frame cycle build on: reset,
// reservation in the current command, clip culling, point mapping and the one shape quad.
#pragma once

#include <cmath>
#include <cstdint>

#include "qel/color.h"
#include "qel/draw.h"
#include "core/stack_depth.h"

// Maps framebuffer pixels to framebuffer pixels: p x scale + offset.
struct qel_transform {
    float scale;
    float offset_x, offset_y;
    float alpha;
    uint64_t reserved;
};

enum { QEL_CLIP_STACK_CAPACITY = 64, QEL_TRANSFORM_STACK_CAPACITY = 32 };

struct qel_draw_list {
    qel_vertex* vertices;
    uint32_t vertex_count, vertex_capacity;
    uint32_t* indices;
    uint32_t index_count, index_capacity;
    qel_draw_cmd* commands;
    uint32_t command_count, command_capacity;
    qel_rect clip[QEL_CLIP_STACK_CAPACITY];  // framebuffer pixels; entry 0 is the display
    qel_stack_depth clip_depth;
    qel_transform transform[QEL_TRANSFORM_STACK_CAPACITY];  // entry 0 is the identity
    qel_stack_depth transform_depth;
    uint8_t top_is_identity;  // scale 1, no offset, alpha 1: what nearly everything is drawn under
    uint64_t texture;  // texture the next reservation's command must carry
};

// Frees the arrays.
void qel_draw_release(qel_context* ctx);

// Renderers turn vertex fields into pixel and table indices; what is not finite becomes 0.
inline float qel_finite_or_zero(float v)
{
    return std::isfinite(v) ? v : 0.0f;
}

// The four radii given, or four zeros for square corners (null).
inline const float* qel_draw_radii(const float* radii)
{
    static const float SQUARE[4] = {0, 0, 0, 0};
    return radii ? radii : SQUARE;
}

// A colour drawn under a transform's alpha: unchanged at full alpha, else its alpha scaled.
inline qel_color qel_draw_fade(qel_color c, float transform_alpha)
{
    return transform_alpha < 1.0f ? qel_color_alpha(c, transform_alpha) : c;
}

// The transform everything is drawn under now.
const qel_transform* qel_draw_top_transform(qel_context* ctx);

// The clip everything is drawn within now, framebuffer pixels.
const qel_rect* qel_draw_top_clip(qel_context* ctx);

// Empties the list; the base clip is the whole framebuffer and the base transform the identity.
void qel_draw_reset(qel_context* ctx);

// Room for vertex_count cleared vertices and index_count indices in a command of the current
// clip and texture. Returns the first vertex and stores its index in *first_vertex; the caller
// writes its indices at the end of the index array and advances index_count itself.
qel_vertex* qel_draw_reserve(qel_context* ctx, int32_t vertex_count, int32_t index_count, uint32_t* first_vertex);

// qel_draw_reserve for callers that write every field of every vertex: nothing is cleared.
qel_vertex* qel_draw_reserve_whole(qel_context* ctx, int32_t vertex_count, int32_t index_count,
                                   uint32_t* first_vertex);

// Takes back the vertices reserved from `first` on with `index_count` indices of the last command.
void qel_draw_take_back(qel_context* ctx, uint32_t first, uint32_t index_count);

// Writes the two triangles of the quad whose first vertex is b and advances the index count.
inline void qel_draw_quad_indices(qel_draw_list* d, uint32_t b)
{
    uint32_t* idx = &d->indices[d->index_count];
    idx[0] = b, idx[1] = b + 1, idx[2] = b + 2, idx[3] = b, idx[4] = b + 2, idx[5] = b + 3;
    d->index_count += 6;
}

// True when the box lies outside the clip, the clip is empty, or the box is not finite.
inline bool qel_draw_box_culled(const qel_rect* clip, float x0, float y0, float x1, float y1)
{
    // Renderers turn positions into pixel indices: nothing that is not finite may pass.
    if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1)) return true;
    if (clip->w <= 0 || clip->h <= 0) return true;
    return clip->x > x1 || clip->y > y1 || x0 > clip->x + clip->w || y0 > clip->y + clip->h;
}

// The same against the current clip.
bool qel_draw_culled(qel_context* ctx, float x0, float y0, float x1, float y1);

// The glyph quads of one text run drawn at the identity transform, as qel_draw_glyph draws them
// one by one, but written in place: the command is chosen at the first quad that shows and the
// arrays make room for the whole run then, so each quad costs its stores and little more.
struct qel_glyph_quads {
    qel_draw_list* list;
    float left, top, right, bottom;  // of the clip; an empty clip lets nothing in
    qel_draw_cmd* cmd;  // null until a quad shows
    int32_t most;       // quads the run may add
};

void qel_glyph_quads_begin(qel_glyph_quads* q, qel_context* ctx, int32_t most);

// Chooses the command and makes room; the first quad that shows calls it.
void qel_glyph_quads_open(qel_glyph_quads* q, qel_context* ctx);

// qel_draw_box_culled of a finite box against the run's clip.
[[gnu::always_inline]] inline bool qel_glyph_quads_outside(const qel_glyph_quads* q, float x0, float y0, float x1,
                                                         float y1)
{
    return q->left > x1 || q->top > y1 || x0 > q->right || y0 > q->bottom;
}

// One glyph quad in framebuffer pixels, finite, not outside the clip, with finite texture
// coordinates and a resolved colour whose alpha is not 0.
[[gnu::always_inline]] inline void qel_glyph_quads_put(qel_glyph_quads* q, qel_context* ctx, float x0, float y0,
                                                     float x1, float y1, float u_min, float v_min, float u_max,
                                                     float v_max, qel_color color)
{
    if (!q->cmd) qel_glyph_quads_open(q, ctx);
    qel_draw_list* d = q->list;
    uint32_t b = d->vertex_count;
    qel_vertex* v = d->vertices + b;
    v[0] = {{x0, y0}, {u_min, v_min}, {0, 0}, {0, 0}, {0, 0, 0, 0}, 0, (float)QEL_SHAPE_GLYPH, color, 0};
    v[1] = {{x1, y0}, {u_max, v_min}, {0, 0}, {0, 0}, {0, 0, 0, 0}, 0, (float)QEL_SHAPE_GLYPH, color, 0};
    v[2] = {{x1, y1}, {u_max, v_max}, {0, 0}, {0, 0}, {0, 0, 0, 0}, 0, (float)QEL_SHAPE_GLYPH, color, 0};
    v[3] = {{x0, y1}, {u_min, v_max}, {0, 0}, {0, 0}, {0, 0, 0, 0}, 0, (float)QEL_SHAPE_GLYPH, color, 0};
    qel_draw_quad_indices(d, b);
    // Counted quad by quad: an atlas that grows in the middle of the run moves the texture
    // coordinates of the quads counted so far.
    d->vertex_count = b + 4;
    q->cmd->index_count += 6;
}

// qel_glyph_quads_put of any box: nothing when it is not finite or lies outside the clip.
[[gnu::always_inline]] inline void qel_glyph_quads_add(qel_glyph_quads* q, qel_context* ctx, float x0, float y0,
                                                     float x1, float y1, float u_min, float v_min, float u_max,
                                                     float v_max, qel_color color)
{
    // Renderers turn positions into pixel indices: nothing that is not finite may pass.
    if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1)) return;
    if (qel_glyph_quads_outside(q, x0, y0, x1, y1)) return;
    qel_glyph_quads_put(q, ctx, x0, y0, x1, y1, u_min, v_min, u_max, v_max, color);
}

// The points mapped from logical units to framebuffer pixels, copied into the frame arena.
qel_vec2* qel_draw_transform_points(qel_context* ctx, const qel_vec2* points, uint32_t count);

// One quad of a shape under the current transform; lengths in framebuffer pixels, colours
// resolved, fills per corner (top-left, top-right, bottom-right, bottom-left).
void qel_draw_shape(qel_context* ctx, float centre_x, float centre_y, float half_w, float half_h, float pad,
                    const float radii[4], float param, int32_t kind, qel_color fill_tl, qel_color fill_tr,
                    qel_color fill_br, qel_color fill_bl, qel_color border, uint64_t texture, float u_min, float v_min,
                    float u_max, float v_max);
