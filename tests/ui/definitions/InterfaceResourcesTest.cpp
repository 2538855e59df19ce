// The resource factory behind the UI host: the Lua LoadResources and the windows made from what
// it loaded, the scripts of a load (once each, through the mod path while a mod loads, loads
// started by a script), the icon error text and the UI string tables.
#include "ResourceFactoryTestSupport.h"

#include "files/fs/CorvInputFile.h"
#include "tests/support/MemoryStringTableFiles.h"
#include "tests/ui/core/InterfaceTestSupport.h"
#include "ui/core/Window.h"
#include "ui/definitions/InterfaceResources.h"
#include "ui/mods/UIStringTable.h"
#include "ui/text/FontSource.h"

namespace
{
// A mod that takes the windows made while it loads.
class RecordingMod final : public CorvUi::IWindowOwner
{
public:
    void RegisterWindow(CorvUi::Window& window) override { registered.push_back(window.GetName()); }
    void UnregisterWindow(CorvUi::Window&) override {}
    bool ApplyWindowSettings(CorvUi::Window&) override { return false; }

    std::vector<std::string> registered;
};

class InterfaceResourcesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CorvUi::GetDefinitionRegistry().Clear();
        resources = std::make_unique<CorvUi::InterfaceResources>();
        ui = std::make_unique<CorvUi::CorvelInterface>(working.Folder() / "logs",
                                                       [] { return CorvUi::UiWallTime{}; });
        CorvUi::InterfaceServices services;
        services.events = &bus;
        resources->Install(services);
        // Scripts are read as the program reads them: loose files first, then the archives.
        services.readFile = [](const std::string& path, std::string& contents)
        {
            const std::unique_ptr<CorvInputFile> file =
                FileSystem::OpenInputFile(path.c_str(), FileSystem::kLookupLooseThenArchives);
            if (!file)
                return false;
            contents.assign(file->GetSize(), '\0');
            if (!contents.empty())
                file->Read(contents.data(), 1, contents.size());
            return true;
        };
        ASSERT_TRUE(ui->Initialize(services));
        ui->SetScreenSize(800.0f, 600.0f);
    }
    void TearDown() override
    {
        ui.reset();
        resources.reset();
        CorvUi::GetDefinitionRegistry().Clear();
    }

    void Loose(const std::string& path, const std::string& text)
    {
        ASSERT_TRUE(working.Folder().WriteFile(path, text));
    }
    bool Run(const std::string& lua) { return ui->GetLuaHost()->RunString(lua.c_str(), lua.size(), "test"); }
    std::string Global(const std::string& expression)
    {
        EXPECT_TRUE(Run("TestValue = tostring(" + expression + ")"));
        LuaScriptHost& host = *ui->GetLuaHost();
        LuaVariablePath path;
        host.MakeVariablePath(0, path, "TestValue");
        LuaData value;
        EXPECT_TRUE(host.ReadAtPath(path, LuaData::kString, value)) << expression;
        return std::string(value.GetString());
    }
    bool LogContains(const std::string& part)
    {
        CorvUi::TextLog& log = ui->GetUiLog();
        for (size_t i = 0; i < log.GetEntryCount(); ++i)
        {
            std::string narrow;
            for (char16_t c : log.GetEntry(i).text)
                narrow += static_cast<char>(c);
            if (narrow.find(part) != std::string::npos)
                return true;
        }
        return false;
    }

    ScopedWorkingFolder working;
    InterfaceTest::TestBus bus;
    // Outlives the interface, whose windows it may own.
    RecordingMod mod;
    std::unique_ptr<CorvUi::InterfaceResources> resources;
    std::unique_ptr<CorvUi::CorvelInterface> ui;
};
} // namespace

TEST_F(InterfaceResourcesTest, LabelsFindFontsInTheFactoryWhileItLives)
{
    EXPECT_EQ(ServiceSlot<CorvUi::IFontSource>::GetInstalled(), &resources->GetFactory());
    ui.reset();
    resources.reset();
    EXPECT_EQ(ServiceSlot<CorvUi::IFontSource>::GetInstalled(), nullptr);
}

