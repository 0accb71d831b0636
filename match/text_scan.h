// A cursor over a text file held in memory, with the reads the keyword files
// use: words, lines, and decimal, hexadecimal and fractional numbers. Every
// read stops at the end of the text and within the buffer it fills.
#ifndef MATCH_TEXT_SCAN_H
#define MATCH_TEXT_SCAN_H

#include <cstddef>
#include <cstdint>

struct TextScan {
    const char* text;
    uint32_t size;
    uint32_t at;
};

void TextScanStart(TextScan* scan, const char* text, uint32_t size);
bool TextAtEnd(const TextScan* scan);
// Next character without taking it; -1 at the end.
int TextPeek(const TextScan* scan);

// Skips blanks and line ends.
void TextSkipSpace(TextScan* scan);
// Skips blanks (spaces and tabs) but stops at a line end.
void TextSkipLineBlanks(TextScan* scan);
// Takes one line end when it is next; true when it did.
bool TextTakeLineEnd(TextScan* scan);

// Skips space, then copies up to capacity - 1 non-space characters; the rest
// of a longer word is left for the next read. False at the end of the text.
bool TextReadWord(TextScan* scan, char* out, size_t capacity);
// Copies up to capacity - 1 characters, stopping after a line end, then
// removes one trailing line end. False when nothing was left to read.
bool TextReadLine(TextScan* scan, char* out, size_t capacity);

// Numbers skip leading space. On a malformed number nothing is taken and the
// result is false.
bool TextReadInteger(TextScan* scan, int64_t* out);  // optional sign, digits
bool TextReadHex(TextScan* scan, uint32_t* out);     // optional 0x, low 32 bits kept
bool TextReadDecimal(TextScan* scan, double* out);   // fixed or exponent form
// A decimal number in 16.16.
bool TextReadFixed(TextScan* scan, int32_t* out);

// value x 65536 rounded half away from zero and held within 32 bits.
int32_t FixedFromDecimal(double value);
// The low 16 bits, sign-extended.
int32_t Low16(int64_t value);

// Comparison without regard to case (ASCII letters).
bool SameWord(const char* a, const char* b);

#endif
