// The layouts of the object, mobile, equipment and time messages as the readers take them:
// flag bits and the optional fields they announce, defaults for missing fields, and counted
// records taken only as far as whole records are present.
#include "world/movement/ObjectMessages.h"

#include "tools/shardlib/WorldMessages.h"

#include <gtest/gtest.h>

namespace
{

struct ItemCase
{
    const char* name;
    MessageBytes body;
    uint32_t serial;
    uint16_t graphic;
    uint8_t increment;
    uint16_t amount;
    uint16_t x;
    uint16_t y;
    uint8_t direction;
    int8_t z;
    uint16_t hue;
    uint8_t flags;
};

TEST(ObjectMessagesTest, ItemMessageReadsTheFieldsItsFlagBitsAnnounce)
{
    const std::vector<ItemCase> cases = {
        {"plain", BigEndianWriter().U32(0x40000010).U16(0x0EED).U16(1002).U16(2001).U8(0).bytes, 0x40000010,
         0x0EED, 0, 1, 1002, 2001, 0, 0, 0, 0},
        {"increment before amount",
         BigEndianWriter().U32(0xC0000001).U16(0x8100).U8(3).U16(25).U16(10).U16(20).U8(0xFB).bytes,
         0x40000001, 0x0100, 3, 25, 10, 20, 0, -5, 0, 0},
        {"direction hue and flags",
         BigEndianWriter()
             .U32(5)
             .U16(7)
             .U16(0x8000 | 30)
             .U16(0xC000 | 40)
             .U8(6)
             .U8(2)
             .U16(0x21)
             .U8(0x40)
             .bytes,
         5, 7, 0, 1, 30, 40, 6, 2, 0x21, 0x40},
        {"cut short", BigEndianWriter().U32(0x80000009).U16(7).bytes, 9, 7, 0, 1, 0, 0, 0, 0, 0, 0},
    };
    for (const ItemCase& c : cases)
    {
        const ItemMessage m = ReadItemMessage(*ReceiveBuilt(FrameMessage(0x1A, c.body, true), true));
        EXPECT_EQ(m.serial, c.serial) << c.name;
        EXPECT_EQ(m.graphic, c.graphic) << c.name;
        EXPECT_EQ(m.graphicIncrement, c.increment) << c.name;
        EXPECT_EQ(m.amount, c.amount) << c.name;
        EXPECT_EQ(m.x, c.x) << c.name;
        EXPECT_EQ(m.y, c.y) << c.name;
        EXPECT_EQ(m.direction, c.direction) << c.name;
        EXPECT_EQ(m.z, c.z) << c.name;
        EXPECT_EQ(m.hue, c.hue) << c.name;
        EXPECT_EQ(m.statusFlags, c.flags) << c.name;
    }
}

TEST(ObjectMessagesTest, MobileMessageKeepsZeroSerialEntriesAndIgnoresATrailingPartialSerial)
{
    const MessageBytes bytes = {0x78, 0x00, 0x24, 0x00, 0x00, 0x20, 0x00, 0x01, 0x90, 0x03, 0xE9, 0x07,
                                0xD0, 0x00, 0x82, 0x00, 0x05, 0x40, 0x03, 0x00, 0x00, 0x00, 0x00, 0x40,
                                0x00, 0x00, 0x01, 0x15, 0x17, 0x05, 0x00, 0x21, 0xAA, 0xBB, 0xCC};
    const MobileMessage m = ReadMobileMessage(*ReceiveBuilt(bytes, true));
    EXPECT_EQ(m.serial, 0x2000u);
    EXPECT_EQ(m.body, 0x190);
    EXPECT_EQ(m.x, 1001);
    EXPECT_EQ(m.y, 2000);
    EXPECT_EQ(m.direction, 0x82);
    EXPECT_EQ(m.hue, 5);
    EXPECT_EQ(m.statusFlags, 0x40);
    EXPECT_EQ(m.notoriety, 3);
    ASSERT_EQ(m.equipment.size(), 2u);
    EXPECT_EQ(m.equipment[0].serial, 0u);
    EXPECT_EQ(m.equipment[1].serial, 0x40000001u);
    EXPECT_EQ(m.equipment[1].graphic, 0x1517);
    EXPECT_EQ(m.equipment[1].layer, 5);
    EXPECT_EQ(m.equipment[1].hue, 0x21);
}

TEST(ObjectMessagesTest, ObjectListTakesOnlyTheWholeRecordsPresent)
{
    BigEndianWriter w;
    w.U16(65535);
    for (uint32_t serial : {1u, 2u})
    {
        w.U8(0);
        const MessageBytes record = BuildWorldObjectRecord(3, serial, 0x190, 1, 100, 200, -1, 7, 1);
        w.bytes.insert(w.bytes.end(), record.begin(), record.end());
    }
    w.U8(0).U32(99); // a cut record
    const std::vector<WorldObjectRecord> records =
        ReadWorldObjectList(*ReceiveBuilt(FrameMessage(0xF7, w.bytes, true), true));
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[1].serial, 2u);
    EXPECT_EQ(records[1].kind, 3);
    EXPECT_EQ(records[1].graphic, 0x190);
    EXPECT_EQ(records[1].x, 100);
    EXPECT_EQ(records[1].y, 200);
    EXPECT_EQ(records[1].z, -1);
    EXPECT_EQ(records[1].hue, 7);
    EXPECT_EQ(records[1].createMarker, 1);
}