TEST_F(InterfaceResourcesTest, TheLuaLoadResourcesLoadsAFileWhoseWindowsTheScriptsThenCreate)
{
    Loose("ui/root.xml",
          R"(<I><Windows><Window name="Main"><Windows><Window name="$parentBody"/></Windows></Window>
        <Window name="Row"/></Windows></I>)");
    EXPECT_FALSE(ui->AreResourcesLoaded());
    // A nil default folder counts as empty: the override folder holds the file.
    ASSERT_TRUE(Run(R"(LoadResources(nil, "ui", "root.xml"))"));
    EXPECT_TRUE(ui->AreResourcesLoaded());
    EXPECT_EQ(resources->GetFactory().GetDefaultDir(), "");
    EXPECT_TRUE(LogContains(" Set m_defaultDir to "));
    ASSERT_TRUE(Run(R"(Made = CreateWindow("Main", true))"));
    EXPECT_EQ(Global("Made"), "true");
    CorvUi::Window* main = ui->FindWindow("Main");
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->GetParent(), ui->GetRootWindow());
    EXPECT_NE(ui->FindWindow("MainBody"), nullptr);
    EXPECT_EQ(main->GetCreationInfo().factory, &resources->GetFactory());
    ASSERT_TRUE(Run(R"(CreateWindowFromTemplate("Row7", "Row", "Main", true))"));
    CorvUi::Window* row = ui->FindWindow("Row7");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->GetParent(), main);
    ASSERT_TRUE(Run(R"(CreateWindow("Nothing", true))"));
    EXPECT_TRUE(LogContains("ERROR: Unable to create window: Nothing"));
}

TEST_F(InterfaceResourcesTest, ScriptsRunOnceAfterEveryFileOfTheLoadWasRead)
{
    Loose("ui/root.xml",
          R"(<I><Include file="more.xml"/><Scripts><Script file="a.lua"/><Script file="a.lua"/></Scripts>
        <Windows><Window name="RootWindow"/></Windows></I>)");
    Loose("ui/more.xml", R"(<I><Scripts><Script file="b.lua"/><Script file="a.lua"/></Scripts></I>)");
    // While the load runs its windows cannot be created by name yet, but templates are found.
    Loose("ui/a.lua", R"(Order = (Order or "") .. "a"
        ByName = CreateWindow("RootWindow", true)
        ByTemplate = CreateWindowFromTemplate("Copy", "RootWindow", "", true))");
    Loose("ui/b.lua", R"(Order = (Order or "") .. "b")");
    ASSERT_TRUE(Run(R"(LoadResources("ui", "ui", "root.xml"))"));
    const auto [first, second] = ByKey("ui/root.xml", "ui/more.xml");
    EXPECT_EQ(Global("Order"), first == "ui/root.xml" ? "ab" : "ba");
    EXPECT_EQ(Global("ByName"), "false");
    EXPECT_EQ(Global("ByTemplate"), "true");
    (void)second;
    // Once per factory lifetime, until Clear.
    Loose("ui/other.xml", R"(<I><Scripts><Script file="a.lua"/></Scripts></I>)");
    ASSERT_TRUE(Run(R"(LoadResources("ui", "ui", "other.xml"))"));
    EXPECT_EQ(Global("Order").size(), 2u);
    resources->Clear();
    ASSERT_TRUE(Run(R"(LoadResources("ui", "ui", "root.xml"))"));
    EXPECT_EQ(Global("Order").size(), 4u);
}

