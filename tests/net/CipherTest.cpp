// Stream ciphers: known answers for the primitives, the login register formula, and agreement
// with the test server's independent ciphers however the stream is cut into chunks.
#include "net/crypto/CipherConstants.h"
#include "net/crypto/QMGameCipher.h"
#include "net/crypto/QMLoginCipher.h"
#include "tests/support/net/NetTestHelpers.h"
#include "tools/shardlib/ServerCiphers.h"

#define CRYPTOPP_ENABLE_NAMESPACE_WEAK 1
#include <cryptopp/md5.h>
#include <cryptopp/twofish.h>
#include <gtest/gtest.h>

#include <random>

namespace
{
Bytes Hex(const char* text)
{
    Bytes out;
    for (const char* p = text; p[0] != '\0' && p[1] != '\0'; p += 2)
    {
        out.push_back(static_cast<uint8_t>(std::stoi(std::string(p, 2), nullptr, 16)));
    }
    return out;
}

// Restores the built-in constants after a test installs others.
class ScopedCipherConstants
{
public:
    explicit ScopedCipherConstants(const CipherConstants& constants) { SetCipherConstants(constants); }
    ~ScopedCipherConstants() { SetCipherConstants(GetDefaultCipherConstants()); }
};

Bytes RandomBytes(size_t size, uint32_t seed)
{
    std::mt19937 random(seed);
    Bytes out(size);
    for (uint8_t& b : out)
    {
        b = static_cast<uint8_t>(random());
    }
    return out;
}

// Runs a transform over the data cut into random chunks, each chunk spread over a few buffers.
template <typename Transform> Bytes RunChunked(Transform& transform, const Bytes& data, uint32_t seed)
{
    std::mt19937 random(seed);
    Bytes out;
    size_t at = 0;
    while (at < data.size())
    {
        const size_t size = std::min<size_t>(data.size() - at, random() % 700);
        auto container = std::make_shared<BufferContainer>();
        size_t piece = 0;
        while (piece < size)
        {
            const size_t part = std::min<size_t>(size - piece, 1 + random() % 97);
            container->Append(MakeBuffer(Bytes(data.begin() + static_cast<long>(at + piece),
                                               data.begin() + static_cast<long>(at + piece + part))));
            piece += part;
        }
        BufferContainerPtr result = transform.Transform(container);
        const Bytes bytes = ContainerBytes(*result);
        out.insert(out.end(), bytes.begin(), bytes.end());
        at += size;
    }
    return out;
}
} // namespace

TEST(CipherTest, TwofishKnownAnswer)
{
    const Bytes key(16, 0);
    Bytes block(16, 0);
    CryptoPP::Twofish::Encryption twofish(key.data(), key.size());
    twofish.ProcessBlock(block.data());
    EXPECT_EQ(block, Hex("9F589F5CF6122C32B6BFEC2F2AE8C35A"));
}

TEST(CipherTest, Md5KnownAnswers)
{
    Bytes digest(16);
    CryptoPP::Weak::MD5().CalculateDigest(digest.data(), nullptr, 0);
    EXPECT_EQ(digest, Hex("d41d8cd98f00b204e9800998ecf8427e"));
    CryptoPP::Weak::MD5().CalculateDigest(digest.data(), reinterpret_cast<const uint8_t*>("abc"), 3);
    EXPECT_EQ(digest, Hex("900150983cd24fb0d6963f7d28e17f72"));
}

TEST(CipherTest, LoginCipherFollowsTheRegisterFormula)
{
    struct Case
    {
        CipherConstants constants;
        uint32_t a;
        uint32_t b;
        const char* first16;
    };
    const Case cases[] = {
        {CipherConstants{{0, 0, 0, 0}, 0, 0, 0, 0, 0}, 0xFFFE0001, 0x80FF7F00,
         "81000000000000000000"
         "80C0E0F0F8FC"},
        {CipherConstants{{0x1111, 0x2222, 0x3333, 0x4444}, 0x12345678, 0x9ABCDEF0, 0, 0, 0}, 0xDDDC1110,
         0xB3CC3B44, "90F000F804FA85BA256A4DDE17734158"},
    };
    for (const Case& c : cases)
    {
        ScopedCipherConstants scoped(c.constants);
        QMLoginCipher_C2S_Encrypt cipher;
        cipher.SetSeed(0x7F000001);
        EXPECT_EQ(cipher.GetRegisterA(), c.a);
        EXPECT_EQ(cipher.GetRegisterB(), c.b);
        Bytes message(62, 0);
        message[0] = 0x80;
        cipher.Apply(message.data(), static_cast<uint32_t>(message.size()));
        EXPECT_EQ(Bytes(message.begin(), message.begin() + 16), Hex(c.first16));
    }
}

