// The legacy paperdoll picture: gump art of the body and the worn items, hued and drawn in the
// legacy draw order with their layer mask, black made transparent.
#include "game_ui/scenes/LegacyPaperdollTexture.h"

#include "engine/core/NiImageConverter.h"
#include "engine/core/NiPixelData.h"
#include "engine/core/NiPixelFormat.h"
#include "files/gamedata/GameData.h"
#include "game_ui/scenes/UITextureFileLocation.h"
#include "game_ui/scenes/UITextureRequests.h"
#include "render/components/HueManager.h"
#include "world/definitions/IQMObjectDefinition.h"
#include "world/definitions/QMTextureFactory.h"
#include "world/objects/IQMObject.h"
#include "world/objects/ObjectServices.h"
#include "world/objects/QMObjectComponentEquipment.h"

#include <algorithm>
#include <cstring>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace PaperdollTextures
{
namespace
{
constexpr uint64_t kPartialHueFlag = 0x40000ull;
constexpr uint32_t kLegacySpecialBodyHue = 1002;
constexpr uint32_t kMaleItemGumpBase = 50000;
constexpr uint32_t kFemaleItemGumpBase = 60000;
constexpr uint32_t kRejectedGumpSide = 256;

constexpr LegacyDrawOrder kLegacyOrderD = {20, 5,  4,  3,  24, 19, 13, 17, 8, 14, 15, 7, 23,
                                           22, 12, 10, 11, 16, 18, 6,  1,  2, 21, 9,  25};
constexpr LegacyDrawOrder kLegacyOrderA = {20, 5,  4,  3,  24, 13, 17, 8, 14, 15, 19, 7, 23,
                                           22, 12, 10, 11, 16, 18, 6,  1, 2,  21, 9,  25};
constexpr LegacyDrawOrder kLegacyOrderC = {20, 13, 5,  4,  3,  24, 17, 8, 14, 15, 19, 7, 23,
                                           22, 12, 10, 11, 16, 18, 6,  1, 2,  21, 9,  25};

struct LegacyBodyArtRow
{
    uint32_t body;
    bool skip;
    bool female;
    uint32_t gump;
};

constexpr LegacyBodyArtRow kLegacyBodyArt[] = {
    {400, false, false, 12}, {744, false, false, 12}, {401, false, true, 13},      {745, false, true, 13},
    {402, true, false, 12},  {403, true, true, 13},   {605, false, false, 14},     {606, false, true, 15},
    {607, true, false, 14},  {608, true, true, 15},   {666, false, false, 666},    {667, false, true, 665},
    {694, true, false, 666}, {695, true, true, 665},  {1253, false, false, 51253},
};

class LegacyOrder
{
public:
    explicit LegacyOrder(const LegacyDrawOrder& order) : m_order(order) {}

    int Find(uint8_t layer) const
    {
        const auto found = std::find(m_order.begin(), m_order.end(), layer);
        return found != m_order.end() ? static_cast<int>(found - m_order.begin()) : -1;
    }
    // b takes a's place; a moves one place towards b's old place.
    void Jump(uint8_t b, uint8_t a)
    {
        const int from = Find(b);
        const int to = Find(a);
        if (from < 0 || to < 0)
            return;
        Move(from, to);
    }
    void PutAfter(uint8_t b, uint8_t a)
    {
        const int from = Find(b);
        int to = Find(a);
        if (from < 0 || to < 0)
            return;
        Move(from, from < to ? to : to + 1);
    }
    void Swap(uint8_t a, uint8_t b)
    {
        const int first = Find(a);
        const int second = Find(b);
        if (first >= 0 && second >= 0)
            std::swap(m_order[static_cast<size_t>(first)], m_order[static_cast<size_t>(second)]);
    }
    const LegacyDrawOrder& Get() const { return m_order; }

private:
    // The entry at from ends at index to, the ones between shift by one.
    void Move(int from, int to)
    {
        const auto begin = m_order.begin();
        if (from < to)
            std::rotate(begin + from, begin + from + 1, begin + to + 1);
        else if (from > to)
            std::rotate(begin + to, begin + from, begin + from + 1);
    }

    LegacyDrawOrder m_order;
};

bool IsAnimationIn(uint32_t value, uint32_t first, uint32_t last)
{
    return value >= first && value <= last;
}

bool IsAnimationOneOf(uint32_t value, std::initializer_list<uint32_t> values)
{
    return std::find(values.begin(), values.end(), value) != values.end();
}

// A hued channel: the hue colour blended over the pixel by the hue's alpha.
uint8_t BlendHuedChannel(uint32_t hued, uint32_t pixel, uint32_t alpha)
{
    const int32_t difference = static_cast<int32_t>(hued) - static_cast<int32_t>(pixel);
    return static_cast<uint8_t>(difference * static_cast<int32_t>(alpha) / 255 + static_cast<int32_t>(pixel));
}

// One row of unhued art: pixels other than the key, opaque, with red and blue swapped from BGRA
// art, and their mask bytes. Sixteen pixels at a time where the vector unit allows: groups wholly
// keyed are passed over and groups without a key are written whole.
void BlitUnhuedRow(const uint8_t* source, uint8_t* target, uint8_t* mask, uint32_t count, uint32_t key,
                   bool swap, uint8_t maskValue)
{
    uint32_t x = 0;
#if defined(__SSE2__)
    const __m128i keys = _mm_set1_epi32(static_cast<int32_t>(key));
    const __m128i opaque = _mm_set1_epi32(static_cast<int32_t>(0xFF000000u));
    const __m128i greens = _mm_set1_epi32(0x0000FF00);
    const __m128i lowBytes = _mm_set1_epi32(0x000000FF);
    const __m128i maskValues = _mm_set1_epi8(static_cast<char>(maskValue));
    const auto load = [&](uint32_t at)
    { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + size_t{at} * 4)); };
    const auto put = [&](uint32_t at, __m128i pixel, __m128i keyed, bool mixed)
    {
        if (swap)
            pixel = _mm_or_si128(_mm_and_si128(pixel, greens),
                                 _mm_or_si128(_mm_and_si128(_mm_srli_epi32(pixel, 16), lowBytes),
                                              _mm_slli_epi32(_mm_and_si128(pixel, lowBytes), 16)));
        pixel = _mm_or_si128(pixel, opaque);
        auto* const out = reinterpret_cast<__m128i*>(target + size_t{at} * 4);
        if (mixed)
            pixel = _mm_or_si128(_mm_and_si128(keyed, _mm_loadu_si128(out)), _mm_andnot_si128(keyed, pixel));
        _mm_storeu_si128(out, pixel);
    };
    for (; x + 16 <= count; x += 16)
    {
        const __m128i pixels0 = load(x);
        const __m128i pixels1 = load(x + 4);
        const __m128i pixels2 = load(x + 8);
        const __m128i pixels3 = load(x + 12);
        const __m128i keyed0 = _mm_cmpeq_epi32(pixels0, keys);
        const __m128i keyed1 = _mm_cmpeq_epi32(pixels1, keys);
        const __m128i keyed2 = _mm_cmpeq_epi32(pixels2, keys);
        const __m128i keyed3 = _mm_cmpeq_epi32(pixels3, keys);
        const __m128i keyedBytes =
            _mm_packs_epi16(_mm_packs_epi32(keyed0, keyed1), _mm_packs_epi32(keyed2, keyed3));
        const int keyedBits = _mm_movemask_epi8(keyedBytes);
        if (keyedBits == 0xFFFF)
            continue;
        const bool mixed = keyedBits != 0;
        put(x, pixels0, keyed0, mixed);
        put(x + 4, pixels1, keyed1, mixed);
        put(x + 8, pixels2, keyed2, mixed);
        put(x + 12, pixels3, keyed3, mixed);
        auto* const maskOut = reinterpret_cast<__m128i*>(mask + x);
        __m128i maskBytes = maskValues;
        if (mixed)
            maskBytes = _mm_or_si128(_mm_and_si128(keyedBytes, _mm_loadu_si128(maskOut)),
                                     _mm_andnot_si128(keyedBytes, maskValues));
        _mm_storeu_si128(maskOut, maskBytes);
    }
#endif
    for (; x < count; ++x)
    {
        uint32_t pixel = 0;
        std::memcpy(&pixel, source + size_t{x} * 4, sizeof(pixel));
        if (pixel == key)
            continue;
        if (swap)
            pixel = (pixel & 0x0000FF00u) | (pixel >> 16 & 0xFFu) | (pixel & 0xFFu) << 16;
        pixel |= 0xFF000000u;
        std::memcpy(target + size_t{x} * 4, &pixel, sizeof(pixel));
        mask[x] = maskValue;
    }
}

