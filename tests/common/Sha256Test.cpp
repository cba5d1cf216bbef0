// SHA-256 against the standard's examples, fed whole and in pieces of every
// awkward size, and over files larger than one read.
#include "core/common/Sha256.h"

#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>
#include <string_view>

namespace wavelory {
namespace {

using test::TempFolder;
using Bytes = std::vector<std::uint8_t>;

Bytes BytesOf(std::string_view text)
{
    return Bytes(text.begin(), text.end());
}

struct Vector {
    const char* name;
    Bytes message;
    const char* digest;
};

// FIPS 180 examples.
const std::vector<Vector>& StandardVectors()
{
    static const std::vector<Vector> vectors = {
        {"empty", {}, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", BytesOf("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"448 bits", BytesOf("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
            "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {"a million a", Bytes(1000000, 'a'),
            "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    return vectors;
}

TEST(Sha256Test, StandardVectorsWholeAndInPieces)
{
    for (const Vector& vector : StandardVectors()) {
        EXPECT_EQ(Sha256Hex(vector.message), vector.digest) << vector.name;
        // Pieces that end inside, at and just past a 64-byte block, and the
        // padding's one-or-two-block edge (55, 56 bytes left over).
        for (const std::size_t piece : {1, 3, 55, 56, 63, 64, 65, 1000}) {
            Sha256 hash;
            for (std::size_t at = 0; at < vector.message.size(); at += piece) {
                const std::size_t size = std::min(piece, vector.message.size() - at);
                hash.Update(std::span(vector.message).subspan(at, size));
            }
            EXPECT_EQ(hash.Final(), vector.digest) << vector.name << " in pieces of " << piece;
        }
    }
}

TEST(Sha256Test, ResetStartsANewMessage)
{
    Sha256 hash;
    hash.Update(BytesOf("something else"));
    hash.Final();
    hash.Reset();
    hash.Update(BytesOf("abc"));
    EXPECT_EQ(hash.Final(), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

// Every length around the padding's edges agrees between one call and a
// byte at a time.
TEST(Sha256Test, LengthsAroundTheBlockEdgesAgreeWholeAndByteByByte)
{
    for (std::size_t length = 0; length <= 130; ++length) {
        Bytes message(length);
        for (std::size_t i = 0; i < length; ++i)
            message[i] = static_cast<std::uint8_t>(i * 31 + 7);
        Sha256 hash;
        for (const std::uint8_t byte : message)
            hash.Update(std::span(&byte, 1));
        EXPECT_EQ(hash.Final(), Sha256Hex(message)) << length << " bytes";
    }
}

// A file over two reads long, as `sha256sum` hashed the same bytes; the
// file's offset stays where it was.
TEST(Sha256Test, FileDigestIsSha256sums)
{
    Bytes bytes((std::size_t{1} << 21) + 1000);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 7 + 3);
    TempFolder folder;
    std::optional<File> file = File::OpenForReading(folder.WriteFile("data.bin", bytes));
    ASSERT_TRUE(file);
    ASSERT_TRUE(file->Seek(12345));
    EXPECT_EQ(
        Sha256OfFile(*file), "a0d5704c8a39cdbb66c7d7136bc070355d65bb244325cf156293a6ac1cf91a2a");
    std::uint8_t next = 0;
    ASSERT_EQ(file->Read(&next, 1), 1u);
    EXPECT_EQ(next, bytes[12345]);

    std::optional<File> empty = File::OpenForReading(folder.WriteFile("empty.bin", {}));
    ASSERT_TRUE(empty);
    EXPECT_EQ(Sha256OfFile(*empty), StandardVectors().front().digest);
}

TEST(Sha256Test, UnreadableFileHasNoDigest)
{
    File closed;
    EXPECT_FALSE(Sha256OfFile(closed));
}

} // namespace
} // namespace wavelory
