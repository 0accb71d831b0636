// The RIFF WAVE reader: formats, data and every error, through the portable
// reader and (Windows build) the multimedia file functions alike.
#include <gtest/gtest.h>

#include <cstring>

#include "match/wave_riff.h"
#include "tests/match/game_folder.h"
#include "tests/match/wave_bytes.h"
#include "tools/writers/wave_writer.h"

namespace {

// One way of doing the file access under test. The name goes into the failure trace, and io points
// at a reader defined elsewhere that is not owned here.
struct IoCase {
    const char* name;
    const RiffIo* io;
};

// Each test below loops over this list, so a reader added here must meet the same expected errors,
// lengths and bytes as the stdio one.
std::vector<IoCase> Readers()
{
    std::vector<IoCase> readers = {{"stdio", &FileRiffIo}};
#ifdef _WIN32
    readers.push_back({"mmio", &MmioRiffIo});
#endif
    return readers;
}

// One generated file and what loading it must give. On rows with an error the last three fields
// are left at 0 and not compared, because the load test moves on after checking the cleared
// outputs.
struct FileCase {
    const char* name;
    WaveBytes bytes;
    uint32_t error;
    uint16_t formatTag;   // when the error is 0
    uint16_t extraSize;
    uint32_t length;
};

// Builds the table afresh on each call. A row that should load must carry Ramp(length) as its
// data, since the load test compares the samples against that and not against the row's own bytes.
std::vector<FileCase> Files()
{
    const WaveBytes pcm = Chunk("fmt ", FormatBody(1, 1, 11025, 8));
    const WaveBytes samples = Ramp(100);
    // The extra-size field says 4 and exactly four bytes follow, so the chunk is 16 + 2 + 4 = 22
    // bytes long.
    WaveBytes adpcmFormat = FormatBody(2, 1, 22050, 4);
    AddLe(&adpcmFormat, 4, 2);
    adpcmFormat.insert(adpcmFormat.end(), {0xA1, 0xB2, 0xC3, 0xD4});
    // Two bytes short of the 16-byte PCM format, in a chunk whose stated size agrees. The file
    // itself is not cut, and the expected error is the not-wave one.
    WaveBytes shortFormat = FormatBody(1, 1, 11025, 8);
    shortFormat.resize(14);
    WaveBytes pcmWithSize = FormatBody(1, 2, 44100, 16);
    AddLe(&pcmWithSize, 0, 2);  // an 18-byte PCM format: its size field is not read

    // A non-PCM format whose extra bytes run past the end of the file.
    WaveBytes missingExtra = FormatBody(2, 1, 22050, 4);
    // Claims 40 extra bytes where none follow. This gives the not-wave error, while a missing size
    // field gives the cannot-read-format error, so the two rows must stay apart.
    AddLe(&missingExtra, 40, 2);
    WaveBytes noExtra = Riff("WAVE", {Chunk("fmt ", missingExtra)});
    // A non-PCM format that ends the file before its extra-size field.
    WaveBytes noExtraSize = Riff("WAVE", {Chunk("fmt ", FormatBody(2, 1, 22050, 4))});
    // A format chunk whose head is there but whose bytes are not.
    WaveBytes cutFormat = Riff("WAVE", {Chunk("fmt ", FormatBody(1, 1, 8000, 8))});
    // Keeps the 12-byte RIFF head, the 8-byte chunk head and 10 of the 16 format bytes.
    cutFormat.resize(12 + 8 + 10);

    // The third argument overrides the size written in the chunk head: 1000 claimed, 100 present.
    WaveBytes truncated = Riff("WAVE", {pcm, Chunk("data", samples, 1000)});
    // The padding matters to the skip: without stepping over it, the reader would look for the
    // next chunk head one byte too early.
    WaveBytes oddChunk = Chunk("note", Ramp(5));  // padded to 6 bytes

    return {
        {"pcm", Riff("WAVE", {pcm, Chunk("data", samples)}), RIFF_OK, 1, 0, 100},
        {"pcm 18-byte format", Riff("WAVE", {Chunk("fmt ", pcmWithSize), Chunk("data", samples)}), RIFF_OK, 1, 0, 100},
        {"non-pcm with extra bytes", Riff("WAVE", {Chunk("fmt ", adpcmFormat), Chunk("data", samples)}), RIFF_OK, 2, 4, 100},
        {"chunks skipped before data", Riff("WAVE", {oddChunk, pcm, Chunk("LIST", Join(WaveBytes{'I', 'N', 'F', 'O'}, Ramp(9))), Chunk("data", samples)}), RIFF_OK, 1, 0, 100},
        {"large data over many buffer fills", Riff("WAVE", {pcm, Chunk("data", Ramp(20001))}), RIFF_OK, 1, 0, 20001},
        {"empty data", Riff("WAVE", {pcm, Chunk("data", {})}), RIFF_OK, 1, 0, 0},
        {"short format chunk", Riff("WAVE", {Chunk("fmt ", shortFormat), Chunk("data", samples)}), RIFF_ERR_NOT_WAVE, 0, 0, 0},
        {"extra bytes missing", noExtra, RIFF_ERR_NOT_WAVE, 0, 0, 0},
        {"non-pcm without its extra-size field", noExtraSize, RIFF_ERR_CANNOT_READ_FORMAT, 0, 0, 0},
        {"format bytes missing", cutFormat, RIFF_ERR_CANNOT_READ_FORMAT, 0, 0, 0},
        {"not wave", Riff("AVI ", {pcm, Chunk("data", samples)}), RIFF_ERR_NOT_WAVE, 0, 0, 0},
        {"not riff", Chunk("JUNK", Join(WaveBytes{'W', 'A', 'V', 'E'}, Join(pcm, Chunk("data", samples)))), RIFF_ERR_NOT_WAVE, 0, 0, 0},
        {"no format chunk", Riff("WAVE", {Chunk("data", samples)}), RIFF_ERR_CHUNK_NOT_FOUND, 0, 0, 0},
        {"no data chunk", Riff("WAVE", {pcm}), RIFF_ERR_CHUNK_NOT_FOUND, 0, 0, 0},
        {"truncated data", truncated, RIFF_ERR_DATA_ENDED, 0, 0, 0},
        {"absurd data size", Riff("WAVE", {pcm, Chunk("data", samples, 0xFFFFFFF0u)}), RIFF_ERR_DATA_ENDED, 0, 0, 0},
        {"empty file", {}, RIFF_ERR_CHUNK_NOT_FOUND, 0, 0, 0},
    };
}

TEST(WaveRiff, LoadTableOfFiles)
{
    GameFolder folder;
    for (const IoCase& reader : Readers()) {
        for (const FileCase& c : Files()) {
            SCOPED_TRACE(std::string(reader.name) + ": " + c.name);
            folder.Write("sounds/case.wav", c.bytes);
            // The outputs start as junk, so the null and zero checks on a failed load pass only if
            // the loader cleared them itself.
            uint32_t length = 77;
            WaveFormat* format = reinterpret_cast<WaveFormat*>(1);
            uint8_t* samples = reinterpret_cast<uint8_t*>(1);
            uint32_t error = RiffWaveLoad(*reader.io, ".\\sounds\\case.wav", &length, &format, &samples);
            EXPECT_EQ(error, c.error);
            if (c.error != RIFF_OK) {
                EXPECT_EQ(format, nullptr);
                EXPECT_EQ(samples, nullptr);
                EXPECT_EQ(length, 0u);
                // Nothing to release here, as both pointers were just checked to be null.
                continue;
            }
            ASSERT_NE(format, nullptr);
            EXPECT_EQ(format->formatTag, c.formatTag);
            EXPECT_EQ(format->extraSize, c.extraSize);
            EXPECT_EQ(length, c.length);
            if (c.extraSize == 4) {
                // The extra bytes lie directly behind the WaveFormat struct in the same
                // allocation, so releasing format frees them too.
                const uint8_t* extra = reinterpret_cast<const uint8_t*>(format) + sizeof(WaveFormat);
                EXPECT_EQ(extra[0], 0xA1);
                EXPECT_EQ(extra[3], 0xD4);
            }
            // An empty data chunk loads without error but gives no buffer, so the release below is
            // then called with null.
            if (c.length) {
                ASSERT_NE(samples, nullptr);
                EXPECT_EQ(WaveBytes(samples, samples + length), Ramp(c.length));
            } else {
                EXPECT_EQ(samples, nullptr);
            }
            // Both blocks belong to the caller and go back through the release of the reader that
            // made them.
            reader.io->release(samples);
            reader.io->release(format);
        }
    }
}

TEST(WaveRiff, MissingFileCannotBeOpened)
{
    GameFolder folder;
    for (const IoCase& reader : Readers()) {
        SCOPED_TRACE(reader.name);
        uint32_t length = 1;
        WaveFormat* format = nullptr;
        uint8_t* samples = nullptr;
        EXPECT_EQ(RiffWaveLoad(*reader.io, ".\\sounds\\none.wav", &length, &format, &samples),
                  RIFF_ERR_CANNOT_OPEN);
        EXPECT_EQ(format, nullptr);
        EXPECT_EQ(samples, nullptr);
        EXPECT_EQ(length, 0u);
        // A non-null start value shows that a failed open clears the handle, here with a null
        // path.
        void* file = reinterpret_cast<void*>(1);
        RiffChunk riff{};
        EXPECT_EQ(RiffWaveOpen(*reader.io, nullptr, &file, &format, &riff), RIFF_ERR_CANNOT_OPEN);
        EXPECT_EQ(file, nullptr);
    }
}

// Reads in pieces: each read takes at most what is left of the chunk, and the
// chunk's size shrinks by what was taken.
TEST(WaveRiff, ReadsInPiecesWithinTheChunk)
{
    GameFolder folder;
    // More bytes follow the data chunk, so the second read must stop at the chunk's size and not
    // at the end of the file.
    WaveBytes trailer = Chunk("junk", Ramp(50));
    folder.Write("w.wav", Riff("WAVE", {Chunk("fmt ", FormatBody(1, 1, 8000, 8)), Chunk("data", Ramp(100)), trailer}));
    for (const IoCase& reader : Readers()) {
        SCOPED_TRACE(reader.name);
        void* file = nullptr;
        WaveFormat* format = nullptr;
        RiffChunk riff{}, data{};
        ASSERT_EQ(RiffWaveOpen(*reader.io, "w.wav", &file, &format, &riff), RIFF_OK);
        EXPECT_EQ(format->samplesPerSec, 8000u);
        // The calls go in this order: open gives the file, the format and the outer chunk, then
        // find moves to the data inside that chunk, and only then can reads begin.
        ASSERT_EQ(RiffWaveFindData(*reader.io, file, &data, &riff), RIFF_OK);
        EXPECT_EQ(data.size, 100u);
        uint8_t first[30], rest[1000];
        memset(rest, 0xEE, sizeof rest);
        uint32_t got = 0;
        ASSERT_EQ(RiffWaveRead(*reader.io, file, 30, first, &data, &got), RIFF_OK);
        EXPECT_EQ(got, 30u);
        EXPECT_EQ(data.size, 70u);
        // Asks for 1000 with 70 left. Being cut to the chunk's size is a success, not the
        // data-ended error.
        ASSERT_EQ(RiffWaveRead(*reader.io, file, sizeof rest, rest, &data, &got), RIFF_OK);
        EXPECT_EQ(got, 70u);
        EXPECT_EQ(data.size, 0u);
        WaveBytes all = Join(WaveBytes(first, first + 30), WaveBytes(rest, rest + 70));
        EXPECT_EQ(all, Ramp(100));
        EXPECT_EQ(rest[70], 0xEE) << "nothing written past what the chunk held";
        // The format and the open file are separate things to give back; closing follows on the
        // caller's side after a successful open.
        reader.io->release(format);
        reader.io->close(file);
    }
}

// Reading a chunk that claims more than the file holds stops at the file's
// end with the data-ended error, keeping what was read.
TEST(WaveRiff, ReadPastTheFileEndReportsDataEnded)
{
    GameFolder folder;
    folder.Write("cut.wav", Riff("WAVE", {Chunk("fmt ", FormatBody(1, 1, 8000, 8)), Chunk("data", Ramp(100), 1000)}));
    for (const IoCase& reader : Readers()) {
        SCOPED_TRACE(reader.name);
        void* file = nullptr;
        WaveFormat* format = nullptr;
        RiffChunk riff{}, data{};
        ASSERT_EQ(RiffWaveOpen(*reader.io, "cut.wav", &file, &format, &riff), RIFF_OK);
        ASSERT_EQ(RiffWaveFindData(*reader.io, file, &data, &riff), RIFF_OK);
        // Finding the chunk reports the size its head claims, without comparing it to the file;
        // the shortage shows only on reading.
        EXPECT_EQ(data.size, 1000u);
        std::vector<uint8_t> to(1000, 0xEE);
        uint32_t got = 0;
        EXPECT_EQ(RiffWaveRead(*reader.io, file, 1000, to.data(), &data, &got), RIFF_ERR_DATA_ENDED);
        // Unlike the whole-file load, which clears its outputs on this error, a single read
        // reports the 100 bytes it did get.
        EXPECT_EQ(got, 100u);
        EXPECT_EQ(WaveBytes(to.begin(), to.begin() + 100), Ramp(100));
        EXPECT_EQ(to[100], 0xEE);
        reader.io->release(format);
        reader.io->close(file);
    }
}

// The generator's nine game waves read back through the game's reader:
// mono PCM at the game's rate, every sample there.
TEST(WaveRiff, GeneratedGameWavesLoad)
{
    GameFolder folder;
    for (const GameWave& w : MakeGameWaves())
        folder.Write(std::string("sounds/") + w.name, WriteWav(GAME_WAVE_RATE, w.bits, w.samples));
    for (const IoCase& reader : Readers()) {
        // The waves are generated again for the comparison, so the generator must give the same
        // samples on every call.
        for (const GameWave& w : MakeGameWaves()) {
            SCOPED_TRACE(std::string(reader.name) + ": " + w.name);
            uint32_t length = 0;
            WaveFormat* format = nullptr;
            uint8_t* samples = nullptr;
            std::string path = std::string(".\\sounds\\") + w.name;
            ASSERT_EQ(RiffWaveLoad(*reader.io, path.c_str(), &length, &format, &samples), RIFF_OK);
            ASSERT_NE(format, nullptr);
            EXPECT_EQ(format->formatTag, WAVE_FORMAT_TAG_PCM);
            EXPECT_EQ(format->channels, 1);
            EXPECT_EQ(format->samplesPerSec, uint32_t(GAME_WAVE_RATE));
            EXPECT_EQ(format->bitsPerSample, w.bits);
            EXPECT_EQ(format->blockAlign, w.bits / 8);
            // Length counts bytes, not samples: 300 samples of 16 bits would give 600.
            EXPECT_EQ(length, uint32_t(w.samples.size()) * (w.bits / 8u));
            ASSERT_NE(samples, nullptr);
            if (w.bits == 16) {
                size_t at = w.samples.size() / 3;
                // Joins the low byte and the high byte, then the cast restores the sign: 0xFE and
                // 0xFF make 0xFFFE, which is -2. Only this one sample is compared, and only for
                // 16-bit waves.
                EXPECT_EQ(int16_t(samples[2 * at] | samples[2 * at + 1] << 8), w.samples[at]);
            }
            reader.io->release(samples);
            reader.io->release(format);
        }
    }
}

}  // namespace
