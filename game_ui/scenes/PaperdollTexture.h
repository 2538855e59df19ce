// One character's paperdoll picture as a runtime UI texture: the base every kind derives, with
// the due-check that decides whether the worn equipment changed, the layer mask that names the
// equipment under a pixel, and the publishing of the image and its SystemData entry.
#pragma once

#include "engine/core/NiPixelData.h"
#include "engine/core/NiPointer.h"
#include "engine/core/NiSourceTexture.h"
#include "game_ui/minimodels/MiniModelServices.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class IQMObject;
class IQMObjectDefinition;
class QMObjectComponentEquipment;

namespace PaperdollTextures
{
// The signature of a character without equipment; also the high word of every signature.
constexpr uint32_t kSignatureSeed = 0x04C11DB7u;
constexpr uint32_t kBodyDefinitionBase = 10000000u;
// Definition properties the compositions read (the enhanced set, and the legacy set's 8 and 11).
constexpr uint8_t kRedirectProperty = 8;
constexpr uint8_t kFrameSetChoiceProperty = 10;
constexpr uint8_t kPaperdollAnimationProperty = 11;
// The layer whose item is drawn by its secondary type.
constexpr uint8_t kSecondaryTypeLayer = 15;
// Status flag bit 1: a female body.
constexpr uint32_t kFemaleFlag = 0x2;

// The 64-bit signature of the items worn on layers 0-25 (their ids, types and hues).
uint64_t ComputeEquipmentSignature(const QMObjectComponentEquipment* equipment);
// The body of a race (0-3, others read as 1) and gender (0 male, 1 female).
uint32_t GetRaceBody(int32_t race, bool female);

class PaperdollTexture : public qm_minimodels::IPaperdollTexture
{
public:
    explicit PaperdollTexture(uint64_t objectId);
    ~PaperdollTexture() override;
    PaperdollTexture(const PaperdollTexture&) = delete;
    PaperdollTexture& operator=(const PaperdollTexture&) = delete;

    // Names the texture, forces a composition and runs it.
    virtual void Create();
    // Takes the texture out of the UI and frees the mask.
    virtual void Release();
    // The due-check: true when the object's worn equipment changed since the last composition
    // (or one is forced). The kinds compose after it.
    bool Rebuild() override;
    // The equipment layer that drew the pixel; 0 for the body, nothing or a point outside.
    virtual uint8_t GetLayerAt(int32_t x, int32_t y) const;
    virtual bool IsLegacy() const = 0;

    uint32_t GetWidth() const { return m_width; }
    uint32_t GetHeight() const { return m_height; }
    int32_t GetXOffset() const { return m_xOffset; }
    int32_t GetYOffset() const { return m_yOffset; }
    const std::string& GetName() const { return m_name; }
    NiSourceTexture* GetEngineTexture() const { return m_texture; }
    const std::vector<uint8_t>& GetMask() const { return m_mask; }
    uint32_t GetMaskWidth() const { return m_maskWidth; }
    uint32_t GetMaskHeight() const { return m_maskHeight; }
    uint64_t GetObjectId() const { return m_objectId; }
    // The low word of the object id, signed: the id in names and script tables.
    int32_t GetPublicId() const { return static_cast<int32_t>(static_cast<uint32_t>(m_objectId)); }
    uint32_t GetBodyId() const { return m_bodyId; }
    uint32_t GetBodyHue() const { return m_bodyHue; }
    uint64_t GetSignature() const { return m_signature; }

protected:
    virtual const char* GetNamePrefix() const { return "paperdoll_texture"; }
    // The new image's pixel data: the current texture's when the size is unchanged, else new
    // pixel data of the format; every byte 0. The mask is sized and cleared with it.
    NiPointer<NiPixelData> PreparePixels(uint32_t width, uint32_t height, bool bgra);
    // Makes the engine texture, registers or replaces it in the UI and writes the entry of
    // SystemData.PaperdollTexture.
    void Publish(NiPixelData* pixels);
    // Writes the SystemData.PaperdollTexture entry from the current fields.
    void PublishVariables() const;
    uint8_t* MaskData() { return m_mask.data(); }
    void ForgetImage();

    std::shared_ptr<IQMObject> GetObject() const { return m_object.lock(); }
    std::shared_ptr<QMObjectComponentEquipment> GetEquipment() const { return m_equipment.lock(); }
    std::shared_ptr<const IQMObjectDefinition> GetBodyDefinition() const { return m_bodyDefinition.lock(); }
    void SetBodyFields(uint32_t body, uint32_t hue)
    {
        m_bodyId = body;
        m_bodyHue = hue;
    }
    void SetOffsets(int32_t x, int32_t y)
    {
        m_xOffset = x;
        m_yOffset = y;
    }
    // The body's definition for the body id, with a redirect to the paperdoll animation.
    bool ResolveBodyDefinition(const std::shared_ptr<IQMObject>& object);

private:
    void UpdateSignature();

    NiPointer<NiSourceTexture> m_texture;
    uint32_t m_width = 0;
    uint32_t m_height = 0;
    int32_t m_xOffset = 0;
    int32_t m_yOffset = 0;
    std::string m_name;
    std::vector<uint8_t> m_mask;
    uint32_t m_maskHeight = 0;
    uint32_t m_maskWidth = 0;
    bool m_force = true;
    bool m_changed = true;
    uint64_t m_objectId = 0;
    uint32_t m_bodyId = 0;
    uint32_t m_bodyHue = 0;
    uint64_t m_signature = 0;
    std::weak_ptr<IQMObject> m_object;
    std::weak_ptr<const IQMObjectDefinition> m_bodyDefinition;
    uint32_t m_bodyDefinitionType = 0;
    uint32_t m_bodyDefinitionId = 0;
    std::weak_ptr<QMObjectComponentEquipment> m_equipment;
};
} // namespace PaperdollTextures
