// Scene-file builders for tests.
#include "tests/support/NifBuilder.h"

#include "engine/core/NiMemory.h"
#include "engine/core/NiObject.h"
#include "engine/core/NiStream.h"

#include <cstring>
#include <fstream>

namespace niftest
{
std::vector<uint8_t> SaveScene(const std::vector<NiObject*>& topLevel)
{
    NiStream stream;
    for (NiObject* object : topLevel)
    {
        if (object != nullptr)
        {
            stream.InsertObject(object);
        }
    }
    char* buffer = nullptr;
    uint32_t size = 0;
    std::vector<uint8_t> bytes;
    if (stream.Save(buffer, size))
    {
        bytes.assign(buffer, buffer + size);
    }
    NiFree(buffer);
    return bytes;
}

bool WriteScene(const std::string& path, const std::vector<NiObject*>& topLevel)
{
    const std::vector<uint8_t> bytes = SaveScene(topLevel);
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return !bytes.empty() && static_cast<bool>(file);
}

NifBytes& NifBytes::Line(const std::string& text)
{
    m_bytes.insert(m_bytes.end(), text.begin(), text.end());
    m_bytes.push_back('\n');
    return *this;
}

NifBytes& NifBytes::U8(uint8_t value)
{
    m_bytes.push_back(value);
    return *this;
}

NifBytes& NifBytes::U16(uint16_t value)
{
    m_bytes.push_back(static_cast<uint8_t>(value));
    m_bytes.push_back(static_cast<uint8_t>(value >> 8));
    return *this;
}

NifBytes& NifBytes::U32(uint32_t value)
{
    for (int i = 0; i < 4; ++i)
    {
        m_bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
    }
    return *this;
}

NifBytes& NifBytes::F32(float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    return U32(bits);
}

NifBytes& NifBytes::Text(const std::string& text)
{
    U32(static_cast<uint32_t>(text.size()));
    m_bytes.insert(m_bytes.end(), text.begin(), text.end());
    return *this;
}

NifBytes& NifBytes::Bytes(const std::vector<uint8_t>& bytes)
{
    m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end());
    return *this;
}

NifBytes& NifBytes::Header(uint32_t version, uint32_t objectCount, uint8_t byteOrder)
{
    Line("Lodestar File Format, Version 20.3.0.9");
    U32(version);
    if (version >= 0x14000003)
    {
        U8(byteOrder);
    }
    U32(0);
    return U32(objectCount);
}

NifBytes& NifBytes::NodeRecord(uint32_t nameIndex, const std::vector<uint32_t>& children)
{
    U32(nameIndex).U32(0).U32(0xFFFFFFFF);
    U16(0x0110);
    F32(0).F32(0).F32(0);
    for (int row = 0; row < 3; ++row)
    {
        for (int col = 0; col < 3; ++col)
        {
            F32(row == col ? 1.0f : 0.0f);
        }
    }
    F32(1.0f).U32(0).U32(0xFFFFFFFF);
    U32(static_cast<uint32_t>(children.size()));
    for (uint32_t child : children)
    {
        U32(child);
    }
    return U32(0);
}
} // namespace niftest
