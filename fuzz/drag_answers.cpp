// Fuzz target for the server's answers to drag and drop: the first byte, modulo 3, picks the
// refused pick-up (0x27), the refused drop (0x28) or the accepted drop (0x29); the rest is the
// message body behind the id. Whatever the body, the reason is read within the bytes present and
// the drag ends.
#include "game_ui/items/DragSlot.h"
#include "game_ui/items/DragSlotServices.h"
#include "net/buffers/BasicNetBuffer.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace
{
// The refused item goes nowhere: there is no world here.
class FuzzDragNeighbours final : public qm_items::IDragSlotWorld
{
public:
    void RestoreToContainer(const qm_items::DragItemRecord&) override { ++restores; }
    void RestoreToWearer(const qm_items::DragItemRecord&) override { ++restores; }
    void RestoreToGround(const qm_items::DragItemRecord&) override { ++restores; }
    int restores = 0;
};

QMNetMessageReceivePtr DragAnswer(uint8_t id, const uint8_t* data, size_t size)
{
    auto buffer = std::make_shared<BasicNetBuffer>();
    buffer->Append(&id, 1);
    if (size > 0)
        buffer->Append(data, static_cast<uint32_t>(size));
    return std::make_shared<QMNetMessageReceive>(buffer, 1, id);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > 0xFFF0)
        return 0;
    static FuzzDragNeighbours neighbours;
    static qm_items::DragSlot* slot = []
    {
        ServiceSlot<qm_items::IDragSlotWorld>::Install(&neighbours);
        return qm_items::CreateDragSlot();
    }();
    const uint8_t* body = data + 1;
    const size_t bodySize = size - 1;
    const int before = neighbours.restores;
    switch (data[0] % 3)
    {
    case 0:
    {
        slot->OnPickUpRefused(DragAnswer(0x27, body, bodySize));
        // Reason 5 (read from the first body byte, 0 when there is none) only ends the drag.
        const bool endOnly = bodySize > 0 && body[0] == 5;
        if (neighbours.restores != before + (endOnly ? 0 : 1))
            __builtin_trap();
        break;
    }
    case 1:
        slot->OnDropAnswer(DragAnswer(0x28, body, bodySize));
        break;
    default:
        slot->OnDropAnswer(DragAnswer(0x29, body, bodySize));
        break;
    }
    if (slot->GetState() != qm_items::kDragNone)
        __builtin_trap();
    return 0;
}