TEST_F(InterfaceResourcesTest, ALoadStartedByAScriptReadsItsOwnFilesAndTheOuterLoadGoesOn)
{
    Loose("ui/root.xml", R"(<I><Scripts><Script file="outer.lua"/><Script file="after.lua"/></Scripts>
        <Windows><Window name="Base" layer="popup"/><Window name="Uses" inherits="Base"/></Windows></I>)");
    Loose("ui/outer.lua", R"(Order = (Order or "") .. "outer,"
        LoadResources("ui", "mod", "inner.xml"))");
    Loose("ui/after.lua", R"(Order = (Order or "") .. "after")");
    Loose("mod/inner.xml", R"(<I><Scripts><Script file="inner.lua"/></Scripts>
        <Windows><Window name="InnerWindow" inherits="Base"/></Windows></I>)");
    Loose("mod/inner.lua", R"(Order = (Order or "") .. "inner,")");
    ASSERT_TRUE(Run(R"(LoadResources("ui", "ui", "root.xml"))"));
    EXPECT_EQ(Global("Order"), "outer,inner,after");
    const auto& loaded = resources->GetFactory().GetLoadedFiles();
    EXPECT_EQ(loaded.size(), 2u);
    EXPECT_EQ(loaded.count(HashString("ui/root.xml")), 1u);
    EXPECT_EQ(loaded.count(HashString("mod/inner.xml")), 1u);
    // The outer load kept its own folders.
    EXPECT_EQ(resources->GetFactory().GetOverrideDir(), "ui");
    auto uses = std::dynamic_pointer_cast<CorvUi::WindowDef>(CorvUi::FindDefinition("Uses"));
    ASSERT_NE(uses, nullptr);
    EXPECT_EQ(uses->layer, "popup");
    ASSERT_TRUE(Run(R"(CreateWindow("InnerWindow", true) CreateWindow("Uses", true))"));
    EXPECT_NE(ui->FindWindow("InnerWindow"), nullptr);
    EXPECT_NE(ui->FindWindow("Uses"), nullptr);
}

TEST_F(InterfaceResourcesTest, WhileAModLoadsItsScriptsAreRunFromTheOpenedFileAndItOwnsTheWindows)
{
    Loose(
        "mod/mod.xml",
        R"(<I><Scripts><Script file="mod.lua"/></Scripts><Windows><Window name="ModWindow"/></Windows></I>)");
    Loose("mod/mod.lua", R"(ModRan = true)");
    ui->SetCurrentMod(&mod);
    resources->GetFactory().LoadResources("mod.xml", "mod", "mod");
    EXPECT_EQ(Global("ModRan"), "true");
    EXPECT_TRUE(LogContains("Loading file: mod/mod.lua"));
    ASSERT_NE(ui->CreateWindow("ModWindow", true), nullptr);
    EXPECT_EQ(ui->FindWindow("ModWindow")->GetOwner(), &mod);
    EXPECT_EQ(mod.registered, std::vector<std::string>{"ModWindow"});
    ui->SetCurrentMod(nullptr);
}

TEST_F(InterfaceResourcesTest, AnIconWithoutItsTextureSetsTheInterfaceErrorText)
{
    Loose("ui/root.xml", R"(<I><Assets><Icon id="5" texture="icons/gone.dds"/></Assets></I>)");
    resources->GetFactory().LoadResources("root.xml", "ui", "ui");
    EXPECT_EQ(ui->GetErrorText(), "UI Icon Error: Icon#5 - Texture Not Found (ui/icons/gone.dds)\n");
    EXPECT_NE(std::find(bus.dispatched.begin(), bus.dispatched.end(), CorvUi::kEventInterfaceError),
              bus.dispatched.end());
}

TEST_F(InterfaceResourcesTest, TheHostsLoadStringTableKeepsTablesByLowerCasedNameAndFillsTheLuaTable)
{
    const auto bytes = Utf16File(u"1044\tHello\r\ngreeting\tGood day\r\n");
    ASSERT_TRUE(working.Folder().WriteFile("Data/ENU/ui.tab",
                                           std::vector<unsigned char>(bytes.begin(), bytes.end())));
    ASSERT_TRUE(Run(R"(LoadStringTable("Interface", "Data/ENU", "ui.tab", "cache", "UI.Strings"))"));
    const UIStringTable* table = resources->FindStringTable("INTERFACE");
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->GetFileTemplate(), "Data/ENU/ui.tab");
    EXPECT_EQ(table->GetCacheTemplate(), "cache/Interface.cache");
    ASSERT_TRUE(table->IsLoaded());
    EXPECT_EQ(table->GetCount(), 2u);
    EXPECT_TRUE(FileSystem::DiskFileExists("cache/Interface.cache"));
    EXPECT_EQ(Global("UI.Strings[1044]"), "Hello");
    EXPECT_EQ(Global("UI.Strings.greeting"), "Good day");

    // A reload with unchanged codes loads the same table again.
    resources->ReloadStringTables();
    EXPECT_EQ(resources->FindStringTable("interface"), table);
    EXPECT_TRUE(table->IsLoaded());
}

