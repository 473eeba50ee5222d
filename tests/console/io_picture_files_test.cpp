// Picture and sprite files: found in the picture folders, refused with a message that names them.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>

#include "tests/support/rig.h"

namespace morbi {
namespace {

// Small picture and sprite files are written into a rig's own folder, then read back through the
// console, and either the decoded contents or the refusal message is checked. A screen image is
// binary, a 7-byte header followed by pixel bytes, while a sprite is a text file of
// comma-separated numbers that become 16-bit words. Names are looked up first in the current
// folder, which for a rig is its own, and then among the shipped pictures. That order lets a test
// replace a shipped name such as BAN1 with its own bytes.
void write_bytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// The header is the first byte and then three words, segment, offset and length, each with its low
// byte first. A length of 16384, 0x4000, is written as 00 40.
std::string header(std::uint8_t first, std::uint16_t offset, std::uint16_t length) {
  std::string h(1, static_cast<char>(first));
  for (std::uint16_t w : {std::uint16_t{0xB800}, offset, length}) {
    h += static_cast<char>(w & 0xFF);
    h += static_cast<char>(w >> 8);
  }
  return h;
}

// Only ConsoleError is turned into text; other exceptions pass through and fail the test. The text
// returned when nothing is thrown holds none of the expected parts, so an accepted file fails the
// search for them.
std::string message_of(const std::function<void()>& f) {
  try {
    f();
  } catch (const ConsoleError& e) {
    return e.what();
  }
  return "(no error)";
}

TEST(PictureFiles, ScreenImageIsReadWithItsHeader) {
  test::Rig rig;
  // The header announces 4 bytes, so the 0x1A after "abcd" must not become part of the image.
  write_bytes(rig.dir() / "PIC", header(0xFD, 0, 4) + "abcd\x1a");
  const ScreenImage image = rig.con.read_screen_image("PIC");
  EXPECT_EQ(image.segment, 0xB800);
  EXPECT_EQ(image.offset, 0);
  EXPECT_EQ(image.length, 4);
  EXPECT_EQ(std::string(image.bytes.begin(), image.bytes.end()), "abcd");
}

struct BadImage {
  std::string bytes;
  std::vector<std::string> message_parts;
};

// The first byte must be 0xFD, so a GIF file is refused with the byte found, 0x47, the letter G.
// The length is checked in two ways: 16384 announced with 100 present is too little data, and
// 20000 is more than the 16384 a screen holds, even though all its bytes are there.
TEST(PictureFiles, BadScreenImageIsRefusedNamingTheFileAndTheFault) {
  const std::vector<BadImage> cases = {
      {"GIF89a....", {"'PODIO'", "not a screen image", "0x47"}},
      {header(0xFD, 0, 16384) + std::string(100, 'x'), {"'PODIO'", "16384", "100"}},
      {header(0xFD, 0, 20000) + std::string(20000, 'x'), {"'PODIO'", "20000", "16384"}},
      {"\xFD\x00", {"'PODIO'", "short"}},
      {"", {"'PODIO'", "empty"}},
  };
  for (const BadImage& c : cases) {
    test::Rig rig;
    write_bytes(rig.dir() / "PODIO", c.bytes);
    const std::string message = message_of([&] { rig.con.read_screen_image("PODIO"); });
    for (const std::string& part : c.message_parts) EXPECT_NE(message.find(part), std::string::npos) << message;
  }
}

TEST(PictureFiles, MissingPictureNamesTheFoldersLookedIn) {
  test::Rig rig;
  const std::string message = message_of([&] { rig.con.read_screen_image("NOPE"); });
  EXPECT_NE(message.find("'NOPE'"), std::string::npos) << message;
  EXPECT_NE(message.find(rig.dir().string()), std::string::npos) << message;
  EXPECT_NE(message.find(test::asset_dir().string()), std::string::npos) << message;
}

TEST(PictureFiles, CurrentFolderComesBeforeTheShippedPictures) {
  test::Rig rig;
  write_bytes(rig.dir() / "BAN1", "8,1,255");
  const FileRead read = rig.host.read_picture("BAN1");
  EXPECT_EQ(read.where, (rig.dir() / "BAN1").string());
  EXPECT_EQ(read.bytes, "8,1,255");
}

TEST(SpriteFiles, ItemsBecomeWordsAndTheRestOfTheBufferStaysZero) {
  test::Rig rig;
  write_bytes(rig.dir() / "SPR", "16,2,-1,\r\n258, 32767,-32768\r\n9,9\r\n");
  // Four items are asked for in a buffer of 6 words. The comma at the end of the first line adds
  // no empty item, so 258 is the fourth; what follows it is not stored, and words 4 and 5 stay 0.
  // The item -1 is kept as 0xFFFF.
  const SpriteImage s = rig.con.read_sprite("SPR", 4, 6);
  ASSERT_EQ(s.words.size(), 6u);
  EXPECT_EQ(s.words[0], 16);
  EXPECT_EQ(s.words[2], 0xFFFF);
  EXPECT_EQ(s.words[3], 258);
  EXPECT_EQ(s.words[4], 0);
  EXPECT_EQ(s.words[5], 0);
}

struct BadSprite {
  std::string bytes;
  std::size_t count;
  std::vector<std::string> message_parts;
};

// Items are numbered from 1 in the messages. A value must be an unquoted whole number that fits a
// signed 16-bit word, so 2.5, 40000 and "7" in quotes are all refused. The last case has valid
// items, but its first two, 80 and 20, describe a picture larger than 4 words can hold.
TEST(SpriteFiles, BadSpriteIsRefusedNamingTheFileAndTheItem) {
  const std::vector<BadSprite> cases = {
      {"8,1,3", 5, {"'BAN1'", "only 3 items", "5"}},
      {"8,1,x,4", 4, {"'BAN1'", "item 3"}},
      {"8,1,2.5,4", 4, {"'BAN1'", "item 3"}},
      {"8,1,40000,4", 4, {"'BAN1'", "item 3"}},
      {"8,1,\"7\",4", 4, {"'BAN1'", "item 3"}},
      {"80,20,0,0", 4, {"'BAN1'", "80", "20"}},  // the header asks for far more than 4 words
  };
  for (const BadSprite& c : cases) {
    test::Rig rig;
    write_bytes(rig.dir() / "BAN1", c.bytes);
    const std::string message = message_of([&] { rig.con.read_sprite("BAN1", c.count, 80); });
    for (const std::string& part : c.message_parts) EXPECT_NE(message.find(part), std::string::npos) << message;
  }
}

TEST(SpriteFiles, ShippedBannersAndFiguresLoad) {
  test::Rig rig;
  // This reads the real shipped files, as the rig's own folder is empty. Each sprite is asked for
  // one item fewer than its buffer has words.
  for (const char* name : {"BAN1", "BAN2", "BAN3", "BAN4", "BAN5", "BAN6"})
    EXPECT_NO_THROW(rig.con.read_sprite(name, 79, 80)) << name;
  for (const char* name : {"OMPOD1", "OMPOD2", "OMPOD3"}) EXPECT_NO_THROW(rig.con.read_sprite(name, 424, 425)) << name;
  EXPECT_NO_THROW(rig.con.read_screen_image("PODIO"));
}

}  // namespace
}  // namespace morbi
