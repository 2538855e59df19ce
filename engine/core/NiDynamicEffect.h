// Base of the scene objects that change how other objects are drawn (lights, projected
// textures): the on/off switch, the effect type, a unique ordering index, a revision counter,
// and the nodes whose subtrees the effect affects or must leave alone.
#pragma once

#include "engine/core/NiAVObject.h"
#include "engine/core/NiTPointerList.h"

#include <cstdint>

class NiNode;
class NiShadowGenerator;

class NiDynamicEffect : public NiAVObject
{
    NiDeclareRTTI;

public:
    enum EffectType : uint8_t
    {
        AMBIENT_LIGHT = 0,
        POINT_LIGHT = 2,
        DIR_LIGHT = 3,
        SPOT_LIGHT = 4,
        SHADOWPOINT_LIGHT = 5,
        SHADOWDIR_LIGHT = 6,
        SHADOWSPOT_LIGHT = 7,
        TEXTURE_EFFECT = 8,
        MAX_LIGHT_TYPE = 7,
        UNSET_TYPE = 255,
    };

    using NodeList = NiTPointerList<NiNode*>;

    NiDynamicEffect();
    ~NiDynamicEffect() override;

    bool GetSwitch() const { return m_bOn; }
    // Only stored: effect passes add switched-off effects too; the renderer skips them.
    void SetSwitch(bool on) { m_bOn = on; }
    uint8_t GetEffectType() const { return m_ucEffectType; }
    void SetEffectType(uint8_t type) { m_ucEffectType = type; }
    bool IsLight() const { return m_ucEffectType <= MAX_LIGHT_TYPE; }
    // Orders effects inside effect states; unique in the process and never saved.
    uint32_t GetIndex() const { return m_uiIndex; }
    uint32_t GetRevisionID() const { return m_uiRevID; }
    void IncrementRevisionID() { ++m_uiRevID; }
    // A stored word that cloning carries over; read by code outside the engine core.
    uint32_t GetReservedWord() const { return m_uiReservedWord; }
    void SetReservedWord(uint32_t value) { m_uiReservedWord = value; }

    NiShadowGenerator* GetShadowGenerator() const { return m_pkShadowGenerator; }
    // A generator moves a light code to its shadowed value; none moves it back.
    void SetShadowGenerator(NiShadowGenerator* generator);

    // Affected nodes mirror the nodes' effect lists.
    void AttachAffectedNode(NiNode* node);
    void DetachAffectedNode(NiNode* node);
    void DetachAllAffectedNodes();
    const NodeList& GetAffectedNodeList() const { return m_kAffectedNodeList; }

    // Unaffected nodes have no mirror on the node side.
    void AttachUnaffectedNode(NiNode* node);
    void DetachUnaffectedNode(NiNode* node);
    void DetachAllUnaffectedNodes();
    bool IsUnaffectedNode(NiNode* node) const;
    const NodeList& GetUnaffectedNodeList() const { return m_kUnaffectedNodeList; }

    void LoadBinary(NiStream& stream) override;
    void LinkObject(NiStream& stream) override;
    // Also registers the shadow generator, so that a light is saved with it.
    bool RegisterStreamables(NiStream& stream) override;
    void SaveBinary(NiStream& stream) override;
    bool IsEqual(NiObject* object) override;
    void GetViewerStrings(NiViewerStringsArray* strings) override;
    void ProcessClone(NiCloningProcess& cloning) override;

protected:
    void CopyMembers(NiDynamicEffect* dest, NiCloningProcess& cloning);

    bool m_bOn = true;
    uint8_t m_ucEffectType = UNSET_TYPE;
    uint32_t m_uiIndex;
    uint32_t m_uiReservedWord = 0;
    uint32_t m_uiRevID = 1;
    NiShadowGenerator* m_pkShadowGenerator = nullptr;
    NodeList m_kAffectedNodeList;
    NodeList m_kUnaffectedNodeList;
};

NiSmartPointer(NiDynamicEffect);
