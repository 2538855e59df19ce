// The user's chat list files: the bad-word list ("badwords.lst") and the two ignore lists
// ("ignore.lst", "channel_ignore.lst"), kept as UTF-16LE text without a byte-order mark, one
// entry per line ended by a line feed.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

using ChatIgnoreMap = std::map<uint64_t, std::u16string>;

// Lines of at most this many characters are read; longer lines come in pieces.
constexpr size_t kChatListLineChars = 127;

// The lines of UTF-16LE bytes as the reader sees them (a trailing odd byte is dropped).
std::vector<std::u16string> SplitChatListLines(const std::string& bytes);

// Trimmed, non-empty lines.
std::vector<std::u16string> ParseBadWordLines(const std::string& bytes);
// "<id>, <name>" lines; a line whose id is not an unsigned decimal number, or whose name is
// empty, is skipped; a later line with the same id replaces the name.
ChatIgnoreMap ParseIgnoreLines(const std::string& bytes);

std::string FormatBadWordLines(const std::vector<std::u16string>& words);
std::string FormatIgnoreLines(const ChatIgnoreMap& entries);

// Whole-file reads and writes; false when the file cannot be opened or written.
bool ReadChatListFile(const std::filesystem::path& path, std::string& bytes);
bool WriteChatListFile(const std::filesystem::path& path, const std::string& bytes);
