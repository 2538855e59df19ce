// Fuzz target for the gump manager's server messages and the request for the next hotbar action:
// the first byte, modulo 16, picks the open gump (0x24), the buy list (0x74), the sell list
// (0x9E), the trade (0x6F), the map details (0x90), the map details with a facet (0xF5), the map
// command (0x56), the spellbook contents (0xBF 0x1B), the context menu (0xBF 0x14), the book
// header (0xD4), the book pages (0x66), the hue picker (0x95), the profile (0xB8), the monitor
// request (0xE7), the highlight (0xE9) or the action request (0xea); the rest is the body behind
// the id (and behind the sub-command). Short bodies leave their fields at 0, no chart ever holds
// more than 50 points or a texture side above 4096, and the monitor keeps at most one entry per
// question.
#include "engine/core/NiInit.h"
#include "game_ui/gumps/GumpManager.h"
#include "game_ui/maps/CourseMap.h"
#include "game_ui/maps/FacetMapImages.h"
#include "game_ui/scenes/UIActions.h"
#include "net/buffers/BasicNetBuffer.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace
{
QMNetMessageReceivePtr GumpMessage(uint8_t id, const uint8_t* data, size_t size)
{
    auto buffer = std::make_shared<BasicNetBuffer>();
    buffer->Append(&id, 1);
    if (size > 0)
        buffer->Append(data, static_cast<uint32_t>(size));
    return std::make_shared<QMNetMessageReceive>(buffer, 1, id);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > 0xFFF0)
        return 0;
    static const bool engine = (NiInit(nullptr), true);
    (void)engine;
    qm_gumps::GumpManager* const gumps = qm_gumps::CreateGumpManager();
    const uint8_t* body = data + 1;
    const size_t bodySize = size - 1;
    const size_t monitoredBefore = gumps->GetMonitoredWindowCount();
    switch (data[0] % 16)
    {
    case 0:
        gumps->OnOpenGump(GumpMessage(0x24, body, bodySize));
        break;
    case 1:
        gumps->OnBuyList(GumpMessage(0x74, body, bodySize));
        break;
    case 2:
        gumps->OnSellList(GumpMessage(0x9E, body, bodySize));
        break;
    case 3:
        gumps->OnSecureTrade(GumpMessage(0x6F, body, bodySize));
        break;
    case 4:
        gumps->OnCourseMap(GumpMessage(0x90, body, bodySize));
        break;
    case 5:
        gumps->OnCourseMapFacet(GumpMessage(0xF5, body, bodySize));
        break;
    case 6:
        // A chart to command first, so that the commands reach one.
        qm_maps::OpenCourseMap(1, 0, 0, 16, 16, 16, 16, 0);
        gumps->OnCourseMapCommand(GumpMessage(0x56, body, bodySize));
        break;
    case 7:
        gumps->OnSpellbookContents(GumpMessage(0xBF, body, bodySize));
        break;
    case 8:
        gumps->OnContextMenu(GumpMessage(0xBF, body, bodySize));
        break;
    case 9:
        gumps->OnBookHeader(GumpMessage(0xD4, body, bodySize));
        break;
    case 10:
        gumps->OnBookPages(GumpMessage(0x66, body, bodySize));
        break;
    case 11:
        gumps->OnHuePicker(GumpMessage(0x95, body, bodySize));
        break;
    case 12:
        gumps->OnCharProfile(GumpMessage(0xB8, body, bodySize));
        break;
    case 13:
        gumps->OnMonitorRequest(GumpMessage(0xE7, body, bodySize));
        if (gumps->GetMonitoredWindowCount() > monitoredBefore + 1)
            __builtin_trap();
        break;
    case 14:
        gumps->OnHighlight(GumpMessage(0xE9, body, bodySize));
        break;
    default:
    {
        // A fresh request: only a value of 1 arms it.
        qm_scenes::UIActions* const actions = qm_scenes::CreateUIActions();
        actions->OnRequest(GumpMessage(0xEA, body, bodySize));
        const bool arming = bodySize >= 2 && body[0] == 0 && body[1] == 1;
        if (actions->IsRequestPending() != arming)
            __builtin_trap();
        qm_scenes::DestroyUIActions();
        break;
    }
    }
    if (bodySize >= 4)
    {
        const uint32_t serial =
            uint32_t{body[0]} << 24 | uint32_t{body[1]} << 16 | uint32_t{body[2]} << 8 | body[3];
        for (const uint32_t id : {serial, 1u})
        {
            const qm_maps::QMCourseMapPtr chart = qm_maps::FindCourseMap(id);
            if (chart != nullptr &&
                (chart->GetPoints().size() > qm_maps::kMaxCoursePoints ||
                 chart->GetFacet() >= qm_maps::kFacetCount ||
                 chart->GetPixels()->GetWidth(0) > qm_maps::kMaxCourseTextureSide ||
                 chart->GetRight() <= chart->GetLeft() || chart->GetBottom() <= chart->GetTop()))
                __builtin_trap();
        }
    }
    if (qm_maps::GetCourseMapCount() > 64)
        qm_maps::ClearCourseMaps();
    return 0;
}
