// A recorder of the generic gump windows the handlers open, update and close; installed while it
// lives.
#pragma once

#include "game/handlers/HandlerServices.h"

#include <memory>
#include <string>
#include <vector>

class RecordingGumps final : public IHandlerGumps
{
public:
    struct Gump final : IGenericGumpWindow
    {
        void Update(const std::vector<uint8_t>& newLayout, const std::vector<std::u16string>& newLines,
                    uint32_t newLineCount) override
        {
            layout = newLayout;
            lines = newLines;
            lineCount = newLineCount;
            ++updates;
        }
        std::vector<uint8_t> layout;
        std::vector<std::u16string> lines;
        uint32_t lineCount = 0;
        uint32_t serial = 0;
        uint32_t gumpId = 0;
        uint32_t x = 0;
        uint32_t y = 0;
        int updates = 0;
    };

    RecordingGumps() = default;
    RecordingGumps(const RecordingGumps&) = delete;
    RecordingGumps& operator=(const RecordingGumps&) = delete;

    void CreateGenericGump(const std::vector<uint8_t>& layout, const std::vector<std::u16string>& lines,
                           uint32_t lineCount, uint32_t serial, uint32_t gumpId, uint32_t x,
                           uint32_t y) override
    {
        auto gump = std::make_unique<Gump>();
        gump->layout = layout;
        gump->lines = lines;
        gump->lineCount = lineCount;
        gump->serial = serial;
        gump->gumpId = gumpId;
        gump->x = x;
        gump->y = y;
        open.push_back(std::move(gump));
    }
    IGenericGumpWindow* FindGenericGump(uint32_t gumpId) override
    {
        for (const auto& gump : open)
            if (gump->gumpId == gumpId)
                return gump.get();
        return nullptr;
    }
    void CloseGenericGumps(uint32_t gumpId) override
    {
        closed.push_back(gumpId);
        std::erase_if(open, [gumpId](const std::unique_ptr<Gump>& gump) { return gump->gumpId == gumpId; });
    }

    std::string Layout(size_t index) const
    {
        return std::string(open.at(index)->layout.begin(), open.at(index)->layout.end());
    }

    std::vector<std::unique_ptr<Gump>> open;
    std::vector<uint32_t> closed;

private:
    ScopedService<IHandlerGumps> m_slot{this};
};
