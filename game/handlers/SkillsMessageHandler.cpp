// Skill lists and updates, tracking pointers and the arrow placement.
#include "game/handlers/SkillsMessageHandler.h"

#include "game/handlers/HandlerServices.h"
#include "net/core/GameServerConnection.h"
#include "script/LuaData.h"
#include "script/LuaScriptHost.h"
#include "script/LuaVariablePath.h"
#include "script/ScriptNumber.h"
#include "world/objects/IQMObject.h"
#include "world/objects/ObjectServices.h"
#include "world/objects/ObjectTypes.h"
#include "world/objects/QMObjectComponentSkill.h"

#include <lua.h>

#include <cmath>
#include <string>

namespace
{

constexpr uint8_t kSkills = 0x3A;
constexpr uint8_t kTrackingPointer = 0xBA;
constexpr uint8_t kFullList = 0x00;
constexpr uint8_t kFullListWithCaps = 0x02;
constexpr uint8_t kSingleSkill = 0xFF;
constexpr uint8_t kSingleSkillWithCap = 0xDF;
constexpr int32_t kMiniModelSkillDynamicData = 5;
constexpr int32_t kMiniModelAllSkills = 9;
constexpr float kArrowBox = 0.4f;

uint16_t ReadU16(QMNetMessageReceive& message)
{
    uint16_t value = 0;
    message.ReadUInt16(value);
    return value;
}

void Publish(int32_t type, uint64_t id)
{
    if (IGameInterfaceAccess* gameInterface = ServiceSlot<IGameInterfaceAccess>::GetInstalled())
    {
        gameInterface->UpdateMiniModel(id, type);
    }
}

std::shared_ptr<QMObjectComponentSkill> PlayerSkills()
{
    std::shared_ptr<IQMObject> player = GetWorldPlayer();
    return player != nullptr
               ? std::dynamic_pointer_cast<QMObjectComponentSkill>(player->GetComponent(kComponentSkill))
               : nullptr;
}

// One skill entry: value, base value, lock and, with caps, the cap (0 without).
void ReadEntry(QMNetMessageReceive& message, bool withCap, QMSkillEntry& entry)
{
    entry.TempSkillValue = ReadU16(message);
    entry.RealSkillValue = ReadU16(message);
    uint8_t lock = 0;
    message.ReadUInt8(lock);
    entry.SkillState = lock;
    entry.SkillCap = withCap ? ReadU16(message) : 0;
}

void WriteNumber(LuaScriptHost& host, const std::string& name, double value)
{
    LuaVariablePath path;
    if (host.MakeVariablePath(0, path, name.c_str()))
    {
        host.WriteNumberAtPath(path, value);
    }
}

float Excess(float value)
{
    if (value > kArrowBox)
        return value - kArrowBox;
    if (value < -kArrowBox)
        return value + kArrowBox;
    return 0.0f;
}

} // namespace

TrackingArrow PlaceTrackingArrow(float dx, float dy, const TrackingScreen& screen)
{
    const float ex = Excess(dx);
    const float ey = Excess(dy);
    if (ex != 0.0f || ey != 0.0f)
    {
        const float u = std::fabs(ex) > std::fabs(ey) ? dx : dy;
        const float factor = kArrowBox / std::fabs(u);
        dx *= factor;
        dy *= factor;
    }
    TrackingArrow arrow;
    const float scale = screen.scale != 0.0f ? screen.scale : 1.0f;
    // A script may ask for a cell so far off that its screen offset is infinite or not a number.
    arrow.x = ScriptNumberClamped<int32_t>((screen.right - screen.left) * screen.width * (dx + 0.5f) / scale +
                                           0.5f);
    arrow.y = ScriptNumberClamped<int32_t>(
        (screen.top - screen.bottom) * screen.height * (1.0f - (dy + 0.5f)) / scale + 0.5f);
    const float a = std::fabs(dx);
    const float b = std::fabs(dy);
    int32_t f = 45;
    if (b < 0.414f * a)
        f = 0;
    else if (0.414f * b > a)
        f = 90;
    if (dx < 0.0f)
        arrow.angle = dy < 0.0f ? 180 - f : 180 + f;
    else
        arrow.angle = dy > 0.0f ? 360 - f : f;
    return arrow;
}

void SkillsMessageHandler::RegisterHandlers(LuaScriptHost* interfaceHost)
{
    RegisterMessageHandler(kSkills, MakeClassCallback(this, &SkillsMessageHandler::HandleSkills));
    RegisterMessageHandler(kTrackingPointer,
                           MakeClassCallback(this, &SkillsMessageHandler::HandleTrackingPointer));
    m_host = interfaceHost;
    if (m_host != nullptr)
    {
        WriteNumber(*m_host, "SystemData.TrackingPointer.PointerType", 0);
        WriteNumber(*m_host, "SystemData.TrackingPointer.PointerX", 0.0);
        WriteNumber(*m_host, "SystemData.TrackingPointer.PointerY", 0.0);
        m_host->RegisterFunction("TranslatePointer", &SkillsMessageHandler::TranslatePointer);
    }
}

