// Playing a turn of the player.
#include "world/movement/QMMovePlayerDirection.h"

#include "world/objects/IQMObject.h"

bool QMMovePlayerDirection::Update(float& /*dt*/)
{
    m_state = kMoveDone;
    if (const std::shared_ptr<IQMObject> object = m_object.lock();
        object != nullptr && object->GetDirection() != m_direction)
    {
        object->SetDirection(m_direction);
    }
    return true;
}
