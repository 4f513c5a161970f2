// Short runs of bytes a word at a time: a line's text, a catalogue text, a
// key. Each word is read and written through memcpy, so no alignment is
// assumed, and no byte past a run's end is touched.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// The word of type Word at `at`, and the same written back.
template <class Word>
inline Word loadWord(const void *at) {
    Word w;
    memcpy(&w, at, sizeof w);
    return w;
}
template <class Word>
inline void storeWord(void *at, Word w) {
    memcpy(at, &w, sizeof w);
}

// The high bit of each byte of `w` below `limit` (1 to 128) marked: a word
// with no such byte has no mark, and the lowest mark is the first such byte
// where bytes are kept lowest first (the marks above it may be wrong).
constexpr uint64_t bytesBelow(uint64_t w, unsigned limit) {
    constexpr uint64_t Ones = 0x0101010101010101ull, Highs = 0x8080808080808080ull;
    return (w - limit * Ones) & ~w & Highs;
}

// Moves the `n` bytes at `from` to `to`, which may overlap them, as memmove
// does; a run of 32 bytes or fewer goes as a few words that overlap where
// `n` is no multiple of their size, every one read before any is written,
// with no call.
inline void moveBytes(void *to, const void *from, size_t n) {
    if (n > 32) {
        memmove(to, from, n);
        return;
    }
    const char *f = static_cast<const char *>(from);
    char *t = static_cast<char *>(to);
    if (n >= 16) {
        const uint64_t a = loadWord<uint64_t>(f), b = loadWord<uint64_t>(f + 8), c = loadWord<uint64_t>(f + n - 16),
                       d = loadWord<uint64_t>(f + n - 8);
        storeWord(t, a), storeWord(t + 8, b), storeWord(t + n - 16, c), storeWord(t + n - 8, d);
    } else if (n >= 8) {
        const uint64_t a = loadWord<uint64_t>(f), b = loadWord<uint64_t>(f + n - 8);
        storeWord(t, a), storeWord(t + n - 8, b);
    } else if (n >= 4) {
        const uint32_t a = loadWord<uint32_t>(f), b = loadWord<uint32_t>(f + n - 4);
        storeWord(t, a), storeWord(t + n - 4, b);
    } else if (n > 0) {
        // One to three bytes: the first, the middle and the last one, all read first.
        const char a = f[0], b = f[n / 2], c = f[n - 1];
        t[0] = a, t[n / 2] = b, t[n - 1] = c;
    }
}

// Whether the `n` bytes at `a` and `b` are alike, as memcmp tells; a run of
// 32 bytes or fewer is compared as the same few words moveBytes moves.
inline bool sameBytes(const void *a, const void *b, size_t n) {
    if (n > 32) return memcmp(a, b, n) == 0;
    const char *x = static_cast<const char *>(a), *y = static_cast<const char *>(b);
    auto differ = [x, y](size_t at, auto word) {
        using Word = decltype(word);
        return loadWord<Word>(x + at) != loadWord<Word>(y + at);
    };
    if (n >= 16) return !(differ(0, uint64_t{}) || differ(8, uint64_t{}) || differ(n - 16, uint64_t{}) || differ(n - 8, uint64_t{}));
    if (n >= 8) return !(differ(0, uint64_t{}) || differ(n - 8, uint64_t{}));
    if (n >= 4) return !(differ(0, uint32_t{}) || differ(n - 4, uint32_t{}));
    for (size_t i = 0; i < n; ++i)
        if (x[i] != y[i]) return false;
    return true;
}
