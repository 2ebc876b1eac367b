#!/usr/bin/env python3
"""The colour differences of a palette of piece colours.

  tools/palette.py '#a02620' '#006692' ...      the figures of these colours
  tools/palette.py --search SECONDS [SEED [CHROMA [START...]]]  looks for a palette
                                                 (from the START colours), prints it

For every pair of colours it computes the CIEDE2000 difference as a reader with
normal vision sees it and as readers with deuteranopia, protanopia and tritanopia
see it (the full-severity matrices of Machado, Oliveira and Fernandes 2009, applied
to linear sRGB), and prints the smallest one of each kind, the pair it belongs to,
the smallest difference from white (uncovered squares) and the CIE lightness of
every colour. Only the standard library is used.

The search keeps each colour's lightness on its own step (the greys of a black and
white print stay apart) and moves the colours' hue and chroma (never below
MIN_CHROMA) within sRGB to raise
the smallest difference over normal, deutan and protan vision, white included.
"""
import math
import random
import sys
import time

# Machado et al. 2009, severity 1.0, on linear RGB.
CVD = {
    "deutan": ((0.367322, 0.860646, -0.227968),
               (0.280085, 0.672501, 0.047413),
               (-0.011820, 0.042940, 0.968881)),
    "protan": ((0.152286, 1.052583, -0.204868),
               (0.114503, 0.786281, 0.099216),
               (-0.003882, -0.048116, 1.051998)),
    "tritan": ((1.255528, -0.076749, -0.178779),
               (-0.078411, 0.930809, 0.147602),
               (0.004733, 0.691367, 0.303900)),
}
# The kinds of vision the search raises the minimum over.
SEARCHED = ("normal", "deutan", "protan")
WHITE = (255, 255, 255)
# The least difference of lightness (CIE L*) between two pieces.
MIN_STEP = 4.2
# The search's colours stay at least this colourful (CIE chroma), not greys.
MIN_CHROMA = 30


def linear(v):
    s = v / 255.0
    return s / 12.92 if s <= 0.04045 else ((s + 0.055) / 1.055) ** 2.4


def encoded(v):
    v = min(max(v, 0.0), 1.0)
    return 12.92 * v if v <= 0.0031308 else 1.055 * v ** (1 / 2.4) - 0.055


def lab_of_linear(rgb):
    r, g, b = rgb
    x = 0.4124564 * r + 0.3575761 * g + 0.1804375 * b
    y = 0.2126729 * r + 0.7151522 * g + 0.0721750 * b
    z = 0.0193339 * r + 0.1191920 * g + 0.9503041 * b
    xn, yn, zn = 0.95047, 1.0, 1.08883

    def f(t):
        return t ** (1 / 3) if t > 216 / 24389 else (24389 / 27 * t + 16) / 116

    fx, fy, fz = f(x / xn), f(y / yn), f(z / zn)
    return (116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz))


def linear_of_lab(lab):
    L, a, b = lab
    fy = (L + 16) / 116
    fx, fz = fy + a / 500, fy - b / 200

    def finv(t):
        return t ** 3 if t ** 3 > 216 / 24389 else (116 * t - 16) / (24389 / 27)

    x, y, z = 0.95047 * finv(fx), finv(fy), 1.08883 * finv(fz)
    return (3.2404542 * x - 1.5371385 * y - 0.4985314 * z,
            -0.9692660 * x + 1.8760108 * y + 0.0415560 * z,
            0.0556434 * x - 0.2040259 * y + 1.0572252 * z)


def seen(rgb, vision):
    lin = [linear(v) for v in rgb]
    if vision != "normal":
        m = CVD[vision]
        lin = [min(max(sum(m[i][j] * lin[j] for j in range(3)), 0.0), 1.0) for i in range(3)]
    return lab_of_linear(lin)


def ciede2000(lab1, lab2):
    L1, a1, b1 = lab1
    L2, a2, b2 = lab2
    c1, c2 = math.hypot(a1, b1), math.hypot(a2, b2)
    cm = (c1 + c2) / 2
    g = 0.5 * (1 - math.sqrt(cm ** 7 / (cm ** 7 + 25 ** 7)))
    a1p, a2p = (1 + g) * a1, (1 + g) * a2
    c1p, c2p = math.hypot(a1p, b1), math.hypot(a2p, b2)
    h1p = math.degrees(math.atan2(b1, a1p)) % 360
    h2p = math.degrees(math.atan2(b2, a2p)) % 360
    dLp, dCp = L2 - L1, c2p - c1p
    if c1p * c2p == 0:
        dhp = 0
    elif abs(h2p - h1p) <= 180:
        dhp = h2p - h1p
    elif h2p - h1p > 180:
        dhp = h2p - h1p - 360
    else:
        dhp = h2p - h1p + 360
    dHp = 2 * math.sqrt(c1p * c2p) * math.sin(math.radians(dhp / 2))
    Lpm, Cpm = (L1 + L2) / 2, (c1p + c2p) / 2
    if c1p * c2p == 0:
        hpm = h1p + h2p
    elif abs(h1p - h2p) <= 180:
        hpm = (h1p + h2p) / 2
    elif h1p + h2p < 360:
        hpm = (h1p + h2p + 360) / 2
    else:
        hpm = (h1p + h2p - 360) / 2
    t = (1 - 0.17 * math.cos(math.radians(hpm - 30)) + 0.24 * math.cos(math.radians(2 * hpm))
         + 0.32 * math.cos(math.radians(3 * hpm + 6)) - 0.20 * math.cos(math.radians(4 * hpm - 63)))
    dtheta = 30 * math.exp(-(((hpm - 275) / 25) ** 2))
    rc = 2 * math.sqrt(Cpm ** 7 / (Cpm ** 7 + 25 ** 7))
    sl = 1 + 0.015 * (Lpm - 50) ** 2 / math.sqrt(20 + (Lpm - 50) ** 2)
    sc = 1 + 0.045 * Cpm
    sh = 1 + 0.015 * Cpm * t
    rt = -math.sin(math.radians(2 * dtheta)) * rc
    return math.sqrt((dLp / sl) ** 2 + (dCp / sc) ** 2 + (dHp / sh) ** 2 + rt * (dCp / sc) * (dHp / sh))


