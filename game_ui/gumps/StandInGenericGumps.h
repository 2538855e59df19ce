// The generic gump windows until they are drawn: each gump the server opens is kept as a record
// in the list of open gumps (layout, lines, serial, id, position), updated in place and closed
// as the handlers ask, and shows nothing.
#pragma once

#include "game/handlers/HandlerServices.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qm_gumps
{

class StandInGenericGump final : public IGenericGumpWindow
{
public:
    void Update(const std::vector<uint8_t>& newLayout, const std::vector<std::u16string>& newLines,
                uint32_t newLineCount) override;

    std::vector<uint8_t> layout;
    std::vector<std::u16string> lines;
    uint32_t lineCount = 0;
    uint32_t serial = 0;
    uint32_t gumpId = 0;
    uint32_t x = 0;
    uint32_t y = 0;
    uint32_t updates = 0;
};

class StandInGenericGumps final : public IHandlerGumps
{
public:
    void CreateGenericGump(const std::vector<uint8_t>& layout, const std::vector<std::u16string>& lines,
                           uint32_t lineCount, uint32_t serial, uint32_t gumpId, uint32_t x,
                           uint32_t y) override;
    IGenericGumpWindow* FindGenericGump(uint32_t gumpId) override;
    void CloseGenericGumps(uint32_t gumpId) override;

    // The open gumps in the order they opened.
    const std::vector<std::unique_ptr<StandInGenericGump>>& GetOpenGumps() const { return m_open; }
    void CloseAll() { m_open.clear(); }

private:
    std::vector<std::unique_ptr<StandInGenericGump>> m_open;
};

StandInGenericGumps& GetStandInGenericGumps();
// Installs the stand-in as the handlers' gump windows, or takes it away (closing every gump).
void InstallStandInGenericGumps();
void RemoveStandInGenericGumps();

} // namespace qm_gumps
