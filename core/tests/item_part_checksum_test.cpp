// The checksum part and its table of checksum types.
#include "core/item_part_checksum.h"

#include "core/items_set.h"
#include "core/tests/item_part_fixture.h"
#include "core/tests/test_support.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace item_part_test;

namespace {

using Type = ItemPartChecksum::ChecksumType;

// What is expected of one checksum type. hex_length counts two characters per digest byte, so the
// 16 bytes of MD5 give 32. digest_of_abc is the lower-case digest of the three bytes "abc", which
// is also what the fixture's file holds.
struct TypeRow {
  Type type;
  const char *json_name;
  std::u16string display_name;
  int hex_length;
  std::u16string digest_of_abc;
};

// The rows must stand in the order of all_types(), because the table test compares the two
// position by position. A new type needs a row here as well, or the size check fails.
const TypeRow type_rows[] = {
    {Type::MD5, "md5", u"MD5", 32, u"900150983cd24fb0d6963f7d28e17f72"},
    {Type::SHA1, "sha1", u"SHA-1", 40, u"a9993e364706816aba3e25717850c26c9cd0d89d"},
    {Type::SHA256, "sha256", u"SHA-256", 64,
     u"ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
    {Type::SHA512, "sha512", u"SHA-512", 128,
     u"ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274fc1a836ba3c23a3fe"
     u"ebbd"
     u"454d4423643ce80e2a9ac94fa54ca49f"},
    {Type::CRC32, "crc32", u"CRC32", 8, u"352441c2"},
    {Type::XXHash64, "xxhash64", u"xxHash64", 16, u"44bc2cf5ad770999"},
};

TEST(ItemPartChecksum, TypeTable) {
  // This has to stop the test on failure: the loop below indexes all_types() once per row and
  // would read past its end if it were shorter.
  ASSERT_EQ(ItemPartChecksum::all_types().size(), std::size(type_rows));
  std::size_t index = 0;
  for (const auto &row : type_rows) {
    SCOPED_TRACE(row.json_name);
    EXPECT_EQ(ItemPartChecksum::all_types()[index++], row.type);
    EXPECT_EQ(ItemPartChecksum::display_name(row.type), row.display_name);
    EXPECT_EQ(ItemPartChecksum::hex_length(row.type), row.hex_length);
    EXPECT_EQ(static_cast<int>(row.digest_of_abc.size()), row.hex_length);
    EXPECT_EQ(ItemPartChecksum::checksum_type_to_string(row.type), row.json_name);
    EXPECT_EQ(ItemPartChecksum::checksum_type_from_string(row.json_name), row.type);
  }
  // For a value outside the enum the display name and length come back empty and 0, but the JSON
  // name throws, so such a type cannot be written to a file. If a new type takes the value 6, this
  // number has to change.
  const auto outside = static_cast<Type>(6);
  EXPECT_EQ(ItemPartChecksum::display_name(outside), u"");
  EXPECT_EQ(ItemPartChecksum::hex_length(outside), 0);
  EXPECT_EQ(error_of([&] { ItemPartChecksum::checksum_type_to_string(outside); }),
            "Unknown ItemPartChecksum::ChecksumType value");
}

// checksum-type is required and its spelling must match exactly, so SHA256 is refused where sha256
// is read. uppercase may be left out and is then false, but a value that is not a boolean throws.
TEST(ItemPartChecksum, JsonKeysAndErrors) {
  ItemPartChecksum part(parse_object(R"({"checksum-type":"sha256"})"));
  EXPECT_EQ(part.checksum_type(), Type::SHA256);
  EXPECT_FALSE(part.uppercase());
  part.set_uppercase(true);
  EXPECT_EQ(boost::json::serialize(part.to_json()),
            R"({"checksum-type":"sha256","uppercase":true})");
  EXPECT_TRUE(ItemPartChecksum(part.to_json()).equals(part));

  EXPECT_EQ(error_of([] { ItemPartChecksum(parse_object(R"({"checksum-type":"SHA256"})")); }),
            "Unknown ItemPartChecksum::ChecksumType string");
  EXPECT_EQ(error_of([] { ItemPartChecksum(parse_object(R"({"uppercase":true})")); }),
            "Missing key in JSON: checksum-type");
  EXPECT_ANY_THROW(ItemPartChecksum(parse_object(R"({"checksum-type":1})")));
  EXPECT_ANY_THROW(ItemPartChecksum(parse_object(R"({"checksum-type":"md5","uppercase":"yes"})")));
}

// Gives each test a real file and an empty folder, both selected in one set. The selection keeps
// the order of the paths given, which is why file() is entry 0 and folder() entry 1.
class ChecksumFileTest : public ::testing::Test {
protected:
  void SetUp() override {
    temp.write_file(u"abc.txt", "abc");
    temp.make_folder(u"sub");
    set = std::make_unique<NVItemsSet>(
        std::vector<std::u16string>{temp.windows_path(u"abc.txt"), temp.windows_path(u"sub")});
    // file() and folder() index the selection without a check of their own. A fatal failure in
    // SetUp keeps the test body from running on a short list.
    ASSERT_EQ(set->selected().size(), 2u);
  }
  NVItemBase &file() { return *set->selected()[0]; }
  NVItemBase &folder() { return *set->selected()[1]; }

  test_support::TempFolder temp;
  // Declared after temp so that it is destroyed first, while the folder its items refer to still
  // exists.
  std::unique_ptr<NVItemsSet> set;
};

// The part is new for each row but the file item is the same throughout, so the item must keep
// digests per type: one stored for MD5 must not be handed out for SHA-1.
TEST_F(ChecksumFileTest, DigestOfEachTypeIsWrittenAndCached) {
  for (const auto &row : type_rows) {
    SCOPED_TRACE(row.json_name);
    ItemPartChecksum part;
    part.set_checksum_type(row.type);
    EXPECT_EQ(render(part, file()), row.digest_of_abc);
    EXPECT_EQ(file().get_checksum(row.type), row.digest_of_abc);
  }
}

TEST_F(ChecksumFileTest, UppercaseChangesOnlyTheLettersAndSharesTheCache) {
  ItemPartChecksum part;
  part.set_uppercase(true);
  EXPECT_EQ(render(part, file()), u"900150983CD24FB0D6963F7D28E17F72");
  // The cache keeps the lower-case form, which the other spelling reuses.
  EXPECT_EQ(file().get_checksum(Type::MD5), u"900150983cd24fb0d6963f7d28e17f72");
  part.set_uppercase(false);
  // This text is no digest of the file, so getting it back shows that a cached value is used
  // without reading the file again. Its tail xyz also shows that only the hex letters a to f are
  // raised, not the whole text.
  file().set_checksum(Type::MD5, u"0123456789abcdef-xyz");
  EXPECT_EQ(render(part, file()), u"0123456789abcdef-xyz");
  part.set_uppercase(true);
  EXPECT_EQ(render(part, file()), u"0123456789ABCDEF-xyz");
}

// A folder has no content to digest: the part writes nothing and stores nothing on the item.
TEST_F(ChecksumFileTest, FoldersGetNothing) {
  ItemPartChecksum part;
  EXPECT_EQ(render(part, folder()), u"");
  EXPECT_EQ(folder().get_checksum(Type::MD5), u"");
}

// An empty cached text means that no digest is known yet. A failed read must leave it that way;
// the same item can then be rendered again once the file is back, and gives the real digest.
TEST_F(ChecksumFileTest, AMissingFileGetsNothingAndIsTriedAgainLater) {
  ItemPartChecksum part;
  part.set_checksum_type(Type::CRC32);
  // Removed only after SetUp has selected it, so the item exists while its file does not.
  std::filesystem::remove(temp.path() / "abc.txt");
  EXPECT_EQ(render(part, file()), u"");
  EXPECT_EQ(file().get_checksum(Type::CRC32), u"");
  temp.write_file(u"abc.txt", "abc");
  EXPECT_EQ(render(part, file()), u"352441c2");
}

// A file of zero bytes is not a failure. It gets the digest of no input, which for CRC32 is eight
// zeros, whereas a missing file gets an empty text. The fixture's set does not hold this file, so
// the test makes a set of its own.
TEST_F(ChecksumFileTest, AnEmptyFileHasTheDigestOfNoInput) {
  temp.write_file(u"empty.txt");
  NVItemsSet empty(temp.windows_path(u"empty.txt"));
  ItemPartChecksum part;
  part.set_checksum_type(Type::CRC32);
  EXPECT_EQ(render(part, *empty.selected()[0]), u"00000000");
  part.set_checksum_type(Type::MD5);
  EXPECT_EQ(render(part, *empty.selected()[0]), u"d41d8cd98f00b204e9800998ecf8427e");
}

} // namespace
