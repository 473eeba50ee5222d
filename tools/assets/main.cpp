// morbilantesca-assets SOURCES OUT: builds every picture, sprite and the initial leaderboard.
#include <exception>
#include <filesystem>
#include <iostream>

#include "tools/assets/asset_builders.h"

// Runs the builders in turn, after creating the output directory they write into. The first
// exception skips the remaining builders and is reported on stderr with exit status 1; a wrong
// argument count gives 2, and success 0.
int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: morbilantesca-assets SOURCE_DIR OUT_DIR\n";
    return 2;
  }
  try {
    const std::filesystem::path sources = argv[1];
    const std::filesystem::path out = argv[2];
    std::filesystem::create_directories(out);
    morbi::assets::build_title_page(sources, out);
    morbi::assets::build_podium(sources, out);
    morbi::assets::build_lesson_pictures(sources, out);
    morbi::assets::build_initial_leaderboard(out);
    morbi::assets::build_icon(sources, out);
  } catch (const std::exception& e) {
    std::cerr << "morbilantesca-assets: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
