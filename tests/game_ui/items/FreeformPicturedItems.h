// Items of a freeform container view drawn by their own sprite components: each a 32 x 32 art
// definition over a texture of its own, lying at a layout point of the chest.
#pragma once

#include "render/components/QMObjectComponentSprite.h"
#include "world/definitions/QMObjectDefinition.h"
#include "world/definitions/QMShaderFilename.h"
#include "world/objects/ObjectTypes.h"
#include "world/objects/QMObject.h"
#include "world/objects/QMObjectComponentContainer.h"

#include <gtest/gtest.h>

#include <memory>

namespace FreeformTest
{
constexpr uint32_t kPicturedArtSize = 32;

struct Pictured
{
    uint32_t id;
    uint32_t art;
    const char* texture;
    int32_t x;
    int32_t y;
};

// Gives the item its picture and puts it into the chest at its point; null when the sprite does
// not take the art.
inline std::shared_ptr<QMObjectComponentSprite> PutPictured(const std::shared_ptr<QMObject>& item,
                                                            const Pictured& pictured, uint64_t chestId,
                                                            QMObjectComponentContainer& chest)
{
    item->SetDisplayGraphic(pictured.art);
    item->SetContainerId(chestId);
    item->SetPosition(QMCellPosition{pictured.x, pictured.y, 0});
    auto definition = std::make_shared<QMObjectDefinition>();
    definition->SetArtId(pictured.art);
    definition->SetBlockA({0, 0, kPicturedArtSize, kPicturedArtSize, 0, 0});
    definition->SetShader0(MakeQMShaderFilename(pictured.texture));
    auto sprite = std::make_shared<QMObjectComponentSprite>();
    if (!sprite->Attach(item, definition) || !sprite->HasArt())
        return nullptr;
    item->AddComponent(kComponentGraphics, sprite);
    chest.AddItem(pictured.id);
    return sprite;
}
} // namespace FreeformTest
