// The settings table itself and the value plumbing shared by its readers and writers.
#include "app/settings/SettingsSchema.h"

#include "app/settings/UserSettings.h"
#include "files/assets/XmlValues.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string_view>
#include <type_traits>

namespace
{
// File sections.
constexpr const char* kGraphics = "Graphics";
constexpr const char* kSchemaInterface = "Interface";
constexpr const char* kAudio = "Audio";
constexpr const char* kOptions = "Options";
constexpr const char* kSchemaLogin = "Login";
constexpr const char* kSchemaProfanity = "Profanity";
constexpr const char* kSchemaOptimization = "Optimization";

// Script tables.
constexpr const char* kResolutionTable = "SystemData.Settings.Resolution";
constexpr const char* kOptimizationTable = "SystemData.Settings.Optimization";
constexpr const char* kSchemaInterfaceTable = "SystemData.Settings.Interface";
constexpr const char* kLoginTable = "UserData.Settings.Login";
constexpr const char* kLanguageTable = "SystemData.Settings.Language";
constexpr const char* kSoundTable = "SystemData.Settings.Sound";
constexpr const char* kProfanityTable = "SystemData.Settings.Profanity";

using R = SettingRead;
using W = SettingWrite;
using L = SettingRange;

constexpr double kMaxInt = std::numeric_limits<int32_t>::max();
// Display sizes a window can take.
constexpr double kMaxDisplaySize = 0xFFFF;
// The user name went through a 50-byte buffer.
constexpr double kMaxUserNameBytes = 49;

constexpr uint32_t kPerf = kSettingPerformance;
constexpr uint32_t kPair = kSettingNeedsPartner;
constexpr uint32_t kPush = kSettingPushOnly;

#define QM_FIELD(path) [](void* r) { return SettingRef(static_cast<UserSettings*>(r)->path); }

// clang-format off
// name, section, element, attribute, read, write, default, default text, range, min, max, script table, flags, field, partner
const SettingField kFields[] = {
    {"showWindowFrame", kGraphics, "Mode", "window_frame", R::kBoolAttribute, W::kBool, 1, nullptr, L::kAny, 0, 0, kResolutionTable, 0, QM_FIELD(graphics.showWindowFrame)},
    {"useFullScreen", kGraphics, "Mode", "fullscreen", R::kBoolAttribute, W::kBool, 0, nullptr, L::kAny, 0, 0, kResolutionTable, 0, QM_FIELD(graphics.useFullScreen)},
    {"fullScreen.width", kGraphics, "FullScreen", "width", R::kLong, W::kInt32, 1024, nullptr, L::kIgnore, 1, kMaxDisplaySize, kResolutionTable, kPair, QM_FIELD(graphics.fullScreen.width), "height"},
    {"fullScreen.height", kGraphics, "FullScreen", "height", R::kLong, W::kInt32, 768, nullptr, L::kIgnore, 1, kMaxDisplaySize, kResolutionTable, kPair, QM_FIELD(graphics.fullScreen.height), "width"},
    {"fullScreen.depth", nullptr, nullptr, nullptr, R::kNone, W::kNone, 32, nullptr, L::kAny, 0, 0, nullptr, 0, QM_FIELD(graphics.fullScreen.depth)},
    {"windowed.width", kGraphics, "Windowed", "width", R::kLong, W::kInt32, 1024, nullptr, L::kIgnore, 1, kMaxDisplaySize, nullptr, kPair, QM_FIELD(graphics.windowed.width), "height"},
    {"windowed.height", kGraphics, "Windowed", "height", R::kLong, W::kInt32, 768, nullptr, L::kIgnore, 1, kMaxDisplaySize, nullptr, kPair, QM_FIELD(graphics.windowed.height), "width"},
    {"windowed.depth", nullptr, nullptr, nullptr, R::kNone, W::kNone, 32, nullptr, L::kAny, 0, 0, nullptr, 0, QM_FIELD(graphics.windowed.depth)},
    {"showShadows", kGraphics, "Shadows", "environment", R::kBoolAttribute, W::kBool, 1, nullptr, L::kAny, 0, 0, kResolutionTable, kPerf, QM_FIELD(graphics.showShadows)},
    {"enableVSync", kGraphics, "VSync", "enabled", R::kBoolAttribute, W::kBool, 0, nullptr, L::kAny, 0, 0, kResolutionTable, 0, QM_FIELD(graphics.enableVSync)},
    {"viewportSize.x", kGraphics, "Viewport", "sizex", R::kFloat, W::kFixed2, 0.83, nullptr, L::kClamp, 0, 1, kResolutionTable, kPush | kSettingZeroMeansOne, QM_FIELD(graphics.viewportSize.x)},
    {"viewportSize.y", kGraphics, "Viewport", "sizey", R::kFloat, W::kFixed2, 0.93, nullptr, L::kClamp, 0, 1, kResolutionTable, kPush | kSettingZeroMeansOne, QM_FIELD(graphics.viewportSize.y)},
    {"viewportPos.x", kGraphics, "Viewport", "posx", R::kFullNumber, W::kFixed2, 0, nullptr, L::kClamp, 0, 1, kResolutionTable, kPush, QM_FIELD(graphics.viewportPos.x)},
    {"viewportPos.y", kGraphics, "Viewport", "posy", R::kFullNumber, W::kFixed2, 0, nullptr, L::kClamp, 0, 1, kResolutionTable, kPush, QM_FIELD(graphics.viewportPos.y)},
    {"gamma", kGraphics, "Gamma", "Value", R::kFullNumber, W::kFixed2, 0.5, nullptr, L::kClamp, 0, 1, kResolutionTable, kSettingClampWhenElementPresent, QM_FIELD(graphics.gamma)},
    {"particleLOD", kGraphics, "Particles", "lod", R::kULong, W::kInt32, 3, nullptr, L::kIgnore, 0, 3, kResolutionTable, kPerf | kSettingScriptLimits, QM_FIELD(graphics.particleLOD)},
    {"particleFilter", kGraphics, "Particles", "filter", R::kULong, W::kInt32, 3, nullptr, L::kAny, 0, 0, kResolutionTable, kPerf | kSettingDefaultWhenMissing, QM_FIELD(graphics.particleFilter)},
    {"effectsFilter", kGraphics, "Effects", "filter", R::kHex, W::kHex, 0, nullptr, L::kAny, 0, 0, nullptr, kSettingResetBySection, QM_FIELD(graphics.effectsFilter)},
    {"useHardwareDeathEffect", kGraphics, "Effects", "hardware_death", R::kBoolText, W::kBool, 1, nullptr, L::kAny, 0, 0, kResolutionTable, kPerf | kPush, QM_FIELD(graphics.useHardwareDeathEffect)},
    {"displayFoliage", kGraphics, "Art", "foliage", R::kBoolAttribute, W::kBool, 1, nullptr, L::kAny, 0, 0, kResolutionTable, kPerf, QM_FIELD(graphics.displayFoliage)},
    {"framerateMax", kGraphics, "Framerate", "max", R::kLong, W::kUInt, 30, nullptr, L::kClamp, 0, kMaxInt, kResolutionTable, kPerf, QM_FIELD(graphics.framerateMax)},
    {"customUiName", kSchemaInterface, nullptr, "CustomUI", R::kFolderName, W::kText, 0, "UserInterface", L::kAny, 0, 0, kSchemaInterfaceTable, kSettingChangesWindows, QM_FIELD(interface.customUiName)},
    {"allowedWebHosts", kSchemaInterface, "WebLinks", "allowedHosts", R::kText, W::kText, 0, "", L::kAny, 0, 0, nullptr, 0, QM_FIELD(interface.allowedWebHosts)},
    {"master.enabled", kAudio, nullptr, "enabled", R::kBoolAttribute, W::kBool, 1, nullptr, L::kAny, 0, 0, kSoundTable, 0, QM_FIELD(graphics.master.enabled)},
    {"master.volume", kAudio, nullptr, "master_volume", R::kFloat, W::kFixed2, 1, nullptr, L::kClamp, 0, 1, kSoundTable, 0, QM_FIELD(graphics.master.volume)},
    {"effects.enabled", kAudio, "Effects", "enabled", R::kBoolAttribute, W::kBool, 1, nullptr, L::kAny, 0, 0, kSoundTable, 0, QM_FIELD(graphics.effects.enabled)},
    {"effects.volume", kAudio, "Effects", "volume", R::kFloat, W::kFixed2, 1, nullptr, L::kClamp, 0, 1, kSoundTable, 0, QM_FIELD(graphics.effects.volume)},
    {"music.enabled", kAudio, "Music", "enabled", R::kBoolAttribute, W::kBool, 1, nullptr, L::kAny, 0, 0, kSoundTable, 0, QM_FIELD(graphics.music.enabled)},
    {"music.volume", kAudio, "Music", "volume", R::kFloat, W::kFixed2, 1, nullptr, L::kClamp, 0, 1, kSoundTable, 0, QM_FIELD(graphics.music.volume)},
    {"footsteps.enabled", kAudio, "Footsteps", "enabled", R::kBoolAttribute, W::kBool, 1, nullptr, L::kAny, 0, 0, kSoundTable, 0, [](void* r) { return SettingRef::ClearBit(static_cast<UserSettings*>(r)->graphics.effectsFilter, 1u); }},
    {"type", kOptions, "Language", "type", R::kLanguageName, W::kLanguageName, 1, nullptr, L::kDefault, 1, 8, kLanguageTable, kSettingScriptLimits, QM_FIELD(language.type)},
    {"englishNames", kOptions, "Language", "useEnglishItemNames", R::kBoolExactTrue, W::kBool, 0, nullptr, L::kAny, 0, 0, kLanguageTable, 0, QM_FIELD(language.englishNames)},
    {"lastShardSelected", kSchemaLogin, "LastShard", "selected", R::kLong, W::kInt32, 42, nullptr, L::kAny, 0, 0, kLoginTable, kPush, QM_FIELD(graphics.lastShardSelected)},
    {"lastCharacterSelected", kSchemaLogin, "LastCharacter", "selected", R::kLong, W::kInt32, 0, nullptr, L::kAny, 0, 0, kLoginTable, kPush, QM_FIELD(graphics.lastCharacterSelected)},
    {"lastUserName", kSchemaLogin, "LastUserName", "selected", R::kText, W::kText, 0, "", L::kAny, 0, kMaxUserNameBytes, kLoginTable, kPush | kSettingDefaultWhenMissing, QM_FIELD(graphics.lastUserName)},
    {"agreementStamp", nullptr, nullptr, nullptr, R::kNone, W::kNone, 0, nullptr, L::kAny, 0, 0, kLoginTable, kPush, QM_FIELD(graphics.agreementStamp)},
    {"BadWordFilter", kSchemaProfanity, "BadWordFilter", "enabled", R::kBoolAttribute, W::kBool, 1, nullptr, L::kAny, 0, 0, kProfanityTable, kSettingPushAtRegister, QM_FIELD(profanity.BadWordFilter)},
    {"IgnoreListFilter", kSchemaProfanity, "IgnoreListFilter", "enabled", R::kBoolAttribute, W::kBool, 1, nullptr, L::kAny, 0, 0, kProfanityTable, kSettingPushAtRegister, QM_FIELD(profanity.IgnoreListFilter)},
    {"IgnoreConfListFilter", kSchemaProfanity, "IgnoreChannelListFilter", "enabled", R::kBoolAttribute, W::kBool, 1, nullptr, L::kAny, 0, 0, kProfanityTable, kSettingPushAtRegister, QM_FIELD(profanity.IgnoreConfListFilter)},
    {"idleAnimation", kSchemaOptimization, nullptr, "idleAnimation", R::kBoolText, W::kBool, 1, nullptr, L::kAny, 0, 0, kOptimizationTable, kPerf, QM_FIELD(graphics.idleAnimation)},
    {"frameSetRestriction", kSchemaOptimization, nullptr, "frameSetRestriction", R::kULong, W::kUInt, 2, nullptr, L::kAny, 0, 0, kOptimizationTable, kPerf, QM_FIELD(graphics.frameSetRestriction)},
    {"cacheSize", kSchemaOptimization, nullptr, "cacheSize", R::kULong, W::kUInt, 256, nullptr, L::kClamp, kMinCacheSize, kMaxCacheSize, kOptimizationTable, kPerf, QM_FIELD(graphics.cacheSize)},
    {"bEnableFlyingAnimation", kSchemaOptimization, nullptr, "flying_animations", R::kBoolText, W::kBool, 1, nullptr, L::kAny, 0, 0, kOptimizationTable, kPerf, QM_FIELD(graphics.bEnableFlyingAnimation)},
    {"bDisplayAllHouseContents", kSchemaOptimization, nullptr, "display_all_house_contents", R::kBoolText, W::kBool, 0, nullptr, L::kAny, 0, 0, kOptimizationTable, kPerf, QM_FIELD(graphics.bDisplayAllHouseContents)},
};

const SettingsSection kSections[] = {
    {kGraphics, false, false},
    {kSchemaInterface, false, true},
    {kAudio, true, false},
    {kOptions, false, false},
    {kSchemaLogin, false, false},
    {kSchemaProfanity, true, false},
    {"Waypoint", false, false},
    {kSchemaOptimization, false, false},
};
// clang-format on

#undef QM_FIELD

template <typename T> T FromNumber(double value)
{
    if constexpr (std::is_same_v<T, float>)
    {
        return static_cast<float>(value);
    }
    else
    {
        const double low = static_cast<double>(std::numeric_limits<T>::min());
        const double high = static_cast<double>(std::numeric_limits<T>::max());
        return std::isnan(value) ? T{} : static_cast<T>(std::clamp(std::trunc(value), low, high));
    }
}

// The pieces of a list kept as one text, every one kept (also empty ones).
std::vector<std::string> SplitListText(std::string_view text)
{
    std::vector<std::string> pieces;
    while (true)
    {
        const size_t comma = text.find(',');
        pieces.emplace_back(text.substr(0, comma));
        if (comma == std::string_view::npos)
        {
            return pieces;
        }
        text.remove_prefix(comma + 1);
    }
}

template <typename Item> std::string JoinListText(const std::vector<Item>& items)
{
    std::string text;
    for (size_t i = 0; i < items.size(); ++i)
    {
        if (i > 0)
        {
            text += ',';
        }
        if constexpr (std::is_same_v<Item, std::string>)
        {
            text += items[i];
        }
        else
        {
            text += std::to_string(items[i]);
        }
    }
    return text;
}

} // namespace

