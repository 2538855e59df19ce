// Fuzz target: arbitrary bytes as a world definition record, read by the factory its first
// byte selects (effect definition collection, object definition, terrain definition, housing
// catalogue or waypoint table), with the definitions' queries run over what was built.
#include "files/assets/AssetManager.h"
#include "files/assets/Blob.h"
#include "files/fs/FileSystem.h"
#include "world/definitions/BinaryQMEffectDefinitionCollection.h"
#include "world/definitions/EffectFactoryRegistry.h"
#include "world/definitions/QMCustomHousingPieces.h"
#include "world/definitions/QMCustomHousingPiecesBinaryFactory.h"
#include "world/definitions/QMEffectDefinitionCollectionBinaryFactory.h"
#include "world/definitions/QMEffectDefinitions.h"
#include "world/definitions/QMObjectDefinition.h"
#include "world/definitions/QMObjectDefinitionBinaryFactory.h"
#include "world/definitions/QMShaderTexture.h"
#include "world/definitions/QMTerrainDefinitionBase.h"
#include "world/definitions/QMTerrainDefinitionBinaryFactory.h"
#include "world/definitions/QMWaypointInitData.h"
#include "world/definitions/QMWaypointInitDataBinaryFactory.h"

#include <cstring>
#include <vector>

namespace
{
// A dictionary of four strings: ids 0..3 are valid, the rest lie outside it.
void InstallDictionary()
{
    const char* strings[] = {"", "a.ems", "QMWaterShader", "b.nif"};
    std::vector<uint8_t> bytes(8, 0);
    auto put16 = [&](uint32_t v)
    {
        bytes.push_back(static_cast<uint8_t>(v));
        bytes.push_back(static_cast<uint8_t>(v >> 8));
    };
    put16(4);
    put16(0);
    put16(16);
    for (const char* text : strings)
    {
        put16(static_cast<uint32_t>(std::strlen(text)));
        bytes.insert(bytes.end(), text, text + std::strlen(text));
    }
    Blob blob;
    auto* copy = static_cast<uint8_t*>(FileSystem::AllocateBuffer(bytes.size(), "fuzz"));
    std::memcpy(copy, bytes.data(), bytes.size());
    blob.Assign(copy, static_cast<uint32_t>(bytes.size()));
    CreateAssetManager();
    GetAssetManager()->LoadStringDictionaryFrom(blob);
}

void Walk(const std::shared_ptr<IQMEffectDefinition>& definition, uint64_t& sum)
{
    if (!definition)
        return;
    sum += static_cast<uint64_t>(definition->GetType());
    if (auto robin = std::dynamic_pointer_cast<QMRoundRobinEffectCollection>(definition))
    {
        for (size_t i = 0; i < robin->GetChildren().size(); ++i)
            Walk(robin->TakeNextChild(), sum);
    }
    else if (auto lod = std::dynamic_pointer_cast<QMEffectLODDefinition>(definition))
    {
        if (const QMEffectDefinitionList* list = lod->FindListForLevel(2))
            sum += list->size();
    }
    else if (auto random = std::dynamic_pointer_cast<QMRandomEffectCollectionDefinition>(definition))
    {
        sum += static_cast<uint64_t>(random->ChooseEntry(50.0f) + 1);
    }
    else if (auto flag = std::dynamic_pointer_cast<QMEffectPropertyFlagDefinition>(definition))
    {
        if (const QMEffectDefinitionList* list = flag->SelectList(0x41, 1))
            sum += list->size();
    }
}

uint64_t WalkHousingPieces(const std::shared_ptr<Blob>& blob)
{
    bool ok = true;
    auto pieces = QMCustomHousingPiecesBinaryFactory::Read(blob, ok);
    if (!pieces)
        return 0;
    uint64_t sum = pieces->GetMemoryUsage() + (ok ? 1 : 0);
    HousingPieceFilter filter;
    HousingPiecePairs pairs;
    for (uint32_t component : {0u, 1u, 4u})
    {
        filter.component = component;
        uint32_t low = 0;
        uint32_t high = 0;
        uint32_t value = 0;
        sum += pieces->GetTiles(filter, pairs) + pairs.size();
        sum += pieces->GetMultis(filter, pairs) + pairs.size();
        sum += pieces->GetWindows(filter, pairs) + pairs.size();
        sum += pieces->GetTooltip(filter, value) + value;
        sum += pieces->GetCategoryRange(filter, low, high) + low + high;
        sum += pieces->GetCategoryExpansions(filter, value) + value;
        sum += pieces->GetGroupRange(filter, low, high) + low + high;
    }
    return sum;
}

uint64_t WalkWaypoints(const std::shared_ptr<Blob>& blob)
{
    bool ok = true;
    auto waypoints = QMWaypointInitDataBinaryFactory::Read(blob, ok);
    if (!waypoints)
        return 0;
    uint64_t sum = waypoints->GetMemoryUsage() + (ok ? 1 : 0);
    uint32_t id = 0;
    uint32_t name = 0;
    for (uint32_t i = 0; i <= waypoints->GetIconCount(); ++i)
        sum += waypoints->GetIcon(i, id, name) + id + name;
    for (uint32_t i = 0; i <= waypoints->GetEffectCount(); ++i)
        sum += waypoints->GetEffect(i, id, name) + id + name;
    for (uint32_t type = 0; type <= waypoints->GetTypeCount(); ++type)
    {
        sum += waypoints->GetTypeNameId(type) + waypoints->IsUserType(type);
        for (uint32_t mode = 0; mode <= 3; ++mode)
        {
            uint8_t displayed = 0;
            sum += waypoints->GetTypeDisplay(type, mode, id, displayed) + id + displayed;
        }
    }
    for (uint32_t i = 0; i <= waypoints->GetWaypointCount(); ++i)
    {
        WaypointPosition position;
        uint8_t facet = 0;
        uint16_t type = 0;
        uint16_t flags = 0;
        sum +=
            waypoints->GetWaypoint(i, position, facet, type, flags, name) + position.x + position.y + facet;
    }
    return sum;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = []
    {
        InstallDictionary();
        RegisterEffectFactories();
        return true;
    }();
    (void)ready;
    if (size == 0 || size > (1u << 20))
        return 0;
    auto blob = std::make_shared<Blob>();
    if (size > 1)
    {
        auto* copy = static_cast<uint8_t*>(FileSystem::AllocateBuffer(size - 1, "fuzz"));
        std::memcpy(copy, data + 1, size - 1);
        blob->Assign(copy, static_cast<uint32_t>(size - 1));
    }
    uint64_t sum = 0;
    switch (data[0] % 5)
    {
    case 0:
    {
        QMEffectDefinitionCollectionBinaryFactory factory;
        auto collection = std::dynamic_pointer_cast<BinaryQMEffectDefinitionCollection>(
            factory.CreateAssetFromRecord(13, 0, 13u << 24, blob));
        for (uint32_t i = 0; collection && i < collection->GetDefinitionCount(); ++i)
            Walk(collection->GetDefinition(i), sum);
        break;
    }
    case 1:
    {
        QMObjectDefinitionBinaryFactory factory;
        auto definition = std::dynamic_pointer_cast<QMObjectDefinition>(
            factory.CreateAssetFromRecord(6, 0, 6u << 24, blob));
        if (!definition)
            break;
        std::vector<uint32_t> appearances;
        definition->CollectAppearances(appearances);
        sum += appearances.size() + definition->GetAppearance(definition) + definition->GetArtForAmount(5);
        sum += definition->GetAnimationAppearance(definition) + definition->GetMemorySize();
        if (auto location = definition->GetTextureLocation())
            sum += location->path.size();
        for (uint32_t i = 0; i < definition->GetEffectCount(); ++i)
            Walk(definition->GetEffect(i), sum);
        break;
    }
    case 3:
        sum += WalkHousingPieces(blob);
        break;
    case 4:
        sum += WalkWaypoints(blob);
        break;
    default:
    {
        QMTerrainDefinitionBinaryFactory factory;
        auto terrain = std::dynamic_pointer_cast<QMTerrainDefinitionBase>(
            factory.CreateAssetFromRecord(3, 0, 3u << 24, blob));
        if (terrain)
            sum += terrain->GetVariantCount() + terrain->IsFirstVariantHidden() + terrain->GetMemorySize();
        break;
    }
    }
    return sum == 0xFFFFFFFFFFFFFFFFull ? 1 : 0;
}
