// A turn of the player on the spot: it takes no time and leaves the frame time to the step after it.
#pragma once

#include "world/movement/QMMove.h"

class QMMovePlayerDirection final : public QMMove
{
public:
    QMMovePlayerDirection() { m_isPlayerMove = 1; }
    bool Update(float& dt) override;
    float GetDuration() const { return 0.0f; }
};
