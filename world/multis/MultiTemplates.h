// House designs as the server sends them (message 0xD8): the message fields, and the decoding
// of the three template formats into planes of entries. Decoding checks every length against
// the bytes present and never applies anything itself; the network build request applies a
// design only when all of it decoded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class QMNetMessageReceive;
struct MultiComponent;

constexpr uint8_t kHouseDesignMessageId = 0xD8;
constexpr uint16_t kMultiVersionSubCommand = 0x1D;
constexpr uint16_t kDesignRequestSubCommand = 0x1E;
constexpr uint16_t kMultiSubCommand1F = 0x1F;
constexpr uint16_t kCustomHouseSubCommand = 0x20;
constexpr uint8_t kNoTemplateFormat = 255;

struct HouseDesignFields
{
    uint8_t format = kNoTemplateFormat;
    uint8_t housingCommandFlag = 0;
    uint32_t serial = 0;
    uint32_t revision = 0;
    uint16_t tileCount = 0;
    // As announced; data holds only the bytes the message really carries.
    uint16_t dataLength = 0;
    std::vector<uint8_t> data;
};

// Reads the fields after the id and length; a field past the end keeps its default.
HouseDesignFields ReadHouseDesignFields(QMNetMessageReceive& message);

struct MultiPlaneHeader
{
    uint8_t kind = 0;
    uint8_t index = 0;
    uint32_t uncompressedLength = 0;
    uint32_t compressedLength = 0;
};
MultiPlaneHeader ParseMultiPlaneHeader(const uint8_t header[4]);

// One decoded plane: kind 0 holds 5-byte entries, kind 1 4-byte entries at the plane's height,
// kind 2 a grid of item ids; other kinds are kept and add nothing.
struct DecodedMultiPlane
{
    uint8_t kind = 0;
    uint8_t index = 0;
    std::vector<uint8_t> bytes;
};

// Format 0: tileCount 5-byte entries (the length cut to 16 bits); false when they do not fit.
bool DecodeMultiTemplateV0(const uint8_t* data, size_t size, uint16_t tileCount, DecodedMultiPlane& out);
// Format 1: one zlib block; false on a short block or a zlib error.
bool DecodeMultiTemplateV1(const uint8_t* data, size_t size, DecodedMultiPlane& out);
// Format 3: a count and that many zlib planes; false when any plane is short or fails.
bool DecodeMultiTemplateV3(const uint8_t* data, size_t size, std::vector<DecodedMultiPlane>& out);

// The disk cache's payload of a design: u32 version, u32 count, then per component u16 item id
// and i8 x, y, z, all little-endian. Decoding fails unless the length is exactly 8 + 5 x count.
std::vector<uint8_t> EncodeCachedMultiDesign(uint32_t version, const std::vector<MultiComponent>& components);
bool DecodeCachedMultiDesign(const uint8_t* payload, size_t size, uint32_t& version,
                             std::vector<MultiComponent>& components);
