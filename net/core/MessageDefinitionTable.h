// The protocol's vocabulary of lengths: for every message id its fixed total length or the mark
// that the message carries its own length. One table exists from start-up to shutdown.
#pragma once

#include <array>
#include <cstdint>

struct MessageDefinition
{
    int32_t variableLength = 0;
    uint32_t length = 0;
};

class MessageDefinitionTable
{
public:
    MessageDefinitionTable();

    // The id's definition, or null for an id the protocol does not define.
    const MessageDefinition* Find(uint8_t id) const { return m_defined[id] ? &m_definitions[id] : nullptr; }
    uint32_t GetDefinedCount() const;
    void Clear();

private:
    void BuildMessageDefinitions();
    void Define(uint8_t id, uint32_t length);
    void DefineVariable(uint8_t id);

    std::array<MessageDefinition, 256> m_definitions{};
    std::array<bool, 256> m_defined{};
};

// Create-if-absent; true when a table exists afterwards.
bool CreateMessageDefinitionTable();
MessageDefinitionTable* GetMessageDefinitionTable();
bool MessageDefinitionTableExists();
void DestroyMessageDefinitionTable();