// The definition a legacy item redirects to, and the animation id it names.
std::shared_ptr<const IQMObjectDefinition>
RedirectLegacyItem(std::shared_ptr<const IQMObjectDefinition> definition, uint32_t& animation,
                   bool enhancedToo)
{
    if (definition == nullptr)
        return definition;
    uint32_t next = 0;
    if (definition->HasProperty2(kPaperdollAnimationProperty))
        next = definition->GetProperty2(kPaperdollAnimationProperty);
    else if (definition->HasProperty2(kRedirectProperty))
        next = definition->GetProperty2(kRedirectProperty);
    else if (enhancedToo && definition->HasProperty(kPaperdollAnimationProperty))
        next = definition->GetProperty(kPaperdollAnimationProperty);
    else if (enhancedToo && definition->HasProperty(kRedirectProperty))
        next = definition->GetProperty(kRedirectProperty);
    else
        return definition;
    animation = next;
    return FindObjectDefinition(kBodyDefinitionBase + next);
}
} // namespace

LegacyBodyArt GetLegacyBodyArt(uint32_t body, bool femaleFlag)
{
    for (const LegacyBodyArtRow& row : kLegacyBodyArt)
    {
        if (row.body == body)
            return {row.skip, row.female, row.gump};
    }
    return {false, femaleFlag, femaleFlag ? 13u : 12u};
}

