// Crypto++ adapters. Crypto++ reports bad keys and corrupt compressed data with exceptions;
// they stop here and become results, so no exception leaves the network layer.
#include "net/crypto/CryptoPPAdapter.h"

#include <cryptopp/aes.h>
#include <cryptopp/modes.h>
#include <cryptopp/zlib.h>

CryptoPPAdapter::CryptoPPAdapter() = default;
CryptoPPAdapter::~CryptoPPAdapter() = default;

BufferContainerPtr CryptoPPAdapter::Transform(const BufferContainerPtr& input)
{
    if (input && m_mode)
    {
        for (const NetBufferPtr& buffer : input->Buffers())
        {
            if (buffer->GetSize() > 0)
            {
                m_mode->ProcessData(buffer->GetData(), buffer->GetData(), buffer->GetSize());
            }
        }
    }
    return input;
}

namespace
{
template <typename Mode>
bool MakeMode(std::unique_ptr<CryptoPP::StreamTransformation>& mode, const uint8_t* key, size_t keyLength,
              const uint8_t* iv16)
{
    if (key == nullptr || iv16 == nullptr)
    {
        return false;
    }
    try
    {
        auto created = std::make_unique<Mode>(key, keyLength, iv16);
        mode = std::move(created);
        return true;
    }
    catch (const CryptoPP::Exception&)
    {
        return false;
    }
}
} // namespace

bool QMGameCipher2_C2S_Encrypt::SetKey(const uint8_t* key, size_t keyLength, const uint8_t* iv16)
{
    return MakeMode<CryptoPP::CFB_Mode<CryptoPP::AES>::Encryption>(m_mode, key, keyLength, iv16);
}

bool QMGameCipher2_S2C_Decrypt::SetKey(const uint8_t* key, size_t keyLength, const uint8_t* iv16)
{
    return MakeMode<CryptoPP::CFB_Mode<CryptoPP::AES>::Decryption>(m_mode, key, keyLength, iv16);
}

CryptoPPFilterAdapter::CryptoPPFilterAdapter() = default;
CryptoPPFilterAdapter::~CryptoPPFilterAdapter() = default;

BufferContainerPtr CryptoPPFilterAdapter::Transform(const BufferContainerPtr& input)
{
    if (!input || m_failed || !m_filter)
    {
        return nullptr;
    }
    BufferContainerPtr output;
    try
    {
        for (const NetBufferPtr& buffer : input->Buffers())
        {
            if (!output)
            {
                output = std::make_shared<BufferContainer>();
            }
            ProcessBuffer(*output, *buffer);
        }
    }
    catch (const CryptoPP::Exception&)
    {
        m_failed = true;
        return nullptr;
    }
    return output;
}

void CryptoPPFilterAdapter::PutBuffer(const BasicNetBuffer& buffer)
{
    m_filter->Put2(buffer.GetData(), buffer.GetSize(), 0, true);
}

void CryptoPPFilterAdapter::ProcessBuffer(BufferContainer& output, const BasicNetBuffer& buffer)
{
    PutBuffer(buffer);
    while (const CryptoPP::lword ready = m_filter->MaxRetrievable())
    {
        const uint32_t size = static_cast<uint32_t>(std::min<CryptoPP::lword>(ready, 0x100000));
        auto piece = std::make_shared<BasicNetBuffer>(size);
        m_filter->Get(piece->GetData(), size);
        output.Append(piece);
    }
}

ZlibTransform_Deflate::ZlibTransform_Deflate()
{
    m_filter = std::make_unique<CryptoPP::ZlibCompressor>();
}

void ZlibTransform_Deflate::PutBuffer(const BasicNetBuffer& buffer)
{
    CryptoPPFilterAdapter::PutBuffer(buffer);
    m_filter->Flush(true, -1, true);
}

ZlibTransform_Inflate::ZlibTransform_Inflate()
{
    m_filter = std::make_unique<CryptoPP::ZlibDecompressor>();
}

void ZlibTransform_Inflate::PutBuffer(const BasicNetBuffer& buffer)
{
    CryptoPPFilterAdapter::PutBuffer(buffer);
    m_filter->Flush(true, -1, true);
}
