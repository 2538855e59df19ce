// The drag slot's Lua functions. Ids from the scripts are 32-bit values, signed or unsigned, taken
// as the low half of an object id; numbers beyond them give 0.
#include "game_ui/items/DragSlot.h"

#include "game_ui/items/DragSlotServices.h"
#include "script/LuaData.h"
#include "script/LuaScriptHost.h"
#include "script/ScriptNumber.h"
#include "world/objects/IQMObject.h"
#include "world/objects/ObjectServices.h"

#include <lua.hpp>

#include <algorithm>

namespace qm_items
{
namespace
{
constexpr uint64_t kFlagDropAtNoIndex = 0x200000;

int32_t DragScriptInt(const LuaData& value)
{
    return static_cast<int32_t>(ScriptNumberBits(value.GetNumber()).value_or(0));
}

// A 1-based slot position as the 0-based grid index the drop sends: 0 is "no index" (-1), a
// negative position keeps the dragged item's own index (below -1), and the wire holds one byte.
int32_t DragScriptGridIndex(const LuaData& value)
{
    return static_cast<int32_t>(
        std::clamp<int64_t>(int64_t{ScriptNumberClamped<int32_t>(value.GetNumber())} - 1, -2, 255));
}

uint64_t DragScriptId(const LuaData& value)
{
    return static_cast<uint64_t>(static_cast<uint32_t>(DragScriptInt(value)));
}

// Numbers read with the host's reader; false after it reported the mismatch.
template <size_t N> bool ReadDragNumbers(lua_State* state, LuaNativeFunction function, LuaData (&values)[N])
{
    LuaScriptHost* host = LuaScriptHost::FromState(state);
    if (host == nullptr)
        return false;
    for (LuaData& value : values)
        value = LuaData(LuaData::kNumber);
    return host->GetParameters(state, function, static_cast<int>(N), values);
}

// Exactly one number.
bool ReadOneDragNumber(lua_State* state, LuaNativeFunction function, LuaData& value)
{
    LuaScriptHost* host = LuaScriptHost::FromState(state);
    if (host == nullptr)
        return false;
    value = LuaData(LuaData::kNumber);
    const int given = lua_gettop(state);
    if (given != 1)
    {
        host->ReportInvalidParameters(state, function, given, &value, 1);
        return false;
    }
    return host->GetParameters(state, function, 1, &value);
}

int PushDragResult(lua_State* state, bool result)
{
    lua_pushboolean(state, result ? 1 : 0);
    return 1;
}

void CursorAt(int32_t& x, int32_t& y)
{
    x = 0;
    y = 0;
    GetService<IDragSlotShell>().GetCursorPosition(x, y);
}

int DragSlotQuantityRequestResultFunction(lua_State* state)
{
    LuaData value;
    if (!ReadOneDragNumber(state, &DragSlotQuantityRequestResultFunction, value))
        return 0;
    if (DragSlot* slot = GetDragSlot())
        slot->QuantityRequestResult(static_cast<uint16_t>(DragScriptInt(value)));
    return 0;
}

int DragSlotSetObjectMouseClickDataFunction(lua_State* state)
{
    LuaData values[2];
    if (!ReadDragNumbers(state, &DragSlotSetObjectMouseClickDataFunction, values))
        return 0;
    if (DragSlot* slot = GetDragSlot())
    {
        int32_t x = 0;
        int32_t y = 0;
        CursorAt(x, y);
        slot->SetObjectMouseClickData(x, y, DragScriptId(values[0]), DragScriptInt(values[1]));
    }
    return 0;
}

int DragSlotSetActionMouseClickDataFunction(lua_State* state)
{
    LuaData values[3];
    if (!ReadDragNumbers(state, &DragSlotSetActionMouseClickDataFunction, values))
        return 0;
    if (DragSlot* slot = GetDragSlot())
    {
        int32_t x = 0;
        int32_t y = 0;
        CursorAt(x, y);
        slot->SetActionMouseClickData(x, y, DragScriptInt(values[0]),
                                      static_cast<uint32_t>(DragScriptInt(values[1])),
                                      static_cast<uint32_t>(DragScriptInt(values[2])));
    }
    return 0;
}

int DragSlotSetExistingActionMouseClickDataFunction(lua_State* state)
{
    LuaData values[3];
    if (!ReadDragNumbers(state, &DragSlotSetExistingActionMouseClickDataFunction, values))
        return 0;
    if (DragSlot* slot = GetDragSlot())
    {
        int32_t x = 0;
        int32_t y = 0;
        CursorAt(x, y);
        slot->SetExistingActionMouseClickData(x, y, DragScriptInt(values[0]), DragScriptInt(values[1]),
                                              DragScriptInt(values[2]));
    }
    return 0;
}

int DragSlotDropObjectToContainerFunction(lua_State* state)
{
    LuaData values[2];
    if (!ReadDragNumbers(state, &DragSlotDropObjectToContainerFunction, values))
        return 0;
    if (DragSlot* slot = GetDragSlot())
        slot->DropObjectToContainer(DragScriptId(values[0]), 0, 0, DragScriptGridIndex(values[1]));
    return 0;
}

int DragSlotDropObjectToObjectFunction(lua_State* state)
{
    LuaData values[1];
    if (!ReadDragNumbers(state, &DragSlotDropObjectToObjectFunction, values))
        return 0;
    if (DragSlot* slot = GetDragSlot())
        slot->DropObjectToObject(DragScriptId(values[0]), 0, 0, 0);
    return 0;
}

int DragSlotDropObjectToObjectAtIndexFunction(lua_State* state)
{
    LuaData values[2];
    if (!ReadDragNumbers(state, &DragSlotDropObjectToObjectAtIndexFunction, values))
        return 0;
    if (DragSlot* slot = GetDragSlot())
    {
        const uint64_t objectId = DragScriptId(values[0]);
        const std::shared_ptr<IQMObject> object = FindWorldObject(objectId);
        const bool noIndex = object != nullptr && (object->GetFlags() & kFlagDropAtNoIndex) != 0;
        slot->DropObjectToObject(objectId, 0, 0, noIndex ? -1 : DragScriptGridIndex(values[1]));
    }
    return 0;
}

int DragSlotDropObjectToPaperdollFunction(lua_State* state)
{
    LuaData value;
    if (!ReadOneDragNumber(state, &DragSlotDropObjectToPaperdollFunction, value))
        return 0;
    if (DragSlot* slot = GetDragSlot())
        slot->DropObjectToPaperdoll(DragScriptId(value));
    return 0;
}

int DragSlotDropObjectToPaperdollEquipmentFunction(lua_State* state)
{
    LuaData value;
    if (!ReadOneDragNumber(state, &DragSlotDropObjectToPaperdollEquipmentFunction, value))
        return 0;
    if (DragSlot* slot = GetDragSlot())
        slot->DropObjectToPaperdollEquipment(DragScriptId(value));
    return 0;
}

int DragSlotDropObjectToSourceFunction(lua_State* state)
{
    DragSlot* slot = GetDragSlot();
    return PushDragResult(state, slot != nullptr && slot->DropObjectToSource());
}

int DragSlotDropActionFunction(lua_State* state)
{
    LuaData values[3];
    if (!ReadDragNumbers(state, &DragSlotDropActionFunction, values))
        return 0;
    DragSlot* slot = GetDragSlot();
    return PushDragResult(state, slot != nullptr &&
                                     slot->DropAction(DragScriptInt(values[0]), DragScriptInt(values[1]),
                                                      DragScriptInt(values[2])));
}

int DragSlotAutoPickupObjectFunction(lua_State* state)
{
    LuaData value;
    if (!ReadOneDragNumber(state, &DragSlotAutoPickupObjectFunction, value))
        return 0;
    DragSlot* slot = GetDragSlot();
    if (slot != nullptr && slot->GetState() != kDragItem)
        slot->AutoPickupObject(DragScriptId(value));
    return 0;
}

int DragSlotPickupActionFunction(lua_State* state)
{
    LuaData values[3];
    if (!ReadDragNumbers(state, &DragSlotPickupActionFunction, values))
        return 0;
    DragSlot* slot = GetDragSlot();
    return PushDragResult(state, slot != nullptr &&
                                     slot->PickupAction(DragScriptInt(values[0]), DragScriptInt(values[1]),
                                                        DragScriptInt(values[2])));
}

int MoveItemToContainerFunction(lua_State* state)
{
    LuaData values[3];
    if (!ReadDragNumbers(state, &MoveItemToContainerFunction, values))
        return 0;
    DragSlot* slot = GetDragSlot();
    return PushDragResult(
        state, slot != nullptr && slot->MoveItemToContainer(DragScriptId(values[0]),
                                                            static_cast<uint16_t>(DragScriptInt(values[1])),
                                                            DragScriptId(values[2])));
}
} // namespace

void RegisterDragSlotLuaFunctions(LuaScriptHost& host)
{
    host.RegisterFunction("DragSlotQuantityRequestResult", &DragSlotQuantityRequestResultFunction);
    host.RegisterFunction("DragSlotSetObjectMouseClickData", &DragSlotSetObjectMouseClickDataFunction);
    host.RegisterFunction("DragSlotSetActionMouseClickData", &DragSlotSetActionMouseClickDataFunction);
    host.RegisterFunction("DragSlotSetExistingActionMouseClickData",
                          &DragSlotSetExistingActionMouseClickDataFunction);
    host.RegisterFunction("DragSlotDropObjectToContainer", &DragSlotDropObjectToContainerFunction);
    host.RegisterFunction("DragSlotDropObjectToObject", &DragSlotDropObjectToObjectFunction);
    host.RegisterFunction("DragSlotDropObjectToObjectAtIndex", &DragSlotDropObjectToObjectAtIndexFunction);
    host.RegisterFunction("DragSlotDropObjectToPaperdoll", &DragSlotDropObjectToPaperdollFunction);
    host.RegisterFunction("DragSlotDropObjectToPaperdollEquipment",
                          &DragSlotDropObjectToPaperdollEquipmentFunction);
    host.RegisterFunction("DragSlotDropObjectToSource", &DragSlotDropObjectToSourceFunction);
    host.RegisterFunction("DragSlotDropAction", &DragSlotDropActionFunction);
    host.RegisterFunction("DragSlotAutoPickupObject", &DragSlotAutoPickupObjectFunction);
    host.RegisterFunction("DragSlotPickupAction", &DragSlotPickupActionFunction);
    host.RegisterFunction("MoveItemToContainer", &MoveItemToContainerFunction);
}
} // namespace qm_items