LegacyDrawOrder OrderLegacyLayers(const std::array<bool, kLegacyLayerCount>& held,
                                  const std::array<uint32_t, kLegacyLayerCount>& animations)
{
    const auto anim = [&](uint8_t layer) { return animations[layer]; };
    LegacyDrawOrder start = kLegacyOrderD;
    if (IsAnimationOneOf(anim(19), {528, 947, 975, 989}))
        start = kLegacyOrderA;
    if (anim(13) == 538)
        start = kLegacyOrderA;
    else if (IsAnimationIn(anim(13), 921, 925))
        start = kLegacyOrderC;
    LegacyOrder order(start);
    if (held[5] && anim(4) == 920)
        order.Jump(4, 5);
    bool skipToSeven = false;
    if (IsAnimationOneOf(anim(4), {491, 506, 512}))
    {
        if (order.Find(4) < order.Find(3))
            order.Swap(4, 3);
    }
    else if (IsAnimationOneOf(anim(4), {1299, 1300}))
    {
        if (held[3])
            order.Jump(4, 3);
        else
            skipToSeven = true;
    }
    if (!skipToSeven && held[3] && anim(4) == 996)
        order.Jump(4, 3);
    if (anim(17) == 568)
    {
        order.PutAfter(17, 12);
        if (held[22] && (IsAnimationIn(anim(22), 1256, 1259) || IsAnimationIn(anim(22), 1506, 1509)))
            order.Jump(22, 10);
    }
    if (IsAnimationOneOf(anim(20), {896, 1523}))
        order.PutAfter(20, 22);
    if (IsAnimationOneOf(anim(6), {425, 513}))
    {
        if (IsAnimationOneOf(anim(10), {456, 471, 472}))
            order.PutAfter(10, 6);
    }
    else if (IsAnimationOneOf(anim(6), {1513, 1514}))
    {
        if (held[22] && IsAnimationIn(anim(22), 1506, 1509))
            order.Jump(22, 6);
    }
    return order.Get();
}

