// Fuzz target for the login road's server messages: the first byte picks the message id, the
// rest is its body; each goes through its reader and through the login manager's handler.
#include "net/core/MessageDefinitionTable.h"
#include "net/login/LoginManager.h"
#include "net/login/LoginMessages.h"
#include "platform/system/MachineProbes.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace
{
// Every shard list gathers a machine survey; no 100 ms clock measurement per input.
class QuietProbes final : public plat::MachineProbes
{
public:
    uint32_t MeasureCpuMHz() override { return 0; }
};

constexpr uint8_t kIds[] = {0xA8, 0x8C, 0x82, 0xB9, 0xA9, 0x86, 0x1B, 0xC8, 0xFD, 0x53, 0x85, 0xEE};

QMNetMessageReceivePtr Message(uint8_t id, const uint8_t* data, size_t size)
{
    auto buffer = std::make_shared<BasicNetBuffer>();
    buffer->Append(&id, 1);
    if (size > 0)
    {
        buffer->Append(data, static_cast<uint32_t>(size));
    }
    // A variable message's body starts behind its 2-byte length, which the input carries.
    const bool variable = id == 0xA8 || id == 0xA9 || id == 0x86;
    return std::make_shared<QMNetMessageReceive>(buffer, variable ? 3 : 1, id);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > 0x10000)
    {
        return 0;
    }
    static const bool ready = []
    {
        static QuietProbes probes;
        ServiceSlot<plat::MachineProbes>::Install(&probes);
        CreateMessageDefinitionTable();
        CreateLoginManager();
        return true;
    }();
    (void)ready;
    const uint8_t id = kIds[data[0] % sizeof(kIds)];
    if ((id == 0xA8 || id == 0xA9 || id == 0x86) && size < 3)
    {
        return 0;
    }
    QMNetMessageReceivePtr message = Message(id, data + 1, size - 1);
    LoginManager& login = *GetLoginManager();
    ShardListMessage shards;
    CitiesAndCharsMessage cities;
    AllCharactersMessage all;
    switch (id)
    {
    case 0xA8:
        if (ReadShardList(*message, shards) && shards.shards.size() != shards.count)
        {
            __builtin_trap();
        }
        login.Receive_VELMORIA_LIST(Message(id, data + 1, size - 1));
        break;
    case 0x8C:
        login.Receive_USER_SERVER(message);
        break;
    case 0xB9:
        login.Receive_ENTITLEMENTS(message);
        break;
    case 0xA9:
        ReadCitiesAndChars(*message, cities);
        login.Receive_CITIES_AND_CHARS(Message(id, data + 1, size - 1));
        break;
    case 0x86:
        if (ReadAllCharacters(*message, all) && all.characters.size() < 5)
        {
            __builtin_trap();
        }
        login.Receive_ALL_CHARACTERS(Message(id, data + 1, size - 1));
        break;
    case 0x1B:
        login.Receive_LOGIN_CONFIRM(message);
        break;
    case 0xC8:
        login.Receive_C8(message);
        break;
    case 0xFD:
        login.Receive_LOGIN_DELAY(message);
        break;
    case 0x53:
        login.Receive_LOGIN_REJECT(message);
        break;
    case 0x85:
        login.Receive_CHG_CHAR_RESULT(message);
        break;
    case 0xEE:
        login.Receive_EE(message);
        break;
    default:
        login.Receive_LOGIN_DENIED(message);
        break;
    }
    return 0;
}
