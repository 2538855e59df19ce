// Builder of terrain patch images for tests, fuzz seeds and benchmarks: the bytes ahead of the floor
// block hold a filler that no reader may rely on, then the floor block with its 512 x 512 cell
// codes and floor rectangles, each cell's entries given by a function of the cell.
#pragma once

#include "tools/assetdb/zones/PatchTerrain.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace patchtest
{

// A floor entry: a height of up to 15 bits and the flag in bit 15.
constexpr uint16_t FloorEntry(uint16_t height, bool flag = false)
{
    return static_cast<uint16_t>((height & 0x7FFF) | (flag ? 0x8000 : 0));
}

class PatchImage
{
public:
    // The entries of one cell, lowest layer first; fewer than the rectangle's layers end with 0.
    using CellEntries = std::function<std::vector<uint16_t>(int cellX, int cellY)>;

    // Where the floor block starts: after the offset word, on a 16-byte boundary.
    static constexpr size_t kFloorBlockAt = (tessmor::kFloorBlockOffsetField + 4 + 15) / 16 * 16;

    void SetCode(int cellX, int cellY, int code)
    {
        uint8_t& byte = m_codes[static_cast<size_t>(cellY) * (tessmor::kFloorCells / 4) + cellX / 4];
        const int shift = 2 * (cellX % 4);
        byte = static_cast<uint8_t>((byte & ~(3 << shift)) | ((code & 3) << shift));
    }

    void AddRectangle(int x0, int y0, int x1, int y1, int layers, const CellEntries& entries)
    {
        Rectangle r{x0, y0, x1, y1, layers, {}};
        for (int y = y0; y <= y1; ++y)
        {
            for (int x = x0; x <= x1; ++x)
            {
                std::vector<uint16_t> cell = entries(x, y);
                cell.resize(static_cast<size_t>(layers), 0);
                r.entries.insert(r.entries.end(), cell.begin(), cell.end());
            }
        }
        m_rectangles.push_back(std::move(r));
    }

    // An image without a floor block keeps the offset word 0.
    void OmitFloor() { m_withFloor = false; }

    std::vector<uint8_t> Bytes() const
    {
        std::vector<uint8_t> bytes(kFloorBlockAt);
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<uint8_t>(i * 131 + 7);
        PutWord(bytes, tessmor::kFloorBlockOffsetField,
                m_withFloor ? static_cast<uint32_t>(kFloorBlockAt) : 0);
        if (!m_withFloor)
            return bytes;
        for (int i = 0; i < 16; ++i)
            bytes.push_back(static_cast<uint8_t>(0xA0 + i));
        bytes.insert(bytes.end(), m_codes.begin(), m_codes.end());
        AppendWord(bytes, static_cast<uint32_t>(m_rectangles.size()));
        for (const Rectangle& r : m_rectangles)
        {
            for (const int v : {r.x0, r.y0, r.x1, r.y1, r.layers})
                AppendWord(bytes, static_cast<uint32_t>(v));
            for (const uint16_t e : r.entries)
            {
                bytes.push_back(static_cast<uint8_t>(e));
                bytes.push_back(static_cast<uint8_t>(e >> 8));
            }
        }
        return bytes;
    }

private:
    struct Rectangle
    {
        int x0, y0, x1, y1, layers;
        std::vector<uint16_t> entries;
    };

    static void PutWord(std::vector<uint8_t>& bytes, size_t at, uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            bytes[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
    }
    static void AppendWord(std::vector<uint8_t>& bytes, uint32_t v)
    {
        bytes.resize(bytes.size() + 4);
        PutWord(bytes, bytes.size() - 4, v);
    }

    std::vector<uint8_t> m_codes =
        std::vector<uint8_t>(static_cast<size_t>(tessmor::kFloorCells) * tessmor::kFloorCells / 4, 0);
    std::vector<Rectangle> m_rectangles;
    bool m_withFloor = true;
};

} // namespace patchtest
