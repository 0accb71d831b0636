// RIFF WAVE reading: the wave's format record and its samples, read through a
// table of chunk primitives. The Windows build reads with the multimedia file
// functions (wave_riff_mmio.cpp); the portable stdio reader (wave_riff_file.cpp)
// follows the same chunk rules, so both give the same results and codes.
#ifndef MATCH_WAVE_RIFF_H
#define MATCH_WAVE_RIFF_H

#include <cstddef>
#include <cstdint>

// The format record as the sound buffers take it: 18 bytes, then
// extraSize bytes of format-specific data.
#pragma pack(push, 1)
struct WaveFormat {
    uint16_t formatTag;  // 1 PCM
    uint16_t channels;
    uint32_t samplesPerSec;
    uint32_t avgBytesPerSec;
    uint16_t blockAlign;
    uint16_t bitsPerSample;
    uint16_t extraSize;
};
#pragma pack(pop)
static_assert(sizeof(WaveFormat) == 18, "format record is 18 bytes");
static_assert(offsetof(WaveFormat, extraSize) == 16, "extra size after the 16 PCM bytes");

enum : uint16_t { WAVE_FORMAT_TAG_PCM = 1 };

// A chunk as the descent reports it: id, size of its data, form type (RIFF
// and LIST chunks), file offset of its data, flags.
struct RiffChunk {
    uint32_t id;
    uint32_t size;
    uint32_t form;
    uint32_t dataOffset;
    uint32_t flags;
};
static_assert(sizeof(RiffChunk) == 20, "chunk record is 20 bytes");

constexpr uint32_t RiffFourCC(char a, char b, char c, char d)
{
    return uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16 |
           uint32_t(uint8_t(d)) << 24;
}

enum : uint32_t {
    RIFF_FIND_CHUNK = 0x10,  // descend to the next chunk with this id
    RIFF_FIND_RIFF = 0x20,   // ... to the next RIFF chunk of this form
};

// Results of the reader; the multimedia errors keep their own numbers.
enum : uint32_t {
    RIFF_OK = 0,
    RIFF_ERR_CANNOT_READ = 261,
    RIFF_ERR_CANNOT_SEEK = 263,
    RIFF_ERR_CHUNK_NOT_FOUND = 265,
    RIFF_ERR_OUT_OF_MEMORY = 0xE000,
    RIFF_ERR_CANNOT_OPEN = 0xE100,
    RIFF_ERR_NOT_WAVE = 0xE101,
    RIFF_ERR_CANNOT_READ_FORMAT = 0xE102,
    RIFF_ERR_DATA_ENDED = 0xE103,
};

// The handle's read buffer: bytes from next up to endRead are ready.
struct RiffBuffer {
    uint8_t* next;
    uint8_t* endRead;
};

enum { RIFF_SEEK_SET = 0, RIFF_SEEK_END = 2 };

// Chunk primitives over one open file. Errors are the numbers above.
struct RiffIo {
    void* (*open)(const char* fileName);  // null when it cannot be opened
    void (*close)(void* file);
    uint32_t (*descend)(void* file, RiffChunk* chunk, const RiffChunk* parent, uint32_t flags);
    uint32_t (*ascend)(void* file, RiffChunk* chunk);
    int32_t (*seek)(void* file, int32_t offset, int origin);  // new position or -1
    int32_t (*read)(void* file, void* to, int32_t bytes);      // bytes read or -1
    uint32_t (*getBuffer)(void* file, RiffBuffer* buffer);
    uint32_t (*advance)(void* file, RiffBuffer* buffer);       // refill when next == endRead
    uint32_t (*setBuffer)(void* file, const RiffBuffer* buffer);
    void* (*alloc)(uint32_t bytes);  // zeroed block for format and samples, or null
    void (*release)(void* block);
};

// The portable reader over the C library's files (game paths).
extern const RiffIo FileRiffIo;
// The multimedia file functions with global memory blocks (Windows build only).
extern const RiffIo MmioRiffIo;

// Opens fileName, descends into its RIFF "WAVE" chunk and reads the "fmt "
// chunk into a new format record (io.alloc). On an error nothing stays open
// or allocated and the outputs are null.
uint32_t RiffWaveOpen(const RiffIo& io, const char* fileName, void** file, WaveFormat** format,
                      RiffChunk* riff);
// Finds the "data" chunk of the RIFF chunk.
uint32_t RiffWaveFindData(const RiffIo& io, void* file, RiffChunk* data, const RiffChunk* riff);
// Copies min(wanted, bytes left in data) bytes into to; data->size shrinks by
// what was taken. RIFF_ERR_DATA_ENDED when the file ends first.
uint32_t RiffWaveRead(const RiffIo& io, void* file, uint32_t wanted, uint8_t* to, RiffChunk* data,
                      uint32_t* bytesRead);
// The whole wave: format record and samples (io.alloc, owned by the caller and
// freed with io.release), length the bytes read. A data chunk claiming more
// bytes than the file holds is RIFF_ERR_DATA_ENDED before anything is
// allocated for it. An empty data chunk gives no samples and length 0.
uint32_t RiffWaveLoad(const RiffIo& io, const char* fileName, uint32_t* length,
                      WaveFormat** format, uint8_t** samples);

#endif
