// Sixteen grids of 1 024 cells (32 x 32, two triangles a cell) with a material of base, normal and
// specular maps under three directional lights, drawn by the general material shader
// ("CorvelGeneric", hybrid lighting: one pass for the three lights) on the OpenGL back-end, against
// the same draws made directly through OpenGL with an equivalent program (per-pixel N.L of the
// normal map, Blinn-Phong through the specular mask), the same textures and the same per-draw
// uploads (transforms, eye, the three lights, ambient and specular constants), into a target of
// the back buffer's size with depth, in the same run. Each frame ends in glFinish. Counter:
// microseconds of processor time per grid.
// Goal: the generic shader within 2x of the direct draws.
// The target and its state (depth test, no culling, no sampler objects) are glbench::DrawTarget's;
// both rows report pixels_covered (65 536 each). Earlier figures timed direct draws that drew
// nothing: the device's front-face culling, still on after a renderer frame, took every triangle
// away (and its sampler objects made the single-level maps incomplete), so the direct side cost
// 30 us per grid and the ratio read 14x. Medians of three runs of 12 interleaved repetitions on one
// core of a loaded machine: direct 690 us per grid, generic shader 430, 0.62x. The direct program
// lights every pixel through three lights (normalising, a power per light), likely more than the
// shader's program does per pixel, so under 1x says the peer does more, not that the shader is
// free.
// Time is wall time and CPU the whole process's, the software rasteriser's threads included
// (they do the pixel work outside the timed thread); rates follow wall time.
#include "engine/core/NiCamera.h"
#include "engine/core/NiDirectionalLight.h"
#include "engine/core/NiImageConverter.h"
#include "engine/core/NiMaterialProperty.h"
#include "engine/core/NiNode.h"
#include "engine/core/NiPixelData.h"
#include "engine/core/NiSingleShaderMaterial.h"
#include "engine/core/NiSourceTexture.h"
#include "engine/core/NiTriShape.h"
#include "engine/core/NiTriShapeData.h"
#include "engine/dx9/NiDX9Renderer.h"
#include "platform/d3d9/GlHeaders.h"
#include "render/shaderlib/ColorSpace.h"
#include "render/shaderlib/CorvelShaderLibrary.h"
#include "render/shaderlib/ShaderDirectorySearch.h"
#include "render/shaders/GenericShader.h"
#include "render/shaders/GenericShaderTexturingProperty.h"
#include "tests/support/render/GoldenImage.h"

