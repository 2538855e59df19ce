// The quads of one billboard pool: a triangle shape sized once for the pool's capacity whose
// vertices are rebuilt from the pool's particles each time it is drawn, for the live particles
// only: camera-facing squares (turned about the view axis when the pool has rotations) or
// stretched along each particle's motion, with clamped colours and cel-animated texture
// coordinates.
#pragma once

#include "engine/core/NiTriShape.h"

#include <cstdint>

class ParticleSet;

class ParticleTriShape : public NiTriShape
{
    NiDeclareRTTI;

public:
    // A shape holds at most this many quads: four vertices each, counted in 16 bits.
    static constexpr uint16_t kMaxQuads = 16383;

    ParticleTriShape();
    ~ParticleTriShape() override;

    // Makes the quad geometry for the capacity (cut to kMaxQuads) and takes the "SimpleFFP"
    // shader when the shader factory knows it. Always true.
    virtual bool Initialize(uint16_t capacity);
    // Quads drawn from now on; the data's active counts follow.
    virtual void SetCount(uint16_t count);
    // Rewrites the live quads from the pool, facing the effects camera; without a camera
    // nothing changes.
    virtual void UpdateGeometry();
    // Nothing is drawn (or rebuilt) while no particle lives.
    void RenderImmediate(NiRenderer* renderer) override;

    // The texture coordinates of quad `quad` for cel `cel` of the pool's cel set-up.
    void SetCel(uint16_t cel, uint16_t quad);

    void SetParticleSet(const ParticleSet* set, uint16_t poolIndex)
    {
        m_set = set;
        m_poolIndex = poolIndex;
    }
    uint16_t GetCount() const { return m_count; }
    uint16_t GetCapacity() const { return m_capacity; }

private:
    uint16_t m_count = 0;
    uint16_t m_capacity = 0;
    const ParticleSet* m_set = nullptr;
    uint16_t m_poolIndex = 0;
};

NiSmartPointer(ParticleTriShape);