def smallest(colours, vision):
    """The smallest difference between two colours as the vision sees them, and the pair."""
    labs = [seen(c, vision) for c in colours]
    best = (math.inf, 0, 0)
    for i in range(len(labs)):
        for j in range(i):
            d = ciede2000(labs[i], labs[j])
            if d < best[0]:
                best = (d, j, i)
    return best


def from_white(colours, vision):
    white = seen(WHITE, vision)
    return min(ciede2000(seen(c, vision), white) for c in colours)


def parse(text):
    text = text.lstrip("#")
    return (int(text[0:2], 16), int(text[2:4], 16), int(text[4:6], 16))


def report(colours, names):
    for vision in ("normal", "deutan", "protan", "tritan"):
        d, i, j = smallest(colours, vision)
        print(f"{vision:7s} smallest {d:5.1f} ({names[i]}-{names[j]})  from white {from_white(colours, vision):5.1f}")
    print("L* " + " ".join(f"{names[i]}{seen(c, 'normal')[0]:.0f}" for i, c in enumerate(colours)))


def rgb_of_lab(lab):
    """The sRGB colour of a CIELAB one, or None outside the gamut."""
    lin = linear_of_lab(lab)
    if min(lin) < 0 or max(lin) > 1:
        return None
    return tuple(round(encoded(v) * 255) for v in lin)


def score(colours):
    return min(min(smallest(colours, v)[0], from_white(colours, v)) for v in SEARCHED)


def search(seconds, seed, start=None):
    """Random starts (or the start palette, each colour's lightness its step), each
    followed by small moves that keep the score from falling; the best palette."""
    rng = random.Random(seed)
    # Twelve steps of lightness, as far apart as the palest stays off white.
    steps = [33 + i * 4.8 for i in range(12)]
    if start:
        steps = [seen(c, "normal")[0] for c in start]
        for k in range(1, 12):
            steps[k] = max(steps[k], steps[k - 1] + MIN_STEP)
    best, best_score = None, -1.0
    deadline = time.time() + seconds
    while time.time() < deadline:
        labs = []
        for k, L in enumerate(steps):
            while True:
                if start:
                    L0, a0, b0 = seen(start[k], "normal")
                    lab = (steps[k], a0 + rng.gauss(0, 2), b0 + rng.gauss(0, 2))
                else:
                    h, c = rng.uniform(0, 2 * math.pi), rng.uniform(MIN_CHROMA, 80)
                    lab = (L, c * math.cos(h), c * math.sin(h))
                if rgb_of_lab(lab):
                    labs.append(lab)
                    break
        cols = [rgb_of_lab(x) for x in labs]
        s = score(cols)
        step = 12.0
        for _ in range(1500):
            if time.time() > deadline:
                break
            k = rng.randrange(12)
            L, a, b = labs[k]
            trial = (L + rng.uniform(-0.6, 0.6), a + rng.gauss(0, step), b + rng.gauss(0, step))
            if abs(trial[0] - steps[k]) > 1.5 or math.hypot(trial[1], trial[2]) < MIN_CHROMA:
                continue
            # Each grey keeps MIN_STEP from its neighbours'.
            if (k > 0 and trial[0] - labs[k - 1][0] < MIN_STEP) or (k < 11 and labs[k + 1][0] - trial[0] < MIN_STEP):
                continue
            rgb = rgb_of_lab(trial)
            if rgb is None:
                continue
            cols2 = cols[:k] + [rgb] + cols[k + 1:]
            s2 = score(cols2)
            if s2 >= s:
                labs[k], cols, s = trial, cols2, s2
            step = max(1.0, step * 0.998)
        if s > best_score:
            best, best_score = cols, s
            print(f"{best_score:.2f} " + " ".join("#%02x%02x%02x" % c for c in best), flush=True)
    return best


def main(argv):
    names = list("PFUYILZWXTVN")
    if len(argv) >= 2 and argv[0] == "--search":
        global MIN_CHROMA
        if len(argv) > 3:
            MIN_CHROMA = float(argv[3])
        start = [parse(a) for a in argv[4:]] if len(argv) > 4 else None
        best = search(float(argv[1]), int(argv[2]) if len(argv) > 2 else 1, start)
        report(best, names)
        return 0
    colours = [parse(a) for a in argv]
    if len(colours) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    report(colours, names if len(colours) == len(names) else [str(i + 1) for i in range(len(colours))])
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
