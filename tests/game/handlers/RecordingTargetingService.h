// A targeting service that records what the handlers ask of it: the open server request, the
// current target, the marks and the ability resets. Installed for the lifetime of the object.
// Its cancel answers the server as the user actions do, through the target response.
#pragma once

#include "game/handlers/HandlerServices.h"
#include "game/handlers/TargetPacketHandler.h"

#include <set>
#include <string>
#include <vector>

class RecordingTargetingService final : public ITargetingService
{
public:
    RecordingTargetingService() = default;
    RecordingTargetingService(const RecordingTargetingService&) = delete;
    RecordingTargetingService& operator=(const RecordingTargetingService&) = delete;

    void BeginServerTargetCursor(uint32_t id, uint8_t kind, uint8_t flag) override
    {
        cursorId = id;
        targetKind = kind;
        cursorFlag = flag;
        log.push_back("begin " + std::to_string(id) + " kind " + std::to_string(kind) + " flag " +
                      std::to_string(flag));
    }
    void CancelTargetCursor() override
    {
        log.push_back("cancel");
        TargetPacketHandler::SendTargetResponse(0, 0, 0, 0xFFFF, 0xFFFF, 0, 0);
        cursorId = 0;
    }
    uint32_t GetServerCursorId() override { return cursorId; }
    bool IsObjectInRange(int32_t range, uint64_t id) override
    {
        log.push_back("range " + std::to_string(range) + " " + std::to_string(id));
        return inRange.count(id) != 0;
    }
    void MarkAttackedMobile(uint64_t id) override { log.push_back("mark " + std::to_string(id)); }
    void SetCurrentTarget(uint64_t id, int32_t kind) override
    {
        currentTarget = id;
        log.push_back("target " + std::to_string(id) + " kind " + std::to_string(kind));
    }
    uint64_t GetCurrentTarget() override { return currentTarget; }
    void ClearCurrentTarget() override
    {
        currentTarget = 0;
        log.push_back("clear target");
    }
    void ResetActiveAbility(bool flag) override
    {
        log.push_back(flag ? "reset ability 1" : "reset ability 0");
    }

    uint32_t cursorId = 0;
    uint8_t targetKind = 0;
    uint8_t cursorFlag = 0;
    uint64_t currentTarget = 0;
    std::set<uint64_t> inRange;
    std::vector<std::string> log;

private:
    ScopedService<ITargetingService> m_slot{this};
};
