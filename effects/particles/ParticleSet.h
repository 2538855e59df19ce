// The drawing side of one emitter: per sequence of its script a pool record (flat arrays, sized
// once for the sequence's particle limit, that the emitter fills with the live particles every
// frame) and the holder that shows them: a billboard of quads for point and axial particles,
// copies of a mesh for mesh particles, child emitter effects for emitter particles. Sequences of
// the other types get an empty pool that draws nothing, so that pool i is always sequence i.
#pragma once

#include "effects/particles/ParticleEventSequence.h"
#include "effects/particles/ParticleRange.h"
#include "engine/core/NiPointer.h"
#include "engine/core/math/NiColor.h"
#include "engine/core/math/NiMatrix3.h"
#include "engine/core/math/NiPoint3.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

class NiNode;
class NiSourceTexture;
class Particle;
class ParticleNode;

// What the loader knows of one sequence when it builds the set.
struct ParticlePoolDescription
{
    int32_t particleType = kParticleTypeUnset;
    uint16_t capacity = 0;
    std::string resourceName;
    int32_t sourceBlendMode = 0;
    int32_t destinationBlendMode = 0;
    ParticleCelSetup celSetup;
    uint32_t flags = 0;
    ParticleEventSequencePtr sequence;
};

// One sequence's live particles as the drawing reads them, oldest first.
struct ParticlePoolRecord
{
    uint16_t capacity = 0;
    uint16_t liveCount = 0;
    std::vector<NiColorA> colours;
    std::vector<float> scales;
    std::vector<NiPoint3> positions;
    std::vector<NiPoint3> previousPositions;
    // Particle length times the effect's scale.
    std::vector<float> sizes;
    // Only when the sequence turns its particles.
    std::vector<NiPoint3> rotations;
    std::vector<float> lifetimes;
    std::vector<float> ages;
    std::vector<float> lastTimeSteps;
    // Particle velocity plus the effect's.
    std::vector<NiPoint3> velocities;
    uint32_t flags = 0;
    int32_t particleType = kParticleTypeUnset;
    NiPointer<NiSourceTexture> texture;
    ParticleCelSetup celSetup;
    // The effect's world rotation at the last emitter update.
    NiMatrix3 rotation = NiMatrix3::IDENTITY;

    bool HasRotations() const { return !rotations.empty(); }
};

// Where the emitter's effect was when the particles were written.
struct ParticleWriteFrame
{
    NiPoint3 position{0.0f, 0.0f, 0.0f};
    NiPoint3 velocity{0.0f, 0.0f, 0.0f};
    float scale = 1.0f;
    NiMatrix3 rotation = NiMatrix3::IDENTITY;
};

class ParticleSet
{
public:
    // Bounds of billboard pools are refreshed at most this often, in seconds of particle time.
    static constexpr float kBoundsInterval = 0.033f;
    // Mesh copies run their controllers in steps no longer than this.
    static constexpr float kControllerStep = 0.0333f;

    ParticleSet();
    // Takes the holders out of the particle root and releases the textures.
    virtual ~ParticleSet();
    ParticleSet(const ParticleSet&) = delete;
    ParticleSet& operator=(const ParticleSet&) = delete;

    // A pool and a holder per description, the drawing holders hung under `root`; false when a
    // texture, a mesh or a sub-script cannot be loaded.
    bool Load(const std::vector<ParticlePoolDescription>& descriptions, NiNode* root);
    // Bounds, mesh placement and child emitters from the pools' current contents.
    virtual void Update(float now);
    // The pool's live count (cut to its capacity), also told to its holder.
    virtual void SetLiveCount(uint32_t pool, uint16_t count);
    // A pool with every array sized for the capacity, the colours zeroed, no texture.
    virtual bool AddPool(uint16_t capacity, int32_t particleType, uint32_t flags);

    // Copies the sequence's live particles into the pool (up to its capacity); LOCAL sequences
    // are moved to the effect's position.
    void WriteParticles(uint32_t pool, const std::deque<Particle*>& particles,
                        const ParticleWriteFrame& frame);

    uint32_t GetPoolCount() const { return static_cast<uint32_t>(m_pools.size()); }
    const ParticlePoolRecord& GetPool(uint32_t pool) const { return m_pools[pool]; }
    ParticlePoolRecord& EditPool(uint32_t pool) { return m_pools[pool]; }
    // Null for a pool that draws nothing.
    ParticleNode* GetHolder(uint32_t pool) const { return m_holders[pool].get(); }

private:
    bool LoadBillboard(const ParticlePoolDescription& description, NiNode* root);
    bool LoadMesh(const ParticlePoolDescription& description, NiNode* root);
    bool LoadEmitters(const ParticlePoolDescription& description);
    void UpdateBillboard(uint32_t pool);
    void UpdateMeshes(uint32_t pool);
    void UpdateEmitters(uint32_t pool);

    std::vector<std::unique_ptr<ParticleNode>> m_holders;
    std::vector<ParticlePoolRecord> m_pools;
    float m_lastBoundsTime = 0.0f;
};
