// A step of the player, predicted before the server confirms it. It never ends before its due
// time on the server clock, so the client does not outrun what the server allows.
#pragma once

#include "world/movement/QMMove.h"

class QMMovePlayer final : public QMMove
{
public:
    QMMovePlayer() { m_isPlayerMove = 1; }
    bool Update(float& dt) override;
    // Seconds, from the speed-mode bits, the speed-up flag, a mount, the halving bit or flight.
    float GetDuration() const;
};

// The speed class a player move plays at: speed-mode bit 0x04 gives 0, bit 0x02 gives 1, else
// the move's own speed.
int32_t GetPlayerSpeedIndex(uint8_t speedMode, int32_t speed);
// The player's step duration in seconds for a speed class under the current flags.
float GetPlayerStepDuration(const IQMObject& player, uint8_t speedMode, int32_t speed);
