// The RIFF chunk primitives over the multimedia file functions; format and
// samples live in fixed global memory blocks.
#include <windows.h>
#include <mmsystem.h>

#include <cstddef>

#include "match/wave_riff.h"

// RiffChunk pointers are cast to MMCKINFO below, so size and field places have to agree.
static_assert(sizeof(MMCKINFO) == sizeof(RiffChunk), "chunk records alike");
static_assert(offsetof(MMCKINFO, dwDataOffset) == offsetof(RiffChunk, dataOffset), "chunk offsets");
// Flags and results pass through unconverted, which holds only while both sets of numbers are
// equal.
static_assert(MMIO_FINDCHUNK == RIFF_FIND_CHUNK && MMIO_FINDRIFF == RIFF_FIND_RIFF, "search flags");
static_assert(MMIOERR_CHUNKNOTFOUND == RIFF_ERR_CHUNK_NOT_FOUND &&
                  MMIOERR_CANNOTSEEK == RIFF_ERR_CANNOT_SEEK &&
                  MMIOERR_CANNOTREAD == RIFF_ERR_CANNOT_READ,
              "multimedia error numbers");

namespace {

// One record per open file: mmioAdvance and mmioSetInfo work on the MMIOINFO that mmioGetInfo
// filled, so it has to outlive the single call.
struct MmioFile {
    HMMIO handle;
    MMIOINFO info;  // the read buffer between getBuffer and setBuffer
};

MmioFile* AsFile(void* file) { return static_cast<MmioFile*>(file); }

void* Open(const char* fileName)
{
    // MMIO_ALLOCBUF gives the handle the I/O buffer that GetBuffer and Advance expose. The cast is
    // there because mmioOpenA takes a non-const name.
    HMMIO handle = mmioOpenA(const_cast<char*>(fileName), nullptr, MMIO_ALLOCBUF | MMIO_READ);
    if (!handle) return nullptr;
    MmioFile* f = static_cast<MmioFile*>(HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, sizeof(MmioFile)));
    if (!f) {
        mmioClose(handle, 0);
        return nullptr;
    }
    f->handle = handle;
    return f;
}

void Close(void* file)
{
    // The handle is read out of the record, so it is closed before the record is freed.
    mmioClose(AsFile(file)->handle, 0);
    HeapFree(GetProcessHeap(), 0, file);
}

uint32_t Descend(void* file, RiffChunk* chunk, const RiffChunk* parent, uint32_t flags)
{
    return mmioDescend(AsFile(file)->handle, reinterpret_cast<MMCKINFO*>(chunk),
                       reinterpret_cast<const MMCKINFO*>(parent), flags);
}

uint32_t Ascend(void* file, RiffChunk* chunk)
{
    return mmioAscend(AsFile(file)->handle, reinterpret_cast<MMCKINFO*>(chunk), 0);
}

int32_t Seek(void* file, int32_t offset, int origin)
{
    // Any origin other than RIFF_SEEK_END counts from the start of the file.
    return mmioSeek(AsFile(file)->handle, offset, origin == RIFF_SEEK_END ? SEEK_END : SEEK_SET);
}

int32_t Read(void* file, void* to, int32_t bytes)
{
    return mmioRead(AsFile(file)->handle, static_cast<HPSTR>(to), bytes);
}

uint32_t GetBuffer(void* file, RiffBuffer* buffer)
{
    MmioFile* f = AsFile(file);
    uint32_t error = mmioGetInfo(f->handle, &f->info, 0);
    // The pointers are copied out whatever the result, so they count only when the returned code
    // is RIFF_OK.
    buffer->next = reinterpret_cast<uint8_t*>(f->info.pchNext);
    buffer->endRead = reinterpret_cast<uint8_t*>(f->info.pchEndRead);
    return error;
}

uint32_t Advance(void* file, RiffBuffer* buffer)
{
    MmioFile* f = AsFile(file);
    // Tells mmioAdvance how far the caller has read; the refilled range then comes back through
    // the same info.
    f->info.pchNext = reinterpret_cast<HPSTR>(buffer->next);
    uint32_t error = mmioAdvance(f->handle, &f->info, MMIO_READ);
    buffer->next = reinterpret_cast<uint8_t*>(f->info.pchNext);
    buffer->endRead = reinterpret_cast<uint8_t*>(f->info.pchEndRead);
    return error;
}

// Hands the caller's place back to the handle, so that a following mmioRead or mmioDescend goes on
// from there. It relies on info from an earlier GetBuffer.
uint32_t SetBuffer(void* file, const RiffBuffer* buffer)
{
    MmioFile* f = AsFile(file);
    f->info.pchNext = reinterpret_cast<HPSTR>(buffer->next);
    return mmioSetInfo(f->handle, &f->info, 0);
}

// GPTR means fixed and zeroed: the handle of a fixed block is its address, so it serves as a plain
// pointer and goes straight to GlobalFree.
void* Alloc(uint32_t bytes) { return GlobalAlloc(GPTR, bytes); }
void Release(void* block) { GlobalFree(block); }

}  // namespace

const RiffIo MmioRiffIo = {Open, Close, Descend, Ascend, Seek, Read,
                           GetBuffer, Advance, SetBuffer, Alloc, Release};
