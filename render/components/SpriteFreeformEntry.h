// A sprite's picture in a container's freeform view: the private draw lists the sprite's art
// description is listed in. The list's own changed mark is the picture's rebuild request, so a
// colour change or a removal that marks the list is all the view needs to draw it again.
#pragma once

#include "render/world/QMDrawListMap.h"
#include "world/objects/IQMObjectGraphics.h"
#include "world/objects/ObjectTypes.h"

struct SpriteArtInfo;

class SpriteFreeformEntry final : public IFreeformViewEntry
{
public:
    // The list of each array the picture is drawn from.
    static constexpr size_t kPictureList = 2;

    bool NeedsRebuild() const override;
    void ClearRebuild() override;
    // The batch of the listed descriptions (one node per array, under one parent when there are
    // several); null when nothing is listed.
    NiAVObject* BuildDisplayNode() override;
    // Marks the array of the art id to be built again, when there is one.
    void MarkChanged(uint32_t artId);

    QMDrawListMap& GetDrawLists() { return m_drawLists; }

    // Places an art description in the view: the item's cell is its pixel position inside the
    // container, shifted to the art's anchor, on the screen plane that turns about the view
    // camera's first axis.
    static void PlaceArt(SpriteArtInfo& art, const QMCellPosition& cell, const NiPoint3& axis);

private:
    QMDrawListMap m_drawLists;
};