double SettingNumber(const SettingValue& value)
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
    return number;
}

SettingRef SettingRef::ClearBit(uint32_t& word, uint32_t mask)
{
    SettingRef ref(word);
    ref.m_type = SettingType::kBool;
    ref.m_clearBit = mask;
    return ref;
}

bool SettingRef::IsText() const
{
    return m_type == SettingType::kText || m_type == SettingType::kIdList || m_type == SettingType::kTextList;
}

bool SettingRef::IsList() const
{
    return m_type == SettingType::kIdList || m_type == SettingType::kTextList || m_type == SettingType::kList;
}

SettingValue SettingRef::Get() const
{
    if (m_clearBit != 0)
    {
        return (*static_cast<uint32_t*>(m_field) & m_clearBit) == 0;
    }
    switch (m_type)
    {
    case SettingType::kBool:
        return *static_cast<bool*>(m_field);
    case SettingType::kInt:
        return *static_cast<int32_t*>(m_field);
    case SettingType::kUInt:
        return *static_cast<uint32_t*>(m_field);
    case SettingType::kFloat:
        return *static_cast<float*>(m_field);
    case SettingType::kIdList:
        return JoinListText(*static_cast<std::vector<uint64_t>*>(m_field));
    case SettingType::kTextList:
        return JoinListText(*static_cast<std::vector<std::string>*>(m_field));
    case SettingType::kList:
        return std::string();
    case SettingType::kText:
        break;
    }
    return *static_cast<std::string*>(m_field);
}