TEST(ObjectMessagesTest, FixedUpdateMessagesReadTheirOffsets)
{
    const MessageBytes player = {0x20, 0x00, 0x00, 0x10, 0x00, 0x01, 0x90, 0x02, 0x00, 0x21,
                                 0x40, 0x03, 0xE8, 0x07, 0xD0, 0xAA, 0xBB, 0x04, 0xFE};
    const PlayerUpdateMessage p = ReadPlayerUpdateMessage(*ReceiveBuilt(player, false));
    EXPECT_EQ(p.serial, 0x1000u);
    EXPECT_EQ(p.body, 0x190);
    EXPECT_EQ(p.graphicIncrement, 2);
    EXPECT_EQ(p.hue, 0x21);
    EXPECT_EQ(p.statusFlags, 0x40);
    EXPECT_EQ(p.x, 1000);
    EXPECT_EQ(p.y, 2000);
    EXPECT_EQ(p.direction, 4);
    EXPECT_EQ(p.z, -2);

    const MobileUpdateMessage u = ReadMobileUpdateMessage(
        *ReceiveBuilt(BuildMobileUpdateMessage(0x80002000, 0x8190, 5, 6, -3, 0x82, 9, 1, 6), false));
    EXPECT_EQ(u.serial, 0x80002000u);
    EXPECT_EQ(u.body, 0x8190);
    EXPECT_EQ(u.z, -3);
    EXPECT_EQ(u.direction, 0x82);
    EXPECT_EQ(u.notoriety, 6);

    const TimeSyncMessage t =
        ReadTimeSyncMessage(*ReceiveBuilt(BuildTimeSyncAnswer(-1, 0x123456789A, 5), false));
    EXPECT_EQ(t.t1, -1);
    EXPECT_EQ(t.t2, 0x123456789A);
    EXPECT_EQ(t.t3, 5);
}

TEST(ObjectMessagesTest, EquipmentMessagesReadTheirFields)
{
    const WornItemMessage worn =
        ReadWornItemMessage(*ReceiveBuilt(BuildWornItemMessage(0x40000031, 0x0E75, 21, 0x1000, 3), false));
    EXPECT_EQ(worn.serial, 0x40000031u);
    EXPECT_EQ(worn.graphic, 0x0E75);
    EXPECT_EQ(worn.layer, 21);
    EXPECT_EQ(worn.wearer, 0x1000u);
    EXPECT_EQ(worn.hue, 3);

    BigEndianWriter corpse;
    corpse.U32(0x40000050).U8(5).U32(0x40000051).U8(0).U8(7).U32(0x40000052);
    const CorpseEquipmentMessage c =
        ReadCorpseEquipmentMessage(*ReceiveBuilt(FrameMessage(0x89, corpse.bytes, true), true));
    EXPECT_EQ(c.corpse, 0x40000050u);
    ASSERT_EQ(c.entries.size(), 1u);
    EXPECT_EQ(c.entries[0].layer, 5);
    EXPECT_EQ(c.entries[0].serial, 0x40000051u);

    const MobileActionMessage a = ReadMobileActionMessage(*ReceiveBuilt(
        FrameGeneralCommand(0x2B, BigEndianWriter().U16(0x2000).U8(12).U8(0xFF).U8(3).bytes), true, true));
    EXPECT_EQ(a.serial, 0x2000);
    EXPECT_EQ(a.action, 12);
    EXPECT_EQ(a.step, 3);
}

} // namespace
