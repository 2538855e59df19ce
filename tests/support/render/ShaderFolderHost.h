// The shader library's view of the application for tests: a fixed shader folder (by default the
// checked-in shader sources) and, where a test wants one, a function that makes the Corvel
// library.
#pragma once

#include "core/static/ServiceSlot.h"
#include "render/gameshaders/QMShaderLibrary.h"
#include "tests/support/render/GoldenImage.h"

#include <string>
#include <utility>

class ShaderFolderHost final : public IShaderLibraryHost
{
public:
    explicit ShaderFolderHost(std::string folder) : m_folder(std::move(folder)) {}
    std::string ShaderDirectory() override { return m_folder; }

private:
    std::string m_folder;
};

// data/shaders, for the tests that install it and remove it again around their frames.
inline ShaderFolderHost& GoldenShaderFolder()
{
    static ShaderFolderHost host(qm::test::GoldenFolder("data/shaders"));
    return host;
}

class StudioLibraryFunction final : public IStudioShaderLibraryMaker
{
public:
    using Make = bool (*)(const char*, NiRenderer*, int, const char* const*, NiShaderLibrary*&);
    explicit StudioLibraryFunction(Make make) : m_make(make) {}
    bool CreateStudioLibrary(const char* name, NiRenderer* renderer, int directoryCount,
                             const char* const* directories, NiShaderLibrary*& library) override
    {
        return m_make(name, renderer, directoryCount, directories, library);
    }

private:
    Make m_make;
};