void SettingRef::Set(const SettingValue& value) const
{
    if (const auto* text = std::get_if<std::string>(&value))
    {
        if (m_type == SettingType::kText)
        {
            *static_cast<std::string*>(m_field) = *text;
        }
        else if (m_type == SettingType::kTextList)
        {
            *static_cast<std::vector<std::string>*>(m_field) = SplitListText(*text);
        }
        else if (m_type == SettingType::kIdList)
        {
            // Pieces that are not numbers are passed over.
            auto& ids = *static_cast<std::vector<uint64_t>*>(m_field);
            ids.clear();
            for (const std::string& piece : SplitListText(*text))
            {
                uint64_t id = 0;
                if (ParseUInt64Text(piece.c_str(), id))
                {
                    ids.push_back(id);
                }
            }
        }
        return;
    }
    SetNumber(SettingNumber(value));
}

void SettingRef::SetNumber(double number) const
{
    if (m_clearBit != 0)
    {
        uint32_t& word = *static_cast<uint32_t*>(m_field);
        word = number != 0.0 ? (word & ~m_clearBit) : (word | m_clearBit);
        return;
    }
    switch (m_type)
    {
    case SettingType::kBool:
        *static_cast<bool*>(m_field) = number != 0.0;
        break;
    case SettingType::kInt:
        *static_cast<int32_t*>(m_field) = FromNumber<int32_t>(number);
        break;
    case SettingType::kUInt:
        *static_cast<uint32_t*>(m_field) = FromNumber<uint32_t>(number);
        break;
    case SettingType::kFloat:
        *static_cast<float*>(m_field) = FromNumber<float>(number);
        break;
    case SettingType::kText:
    case SettingType::kIdList:
    case SettingType::kTextList:
    case SettingType::kList:
        break;
    }
}

