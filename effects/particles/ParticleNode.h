// The holders that show one pool of a particle set: `ParticleBillboard` (a node with one quad
// shape), `MeshParticle` (a node with one copy of a mesh per slot, shown while a particle uses
// the slot) and `EmitterParticle` (one child emitter effect per slot, placed, started and stopped
// by the set).
#pragma once

#include "effects/particles/EmitterEffect.h"
#include "engine/core/NiAVObject.h"
#include "engine/core/NiNode.h"
#include "engine/core/NiPointer.h"

#include <cstdint>
#include <vector>

class ParticleTriShape;

class ParticleNode
{
public:
    ParticleNode() = default;
    virtual ~ParticleNode();
    ParticleNode(const ParticleNode&) = delete;
    ParticleNode& operator=(const ParticleNode&) = delete;

    // How many slots are in use this frame.
    virtual void SetCount(uint16_t count) = 0;
    // Takes the root out of its parent.
    virtual void Detach() = 0;
    virtual void SetShown(bool shown) { m_shown = shown; }

    NiNode* GetRoot() const { return m_root; }
    void SetRoot(NiNode* root) { m_root = root; }
    bool IsShown() const { return m_shown; }

protected:
    void DetachRoot();

    NiPointer<NiNode> m_root;
    bool m_shown = true;
};

class ParticleBillboard : public ParticleNode
{
public:
    ParticleBillboard() = default;
    ~ParticleBillboard() override;

    void SetCount(uint16_t count) override;
    void Detach() override { DetachRoot(); }

    // A new root holding a shape of that many quads.
    void Create(uint16_t capacity);
    // The shape's world bound and its data's model bound become that sphere.
    void SetBound(float x, float y, float z, float radius);
    // The data's model bound from its vertices.
    void ComputeBound();
    ParticleTriShape* GetShape() const { return m_shape; }

private:
    ParticleTriShape* m_shape = nullptr;
};

class MeshParticle : public ParticleNode
{
public:
    MeshParticle() = default;
    ~MeshParticle() override;

    // Copies 0 to count - 1 shown, the others hidden.
    void SetCount(uint16_t count) override;
    void Detach() override { DetachRoot(); }
    // The set makes the root and the copies; nothing to do.
    bool Create(uint16_t /*capacity*/) { return true; }

    void AddCopy(NiAVObject* copy) { m_copies.emplace_back(copy); }
    uint32_t GetCopyCount() const { return static_cast<uint32_t>(m_copies.size()); }
    NiAVObject* GetCopy(uint32_t slot) const { return m_copies[slot]; }

private:
    std::vector<NiPointer<NiAVObject>> m_copies;
};

class EmitterParticle : public ParticleNode
{
public:
    EmitterParticle() = default;
    // Stops every child effect before letting it go.
    ~EmitterParticle() override;

    // The set places, starts and stops the children itself.
    void SetCount(uint16_t /*count*/) override {}
    // No root to detach.
    void Detach() override {}

    void AddEffect(EmitterEffect* effect) { m_effects.emplace_back(effect); }
    uint32_t GetEffectCount() const { return static_cast<uint32_t>(m_effects.size()); }
    EmitterEffect* GetEffect(uint32_t slot) const { return m_effects[slot]; }

private:
    std::vector<EmitterEffectPtr> m_effects;
};
