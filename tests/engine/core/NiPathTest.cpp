// Engine path rules: separators, prefixes, dot-dots, absolute and relative forms.
#include "engine/core/NiPath.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace
{
std::string Standardized(const char* text, bool* changed = nullptr)
{
    char buffer[kNiMaxPath];
    std::strcpy(buffer, text);
    const bool result = NiPath::Standardize(buffer);
    if (changed)
    {
        *changed = result;
    }
    return buffer;
}

std::string WithoutDotDots(const char* text)
{
    char buffer[kNiMaxPath];
    std::strcpy(buffer, text);
    NiPath::RemoveDotDots(buffer);
    return buffer;
}

TEST(Path, StandardizeUsesSingleBackslashes)
{
    struct Case
    {
        const char* in;
        const char* out;
        bool changed;
    };
    const Case cases[] = {
        {"a//b/c", "a\\b\\c", true},
        {"\\\\server\\share\\x", "\\\\server\\share\\x", false},
        {"//server/share", "\\\\server\\share", true},
        {"c:\\a\\\\b", "c:\\a\\b", true},
        {"c:\\a\\b", "c:\\a\\b", false},
        {"", "", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.in);
        bool changed = false;
        EXPECT_EQ(Standardized(c.in, &changed), c.out);
        EXPECT_EQ(changed, c.changed);
    }
}

TEST(Path, RemoveDotDotsCollapsesFolders)
{
    struct Case
    {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"c:\\a\\b\\..\\c", "c:\\a\\c"},
        {"c:/a/./b/../../d/", "c:\\d\\"},
        {"\\\\server\\share\\a\\..\\b", "\\\\server\\share\\b"},
        {"..\\..\\data\\x", "..\\..\\data\\x"},
        {"a\\..\\..\\b", "..\\b"},
        {".\\a\\b\\..", ".\\a"},
        {"\\a\\.\\b", "\\a\\b"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(WithoutDotDots(c.in), c.out);
    }
}

TEST(Path, PrefixesAndRelativeness)
{
    struct Case
    {
        const char* path;
        const char* withoutPrefix;
        bool relative;
        bool uniqueAbsolute;
    };
    const Case cases[] = {
        {"\\\\server\\share\\a", "share\\a", false, true},
        {"c:\\data\\a.dds", "data\\a.dds", false, true},
        {"c:data", "data", false, true},
        {"\\data\\a", "data\\a", false, true},
        {"/data/a", "/data/a", false, false},
        {"data\\a", "data\\a", true, false},
        {"c:\\a\\..\\b", "a\\..\\b", false, false},
        {"\\", "", true, false},
        {"", "", true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        EXPECT_STREQ(NiPath::GetPathWithoutPrefix(c.path), c.withoutPrefix);
        EXPECT_EQ(NiPath::IsRelative(c.path), c.relative);
        EXPECT_EQ(NiPath::IsUniqueAbsolute(c.path), c.uniqueAbsolute);
    }
}

TEST(Path, MakeAbsoluteJoinsAndCleans)
{
    char out[kNiMaxPath];
    EXPECT_EQ(NiPath::MakeAbsolute(out, sizeof(out), "tex\\..\\a.dds", "d:\\scene"),
              std::strlen("d:\\scene\\a.dds"));
    EXPECT_STREQ(out, "d:\\scene\\a.dds");
    EXPECT_EQ(NiPath::MakeAbsolute(out, sizeof(out), "a.dds", "d:\\scene\\"),
              std::strlen("d:\\scene\\a.dds"));
    EXPECT_STREQ(out, "d:\\scene\\a.dds");
    char small[8];
    EXPECT_EQ(NiPath::MakeAbsolute(small, sizeof(small), "a.dds", "d:\\scene"), 0u);
    EXPECT_STREQ(small, "");

    char cwd[kNiMaxPath];
    ASSERT_TRUE(NiPath::GetCurrentWorkingDirectory(cwd, sizeof(cwd)));
    EXPECT_GT(NiPath::MakeAbsolute(out, sizeof(out), "x.txt", nullptr), 0u);
    EXPECT_EQ(std::string(out), std::string(cwd) + "\\x.txt");
}

TEST(Path, ConvertToAbsoluteInPlace)
{
    char path[kNiMaxPath] = "..\\b\\c.nif";
    EXPECT_EQ(NiPath::ConvertToAbsolute(path, sizeof(path), "c:\\a\\x"), std::strlen("c:\\a\\b\\c.nif"));
    EXPECT_STREQ(path, "c:\\a\\b\\c.nif");
    char longPath[600];
    std::memset(longPath, 'y', 300);
    longPath[300] = '\0';
    EXPECT_EQ(NiPath::ConvertToAbsolute(longPath, sizeof(longPath), "c:\\a"), 0u);
    EXPECT_STREQ(longPath, "");
}

TEST(Path, ConvertToRelativeWalksUpFromTheBase)
{
    struct Case
    {
        const char* absolute;
        const char* base;
        const char* relative; // null: no result
    };
    const Case cases[] = {
        {"c:\\a\\b\\f.txt", "c:\\a\\c\\", ".\\..\\b\\f.txt"}, {"c:\\a\\b\\f.txt", "c:\\a\\", ".\\b\\f.txt"},
        {"c:\\a\\f.txt", "C:\\A\\b\\c", ".\\..\\..\\f.txt"},  {"c:\\a\\f.txt", "d:\\a\\", nullptr},
        {"\\\\one\\a\\f", "\\\\two\\a\\", nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.absolute);
        char out[kNiMaxPath];
        const size_t length = NiPath::ConvertToRelative(out, sizeof(out), c.absolute, c.base);
        if (c.relative == nullptr)
        {
            EXPECT_EQ(length, 0u);
        }
        else
        {
            EXPECT_EQ(length, std::strlen(c.relative));
            EXPECT_STREQ(out, c.relative);
        }
    }
}

TEST(Path, ReplacesInvalidFilenameCharacters)
{
    char name[] = "a:b?c";
    NiPath::ReplaceInvalidFilenameChars(name, '_');
    EXPECT_STREQ(name, "a_b_c");
    char all[] = "\"*/:<>?\\|ok";
    NiPath::ReplaceInvalidFilenameChars(all, '-');
    EXPECT_STREQ(all, "---------ok");
}

TEST(Path, ProgramAndWorkingFoldersInEngineForm)
{
    char folder[kNiMaxPath];
    ASSERT_TRUE(NiPath::GetExecutableDirectory(folder, sizeof(folder)));
    const std::string text(folder);
    EXPECT_EQ(text.back(), '\\');
    EXPECT_EQ(text.find('/'), std::string::npos);
    EXPECT_FALSE(NiPath::IsRelative(folder));

    char cwd[kNiMaxPath];
    ASSERT_TRUE(NiPath::GetCurrentWorkingDirectory(cwd, sizeof(cwd)));
    std::string native(cwd);
    for (char& c : native)
    {
        if (c == '\\')
        {
            c = '/';
        }
    }
    EXPECT_EQ(native, std::filesystem::current_path().string());
    char tiny[2];
    EXPECT_FALSE(NiPath::GetCurrentWorkingDirectory(tiny, sizeof(tiny)));
}
} // namespace