double SettingRef::GetNumber() const
{
    return SettingNumber(Get());
}

size_t SettingRef::Count() const
{
    return m_list != nullptr ? m_list->count(m_field) : 0;
}

void* SettingRef::Item(size_t index) const
{
    return m_list->item(m_field, index);
}

void* SettingRef::Append() const
{
    return m_list->append(m_field);
}

void SettingRef::Clear() const
{
    if (m_type == SettingType::kIdList)
    {
        static_cast<std::vector<uint64_t>*>(m_field)->clear();
    }
    else if (m_type == SettingType::kTextList)
    {
        static_cast<std::vector<std::string>*>(m_field)->clear();
    }
    else if (m_list != nullptr)
    {
        m_list->clear(m_field);
    }
}

SettingRef SettingAccess::operator()(UserSettings& settings) const
{
    return m_function(&settings);
}

SettingValue SettingField::Default() const
{
    UserSettings scratch;
    const SettingRef field = ref(scratch);
    if (field.IsText() || field.IsList())
    {
        return std::string(defaultText != nullptr ? defaultText : "");
    }
    field.SetNumber(defaultNumber);
    return field.Get();
}

bool SettingField::ApplyLimits(double& value) const
{
    if (range == SettingRange::kAny || (value >= minimum && value <= maximum))
    {
        return true;
    }
    switch (range)
    {
    case SettingRange::kClamp:
        value = std::isnan(value) ? minimum : std::clamp(value, minimum, maximum);
        return true;
    case SettingRange::kDefault:
        value = defaultNumber;
        return true;
    case SettingRange::kIgnore:
    case SettingRange::kAny:
        break;
    }
    return false;
}

std::span<const SettingField> GetSettingFields()
{
    return kFields;
}

std::span<const SettingsSection> GetSettingsSections()
{
    return kSections;
}

const SettingField* FindSettingField(const char* scriptTable, const char* name)
{
    for (const SettingField& field : kFields)
    {
        const bool sameTable = (field.scriptTable == nullptr || scriptTable == nullptr)
                                   ? field.scriptTable == scriptTable
                                   : std::strcmp(field.scriptTable, scriptTable) == 0;
        if (sameTable && std::strcmp(field.name, name) == 0)
        {
            return &field;
        }
    }
    return nullptr;
}

void ResetSettingFields(UserSettings& settings, uint32_t required)
{
    for (const SettingField& field : kFields)
    {
        if ((field.flags & required) == required)
        {
            field.ref(settings).Set(field.Default());
        }
    }
}