LegacyDrawOrder ComputeLegacyDrawOrder(const std::array<uint32_t, kLegacyLayerCount>& types)
{
    std::array<bool, kLegacyLayerCount> held{};
    std::array<uint32_t, kLegacyLayerCount> animations{};
    for (uint32_t layer = 0; layer < kLegacyLayerCount; ++layer)
    {
        held[layer] = types[layer] != 0;
        const std::shared_ptr<const IQMObjectDefinition> definition =
            held[layer] ? FindObjectDefinition(types[layer]) : nullptr;
        animations[layer] = definition != nullptr ? definition->GetProperty(kRedirectProperty) : 0;
    }
    return OrderLegacyLayers(held, animations);
}

bool ReadGumpArt(uint32_t gumpId, GumpArtImage& image, LegacyCanvas& canvas)
{
    if (canvas.held != nullptr)
    {
        if (const auto found = canvas.held->find(gumpId); found != canvas.held->end())
        {
            image = found->second;
            return true;
        }
        if (canvas.previous != nullptr)
        {
            if (auto found = canvas.previous->find(gumpId); found != canvas.previous->end())
            {
                image = found->second;
                canvas.held->insert(canvas.previous->extract(found));
                return true;
            }
        }
    }
    std::string name;
    int32_t naturalWidth = 0;
    int32_t naturalHeight = 0;
    float scale = 1.0f;
    if (!qm_scenes::LoadGumpArtTexture(gumpId, name, naturalWidth, naturalHeight, scale))
        return false;
    const std::shared_ptr<QMTextureData> loaded =
        qm_scenes::LoadUiTexture(qm_scenes::GumpTextureFileLocation(gumpId), 0);
    NiSourceTexture* const texture = loaded != nullptr ? loaded->GetTexture() : nullptr;
    image.data = texture != nullptr ? texture->GetSourcePixelData() : nullptr;
    if (image.data != nullptr && image.data->GetPixelFormat() == NiPixelFormat::BGRA32)
    {
        image.red = 2;
        image.blue = 0;
    }
    else if (image.data != nullptr && image.data->GetPixelFormat() != NiPixelFormat::RGBA32)
    {
        NiImageConverterBase* const converter = NiImageConverterBase::GetImageConverter();
        image.data = converter != nullptr
                         ? converter->ConvertPixelData(*image.data, NiPixelFormat::RGBA32, nullptr, false)
                         : nullptr;
    }
    const bool read =
        image.data != nullptr && image.data->GetPixels(0) != nullptr && image.data->GetPixelStride() == 4;
    if (read)
    {
        image.bytes = image.data->GetPixels(0);
        image.width = image.data->GetWidth(0);
        image.height = image.data->GetHeight(0);
    }
    if (read && canvas.held != nullptr)
        (*canvas.held)[gumpId] = image;
    else
        qm_scenes::ReleaseGumpArtTexture(gumpId);
    return read;
}

