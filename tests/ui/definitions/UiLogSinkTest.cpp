// Template error lines reach the given sink, else the installed one, else nowhere.
#include "TemplateTestSupport.h"

#include <string>

namespace
{
using namespace CorvUi;

TEST(UiLogSinkTest, LinesGoToTheGivenSinkBeforeTheInstalledOne)
{
    RecordingUiLog installed;
    RecordingUiLog given;
    const ScopedService<IUiLogSink> scope(&installed);
    WriteUiLog(&given, kUiLogFilterError, "Error Loading XML Definition %s: %d", "Frame", 7);
    WriteUiLog(nullptr, 4, "second");
    ASSERT_EQ(given.lines.size(), 1u);
    EXPECT_EQ(given.lines[0], (std::pair<int, std::string>{3, "Error Loading XML Definition Frame: 7"}));
    ASSERT_EQ(installed.lines.size(), 1u);
    EXPECT_EQ(installed.lines[0].second, "second");
}

TEST(UiLogSinkTest, WithoutAnySinkNothingIsWrittenAndLongLinesAreCut)
{
    ASSERT_EQ(ServiceSlot<IUiLogSink>::GetInstalled(), nullptr);
    WriteUiLog(nullptr, kUiLogFilterError, "dropped");
    RecordingUiLog log;
    const std::string longText(10000, 'x');
    WriteUiLog(&log, kUiLogFilterError, "%s", longText.c_str());
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].second, std::string(4095, 'x'));
}

TEST(UiLogSinkTest, AReadWithoutItsOwnSinkWritesToTheInstalledOne)
{
    RecordingUiLog installed;
    const ScopedService<IUiLogSink> scope(&installed);
    DefinitionRegistry registry;
    TemplateReadContext context{&registry, nullptr};
    std::string text = "<R>";
    for (int i = 0; i < 130; ++i)
        text += "<Windows><Window>";
    for (int i = 0; i < 130; ++i)
        text += "</Window></Windows>";
    text += "</R>";
    TiXmlDocument document;
    XmlParseLimits limits;
    limits.maxDepth = 400;
    ASSERT_EQ(ParseXmlText(text, document, limits), XmlParseStatus::kOk);
    ReadInterfaceDef(*document.RootElement(), context);
    EXPECT_EQ(installed.lines.size(), 1u);
}
} // namespace
