// How a model writes a field: the value each writer kind gives the scripts, the path given back
// as it was, the keys with writers of their own, hue colours and icon fields.
#include "MiniModelTestSupport.h"

#include "game_ui/minimodels/MiniModelFields.h"
#include "render/components/HueManager.h"
#include "script/LuaScriptHost.h"

#include <functional>

namespace MiniModelTest
{
namespace
{
using namespace qm_minimodels;

class MiniModelFields : public MiniModelFixture
{
protected:
    LuaVariablePath Path(const char* dotted)
    {
        LuaVariablePath path;
        EXPECT_TRUE(ui->GetLuaHost()->MakeVariablePath(0, path, dotted));
        return path;
    }
};

struct WriterCase
{
    const char* name;
    std::function<bool(LuaVariablePath&)> write;
    // A Lua expression over the written field F that must be true.
    const char* check;
};

TEST_F(MiniModelFields, EachWriterGivesTheScriptsItsKindOfValueAndGivesThePathBack)
{
    const WriterCase cases[] = {
        {"unsigned", [](LuaVariablePath& p) { return WriteUnsignedField(p, "F", 0xFFFFFFFFu); },
         "F == 4294967295"},
        {"signed", [](LuaVariablePath& p) { return WriteSignedField(p, "F", -5); }, "F == -5"},
        {"16-bit", [](LuaVariablePath& p) { return WriteUShortField(p, "F", 65535); }, "F == 65535"},
        {"short", [](LuaVariablePath& p) { return WriteShortField(p, "F", static_cast<int16_t>(0xFFFB)); },
         "F == -5"},
        {"signed byte", [](LuaVariablePath& p) { return WriteSignedByteField(p, "F", -128); }, "F == -128"},
        {"unsigned byte", [](LuaVariablePath& p) { return WriteByteField(p, "F", 255); }, "F == 255"},
        {"float", [](LuaVariablePath& p) { return WriteFloatField(p, "F", 0.25f); }, "F == 0.25"},
        {"zero", [](LuaVariablePath& p) { return WriteZeroField(p, "F"); }, "F == 0"},
        {"string", [](LuaVariablePath& p) { return WriteStringField(p, "F", "Tomas"); },
         "type(F) == 'string' and F == 'Tomas'"},
        {"wide string", [](LuaVariablePath& p) { return WriteWStringField(p, "F", u"Ilsa\u00e9"); },
         "type(F) ~= 'number' and wstring.len(F) == 5"},
        {"boolean", [](LuaVariablePath& p) { return WriteBooleanField(p, "F", true); }, "F == true"},
        {"number table",
         [](LuaVariablePath& p) {
             return WriteNumberTableField(p, "F", {3.0, 1.5});
         },
         "#F == 2 and F[1] == 3 and F[2] == 1.5"},
        {"wide-string table",
         [](LuaVariablePath& p) {
             return WriteWStringTableField(p, "F", {u"a", u"bc"});
         },
         "#F == 2 and wstring.len(F[2]) == 2"},
    };
    for (const WriterCase& test : cases)
    {
        SCOPED_TRACE(test.name);
        RemoveScriptTable(Path("Probe"));
        LuaVariablePath path = Path("Probe");
        ASSERT_TRUE(path.AppendIndex(4));
        const LuaVariablePath before = path;
        EXPECT_TRUE(test.write(path));
        EXPECT_EQ(path.count, before.count);
        EXPECT_EQ(path.indexMask, before.indexMask);
        EXPECT_TRUE(path == before);
        EXPECT_EQ(String(std::string("(function() local F = Probe[4].F return ") + test.check + " end)()"),
                  "true");
    }
}

TEST_F(MiniModelFields, AFieldWrittenTwiceKeepsTheSecondValueAndAnUnwrittenOneItsLast)
{
    LuaVariablePath path = Path("Probe");
    WriteSignedField(path, "A", 1);
    WriteSignedField(path, "B", 2);
    WriteSignedField(path, "A", 3);
    EXPECT_EQ(Number("Probe.A"), 3.0);
    EXPECT_EQ(Number("Probe.B"), 2.0);
    // A field bound as a number is not turned into another kind.
    EXPECT_FALSE(WriteBooleanField(path, "A", true));
    EXPECT_EQ(Number("Probe.A"), 3.0);
}

TEST_F(MiniModelFields, KeysWithWritersOfTheirOwn)
{
    const std::pair<const char*, FieldKind> owned[] = {
        {"Race", FieldKind::kSigned},
        {"Luck", FieldKind::kShort},
        {"LowerReagentCost", FieldKind::kShort},
        {"MaxDefenseChanceIncrease", FieldKind::kShort},
        {"SpellDamageIncrease", FieldKind::kShort},
        {"MobName", FieldKind::kWString},
        {"Notoriety", FieldKind::kSigned},
        {"MyPet", FieldKind::kBoolean},
        {"Gender", FieldKind::kZero},
        {"equipSlotType", FieldKind::kNumberTable},
        {"firstSpellNum", FieldKind::kUShort},
        {"TexRotation", FieldKind::kFloat},
        {"NameWStringVector", FieldKind::kWStringTable},
        {"ToolTipWStringVector", FieldKind::kWStringTable},
        {"ToolTipWString", FieldKind::kWStringTable},
        {"containerName", FieldKind::kWString},
        {"NotorietyIndex", FieldKind::kSigned},
        {"PropertiesList", FieldKind::kWStringTable},
        {"PropertiesTidsParams", FieldKind::kWStringTable},
        {"PropertiesTids", FieldKind::kNumberTable},
        {"ColorList", FieldKind::kNumberTable},
    };
    for (const auto& [key, kind] : owned)
    {
        ASSERT_TRUE(FindOwnFieldWriter(key).has_value()) << key;
        EXPECT_EQ(*FindOwnFieldWriter(key), kind) << key;
    }
    EXPECT_FALSE(FindOwnFieldWriter("CurrentHealth").has_value());
    EXPECT_FALSE(FindOwnFieldWriter("race").has_value()) << "keys are case-sensitive";
}

TEST_F(MiniModelFields, ObjectIdsAreTheirLow32BitsAndNeverNegative)
{
    LuaVariablePath path = Path("Probe");
    WriteObjectIdField(path, "Id", 0x00000001'80000005ull);
    EXPECT_EQ(Number("Probe.Id"), 2147483653.0);
}

TEST_F(MiniModelFields, HueZeroIsWhiteAndAHueWithoutATableIsBlank)
{
    HueManager::Clear();
    LuaVariablePath path = Path("Probe");
    EXPECT_TRUE(WriteHueField(path, 0));
    EXPECT_EQ(String("Probe.hue.r .. ',' .. Probe.hue.g .. ',' .. Probe.hue.b .. ',' .. Probe.hue.a"),
              "255,255,255,255");
    EXPECT_TRUE(WriteHueField(path, 77));
    EXPECT_EQ(String("Probe.hue.r .. ',' .. Probe.hue.g .. ',' .. Probe.hue.b .. ',' .. Probe.hue.a"),
              "0,0,0,0");
    EXPECT_EQ(path.count, Path("Probe").count);
}

TEST_F(MiniModelFields, IconFieldsFitTheIconIntoTheBoxAndHoldOneReference)
{
    neighbours.icons[0x1F03] = {"00007939_TileArt", 100, 50};
    neighbours.icons[0x0EED] = {"00003821_TileArt", 20, 30};
    LuaVariablePath path = Path("Probe");
    ASSERT_TRUE(WriteIconFields(path, 0x1F03, 58, 58));
    EXPECT_EQ(String("Probe.iconName"), "00007939_TileArt");
    EXPECT_FLOAT_EQ(static_cast<float>(Number("Probe.iconScale")), 0.58f);
    EXPECT_EQ(Number("Probe.newWidth"), 58.0);
    EXPECT_EQ(Number("Probe.newHeight"), 29.0);
    EXPECT_EQ(neighbours.iconReferences[0x1F03], 1);

    ASSERT_TRUE(WriteIconFields(path, 0x0EED, 45, 45));
    EXPECT_EQ(Number("Probe.iconScale"), 1.0);
    EXPECT_EQ(Number("Probe.newWidth"), 20.0);

    EXPECT_FALSE(WriteIconFields(path, 0x1234, 45, 45)) << "no icon: nothing written";
    EXPECT_EQ(String("Probe.iconName"), "00003821_TileArt");
    GetMiniModelIcons().ReleaseTileArtIcon(0x1F03);
    EXPECT_EQ(neighbours.iconReferences[0x1F03], 0);
}

TEST(MiniModelFieldsWithoutHost, EveryWriterAnswersFalse)
{
    SetScriptVarHost(nullptr);
    LuaVariablePath path;
    EXPECT_FALSE(WriteUnsignedField(path, "A", 1));
    EXPECT_FALSE(WriteWStringField(path, "A", u"x"));
    EXPECT_FALSE(WriteHueField(path, 0));
    EXPECT_EQ(path.count, 0);
}

TEST(MiniModelDefaults, BeforeTheOwnersInstallNothingIsFoundAndCreationStartsFromItsInitialValues)
{
    EXPECT_EQ(DefaultService<IMiniModelPaperdolls>().GetTexture(5), nullptr);
    EXPECT_EQ(DefaultService<IMiniModelPaperdolls>().GetCharacterCreationTexture(), nullptr);
    TileArtIcon icon;
    EXPECT_FALSE(DefaultService<IMiniModelIcons>().GetTileArtIcon(0x0EED, 45, 45, icon));
    std::u16string name = u"kept";
    EXPECT_FALSE(DefaultService<IMiniModelItemProperties>().FindName(5, name));
    uint64_t id = 9;
    uint8_t kind = 9;
    DefaultService<IMiniModelTargeting>().GetCurrentTarget(id, kind);
    EXPECT_EQ(id, 0u);
    EXPECT_EQ(kind, 0u);
    const CharacterCreationState& state = DefaultService<IMiniModelCharacterSystem>().GetCreationState();
    EXPECT_EQ(state.strength, 35);
    EXPECT_EQ(state.hairStyle, 8253);
    EXPECT_EQ(state.locationId, 65);
}
} // namespace
} // namespace MiniModelTest
