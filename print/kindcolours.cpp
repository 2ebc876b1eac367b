// The kinds' colour table and their assignment.
#include "print/kindcolours.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>

// Gives each kind of piece a colour from a fixed table of 64, keeping kinds that touch well apart
// to the eye. KindColours adds up the contacts, takes the most touched kinds first and scores the
// whole table for each one. The score rests on ColourDifference, which takes both colours through
// ToLab and measures them with LabDifference. The table's order matters, because equal scores go
// to the earlier entry: moving entries changes the colours handed out.
const std::vector<PieceColour> KindPalette = {
    {119, 0, 238},  // L* 38
    {51, 102, 0},  // L* 38
    {187, 68, 0},  // L* 45
    {0, 153, 255},  // L* 62
    {255, 102, 170},  // L* 65
    {0, 221, 0},  // L* 77
    {221, 170, 0},  // L* 72
    {0, 204, 204},  // L* 75
    {119, 102, 119},  // L* 45
    {0, 119, 119},  // L* 45
    {255, 153, 119},  // L* 73
    {153, 153, 136},  // L* 63
    {204, 187, 255},  // L* 79
    {187, 0, 68},  // L* 40
    {136, 102, 0},  // L* 45
    {221, 238, 170},  // L* 91
    {187, 102, 255},  // L* 59
    {34, 102, 153},  // L* 41
    {51, 153, 102},  // L* 57
    {136, 153, 17},  // L* 60
    {102, 102, 85},  // L* 43
    {187, 51, 153},  // L* 46
    {255, 51, 68},  // L* 56
    {0, 255, 187},  // L* 89
    {255, 187, 204},  // L* 82
    {170, 221, 255},  // L* 86
    {153, 153, 170},  // L* 64
    {255, 238, 0},  // L* 93
    {170, 119, 102},  // L* 55
    {221, 119, 0},  // L* 60
    {238, 204, 170},  // L* 84
    {85, 153, 170},  // L* 60
    {119, 119, 187},  // L* 53
    {187, 238, 221},  // L* 90
    {119, 85, 68},  // L* 39
    {170, 119, 170},  // L* 57
    {187, 255, 0},  // L* 93
    {170, 136, 85},  // L* 59
    {255, 136, 255},  // L* 74
    {136, 187, 119},  // L* 71
    {204, 187, 187},  // L* 77
    {85, 85, 136},  // L* 38
    {187, 102, 119},  // L* 53
    {204, 204, 187},  // L* 82
    {153, 187, 187},  // L* 73
    {136, 153, 255},  // L* 66
    {51, 85, 255},  // L* 45
    {255, 85, 17},  // L* 60
    {0, 170, 17},  // L* 61
    {85, 119, 85},  // L* 47
    {255, 0, 221},  // L* 58
    {255, 170, 85},  // L* 76
    {136, 68, 102},  // L* 38
    {187, 187, 102},  // L* 74
    {34, 187, 238},  // L* 71
    {119, 119, 51},  // L* 49
    {238, 0, 119},  // L* 51
    {136, 85, 187},  // L* 46
    {102, 204, 170},  // L* 75
    {68, 255, 238},  // L* 91
    {136, 119, 102},  // L* 51
    {204, 17, 34},  // L* 43
    {204, 153, 153},  // L* 68
    {119, 153, 136},  // L* 60
};

namespace {

double Linear(uint8_t v) {
    const double s = v / 255.0;
    return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
}

}  // namespace

