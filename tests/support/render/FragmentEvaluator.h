// Evaluates one shader fragment on the Direct3D 9 substitute: the fragment's function is wrapped in
// a pixel program whose inputs are constants (or literal texts), the program is compiled through
// the D3DX substitute, one quad is drawn into a small floating-point target and the value the
// caller asked for is read back. A pixel the program discards keeps the clear value, so a test
// sees whether it was drawn.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace plat::d3d9
{
class Device;
class BaseTexture;
class PixelShader;
} // namespace plat::d3d9

namespace qm::test
{

// A fragment's function: its name, its parameters (type, variable, array count) and its body.
struct FragmentFunction
{
    struct Parameter
    {
        std::string type;
        std::string variable;
        uint32_t count = 1;
    };
    std::string name;
    std::vector<Parameter> inputs;
    std::vector<Parameter> outputs;
    std::string body;
};

// The pixel program around a fragment: every input that `literals` does not name becomes the
// constant "g_" + variable; every output a local of its own variable name; `result` is a float4
// expression over those locals that the program returns as its colour. An array constant reaches
// the function through a local copied element by element: the OpenGL translation cannot yet pass
// a whole array of matrices from the constants to a function.
std::string WrapFragmentInPixelProgram(const FragmentFunction& fragment,
                                       const std::map<std::string, std::string>& literals,
                                       const std::string& result);

struct EvaluatedPixel
{
    // False when the pixel was discarded.
    bool drawn = false;
    float value[4] = {};
};

class PixelProgramEvaluator
{
public:
    explicit PixelProgramEvaluator(plat::d3d9::Device* device);
    ~PixelProgramEvaluator();
    PixelProgramEvaluator(const PixelProgramEvaluator&) = delete;
    PixelProgramEvaluator& operator=(const PixelProgramEvaluator&) = delete;

    // Compiles the program (entry "Main") for the profile and makes it the device's pixel program.
    bool Load(const std::string& source, const char* profile, std::string& errors);

    // Sets a constant by name from its values in declaration order: components of a vector, rows
    // of a matrix, elements of an array one after the other. Ints and bools take the values
    // converted. False for a constant the program does not have (the compiler dropped it).
    bool SetConstant(const std::string& name, const std::vector<float>& values);
    // Puts a texture on the sampler's unit with point filtering and clamped addressing.
    bool SetTexture(const std::string& name, plat::d3d9::BaseTexture* texture);

    // Draws one quad and reads its pixel back.
    EvaluatedPixel Draw();

    // Textures of A32B32G32R32F texels, four floats each, rows top first (the cube's faces in
    // Direct3D's face order). Held once for the caller.
    plat::d3d9::BaseTexture* CreateFloatTexture(uint32_t width, uint32_t height,
                                                const std::vector<float>& texels);
    plat::d3d9::BaseTexture* CreateFloatCubeTexture(uint32_t edge,
                                                    const std::vector<std::vector<float>>& faces);

private:
    // One constant of the loaded program, as its constant table describes it.
    struct Constant
    {
        std::string name;
        uint32_t registerSet = 0;
        uint32_t registerIndex = 0;
        uint32_t registerCount = 0;
        uint32_t parameterClass = 0;
        uint32_t rows = 0;
        uint32_t columns = 0;
        uint32_t elements = 0;
    };
    const Constant* FindConstant(const std::string& name) const;
    void Unload();

    plat::d3d9::Device* m_device;
    plat::d3d9::PixelShader* m_pixelShader = nullptr;
    std::vector<Constant> m_constants;
};

} // namespace qm::test
