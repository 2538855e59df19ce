// Fuzz target for the property messages: the input is the body of a property list (0xD6, behind
// its 3-byte header) that the cache parses, formats and stores; the same bytes are then read as
// a property revision (0xDC).
#include "files/assets/LocalizedStringTableAsset.h"
#include "files/strings/LanguageSettings.h"
#include "game_ui/items/QMItemPropertiesManager.h"
#include "net/buffers/BasicNetBuffer.h"
#include "net/core/QMNetMessage.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace
{
std::shared_ptr<QMNetMessageReceive> FuzzMessage(uint8_t id, uint32_t header, const uint8_t* data,
                                                 size_t size)
{
    std::vector<uint8_t> bytes(header, 0);
    bytes[0] = id;
    bytes.insert(bytes.end(), data, data + size);
    auto buffer = std::make_shared<BasicNetBuffer>(bytes.data(), static_cast<uint32_t>(bytes.size()));
    return std::make_shared<QMNetMessageReceive>(buffer, header, id);
}

struct FuzzLanguage
{
    FuzzLanguage()
    {
        auto table = std::make_shared<LocalizedStringTableAsset>();
        table->SetString(1000, u"~1_A~ and ~2_B~ of ~3_C~");
        table->SetString(1042971, u"~1_NOTHING~");
        table->SetString(1076226, u"~1_ID~");
        LanguageSettings* settings = CreateLanguageSettings();
        settings->SetTableLoader([table](uint32_t) -> LanguageSettings::TablePtr { return table; });
    }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static FuzzLanguage language;
    static qm_items::QMItemPropertiesManager manager;
    if (size > 0x10000)
        return 0;
    const qm_items::PropertyListRecord record =
        qm_items::ParsePropertyList(*FuzzMessage(0xD6, 3, data, size));
    // A record takes at least four bytes, a character two.
    if (record.records.size() > size / 4 + 1)
        __builtin_trap();
    for (const qm_items::PropertyRecord& line : record.records)
    {
        if (line.args.size() * 2 > size)
            __builtin_trap();
    }
    manager.OnPropertyList(FuzzMessage(0xD6, 3, data, size));
    manager.OnPropertyRevision(FuzzMessage(0xDC, 1, data, size));
    if (manager.GetEntryCount() > qm_items::QMItemPropertiesManager::kMaxEntries)
        __builtin_trap();
    if (manager.GetPendingRequests().size() > 4096)
        manager.SendPendingRequests();
    return 0;
}
