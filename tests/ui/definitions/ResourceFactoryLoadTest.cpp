// Loading template files: includes, the read-once rule, the failures and their lines, the
// override and default folders, archives and loose files, and Clear.
#include "ResourceFactoryTestSupport.h"

#include "ui/definitions/InterfaceDef.h"
#include "ui/definitions/WindowDef.h"

using CorvUi::kResourceLogDebug;
using CorvUi::kResourceLogError;

TEST_F(ResourceFactoryTest, IncludesAreFollowedDepthFirstAndEveryFileIsReadOnce)
{
    Loose(
        "ui/root.xml",
        R"(<Interface><Include file="a.xml"/><Include file="b.xml"/><Include file="root.xml"/></Interface>)");
    // a includes the root back and c; c includes itself; b includes a again.
    Loose("ui/a.xml", R"(<I><Include file="root.xml"/><Include file="c.xml"/></I>)");
    Loose("ui/c.xml", R"(<I><Include file="c.xml"/></I>)");
    Loose("ui/b.xml", R"(<I><Include file="a.xml"/></I>)");
    Load("root.xml", "ui", "ui");
    EXPECT_EQ(FilesRead(), (std::vector<std::string>{"ui/root.xml", "ui/a.xml", "ui/c.xml", "ui/b.xml"}));
    EXPECT_EQ(factory->GetLoadedFiles().size(), 4u);
    EXPECT_EQ(factory->GetLoadedFiles().count(HashString("ui/c.xml")), 1u);
    EXPECT_FALSE(factory->IsLoading());

    // A second load of a known file reads nothing.
    log.lines.clear();
    Load("b.xml", "ui", "ui");
    EXPECT_TRUE(FilesRead().empty());
}

TEST_F(ResourceFactoryTest, TheDefaultFolderLineComesFirstAsAnError)
{
    Loose("ui/root.xml", "<I/>");
    Load("root.xml", "ui", "ui");
    ASSERT_FALSE(log.lines.empty());
    EXPECT_EQ(log.lines.front(), std::make_pair(kResourceLogError, std::string(" Set m_defaultDir to ui")));
}

TEST_F(ResourceFactoryTest, AFileThatCannotBeReadIsLoggedAndTriedAgainByALaterLoad)
{
    // Deep nesting behind an instruction that ends at its first '>', around a window that would
    // otherwise be registered.
    std::string deep = "<?x><I><Windows><Window name=\"Deep\"/></Windows>";
    for (int i = 0; i < 300; ++i)
        deep += "<a>";
    for (int i = 0; i < 300; ++i)
        deep += "</a>";
    deep += "</I>";
    struct Case
    {
        const char* file;
        const char* text; // null: no file
        std::string line;
    };
    const Case cases[] = {
        {"missing.xml", nullptr, "Unable to load 'ui/missing.xml'"},
        {"deep.xml", deep.c_str(),
         "nested too deeply: unable to load 'ui/deep.xml' due to error at line 1, column 1"},
        {"noroot.xml", "<!-- nothing here -->",
         "Unable to load 'ui/noroot.xml', your interface may be corrupted."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.file);
        if (c.text)
            Loose(std::string("ui/") + c.file, c.text);
        log.lines.clear();
        Load(c.file, "ui", "ui");
        EXPECT_TRUE(Logged(kResourceLogError, c.line));
        EXPECT_TRUE(factory->GetLoadedFiles().empty());
        EXPECT_EQ(CorvUi::FindDefinition("Deep"), nullptr);
        // Not remembered: the next load tries it again.
        log.lines.clear();
        Load(c.file, "ui", "ui");
        EXPECT_TRUE(Logged(kResourceLogError, c.line));
    }
}

TEST_F(ResourceFactoryTest, AnEmptyFileContainsNoData)
{
    Archive("ui.qmp", {{"ui/empty.xml", ""}});
    Load("empty.xml", "ui");
    EXPECT_TRUE(Logged(kResourceLogError, "File 'ui/empty.xml' contains no data"));
    EXPECT_TRUE(FilesRead().empty());
    EXPECT_TRUE(factory->GetLoadedFiles().empty());
}

TEST_F(ResourceFactoryTest, AMalformedFileNamesTheParserErrorWithItsLineAndColumn)
{
    Loose("ui/bad.xml", "<Interface>\n  <Windows>\n</Interface>\n");
    Load("bad.xml", "ui", "ui");
    const auto errors = Lines(kResourceLogError);
    ASSERT_EQ(errors.size(), 2u);
    const std::string& line = errors[1];
    EXPECT_NE(line.find(": unable to load 'ui/bad.xml' due to error at line "), std::string::npos) << line;
    EXPECT_NE(line.find(", column "), std::string::npos) << line;
    EXPECT_NE(line.find("line 3,"), std::string::npos) << line;
    // The file was opened and its loading announced before it failed.
    EXPECT_EQ(FilesRead(), std::vector<std::string>{"ui/bad.xml"});
    EXPECT_TRUE(factory->GetLoadedFiles().empty());
}

