// The settings table: every field it lists survives the settings file and the script mirror, and
// its defaults are the record's own.
#include "app/settings/SettingsSchema.h"

#include "SettingsFixture.h"

#include "app/settings/SettingsDefaults.h"
#include "app/settings/SettingsMirror.h"
#include "app/settings/UserSettingsFile.h"

#include <cmath>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

namespace
{

// A value of the field other than its default, inside its limits and exact in the file's notation.
void SetNonDefault(const SettingField& field, UserSettings& settings)
{
    const SettingRef ref = field.ref(settings);
    if (ref.Type() == SettingType::kText)
    {
        ref.Set(std::string("Custom") + std::to_string(field.name[0] % 7));
        return;
    }
    if (ref.Type() == SettingType::kBool)
    {
        ref.SetNumber(field.defaultNumber != 0.0 ? 0.0 : 1.0);
        return;
    }
    const bool fraction = ref.Type() == SettingType::kFloat;
    const double step = fraction ? 0.25 : 1.0;
    double value = field.defaultNumber + step;
    if (field.range != SettingRange::kAny && value > field.maximum)
    {
        value = field.defaultNumber - step;
    }
    ref.SetNumber(fraction ? std::round(value * 100.0) / 100.0 : value);
}

std::vector<SettingValue> Snapshot(UserSettings& settings)
{
    std::vector<SettingValue> values;
    for (const SettingField& field : GetSettingFields())
    {
        values.push_back(field.ref(settings).Get());
    }
    return values;
}

void SetEveryFieldToANonDefault(UserSettings& settings)
{
    for (const SettingField& field : GetSettingFields())
    {
        SetNonDefault(field, settings);
    }
    for (const SettingField& field : GetSettingFields())
    {
        ASSERT_NE(field.ref(settings).Get(), field.Default()) << field.name;
    }
}

class SettingsSchemaTest : public SettingsFixture
{
};

class SettingsSchemaMirrorTest : public ScriptSettingsFixture
{
};

} // namespace

TEST_F(SettingsSchemaTest, TheTableDefaultsAreTheRecordsOwn)
{
    UserSettings fresh;
    for (const SettingField& field : GetSettingFields())
    {
        EXPECT_EQ(field.ref(fresh).Get(), field.Default()) << field.name;
    }
}

TEST_F(SettingsSchemaTest, ResettingToDefaultsRestoresEveryFieldOfTheTable)
{
    UserSettings& settings = GetUserSettings();
    SetEveryFieldToANonDefault(settings);
    ResetSettingsToDefaults(false);
    for (const SettingField& field : GetSettingFields())
    {
        EXPECT_EQ(field.ref(settings).Get(), field.Default()) << field.name;
    }
}

TEST_F(SettingsSchemaTest, EveryFieldInTheFileRoundTrips)
{
    UserSettings& settings = GetUserSettings();
    SetEveryFieldToANonDefault(settings);
    const std::vector<SettingValue> written = Snapshot(settings);
    ASSERT_TRUE(SaveUserSettings());

    settings = UserSettings{};
    ASSERT_TRUE(LoadUserSettings());
    const std::vector<SettingValue> read = Snapshot(settings);
    size_t inFile = 0;
    for (size_t i = 0; i < GetSettingFields().size(); ++i)
    {
        const SettingField& field = GetSettingFields()[i];
        if (field.section == nullptr)
        {
            EXPECT_EQ(read[i], field.Default()) << field.name << " is not kept in the file";
            continue;
        }
        ++inFile;
        EXPECT_EQ(read[i], written[i]) << field.name;
    }
    EXPECT_GT(inFile, GetSettingFields().size() / 2);
}

TEST_F(SettingsSchemaMirrorTest, EveryMirroredFieldIsPushedAndReadBack)
{
    UserSettings& settings = GetUserSettings();
    SetEveryFieldToANonDefault(settings);
    const std::vector<SettingValue> pushed = Snapshot(settings);
    RegisterSettingsVariables();

    ResetSettingFields(settings);
    ApplySettingsFromScript();
    const std::vector<SettingValue> read = Snapshot(settings);
    for (size_t i = 0; i < GetSettingFields().size(); ++i)
    {
        const SettingField& field = GetSettingFields()[i];
        if (field.scriptTable == nullptr)
        {
            continue;
        }
        const std::string path = std::string(field.scriptTable) + "." + field.name;
        const SettingValue& value = pushed[i];
        if (const auto* text = std::get_if<std::string>(&value))
        {
            EXPECT_EQ(String(path), *text) << path;
        }
        else if (const auto* flag = std::get_if<bool>(&value))
        {
            EXPECT_EQ(Boolean(path), *flag) << path;
        }
        else
        {
            double number = 0.0;
            std::visit(
                [&number](const auto& v)
                {
                    if constexpr (!std::is_same_v<std::decay_t<decltype(v)>, std::string>)
                    {
                        number = static_cast<double>(v);
                    }
                },
                value);
            EXPECT_FLOAT_EQ(static_cast<float>(Number(path)), static_cast<float>(number)) << path;
        }
        if (!field.Has(kSettingPushOnly))
        {
            EXPECT_EQ(read[i], value) << path << " is read back";
        }
    }
}
