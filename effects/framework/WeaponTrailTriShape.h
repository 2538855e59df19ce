// The drawable ribbon of one weapon trail: while active it records the world positions of two
// tracked nodes every update (smoothing fast moves with extra points), and rebuilds a strip of at
// most 95 quads between the two paths, resampled by arc length, with a base texture running along
// the trail as a cell sheet, a scrolling detail texture and a fade that shortens it to nothing.
#pragma once

#include "engine/core/NiPointer.h"
#include "engine/core/NiTriShape.h"
#include "engine/core/math/NiPoint3.h"

#include <array>
#include <cstdint>

class NiAVObject;
class NiTriShapeDynamicData;
class WeaponTrailDefinition;

class WeaponTrailTriShape : public NiTriShape
{
    NiDeclareRTTI;

public:
    static constexpr uint16_t kVertexCount = 194;
    static constexpr uint16_t kTriangleCount = 192;
    static constexpr uint32_t kMaxPoints = 3000;
    // After this long the trail starts fading by itself.
    static constexpr uint32_t kAutoFadeMs = 5000;

    WeaponTrailTriShape();
    ~WeaponTrailTriShape() override;

    // Makes the ribbon geometry once, coloured by the definition; hidden until started. True.
    virtual bool Initialize();
    // Records the nodes and rebuilds the ribbon. True while inactive or after a full update;
    // false, with only the time and the fading flag changed, while a node or the geometry is
    // missing.
    virtual bool Update(uint32_t elapsedMs);
    // Active and shown with empty paths; both arguments are ignored. False.
    virtual bool Start(float seconds, int flag);
    // Inactive and hidden at once; nodes and points stay until the next start. False.
    virtual bool Stop();

    // Keeps both nodes; with both set and nothing recorded yet, their positions become the first
    // point of each path.
    void AttachNodes(NiAVObject* nodeA, NiAVObject* nodeB);
    // True starts the fade from now.
    void SetFading(bool fading);
    bool IsActive() const { return m_active; }
    bool IsFading() const { return m_fading; }
    // Not counted: the group that owns the ribbon owns the definition too.
    void SetDefinition(const WeaponTrailDefinition* definition) { m_definition = definition; }

    // Process-wide: the smallest move of a node that is smoothed, and the number of steps a
    // smoothed move is split into.
    static void SetMinimumMovement(float distance);
    static float GetMinimumMovement();
    static void SetSubdivisions(uint32_t subdivisions);
    static uint32_t GetSubdivisions();

    uint32_t GetPointCount() const { return m_pointCount; }
    const NiPoint3& GetPointA(uint32_t index) const { return m_pathA[index]; }
    const NiPoint3& GetPointB(uint32_t index) const { return m_pathB[index]; }
    uint16_t GetQuadCount() const { return m_quadCount; }
    // The textured length of the last update; the definition's length unless fading.
    float GetVisibleLength() const { return m_visibleLength; }
    float GetDetailOffsetU() const { return m_detailOffsetU; }
    float GetDetailOffsetV() const { return m_detailOffsetV; }
    uint32_t GetCellIndex() const { return m_cellIndex; }
    uint32_t GetElapsed() const { return m_elapsed; }

private:
    const WeaponTrailDefinition& Definition() const;
    // Adds the nodes' positions (with smoothing points before them when they moved far enough).
    void RecordPoints();
    // The quads between the paths; their count.
    uint16_t Resample(NiPoint3* vertices, uint16_t* triangles) const;
    void UpdateCells(float step, uint32_t& column, uint32_t& row, float& cellU, float& cellV);
    void WriteTextureCoordinates(const NiPoint3* vertices, float cellU, float cellV, uint32_t column,
                                 uint32_t row);

    uint32_t m_elapsed = 0;
    uint32_t m_fadeStart = 0;
    bool m_active = false;
    bool m_fading = false;
    NiPointer<NiAVObject> m_nodeA;
    NiPointer<NiAVObject> m_nodeB;
    const WeaponTrailDefinition* m_definition = nullptr;
    NiPointer<NiTriShapeDynamicData> m_data;
    uint32_t m_pointCount = 0;
    std::array<NiPoint3, kMaxPoints> m_pathB{};
    std::array<NiPoint3, kMaxPoints> m_pathA{};
    float m_detailOffsetU = 0.0f;
    float m_detailOffsetV = 0.0f;
    float m_cellTimer = 0.0f;
    uint32_t m_cellIndex = 0;
    uint16_t m_quadCount = 0;
    float m_visibleLength = 0.0f;
};

NiSmartPointer(WeaponTrailTriShape);