TEST_F(ResourceFactoryTest, ARootOfAnyNameIsAccepted)
{
    Loose("ui/root.xml", R"(<whatever><Windows><Window name="Anything"/></Windows></whatever>)");
    Load("root.xml", "ui", "ui");
    EXPECT_NE(CorvUi::FindDefinition("Anything"), nullptr);
}

TEST_F(ResourceFactoryTest, WithoutAnOverrideFolderFilesComeFromTheArchivesOnly)
{
    Loose("ui/loose.xml", R"(<I><Windows><Window name="LooseWindow"/></Windows></I>)");
    Archive("ui.qmp", {{"ui/packed.xml",
                        R"(<I><Include file="loose.xml"/><Windows><Window name="Packed"/></Windows></I>)"}});
    Load("packed.xml", "ui");
    EXPECT_NE(CorvUi::FindDefinition("Packed"), nullptr);
    // The loose include is not looked for on disk.
    EXPECT_TRUE(Logged(kResourceLogError, "Unable to load 'ui/loose.xml'"));
    EXPECT_EQ(CorvUi::FindDefinition("LooseWindow"), nullptr);
}

TEST_F(ResourceFactoryTest, TheOverrideFolderWinsWhereItHasTheFileLooseOrPacked)
{
    Loose("mod/root.xml",
          R"(<I><Include file="shared.xml"/><Include file="packed.xml"/><Include file="base.xml"/></I>)");
    Loose("mod/shared.xml", R"(<I><Windows><Window name="FromOverride"/></Windows></I>)");
    Loose("default/shared.xml", R"(<I><Windows><Window name="FromDefault"/></Windows></I>)");
    Loose("default/base.xml", R"(<I><Windows><Window name="Base"/></Windows></I>)");
    Archive("mod.qmp", {{"mod/packed.xml", R"(<I><Windows><Window name="PackedOverride"/></Windows></I>)"}});
    Load("root.xml", "default", "mod");
    EXPECT_NE(CorvUi::FindDefinition("FromOverride"), nullptr);
    EXPECT_EQ(CorvUi::FindDefinition("FromDefault"), nullptr);
    EXPECT_NE(CorvUi::FindDefinition("PackedOverride"), nullptr);
    EXPECT_NE(CorvUi::FindDefinition("Base"), nullptr);
    EXPECT_EQ(FilesRead(), (std::vector<std::string>{"mod/root.xml", "mod/shared.xml", "mod/packed.xml",
                                                     "default/base.xml"}));
    EXPECT_EQ(factory->ResolvePath("nowhere.xml"), "default/nowhere.xml");
}

TEST_F(ResourceFactoryTest, AnIncludeIsResolvedAgainstTheFoldersNotTheIncludingFile)
{
    Loose("ui/root.xml", R"(<I><Include file="sub/a.xml"/></I>)");
    Loose("ui/sub/a.xml", R"(<I><Include file="b.xml"/></I>)");
    Loose("ui/sub/b.xml", "<I/>");
    Loose("ui/b.xml", "<I/>");
    Load("root.xml", "ui", "ui");
    EXPECT_EQ(FilesRead(), (std::vector<std::string>{"ui/root.xml", "ui/sub/a.xml", "ui/b.xml"}));
}

TEST_F(ResourceFactoryTest, ClearForgetsTheFilesSoTheyAreReadAgain)
{
    Loose("ui/root.xml", R"(<I><Windows><Window name="Main"/></Windows></I>)");
    Load("root.xml", "ui", "ui");
    factory->Clear();
    EXPECT_TRUE(factory->GetLoadedFiles().empty());
    EXPECT_EQ(CorvUi::FindDefinition("Main"), nullptr);
    log.lines.clear();
    Load("root.xml", "ui", "ui");
    EXPECT_EQ(FilesRead(), std::vector<std::string>{"ui/root.xml"});
    EXPECT_NE(CorvUi::FindDefinition("Main"), nullptr);
}

TEST_F(ResourceFactoryTest, AnIncludeCycleThroughTheArchivesEnds)
{
    Archive("ui.qmp", {{"ui/a.xml", R"(<I><Include file="b.xml"/></I>)"},
                       {"ui/b.xml", R"(<I><Include file="a.xml"/></I>)"}});
    Load("a.xml", "ui");
    EXPECT_EQ(FilesRead(), (std::vector<std::string>{"ui/a.xml", "ui/b.xml"}));
}
