// The layout parser of the generic gumps: the commands in braces, read one by one into items,
// flags, pages and groups of one gump, with the script table that summarises them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qm_gumps
{
class GenericGump;

// A command's bytes are cut to this many; the rest of an over-long command is dropped.
constexpr size_t kMaxGumpCommand = 1023;
// The tile token of "tilepic" is cut to this many characters.
constexpr size_t kMaxTilePicToken = 63;

// Numbers as a scan of "%d %d ..." reads them: each skips blanks and reads a signed decimal; the
// first that is missing ends the scan and it and the rest read 0.
std::vector<int32_t> ScanGumpNumbers(const std::string& text, size_t count);

// The argument text of each command, in layout order, as the parser cuts it: the lower-cased
// command word and what follows its first blank (a leftover after the last "}" is not a command).
struct GumpCommand
{
    std::string word;
    std::string arguments;
};
std::vector<GumpCommand> SplitGumpCommands(const std::vector<uint8_t>& layout);

// Builds the gump's window and items from its layout (the parse behind GenericGump::ParseLayout).
void ParseGenericGumpLayout(GenericGump& gump);
} // namespace qm_gumps
