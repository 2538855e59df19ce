// 0xF6: the server moves a multi one step, with the cells of everything on board.
#include "net/core/NetMessage.h"
#include "world/movement/MultiMover.h"
#include "world/movement/ObjectMessages.h"
#include "world/movement/QMMovementManager.h"
#include "world/objects/ObjectTypes.h"

namespace
{
constexpr uint32_t kMultiMoveEntryBytes = 10;
} // namespace

void QMMovementManager::Receive_MULTI_MOVE(QMNetMessageReceivePtr message)
{
    MultiMoverRegistry* const movers = GetMultiMoverRegistry();
    if (movers == nullptr || message == nullptr)
    {
        return;
    }
    const uint32_t serial = ReadMessageU32(*message);
    const uint8_t speed = ReadMessageU8(*message);
    ReadMessageU8(*message); // not used
    ReadMessageU8(*message); // not used
    const uint16_t x = ReadMessageU16(*message);
    const uint16_t y = ReadMessageU16(*message);
    const int16_t z = static_cast<int16_t>(ReadMessageU16(*message));
    const uint16_t count = ReadMessageU16(*message);

    // Only the whole entries present count: a larger count must not make passengers of zeros.
    MultiPassengerMap positions;
    for (uint32_t i = 0; i < count && message->GetRemaining() >= kMultiMoveEntryBytes; ++i)
    {
        const uint32_t entrySerial = ReadMessageU32(*message);
        const uint16_t entryX = ReadMessageU16(*message);
        const uint16_t entryY = ReadMessageU16(*message);
        const int16_t entryZ = static_cast<int16_t>(ReadMessageU16(*message));
        positions[MakeObjectId(entrySerial, 0)] = QMCellPosition{entryX, entryY, entryZ};
    }
    const uint64_t id = MakeObjectId(serial, 0);
    const QMCellPosition position{x, y, z};
    positions[id] = position;

    std::shared_ptr<MultiMover> mover = movers->Hold(id);
    if (mover == nullptr && movers->Create(id) != nullptr)
    {
        mover = movers->Hold(id);
    }
    if (mover != nullptr)
    {
        mover->StartStep(speed, position, positions);
    }
}
