// The enhanced paperdoll picture: frames of the paperdoll frame sets for the body and each worn
// item, composed on the CPU into a power-of-two 32-bit image with its layer mask.
#include "game_ui/scenes/HVPaperdollTexture.h"

#include "game_ui/scenes/PaperdollTextures.h"
#include "world/definitions/IQMObjectDefinition.h"
#include "world/definitions/QMMobFrameSet.h"
#include "world/objects/IQMObject.h"
#include "world/objects/ObjectServices.h"
#include "world/objects/QMObjectComponentEquipment.h"

namespace PaperdollTextures
{
namespace
{
constexpr uint32_t kMaxRedirectDepth = 5;
constexpr uint16_t kFallbackPaperdollBody = 400;

// Layers the paperdoll never paints from the equipment order: none, backpack, mount.
bool IsUnpaintedPaperdollLayer(int32_t layer)
{
    return layer <= 0 || layer == QMObjectComponentEquipment::kBackpackLayer ||
           layer == QMObjectComponentEquipment::kMountLayer ||
           layer >= QMObjectComponentEquipment::kScannedLayers;
}

// The paperdoll animation's definition of an item definition, when it names one.
std::shared_ptr<const IQMObjectDefinition>
PaperdollAnimationDefinition(std::shared_ptr<const IQMObjectDefinition> definition)
{
    if (definition != nullptr && definition->HasProperty(kPaperdollAnimationProperty))
        return FindObjectDefinition(kBodyDefinitionBase +
                                    definition->GetProperty(kPaperdollAnimationProperty));
    return definition;
}
} // namespace

std::optional<MobFrameEntry> ResolveItemFrame(const QMMobFrameSet& frameSet, uint16_t group, uint32_t depth,
                                              const IQMObjectDefinition& definition,
                                              const std::shared_ptr<const IQMObjectDefinition>& body)
{
    if (depth >= kMaxRedirectDepth)
        return std::nullopt;
    if (definition.HasProperty(kRedirectProperty))
    {
        const std::shared_ptr<const IQMObjectDefinition> next =
            FindObjectDefinition(kBodyDefinitionBase + definition.GetProperty(kRedirectProperty));
        if (next != nullptr)
        {
            if (std::optional<MobFrameEntry> frame =
                    ResolveItemFrame(frameSet, group, depth + 1, *next, body))
                return frame;
        }
    }
    const uint32_t key = definition.GetAppearance(body);
    return FindFrameEntry(frameSet, group, static_cast<uint16_t>(key));
}

HVPaperdollTexture::HVPaperdollTexture(uint64_t objectId) : PaperdollTexture(objectId) {}

HVPaperdollTexture::~HVPaperdollTexture() = default;

bool HVPaperdollTexture::ChooseFrameSet(const IQMObjectDefinition& body)
{
    const bool second = body.GetProperty(kFrameSetChoiceProperty) != 0;
    m_frameSet = GetPaperdollFrameSet(second ? kPaperdollFrameSet1 : kPaperdollFrameSet0);
    m_group = second ? 1 : 0;
    return m_frameSet != nullptr;
}

bool HVPaperdollTexture::MakeLayer(PaperdollLayer& record, const ResolvedFrame& found, uint32_t hue,
                                   uint8_t layer)
{
    record.draw = MobDrawRecord();
    record.draw.frameTable = found.frameSet;
    record.draw.frame = found.frame;
    record.draw.palette = FindPalette(found.frameSet, hue);
    record.hue = hue;
    record.layer = layer;
    return true;
}

std::shared_ptr<PaletteData> HVPaperdollTexture::FindPalette(const std::shared_ptr<QMMobFrameSet>& frameSet,
                                                             uint32_t hue)
{
    // A character shows few hues; a bound keeps a texture whose hues keep changing small.
    constexpr size_t kMaxPalettes = 64;
    const auto key = std::make_pair(frameSet.get(), hue);
    if (const auto found = m_palettes.find(key); found != m_palettes.end())
        return found->second.palette;
    if (m_palettes.size() >= kMaxPalettes)
        m_palettes.clear();
    std::shared_ptr<PaletteData> palette = GetFramePalette(*frameSet, static_cast<int32_t>(hue));
    m_palettes[key] = {frameSet, palette};
    return palette;
}

bool HVPaperdollTexture::ResolveBodyLayer(PaperdollLayer& record, uint32_t bodyId, uint32_t hue)
{
    if (m_frameSet == nullptr)
        return false;
    const uint32_t body = bodyId > kBodyDefinitionBase ? bodyId - kBodyDefinitionBase : bodyId;
    ResolvedFrame found{m_frameSet, {}};
    std::optional<MobFrameEntry> frame = FindFrameEntry(*m_frameSet, m_group, static_cast<uint16_t>(body));
    if (!frame)
    {
        found.frameSet = GetPaperdollFrameSet(kPaperdollFrameSet0);
        frame = found.frameSet != nullptr ? FindFrameEntry(*found.frameSet, 0, kFallbackPaperdollBody)
                                          : std::nullopt;
    }
    if (!frame)
        return false;
    found.frame = *frame;
    return MakeLayer(record, found, hue, 0);
}

std::optional<ResolvedFrame> HVPaperdollTexture::FindItemFrame(const IQMObjectDefinition& definition)
{
    const std::shared_ptr<const IQMObjectDefinition> body = CurrentBodyDefinition();
    if (m_frameSet != nullptr)
    {
        if (std::optional<MobFrameEntry> frame = ResolveItemFrame(*m_frameSet, m_group, 0, definition, body))
            return ResolvedFrame{m_frameSet, *frame};
    }
    const std::shared_ptr<QMMobFrameSet> fallback = GetPaperdollFrameSet(kPaperdollFrameSet0);
    if (fallback != nullptr)
    {
        if (std::optional<MobFrameEntry> frame = ResolveItemFrame(*fallback, 0, 0, definition, body))
            return ResolvedFrame{fallback, *frame};
    }
    return std::nullopt;
}

std::vector<uint8_t> HVPaperdollTexture::CollectLayers()
{
    std::vector<uint8_t> layers;
    const std::shared_ptr<QMObjectComponentEquipment> equipment = GetEquipment();
    if (equipment == nullptr)
        return layers;
    for (int32_t position = 0; position < QMObjectComponentEquipment::kScannedLayers; ++position)
    {
        const int32_t layer = equipment->GetDrawLayer(position);
        if (!IsUnpaintedPaperdollLayer(layer))
            layers.push_back(static_cast<uint8_t>(layer));
    }
    return layers;
}

bool HVPaperdollTexture::ResolveLayer(PaperdollLayer& record, uint8_t layer)
{
    const std::shared_ptr<QMObjectComponentEquipment> equipment = GetEquipment();
    const uint64_t itemId = equipment != nullptr ? equipment->GetLayerItem(layer) : 0;
    const std::shared_ptr<IQMObject> item = itemId != 0 ? FindWorldObject(itemId) : nullptr;
    if (item == nullptr)
        return false;
    std::shared_ptr<const IQMObjectDefinition> definition = FindObjectDefinition(item->GetType());
    if (layer == kSecondaryTypeLayer && item->GetDisplayGraphic() != 0)
    {
        if (auto secondary = FindObjectDefinition(item->GetDisplayGraphic()))
            definition = std::move(secondary);
    }
    definition = PaperdollAnimationDefinition(std::move(definition));
    if (definition == nullptr)
        return false;
    const std::optional<ResolvedFrame> found = FindItemFrame(*definition);
    return found && MakeLayer(record, *found, item->GetHue(), layer);
}

bool HVPaperdollTexture::ComposeFrom(uint32_t bodyId, uint32_t hue)
{
    std::vector<PaperdollLayer> records(1);
    if (!ResolveBodyLayer(records.front(), bodyId, hue))
        return false;
    for (const uint8_t layer : CollectLayers())
    {
        PaperdollLayer record;
        if (ResolveLayer(record, layer))
            records.push_back(std::move(record));
    }
    return ComposeLayers(records);
}

bool HVPaperdollTexture::Rebuild()
{
    if (!PaperdollTexture::Rebuild() || !LoadFrameSets())
        return false;
    const std::shared_ptr<const IQMObjectDefinition> body = GetBodyDefinition();
    if (body == nullptr || !ChooseFrameSet(*body))
        return false;
    return ComposeFrom(GetBodyId(), GetBodyHue());
}

bool HVPaperdollTexture::ComposeLayers(const std::vector<PaperdollLayer>& records)
{
    MobDrawRecords draws;
    draws.reserve(records.size());
    for (const PaperdollLayer& record : records)
        draws.push_back(record.draw);
    const MobDrawBounds box = GetDrawRecordBounds(draws);
    uint32_t width = 0;
    uint32_t height = 0;
    GetMobTextureSize(int64_t{box.right} - box.left, int64_t{box.bottom} - box.top, width, height);
    SetOffsets(box.left, box.top);
    const NiPointer<NiPixelData> pixels = PreparePixels(width, height, true);
    auto* const texels = reinterpret_cast<uint32_t*>(pixels->GetPixels(0));
    if (texels == nullptr)
        return false;
    for (const PaperdollLayer& record : records)
    {
        const MobFrameTarget target{static_cast<int32_t>(width), static_cast<int32_t>(height),
                                    static_cast<int32_t>(width), record.draw.x - box.left,
                                    -record.draw.y - box.top};
        if (record.draw.palette == nullptr)
            continue;
        DrawFrame(record.draw.frame, *record.draw.palette, texels, target, record.draw.mirrored);
        if (record.layer != 0)
            DecodeFrameMask(record.draw.frame, MaskData(), target, record.layer);
    }
    Publish(pixels);
    return true;
}
} // namespace PaperdollTextures
