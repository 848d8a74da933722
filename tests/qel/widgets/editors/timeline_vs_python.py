"""Differential test of the timeline's track operations against a model written here from their
description: random nestings (folding, explicit and automatic colours, deeper than 16 levels),
key and clip hit tests with ties, deletion with a focus key, moves with range limits, anchor,
snapping and followers, adds with the 1e-5 s rule and mode inheritance; and the timecode, time
and tick texts, Python's own formatting being the oracle."""
import ctypes
import math
import os
import random
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "..", "support"))
sys.path.insert(0, os.path.dirname(__file__))
import oracle  # noqa: E402
from curves_vs_python import evaluate  # noqa: E402

SMOOTH, FREE, LINEAR, STEP = 0, 1, 2, 3


def f32(v):
    return ctypes.c_float(v).value


def bits(v):
    return format(struct.unpack("<I", struct.pack("<f", v))[0], "x")


def from_bits(text):
    return struct.unpack("<f", struct.pack("<I", int(text, 16)))[0]


def c_round(v):
    return math.copysign(math.floor(abs(v) + 0.5), v)


class Track:
    def __init__(self, locked, capacity, keys, clips):
        self.locked, self.capacity = locked, capacity
        self.keys = keys  # [x, y, mode, selected]
        self.clips = clips  # [start, end, selected]

    def copy(self):
        return Track(self.locked, self.capacity, [list(k) for k in self.keys], [list(c) for c in self.clips])

    def text(self):
        keys = " ".join(f"{bits(k[0])} {bits(k[1])} {k[2]} {k[3]}" for k in self.keys)
        clips = " ".join(f"{bits(c[0])} {bits(c[1])} {c[2]}" for c in self.clips)
        return f"{len(self.keys)} {keys} {len(self.clips)} {clips}".replace("  ", " ")

    def case(self):
        return f"{self.locked} {self.capacity} {self.text()}"

    def editable(self):
        return not self.locked and self.capacity > 0 and len(self.keys) > 0


def out_tracks(tracks):
    return " ".join(t.text() for t in tracks)


# --- rows ---

def build_rows(tracks):
    n = len(tracks)
    depth = [min(max(t[0], 0), 1000) for t in tracks]
    colors, ends, visible = [0] * n, [0] * n, []
    stack, roots, fold = [], 0, None
    for i, (_, collapsed, color) in enumerate(tracks):
        d = depth[i]
        while stack and depth[stack[-1]] >= d:
            ends[stack.pop()] = i
        explicit = 1 <= color <= 6
        if not stack:
            colors[i] = color - 1 if explicit else roots % 6
            roots += 1
        else:
            colors[i] = color - 1 if explicit else colors[stack[-1]]
        if fold is None or d <= fold:
            fold = None
            visible.append(i)
        ends[i] = i + 1
        if i + 1 < n and depth[i + 1] > d:
            if len(stack) < 16:
                stack.append(i)
            if collapsed and fold is None:
                fold = d
    for p in stack:
        ends[p] = n
    return (f"{len(visible)} | {' '.join(map(str, visible))} | {' '.join(map(str, colors))} | "
            f"{' '.join(map(str, ends))}").replace("  ", " ")


def random_nesting(rng):
    tracks, d = [], 0
    for _ in range(rng.randint(0, 30)):
        r = rng.random()
        d = d + 1 if r < 0.45 else max(0, d - rng.randint(1, 4)) if r < 0.7 else d
        if rng.random() < 0.03:
            d = rng.choice([-3, 1200, 20])
        tracks.append((d, int(rng.random() < 0.25), rng.choice([0, 0, 0, 1, 3, 6, 7, 200])))
    return tracks


# --- tracks ---

def first_at(xs, t):
    i = 0
    while i < len(xs) and xs[i] < t:
        i += 1
    return i


def random_track(rng, fps, n=None, capacity_room=2):
    n = rng.randint(0, 12) if n is None else n
    xs, x = [], rng.uniform(-1, 3)
    for _ in range(n):
        x += 0 if rng.random() < 0.1 else rng.uniform(0.001, 1.5)
        xs.append(f32(c_round(x * fps) / fps) if rng.random() < 0.5 else f32(x))
    xs.sort()
    keys = [[v, f32(rng.uniform(-50, 50)), rng.choice([0, 0, 1, 2, 3]), int(rng.random() < 0.4)] for v in xs]
    clips, t = [], rng.uniform(-1, 2)
    for _ in range(rng.randint(0, 5)):
        s = f32(t + rng.uniform(0, 1))
        e = f32(s + rng.uniform(0.05, 2))
        clips.append([s, e, int(rng.random() < 0.4)])
        t = e
    capacity = 0 if n == 0 and rng.random() < 0.3 else n + rng.randint(0, capacity_room)
    return Track(int(rng.random() < 0.15), capacity, keys, clips)