TEST_F(InterfaceResourcesTest, AReloadWithOtherLanguageCodesRebuildsTheTableFromItsTemplates)
{
    for (const char* language : {"ENU", "DEU"})
    {
        const auto bytes =
            Utf16File(std::u16string(u"who\t") + (language[0] == 'E' ? u"English" : u"Deutsch"));
        ASSERT_TRUE(working.Folder().WriteFile(std::string("Data/") + language + "/ui.tab",
                                               std::vector<unsigned char>(bytes.begin(), bytes.end())));
    }
    resources->SetLanguageCodes("ENU", "DEU");
    ASSERT_TRUE(resources->LoadStringTable("Ui", "Data/<LANG>", "ui.tab", "cache/<LANG>", ""));
    const UIStringTable* english = resources->FindStringTable("ui");
    ASSERT_NE(english, nullptr);
    EXPECT_EQ(std::u16string(english->GetEntryText(0)), u"English");
    resources->SetLanguageCodes("DEU", "ENU");
    resources->ReloadStringTables();
    const UIStringTable* german = resources->FindStringTable("ui");
    ASSERT_NE(german, nullptr);
    EXPECT_EQ(german->GetLanguage(), "DEU");
    EXPECT_EQ(german->GetFileTemplate(), "Data/<LANG>/ui.tab");
    ASSERT_TRUE(german->IsLoaded());
    EXPECT_EQ(std::u16string(german->GetEntryText(0)), u"Deutsch");
}

TEST_F(InterfaceResourcesTest, AStringTableIsFoundInThePackageArchives)
{
    QmpWriter writer;
    writer.Add("Data/strings/ui.tab", Utf16File(u"k\tPacked"), 0, 0x77);
    ASSERT_TRUE(writer.WriteFile(working.Folder() / "strings.qmp"));
    ASSERT_TRUE(FileSystem::MountArchive("strings.qmp"));
    ASSERT_TRUE(resources->LoadStringTable("Packed", "Data/strings", "ui.tab", "cache", ""));
    const UIStringTable* table = resources->FindStringTable("packed");
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(std::u16string(table->GetEntryText(0)), u"Packed");
    EXPECT_FALSE(resources->LoadStringTable("Absent", "Data/strings", "none.tab", "cache", ""));
    EXPECT_TRUE(LogContains("Error in function call 'LoadStringTable': "));
}

namespace
{
class TextureListener final : public CorvUi::Window
{
public:
    using Window::Window;
    void TextureChanged(std::string_view name) override { told.emplace_back(name); }
    std::vector<std::string> told;
};
} // namespace

TEST_F(InterfaceResourcesTest, SetTextureTellsTheWindowsTheNameAndAddTextureDoesNot)
{
    auto def = std::make_shared<CorvUi::WindowDef>();
    def->name = "Portrait";
    auto* listener = static_cast<TextureListener*>(ui->GetRootWindow()->AttachChild(
        std::make_unique<TextureListener>(*def, ui->MakeCreationInfo(ui->GetRootWindow()))));
    NiSourceTexturePtr rendered = NiSourceTexture::Create("rendered.tga");
    CorvUi::ResourceFactory& factory = resources->GetFactory();
    factory.AddTexture("PaperdollTexture", rendered);
    factory.SetTexture(std::string("PaperdollTexture"), rendered);
    factory.SetTexture("PortraitTexture", rendered);
    factory.SetTexture(std::string(), rendered);
    factory.SetTexture(static_cast<const char*>(nullptr), rendered);
    EXPECT_EQ(listener->told, (std::vector<std::string>{"PaperdollTexture", "PortraitTexture"}));
    ASSERT_NE(factory.GetTexture("PortraitTexture"), nullptr);
    EXPECT_EQ(factory.GetTexture("PortraitTexture")->GetEngineTexture(), rendered);
    // Gone before its definition is.
    ui->DestroyWindow(listener, false);
}
