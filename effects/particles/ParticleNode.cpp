// The particle holders: detaching their roots, showing mesh copies by slot and letting child
// emitter effects go.
#include "effects/particles/ParticleNode.h"

#include "effects/particles/ParticleTriShape.h"
#include "engine/core/NiTriShapeData.h"

ParticleNode::~ParticleNode() = default;

void ParticleNode::DetachRoot()
{
    if (m_root != nullptr)
    {
        if (NiNode* const parent = m_root->GetParent())
        {
            parent->DetachChild(m_root);
        }
    }
}

ParticleBillboard::~ParticleBillboard()
{
    if (m_root != nullptr && m_shape != nullptr)
    {
        m_root->DetachChild(m_shape);
    }
    m_shape = nullptr;
}

void ParticleBillboard::SetCount(uint16_t count)
{
    if (m_shape != nullptr)
    {
        m_shape->SetCount(count);
    }
}

void ParticleBillboard::Create(uint16_t capacity)
{
    m_root = new NiNode;
    NiPointer<ParticleTriShape> shape = new ParticleTriShape;
    shape->Initialize(capacity);
    m_root->AttachChild(shape);
    m_shape = shape;
}

void ParticleBillboard::SetBound(float x, float y, float z, float radius)
{
    if (m_shape == nullptr)
    {
        return;
    }
    NiBound bound;
    bound.SetCenterAndRadius(NiPoint3(x, y, z), radius);
    m_shape->SetWorldBound(bound);
    if (NiGeometryData* const data = m_shape->GetModelData())
    {
        data->SetBound(bound);
    }
}

void ParticleBillboard::ComputeBound()
{
    if (m_shape != nullptr && m_shape->GetModelData() != nullptr)
    {
        m_shape->GetModelData()->ComputeBoundFromVertices();
    }
}

MeshParticle::~MeshParticle() = default;

void MeshParticle::SetCount(uint16_t count)
{
    for (size_t slot = 0; slot < m_copies.size(); ++slot)
    {
        m_copies[slot]->SetAppCulled(slot >= count);
    }
}

EmitterParticle::~EmitterParticle()
{
    for (EmitterEffectPtr& effect : m_effects)
    {
        effect->Stop();
    }
    m_effects.clear();
}
