// The `assetdb` program: its command line, and whole runs of the built program over generated
// art trees and database packages, compared with the transcript an operator reads on stderr.
#include "tools/assetdb/databuild/AssetDbTool.h"

#include "assetdb/database/Database.h"
#include "tests/support/AssetTestData.h"
#include "tests/support/ScopedTempFolder.h"
#include "tests/support/assetdb/ArtTree.h"
#include "tools/assetdb/databuild/DataBuild.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <new>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace assetdb_tool_test
{
constexpr const char* kFullBar = "0...1...2...3...4...5...6...7...8...9...10";
constexpr const char* kUsage = "usage: assetdb build [--source DIR] [--package FILE]...\n";

TEST(AssetDbCommandLineTest, ReadsTheBuildCommandAndRefusesWhatItDoesNotKnow)
{
    struct Case
    {
        std::vector<const char*> arguments; // after the program name
        bool accepted;
        const char* error;
        const char* source;
        std::vector<std::string> packages;
    };
    const Case cases[] = {
        {{}, false, "", "art_source", {}},
        {{"build"}, true, "", "art_source", {}},
        {{"build", "--source", "trees/art"}, true, "", "trees/art", {}},
        {{"build", "--package", "a.qmp", "--source", "art", "--package", "b.qmp"},
         true,
         "",
         "art",
         {"a.qmp", "b.qmp"}},
        {{"make"}, false, "unknown command 'make'", "art_source", {}},
        {{"build", "--fast"}, false, "unknown option '--fast'", "art_source", {}},
        {{"build", "art"}, false, "unknown option 'art'", "art_source", {}},
        {{"build", "--source"}, false, "option --source needs a value", "art_source", {}},
        {{"build", "--package", ""}, false, "option --package needs a value", "art_source", {}},
        {{"build", "--source", "a", "--source", "b"}, false, "option --source is given twice", "a", {}},
    };
    for (const Case& c : cases)
    {
        std::vector<const char*> argv = {"assetdb"};
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        tessmor::AssetDbOptions options;
        std::string error = "stale";
        const bool accepted =
            tessmor::ParseAssetDbCommandLine(static_cast<int>(argv.size()), argv.data(), options, error);
        const std::string label = c.arguments.empty() ? "(nothing)" : c.arguments.back();
        EXPECT_EQ(accepted, c.accepted) << label;
        EXPECT_EQ(error, c.error) << label;
        EXPECT_EQ(options.sourceFolder, c.source) << label;
        EXPECT_EQ(options.packages, c.packages) << label;
    }
}

struct RunResult
{
    int exitCode = -1;
    std::string errors; // stderr
    std::string output; // stdout
};

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs the built program in `folder` with the arguments.
RunResult RunProgram(const std::string& folder, const std::vector<std::string>& arguments)
{
    const std::string errors = folder + "/.stderr";
    const std::string output = folder + "/.stdout";
    std::vector<std::string> words = {QM_ASSETDB_PROGRAM};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    RunResult result;
    const pid_t child = ::fork();
    if (child == 0)
    {
        const int errorFile = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int outputFile = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (errorFile < 0 || outputFile < 0 || ::chdir(folder.c_str()) != 0 || ::dup2(errorFile, 2) < 0 ||
            ::dup2(outputFile, 1) < 0)
            ::_exit(127);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    if (child < 0)
        return result;
    int status = 0;
    if (::waitpid(child, &status, 0) == child && WIFEXITED(status))
        result.exitCode = WEXITSTATUS(status);
    result.errors = ReadAll(errors);
    result.output = ReadAll(output);
    return result;
}

// Elapsed times depend on the machine: every "[...s]" of a bar becomes "[T]".
std::string WithoutTimes(const std::string& text)
{
    static const std::regex time(R"( \[(\d+d )?(\d+h )?(\d+m )?\d+s\])");
    return std::regex_replace(text, time, " [T]");
}

std::string Stage(const char* checkLine, int count, const char* upToDate = "")
{
    char text[128];
    std::snprintf(text, sizeof(text), checkLine, count);
    return std::string(text) + (count > 0 ? std::string(kFullBar) + " [T]\n" : "0") + upToDate;
}

// What the sample tree and database give: the check pass's counts.
struct Counts
{
    int skySchedules;
    int skyDomes;
    int skyLights;
    int fixtures;
    int textures;
    int characterMeshes;
};

std::string CheckTranscript(const Counts& c)
{
    return Stage("Checking %d sky schedules: ", c.skySchedules, "Sky schedules up to date\n") +
           Stage("Checking %d sky domes: ", c.skyDomes, "Sky domes up to date\n") +
           Stage("Checking %d sky lights: ", c.skyLights, "Sky lights up to date\n") +
           Stage("Checking %d fixtures: ", c.fixtures, "Fixtures up to date\n") +
           Stage("Checking %d patches: ", 1, "Patches up to date\n") + Stage("Checking %d regions: ", 1) +
           Stage("Checking %d textures: ", c.textures, "Textures up to date\n") +
           Stage("Checking %d lightmaps: ", 0, "Lightmaps up to date\n") +
           Stage("Updating %d characters: ", 0) + Stage("Updating %d figureparts: ", 0) +
           Stage("Checking %d decals: ", 0, "Decals up to date\n") + Stage("Checking %d art switches: ", 0) +
           Stage("Checking %d character meshes: ", c.characterMeshes, "Character meshes up to date\n");
}

class AssetDbProgramTest : public testing::Test
{
protected:
    void WriteTree(const arttest::ArtTree& tree)
    {
        ASSERT_TRUE(tree.Write(folder / "art_source"));
        ASSERT_TRUE(arttest::WriteDatabasePackage(folder / "assets.qmp", arttest::MakeSampleDatabase()));
    }

    ScopedTempFolder folder;
};

TEST_F(AssetDbProgramTest, BuildsTheSampleTreeOverItsPackagedDatabase)
{
    WriteTree(arttest::MakeSampleArtTree());
    const RunResult run = RunProgram(folder.Path(), {"build", "--package", "assets.qmp"});
    EXPECT_EQ(run.exitCode, 0);
    const std::string expected =
        "Scanning art_source/fixtures: duplicate filename Rock.nif in art_source\\fixtures is hidden by the "
        "copy in "
        "art_source\\fixtures\\old\n4 sources\n"
        "Scanning art_source/figures: 6 sources\n"
        "Scanning art_source/equipment: 2 sources\n"
        "Scanning art_source/zones: 6 sources\n"
        "Scanning art_source/skies: 6 sources\n"
        "\nScanning 26 sources: " +
        std::string(kFullBar) + " [T]\n" +
        // Fixtures: rock.nif from the file, retired.nif, well.nif, sword.nif and moon.nif.
        CheckTranscript({1, 1, 1, 5, 4, 1});
    EXPECT_EQ(WithoutTimes(run.errors), expected) << run.errors;
    EXPECT_EQ(run.output, "");
}

TEST_F(AssetDbProgramTest, AMissingFolderScansNothingThereAndTheBuildGoesOn)
{
    arttest::ArtTree tree = arttest::MakeSampleArtTree();
    tree.RemoveFolder("skies");
    WriteTree(tree);
    const RunResult run =
        RunProgram(folder.Path(), {"build", "--source", "art_source/", "--package", "assets.qmp"});
    EXPECT_EQ(run.exitCode, 0);
    const std::string expected = "Scanning art_source/fixtures: duplicate filename Rock.nif in "
                                 "art_source\\fixtures is hidden by the copy in "
                                 "art_source\\fixtures\\old\n4 sources\n"
                                 "Scanning art_source/figures: 6 sources\n"
                                 "Scanning art_source/equipment: 2 sources\n"
                                 "Scanning art_source/zones: 6 sources\n"
                                 "Scanning art_source/skies: 0 sources\n"
                                 "\nScanning 20 sources: " +
                                 std::string(kFullBar) + " [T]\n" + CheckTranscript({0, 0, 0, 4, 3, 1});
    EXPECT_EQ(WithoutTimes(run.errors), expected) << run.errors;
}

TEST_F(AssetDbProgramTest, WithoutAPackageTheEmptyDatabaseIsBuiltFromTheTreeAlone)
{
    WriteTree(arttest::MakeSampleArtTree());
    const RunResult run = RunProgram(folder.Path(), {"build"});
    EXPECT_EQ(run.exitCode, 0);
    const std::string errors = WithoutTimes(run.errors);
    // Only the tree's 24 sources and no patch: nothing came from a database file. The one region
    // is the tree's own layout source.
    EXPECT_NE(errors.find("Scanning art_source/fixtures: duplicate filename Rock.nif"), std::string::npos)
        << errors;
    EXPECT_NE(errors.find("\nScanning 24 sources: "), std::string::npos) << errors;
    EXPECT_NE(errors.find("Checking 0 patches: 0Patches up to date\nChecking 1 regions: 0..."),
              std::string::npos)
        << errors;
    EXPECT_NE(errors.find(Stage("Checking %d fixtures: ", 4, "Fixtures up to date\n")), std::string::npos)
        << errors;
}

TEST_F(AssetDbProgramTest, ABadCommandLineOrPathEndsWithExitCodeTwo)
{
    WriteTree(arttest::MakeSampleArtTree());
    struct Case
    {
        std::vector<std::string> arguments;
        std::string errors;
    };
    const Case cases[] = {
        {{}, kUsage},
        {{"build", "--fast"}, std::string("assetdb: unknown option '--fast'\n") + kUsage},
        {{"build", "--package"}, std::string("assetdb: option --package needs a value\n") + kUsage},
        {{"build", "--source", "nowhere"}, "assetdb: no source folder nowhere\n"},
        {{"build", "--package", "missing.qmp"}, "assetdb: cannot open package missing.qmp\n"},
        {{"build", "--package", "art_source/figures/body.figpart"},
         // The archive reader says why first.
         "Package archive 'art_source/figures/body.figpart' has unsupported version 1953653104.\n"
         "assetdb: cannot open package art_source/figures/body.figpart\n"},
    };
    for (const Case& c : cases)
    {
        const RunResult run = RunProgram(folder.Path(), c.arguments);
        const std::string label = c.arguments.empty() ? "(nothing)" : c.arguments.back();
        EXPECT_EQ(run.exitCode, 2) << label;
        EXPECT_EQ(run.errors, c.errors) << label;
    }
}

// The exit code of a failed build, in the same process: a rebuild made to throw.
TEST(AssetDbRunTest, AFailedBuildEndsWithExitCodeOne)
{
    ScopedWorkingFolder working;
    ASSERT_TRUE(arttest::MakeSampleArtTree().Write(working.Path() + "/art_source"));
    char* buffer = nullptr;
    size_t size = 0;
    FILE* stream = open_memstream(&buffer, &size);
    tessmor::SetDataBuildStream(stream);
    tessmor::CheckPassHooks hooks;
    hooks.selects = [](tessmor::BuildStage stage, int32_t) { return stage == tessmor::BuildStage::Fixtures; };
    hooks.guardedStep = [](tessmor::BuildStage, int32_t) { throw std::bad_alloc(); };
    tessmor::SetCheckPassHooks(&hooks);

    const char* argv[] = {"assetdb", "build"};
    const int exitCode = tessmor::RunAssetDb(2, argv);

    tessmor::SetCheckPassHooks(nullptr);
    tessmor::SetDataBuildStream(nullptr);
    std::fclose(stream);
    const std::string text(buffer, size);
    std::free(buffer);
    EXPECT_EQ(exitCode, 1);
    const std::string ending =
        "Rebuilding 4 fixtures: 0\ncrash rebuilding fixture 0 (rock.nif)\n\n\nFAILURE "
        "REBUILDING DATA.\nFIX THE PROBLEM AND BUILD AGAIN.\nDO NOT PUSH THIS DATA TO THE "
        "PATCHER IN ITS PRESENT STATE.\n\n";
    ASSERT_GE(text.size(), ending.size()) << text;
    EXPECT_EQ(text.substr(text.size() - ending.size()), ending) << text;
    EXPECT_EQ(CorvAssets::GetDatabase(), nullptr) << "the database is closed";
}
} // namespace assetdb_tool_test