bool BlitGumpArt(uint32_t gumpId, LegacyCanvas& canvas, uint8_t maskValue, uint32_t hue, bool partialHue)
{
    GumpArtImage image;
    if (!ReadGumpArt(gumpId, image, canvas) ||
        (image.width == kRejectedGumpSide && image.height == kRejectedGumpSide))
        return false;
    const HueManager::HueTable* const table = hue != 0 ? HueManager::GetHueTable(hue) : nullptr;
    uint32_t key = 0;
    std::memcpy(&key, image.bytes, sizeof(key));
    const uint32_t columns = std::min(image.width, canvas.width);
    const uint32_t rows = std::min(image.height, canvas.height);
    for (uint32_t y = 0; y < rows; ++y)
    {
        const uint8_t* row = image.bytes + size_t{y} * image.width * 4;
        uint8_t* const targetRow = canvas.pixels + size_t{y} * canvas.width * 4;
        uint8_t* const maskRow = canvas.mask + size_t{y} * canvas.width;
        if (table == nullptr)
        {
            BlitUnhuedRow(row, targetRow, maskRow, columns, key, image.red != 0, maskValue);
            continue;
        }
        for (uint32_t x = 0; x < columns; ++x)
        {
            const uint8_t* const source = row + size_t{x} * 4;
            uint32_t pixel = 0;
            std::memcpy(&pixel, source, sizeof(pixel));
            if (pixel == key)
                continue;
            const uint8_t red = source[image.red];
            const uint8_t green = source[image.green];
            const uint8_t blue = source[image.blue];
            uint8_t* const target = targetRow + size_t{x} * 4;
            target[0] = red;
            target[1] = green;
            target[2] = blue;
            if (!partialHue || (red == green && green == blue))
            {
                const uint32_t colour = table->colours[red];
                const uint32_t alpha = colour >> 24;
                const uint32_t hueRed = colour & 0xFF;
                const uint32_t hueGreen = colour >> 8 & 0xFF;
                const uint32_t hueBlue = colour >> 16 & 0xFF;
                if (alpha < 255)
                {
                    target[0] = BlendHuedChannel(hueRed, red, alpha);
                    target[1] = BlendHuedChannel(hueGreen, green, alpha);
                    target[2] = BlendHuedChannel(hueBlue, blue, alpha);
                }
                else
                {
                    target[0] = static_cast<uint8_t>(hueRed);
                    target[1] = static_cast<uint8_t>(hueGreen);
                    target[2] = static_cast<uint8_t>(hueBlue);
                }
            }
            target[3] = 255;
            maskRow[x] = maskValue;
        }
    }
    return true;
}

LegacyPaperdollTexture::LegacyPaperdollTexture(uint64_t objectId) : PaperdollTexture(objectId)
{
    SetOffsets(kXOffset, kYOffset);
}

LegacyPaperdollTexture::~LegacyPaperdollTexture()
{
    ReleaseGumpArt(m_gumpArt);
}

void LegacyPaperdollTexture::ReleaseGumpArt(GumpArtImages& images)
{
    for (const auto& entry : images)
        qm_scenes::ReleaseGumpArtTexture(entry.first);
    images.clear();
}

void LegacyPaperdollTexture::Release()
{
    ReleaseGumpArt(m_gumpArt);
    PaperdollTexture::Release();
}

uint8_t LegacyPaperdollTexture::GetLayerAt(int32_t x, int32_t y) const
{
    if (x < 0 || y < 0)
        return 0;
    return PaperdollTexture::GetLayerAt(x / 2, y / 2);
}

std::vector<uint8_t> LegacyPaperdollTexture::CollectLayers() const
{
    std::vector<uint8_t> layers;
    const std::shared_ptr<QMObjectComponentEquipment> equipment = GetEquipment();
    if (equipment == nullptr)
        return layers;
    std::array<uint32_t, kLegacyLayerCount> types{};
    for (uint32_t layer = 0; layer < kLegacyLayerCount; ++layer)
    {
        const uint64_t itemId = equipment->GetLayerItem(static_cast<int32_t>(layer));
        const std::shared_ptr<IQMObject> item = itemId != 0 ? FindWorldObject(itemId) : nullptr;
        types[layer] = item != nullptr ? item->GetType() : 0;
    }
    for (const uint8_t layer : ComputeLegacyDrawOrder(types))
    {
        if (equipment->GetLayerItem(layer) != 0)
            layers.push_back(layer);
    }
    return layers;
}

