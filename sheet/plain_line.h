// The reader's common line, which every read takes inline where it can (see
// readString in sheet/reader.h): a line that stands whole in the buffer,
// every byte of its text 32 or more and within its room, ended by an LF or a
// CR LF. Every other line goes the reader's general path from its start.
// sheet/reader.h includes it once SheetStream is whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__) && !defined(MEP2MEC_WORD_READER)
#include <emmintrin.h>
#endif

#include "base/bytes.h"

namespace sheetline {

constexpr unsigned char CarriageReturn = 13;

// Bytes are looked at a block at a time: the index of a block's first byte
// below 32 (every special byte is one) or Block when there is none.
#if defined(__SSE2__) && !defined(MEP2MEC_WORD_READER)
constexpr size_t Block = 16;
inline size_t firstLow(const unsigned char *p) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
    const __m128i high = _mm_and_si128(v, _mm_set1_epi8(static_cast<char>(0xE0)));
    const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(high, _mm_setzero_si128())));
    return mask == 0 ? Block : static_cast<size_t>(__builtin_ctz(mask));
}
#else
constexpr size_t Block = 8;
inline size_t firstLow(const unsigned char *p) {
    uint64_t w = loadWord<uint64_t>(p);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    w = __builtin_bswap64(w);
#endif
    const uint64_t low = bytesBelow(w, 32);
    return low == 0 ? Block : static_cast<size_t>(__builtin_ctzll(low) >> 3);
}
#endif

// The common line, taken at once: it stands whole in the buffer, every
// byte of its text is 32 or more and fits the room, and an LF or a CR LF
// ends it. Gives its length plus one as readString does, or 0 for any other
// line, which the general path then takes from its start.
inline int plainLine(SheetStream *in, char *text, size_t room) {
    const unsigned char *p = in->data + in->pos;
    const size_t avail = in->len - in->pos;
    for (size_t i = 0; avail - i >= Block; i += Block) {
        const size_t k = firstLow(p + i), at = i + k;
        if (at > room) return 0;
        if (k == Block) continue;
        size_t next;
        if (p[at] == '\n')
            next = at + 1;
        else if (p[at] == CarriageReturn && at + 1 < avail && p[at + 1] == '\n')
            next = at + 2;
        else
            return 0;
        moveBytes(text, p, at);
        text[at] = 0;
        in->pos += next;
        in->cutHeldText = false;
        in->cutAt = nullptr;
        in->lastLine = in->line;
        ++in->line;
        return static_cast<int>(at) + 1;
    }
    return 0;
}

}  // namespace sheetline
