// The console's colours for a front end that draws them.
#include "base/colours.h"

#include <cmath>
#include <utility>

namespace {

// The 16 colours of the DOS text screen, in attribute order.
constexpr unsigned Palette[16] = {0x000000, 0x0000aa, 0x00aa00, 0x00aaaa, 0xaa0000, 0xaa00aa, 0xaa5500, 0xaaaaaa,
                                  0x555555, 0x5555ff, 0x55ff55, 0x55ffff, 0xff5555, 0xff55ff, 0xffff55, 0xffffff};

// Red, green and blue in that order, 0 to 255 each, kept as doubles so that the lifting can work
// between whole values.
struct Rgb {
    double c[3];
};

Rgb rgbOf(unsigned colour) { return {{double(colour >> 16), double((colour >> 8) & 255), double(colour & 255)}}; }

// The relative luminance of WCAG 2.
double luminance(const Rgb &rgb) {
    double lin[3];
    for (int i = 0; i < 3; ++i) {
        double c = rgb.c[i] / 255;
        lin[i] = c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    }
    return 0.2126 * lin[0] + 0.7152 * lin[1] + 0.0722 * lin[2];
}

// Symmetric in its arguments, since the lighter one is put on top; it runs from 1 for equal
// colours to 21 for black and white, (1 + 0.05) / (0 + 0.05).
double contrast(const Rgb &a, const Rgb &b) {
    double x = luminance(a), y = luminance(b);
    if (x < y) std::swap(x, y);
    return (x + 0.05) / (y + 0.05);
}

void hexOf(const Rgb &rgb, char out[8]) {
    static const char Digits[] = "0123456789abcdef";
    out[0] = '#';
    for (int i = 0; i < 3; ++i) {
        long v = std::lround(rgb.c[i]);
        v = v < 0 ? 0 : v > 255 ? 255 : v;
        out[1 + 2 * i] = Digits[v >> 4];
        out[2 + 2 * i] = Digits[v & 15];
    }
    out[7] = '\0';
}

}  // namespace

AttributeColours attributeColours(int attribute) {
    AttributeColours out{};
    int fg = attribute & 15, bg = (attribute >> 4) & 7;
    const Rgb back = rgbOf(Palette[bg]), own = rgbOf(Palette[fg]);
    hexOf(own, out.foreground);
    hexOf(back, out.background);
    out.blink = (attribute & 128) != 0;
    if (contrast(own, back) >= 4.5) return out;
    out.lifted = true;
    // Only the dark half has a bright twin, eight places on. Blue on black fails here as well: its
    // twin reaches only about 4.1, so the plain blue is lifted below.
    if (fg < 8 && contrast(rgbOf(Palette[fg + 8]), back) >= 4.5) {
        hexOf(rgbOf(Palette[fg + 8]), out.foreground);
        return out;
    }
    // Near a luminance of 0.18 white and black contrast equally with the background, at about 4.6,
    // so the end chosen here can reach 4.5 on either side.
    const double towards = luminance(back) < 0.18 ? 255 : 0;
    // Each step mixes from `own`, not from the last colour, so rounding does not pile up; the
    // bound 1.0001 lets the twentieth step run although the sum of 0.05s is inexact.
    Rgb colour = own;
    // Each step's colour as it is shown, in whole channel values, is what must reach 4.5:1.
    for (double t = 0.05; t <= 1.0001 && contrast(colour, back) < 4.5; t += 0.05)
        for (int i = 0; i < 3; ++i) colour.c[i] = std::round(own.c[i] + (towards - own.c[i]) * t);
    hexOf(colour, out.foreground);
    return out;
}
