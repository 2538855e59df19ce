// The layout parser of the script-drawn gumps: flat lists of the numbers and texts the gump's
// Lua window needs, with the positions where each page starts.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The eight page index lists, in this order.
enum GGCorePageList : size_t
{
    kPageDescription,
    kPageText,
    kPageButton,
    kPageTile,
    kPageGumpArt,
    kPageToken,
    kPageHue,
    kPageTooltip,
    kPageListCount
};

struct GGCoreLayout
{
    std::vector<std::string> descriptionIds;
    std::vector<std::u16string> localizedTexts;
    std::vector<int32_t> buttonIds;
    std::vector<int32_t> tileArtIds;
    std::vector<int32_t> gumpArtIds;
    std::vector<int32_t> textHues;
    std::vector<int32_t> tooltipIds;
    std::array<std::vector<int32_t>, kPageListCount> pageIndexes;
};

// The localized text of a string id in the current language with its "~n~" tokens replaced by
// the arguments.
using GumpTextLocalizer =
    std::function<std::u16string(uint32_t textId, const std::vector<std::u16string>& arguments)>;

// A command is cut to this many characters.
constexpr size_t kMaxLayoutCommand = 1023;
// An "@" argument is cut to this many characters.
constexpr size_t kMaxTokenArgument = 255;

// Always succeeds; the localizer defaults to the language settings.
bool ParseGGCoreLayout(const std::vector<uint8_t>& layout, GGCoreLayout& out);
bool ParseGGCoreLayout(const std::vector<uint8_t>& layout, GGCoreLayout& out,
                       const GumpTextLocalizer& localizer);

// Token n (the tag word is 1) of a command, tokens separated by runs of blanks; empty when absent.
std::string GetLayoutToken(const std::string& command, int n);
// The "@"-separated arguments of an "xmfhtmltok" command, widened byte by byte.
void SplitTokenArguments(std::string_view command, std::vector<std::u16string>& out);
// C's strtol with base 10, held to 32 bits as a 32-bit long would be.
int32_t ReadLayoutNumber(std::string_view token);
