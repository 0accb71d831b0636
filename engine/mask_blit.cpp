/*
 * Decodes a run-length mask into screen memory, one code at a time, until the pixel total in its
 * first word is used up. Reader hands out words and byte runs and refuses to pass the end of the
 * data, while the loop moves dest in step with the total. An error return leaves the pixels
 * already copied in place.
 */
#include "engine/mask_blit.h"

#include <cstring>

#include "engine/byte_read.h"

namespace {
struct Reader {
    const uint8_t* at;
    uint32_t left;
    bool Word(int64_t* out) {
        if (left < 4) return false;
        *out = static_cast<int32_t>(ReadLe32(at));
        at += 4;
        left -= 4;
        return true;
    }
    const uint8_t* Bytes(int64_t n) {
        if (n < 0 || static_cast<uint64_t>(n) > left) return nullptr;
        const uint8_t* p = at;
        at += n;
        left -= static_cast<uint32_t>(n);
        return p;
    }
};
}  // namespace

int32_t MaskBlitPitch(uint8_t* dest, const uint8_t* mask, uint32_t length, int32_t pitchAdd) {
    Reader in{mask, mask ? length : 0};
    int64_t remaining = 0;
    if (!in.Word(&remaining)) return MASK_BLIT_SHORT;
    if (remaining < 0 || remaining > MASK_WIDTH * MASK_HEIGHT) return MASK_BLIT_REFUSED;
    int32_t rows = 0;
    while (remaining != 0) {
        int64_t c = 0;
        if (!in.Word(&c)) return MASK_BLIT_SHORT;
        if (c > 0) {
            if (remaining < c) return MASK_BLIT_OPAQUE_OVERRUN;
            const uint8_t* bytes = in.Bytes(c);
            if (!bytes) return MASK_BLIT_SHORT;
            memcpy(dest, bytes, static_cast<size_t>(c));
            dest += c;
            remaining -= c;
        } else if (c < 0) {
            // In 64 bits even the lowest 32-bit value can be negated without overflow.
            dest += -c;
            remaining += c;
            if (remaining < 0) return MASK_BLIT_SKIP_OVERRUN;
        } else {
            int64_t n = 0;
            if (!in.Word(&n)) return MASK_BLIT_SHORT;
            if (n > 0) {
                remaining -= n;
                if (remaining < 0) return MASK_BLIT_KEYED_OVERRUN;
                const uint8_t* bytes = in.Bytes(n);
                if (!bytes) return MASK_BLIT_SHORT;
                for (int64_t i = 0; i < n; ++i) {
                    if (bytes[i]) dest[i] = bytes[i];
                }
                dest += n;
            } else {
                // A code with n = 0 takes nothing off the total, so only this count limits how
                // many rows such codes can step down.
                if (++rows > MASK_HEIGHT) return MASK_BLIT_REFUSED;
                // With a pitch of 640, pitchAdd is 320: from column 300, n = -20 moves 340 bytes,
                // to column 0 of the next row.
                dest += -n + pitchAdd;
                remaining += n;
                if (remaining < 0) return MASK_BLIT_ROW_OVERRUN;
            }
        }
    }
    return MASK_BLIT_DONE;
}
