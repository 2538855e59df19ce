// Stream transforms over Crypto++ objects: an in-place stream mode (the AES-CFB cipher pair of
// the key exchange) and a filter that hands out new buffers (the zlib pair). Neither is
// installed on the client's live paths; they exist for the key exchange and for tools.
#pragma once

#include "net/buffers/INetworkTransform.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace CryptoPP
{
class StreamTransformation;
class BufferedTransformation;
} // namespace CryptoPP

class CryptoPPAdapter : public INetworkTransform
{
public:
    CryptoPPAdapter();
    virtual ~CryptoPPAdapter();

    // Processes every buffer in place and returns the same container.
    BufferContainerPtr Transform(const BufferContainerPtr& input) override;
    bool IsKeyed() const { return m_mode != nullptr; }

protected:
    std::unique_ptr<CryptoPP::StreamTransformation> m_mode;
};

class QMGameCipher2_C2S_Encrypt final : public CryptoPPAdapter
{
public:
    // A key length AES does not accept, or a missing vector, leaves the cipher as it was: false.
    bool SetKey(const uint8_t* key, size_t keyLength, const uint8_t* iv16);
};

class QMGameCipher2_S2C_Decrypt final : public CryptoPPAdapter
{
public:
    bool SetKey(const uint8_t* key, size_t keyLength, const uint8_t* iv16);
};

class CryptoPPFilterAdapter : public INetworkTransform
{
public:
    CryptoPPFilterAdapter();
    virtual ~CryptoPPFilterAdapter();

    // A new container with what the filter hands out for the input; null for an empty input.
    BufferContainerPtr Transform(const BufferContainerPtr& input) override;
    bool HasFailed() const override { return m_failed; }

    virtual void PutBuffer(const BasicNetBuffer& buffer);
    virtual void ProcessBuffer(BufferContainer& output, const BasicNetBuffer& buffer);

protected:
    std::unique_ptr<CryptoPP::BufferedTransformation> m_filter;
    bool m_failed = false;
};

class ZlibTransform_Deflate final : public CryptoPPFilterAdapter
{
public:
    ZlibTransform_Deflate();
    void PutBuffer(const BasicNetBuffer& buffer) override;
};

class ZlibTransform_Inflate final : public CryptoPPFilterAdapter
{
public:
    ZlibTransform_Inflate();
    void PutBuffer(const BasicNetBuffer& buffer) override;
};