def key_at(track, time, radius):
    if track.capacity == 0:
        return "-1"
    lo, hi = f32(time - radius), f32(time + radius)
    xs = [k[0] for k in track.keys]
    best, best_d = -1, 0.0
    k, seen = first_at(xs, lo), 0
    while k < len(xs) and seen < 64 and xs[k] <= hi:
        d = abs(f32(xs[k] - time))
        if best < 0 or d < best_d or (track.keys[k][3] and d <= best_d):
            best, best_d = k, d
        k, seen = k + 1, seen + 1
    return str(best)


def clip_at(track, content_x, start, pps, x):
    clips = track.clips
    if not clips or not pps > 0:
        return "-1 -1"
    t = f32(f32(f32(x - content_x) / pps) + start)
    first = 0
    while first < len(clips) and not clips[first][1] > t:
        first += 1
    c0 = max(0, first - 1)
    for c in range(c0, min(len(clips), c0 + 3)):
        x0 = f32(f32(f32(clips[c][0] - start) * pps) + content_x)
        x1 = f32(f32(f32(clips[c][1] - start) * pps) + content_x)
        if not (f32(x0 - 1) <= x <= f32(x1 + 1)):
            continue
        edge = min(6.0, f32(f32(x1 - x0) / 3))
        part = 1 if f32(x - x0) <= edge else 2 if f32(x1 - x) <= edge else 0
        return f"{c} {part}"
    return "-1 -1"


def delete(tracks, focus_track, focus_key):
    keys = clips = 0
    for i, t in enumerate(tracks):
        if t.locked:
            continue
        if t.editable():
            kept = [k for k in t.keys if not k[3]]
            if len(kept) < len(t.keys):
                if i == focus_track:
                    survivors = [j for j, k in enumerate(t.keys) if not k[3]]
                    focus_key = survivors.index(focus_key) if focus_key in survivors else -1
                keys += len(t.keys) - len(kept)
                t.keys = kept
        kept = [c for c in t.clips if not c[2]]
        clips += len(t.clips) - len(kept)
        t.clips = kept
    return f"{focus_key} {keys} {clips} {out_tracks(tracks)}"


def move(tracks, delta, snap, fps, lo, hi, anchor_track, anchor_key, anchor_time, follow_track, follow_key):
    chosen = [k[0] for t in tracks if t.editable() for k in t.keys if k[3]]
    if not chosen or not math.isfinite(delta):
        return f"0 {anchor_key} {follow_key} {out_tracks(tracks)}"
    least, most = f32(lo - min(chosen)), f32(hi - max(chosen))
    limited = True
    if least > delta:
        delta = least
    elif delta <= most:
        limited = False
    else:
        delta = most
    if not math.isfinite(delta) or delta == 0:
        return f"0 {anchor_key} {follow_key} {out_tracks(tracks)}"
    anchored = not limited and anchor_key >= 0 and math.isfinite(anchor_time)
    snapping = snap and math.isfinite(fps) and fps > 0
    moved = 0
    for i, t in enumerate(tracks):
        if not t.editable():
            continue
        changed = False
        for k, key in enumerate(t.keys):
            if not key[3]:
                continue
            x = key[0]
            if anchored and i == anchor_track and k == anchor_key:
                n = anchor_time
            else:
                n = x + delta
                if snapping and abs(x * fps - c_round(x * fps)) < 0.001:
                    n = c_round(n * fps) / fps
            n = max(n, lo) if n < lo else n
            n = hi if n > hi else n
            v = f32(n)
            if math.isfinite(v) and v != x:
                key[0], changed = v, True
        if not changed:
            continue
        moved = 1
        # Tag each key with what follows it, then sort stably by x.
        tags = [[] for _ in t.keys]
        if i == anchor_track and 0 <= anchor_key < len(t.keys):
            tags[anchor_key].append("a")
        if i == follow_track and 0 <= follow_key < len(t.keys):
            tags[follow_key].append("f")
        order = sorted(range(len(t.keys)), key=lambda j: (t.keys[j][0], j))
        t.keys = [t.keys[j] for j in order]
        for pos, j in enumerate(order):
            anchor_key = pos if "a" in tags[j] else anchor_key
            follow_key = pos if "f" in tags[j] else follow_key
    return f"{moved} {anchor_key} {follow_key} {out_tracks(tracks)}"