void LegacyPaperdollTexture::DrawItem(uint8_t layer, const LegacyBodyArt& art, uint32_t body,
                                      LegacyCanvas& canvas) const
{
    const std::shared_ptr<QMObjectComponentEquipment> equipment = GetEquipment();
    const uint64_t itemId = equipment != nullptr ? equipment->GetLayerItem(layer) : 0;
    const std::shared_ptr<IQMObject> item = itemId != 0 ? FindWorldObject(itemId) : nullptr;
    if (item == nullptr)
        return;
    uint32_t type = item->GetType();
    std::shared_ptr<const IQMObjectDefinition> definition = FindObjectDefinition(type);
    if (layer == kSecondaryTypeLayer && item->GetDisplayGraphic() != 0)
    {
        if (auto secondary = FindObjectDefinition(item->GetDisplayGraphic()))
        {
            type = item->GetDisplayGraphic();
            definition = std::move(secondary);
        }
    }
    uint32_t animation = type;
    definition = RedirectLegacyItem(std::move(definition), animation, false);
    if (animation > kBodyDefinitionBase)
        animation -= kBodyDefinitionBase;
    uint32_t hue = item->GetHue();
    uint32_t gump = 0;
    if (const EquipConversionRecord* conversion = FindEquipConversion(animation, body))
    {
        if (conversion->x > 0)
        {
            animation = static_cast<uint32_t>(conversion->x);
            definition =
                RedirectLegacyItem(FindObjectDefinition(kBodyDefinitionBase + animation), animation, true);
            if (animation > kBodyDefinitionBase)
                animation -= kBodyDefinitionBase;
        }
        if (conversion->y > 0)
            gump = static_cast<uint32_t>(conversion->y);
        if (conversion->z > 0)
            hue = static_cast<uint32_t>(conversion->z);
    }
    const bool partial = definition != nullptr && definition->HasTileFlags(kPartialHueFlag);
    if (gump != 0)
    {
        BlitGumpArt(gump, canvas, layer, hue, partial);
        return;
    }
    if (art.female && BlitGumpArt(kFemaleItemGumpBase + animation, canvas, layer, hue, partial))
        return;
    BlitGumpArt(kMaleItemGumpBase + animation, canvas, layer, hue, partial);
}

bool LegacyPaperdollTexture::Rebuild()
{
    if (!PaperdollTexture::Rebuild())
        return false;
    const std::shared_ptr<IQMObject> object = GetObject();
    uint32_t body = GetBodyId();
    if (body >= kBodyDefinitionBase)
        body -= kBodyDefinitionBase;
    const uint32_t hue = body == 987 || body == 1253 ? kLegacySpecialBodyHue : GetBodyHue();
    const LegacyBodyArt art =
        GetLegacyBodyArt(body, object != nullptr && (object->GetStatusFlags() & kFemaleFlag) != 0);

    GumpArtImages previous;
    previous.swap(m_gumpArt);
    LegacyCanvas canvas;
    canvas.held = &m_gumpArt;
    canvas.previous = &previous;
    GumpArtImage base;
    if (!ReadGumpArt(art.baseGump, base, canvas) ||
        (base.width == kRejectedGumpSide && base.height == kRejectedGumpSide))
    {
        // Without a base image there is no picture: nothing is registered, the size reads 0.
        ForgetImage();
        PublishVariables();
        ReleaseGumpArt(previous);
        return false;
    }
    const NiPointer<NiPixelData> pixels = PreparePixels(base.width, base.height, false);
    canvas.pixels = pixels->GetPixels(0);
    canvas.mask = MaskData();
    canvas.width = base.width;
    canvas.height = base.height;
    if (canvas.pixels == nullptr)
    {
        ReleaseGumpArt(previous);
        return false;
    }
    BlitGumpArt(art.baseGump, canvas, 0, hue, true);
    for (const uint8_t layer : CollectLayers())
    {
        if (layer == QMObjectComponentEquipment::kBackpackLayer ||
            layer == QMObjectComponentEquipment::kMountLayer || (layer == 22 && art.skipLayer22))
            continue;
        DrawItem(layer, art, body, canvas);
    }
    const size_t count = size_t{canvas.width} * canvas.height;
    for (size_t i = 0; i < count; ++i)
    {
        uint8_t* const pixel = canvas.pixels + i * 4;
        pixel[3] = pixel[0] != 0 || pixel[1] != 0 || pixel[2] != 0 ? 255 : 0;
    }
    Publish(pixels);
    ReleaseGumpArt(previous);
    return true;
}
} // namespace PaperdollTextures
