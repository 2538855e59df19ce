// The weather around the player: the server's weather kind starts rain or snow on the player's
// effects component and replaces whatever fell before; placing the player anew ends it. Main
// thread only.
#pragma once

#include <cstdint>
#include <memory>

class IQMEffect;

// Kinds 0, 1 and 3 rain, 2 snow, -1 (and other negative kinds) only end the current weather;
// 4 and above, or the current kind again, change nothing. The current kind is 0 at start, so a
// first kind 0 before any ClearWeather is ignored.
void SetWeather(int32_t kind);
// Stops and forgets the current weather; the kind becomes -1.
void ClearWeather();
int32_t GetCurrentWeather();
// The weather effect now falling; null for none.
std::shared_ptr<IQMEffect> GetWeatherEffect();
// Back to the program's start: kind 0 and no effect (which is not stopped).
void ResetWeather();
