// The world's look through the seasons: which terrain type, terrain value and art id a cell shows
// in the current season, and the regions that never change. The season is the world viewer's
// world art mode; the extended art needs the account's seasonal flag. Any thread.
#pragma once

#include <cstdint>

// False while the extended seasonal art is off; else whether the cell lies in one of the regions
// that keep their look.
bool IsSeasonExempt(int32_t x, int32_t y);
// Season 3 turns bare ground outside the exempt regions to snow (63); season 5 moves the listed
// types to their own (type + 2000). Unchanged while the extended seasonal art is off.
uint32_t SeasonalTerrainType(uint32_t type, int32_t x, int32_t y);
// 0 where SeasonalTerrainType changes the type (but for type 8 in season 5), else the value.
uint32_t SeasonalTerrainValue(uint32_t type, uint32_t value, int32_t x, int32_t y);
// The art id a plant or tree shows in the season at the cell.
uint32_t SeasonalArt(uint32_t art, int32_t x, int32_t y);
