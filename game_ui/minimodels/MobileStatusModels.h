// What the UI shows of other creatures: CMM_MobileStatus (WindowData.MobileStatus[id]), whose
// registration spans the server's status subscription for the mobile; CMM_MobileName
// (WindowData.MobileName[id]); and CMM_CurrentTarget (WindowData.CurrentTarget), which holds the
// paperdoll texture of a targeted mobile that has one.
#pragma once

#include "game_ui/minimodels/CMiniModelType.h"
#include "world/objects/QMObjectComponentMobileStatus.h"

#include <map>
#include <memory>

namespace qm_minimodels
{
class IPaperdollTexture;

class CMM_MobileStatus final : public CMiniModelType
{
public:
    CMM_MobileStatus();
    ~CMM_MobileStatus() override;

    bool WriteData(uint32_t id) override;
    uint32_t GetEventId() const override { return 0x50002; }
    const char* GetName() const override { return "MobileStatus"; }
    uint32_t GetTypeId() const override { return kModelMobileStatus; }
    bool IsInstanced() const override { return true; }
    // Takes the mobile's paperdoll texture and sends the status request (0x34).
    void OnRegister(uint32_t id) override;
    // Gives the texture back, sends the close request (0xBF 0x000C) and forgets the last status.
    void OnUnregister(uint32_t id) override;

    bool HasLastStatus(uint32_t id) const { return m_lastStatus.count(id) != 0; }
    size_t GetHeldTextureCount() const { return m_textures.size(); }

private:
    std::map<uint32_t, QMMobileStatusBlock> m_lastStatus;
    std::map<uint32_t, std::shared_ptr<IPaperdollTexture>> m_textures;
};

class CMM_MobileName final : public CMiniModelType
{
public:
    bool WriteData(uint32_t id) override;
    uint32_t GetEventId() const override { return 0x5001B; }
    const char* GetName() const override { return "MobileName"; }
    uint32_t GetTypeId() const override { return kModelMobileName; }
    bool IsInstanced() const override { return true; }
};

class CMM_CurrentTarget final : public CMiniModelType
{
public:
    CMM_CurrentTarget();
    ~CMM_CurrentTarget() override;

    bool WriteData(uint32_t id) override;
    uint32_t GetEventId() const override { return 0x50003; }
    const char* GetName() const override { return "CurrentTarget"; }
    uint32_t GetTypeId() const override { return kModelCurrentTarget; }
    void OnUnregister(uint32_t id) override;

    uint64_t GetHeldTextureId() const { return m_textureId; }

private:
    void ReleaseTargetTexture();

    uint64_t m_textureId = 0;
    std::shared_ptr<IPaperdollTexture> m_texture;
};
} // namespace qm_minimodels
