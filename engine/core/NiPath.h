// Path helpers of the engine. Engine paths use '\' as separator and may carry a drive ("c:") or a
// network prefix ("\\server\"); results are bounded by kNiMaxPath characters as the engine's
// buffers are. NiFile maps such paths onto the Linux file system.
#pragma once

#include <cstddef>

inline constexpr size_t kNiMaxPath = 260;

class NiPath
{
public:
    // '/' becomes '\'; doubled backslashes collapse except a leading pair. True when it changed.
    static bool Standardize(char* path);
    // Standardises, drops "\.\" and collapses every "folder\.." pair behind the path's prefix.
    static void RemoveDotDots(char* path);
    // The path behind a network prefix, a drive with or without backslash, or a single leading
    // backslash; the path itself otherwise.
    static const char* GetPathWithoutPrefix(const char* path);
    static bool IsRelative(const char* path);
    static bool IsUniqueAbsolute(const char* path);
    // The process's current folder in engine form; false when it does not fit.
    static bool GetCurrentWorkingDirectory(char* buffer, size_t capacity);
    // The program's folder with a trailing separator, standardised; false on failure or when it
    // would fill kNiMaxPath characters.
    static bool GetExecutableDirectory(char* buffer, size_t capacity);
    // base (the working folder when null or empty) + '\' + relative, with dot-dots removed.
    // Returns the length, or 0 with an empty output when it does not fit.
    static size_t MakeAbsolute(char* out, size_t capacity, const char* relative, const char* base);
    // In place, into at most kNiMaxPath characters (and capacity); 0 and an empty text when too long.
    static size_t ConvertToAbsolute(char* path, size_t capacity, const char* base);
    static size_t ConvertToAbsolute(char* path, size_t capacity);
    // ".\" then one "..\" per folder of relativeTo the path does not share, then the rest of the
    // path. 0 when the path is too long or the two do not share their drive or server.
    static size_t ConvertToRelative(char* out, size_t capacity, const char* absolute, const char* relativeTo);
    // Replaces each of " * / : < > ? \ | with the replacement.
    static void ReplaceInvalidFilenameChars(char* name, char replacement);

private:
    static size_t PrefixLength(const char* path);
};
