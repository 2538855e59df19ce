// The paperdoll picture composed from the frames of the two paperdoll frame sets: the body's
// frame, then the frame of every worn item in the equipment's paperdoll draw order, through the
// hue palettes of the frame set, into a power-of-two image with its layer mask.
#pragma once

#include "game_ui/scenes/PaperdollTexture.h"
#include "render/components/MobAnimTexture.h"

#include <map>
#include <memory>
#include <optional>
#include <vector>

class QMMobFrameSet;

namespace PaperdollTextures
{
// One drawn layer of a composition: the frame with its hue and palette, and the layer number
// its pixels write into the mask (0: the body, none).
struct PaperdollLayer
{
    MobDrawRecord draw;
    uint32_t hue = 0;
    uint8_t layer = 0;
};

// A frame found for a definition, with the frame set it came from.
struct ResolvedFrame
{
    std::shared_ptr<QMMobFrameSet> frameSet;
    MobFrameEntry frame;
};

// The frame of an item definition worn by the body: through its redirect (property 8) chain, at
// most five definitions deep, else the entry of its paperdoll art id in the group.
std::optional<MobFrameEntry> ResolveItemFrame(const QMMobFrameSet& frameSet, uint16_t group, uint32_t depth,
                                              const IQMObjectDefinition& definition,
                                              const std::shared_ptr<const IQMObjectDefinition>& body);

class HVPaperdollTexture : public PaperdollTexture
{
public:
    explicit HVPaperdollTexture(uint64_t objectId);
    ~HVPaperdollTexture() override;

    bool Rebuild() override;
    bool IsLegacy() const override { return false; }

    uint16_t GetGroup() const { return m_group; }
    const std::shared_ptr<QMMobFrameSet>& GetFrameSet() const { return m_frameSet; }

    // The layers the equipment's paperdoll draw order paints, in order (the kinds' own rule).
    virtual std::vector<uint8_t> CollectLayers();
    // The drawn record of one layer; false when the layer is left out.
    virtual bool ResolveLayer(PaperdollLayer& record, uint8_t layer);

    // The composition: box, size, pixels and mask of the records, then the publishing.
    bool ComposeLayers(const std::vector<PaperdollLayer>& records);

protected:
    // The wearer's body definition that items are resolved for.
    virtual std::shared_ptr<const IQMObjectDefinition> CurrentBodyDefinition() const
    {
        return GetBodyDefinition();
    }
    // Chooses the frame set and group by the body definition's frame-set choice.
    bool ChooseFrameSet(const IQMObjectDefinition& body);
    // The body's frame (falling back to body 400 of frame set 64), drawn with the body hue.
    bool ResolveBodyLayer(PaperdollLayer& record, uint32_t bodyId, uint32_t hue);
    // The frame of a definition in the chosen set and group, else in frame set 64 group 0.
    std::optional<ResolvedFrame> FindItemFrame(const IQMObjectDefinition& definition);
    bool MakeLayer(PaperdollLayer& record, const ResolvedFrame& found, uint32_t hue, uint8_t layer);
    bool ComposeFrom(uint32_t bodyId, uint32_t hue);

private:
    // The frame set's palette for a hue, kept while the texture lives (it keeps the set too).
    std::shared_ptr<PaletteData> FindPalette(const std::shared_ptr<QMMobFrameSet>& frameSet, uint32_t hue);

    struct CachedPalette
    {
        std::shared_ptr<QMMobFrameSet> frameSet;
        std::shared_ptr<PaletteData> palette;
    };

    std::shared_ptr<QMMobFrameSet> m_frameSet;
    uint16_t m_group = 0;
    std::map<std::pair<const QMMobFrameSet*, uint32_t>, CachedPalette> m_palettes;
};
} // namespace PaperdollTextures
