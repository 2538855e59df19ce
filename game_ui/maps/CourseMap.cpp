// Sea-chart course maps and their script functions.
#include "game_ui/maps/CourseMap.h"

#include "game_ui/gumps/GumpManager.h"
#include "game_ui/interface/ChatText.h"
#include "game_ui/interface/GameInterface.h"
#include "game_ui/interface/InterfaceSingletons.h"
#include "game_ui/interface/LoginLuaFunctions.h"
#include "game_ui/interface/ScriptArguments.h"
#include "game_ui/maps/FacetMapImages.h"
#include "script/LuaScriptHost.h"
#include "script/ScriptVarSetters.h"
#include "ui/core/CorvelInterface.h"
#include "ui/definitions/ResourceFactory.h"

#include <lua.hpp>

#include <map>

namespace qm_maps
{
namespace
{
constexpr int32_t kChatSystemChannel = 1;

std::map<uint32_t, QMCourseMapPtr>& Registry()
{
    static std::map<uint32_t, QMCourseMapPtr> registry;
    return registry;
}

void SetActiveObject(uint32_t serial)
{
    LuaScriptHost* host = GetScriptVarHost();
    LuaVariablePath path;
    if (host != nullptr && host->MakeVariablePath(0, path, "SystemData.ActiveObject.Id"))
        ScriptVarSetUInt(path, serial);
}

// Once until delivered: the window reads the whole chart when it comes, so a server's burst of
// commands refreshes it once a frame, not once a command.
void RaiseCourseEvent(uint32_t eventId)
{
    CorvUi::CorvelInterface* ui = qm_interface::GetInterfaceHost();
    if (ui != nullptr && !ui->IsEventQueued(eventId))
        ui->QueueEvent(eventId);
}

void SendCommand(uint32_t serial, uint8_t command, uint8_t index, int32_t x, int32_t y)
{
    qm_gumps::SendCourseMapCommand(serial, command, index, static_cast<uint16_t>(x),
                                   static_cast<uint16_t>(y));
}

// ---- Script functions --------------------------------------------------------------------------

// The chart of a function's single id argument; null (after the argument error when it was
// missing or mistyped) otherwise.
QMCourseMapPtr ScriptChart(lua_State* state, LuaNativeFunction function, uint32_t* serialOut = nullptr)
{
    LuaData value(LuaData::kNumber);
    if (!qm_interface::ReadSingleScriptArgument(state, function, value))
        return nullptr;
    const uint32_t serial = qm_interface::ScriptObjectSerial(value);
    if (serialOut != nullptr)
        *serialOut = serial;
    return FindCourseMap(serial);
}

int ReleaseCourseMapFunction(lua_State* state)
{
    LuaData value(LuaData::kNumber);
    if (!qm_interface::ReadSingleScriptArgument(state, &ReleaseCourseMapFunction, value))
        return 0;
    const uint32_t serial = qm_interface::ScriptObjectSerial(value);
    if (Registry().erase(serial) == 0)
    {
        if (LuaScriptHost* host = LuaScriptHost::FromState(state))
            host->RaiseError(
                "Error in function call 'ReleaseCourseMap': Course map texture does not exist for id %d",
                static_cast<int32_t>(serial));
    }
    return 0;
}

int GetCourseMapWindowDimensionsFunction(lua_State* state)
{
    const QMCourseMapPtr chart = ScriptChart(state, &GetCourseMapWindowDimensionsFunction);
    // A chart without width would divide by zero.
    if (chart == nullptr || chart->GetRight() <= chart->GetLeft())
        return 0;
    const int32_t cellsWide = chart->GetRight() - chart->GetLeft();
    const int32_t cellsHigh = chart->GetBottom() - chart->GetTop();
    const float scale = static_cast<float>(chart->GetWidth()) / static_cast<float>(cellsWide);
    const auto pixelWidth = static_cast<int32_t>(static_cast<float>(cellsWide) * scale);
    const auto pixelHeight =
        static_cast<int32_t>(static_cast<float>(cellsHigh) / static_cast<float>(cellsWide) *
                             static_cast<float>(chart->GetWidth()));
    lua_pushnumber(state, chart->GetWidth());
    lua_pushnumber(state, chart->GetHeight());
    lua_pushnumber(state, pixelWidth);
    lua_pushnumber(state, pixelHeight);
    lua_pushnumber(state, scale);
    return 5;
}

int GetCourseMapDataFunction(lua_State* state)
{
    const QMCourseMapPtr chart = ScriptChart(state, &GetCourseMapDataFunction);
    if (chart == nullptr || chart->GetPoints().empty())
        return 0;
    const std::vector<CoursePoint>& points = chart->GetPoints();
    for (const bool xs : {true, false})
    {
        lua_createtable(state, static_cast<int>(points.size()), 0);
        for (size_t i = 0; i < points.size(); ++i)
        {
            lua_pushnumber(state, xs ? points[i].x : points[i].y);
            lua_rawseti(state, -2, static_cast<int>(i + 1));
        }
    }
    return 2;
}

int CourseMapIsPlottingFunction(lua_State* state)
{
    const QMCourseMapPtr chart = ScriptChart(state, &CourseMapIsPlottingFunction);
    if (chart == nullptr)
        return 0;
    lua_pushboolean(state, chart->IsPlotting() ? 1 : 0);
    return 1;
}

int CourseMapPlotToggleFunction(lua_State* state)
{
    uint32_t serial = 0;
    if (ScriptChart(state, &CourseMapPlotToggleFunction, &serial) != nullptr)
        SendCommand(serial, kCourseTogglePlotting, 0, 0, 0);
    return 0;
}

int CourseMapClearCourseFunction(lua_State* state)
{
    if (const QMCourseMapPtr chart = ScriptChart(state, &CourseMapClearCourseFunction))
        chart->ClearCourse();
    return 0;
}

int CourseMapAddPointFunction(lua_State* state)
{
    LuaData values[3] = {LuaData(LuaData::kNumber), LuaData(LuaData::kNumber), LuaData(LuaData::kNumber)};
    if (!qm_interface::ReadTopScriptArguments(state, &CourseMapAddPointFunction, 3, values))
        return 0;
    if (const QMCourseMapPtr chart = FindCourseMap(qm_interface::ScriptObjectSerial(values[0])))
        chart->AddPoint(qm_interface::TruncateScriptNumber(values[1].GetNumber()),
                        qm_interface::TruncateScriptNumber(values[2].GetNumber()));
    return 0;
}

int CourseMapMovePointFunction(lua_State* state)
{
    LuaData values[4] = {LuaData(LuaData::kNumber), LuaData(LuaData::kNumber), LuaData(LuaData::kNumber),
                         LuaData(LuaData::kNumber)};
    if (!qm_interface::ReadTopScriptArguments(state, &CourseMapMovePointFunction, 4, values))
        return 0;
    if (const QMCourseMapPtr chart = FindCourseMap(qm_interface::ScriptObjectSerial(values[0])))
        chart->MovePoint(qm_interface::TruncateScriptNumber(values[1].GetNumber()),
                         qm_interface::TruncateScriptNumber(values[2].GetNumber()),
                         qm_interface::TruncateScriptNumber(values[3].GetNumber()));
    return 0;
}

int CourseMapDeletePointFunction(lua_State* state)
{
    LuaData values[2] = {LuaData(LuaData::kNumber), LuaData(LuaData::kNumber)};
    if (!qm_interface::ReadTopScriptArguments(state, &CourseMapDeletePointFunction, 2, values))
        return 0;
    if (const QMCourseMapPtr chart = FindCourseMap(qm_interface::ScriptObjectSerial(values[0])))
        chart->DeletePoint(qm_interface::TruncateScriptNumber(values[1].GetNumber()));
    return 0;
}
} // namespace

uint32_t CourseTextureSide(int32_t cells)
{
    uint32_t side = 4;
    while (side < kMaxCourseTextureSide && static_cast<int64_t>(side) < cells)
        side *= 2;
    return side;
}

std::string CourseMapWindowName(uint32_t serial)
{
    return "CourseMapWindow" + std::to_string(static_cast<int32_t>(serial));
}

std::string CourseMapTextureName(uint32_t serial)
{
    return "CourseMap" + std::to_string(static_cast<int32_t>(serial));
}

QMCourseMap::QMCourseMap(uint32_t serial, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t width,
                         uint32_t height, uint32_t facet)
    : m_serial(serial), m_top(y1), m_bottom(y2), m_left(x1), m_right(x2), m_width(width), m_height(height),
      m_facet(facet)
{
    const uint32_t textureWidth = CourseTextureSide(x2 - x1);
    const uint32_t textureHeight = CourseTextureSide(y2 - y1);
    m_pixels = new NiPixelData(textureWidth, textureHeight, NiPixelFormat::DXT1, 1, 1);
    m_texture = CreatePaintableTexture(m_pixels);
    if (CorvUi::ResourceFactory* factory = qm_interface::GetInterfaceResourceFactory())
        factory->SetTexture(CourseMapTextureName(serial), m_texture);

    const uint32_t centreX = static_cast<uint32_t>(x2 - x1) / 2 + static_cast<uint32_t>(x1);
    const uint32_t centreY = static_cast<uint32_t>(y2 - y1) / 2 + static_cast<uint32_t>(y1);
    const int32_t area = FindMapArea(m_facet, static_cast<int32_t>(centreX), static_cast<int32_t>(centreY));
    CopyFacetImageBlocks(m_facet, m_facet, area, y1, x1, textureWidth, textureHeight, 0, m_pixels);
}

QMCourseMap::~QMCourseMap()
{
    if (m_plotting)
        SendCommand(m_serial, kCourseTogglePlotting, 0, 0, 0);
    if (CorvUi::ResourceFactory* factory = qm_interface::GetInterfaceResourceFactory())
        factory->RemoveTexture(CourseMapTextureName(m_serial));
    m_points.clear();
    m_texture = nullptr;
}

void QMCourseMap::ClearCourse()
{
    m_points.clear();
    RaiseCourseEvent(kEventCourseMapDataUpdated);
    SendCommand(m_serial, kCourseClear, 0, 0, 0);
}

void QMCourseMap::AddPoint(int32_t x, int32_t y)
{
    if (!m_plotting || m_points.size() >= kMaxCoursePoints)
        return;
    m_points.push_back(CoursePoint{x, y, 0});
    RaiseCourseEvent(kEventCourseMapDataUpdated);
    SendCommand(m_serial, kCourseAddPoint, 0, x, y);
}

void QMCourseMap::MovePoint(int32_t number, int32_t x, int32_t y)
{
    if (!m_plotting || number < 1 || static_cast<size_t>(number) > m_points.size())
        return;
    m_points[static_cast<size_t>(number - 1)] = CoursePoint{x, y, 0};
    RaiseCourseEvent(kEventCourseMapDataUpdated);
    SendCommand(m_serial, kCourseMovePoint, static_cast<uint8_t>(number - 1), x, y);
}

void QMCourseMap::DeletePoint(int32_t number)
{
    if (!m_plotting || number < 1 || static_cast<size_t>(number) > m_points.size())
        return;
    m_points.erase(m_points.begin() + (number - 1));
    RaiseCourseEvent(kEventCourseMapDataUpdated);
    SendCommand(m_serial, kCourseDeletePoint, static_cast<uint8_t>(number - 1), 0, 0);
}

void QMCourseMap::ApplyCommand(uint8_t command, uint8_t index, uint16_t x, uint16_t y)
{
    switch (command)
    {
    case kCourseAddPoint:
        // The server gets no more points than the player could plot.
        if (m_points.size() >= kMaxCoursePoints)
            return;
        m_points.push_back(CoursePoint{x, y, 0});
        RaiseCourseEvent(kEventCourseMapDataUpdated);
        return;
    case kCourseClear:
        m_points.clear();
        RaiseCourseEvent(kEventCourseMapDataUpdated);
        return;
    case kCoursePlotting:
        if (index > 1)
            return;
        m_plotting = index == 1;
        RaiseCourseEvent(kEventCourseMapStateUpdated);
        return;
    case kCourseNotice:
        qm_interface::AddChatTextFromTid(kCourseMapNoticeText, kChatSystemChannel);
        return;
    default:
        return;
    }
}

void OpenCourseMap(uint32_t serial, uint16_t x1, uint16_t y1, uint16_t x2, uint16_t y2, uint16_t width,
                   uint16_t height, uint16_t facet)
{
    // An empty or inverted chart has no texture to show; facets above 5 do not exist.
    if (x2 <= x1 || y2 <= y1 || facet >= kFacetCount)
        return;
    const std::string windowName = CourseMapWindowName(serial);
    CorvUi::CorvelInterface* ui = qm_interface::GetInterfaceHost();
    if (ui != nullptr && ui->FindWindow(windowName) != nullptr)
        return;
    Registry()[serial] = std::make_shared<QMCourseMap>(serial, x1, y1, x2, y2, width, height, facet);
    SetActiveObject(serial);
    if (ui != nullptr)
        ui->CreateWindowFromTemplate(windowName, "CourseMapWindow", "Root", true);
}

void OnCourseMapCommand(uint32_t serial, uint8_t command, uint8_t index, uint16_t x, uint16_t y)
{
    const QMCourseMapPtr chart = FindCourseMap(serial);
    if (chart == nullptr)
        return;
    SetActiveObject(serial);
    chart->ApplyCommand(command, index, x, y);
}

QMCourseMapPtr FindCourseMap(uint32_t serial)
{
    const auto found = Registry().find(serial);
    return found != Registry().end() ? found->second : nullptr;
}

size_t GetCourseMapCount()
{
    return Registry().size();
}

void ClearCourseMaps()
{
    // Destructors send; the registry is emptied first so that nothing finds a dying chart.
    std::map<uint32_t, QMCourseMapPtr> dying;
    dying.swap(Registry());
    dying.clear();
}

void RegisterCourseMapLuaFunctions(LuaScriptHost& host)
{
    host.RegisterFunction("ReleaseCourseMap", &ReleaseCourseMapFunction);
    host.RegisterFunction("GetCourseMapWindowDimensions", &GetCourseMapWindowDimensionsFunction);
    host.RegisterFunction("GetCourseMapData", &GetCourseMapDataFunction);
    host.RegisterFunction("CourseMapIsPlotting", &CourseMapIsPlottingFunction);
    host.RegisterFunction("CourseMapPlotToggle", &CourseMapPlotToggleFunction);
    host.RegisterFunction("CourseMapClearCourse", &CourseMapClearCourseFunction);
    host.RegisterFunction("CourseMapAddPoint", &CourseMapAddPointFunction);
    host.RegisterFunction("CourseMapMovePoint", &CourseMapMovePointFunction);
    host.RegisterFunction("CourseMapDeletePoint", &CourseMapDeletePointFunction);
}
} // namespace qm_maps
