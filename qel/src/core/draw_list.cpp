// The draw list: vertex, index and command arrays that keep their memory across frames,
// commands merged per run of equal clip and texture, and the clip and transform stacks.
#include <cmath>
#include <cstring>

#include "core/array_grow.h"
#include "core/core.h"

// Collects one frame's geometry as vertex, index and command arrays that keep their memory from
// frame to frame, plus a clip stack and a transform stack. qel_draw_reset must run before a
// frame's first draw: it empties the arrays and seeds both stacks with one entry (the whole
// display in framebuffer pixels, the identity transform), and the top-of-stack helpers read entry
// depth - 1 with no check. Every draw takes its room through reserve or reserve_quick, which
// append to the last command while its clip and texture match the stack top and the current
// texture, else open a new command. Push calls compose each new entry with its parent, so the top
// always holds the combined clip and transform.
static qel_rect* top_clip(qel_draw_list* d)
{
    return &d->clip[d->clip_depth.depth - 1];
}

static const qel_transform* top_transform(const qel_draw_list* d)
{
    return &d->transform[d->transform_depth.depth - 1];
}

const qel_transform* qel_draw_top_transform(qel_context* ctx)
{
    return top_transform(&ctx->draw);
}

// Cached so callers can skip the transform maths when the top entry changes nothing; any push or
// pop of the transform stack must refresh it.
static void note_top_transform(qel_draw_list* d)
{
    const qel_transform* t = top_transform(d);
    d->top_is_identity = t->scale == 1.0f && t->offset_x == 0.0f && t->offset_y == 0.0f && t->alpha == 1.0f;
}

const qel_rect* qel_draw_top_clip(qel_context* ctx)
{
    return top_clip(&ctx->draw);
}

// Counts drop to zero but the arrays and their capacities stay, so later frames reuse the memory.
void qel_draw_reset(qel_context* ctx)
{
    qel_draw_list* d = &ctx->draw;
    float s = ctx->clock.scale;
    d->vertex_count = d->index_count = d->command_count = 0;
    d->clip_depth = {1, 0};
    // The root clip is in framebuffer pixels: the logical display size times the UI scale.
    d->clip[0] = {0, 0, ctx->clock.display_w * s, ctx->clock.display_h * s};
    d->transform_depth = {1, 0};
    d->transform[0] = {1, 0, 0, 1, 0};
    d->top_is_identity = 1;
    d->texture = 0;
}

// Frees the arrays and zeroes the whole list, capacities included, so the next growth allocates
// afresh.
void qel_draw_release(qel_context* ctx)
{
    qel_mem_free(ctx, ctx->draw.vertices);
    qel_mem_free(ctx, ctx->draw.indices);
    qel_mem_free(ctx, ctx->draw.commands);
    ctx->draw = {};
}

// The command the next draw goes into: the last one when clip and texture match or it is empty.
static qel_draw_cmd* current_command(qel_context* ctx)
{
    qel_draw_list* d = &ctx->draw;
    const qel_rect* clip = top_clip(d);
    if (d->command_count > 0) {
        qel_draw_cmd* last = &d->commands[d->command_count - 1];
        bool same_clip = memcmp(&last->clip, clip, sizeof *clip) == 0;
        if (same_clip && last->texture == d->texture) return last;
        // A command that received no indices, as after a clip push with no draws, is retargeted
        // instead of leaving an empty command behind.
        if (last->index_count == 0) {
            last->clip = *clip;
            last->texture = d->texture;
            return last;
        }
    }
    d->commands = qel_array_grow(ctx, d->commands, &d->command_capacity, d->command_count + 1ll);
    qel_draw_cmd* cmd = &d->commands[d->command_count++];
    cmd->clip = *clip;
    cmd->texture = d->texture;
    // Indices of one command are contiguous, starting where the list's index count stands when the
    // command opens.
    cmd->first_index = d->index_count;
    cmd->index_count = 0;
    return cmd;
}

