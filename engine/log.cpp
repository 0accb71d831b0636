/*
 * Writes printf-style text to two files, each of which may be open or not. The streams live in
 * DebugLog and NetLog, and WriteTo skips a null one, so callers need not check whether a log is
 * open. Network text goes to both files, the other messages to the debug log alone.
 */
#include "engine/log.h"

#include <cstdarg>

uint32_t DebugLevel = 0;

namespace {
FILE* DebugLog = nullptr;
FILE* NetLog = nullptr;

void WriteTo(FILE* stream, const char* format, va_list args) {
    if (stream) vfprintf(stream, format, args);
}
}  // namespace

FILE* OpenDebugLog(const char* fileName) {
    CloseDebugLog();
    DebugLog = fileName ? fopen(fileName, "wt") : nullptr;
    return DebugLog;
}

void CloseDebugLog() {
    if (DebugLog) fclose(DebugLog);
    DebugLog = nullptr;
}

void LogMessage(const char* format, ...) {
    if (!DebugLog) return;
    va_list args;
    va_start(args, format);
    WriteTo(DebugLog, format, args);
    va_end(args);
    fflush(DebugLog);
}

void LogLevelMessage(uint32_t mask, const char* format, ...) {
    // One shared bit is enough: with DebugLevel 2, mask 6 is written and mask 4 is not.
    if ((mask & DebugLevel) == 0 || !DebugLog) return;
    fprintf(DebugLog, "Level %x Message:  ", static_cast<unsigned>(mask));
    va_list args;
    va_start(args, format);
    WriteTo(DebugLog, format, args);
    va_end(args);
    fflush(DebugLog);
}

void SetDebugLevel(uint32_t mask) { DebugLevel = mask; }

uint32_t GetDebugLevel() { return DebugLevel; }

FILE* OpenNetLog(const char* fileName) {
    if (NetLog) fclose(NetLog);
    NetLog = fileName ? fopen(fileName, "at") : nullptr;
    // Even when the open failed, this line still reaches an open debug log.
    NetLogMessage("Opening Network Log File\n\n");
    return NetLog;
}

void CloseNetLog() {
    NetLogMessage("Closing Network Log File\n");
    if (NetLog) fclose(NetLog);
    NetLog = nullptr;
}

void NetLogMessage(const char* format, ...) {
    va_list args;
    va_start(args, format);
    WriteTo(NetLog, format, args);
    // vfprintf leaves args used up, so the list is ended here and started again for the second
    // file.
    va_end(args);
    // The debug log copy waits for the debug log's next flush.
    va_start(args, format);
    WriteTo(DebugLog, format, args);
    va_end(args);
    if (NetLog) fflush(NetLog);
}
