/*
 * Loads the format and samples of a RIFF WAVE file through the callbacks of a RiffIo. RiffWaveOpen
 * checks the file and reads the format, RiffWaveFindData moves to the samples and RiffWaveRead
 * copies them; RiffWaveLoad runs the three in that order. The riff chunk filled by the first is
 * the parent for the second, and the data chunk then counts the bytes still unread. Format and
 * sample blocks come from io.alloc and pass to the caller on success.
 */
#include "match/wave_riff.h"

#include <cstring>

namespace {

constexpr uint32_t kRiff = RiffFourCC('R', 'I', 'F', 'F');
constexpr uint32_t kWave = RiffFourCC('W', 'A', 'V', 'E');
constexpr uint32_t kFmt = RiffFourCC('f', 'm', 't', ' ');
constexpr uint32_t kData = RiffFourCC('d', 'a', 't', 'a');
constexpr int32_t kPcmFormatBytes = 16;

// Everything the reader may hold when it gives up.
void Abandon(const RiffIo& io, void** file, WaveFormat** format)
{
    if (*format) io.release(*format);
    *format = nullptr;
    if (*file) io.close(*file);
    *file = nullptr;
}

}  // namespace

uint32_t RiffWaveOpen(const RiffIo& io, const char* fileName, void** file, WaveFormat** format,
                      RiffChunk* riff)
{
    *file = nullptr;
    *format = nullptr;
    if (!fileName || !(*file = io.open(fileName))) return RIFF_ERR_CANNOT_OPEN;

    uint32_t error = io.descend(*file, riff, nullptr, 0);
    // The descend above names no chunk to look for, so both the id and the form type are checked
    // here.
    if (error == RIFF_OK && (riff->id != kRiff || riff->form != kWave)) error = RIFF_ERR_NOT_WAVE;
    RiffChunk fmt{};
    if (error == RIFF_OK) {
        fmt.id = kFmt;
        error = io.descend(*file, &fmt, riff, RIFF_FIND_CHUNK);
    }
    if (error == RIFF_OK && fmt.size < uint32_t(kPcmFormatBytes)) error = RIFF_ERR_NOT_WAVE;

    WaveFormat head{};
    if (error == RIFF_OK && io.read(*file, &head, kPcmFormatBytes) != kPcmFormatBytes)
        error = RIFF_ERR_CANNOT_READ_FORMAT;
    uint16_t extra = 0;
    // For PCM no count is read and extraSize becomes 0; other formats store it low byte first, so
    // bytes 22, 0 mean 22.
    if (error == RIFF_OK && head.formatTag != WAVE_FORMAT_TAG_PCM) {
        uint8_t size[2];
        if (io.read(*file, size, 2) != 2)
            error = RIFF_ERR_CANNOT_READ_FORMAT;
        else
            extra = uint16_t(size[0] | size[1] << 8);
    }
    if (error == RIFF_OK) {
        *format = static_cast<WaveFormat*>(io.alloc(uint32_t(sizeof(WaveFormat)) + extra));
        if (!*format) error = RIFF_ERR_OUT_OF_MEMORY;
    }
    // The extra bytes go directly behind the structure in the same block, so one release frees
    // both.
    if (error == RIFF_OK) {
        head.extraSize = extra;
        memcpy(*format, &head, sizeof head);
        if (extra && io.read(*file, reinterpret_cast<uint8_t*>(*format) + sizeof(WaveFormat),
                             extra) != int32_t(extra))
            error = RIFF_ERR_NOT_WAVE;
    }
    if (error == RIFF_OK) error = io.ascend(*file, &fmt);
    if (error != RIFF_OK) Abandon(io, file, format);
    return error;
}

// The search starts at the front of the RIFF content, so it does not depend on where the file
// position stood.
uint32_t RiffWaveFindData(const RiffIo& io, void* file, RiffChunk* data, const RiffChunk* riff)
{
    // The form type occupies the first 4 bytes of the RIFF chunk's data.
    if (io.seek(file, int32_t(riff->dataOffset + 4), RIFF_SEEK_SET) == -1)
        return RIFF_ERR_CANNOT_SEEK;
    data->id = kData;
    return io.descend(file, data, riff, RIFF_FIND_CHUNK);
}

uint32_t RiffWaveRead(const RiffIo& io, void* file, uint32_t wanted, uint8_t* to, RiffChunk* data,
                      uint32_t* bytesRead)
{
    *bytesRead = 0;
    RiffBuffer buffer{};
    uint32_t error = io.getBuffer(file, &buffer);
    if (error != RIFF_OK) return error;
    // data->size holds what is left: with 1000 bytes, reads of 600 give 600, 400, then 0 with
    // RIFF_OK. The share is taken off before copying, and an error does not restore it.
    uint32_t count = wanted < data->size ? wanted : data->size;
    data->size -= count;
    uint32_t done = 0;
    while (done < count) {
        if (buffer.next == buffer.endRead) {
            error = io.advance(file, &buffer);
            if (error != RIFF_OK) break;
            // A buffer still empty after advancing means the file ended inside the chunk.
            if (buffer.next == buffer.endRead) {
                error = RIFF_ERR_DATA_ENDED;
                break;
            }
        }
        uint32_t ready = uint32_t(buffer.endRead - buffer.next);
        uint32_t take = count - done < ready ? count - done : ready;
        memcpy(to + done, buffer.next, take);
        buffer.next += take;
        done += take;
    }
    // The buffer is handed back even after an error, since bytes may have been consumed from it;
    // the earlier error is the one returned.
    uint32_t setError = io.setBuffer(file, &buffer);
    if (error == RIFF_OK) error = setError;
    *bytesRead = done;
    return error;
}

uint32_t RiffWaveLoad(const RiffIo& io, const char* fileName, uint32_t* length,
                      WaveFormat** format, uint8_t** samples)
{
    *length = 0;
    *samples = nullptr;
    void* file = nullptr;
    RiffChunk riff{};
    uint32_t error = RiffWaveOpen(io, fileName, &file, format, &riff);
    if (error != RIFF_OK) return error;

    RiffChunk data{};
    error = RiffWaveFindData(io, file, &data, &riff);
    if (error == RIFF_OK) {
        // The chunk's size comes from the file: it may not ask for more
        // memory than the file has bytes after the chunk's start.
        int32_t fileEnd = io.seek(file, 0, RIFF_SEEK_END);
        // Measuring moved the position to the end, so it returns to the first sample. The offset
        // is compared before the subtraction, which could otherwise wrap: with the end at 1044 and
        // the offset at 44, up to 1000 bytes pass.
        if (fileEnd == -1 || io.seek(file, int32_t(data.dataOffset), RIFF_SEEK_SET) == -1)
            error = RIFF_ERR_CANNOT_SEEK;
        else if (uint32_t(fileEnd) < data.dataOffset || data.size > uint32_t(fileEnd) - data.dataOffset)
            error = RIFF_ERR_DATA_ENDED;
    }
    uint8_t* block = nullptr;
    // An empty data chunk is a success with null samples and length 0.
    if (error == RIFF_OK && data.size) {
        block = static_cast<uint8_t*>(io.alloc(data.size));
        if (!block) error = RIFF_ERR_OUT_OF_MEMORY;
    }
    uint32_t got = 0;
    if (error == RIFF_OK && block) error = RiffWaveRead(io, file, data.size, block, &data, &got);
    if (error != RIFF_OK) {
        if (block) io.release(block);
        Abandon(io, &file, format);
        return error;
    }
    io.close(file);
    *samples = block;
    *length = got;
    return RIFF_OK;
}
