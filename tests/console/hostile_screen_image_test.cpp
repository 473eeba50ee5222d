// Picture files from outside the program: odd but well-formed screen images load without harm.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "tests/support/rig.h"

namespace morbi::test {
namespace {

void write_bytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// A header that announces no bytes at all is a valid, empty image: loading it into either
// screen changes nothing (it once handed a null buffer to the memory copy).
TEST(HostileScreenImage, AnEmptyImageLoadsAndLeavesTheScreenAsItWas) {
  for (const ScreenMode mode : {ScreenMode::Text, ScreenMode::Graphics}) {
    Rig rig;
    write_bytes(rig.dir() / "EMPTY", std::string("\xFD\x00\xB8\x00\x00\x00\x00", 7));
    rig.con.screen_mode(mode);
    rig.con.print("MORBI");
    const Adapter before = rig.con.adapter();
    const ScreenImage image = rig.con.read_screen_image("EMPTY");
    EXPECT_TRUE(image.bytes.empty());
    rig.con.load_screen(image);
    rig.con.load_screen(image, std::uint16_t{100});
    EXPECT_EQ(rig.con.adapter().text, before.text) << "an empty picture changed the text screen";
    EXPECT_EQ(rig.con.adapter().graphics, before.graphics) << "an empty picture changed the graphics screen";
  }
}

}  // namespace
}  // namespace morbi::test