// Negative counts are treated as 0. Only the command's index count grows here; the list's own
// index_count is left unchanged, and growth is sized from it.
static qel_vertex* reserve(qel_context* ctx, int32_t vertex_count, int32_t index_count, uint32_t* first_vertex)
{
    qel_draw_list* d = &ctx->draw;
    if (vertex_count < 0) vertex_count = 0;
    if (index_count < 0) index_count = 0;
    qel_draw_cmd* cmd = current_command(ctx);
    d->vertices = qel_array_grow(ctx, d->vertices, &d->vertex_capacity, (int64_t)d->vertex_count + vertex_count);
    d->indices = qel_array_grow(ctx, d->indices, &d->index_capacity, (int64_t)d->index_count + index_count);
    *first_vertex = d->vertex_count;
    d->vertex_count += (uint32_t)vertex_count;
    cmd->index_count += (uint32_t)index_count;
    return &d->vertices[*first_vertex];
}

// reserve() when the last command takes the draw as it is and the arrays have room, as they do for
// nearly every shape of a frame: no call, so none of the caller's values need saving around one.
static inline qel_vertex* reserve_quick(qel_context* ctx, int32_t vertex_count, int32_t index_count,
                                        uint32_t* first_vertex)
{
    qel_draw_list* d = &ctx->draw;
    // Any case the fast path cannot take, such as no command yet, negative counts or a full array,
    // falls back to reserve, which handles it.
    if (d->command_count == 0 || vertex_count < 0 || index_count < 0 ||
        (int64_t)d->vertex_count + vertex_count > (int64_t)d->vertex_capacity ||
        (int64_t)d->index_count + index_count > (int64_t)d->index_capacity)
        return reserve(ctx, vertex_count, index_count, first_vertex);
    qel_draw_cmd* last = &d->commands[d->command_count - 1];
    if (last->texture != d->texture || memcmp(&last->clip, top_clip(d), sizeof last->clip) != 0)
        return reserve(ctx, vertex_count, index_count, first_vertex);
    *first_vertex = d->vertex_count;
    d->vertex_count += (uint32_t)vertex_count;
    last->index_count += (uint32_t)index_count;
    return &d->vertices[*first_vertex];
}

// Vertices come back unset: the caller must write each one.
qel_vertex* qel_draw_reserve_whole(qel_context* ctx, int32_t vertex_count, int32_t index_count,
                                   uint32_t* first_vertex)
{
    return reserve_quick(ctx, vertex_count, index_count, first_vertex);
}

qel_vertex* qel_draw_reserve(qel_context* ctx, int32_t vertex_count, int32_t index_count, uint32_t* first_vertex)
{
    qel_vertex* v = reserve(ctx, vertex_count, index_count, first_vertex);
    // Zeroes exactly the vertices just reserved, from first_vertex up to the new count.
    memset(v, 0, (size_t)(ctx->draw.vertex_count - *first_vertex) * sizeof(qel_vertex));
    return v;
}

// Undoes the latest reservation: the vertex count returns to first and index_count comes off the
// last command, so it must be the one that reservation went into and a command must exist.
void qel_draw_take_back(qel_context* ctx, uint32_t first, uint32_t index_count)
{
    qel_draw_list* d = &ctx->draw;
    d->vertex_count = first;
    d->commands[d->command_count - 1].index_count -= index_count;
}

static bool culled(qel_draw_list* d, float x0, float y0, float x1, float y1)
{
    return qel_draw_box_culled(top_clip(d), x0, y0, x1, y1);
}

bool qel_draw_culled(qel_context* ctx, float x0, float y0, float x1, float y1)
{
    return culled(&ctx->draw, x0, y0, x1, y1);
}

// An empty clip gives inverted bounds (+inf minimum, -inf maximum), so every glyph box tests as
// outside.
void qel_glyph_quads_begin(qel_glyph_quads* q, qel_context* ctx, int32_t most)
{
    const qel_rect* c = top_clip(&ctx->draw);
    if (c->w <= 0 || c->h <= 0) *q = {&ctx->draw, INFINITY, INFINITY, -INFINITY, -INFINITY, nullptr, most};
    else *q = {&ctx->draw, c->x, c->y, c->x + c->w, c->y + c->h, nullptr, most};
}

// The glyph atlas is texture 0. Room for `most` quads, four vertices and six indices each, is
// grown up front so glyphs can be appended without further checks.
void qel_glyph_quads_open(qel_glyph_quads* q, qel_context* ctx)
{
    qel_draw_list* d = q->list;
    d->texture = 0;
    q->cmd = current_command(ctx);
    d->vertices = qel_array_grow(ctx, d->vertices, &d->vertex_capacity, d->vertex_count + 4ll * q->most);
    d->indices = qel_array_grow(ctx, d->indices, &d->index_capacity, d->index_count + 6ll * q->most);
}

