// The side of a file-load job that the front end sees: a compressed archive entry is handed to
// it raw (stored bytes, sizes and mode) and unpacked later on the job's own thread with
// CvpArchive::UnpackBuffer, so that both paths give the same bytes.
#pragma once

#include <cstdint>

class RawEntryRequest
{
public:
    virtual ~RawEntryRequest() = default;
    // Records the entry's sizes and mode; answers a buffer of `storedSize` bytes for the stored
    // bytes (owned by the request), or null to refuse.
    virtual uint8_t* PrepareRawEntry(uint32_t unpackedSize, uint32_t storedSize, uint16_t mode) = 0;
    // The stored bytes could not be read into that buffer.
    virtual void RawEntryFailed() = 0;
};
