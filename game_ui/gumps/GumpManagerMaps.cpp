// Course maps and spellbook contents: the sea-chart messages (0x90, 0xF5, 0x56) handed to the
// course maps, the map command sent back, and a spellbook's contents (0xBF 0x1B) kept in the
// book's spellbook component and published through the Spellbook model.
#include "game_ui/gumps/GumpManager.h"

#include "game_ui/maps/CourseMap.h"
#include "game_ui/minimodels/CMiniModelType.h"
#include "game_ui/minimodels/MiniModelTable.h"
#include "world/objects/IQMObject.h"
#include "world/objects/ObjectServices.h"
#include "world/objects/ObjectTypes.h"
#include "world/objects/QMObjectComponentSpellbook.h"

namespace qm_gumps
{
void GumpManager::OnCourseMap(QMNetMessageReceivePtr message)
{
    if (message != nullptr)
        ReadCourseMap(*message, false);
}

void GumpManager::OnCourseMapFacet(QMNetMessageReceivePtr message)
{
    if (message != nullptr)
        ReadCourseMap(*message, true);
}

void GumpManager::ReadCourseMap(QMNetMessageReceive& message, bool withFacet)
{
    uint32_t mapId = 0;
    uint16_t art = 0;
    uint16_t fields[6] = {}; // x1, y1, x2, y2, width, height
    uint16_t facet = 0;
    message.ReadUInt32(mapId);
    message.ReadUInt16(art);
    for (uint16_t& field : fields)
        message.ReadUInt16(field);
    if (withFacet)
        message.ReadUInt16(facet);
    // The course maps refuse what they cannot show (an empty chart, an unknown facet).
    qm_maps::OpenCourseMap(mapId, fields[0], fields[1], fields[2], fields[3], fields[4], fields[5], facet);
}

void GumpManager::OnCourseMapCommand(QMNetMessageReceivePtr message)
{
    if (message == nullptr)
        return;
    uint32_t mapId = 0;
    uint8_t action = 0;
    uint8_t flag = 0;
    uint16_t x = 0;
    uint16_t y = 0;
    message->ReadUInt32(mapId);
    message->ReadUInt8(action);
    message->ReadUInt8(flag);
    message->ReadUInt16(x);
    message->ReadUInt16(y);
    qm_maps::OnCourseMapCommand(mapId, action, flag, x, y);
}

QMNetMessageSendPtr BuildCourseMapCommand(uint32_t mapId, uint8_t action, uint8_t flag, uint16_t x,
                                          uint16_t y)
{
    QMNetMessageSendPtr message = CreateGameMessage(kCourseMapCommandMessage, false);
    message->WriteUInt32(mapId);
    message->WriteUInt8(action);
    message->WriteUInt8(flag);
    message->WriteUInt16(x);
    message->WriteUInt16(y);
    return message;
}

void SendCourseMapCommand(uint32_t mapId, uint8_t action, uint8_t flag, uint16_t x, uint16_t y)
{
    SendGumpMessage(BuildCourseMapCommand(mapId, action, flag, x, y));
}

void GumpManager::OnSpellbookContents(QMNetMessageReceivePtr message)
{
    if (message == nullptr)
        return;
    uint16_t unused = 0;
    uint32_t bookId = 0;
    uint16_t graphic = 0;
    uint16_t offset = 0;
    uint8_t contents[8] = {};
    message->ReadUInt16(unused);
    message->ReadUInt32(bookId);
    message->ReadUInt16(graphic);
    message->ReadUInt16(offset);
    // Byte k holds spells 8k + 1 to 8k + 8: the eight bytes form a little-endian value.
    message->ReadBytes(sizeof(contents), contents);
    uint32_t halves[2] = {};
    for (int k = 0; k < 8; ++k)
        halves[k / 4] |= uint32_t{contents[k]} << (8 * (k % 4));

    if (const std::shared_ptr<IQMObject> book = FindWorldObject(bookId))
    {
        if (const auto spellbook = std::dynamic_pointer_cast<QMObjectComponentSpellbook>(
                book->GetComponent(kComponentSpellbook)))
        {
            spellbook->SetContents(graphic, offset, halves[0], halves[1]);
        }
        else
        {
            auto created =
                std::make_shared<QMObjectComponentSpellbook>(graphic, offset, halves[0], halves[1]);
            if (created->Attach(book, nullptr))
                book->AddComponent(kComponentSpellbook, created);
        }
    }
    qm_minimodels::UpdateMiniModel(qm_minimodels::FindMiniModelTable(), qm_minimodels::kModelSpellbook,
                                   bookId);
}
} // namespace qm_gumps