LabColour ToLab(const PieceColour& c) {
    const double r = Linear(c.red), g = Linear(c.green), b = Linear(c.blue);
    // Dividing by the white point brings x, y and z to about 1 for white, so that white comes out
    // as l 100 with a and b near 0.
    constexpr double WhiteX = 0.95047, WhiteZ = 1.08883;
    const double x = (0.4124 * r + 0.3576 * g + 0.1805 * b) / WhiteX;
    const double y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
    const double z = (0.0193 * r + 0.1192 * g + 0.9505 * b) / WhiteZ;
    // The straight piece replaces the cube root near black, where the root is too steep; both give
    // 6/29 at the limit. For t = 0 it gives 16/116, which makes l exactly 0.
    const auto f = [](double t) { return t > 216.0 / 24389 ? std::cbrt(t) : (24389.0 / 27 * t + 16) / 116; };
    return {116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
}

namespace {

double Radians(double degrees) { return degrees * std::numbers::pi / 180; }
double Degrees(double radians) { return radians * 180 / std::numbers::pi; }

}  // namespace

double ColourDifference(const PieceColour& first, const PieceColour& second) {
    return LabDifference(ToLab(first), ToLab(second));
}

double LabDifference(const LabColour& p, const LabColour& q) {
    const double pow25 = std::pow(25.0, 7);
    const double c1 = std::hypot(p.a, p.b), c2 = std::hypot(q.a, q.b), cMean = (c1 + c2) / 2;
    // Near grey g approaches 0.5 and stretches a; for vivid colours it nears 0. Chroma and hue
    // must therefore be taken again from a1 and a2.
    const double g = 0.5 * (1 - std::sqrt(std::pow(cMean, 7) / (std::pow(cMean, 7) + pow25)));
    const double a1 = (1 + g) * p.a, a2 = (1 + g) * q.a;
    const double c1p = std::hypot(a1, p.b), c2p = std::hypot(a2, q.b);
    // Hue in degrees from 0 up to 360: atan2's -90 becomes 270. A pure grey has no hue and gets 0,
    // which hMean below relies on.
    const auto hue = [](double b, double a) {
        if (a == 0 && b == 0) return 0.0;
        const double h = Degrees(std::atan2(b, a));
        return h < 0 ? h + 360 : h;
    };
    const double h1 = hue(p.b, a1), h2 = hue(q.b, a2);
    const double dl = q.l - p.l, dc = c2p - c1p;
    double dh = 0;
    // Takes the short way round the circle: hues 350 and 10 give -340, then 20. With a grey on
    // either side dh stays 0.
    if (c1p * c2p != 0) {
        dh = h2 - h1;
        if (dh > 180) dh -= 360;
        else if (dh < -180) dh += 360;
    }
    const double dH = 2 * std::sqrt(c1p * c2p) * std::sin(Radians(dh / 2));
    const double lMean = (p.l + q.l) / 2, cMeanP = (c1p + c2p) / 2;
    // If one colour is grey its hue is 0, so the plain sum is already the other's hue. Otherwise
    // the mean lies on the shorter arc: 350 and 10 give 0, not 180.
    double hMean = h1 + h2;
    if (c1p * c2p != 0) {
        if (std::abs(h1 - h2) <= 180) hMean = (h1 + h2) / 2;
        else hMean = h1 + h2 < 360 ? (h1 + h2 + 360) / 2 : (h1 + h2 - 360) / 2;
    }
    const double t = 1 - 0.17 * std::cos(Radians(hMean - 30)) + 0.24 * std::cos(Radians(2 * hMean)) +
                     0.32 * std::cos(Radians(3 * hMean + 6)) - 0.20 * std::cos(Radians(4 * hMean - 63));
    // Peaks at 30 for a mean hue of 275, in the blues, and fades quickly on both sides; rt then
    // ties chroma and hue differences together there.
    const double theta = 30 * std::exp(-std::pow((hMean - 275) / 25, 2));
    const double rc = 2 * std::sqrt(std::pow(cMeanP, 7) / (std::pow(cMeanP, 7) + pow25));
    const double sl = 1 + 0.015 * (lMean - 50) * (lMean - 50) / std::sqrt(20 + (lMean - 50) * (lMean - 50));
    const double sc = 1 + 0.045 * cMeanP, sh = 1 + 0.015 * cMeanP * t;
    const double rt = -std::sin(Radians(2 * theta)) * rc;
    const double x = dl / sl, y = dc / sc, z = dH / sh;
    // The last term can be negative, but rt stays above -2, so the sum under the root does not
    // fall below zero.
    return std::sqrt(x * x + y * y + z * z + rt * y * z);
}

// The result is indexed by kind; zero or negative kinds give an empty list. The choice is greedy:
// a colour once given is not revised.
std::vector<PieceColour> KindColours(int kinds, const std::vector<KindContact>& contacts) {
    const size_t n = static_cast<size_t>(std::max(kinds, 0));
    std::vector<uint64_t> degree(n, 0);
    std::vector<std::vector<int>> touching(n);
    for (const KindContact& c : contacts) {
        // Keeps the indexing below in bounds. A pair listed twice adds its sides twice to the
        // degrees, while the repeated neighbour leaves the minimum distance unchanged.
        if (c.a == c.b || c.a < 0 || c.b < 0 || c.a >= kinds || c.b >= kinds || c.sides == 0) continue;
        degree[static_cast<size_t>(c.a)] += c.sides;
        degree[static_cast<size_t>(c.b)] += c.sides;
        touching[static_cast<size_t>(c.a)].push_back(c.b);
        touching[static_cast<size_t>(c.b)].push_back(c.a);
    }
    std::vector<int> order(n);
    for (size_t i = 0; i < n; ++i) order[i] = static_cast<int>(i);
    // Stable, so kinds with equal totals stay in number order and the same contacts give the same
    // colours.
    std::stable_sort(order.begin(), order.end(),
                     [&](int x, int y) { return degree[static_cast<size_t>(x)] > degree[static_cast<size_t>(y)]; });
    constexpr int Unset = -1;
    std::vector<int> chosen(n, Unset);
    std::vector<int> users(KindPalette.size(), 0);
    for (const int kind : order) {
        // The score of a colour: first whether no kind has it yet, then its least
        // difference from the colours of the kind's neighbours; the earlier colour of
        // the table among equals.
        size_t best = 0;
        // Lies below any real score, so colour 0 is always accepted first.
        std::array<double, 2> bestScore = {-1, -1};
        for (size_t colour = 0; colour < KindPalette.size(); ++colour) {
            double nearest = std::numeric_limits<double>::max();
            for (const int other : touching[static_cast<size_t>(kind)]) {
                const int theirs = chosen[static_cast<size_t>(other)];
                // Neighbours not yet coloured are passed over; they will measure themselves
                // against this kind when their turn comes. With none coloured, nearest stays at
                // the maximum for every colour and the first unused one wins.
                if (theirs != Unset)
                    nearest = std::min(nearest, ColourDifference(KindPalette[colour], KindPalette[static_cast<size_t>(theirs)]));
            }
            // Arrays compare element by element, so an unused colour at distance 5 beats a used
            // one at 60. Once all 64 are in use, distance alone decides.
            const std::array<double, 2> score = {users[colour] == 0 ? 1.0 : 0.0, nearest};
            if (score > bestScore) best = colour, bestScore = score;
        }
        chosen[static_cast<size_t>(kind)] = static_cast<int>(best);
        ++users[best];
    }
    std::vector<PieceColour> colours;
    for (const int c : chosen) colours.push_back(KindPalette[static_cast<size_t>(c)]);
    return colours;
}
