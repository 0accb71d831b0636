/*
 * Reads text item by item by moving one index, at, through a buffer that the scan does not own and
 * that must outlive it. TextScanStart comes first; each read then continues where the last one
 * stopped. The number reads work on a local index and store it back only on success, so after a
 * failure another read can try the same text, with only the leading space gone.
 */
#include "match/text_scan.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
int HexValue(char c) {
    if (IsDigit(c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
// Past the end this gives '\0', which is no digit, sign or letter, so the number reads look ahead
// and loop without bounds tests of their own.
char At(const TextScan* scan, uint32_t i) { return i < scan->size ? scan->text[i] : '\0'; }
}  // namespace

void TextScanStart(TextScan* scan, const char* text, uint32_t size) {
    scan->text = text;
    // A null text counts as empty, so TextAtEnd holds at once and the pointer is not read.
    scan->size = text ? size : 0;
    scan->at = 0;
}

bool TextAtEnd(const TextScan* scan) { return scan->at >= scan->size; }

int TextPeek(const TextScan* scan) {
    return TextAtEnd(scan) ? -1 : static_cast<unsigned char>(scan->text[scan->at]);
}

void TextSkipSpace(TextScan* scan) {
    while (!TextAtEnd(scan) && IsSpace(scan->text[scan->at])) scan->at++;
}

void TextSkipLineBlanks(TextScan* scan) {
    while (!TextAtEnd(scan) && (scan->text[scan->at] == ' ' || scan->text[scan->at] == '\t')) scan->at++;
}

bool TextTakeLineEnd(TextScan* scan) {
    if (TextAtEnd(scan) || scan->text[scan->at] != '\n') return false;
    scan->at++;
    return true;
}

bool TextReadWord(TextScan* scan, char* out, size_t capacity) {
    TextSkipSpace(scan);
    if (capacity > 0) out[0] = '\0';
    if (TextAtEnd(scan)) return false;
    size_t n = 0;
    // With capacity 4, "skates" is read as "ska" and then "tes"; a capacity below 2 takes no
    // characters yet still returns true.
    while (!TextAtEnd(scan) && !IsSpace(scan->text[scan->at]) && n + 1 < capacity) {
        out[n++] = scan->text[scan->at++];
    }
    if (capacity > 0) out[n] = '\0';
    return true;
}

bool TextReadLine(TextScan* scan, char* out, size_t capacity) {
    if (capacity > 0) out[0] = '\0';
    if (TextAtEnd(scan) || capacity < 2) return false;
    size_t n = 0;
    // A line of exactly capacity - 1 characters leaves its line end behind, and the next read
    // returns that as an empty line.
    while (!TextAtEnd(scan) && n + 1 < capacity) {
        char c = scan->text[scan->at++];
        out[n++] = c;
        if (c == '\n') break;
    }
    if (n > 0 && out[n - 1] == '\n') n--;
    out[n] = '\0';
    return true;
}

bool TextReadInteger(TextScan* scan, int64_t* out) {
    TextSkipSpace(scan);
    uint32_t i = scan->at;
    bool negative = false;
    if (At(scan, i) == '+' || At(scan, i) == '-') negative = At(scan, i++) == '-';
    if (!IsDigit(At(scan, i))) return false;
    // Wraps modulo 2^64 like the C library's conversion of an overlong
    // number; the callers keep 16 or 32 bits of it.
    uint64_t value = 0;
    while (IsDigit(At(scan, i))) value = value * 10u + static_cast<uint64_t>(At(scan, i++) - '0');
    if (negative) value = 0u - value;
    *out = static_cast<int64_t>(value);
    scan->at = i;
    return true;
}

bool TextReadHex(TextScan* scan, uint32_t* out) {
    TextSkipSpace(scan);
    uint32_t i = scan->at;
    bool negative = false;
    if (At(scan, i) == '+' || At(scan, i) == '-') negative = At(scan, i++) == '-';
    // The prefix is skipped only when a hex digit follows it: "0x1F" gives 31, while "0xg" gives 0
    // and leaves the cursor on the x.
    if (At(scan, i) == '0' && Lower(At(scan, i + 1)) == 'x' && HexValue(At(scan, i + 2)) >= 0) i += 2;
    if (HexValue(At(scan, i)) < 0) return false;
    uint32_t value = 0;
    while (HexValue(At(scan, i)) >= 0) value = (value << 4) | static_cast<uint32_t>(HexValue(At(scan, i++)));
    *out = negative ? 0u - value : value;
    scan->at = i;
    return true;
}

bool TextReadDecimal(TextScan* scan, double* out) {
    TextSkipSpace(scan);
    uint32_t i = scan->at;
    uint32_t start = i;
    if (At(scan, i) == '+' || At(scan, i) == '-') i++;
    uint32_t digits = 0;
    while (IsDigit(At(scan, i))) i++, digits++;
    if (At(scan, i) == '.') {
        i++;
        while (IsDigit(At(scan, i))) i++, digits++;
    }
    if (digits == 0) return false;
    // An exponent counts only with a digit of its own: "2e+3" is taken whole, "2e" gives 2 and
    // leaves the e.
    if (Lower(At(scan, i)) == 'e') {
        uint32_t e = i + 1;
        if (At(scan, e) == '+' || At(scan, e) == '-') e++;
        if (IsDigit(At(scan, e))) {
            while (IsDigit(At(scan, e))) e++;
            i = e;
        }
    }
    // The number is copied out so that the conversion cannot run past it.
    char buffer[64];
    uint32_t length = i - start;
    // Only the first 63 characters are converted, but the cursor moves past the whole number.
    if (length >= sizeof buffer) length = sizeof buffer - 1;
    memcpy(buffer, scan->text + start, length);
    buffer[length] = '\0';
    *out = strtod(buffer, nullptr);
    scan->at = i;
    return true;
}

bool TextReadFixed(TextScan* scan, int32_t* out) {
    double value;
    if (!TextReadDecimal(scan, &value)) return false;
    *out = FixedFromDecimal(value);
    return true;
}

int32_t FixedFromDecimal(double value) {
    // NaN would pass both range tests below, and casting it to int32_t is undefined.
    if (std::isnan(value)) return 0;
    double scaled = value * 65536.0;
    // 1.5 becomes 98304.5 and is cut to 98304; 40000.0 scales past 2^31 and is held at INT32_MAX
    // before the cast.
    scaled = scaled < 0 ? scaled - 0.5 : scaled + 0.5;
    if (scaled >= 2147483647.0) return INT32_MAX;
    if (scaled <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(scaled);  // truncation toward zero
}

// 40000 (0x9C40) comes back as -25536.
int32_t Low16(int64_t value) {
    return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint64_t>(value) & 0xFFFFu));
}

bool SameWord(const char* a, const char* b) {
    for (;; ++a, ++b) {
        if (Lower(*a) != Lower(*b)) return false;
        if (*a == '\0') return true;
    }
}
