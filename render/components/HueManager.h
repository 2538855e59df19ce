// The hue tables: one 256-entry colour ramp and one representative colour per hue, read at
// start-up from "data\definitions\hues\huenames.csv" and one 256 x 2 bitmap per listed hue, from
// the package archives only. Colours pack 0xAABBGGRR. Load and Clear run on the main thread and
// never overlap a reader; between them the tables are only read.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace HueManager
{
struct HueTable
{
    std::array<uint32_t, 256> colours{};
    uint32_t representativeColour = 0xFFFFFFFFu;
    std::string name;
};

constexpr const char* kHueListPath = "data\\definitions\\hues\\huenames.csv";
// Formatted with the hue number (at least four digits).
constexpr const char* kHueImagePattern = "data\\definitions\\hues\\hue%04d.bmp";
// Longest name kept and longest line read.
constexpr uint32_t kMaxNameLength = 19;
constexpr uint32_t kMaxLineLength = 2046;

// True when every listed image loaded; a number listed twice keeps its last image.
bool Load(bool readNames);
// The table key of a hue id (id 0 gives key 0: callers treat hue 0 as no hue and do not ask).
uint32_t HueToTableKey(uint32_t hueId);
// Borrowed until Clear; null when the hue has no table.
const HueTable* GetHueTable(uint32_t hueId);
// The representative colour's channels; hue 0 gives 255 for each without a look-up, a hue
// without a table leaves the outputs as they were.
void GetHueColor(uint32_t hueId, uint8_t& red, uint8_t& green, uint8_t& blue, uint8_t& alpha);
// Of hues 1 to 1000 with a table and a non-zero representative colour, the nearest by squared
// distance (lowest id on ties); 0 when none.
uint32_t FindNearestHue(uint8_t red, uint8_t green, uint8_t blue);
void Clear();
// The number of tables held.
size_t GetTableCount();

// Reads one hue bitmap into a table; false (and the table unchanged) unless 32 bits per pixel,
// 256 wide, 2 high (bottom-up) and long enough for both rows.
bool ReadHueImage(const uint8_t* data, size_t size, HueTable& table);
} // namespace HueManager

// Where hue `hue`'s ramp starts in the hue texture "Build\Hues\Hues.dds" (1024 x 1024, ramp
// entry i of hue h at column 256 x (h div 1024) + i, row h mod 1024): u = (h div 1024) x 0.25,
// v = (h mod 1024) / 1024. The value is used as given, flag bits included.
void GetHueTextureCoordinates(uint32_t hue, float& u, float& v);
