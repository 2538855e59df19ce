// Image-file writers for tests: each format laid out byte by byte from its published layout.
#include "tests/support/ImageWriter.h"

#include "tools/datalib/RecordWriter.h"

#include <algorithm>
#include <fstream>

namespace imagetest
{
namespace
{
// Run-length packets over a stream of units; runs of two or more equal units become run packets.
std::vector<uint8_t> EncodeTgaPackets(const std::vector<uint8_t>& units, uint32_t unitSize)
{
    std::vector<uint8_t> out;
    const size_t count = units.size() / unitSize;
    const auto same = [&](size_t a, size_t b)
    {
        return std::equal(units.begin() + static_cast<std::ptrdiff_t>(a * unitSize),
                          units.begin() + static_cast<std::ptrdiff_t>((a + 1) * unitSize),
                          units.begin() + static_cast<std::ptrdiff_t>(b * unitSize));
    };
    size_t i = 0;
    while (i < count)
    {
        size_t run = 1;
        while (i + run < count && run < 128 && same(i, i + run))
        {
            ++run;
        }
        if (run >= 2)
        {
            out.push_back(static_cast<uint8_t>(0x80 | (run - 1)));
            out.insert(out.end(), units.begin() + static_cast<std::ptrdiff_t>(i * unitSize),
                       units.begin() + static_cast<std::ptrdiff_t>((i + 1) * unitSize));
            i += run;
            continue;
        }
        size_t raw = 1;
        while (i + raw < count && raw < 128 && !(i + raw + 1 < count && same(i + raw, i + raw + 1)))
        {
            ++raw;
        }
        out.push_back(static_cast<uint8_t>(raw - 1));
        out.insert(out.end(), units.begin() + static_cast<std::ptrdiff_t>(i * unitSize),
                   units.begin() + static_cast<std::ptrdiff_t>((i + raw) * unitSize));
        i += raw;
    }
    return out;
}

void PutTgaHeader(RecordWriter& w, uint8_t mapType, uint8_t imageType, uint16_t first, uint16_t length,
                  uint8_t entrySize, uint32_t width, uint32_t height, uint8_t depth, bool topDown,
                  uint8_t idLength)
{
    w.U8(idLength).U8(mapType).U8(imageType).U16(first).U16(length).U8(entrySize);
    w.U16(0).U16(0).U16(static_cast<uint16_t>(width)).U16(static_cast<uint16_t>(height)).U8(depth);
    w.U8(static_cast<uint8_t>((topDown ? 0x20 : 0) | (depth == 32 ? 8 : 0)));
    for (uint8_t i = 0; i < idLength; ++i)
    {
        w.U8(static_cast<uint8_t>('a' + i % 26));
    }
}

// Rows of units in file order: bottom row first unless top-down.
template <class Unit>
std::vector<uint8_t> OrderedUnits(uint32_t width, uint32_t height, bool topDown, uint32_t unitSize,
                                  Unit&& unit)
{
    std::vector<uint8_t> units;
    units.reserve(static_cast<size_t>(width) * height * unitSize);
    for (uint32_t r = 0; r < height; ++r)
    {
        const uint32_t y = topDown ? r : height - 1 - r;
        for (uint32_t x = 0; x < width; ++x)
        {
            unit(x, y, units);
        }
    }
    return units;
}

std::vector<uint8_t> FinishTga(RecordWriter& w, const std::vector<uint8_t>& units, uint32_t unitSize,
                               bool runLength)
{
    if (runLength)
    {
        const std::vector<uint8_t> packets = EncodeTgaPackets(units, unitSize);
        w.Bytes(packets.data(), packets.size());
    }
    else
    {
        w.Bytes(units.data(), units.size());
    }
    return w.Take();
}

uint16_t To16(const Rgba& c)
{
    return static_cast<uint16_t>((c.r >> 3) << 10 | (c.g >> 3) << 5 | (c.b >> 3));
}

void PutBe16(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
}

void PutBe32(std::vector<uint8_t>& out, uint32_t v)
{
    PutBe16(out, v >> 16);
    PutBe16(out, v & 0xFFFF);
}

void PutColorBlock(std::vector<uint8_t>& out, uint16_t c0, uint16_t c1, const uint8_t (&indices)[16])
{
    out.push_back(static_cast<uint8_t>(c0));
    out.push_back(static_cast<uint8_t>(c0 >> 8));
    out.push_back(static_cast<uint8_t>(c1));
    out.push_back(static_cast<uint8_t>(c1 >> 8));
    for (int row = 0; row < 4; ++row)
    {
        uint8_t bits = 0;
        for (int col = 0; col < 4; ++col)
        {
            bits = static_cast<uint8_t>(bits | (indices[row * 4 + col] & 3) << (2 * col));
        }
        out.push_back(bits);
    }
}
} // namespace

Image MakePattern(uint32_t width, uint32_t height, uint32_t seed, bool runs)
{
    Image image{width, height, {}};
    image.pixels.resize(static_cast<size_t>(width) * height);
    for (uint32_t y = 0; y < height; ++y)
    {
        for (uint32_t x = 0; x < width; ++x)
        {
            const uint32_t k =
                runs ? (x / 5) * 7 + y * 13 + seed : x * 31 + y * 17 + seed * 101 + (x * y) % 7;
            image.pixels[static_cast<size_t>(y) * width + x] =
                Rgba{static_cast<uint8_t>(k * 3), static_cast<uint8_t>(k * 5 + 1),
                     static_cast<uint8_t>(k * 11 + 2), static_cast<uint8_t>(k * 7 + 3)};
        }
    }
    return image;
}

IndexedImage MakeIndexedPattern(uint32_t width, uint32_t height, uint32_t paletteSize, uint32_t seed)
{
    IndexedImage image{width, height, {}, {}};
    for (uint32_t i = 0; i < paletteSize; ++i)
    {
        image.palette.push_back(Rgba{static_cast<uint8_t>(i * 9 + seed), static_cast<uint8_t>(255 - i),
                                     static_cast<uint8_t>(i * 3 + 1), static_cast<uint8_t>(i * 5 + 7)});
    }
    for (uint32_t y = 0; y < height; ++y)
    {
        for (uint32_t x = 0; x < width; ++x)
        {
            image.indices.push_back(static_cast<uint8_t>((x * 3 + y * 5 + seed) % paletteSize));
        }
    }
    return image;
}

namespace
{
std::vector<uint8_t> WriteBmpCommon(uint32_t width, uint32_t height, const BmpOptions& o,
                                    const std::vector<Rgba>& table,
                                    const std::vector<std::vector<uint8_t>>& rows)
{
    const uint32_t defaultEntries =
        o.bits <= 8 ? (o.colorsUsed != 0 ? o.colorsUsed : 1u << o.bits) : o.colorsUsed;
    const uint32_t entries = o.tableEntries >= 0 ? static_cast<uint32_t>(o.tableEntries) : defaultEntries;
    const uint32_t rowBytes = rows.empty() ? 0 : static_cast<uint32_t>(rows[0].size());
    const uint32_t offset = 54 + entries * 4;
    RecordWriter w;
    w.Text("BM").U32(offset + rowBytes * height).U16(0).U16(0).U32(offset);
    w.U32(40)
        .I32(static_cast<int32_t>(width))
        .I32(o.topDown ? -static_cast<int32_t>(height) : static_cast<int32_t>(height));
    w.U16(1).U16(static_cast<uint16_t>(o.bits)).U32(o.compression).U32(rowBytes * height).I32(2835).I32(2835);
    w.U32(o.colorsUsed).U32(0);
    for (uint32_t i = 0; i < entries; ++i)
    {
        const Rgba c = i < table.size() ? table[i] : Rgba{};
        w.U8(c.b).U8(c.g).U8(c.r).U8(0);
    }
    for (uint32_t r = 0; r < height; ++r)
    {
        const uint32_t y = o.topDown ? r : height - 1 - r;
        w.Bytes(rows[y].data(), rows[y].size());
    }
    return w.Take();
}
} // namespace

std::vector<uint8_t> WriteBmp(const Image& image, const BmpOptions& options)
{
    const uint32_t bytes = options.bits / 8;
    const uint32_t rowBytes = (image.width * bytes + 3) & ~3u;
    std::vector<std::vector<uint8_t>> rows(image.height, std::vector<uint8_t>(rowBytes, 0));
    for (uint32_t y = 0; y < image.height; ++y)
    {
        for (uint32_t x = 0; x < image.width; ++x)
        {
            const Rgba c = image.At(x, y);
            uint8_t* p = rows[y].data() + x * bytes;
            p[0] = c.b;
            p[1] = c.g;
            p[2] = c.r;
            if (bytes == 4)
            {
                p[3] = c.a;
            }
        }
    }
    return WriteBmpCommon(image.width, image.height, options, {}, rows);
}

std::vector<uint8_t> WriteBmp(const IndexedImage& image, const BmpOptions& options)
{
    const uint32_t rowData = options.bits == 4 ? (image.width + 1) / 2 : image.width;
    const uint32_t rowBytes = (rowData + 3) & ~3u;
    std::vector<std::vector<uint8_t>> rows(image.height, std::vector<uint8_t>(rowBytes, 0));
    for (uint32_t y = 0; y < image.height; ++y)
    {
        for (uint32_t x = 0; x < image.width; ++x)
        {
            const uint8_t index = image.At(x, y);
            if (options.bits == 4)
            {
                rows[y][x / 2] =
                    static_cast<uint8_t>(rows[y][x / 2] | ((x & 1) == 0 ? index << 4 : index & 0x0F));
            }
            else
            {
                rows[y][x] = index;
            }
        }
    }
    return WriteBmpCommon(image.width, image.height, options, image.palette, rows);
}

std::vector<uint8_t> WriteTgaTrueColor(const Image& image, const TgaOptions& o)
{
    RecordWriter w;
    PutTgaHeader(w, 0, o.runLength ? 10 : 2, 0, 0, 0, image.width, image.height, o.depth, o.topDown,
                 o.idLength);
    const uint32_t unitSize = (o.depth + 7u) / 8u;
    const auto units = OrderedUnits(image.width, image.height, o.topDown, unitSize,
                                    [&](uint32_t x, uint32_t y, std::vector<uint8_t>& out)
                                    {
                                        const Rgba c = image.At(x, y);
                                        if (unitSize == 2)
                                        {
                                            const uint16_t v = To16(c);
                                            out.push_back(static_cast<uint8_t>(v));
                                            out.push_back(static_cast<uint8_t>(v >> 8));
                                            return;
                                        }
                                        out.push_back(c.b);
                                        out.push_back(c.g);
                                        out.push_back(c.r);
                                        if (unitSize == 4)
                                        {
                                            out.push_back(c.a);
                                        }
                                    });
    return FinishTga(w, units, unitSize, o.runLength);
}

std::vector<uint8_t> WriteTgaGrey(const Image& image, const TgaOptions& o)
{
    RecordWriter w;
    PutTgaHeader(w, 0, o.runLength ? 11 : 3, 0, 0, 0, image.width, image.height, 8, o.topDown, o.idLength);
    const auto units = OrderedUnits(image.width, image.height, o.topDown, 1,
                                    [&](uint32_t x, uint32_t y, std::vector<uint8_t>& out)
                                    { out.push_back(image.At(x, y).r); });
    return FinishTga(w, units, 1, o.runLength);
}

std::vector<uint8_t> WriteTgaMapped(const IndexedImage& image, const TgaOptions& o)
{
    RecordWriter w;
    const uint16_t length = static_cast<uint16_t>(image.palette.size());
    PutTgaHeader(w, 1, o.runLength ? 9 : 1, o.colorMapFirst, length, o.colorMapEntrySize, image.width,
                 image.height, o.depth, o.topDown, o.idLength);
    for (const Rgba& c : image.palette)
    {
        switch (o.colorMapEntrySize)
        {
        case 15:
        case 16:
            w.U16(To16(c));
            break;
        case 32:
            w.U8(c.b).U8(c.g).U8(c.r).U8(c.a);
            break;
        default:
            w.U8(c.b).U8(c.g).U8(c.r);
            break;
        }
    }
    if (o.depth == 4)
    {
        const uint32_t rowBytes = (image.width + 1) / 2;
        std::vector<uint8_t> units;
        for (uint32_t r = 0; r < image.height; ++r)
        {
            const uint32_t y = o.topDown ? r : image.height - 1 - r;
            for (uint32_t b = 0; b < rowBytes; ++b)
            {
                const uint32_t hi = image.At(2 * b, y) + o.colorMapFirst;
                const uint32_t lo = 2 * b + 1 < image.width ? image.At(2 * b + 1, y) + o.colorMapFirst : 0;
                units.push_back(static_cast<uint8_t>(hi << 4 | (lo & 0x0F)));
            }
        }
        return FinishTga(w, units, 1, o.runLength);
    }
    const uint32_t unitSize = o.depth == 16 ? 2 : 1;
    const auto units = OrderedUnits(image.width, image.height, o.topDown, unitSize,
                                    [&](uint32_t x, uint32_t y, std::vector<uint8_t>& out)
                                    {
                                        const uint32_t index = image.At(x, y) + o.colorMapFirst;
                                        out.push_back(static_cast<uint8_t>(index));
                                        if (unitSize == 2)
                                        {
                                            out.push_back(static_cast<uint8_t>(index >> 8));
                                        }
                                    });
    return FinishTga(w, units, unitSize, o.runLength);
}

std::vector<uint8_t> WriteSgi(const Image& image, const SgiOptions& o)
{
    const uint32_t w = image.width;
    const uint32_t h = image.height;
    const uint32_t c = o.channels;
    const auto sample = [&](uint32_t x, uint32_t fileRow, uint32_t channel) -> uint8_t
    {
        const Rgba p = image.At(x, h - 1 - fileRow);
        if (c == 2)
        {
            return channel == 0 ? p.r : p.a;
        }
        const uint8_t values[4] = {p.r, p.g, p.b, p.a};
        return values[channel];
    };
    std::vector<uint8_t> out;
    PutBe16(out, 474);
    out.push_back(o.runLength ? 1 : 0);
    out.push_back(static_cast<uint8_t>(o.bytesPerChannel));
    PutBe16(out, c == 1 ? 2 : 3);
    PutBe16(out, w);
    PutBe16(out, h);
    PutBe16(out, c);
    PutBe32(out, 0);
    PutBe32(out, 255);
    out.resize(512, 0);
    const uint32_t bpc = o.bytesPerChannel;
    if (!o.runLength)
    {
        for (uint32_t ch = 0; ch < c; ++ch)
            for (uint32_t r = 0; r < h; ++r)
                for (uint32_t x = 0; x < w; ++x)
                {
                    out.push_back(sample(x, r, ch));
                    if (bpc == 2)
                        out.push_back(0x5A);
                }
        return out;
    }
    std::vector<std::vector<uint8_t>> rows;
    for (uint32_t ch = 0; ch < c; ++ch)
    {
        for (uint32_t r = 0; r < h; ++r)
        {
            std::vector<uint8_t> row;
            const auto put = [&](uint32_t v)
            {
                if (bpc == 2)
                    row.push_back(static_cast<uint8_t>(v >> 8));
                row.push_back(static_cast<uint8_t>(v));
            };
            uint32_t x = 0;
            while (x < w)
            {
                uint32_t run = 1;
                while (x + run < w && run < 127 && sample(x + run, r, ch) == sample(x, r, ch))
                    ++run;
                if (run >= 3)
                {
                    put(run);
                    put(bpc == 2 ? sample(x, r, ch) << 8 : sample(x, r, ch));
                    x += run;
                    continue;
                }
                uint32_t literal = 0;
                while (x + literal < w && literal < 127)
                {
                    uint32_t ahead = 1;
                    while (x + literal + ahead < w && ahead < 3 &&
                           sample(x + literal + ahead, r, ch) == sample(x + literal, r, ch))
                        ++ahead;
                    if (ahead >= 3)
                        break;
                    ++literal;
                }
                put(0x80 | literal);
                for (uint32_t i = 0; i < literal; ++i)
                    put(bpc == 2 ? sample(x + i, r, ch) << 8 : sample(x + i, r, ch));
                x += literal;
            }
            if (!o.omitRowTerminator)
                put(0);
            rows.push_back(std::move(row));
        }
    }
    const uint32_t tableEnd = 512 + 8 * h * c;
    uint32_t offset = tableEnd;
    std::vector<uint8_t> starts;
    std::vector<uint8_t> lengths;
    for (const auto& row : rows)
    {
        PutBe32(starts, offset);
        PutBe32(lengths, static_cast<uint32_t>(row.size()));
        offset += static_cast<uint32_t>(row.size());
    }
    out.insert(out.end(), starts.begin(), starts.end());
    out.insert(out.end(), lengths.begin(), lengths.end());
    for (const auto& row : rows)
        out.insert(out.end(), row.begin(), row.end());
    return out;
}

std::vector<uint8_t> WriteDds(const DdsOptions& o, const std::vector<uint8_t>& payload)
{
    RecordWriter w;
    w.U32(0x20534444).U32(124).U32(o.flags).U32(o.height).U32(o.width).U32(0).U32(o.depth).U32(o.mipCount);
    for (int i = 0; i < 11; ++i)
        w.U32(0);
    uint32_t pfFlags = o.fourCC != 0 ? 0x4 : 0x40;
    if (o.alphaPixels)
        pfFlags |= 0x1;
    w.U32(32).U32(pfFlags).U32(o.fourCC).U32(o.bitCount);
    for (uint32_t m : o.masks)
        w.U32(m);
    uint32_t caps1 = o.caps1;
    if (o.mipmapCaps)
        caps1 |= 0x400008;
    uint32_t caps2 = o.caps2;
    if (o.cubeMap)
        caps2 |= 0x200 | o.cubeFaceFlags;
    w.U32(caps1).U32(caps2).U32(0).U32(0).U32(0);
    w.Bytes(payload.data(), payload.size());
    return w.Take();
}

std::vector<uint8_t> Dxt1Block(uint16_t c0, uint16_t c1, const uint8_t (&indices)[16])
{
    std::vector<uint8_t> out;
    PutColorBlock(out, c0, c1, indices);
    return out;
}

std::vector<uint8_t> Dxt3Block(const uint8_t (&alphas)[16], uint16_t c0, uint16_t c1,
                               const uint8_t (&indices)[16])
{
    std::vector<uint8_t> out;
    for (int i = 0; i < 16; i += 2)
        out.push_back(static_cast<uint8_t>((alphas[i] & 0x0F) | (alphas[i + 1] & 0x0F) << 4));
    PutColorBlock(out, c0, c1, indices);
    return out;
}

std::vector<uint8_t> Dxt5Block(uint8_t a0, uint8_t a1, const uint8_t (&alphaIndices)[16], uint16_t c0,
                               uint16_t c1, const uint8_t (&indices)[16])
{
    std::vector<uint8_t> out{a0, a1};
    uint64_t bits = 0;
    for (int i = 0; i < 16; ++i)
        bits |= static_cast<uint64_t>(alphaIndices[i] & 7) << (3 * i);
    for (int i = 0; i < 6; ++i)
        out.push_back(static_cast<uint8_t>(bits >> (8 * i)));
    PutColorBlock(out, c0, c1, indices);
    return out;
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(file);
}
} // namespace imagetest
