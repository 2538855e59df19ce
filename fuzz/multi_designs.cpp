// Fuzz target: arbitrary bytes as the body of a house design message (0xD8), read into its
// fields, decoded in the format it names (and, for the first byte's low bits, in the others too)
// and applied plane by plane to a built multi without an owner, over a small collection.
#include "net/buffers/BasicNetBuffer.h"
#include "net/core/QMNetMessage.h"
#include "world/definitions/QMMultiCollection.h"
#include "world/multis/MultiTemplates.h"
#include "world/multis/QMMultiStatics.h"

#include <memory>

namespace
{
void Apply(QMMultiStatics& multi, const DecodedMultiPlane& plane, const QMMultiCollection& collection)
{
    switch (plane.kind)
    {
    case 0:
        multi.AddEntryComponents(plane.index, plane.bytes.data(), plane.bytes.size(), true);
        break;
    case 1:
        multi.AddEntryComponents(plane.index, plane.bytes.data(), plane.bytes.size(), false);
        break;
    case 2:
        multi.AddGridComponents(plane.bytes.data(), plane.bytes.size(), &collection, plane.index);
        break;
    default:
        break;
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 16))
        return 0;
    static const std::shared_ptr<QMMultiCollection> collection = []()
    {
        auto made = std::make_shared<QMMultiCollection>(300, 2);
        made->SetComponent(0, 100, -3, -3, 0, false, false, {});
        made->SetComponent(1, 101, 3, 3, 0, false, false, {});
        return made;
    }();
    auto buffer = std::make_shared<BasicNetBuffer>();
    const uint8_t id = 0xD8;
    const uint32_t total = static_cast<uint32_t>(size + 3);
    const uint8_t header[3] = {id, static_cast<uint8_t>(total >> 8), static_cast<uint8_t>(total)};
    buffer->Append(header, 3);
    if (size > 0)
        buffer->Append(data, static_cast<uint32_t>(size));
    QMNetMessageReceive message(buffer, 3, id);
    const HouseDesignFields fields = ReadHouseDesignFields(message);

    QMMultiStatics multi(0, nullptr);
    const uint8_t* bytes = fields.data.data();
    const size_t length = fields.data.size();
    DecodedMultiPlane plane;
    if (DecodeMultiTemplateV0(bytes, length, fields.tileCount, plane))
        Apply(multi, plane, *collection);
    if (DecodeMultiTemplateV1(bytes, length, plane))
        Apply(multi, plane, *collection);
    std::vector<DecodedMultiPlane> planes;
    if (DecodeMultiTemplateV3(bytes, length, planes))
    {
        for (const DecodedMultiPlane& each : planes)
            Apply(multi, each, *collection);
    }
    // The design goes to the cache and comes back the same.
    const std::vector<MultiComponent> components = multi.GetComponents();
    const std::vector<uint8_t> payload = EncodeCachedMultiDesign(fields.revision, components);
    uint32_t version = 0;
    std::vector<MultiComponent> decoded;
    if (!DecodeCachedMultiDesign(payload.data(), payload.size(), version, decoded) ||
        version != fields.revision)
        __builtin_trap();
    if (decoded.size() != components.size())
        __builtin_trap();
    return 0;
}
