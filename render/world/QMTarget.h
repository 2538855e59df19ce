// What lies under the mouse: the world objects and the terrain cells the last pick ray hit,
// nearest first. The list never keeps an object alive: an entry whose object is gone reads as
// null. Filled by the world viewer's pick each frame; read by input, targeting and drag and drop.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class IQMObject;

class QMTarget
{
public:
    struct TerrainPoint
    {
        int32_t x = 0;
        int32_t y = 0;
    };

    static std::shared_ptr<QMTarget> Create();

    virtual ~QMTarget() = default;
    virtual int32_t GetObjectCount() const;
    // Null when the index is out of range or the object is gone.
    virtual std::shared_ptr<IQMObject> GetObject(int32_t index) const;

    uint32_t GetTerrainPointCount() const { return static_cast<uint32_t>(m_terrainPoints.size()); }
    // (0, 0) outside the list.
    TerrainPoint GetTerrainPoint(uint32_t index) const;
    void AddTerrainPoint(int32_t x, int32_t y);
    void AddObject(const std::shared_ptr<IQMObject>& object);
    void ClearTerrainPoints() { m_terrainPoints.clear(); }
    void ClearObjects() { m_objects.clear(); }

    // The highest top among the listed objects that can hold things (flag 0x200), else the
    // highest listed terrain cell; (0, 0, 0) when both lists are empty.
    void GetTopPoint(int32_t& x, int32_t& y, int32_t& z) const;
    // The ray went through the circle of transparency: only objects the server announced and
    // statics of the normal draw list stay, in their order; gone objects are dropped.
    void KeepCircleObjects();

private:
    std::vector<TerrainPoint> m_terrainPoints;
    std::vector<std::weak_ptr<IQMObject>> m_objects;
};
