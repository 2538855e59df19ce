// Sea charts: one QMCourseMap per open chart, its DXT1 texture cut from the facet image, its
// window "CourseMapWindow<serial>", the course of up to 50 points that the server keeps in step
// (map commands, 0x56), and the scripts' nine course-map functions. Main thread only.
#pragma once

#include "engine/core/NiPixelData.h"
#include "engine/core/NiSourceTexture.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class LuaScriptHost;

namespace qm_maps
{
constexpr uint32_t kMaxCoursePoints = 50;
// The texture's side never grows beyond this, whatever the server asks.
constexpr uint32_t kMaxCourseTextureSide = 4096;
constexpr uint32_t kEventCourseMapDataUpdated = 0x20015;
constexpr uint32_t kEventCourseMapStateUpdated = 0x20016;
// The chat line of command 8.
constexpr uint32_t kCourseMapNoticeText = 3000245;

enum CourseMapCommand : uint8_t
{
    kCourseAddPoint = 1,
    kCourseInsertPoint = 2,
    kCourseMovePoint = 3,
    kCourseDeletePoint = 4,
    kCourseClear = 5,
    kCourseTogglePlotting = 6,
    kCoursePlotting = 7,
    kCourseNotice = 8,
};

struct CoursePoint
{
    int32_t x = 0;
    int32_t y = 0;
    int32_t reserved = 0;
    bool operator==(const CoursePoint&) const = default;
};

// The smallest power of two at least max(cells, 4), at most kMaxCourseTextureSide.
uint32_t CourseTextureSide(int32_t cells);
std::string CourseMapWindowName(uint32_t serial);
std::string CourseMapTextureName(uint32_t serial);

class QMCourseMap
{
public:
    // Makes the texture, publishes it to the UI's textures and fills it from the facet image.
    QMCourseMap(uint32_t serial, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t width,
                uint32_t height, uint32_t facet);
    // Ends plotting on the server when it is on; withdraws the texture.
    ~QMCourseMap();
    QMCourseMap(const QMCourseMap&) = delete;
    QMCourseMap& operator=(const QMCourseMap&) = delete;

    uint32_t GetSerial() const { return m_serial; }
    int32_t GetTop() const { return m_top; }
    int32_t GetBottom() const { return m_bottom; }
    int32_t GetLeft() const { return m_left; }
    int32_t GetRight() const { return m_right; }
    uint32_t GetWidth() const { return m_width; }
    uint32_t GetHeight() const { return m_height; }
    uint32_t GetFacet() const { return m_facet; }
    const std::vector<CoursePoint>& GetPoints() const { return m_points; }
    bool IsPlotting() const { return m_plotting; }
    NiSourceTexture* GetTexture() const { return m_texture; }
    NiPixelData* GetPixels() const { return m_pixels; }

    // The player's edits: applied and sent only while plotting (clearing always).
    void ClearCourse();
    void AddPoint(int32_t x, int32_t y);
    // Point numbers count from 1.
    void MovePoint(int32_t number, int32_t x, int32_t y);
    void DeletePoint(int32_t number);
    // The server's commands.
    void ApplyCommand(uint8_t command, uint8_t index, uint16_t x, uint16_t y);

private:
    uint32_t m_serial;
    NiPointer<NiSourceTexture> m_texture;
    int32_t m_top;
    int32_t m_bottom;
    int32_t m_left;
    int32_t m_right;
    uint32_t m_width;
    uint32_t m_height;
    uint32_t m_facet;
    std::vector<CoursePoint> m_points;
    bool m_plotting = false;
    NiPixelDataPtr m_pixels;
};
using QMCourseMapPtr = std::shared_ptr<QMCourseMap>;

// Opens the chart unless its window is already open: refused for an empty or inverted rectangle
// and for a facet above 5.
void OpenCourseMap(uint32_t serial, uint16_t x1, uint16_t y1, uint16_t x2, uint16_t y2, uint16_t width,
                   uint16_t height, uint16_t facet);
// A received map command for an open chart; nothing for another serial.
void OnCourseMapCommand(uint32_t serial, uint8_t command, uint8_t index, uint16_t x, uint16_t y);
QMCourseMapPtr FindCourseMap(uint32_t serial);
size_t GetCourseMapCount();
// Destroys every course map (program end).
void ClearCourseMaps();

void RegisterCourseMapLuaFunctions(LuaScriptHost& host);
} // namespace qm_maps
