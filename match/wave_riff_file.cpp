// The RIFF chunk primitives over the C library's files, with the same rules
// as the multimedia file functions: a descent reads the 8-byte chunk head (and
// the form type of RIFF and LIST chunks), a search skips whole chunks padded
// to even sizes and stops at the end of the parent, an ascent seeks past the
// padded chunk.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "match/game_path.h"
#include "match/wave_riff.h"

namespace {

constexpr uint32_t kRiff = RiffFourCC('R', 'I', 'F', 'F');
constexpr uint32_t kList = RiffFourCC('L', 'I', 'S', 'T');
constexpr uint32_t kBufferBytes = 4096;

// Only Advance fills bytes[], so next == end means nothing is read ahead and the FILE's own
// position is the caller's.
struct RiffFile {
    FILE* file;
    uint32_t next;  // read buffer: bytes next..end of bytes[] are ready
    uint32_t end;
    uint8_t bytes[kBufferBytes];
};

// The position seen by the caller: the file's own less what is still buffered.
long Position(RiffFile* f)
{
    // After a refill from offset 100 with 96 of 4096 bytes used, ftell gives 4196 and 4000 are
    // unread, so the caller stands at 196.
    long at = ftell(f->file);
    return at < 0 ? -1 : at - long(f->end - f->next);
}

// Unbuffered steps start where the caller's reading stands.
bool DropBuffer(RiffFile* f)
{
    if (f->next == f->end) return true;
    // Taken before next and end are cleared, because Position subtracts the unread bytes between
    // them.
    long at = Position(f);
    f->next = f->end = 0;
    return at >= 0 && fseek(f->file, at, SEEK_SET) == 0;
}

void* Open(const char* fileName)
{
    FILE* file = OpenGamePath(fileName, "rb");
    if (!file) return nullptr;
    RiffFile* f = static_cast<RiffFile*>(calloc(1, sizeof(RiffFile)));
    if (!f) {
        fclose(file);
        return nullptr;
    }
    f->file = file;
    return f;
}

void Close(void* handle)
{
    RiffFile* f = static_cast<RiffFile*>(handle);
    fclose(f->file);
    free(f);
}

// Buffered bytes are not copied out: DropBuffer seeks back over them and fread takes them again
// from the file. A count below bytes means the end of the file or a read error; -1 is kept for a
// negative count or a failed seek.
int32_t Read(void* handle, void* to, int32_t bytes)
{
    RiffFile* f = static_cast<RiffFile*>(handle);
    if (bytes < 0 || !DropBuffer(f)) return -1;
    return int32_t(fread(to, 1, size_t(bytes), f->file));
}

int32_t Seek(void* handle, int32_t offset, int origin)
{
    RiffFile* f = static_cast<RiffFile*>(handle);
    if (!DropBuffer(f)) return -1;
    if (fseek(f->file, offset, origin == RIFF_SEEK_END ? SEEK_END : SEEK_SET) != 0) return -1;
    long at = ftell(f->file);
    // The result is 32 bits and signed, so a position past 2 GB counts as a failure.
    return at < 0 || at > 0x7FFFFFFF ? -1 : int32_t(at);
}

// Built byte by byte, so neither host byte order nor alignment matters: 24 08 00 00 gives 0x824,
// 2084.
uint32_t ReadLe32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint32_t Descend(void* handle, RiffChunk* chunk, const RiffChunk* parent, uint32_t flags)
{
    RiffFile* f = static_cast<RiffFile*>(handle);
    if (!DropBuffer(f)) return RIFF_ERR_CANNOT_SEEK;
    // Summed in 64 bits because offset plus size can pass 32. Without a parent only the end of the
    // file stops the search.
    uint64_t parentEnd = parent ? uint64_t(parent->dataOffset) + parent->size : UINT64_MAX;
    const uint32_t wantId = chunk->id, wantForm = chunk->form;
    for (;;) {
        long at = ftell(f->file);
        // A whole head must fit inside the parent: with parentEnd 44, the last place a head can
        // start is 36.
        if (at < 0 || uint64_t(at) + 8 > parentEnd) return RIFF_ERR_CHUNK_NOT_FOUND;
        uint8_t head[8];
        if (fread(head, 1, 8, f->file) != 8) return RIFF_ERR_CHUNK_NOT_FOUND;
        // dataOffset points just past the 8-byte head, also for RIFF and LIST, so their form type
        // counts as the first 4 bytes of the data.
        RiffChunk found{ReadLe32(head), ReadLe32(head + 4), 0, uint32_t(at) + 8, 0};
        bool hasForm = found.id == kRiff || found.id == kList;
        if (hasForm) {
            uint8_t form[4];
            if (fread(form, 1, 4, f->file) != 4) return RIFF_ERR_CHUNK_NOT_FOUND;
            found.form = ReadLe32(form);
        }
        // RIFF_FIND_CHUNK wins if both flags are given; with neither, the next chunk is taken
        // whatever it is.
        bool match = flags & RIFF_FIND_CHUNK   ? found.id == wantId
                     : flags & RIFF_FIND_RIFF ? found.id == kRiff && found.form == wantForm
                                              : true;
        // The file is left after the head, or after the form type, so a Read gets the data and a
        // further Descend the first inner chunk.
        if (match) {
            *chunk = found;
            return RIFF_OK;
        }
        // Data at 20 with size 7 leads to 28, the odd size being padded by one. Inner chunks of a
        // skipped LIST are passed over with it, never searched.
        uint64_t skipTo = uint64_t(found.dataOffset) + found.size + (found.size & 1);
        if (skipTo > 0x7FFFFFFF || fseek(f->file, long(skipTo), SEEK_SET) != 0)
            return RIFF_ERR_CHUNK_NOT_FOUND;
    }
}

uint32_t Ascend(void* handle, RiffChunk* chunk)
{
    RiffFile* f = static_cast<RiffFile*>(handle);
    // Computed from the chunk record alone, so it does not matter how much of the data was read.
    uint64_t to = uint64_t(chunk->dataOffset) + chunk->size + (chunk->size & 1);
    if (!DropBuffer(f) || to > 0x7FFFFFFF || fseek(f->file, long(to), SEEK_SET) != 0)
        return RIFF_ERR_CANNOT_SEEK;
    return RIFF_OK;
}

uint32_t GetBuffer(void* handle, RiffBuffer* buffer)
{
    RiffFile* f = static_cast<RiffFile*>(handle);
    buffer->next = f->bytes + f->next;
    buffer->endRead = f->bytes + f->end;
    return RIFF_OK;
}

// Replaces the whole buffer and ignores the incoming next, so bytes not yet used would be lost.
uint32_t Advance(void* handle, RiffBuffer* buffer)
{
    RiffFile* f = static_cast<RiffFile*>(handle);
    size_t got = fread(f->bytes, 1, kBufferBytes, f->file);
    // The end of the file is not an error: it returns RIFF_OK with next == endRead, which the
    // caller must test for.
    if (got == 0 && ferror(f->file)) return RIFF_ERR_CANNOT_READ;
    f->next = 0;
    f->end = uint32_t(got);
    return GetBuffer(handle, buffer);
}

// Records how far the caller got; without it, DropBuffer would seek back to the old next and those
// bytes would be read twice.
uint32_t SetBuffer(void* handle, const RiffBuffer* buffer)
{
    RiffFile* f = static_cast<RiffFile*>(handle);
    if (buffer->next < f->bytes || buffer->next > f->bytes + f->end) return RIFF_ERR_CANNOT_READ;
    f->next = uint32_t(buffer->next - f->bytes);
    return RIFF_OK;
}

void* Alloc(uint32_t bytes) { return calloc(1, bytes); }
void Release(void* block) { free(block); }

}  // namespace

// Filled by position: GetBuffer and Advance have the same signature, so swapping them would still
// compile.
const RiffIo FileRiffIo = {Open, Close, Descend, Ascend, Seek, Read,
                           GetBuffer, Advance, SetBuffer, Alloc, Release};
