/*
 * Builds a whole uncompressed AVI in memory, with one video stream. Open leaves a zero size field
 * and Close fills it in once the contents are written, so nested chunks must be closed innermost
 * first. WriteAvi lays down the headers, then the frames, noting where each begins, and last the
 * index made from those positions.
 */
#include "tools/writers/avi_writer.h"

#include "tools/writers/bmp_writer.h"

static void PutTag(Bytes* out, const char* tag)
{
    out->insert(out->end(), tag, tag + 4);
}

// Starts a chunk (or a list when list is set) and returns where its size goes.
static size_t Open(Bytes* out, const char* tag, const char* list = nullptr)
{
    PutTag(out, tag);
    size_t at = out->size();
    PutLe32(out, 0);
    if (list) PutTag(out, list);
    return at;
}

static void Close(Bytes* out, size_t at)
{
    // The size leaves out the tag, the size field and the padding byte that keeps the next chunk
    // at an even offset: with at = 4 and three bytes of contents, 11 - 4 - 4 gives 3, then one
    // zero brings the buffer to 12.
    SetLe32(out, at, uint32_t(out->size() - at - 4));
    if (out->size() & 1) out->push_back(0);
}

// Needs at least one frame and a nonzero fps; the first picture's size is declared for all.
Bytes WriteAvi(const std::vector<Picture>& frames, uint32_t fps, uint16_t bits)
{
    const Picture& first = frames.front();
    const uint32_t w = uint32_t(first.width), h = uint32_t(first.height);
    const uint32_t frameBytes = BmpRowBytes(first.width, bits) * h;
    // The info header plus, at 8 bits, 256 four-byte colours: 1064 bytes.
    const size_t headerBytes = 40 + (bits == 8 ? 4 * 256 : 0);
    const uint32_t count = uint32_t(frames.size());

    Bytes out;
    size_t riff = Open(&out, "RIFF", "AVI ");
    size_t hdrl = Open(&out, "LIST", "hdrl");
    size_t avih = Open(&out, "avih");
    PutLe32(&out, 1000000 / fps);        // microseconds per frame
    PutLe32(&out, frameBytes * fps);     // bytes per second
    PutLe32(&out, 0);
    PutLe32(&out, 0x10);                 // AVIF_HASINDEX
    PutLe32(&out, count);
    PutLe32(&out, 0);
    PutLe32(&out, 1);                    // streams
    PutLe32(&out, frameBytes + 8);
    PutLe32(&out, w);
    PutLe32(&out, h);
    for (int i = 0; i < 4; ++i) PutLe32(&out, 0);
    Close(&out, avih);

    size_t strl = Open(&out, "LIST", "strl");
    size_t strh = Open(&out, "strh");
    PutTag(&out, "vids");
    PutLe32(&out, 0);  // no handler: uncompressed frames
    PutLe32(&out, 0);   // flags
    PutLe16(&out, 0);   // priority
    PutLe16(&out, 0);   // language
    PutLe32(&out, 0);   // initial frames
    PutLe32(&out, 1);   // scale
    PutLe32(&out, fps); // rate
    PutLe32(&out, 0);   // start
    PutLe32(&out, count);
    PutLe32(&out, frameBytes);
    PutLe32(&out, 0xFFFFFFFFu);  // quality
    PutLe32(&out, 0);            // sample size
    PutLe16(&out, 0);
    PutLe16(&out, 0);
    PutLe16(&out, w);
    PutLe16(&out, h);
    Close(&out, strh);
    size_t strf = Open(&out, "strf");
    BmpOptions o;
    o.fileHeader = false;
    o.bits = bits;
    Bytes header = WriteBmp(first, o);
    out.insert(out.end(), header.begin(), header.begin() + headerBytes);
    Close(&out, strf);
    Close(&out, strl);
    Close(&out, hdrl);

    size_t movi = Open(&out, "LIST", "movi");
    // Index offsets count from the movi tag, just past the size field, so the first frame's is 4.
    const size_t moviTag = movi + 4;
    std::vector<uint32_t> offsets;
    for (const Picture& f : frames) {
        offsets.push_back(uint32_t(out.size() - moviTag));
        size_t chunk = Open(&out, "00db");
        Bytes bmp = WriteBmp(f, o);
        // Pixels only: the header and palette are stored once, in strf.
        out.insert(out.end(), bmp.begin() + headerBytes, bmp.end());
        Close(&out, chunk);
    }
    Close(&out, movi);

    size_t idx1 = Open(&out, "idx1");
    for (uint32_t off : offsets) {
        PutTag(&out, "00db");
        PutLe32(&out, 0x10);  // AVIIF_KEYFRAME
        PutLe32(&out, off);
        PutLe32(&out, frameBytes);
    }
    Close(&out, idx1);
    Close(&out, riff);
    return out;
}