def add(track, time):
    fail = f"-1 0 {track.text()}", None
    if track.capacity <= 0 or track.locked or not math.isfinite(time):
        return fail
    xs = [k[0] for k in track.keys]
    lo = first_at(xs, time)
    for k in (lo, lo - 1):
        if 0 <= k < len(xs) and abs(xs[k] - time) <= 1e-5:
            return f"{k} 1 {track.text()}", None
    if len(xs) >= track.capacity:
        return fail
    curve = [[k[0], k[1], 0, 0, 0, 0, k[2]] for k in track.keys]
    value = evaluate(curve, time) if curve else 0.0
    before = track.keys[lo - 1][2] if lo > 0 else SMOOTH
    mode = before if before in (LINEAR, STEP) else SMOOTH
    track.keys.insert(lo, [time, 0.0, mode, 0])
    return f"{lo} 0 {track.text()}", (lo, value)


LLONG_MAX = 2**63 - 1


def bits64(v):
    return format(struct.unpack("<Q", struct.pack("<d", v))[0], "x")


def frame_count(seconds, fps):
    v = seconds * fps
    if math.isnan(v):
        return 0
    if v >= 9.2e18:
        return LLONG_MAX
    if v <= -9.2e18:
        return -LLONG_MAX
    return int(c_round(v))


def timecode(seconds, fps, hours):
    rounded = math.floor(fps + 0.5) if math.isfinite(fps) else (fps if fps > 0 else 0)
    whole = int(min(rounded, 1e9)) if rounded >= 1 else 1
    n = frame_count(seconds, fps) if math.isfinite(seconds) else 0
    sign = "-" if n < 0 else ""
    s, f = abs(n) // whole, abs(n) % whole
    if hours:
        return f"{sign}{s // 3600}:{s // 60 % 60:02d}:{s % 60:02d}:{f:02d}"
    return f"{sign}{s // 60:02d}:{s % 60:02d}:{f:02d}"


def texts(seconds, fps, end, step):
    d = math.ceil(-math.log10(step) - 1e-9)
    decimals = int(min(max(d, 0), 3))
    tick = 0.0 if not math.isfinite(seconds) or abs(seconds) < 1e-9 else seconds
    return "|".join([timecode(seconds, fps, True), timecode(seconds, fps, False),
                     f"Frame {frame_count(seconds, fps)}",
                     f"{seconds if math.isfinite(seconds) else 0.0:.2f} s", timecode(seconds, fps, end >= 3600),
                     f"{tick:.{decimals}f} s"])


