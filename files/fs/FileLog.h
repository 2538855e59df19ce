// Where the file layer reports damaged archives, entries, files and pool files: one line each.
// The application points the sink at its own logs; without a sink, errors go to stderr.
#pragma once

enum class FileLogLevel
{
    Info,
    Error,
};

using FileLogSink = void (*)(FileLogLevel level, const char* line);

// Installs the sink (null restores the default); safe to call from any thread.
void SetFileLogSink(FileLogSink sink);
// Formats one line (cut at 1023 bytes) and hands it to the sink.
void FileLogPrintf(FileLogLevel level, const char* format, ...) __attribute__((format(printf, 2, 3)));