qel_vec2* qel_draw_transform_points(qel_context* ctx, const qel_vec2* points, uint32_t count)
{
    const qel_transform* t = top_transform(&ctx->draw);
    float s = ctx->clock.scale * t->scale;
    qel_vec2* out = (qel_vec2*)qel_arena_alloc(ctx, (size_t)count * sizeof(qel_vec2));
    // Logical points become framebuffer pixels: times the UI scale and the transform scale, plus
    // the offset. The result lives in the frame arena.
    for (uint32_t i = 0; i < count; i++) out[i] = {points[i].x * s + t->offset_x, points[i].y * s + t->offset_y};
    return out;
}

// fminf without the library call, for operands that are never NaN.
static float smaller(float a, float b)
{
    return a < b ? a : b;
}

// Position, half sizes, pad and radii are scaled only by the transform, not by the UI scale.
void qel_draw_shape(qel_context* ctx, float centre_x, float centre_y, float half_w, float half_h, float pad,
                    const float radii[4], float param, int32_t kind, qel_color fill_tl, qel_color fill_tr,
                    qel_color fill_br, qel_color fill_bl, qel_color border, uint64_t texture, float u_min, float v_min,
                    float u_max, float v_max)
{
    qel_draw_list* d = &ctx->draw;
    const qel_transform* t = top_transform(d);
    float cx = centre_x * t->scale + t->offset_x, cy = centre_y * t->scale + t->offset_y;
    float hx = half_w * t->scale, hy = half_h * t->scale;
    float p = pad * t->scale;
    // Boxes and images keep at least one pixel of margin; the negated test also turns a NaN pad
    // into 1.
    if ((kind == QEL_SHAPE_ROUNDED_BOX || kind == QEL_SHAPE_IMAGE) && !(p >= 1.0f)) p = 1.0f;
    float ex = hx + p, ey = hy + p;
    // Past the cull every length here is finite.
    if (culled(d, cx - ex, cy - ey, cx + ex, cy + ey)) return;

    d->texture = texture;
    uint32_t b;
    qel_vertex* v = reserve_quick(ctx, 4, 6, &b);
    const float* given = qel_draw_radii(radii);
    // Radii are capped at the smaller half-extent so corners cannot overlap; shadows are not
    // capped.
    float limit = kind == QEL_SHAPE_SHADOW ? INFINITY : smaller(hx, hy), r[4];
    for (int i = 0; i < 4; i++) r[i] = smaller(qel_finite_or_zero(given[i] * t->scale), limit);
    float sp = qel_finite_or_zero(param * t->scale), sk = (float)kind;
    if (t->alpha < 1.0f) {
        fill_tl = qel_color_alpha(fill_tl, t->alpha);
        fill_tr = qel_color_alpha(fill_tr, t->alpha);
        fill_br = qel_color_alpha(fill_br, t->alpha);
        fill_bl = qel_color_alpha(fill_bl, t->alpha);
        border = qel_color_alpha(border, t->alpha);
    }
    // Texture coordinates at the left and right (top and bottom) corners. An image covers the
    // shape itself; its pad margin samples past the edges.
    float u0 = u_min, u1 = u_max, v0 = v_min, v1 = v_max;
    // The texture range spans the shape itself, so the padded quad extends it outward. Example: hx
    // = 10, p = 1, range 0..1 gives u0 = -1/20 = -0.05 and u1 = 21/20 = 1.05.
    if (kind == QEL_SHAPE_IMAGE && p > 0 && hx > 0 && hy > 0) {
        u0 = (-ex + hx) * (u_max - u_min) / (2 * hx) + u_min;
        u1 = (ex + hx) * (u_max - u_min) / (2 * hx) + u_min;
        v0 = (-ey + hy) * (v_max - v_min) / (2 * hy) + v_min;
        v1 = (ey + hy) * (v_max - v_min) / (2 * hy) + v_min;
    }
    u0 = qel_finite_or_zero(u0);
    u1 = qel_finite_or_zero(u1);
    v0 = qel_finite_or_zero(v0);
    v1 = qel_finite_or_zero(v1);
    // Corners in vertex order: top-left, top-right, bottom-right, bottom-left.
    v[0] = {{cx - ex, cy - ey}, {u0, v0}, {-ex, -ey}, {hx, hy}, {r[0], r[1], r[2], r[3]}, sp, sk, fill_tl, border};
    v[1] = {{cx + ex, cy - ey}, {u1, v0}, {ex, -ey}, {hx, hy}, {r[0], r[1], r[2], r[3]}, sp, sk, fill_tr, border};
    v[2] = {{cx + ex, cy + ey}, {u1, v1}, {ex, ey}, {hx, hy}, {r[0], r[1], r[2], r[3]}, sp, sk, fill_br, border};
    v[3] = {{cx - ex, cy + ey}, {u0, v1}, {-ex, ey}, {hx, hy}, {r[0], r[1], r[2], r[3]}, sp, sk, fill_bl, border};
    qel_draw_quad_indices(d, b);
}

