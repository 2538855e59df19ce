// The message-definition table: its size, its kinds and some of its lengths.
#include "net/core/MessageDefinitionTable.h"

#include <gtest/gtest.h>

TEST(MessageDefinitionTableTest, HoldsEveryIdButFour)
{
    MessageDefinitionTable table;
    EXPECT_EQ(table.GetDefinedCount(), 252u);
    for (uint8_t id : {0xF8, 0xFC, 0xFE, 0xFF})
    {
        EXPECT_EQ(table.Find(id), nullptr) << int(id);
    }
    int variable = 0;
    for (int id = 0; id < 256; ++id)
    {
        const MessageDefinition* definition = table.Find(static_cast<uint8_t>(id));
        if (definition != nullptr && definition->variableLength != 0)
        {
            EXPECT_EQ(definition->length, 0u);
            ++variable;
        }
    }
    EXPECT_EQ(variable, 101);
}

TEST(MessageDefinitionTableTest, FixedLengths)
{
    MessageDefinitionTable table;
    const std::pair<uint8_t, uint32_t> cases[] = {
        {0x00, 106}, {0x58, 106}, {0xD9, 268}, {0x44, 713}, {0x73, 2},  {0x29, 1},  {0x55, 1}, {0x64, 1},
        {0xC6, 1},   {0xCD, 1},   {0xFA, 1},   {0xEF, 21},  {0x80, 62}, {0x91, 65}, {0x8C, 11}};
    for (const auto& [id, length] : cases)
    {
        const MessageDefinition* definition = table.Find(id);
        ASSERT_NE(definition, nullptr) << int(id);
        EXPECT_EQ(definition->variableLength, 0) << int(id);
        EXPECT_EQ(definition->length, length) << int(id);
    }
    for (uint8_t id : {0x03, 0xBF, 0xA8, 0xA9, 0xDD, 0xF9, 0xE3})
    {
        ASSERT_NE(table.Find(id), nullptr);
        EXPECT_EQ(table.Find(id)->variableLength, 1) << int(id);
    }
}

TEST(MessageDefinitionTableTest, SingletonIsCreatedOnceAndDestroyed)
{
    EXPECT_TRUE(CreateMessageDefinitionTable());
    MessageDefinitionTable* first = GetMessageDefinitionTable();
    EXPECT_TRUE(CreateMessageDefinitionTable());
    EXPECT_EQ(GetMessageDefinitionTable(), first);
    DestroyMessageDefinitionTable();
    EXPECT_FALSE(MessageDefinitionTableExists());
    EXPECT_EQ(GetMessageDefinitionTable(), nullptr);
}
