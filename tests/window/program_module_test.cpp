// The class client loaded as a module: found beside the program, loaded only as its owner or
// root left it, and refused with a reason otherwise.
#include "hosts/sdl/program_module.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace morbi {
namespace {

namespace fs = std::filesystem;

TEST(ProgramModule, LiesInTheLibFolderBesideTheProgramsBin) {
  EXPECT_EQ(module_beside("/usr/bin", "m.so"), fs::path("/usr/lib/morbilantesca/m.so"));
  EXPECT_EQ(module_beside("/home/ada/build/bin", "m.so"), fs::path("/home/ada/build/lib/morbilantesca/m.so"));
}

// What module_entry says, or "" when it gives the entry.
std::string refusal(const fs::path& path, const char* symbol) {
  try {
    return module_entry(path, symbol) ? "" : "no entry and no word";
  } catch (const std::runtime_error& e) {
    return e.what();
  }
}

#ifdef MORBI_CLASS_MODULE
class ModuleCopies : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("morbi-module-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  // A copy of the built class client with `mode`.
  fs::path copy(const std::string& name, fs::perms mode) {
    const fs::path to = dir_ / name;
    fs::copy_file(MORBI_CLASS_MODULE, to, fs::copy_options::overwrite_existing);
    fs::permissions(to, mode);
    return to;
  }
  fs::path dir_;
};

TEST_F(ModuleCopies, TheClassClientLoadsAndJoinsThroughItsEntry) {
  const fs::path module = copy("client.so", fs::perms(0755));
  void* entry = module_entry(module, "morbi_join_class");
  ASSERT_NE(entry, nullptr);
  // Nothing answers on port 1: the module's own client says so, as the game would show it.
  using Join = void* (*)(const std::string&);
  try {
    reinterpret_cast<Join>(entry)("http://127.0.0.1:1");
    ADD_FAILURE() << "joined a class where no server answers";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("the class server at http://127.0.0.1:1"), std::string::npos) << e.what();
  }
  EXPECT_NE(refusal(module, "no_such_entry").find("has no entry no_such_entry"), std::string::npos);
}

TEST_F(ModuleCopies, OneOthersMayWriteIsRefused) {
  const struct {
    const char* name;
    unsigned mode;
  } cases[] = {{"group.so", 0775}, {"others.so", 0757}, {"both.so", 0777}};
  for (const auto& c : cases) {
    const std::string why = refusal(copy(c.name, fs::perms(c.mode)), "morbi_join_class");
    EXPECT_NE(why.find("accounts other than its owner may write it"), std::string::npos) << c.name << ": " << why;
  }
}

TEST_F(ModuleCopies, AnotherAccountsModuleIsRefused) {
  if (::geteuid() != 0) GTEST_SKIP() << "giving a file to another account needs root";
  const fs::path module = copy("theirs.so", fs::perms(0755));
  ASSERT_EQ(::chown(module.c_str(), 4242, 4242), 0);
  const std::string why = refusal(module, "morbi_join_class");
  EXPECT_NE(why.find("belongs to another account"), std::string::npos) << why;
}
#endif

TEST(ProgramModule, NoFileOrNoModuleIsSaidSo) {
  const fs::path dir = fs::temp_directory_path() / ("morbi-module-none-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  EXPECT_NE(refusal(dir / "missing.so", "entry").find("is not there"), std::string::npos);
  std::ofstream(dir / "text.so") << "not a module\n";
  EXPECT_NE(refusal(dir / "text.so", "entry").find("cannot be loaded"), std::string::npos);
  EXPECT_NE(refusal(dir, "entry").find("cannot be opened"), std::string::npos) << "a folder";
  fs::remove_all(dir);
}

}  // namespace
}  // namespace morbi