void SkillsMessageHandler::HandleSkills(QMNetMessageReceivePtr message)
{
    uint8_t listType = 0;
    message->ReadUInt8(listType);
    const bool withCap = listType == kFullListWithCaps || listType == kSingleSkillWithCap;
    if (listType == kFullList || listType == kFullListWithCaps)
    {
        // A list before the player or its skills exist has nowhere to go.
        const std::shared_ptr<QMObjectComponentSkill> skills = PlayerSkills();
        if (skills == nullptr)
        {
            return;
        }
        for (int32_t n = 0; n < QMObjectComponentSkill::kSkillCount; ++n)
        {
            ReadU16(*message); // the skill id; entries come in skill order
            ReadEntry(*message, withCap, *skills->GetEntry(n));
            Publish(kMiniModelSkillDynamicData, static_cast<uint64_t>(n));
        }
        Publish(kMiniModelAllSkills, 0);
    }
    else if (listType == kSingleSkill || listType == kSingleSkillWithCap)
    {
        const uint16_t index = ReadU16(*message);
        QMSkillEntry entry;
        ReadEntry(*message, withCap, entry);
        const std::shared_ptr<QMObjectComponentSkill> skills = PlayerSkills();
        if (QMSkillEntry* stored = skills != nullptr ? skills->GetEntry(index) : nullptr)
        {
            stored->TempSkillValue = entry.TempSkillValue;
            stored->RealSkillValue = entry.RealSkillValue;
            stored->SkillState = entry.SkillState;
            stored->SkillCap = entry.SkillCap;
        }
        Publish(kMiniModelSkillDynamicData, index);
    }
}

void SkillsMessageHandler::HandleTrackingPointer(QMNetMessageReceivePtr message)
{
    uint8_t pointerType = 0;
    message->ReadUInt8(pointerType);
    const uint16_t x = ReadU16(*message);
    const uint16_t y = ReadU16(*message);
    uint32_t trackedId = 0;
    message->ReadUInt32(trackedId);

    // Only so many arrows at once: an id is held while its arrow is shown and freed when the
    // arrow is removed.
    if (m_tracked.count(trackedId) == 0 && m_tracked.size() >= kMaxTrackingPointers)
    {
        return;
    }
    if (pointerType == 1)
    {
        m_tracked.insert(trackedId);
    }
    else
    {
        m_tracked.erase(trackedId);
    }
    if (m_host != nullptr)
    {
        const std::string base = "SystemData.TrackingPointer[" + std::to_string(trackedId) + "].";
        WriteNumber(*m_host, base + "PointerType", pointerType);
        WriteNumber(*m_host, base + "PointerX", x);
        WriteNumber(*m_host, base + "PointerY", y);
    }
    IHandlerInterface* gameInterface = ServiceSlot<IHandlerInterface>::GetInstalled();
    if (gameInterface == nullptr)
    {
        return;
    }
    if (pointerType == 1)
    {
        gameInterface->ShowTrackingPointer(trackedId);
    }
    else
    {
        gameInterface->RemoveTrackingPointer(trackedId);
    }
}

int SkillsMessageHandler::TranslatePointer(lua_State* state)
{
    LuaScriptHost* host = LuaScriptHost::FromState(state);
    if (host == nullptr)
    {
        return 0;
    }
    LuaData arguments[3] = {LuaData(LuaData::kNumber), LuaData(LuaData::kNumber), LuaData(LuaData::kNumber)};
    if (!host->GetParameters(state, &SkillsMessageHandler::TranslatePointer, 3, arguments))
    {
        return 0;
    }
    // A type beyond a byte shows no arrow; cells are held to the map's 16 bits.
    const uint8_t pointerType = ScriptNumberTo<uint8_t>(arguments[0].GetNumber()).value_or(0);
    const uint16_t x = ScriptNumberClamped<uint16_t>(arguments[1].GetNumber());
    const uint16_t y = ScriptNumberClamped<uint16_t>(arguments[2].GetNumber());

    bool shown = false;
    TrackingArrow arrow;
    IHandlerWorldViewer* viewer = ServiceSlot<IHandlerWorldViewer>::GetInstalled();
    if (pointerType != 0 && viewer != nullptr)
    {
        int32_t playerX = 0;
        int32_t playerY = 0;
        if (std::shared_ptr<IQMObject> player = GetWorldPlayer())
        {
            playerX = player->GetPosition().x;
            playerY = player->GetPosition().y;
        }
        float playerScreenX = 0.0f;
        float playerScreenY = 0.0f;
        float targetScreenX = 0.0f;
        float targetScreenY = 0.0f;
        viewer->WorldPtToScreenPt(static_cast<float>(playerX), 0.0f, -static_cast<float>(playerY),
                                  playerScreenX, playerScreenY);
        viewer->WorldPtToScreenPt(static_cast<float>(x), 0.0f, -static_cast<float>(y), targetScreenX,
                                  targetScreenY);
        TrackingScreen screen;
        viewer->GetViewport(screen.left, screen.right, screen.top, screen.bottom);
        if (IHandlerInterface* gameInterface = ServiceSlot<IHandlerInterface>::GetInstalled())
        {
            gameInterface->GetScreenMetrics(screen.width, screen.height, screen.scale);
        }
        arrow = PlaceTrackingArrow(targetScreenX - playerScreenX, targetScreenY - playerScreenY, screen);
        shown = true;
    }
    lua_pushboolean(state, shown ? 1 : 0);
    lua_pushnumber(state, arrow.x);
    lua_pushnumber(state, arrow.y);
    lua_pushnumber(state, arrow.angle);
    return 4;
}