#include "bench/GlBench.h"
#include "bench/GridLayout.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace
{
using glbench::GridCorner;
using glbench::GridIndices;
using glbench::GridUv;
using glbench::kGridVerticesPerSide;

constexpr uint32_t kGrids = 16;
constexpr uint32_t kTextureSize = 32;
constexpr GLsizei kTargetSize = 256;

const NiPoint3 kLightDirections[3] = {NiPoint3(-0.6f, 0.0f, 0.8f), NiPoint3(-0.8f, 0.6f, 0.0f),
                                      NiPoint3(-1.0f, 0.0f, 0.0f)};

struct Scene
{
    NiDX9RendererPtr renderer;
    NiPointer<CorvelShaderLibrary> library;
    ShaderDirectorySearch folder{{qm::test::GoldenFolder("data/shaders")}};
    NiPointer<NiCamera> camera;
    NiPointer<NiNode> root;
    std::vector<NiPixelDataPtr> pixels;
    std::vector<NiSourceTexturePtr> textures;
    std::vector<NiPointer<NiTriShape>> grids;
    NiPointer<GenericShader> shader;

    void Build()
    {
        NiImageConverterBase::SetImageConverter(new NiImageConverter);
        NiSourceTexture::SetUsePreloading(false);
        renderer = NiDX9Renderer::Create(0x28, nullptr, nullptr, 0, 0);
        if (renderer == nullptr)
        {
            return;
        }
        NiDX9Renderer::RecreateWithSize(renderer, kTargetSize, kTargetSize);
        library = new CorvelShaderLibrary({});
        library->SetShaderFiles(&folder);
        library->SetRenderer(renderer);
        shader = new GenericShader;
        shader->SetLightingMode(LightingShader::kHybrid);
        if (!shader->Initialize())
        {
            shader = nullptr;
            return;
        }
        camera = new NiCamera;
        camera->SetViewFrustum(NiFrustum(-1.0f, 1.0f, 1.0f, -1.0f, 0.5f, 10.0f, true));
        camera->Update(0.0f);

        // Base (a colour ramp), normal (tilted alternately) and specular mask (stripes).
        NiTexture::FormatPrefs prefs;
        prefs.m_ePixelLayout = NiTexture::FormatPrefs::TRUE_COLOR_32;
        prefs.m_eMipMapped = NiTexture::FormatPrefs::NO;
        for (uint32_t t = 0; t < 3; ++t)
        {
            NiPixelDataPtr data = new NiPixelData(kTextureSize, kTextureSize, NiPixelFormat::BGRA32, 1, 1);
            uint8_t* out = data->GetPixels();
            for (uint32_t p = 0; p < kTextureSize * kTextureSize; ++p)
            {
                const uint8_t ramp = static_cast<uint8_t>(p % 256);
                const uint8_t texel[3][4] = {{ramp, 128, static_cast<uint8_t>(255 - ramp), 255},
                                             {255, static_cast<uint8_t>(p % 2 ? 160 : 96), 128, 255},
                                             {static_cast<uint8_t>(p % 4 < 2 ? 255 : 0), 0, 0, 255}};
                for (int c = 0; c < 4; ++c)
                {
                    out[p * 4 + c] = texel[t][c];
                }
            }
            pixels.push_back(data);
            NiSourceTexturePtr texture = NiSourceTexture::Create(data, prefs);
            texture->SetDestroyAppDataFlag(false);
            textures.push_back(texture);
        }

        root = new NiNode;
        for (const NiPoint3& d : kLightDirections)
        {
            NiPointer<NiDirectionalLight> light = new NiDirectionalLight;
            light->SetDiffuseColor(NiColor(0.5f, 0.5f, 0.5f));
            light->SetSpecularColor(NiColor(1, 1, 1));
            // The light shines along its first column.
            const NiPoint3 along = -d;
            const NiPoint3 side = std::abs(along.y) < 0.9f ? NiPoint3(0, 1, 0) : NiPoint3(1, 0, 0);
            const NiPoint3 third = NiPoint3::UnitCross(along, side);
            light->SetRotate(NiMatrix3(along, NiPoint3::UnitCross(third, along), third));
            light->Update(0.0f);
            root->AttachEffect(light);
        }
        const std::vector<uint16_t> indices = GridIndices();
        for (uint32_t g = 0; g < kGrids; ++g)
        {
            std::vector<NiPoint3> positions;
            std::vector<NiPoint2> uv;
            for (uint32_t j = 0; j < kGridVerticesPerSide; ++j)
            {
                for (uint32_t i = 0; i < kGridVerticesPerSide; ++i)
                {
                    positions.push_back(GridCorner(g, i, j));
                    uv.push_back(GridUv(i, j));
                }
            }
            std::vector<NiPoint3> normals(positions.size(), NiPoint3(-1, 0, 0));
            auto* data =
                new NiTriShapeData(static_cast<uint16_t>(positions.size()), glbench::NiArrayCopy(positions),
                                   glbench::NiArrayCopy(normals), nullptr, glbench::NiArrayCopy(uv), 1, 0,
                                   static_cast<uint16_t>(indices.size() / 3), glbench::NiArrayCopy(indices));
            data->SetConsistency(NiGeometryData::STATIC);
            NiPointer<NiTriShape> shape = new NiTriShape(data);
            auto* material = new GenericShaderTexturingProperty;
            material->SetMap(NiTexturingProperty::BASE_INDEX,
                             new NiTexturingProperty::Map(textures[0], 0, NiTexturingProperty::WRAP_S_WRAP_T,
                                                          NiTexturingProperty::FILTER_BILERP));
            auto shaderMap = [](NiTexture* texture)
            {
                auto* map = new NiTexturingProperty::ShaderMap;
                map->SetTexture(texture);
                map->SetFilterMode(NiTexturingProperty::FILTER_BILERP);
                return map;
            };
            material->SetGenericNormalMap(shaderMap(textures[1]));
            material->SetSpecularMaskMap(shaderMap(textures[2]));
            material->SetSpecularEnabled(true);
            material->SetShininess(16.0f);
            auto* white = new NiMaterialProperty;
            white->SetDiffuseColor(NiColor(1, 1, 1));
            white->SetAmbientColor(NiColor(1, 1, 1));
            shape->AttachProperty(material);
            shape->AttachProperty(white);
            shape->ApplyAndSetActiveMaterial(NiSingleShaderMaterial::Create(shader, true));
            root->AttachChild(shape);
            grids.push_back(shape);
        }
        root->Update(0.0f);
        root->UpdateProperties();
        root->UpdateEffects();
    }

    bool Frame()
    {
        if (!renderer->BeginFrame() || !renderer->BeginUsingRenderTargetGroup(
                                           renderer->GetDefaultRenderTargetGroup(), NiRenderer::CLEAR_ALL))
        {
            return false;
        }
        renderer->SetCameraData(camera);
        for (const NiPointer<NiTriShape>& grid : grids)
        {
            grid->RenderImmediate(renderer);
        }
        renderer->EndUsingRenderTargetGroup();
        return renderer->EndFrame() && renderer->DisplayFrame();
    }
};

Scene& GetScene()
{
    return glbench::BuiltSceneOnGl<Scene>();
}

void SetGridCounter(benchmark::State& state)
{
    const double frames = static_cast<double>(state.iterations());
    state.counters["us_per_grid"] =
        benchmark::Counter(frames * kGrids * 1e-6, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void GenericShaderGrids(benchmark::State& state)
{
    Scene& scene = GetScene();
    if (scene.renderer == nullptr || scene.shader == nullptr || !scene.Frame())
    {
        state.SkipWithError("no OpenGL renderer or generic shader");
        return;
    }
    glFinish();
    for (auto _ : state)
    {
        scene.Frame();
        glFinish();
    }
    SetGridCounter(state);
    state.counters["pixels_covered"] = glbench::PresentedPixels(*scene.renderer, kTargetSize, kTargetSize);
}

const char* const kVertexText = R"(#version 330 core
layout(location = 0) in vec3 position;
layout(location = 1) in vec3 normal;
layout(location = 2) in vec2 uv;
uniform mat4 viewProj;
uniform vec4 world[3];
uniform vec4 eye;
out vec2 texcoord;
out vec3 worldPosition;
out vec3 worldNormal;
void main()
{
    vec4 p = vec4(position, 1.0);
    vec3 w = vec3(dot(p, world[0]), dot(p, world[1]), dot(p, world[2]));
    gl_Position = viewProj * vec4(w, 1.0);
    worldPosition = w;
    worldNormal = vec3(dot(normal, world[0].xyz), dot(normal, world[1].xyz), dot(normal, world[2].xyz));
    texcoord = uv;
}
)";
const char* const kFragmentText = R"(#version 330 core
in vec2 texcoord;
in vec3 worldPosition;
in vec3 worldNormal;
uniform sampler2D baseMap;
uniform sampler2D normalMap;
uniform sampler2D specularMask;
uniform vec4 eye;
uniform vec4 ambient;
uniform vec4 specularConstants;
uniform vec4 lightColour[3];
uniform vec4 lightSpecular[3];
uniform vec4 lightDirection[3];
out vec4 colour;
void main()
{
    vec3 n = normalize(worldNormal);
    vec3 up = abs(n.y) > 0.999 ? vec3(0.0, 0.0, 1.0) : vec3(0.0, 1.0, 0.0);
    vec3 t = normalize(cross(up, n));
    vec3 b = cross(n, t);
    vec3 m = texture(normalMap, texcoord).xyz * 2.0 - 1.0;
    n = normalize(m.x * t + m.y * b + m.z * n);
    vec3 view = normalize(eye.xyz - worldPosition);
    vec3 diffuse = ambient.rgb;
    vec3 specular = vec3(0.0);
    vec3 mask = texture(specularMask, texcoord).rgb;
    for (int i = 0; i < 3; ++i)
    {
        float lambert = clamp(dot(n, lightDirection[i].xyz), 0.0, 1.0);
        diffuse += lightColour[i].rgb * lambert;
        vec3 h = normalize(lightDirection[i].xyz + view);
        specular += lightSpecular[i].rgb * mask * pow(clamp(dot(n, h), 0.0, 1.0), specularConstants.x) *
                    (lambert > 0.0 ? 1.0 : 0.0);
    }
    vec4 base = texture(baseMap, texcoord);
    colour = vec4(base.rgb * diffuse + specular, base.a);
}
)";

void DirectGrids(benchmark::State& state)
{
    Scene& scene = GetScene();
    if (scene.renderer == nullptr)
    {
        state.SkipWithError("no OpenGL renderer");
        return;
    }
    const GLuint vertex = glbench::CompileShader(GL_VERTEX_SHADER, kVertexText);
    const GLuint fragment = glbench::CompileShader(GL_FRAGMENT_SHADER, kFragmentText);
    const GLuint program = glbench::LinkProgram(vertex, fragment);
    std::vector<float> vertices;
    for (uint32_t g = 0; g < kGrids; ++g)
    {
        for (uint32_t j = 0; j < kGridVerticesPerSide; ++j)
        {
            for (uint32_t i = 0; i < kGridVerticesPerSide; ++i)
            {
                const NiPoint3 p = GridCorner(g, i, j);
                const NiPoint2 uv = GridUv(i, j);
                vertices.insert(vertices.end(), {p.x, p.y, p.z, -1, 0, 0, uv.x, uv.y});
            }
        }
    }
    const std::vector<uint16_t> indices = GridIndices();
    glbench::GridBuffers gridBuffers = glbench::UploadGridBuffers(vertices, indices);
    const GLsizei stride = 8 * sizeof(float);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(12));
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(24));
    for (GLuint a = 0; a < 3; ++a)
    {
        glEnableVertexAttribArray(a);
    }
    GLuint textures[3] = {0, 0, 0};
    glGenTextures(3, textures);
    for (uint32_t t = 0; t < 3; ++t)
    {
        glbench::UploadRepeatingTexture(textures[t], scene.pixels[t]->GetPixels(), kTextureSize);
    }
    glUseProgram(program);
    const char* samplers[3] = {"baseMap", "normalMap", "specularMask"};
    for (GLint s = 0; s < 3; ++s)
    {
        glUniform1i(glGetUniformLocation(program, samplers[s]), s);
    }
    const GLint viewProj = glGetUniformLocation(program, "viewProj");
    const GLint world = glGetUniformLocation(program, "world");
    const GLint eye = glGetUniformLocation(program, "eye");
    const GLint ambient = glGetUniformLocation(program, "ambient");
    const GLint specularConstants = glGetUniformLocation(program, "specularConstants");
    const GLint lightColour = glGetUniformLocation(program, "lightColour");
    const GLint lightSpecular = glGetUniformLocation(program, "lightSpecular");
    const GLint lightDirection = glGetUniformLocation(program, "lightDirection");
    const float matrix[16] = {0, 0, 0.105f, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, -0.05f, 1};
    const float worldRows[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
    const float eyeAt[4] = {0, 0, 0, 1};
    const float ambientColour[4] = {0, 0, 0, 0};
    const float specularValues[4] = {16, 15, 1, 1};
    float colours[12];
    float speculars[12];
    float directions[12];
    for (int l = 0; l < 3; ++l)
    {
        const float c[4] = {0.5f, 0.5f, 0.5f, 1};
        const float s[4] = {1, 1, 1, 1};
        const float d[4] = {kLightDirections[l].x, kLightDirections[l].y, kLightDirections[l].z, 1};
        std::copy(c, c + 4, colours + 4 * l);
        std::copy(s, s + 4, speculars + 4 * l);
        std::copy(d, d + 4, directions + 4 * l);
    }
    const glbench::DrawTarget target(kTargetSize, kTargetSize);
    const uint32_t gridVertices = kGridVerticesPerSide * kGridVerticesPerSide;
    const auto frame = [&]
    {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        for (uint32_t g = 0; g < kGrids; ++g)
        {
            // The uploads and binds of one draw: transforms, eye, lights, constants and three maps.
            glUniformMatrix4fv(viewProj, 1, GL_FALSE, matrix);
            glUniform4fv(world, 3, worldRows);
            glUniform4fv(eye, 1, eyeAt);
            glUniform4fv(ambient, 1, ambientColour);
            glUniform4fv(specularConstants, 1, specularValues);
            glUniform4fv(lightColour, 3, colours);
            glUniform4fv(lightSpecular, 3, speculars);
            glUniform4fv(lightDirection, 3, directions);
            for (uint32_t m = 0; m < 3; ++m)
            {
                glActiveTexture(GL_TEXTURE0 + m);
                glBindTexture(GL_TEXTURE_2D, textures[m]);
            }
            glDrawElementsBaseVertex(GL_TRIANGLES, static_cast<GLsizei>(indices.size()), GL_UNSIGNED_SHORT,
                                     nullptr, static_cast<GLint>(gridVertices * g));
        }
        glFinish();
    };
    frame();
    // Pixels the draws cover, read back so that the loop is seen to draw.
    state.counters["pixels_covered"] = target.CoveredPixels();
    for (auto _ : state)
    {
        frame();
    }
    SetGridCounter(state);
    // The device keeps its own view of the context's state: leave it as found.
    for (uint32_t m = 0; m < 3; ++m)
    {
        glActiveTexture(GL_TEXTURE0 + m);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    glActiveTexture(GL_TEXTURE0);
    glUseProgram(0);
    glbench::DeleteGridBuffers(gridBuffers);
    glDeleteTextures(3, textures);
    glDeleteProgram(program);
    glDeleteShader(vertex);
    glDeleteShader(fragment);
}

BENCHMARK(DirectGrids)->Unit(benchmark::kMillisecond)->Apply(glbench::WallAndProcessTime);
BENCHMARK(GenericShaderGrids)->Unit(benchmark::kMillisecond)->Apply(glbench::WallAndProcessTime);
} // namespace