// Scales about the pivot in the parent's space. Example, parent identity, UI scale 1, scale 2,
// pivot (10, 10): offset = 10 - 20 = -10, so x = 10 maps to 10 * 2 - 10 = 10 and the pivot stays
// fixed.
void qel_draw_push_transform(qel_context* ctx, float scale, float pivot_x, float pivot_y, float alpha, float offset_x,
                             float offset_y)
{
    qel_draw_list* d = &ctx->draw;
    qel_transform parent = *top_transform(d);
    // On a full stack nothing is pushed and the call returns silently.
    if (!qel_stack_push(&d->transform_depth, QEL_TRANSFORM_STACK_CAPACITY)) return;
    float s = ctx->clock.scale;
    float qx = pivot_x * s, qy = pivot_y * s;
    qel_transform* t = &d->transform[d->transform_depth.depth - 1];
    t->scale = parent.scale * scale;
    t->offset_x = (qx - qx * scale + offset_x * s) * parent.scale + parent.offset_x;
    t->offset_y = (qy - qy * scale + offset_y * s) * parent.scale + parent.offset_y;
    // Alpha only fades; NaN fades to nothing.
    t->alpha = parent.alpha * (alpha > 0.0f ? fminf(alpha, 1.0f) : 0.0f);
    t->reserved = 0;
    note_top_transform(d);
}

void qel_draw_pop_transform(qel_context* ctx)
{
    if (qel_stack_pop(&ctx->draw.transform_depth, 1)) note_top_transform(&ctx->draw);
}

void qel_draw_push_clip(qel_context* ctx, const qel_rect* r)
{
    qel_draw_list* d = &ctx->draw;
    qel_rect parent = *top_clip(d);
    // On a full stack nothing is pushed, and the parent clip stays in force.
    if (!qel_stack_push(&d->clip_depth, QEL_CLIP_STACK_CAPACITY)) return;
    const qel_transform* t = top_transform(d);
    float s = ctx->clock.scale * t->scale;
    qel_rect* c = top_clip(d);
    // A null rectangle repeats the parent clip, so the matching pop stays balanced.
    if (!r) {
        *c = parent;
        return;
    }
    // Edges are widened outward to whole pixels. Example, scale 1, parent {0, 0, 100, 100}, r
    // {90.3, -5, 20, 20}: x0 = 90, x1 = ceil(110.3) = 111, y0 = -5, y1 = 15; the intersection is
    // {90, 0, 10, 15}.
    float x0 = floorf(r->x * s + t->offset_x), y0 = floorf(r->y * s + t->offset_y);
    float x1 = ceilf(r->x * s + t->offset_x + r->w * s), y1 = ceilf(r->y * s + t->offset_y + r->h * s);
    if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1)) {
        *c = {parent.x, parent.y, 0, 0};  // a clip of garbage shows nothing
        return;
    }
    // Intersecting with the parent means a nested clip can only shrink; disjoint rectangles end
    // with zero width or height.
    c->x = fmaxf(parent.x, x0);
    c->y = fmaxf(parent.y, y0);
    c->w = fmaxf(fminf(parent.x + parent.w, x1) - c->x, 0.0f);
    c->h = fmaxf(fminf(parent.y + parent.h, y1) - c->y, 0.0f);
}

void qel_draw_pop_clip(qel_context* ctx)
{
    qel_stack_pop(&ctx->draw.clip_depth, 1);
}