def main():
    args = oracle.arguments(__doc__)
    rng = random.Random(args.seed)
    lines, expected = [], []

    def case(line, answer, extra=None):
        lines.append(line)
        expected.append((line, answer, extra))

    for _ in range(args.count * 3):
        nest = random_nesting(rng)
        case(f"rows {len(nest)} " + " ".join(f"{d} {c} {k}" for d, c, k in nest), build_rows(nest))
    for _ in range(args.count * 3):
        fps = rng.choice([24.0, 30.0, 60.0])
        t = random_track(rng, fps)
        if t.keys and rng.random() < 0.5:
            a = rng.choice(t.keys)[0]
            time, radius = f32(a + rng.choice([-1, 1]) * 0.05), f32(0.05)
        else:
            time, radius = f32(rng.uniform(-2, 10)), f32(rng.choice([0.0, 0.01, 0.3, 2.0]))
        case(f"key_at {t.case()} {bits(time)} {bits(radius)}", key_at(t, time, radius))
        cx, start, pps = f32(rng.uniform(0, 300)), f32(rng.uniform(-1, 2)), f32(rng.choice([0.0, 4.0, 40.0, 300.0]))
        if t.clips and rng.random() < 0.6:
            c = rng.choice(t.clips)
            x = f32(f32(f32(rng.choice(c[:2]) - start) * pps) + cx + rng.uniform(-8, 8))
        else:
            x = f32(rng.uniform(0, 1200))
        case(f"clip_at {t.case()} {bits(cx)} {bits(start)} {bits(pps)} {bits(x)}", clip_at(t, cx, start, pps, x))
    for _ in range(args.count * 2):
        tracks = [random_track(rng, 30.0) for _ in range(rng.randint(0, 4))]
        ft = rng.randint(-1, len(tracks))
        fk = rng.randint(-1, 12)
        head = f"delete {len(tracks)} {' '.join(t.case() for t in tracks)} {ft} {fk}"
        case(head, delete([t.copy() for t in tracks], ft, fk))
    for _ in range(args.count * 4):
        fps = f32(rng.choice([24.0, 30.0, 29.97, 0.0, 1000.0]))
        # Now and then a long track, whose re-sort merges many runs.
        tracks = [random_track(rng, fps if fps > 0 else 30.0, rng.choice([None, None, None, rng.randint(13, 90)]))
                  for _ in range(rng.randint(0, 4))]
        lo, hi = f32(rng.uniform(-2, 1)), f32(rng.uniform(5, 20))
        if rng.random() < 0.05:
            hi = math.nan
        delta = f32(rng.choice([rng.uniform(-3, 3), rng.uniform(-30, 30), 0.0, 1 / 30]))
        snap = int(rng.random() < 0.6)
        at = rng.randint(-1, max(0, len(tracks) - 1))
        ak = rng.randint(-1, 8)
        atime = f32(rng.uniform(-1, 12)) if rng.random() < 0.8 else math.nan
        ft, fk = rng.randint(-1, max(0, len(tracks) - 1)), rng.randint(-1, 8)
        head = (f"move {len(tracks)} {' '.join(t.case() for t in tracks)} {bits(delta)} {snap} {bits(fps)} "
                f"{bits(lo)} {bits(hi)} {at} {ak} {bits(atime)} {ft} {fk}")
        case(head, move([t.copy() for t in tracks], delta, snap, fps, lo, hi, at, ak, atime, ft, fk))
    for _ in range(args.count * 3):
        t = random_track(rng, 30.0)
        if t.keys and rng.random() < 0.4:
            time = f32(rng.choice(t.keys)[0] + rng.choice([-1, 1]) * rng.choice([0.000005, 0.000009, 0.00002]))
        else:
            time = f32(rng.uniform(-2, 12)) if rng.random() < 0.95 else math.inf
        answer, extra = add(t.copy(), time)
        case(f"add {t.case()} {bits(time)}", answer, extra)

    for _ in range(args.count * 3):
        fps = f32(rng.choice([24.0, 25.0, 29.97, 30.0, 59.94, 60.0, 1000.0, 0.4, rng.uniform(0.1, 1000)]))
        seconds = rng.choice([rng.uniform(-100, 100), rng.uniform(-1e5, 1e5), rng.randint(-4000, 4000) / fps,
                              rng.choice([1e30, -1e30, math.inf, math.nan, 0.0, -0.0, 3725.5])])
        end, step = f32(rng.choice([10.0, 3599.0, 3600.0, 1e30])), rng.choice([0.001, 0.002, 0.05, 0.5, 2.0, 10.0])
        case(f"texts {bits64(seconds)} {bits(fps)} {bits(end)} {bits64(step)}", texts(seconds, fps, end, step))

    ours = oracle.run_tool_on_lines(args, lines).splitlines()
    failures = []
    if len(ours) != len(expected):
        failures.append(f"{len(ours)} answers for {len(expected)} cases")
    for got, (line, theirs, extra) in zip(ours, expected):
        if line.startswith("texts"):
            if got != theirs:
                failures.append(f"{line}\n  ours   {got}\n  python {theirs}")
            continue
        got_words, their_words = got.split(), theirs.split()
        if extra:
            # The new key's value comes from the curve: compared within a tolerance.
            at = 3 + extra[0] * 4 + 1
            value = from_bits(got_words[at]) if at < len(got_words) else math.nan
            if not abs(value - extra[1]) <= 1e-4 * (1 + abs(extra[1])):
                failures.append(f"{line}\n  value ours {value}, python {extra[1]}")
            got_words = got_words[:at] + got_words[at + 1:]
            their_words = their_words[:at] + their_words[at + 1:]
        if got_words != their_words:
            failures.append(f"{line}\n  ours   {got}\n  python {theirs}")
    oracle.finish(failures, len(expected))


if __name__ == "__main__":
    main()
