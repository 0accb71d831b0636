// The debug log ("zintrix.log", rewritten each run) and the network log
// ("NetZX.log", grows across runs, every line copied to the debug log).
// Outside text goes in as a "%s" argument, never as the format.
#ifndef ENGINE_LOG_H
#define ENGINE_LOG_H

#include <cstdint>
#include <cstdio>

// Groups of detailed lines switched on by the user; 0 at start.
extern uint32_t DebugLevel;

// Opens with mode "wt" (a log already open is closed first). Null on failure;
// logging then writes nothing.
FILE* OpenDebugLog(const char* fileName);
void CloseDebugLog();
// Always written, then flushed.
void LogMessage(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Written with the prefix "Level %x Message:  " when mask & DebugLevel != 0.
void LogLevelMessage(uint32_t mask, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
void SetDebugLevel(uint32_t mask);
uint32_t GetDebugLevel();

// Opens with mode "at", then logs the opening line.
FILE* OpenNetLog(const char* fileName);
// Logs the closing line, then closes.
void CloseNetLog();
// Into the network log, then the debug log; flushes the network log only.
void NetLogMessage(const char* format, ...) __attribute__((format(printf, 1, 2)));

#endif
