// Makers of empty shader definitions for the definition readers, and the reader of the shader
// block that object and terrain definition records share.
#pragma once

#include <cstdint>
#include <memory>

class Blob;
class IQMShaderDefinition;

class QMShaderBinaryBaseFactory
{
public:
    virtual ~QMShaderBinaryBaseFactory() = default;
    // The base makes nothing: the block is then read and dropped.
    virtual std::shared_ptr<IQMShaderDefinition> Create() const { return nullptr; }
};

class QMShaderBinaryFactory final : public QMShaderBinaryBaseFactory
{
public:
    std::shared_ptr<IQMShaderDefinition> Create() const override;
};

// u8 present (0: null); u8 mode (the id); u32 name; u8 n textures {u32 name; u8; f32; u32; u32};
// u32 n integer parameters; u32 n float parameters. Reading stops at the first entry that does
// not fit in the block.
std::shared_ptr<IQMShaderDefinition> ReadShaderDefinition(const QMShaderBinaryBaseFactory& factory,
                                                          const Blob& blob, uint32_t& cursor, bool& ok);
