// A step of a mobile other than the player, built from the server's position updates. A mobile
// that falls behind plays its backlog faster.
#pragma once

#include "world/movement/QMMove.h"

class QMMoveMobile final : public QMMove
{
public:
    QMMoveMobile() = default;
    bool Update(float& dt) override;
    // table[speed], halved for a mounted or flying mobile; 0 without object.
    float GetDuration() const;
};
