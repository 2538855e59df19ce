// The 252 message definitions of the protocol and the one table instance of the program.
#include "net/core/MessageDefinitionTable.h"

#include <memory>

namespace
{
constexpr int32_t kVar = 0;
constexpr int32_t kNone = -1;

// Total length of each fixed message (id included), kVar for a message that carries its own
// length, kNone for the four ids the protocol leaves undefined.
// clang-format off
constexpr int32_t kMessageLengths[256] = {
    // 0x00
    106, 5, 7, kVar, 2, 5, 5, 7, 15, 5, 11, 7, kVar, 3, kVar, 61,
    // 0x10
    215, kVar, kVar, 10, 6, 9, kVar, kVar, kVar, kVar, kVar, 37, kVar, 5, 4, 8,
    // 0x20
    19, 8, 3, 26, 9, 21, 5, 2, 5, 1, 5, 2, 2, 17, 15, 10,
    // 0x30
    5, kVar, 2, 2, 10, 653, kVar, 8, 7, 9, kVar, kVar, kVar, 2, 37, kVar,
    // 0x40
    201, kVar, kVar, 553, 713, 5, kVar, 11, 73, 93, 5, 9, kVar, kVar, 6, 2,
    // 0x50
    kVar, kVar, kVar, 2, 12, 1, 11, 110, 106, kVar, kVar, 4, 2, 73, kVar, 49,
    // 0x60
    5, 9, 15, 13, 1, 4, kVar, 21, kVar, kVar, 3, 9, 19, 3, 14, kVar,
    // 0x70
    28, kVar, 5, 2, kVar, 35, 16, 17, kVar, 9, kVar, 2, kVar, 13, 2, kVar,
    // 0x80
    62, kVar, 2, 39, 69, 2, kVar, kVar, 66, kVar, kVar, kVar, 11, kVar, kVar, kVar,
    // 0x90
    19, 65, kVar, 99, kVar, 9, kVar, 2, kVar, 30, kVar, 258, 309, 51, kVar, kVar,
    // 0xA0
    3, 9, 9, 9, 149, kVar, kVar, 4, kVar, kVar, 5, kVar, kVar, kVar, kVar, 13,
    // 0xB0
    kVar, kVar, kVar, kVar, kVar, 64, 9, kVar, kVar, 5, 10, 9, 3, kVar, kVar, kVar,
    // 0xC0
    36, kVar, kVar, kVar, 6, 203, 1, 49, 2, 6, 6, 7, kVar, 1, kVar, 78,
    // 0xD0
    kVar, 2, 25, kVar, kVar, 9, kVar, kVar, kVar, 268, kVar, kVar, 9, kVar, kVar, kVar,
    // 0xE0
    kVar, kVar, 10, kVar, kVar, kVar, 5, 12, 13, 75, 3, kVar, kVar, kVar, 10, 21,
    // 0xF0
    kVar, 9, 25, 26, kVar, 21, kVar, kVar, kNone, kVar, 1, 2, kNone, 2, kNone, kNone,
};
// clang-format on

std::unique_ptr<MessageDefinitionTable> g_messageDefinitionTable;
} // namespace

MessageDefinitionTable::MessageDefinitionTable()
{
    BuildMessageDefinitions();
}

void MessageDefinitionTable::BuildMessageDefinitions()
{
    for (int id = 0; id < 256; ++id)
    {
        const int32_t length = kMessageLengths[id];
        if (length == kVar)
        {
            DefineVariable(static_cast<uint8_t>(id));
        }
        else if (length != kNone)
        {
            Define(static_cast<uint8_t>(id), static_cast<uint32_t>(length));
        }
    }
}

void MessageDefinitionTable::Define(uint8_t id, uint32_t length)
{
    m_definitions[id] = MessageDefinition{0, length};
    m_defined[id] = true;
}

void MessageDefinitionTable::DefineVariable(uint8_t id)
{
    m_definitions[id] = MessageDefinition{1, 0};
    m_defined[id] = true;
}

uint32_t MessageDefinitionTable::GetDefinedCount() const
{
    uint32_t count = 0;
    for (bool defined : m_defined)
    {
        count += defined ? 1 : 0;
    }
    return count;
}

void MessageDefinitionTable::Clear()
{
    m_definitions.fill(MessageDefinition{});
    m_defined.fill(false);
}

bool CreateMessageDefinitionTable()
{
    if (!g_messageDefinitionTable)
    {
        g_messageDefinitionTable = std::make_unique<MessageDefinitionTable>();
    }
    return g_messageDefinitionTable != nullptr;
}

MessageDefinitionTable* GetMessageDefinitionTable()
{
    return g_messageDefinitionTable.get();
}

bool MessageDefinitionTableExists()
{
    return g_messageDefinitionTable != nullptr;
}

void DestroyMessageDefinitionTable()
{
    if (g_messageDefinitionTable)
    {
        g_messageDefinitionTable->Clear();
        g_messageDefinitionTable.reset();
    }
}
