// Locale names of the POSIX environment mapped to locale identifiers, and the variables' order.
#include "platform/system/SystemLocale.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace
{
struct NameCase
{
    const char* name;
    uint32_t id;
};

class LocaleNameTest : public ::testing::TestWithParam<NameCase>
{
};

TEST_P(LocaleNameTest, MapsToItsIdentifier)
{
    EXPECT_EQ(plat::LocaleNameToLocaleId(GetParam().name), GetParam().id) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(
    Names, LocaleNameTest,
    ::testing::Values(NameCase{"en_US.UTF-8", 0x0409}, NameCase{"en_GB", 0x0809}, NameCase{"C", 0x0409},
                      NameCase{"POSIX", 0x0409}, NameCase{"C.UTF-8", 0x0409}, NameCase{"ja_JP.UTF-8", 0x0411},
                      NameCase{"ko_KR.eucKR", 0x0412}, NameCase{"de_DE@euro", 0x0407},
                      NameCase{"de_AT", 0x0C07}, NameCase{"fr_FR.UTF-8", 0x040C}, NameCase{"FR_ca", 0x0C0C},
                      NameCase{"es_ES", 0x0C0A}, NameCase{"zh_CN.GB18030", 0x0804}, NameCase{"zh_SG", 0x1004},
                      NameCase{"zh_TW.Big5", 0x0404}, NameCase{"zh_HK.UTF-8", 0x0C04}, NameCase{"zh", 0x0804},
                      NameCase{"ru_RU.UTF-8", 0x0419}, NameCase{"xx_YY", 0}, NameCase{"", 0}));

class ScopedEnvironment
{
public:
    ScopedEnvironment()
    {
        for (size_t i = 0; i < 3; ++i)
        {
            const char* value = std::getenv(kNames[i]);
            if (value != nullptr)
                m_saved[i] = value;
            unsetenv(kNames[i]);
        }
    }
    ~ScopedEnvironment()
    {
        for (size_t i = 0; i < 3; ++i)
        {
            if (m_saved[i])
                setenv(kNames[i], m_saved[i]->c_str(), 1);
            else
                unsetenv(kNames[i]);
        }
    }

private:
    static constexpr const char* kNames[3] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    std::optional<std::string> m_saved[3];
};

TEST(SystemLocaleTest, LcAllThenLcMessagesThenLang)
{
    ScopedEnvironment environment;
    EXPECT_EQ(plat::GetSystemDefaultLocaleId(), 0x0409u) << "nothing set: the C locale";
    setenv("LANG", "de_DE.UTF-8", 1);
    EXPECT_EQ(plat::GetSystemDefaultLocaleId(), 0x0407u);
    setenv("LC_MESSAGES", "zh_TW.UTF-8", 1);
    EXPECT_EQ(plat::GetSystemDefaultLocaleId(), 0x0404u);
    setenv("LC_ALL", "", 1);
    EXPECT_EQ(plat::GetSystemDefaultLocaleId(), 0x0404u) << "an empty variable is passed over";
    setenv("LC_ALL", "ko_KR", 1);
    EXPECT_EQ(plat::GetSystemDefaultLocaleId(), 0x0412u);
}
} // namespace