TEST(CipherTest, EmptyContainerLeavesTheCipherStateAlone)
{
    QMLoginCipher_C2S_Encrypt login;
    login.SetSeed(1);
    QMGameCipher_S2C_Decrypt pad;
    pad.SetKey(2);
    QMGameCipher_C2S_Encrypt keystream;
    keystream.SetKey(3);
    auto empty = std::make_shared<BufferContainer>();
    const uint32_t a = login.GetRegisterA();
    login.Transform(empty);
    pad.Transform(empty);
    keystream.Transform(empty);
    EXPECT_EQ(login.GetRegisterA(), a);
    EXPECT_EQ(pad.GetCounter(), 0u);
    EXPECT_EQ(keystream.GetKeyTable().GetPosition(), 0u);
}

TEST(CipherTest, ClientAndServerCiphersAgreeOverAnyChunking)
{
    const Bytes plain = RandomBytes(5000, 11);
    for (uint32_t seed = 1; seed <= 4; ++seed)
    {
        QMLoginCipher_C2S_Encrypt login;
        login.SetSeed(0x7F000001 + seed);
        Bytes wire = RunChunked(login, plain, seed);
        EXPECT_NE(wire, plain);
        ServerLoginCipher loginServer(0x7F000001 + seed);
        loginServer.Process(wire.data(), wire.size());
        EXPECT_EQ(wire, plain) << "login, seed " << seed;

        QMGameCipher_C2S_Encrypt game;
        game.SetKey(0x01020304 * seed);
        Bytes gameWire = RunChunked(game, plain, seed + 100);
        ServerGameC2SDecrypt gameServer(0x01020304 * seed);
        gameServer.Process(gameWire.data(), gameWire.size());
        EXPECT_EQ(gameWire, plain) << "game client to server, key " << seed;

        ServerGameS2CEncrypt padServer(0x0A0B0C0D + seed);
        Bytes fromServer = plain;
        padServer.Process(fromServer.data(), fromServer.size());
        QMGameCipher_S2C_Decrypt padClient;
        padClient.SetKey(0x0A0B0C0D + seed);
        EXPECT_EQ(RunChunked(padClient, fromServer, seed + 200), plain)
            << "game server to client, key " << seed;
    }
}

TEST(CipherTest, KeystreamRefillsExactlyAtByte257)
{
    ScopedCipherConstants zeroPattern(CipherConstants{{0, 0, 0, 0}, 0, 0, 0, 0, 0});
    QMGameCipher_C2S_Encrypt cipher;
    cipher.SetKey(0);
    Bytes data(256, 0);
    auto container = std::make_shared<BufferContainer>();
    container->Append(MakeBuffer(data));
    cipher.Transform(container);
    const Bytes firstBlock = ContainerBytes(*container);
    const Bytes kat = Hex("9F589F5CF6122C32B6BFEC2F2AE8C35A");
    for (size_t i = 0; i < 256; i += 16)
    {
        EXPECT_EQ(
            Bytes(firstBlock.begin() + static_cast<long>(i), firstBlock.begin() + static_cast<long>(i + 16)),
            kat);
    }
    EXPECT_EQ(cipher.GetKeyTable().GetPosition(), 256u) << "no refill before byte 257 arrives";

    Bytes second = firstBlock;
    CryptoPP::Twofish::Encryption twofish(Bytes(16, 0).data(), 16);
    for (size_t i = 0; i < 256; i += 16)
    {
        twofish.ProcessBlock(second.data() + i);
    }
    uint8_t next = 0;
    const_cast<TwofishKeyTable&>(cipher.GetKeyTable()).XorByte(next);
    EXPECT_EQ(next, second[0]);
    EXPECT_EQ(cipher.GetKeyTable().GetPosition(), 1u);
}

TEST(CipherTest, PadIsTheMd5OfTheFirstBlockAndRepeatsEvery16Bytes)
{
    ScopedCipherConstants zeroPattern(CipherConstants{{0, 0, 0, 0}, 0, 0, 0, 0, 0});
    QMGameCipher_S2C_Decrypt cipher;
    cipher.SetKey(0);
    const Bytes pad = Hex("acf817e250051a40a27a6253b6dbeb0a");
    EXPECT_EQ(Bytes(cipher.GetPad().begin(), cipher.GetPad().end()), pad);
    Bytes data(40, 0);
    cipher.Apply(data.data(), 3);
    cipher.Apply(data.data() + 3, 37);
    for (size_t n = 0; n < data.size(); ++n)
    {
        EXPECT_EQ(data[n], pad[n % 16]) << n;
    }
}

TEST(CipherTest, KeystreamPatternFollowsTheConstants)
{
    const std::array<uint8_t, 256> pattern = BuildKeystreamPattern();
    const CipherConstants& c = GetCipherConstants();
    EXPECT_EQ(pattern[0], static_cast<uint8_t>(c.patternBias ^ c.patternMask));
    EXPECT_EQ(pattern[5], static_cast<uint8_t>((5 * c.patternStep + c.patternBias) ^ c.patternMask));
}
