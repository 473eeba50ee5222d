// `--store`: a connection string taken from the command line only without a password, and from
// a file only when no other account can read or change it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "store/store_target.h"

namespace morbi::test {
namespace {
namespace fs = std::filesystem;

struct ArgumentCase {
  const char* argument;
  bool taken;
  const char* refusal_says;  // a part of the refusal, when refused
};

TEST(StoreTarget, ConnectionStringsOnTheCommandLineWithoutAPassword) {
  const ArgumentCase cases[] = {
      {"postgresql://morbi@db.example/class", true, ""},
      {"postgres://db.example:5433/class?sslmode=require", true, ""},
      {"postgresql:///class?host=/run/postgresql", true, ""},
      {"host=/run/postgresql dbname=class user=morbi", true, ""},
      {"postgresql://morbi:hunter2@db.example/class", false, "password"},
      {"postgresql://db.example/class?password=hunter2", false, "password"},
      {"postgres://morbi:hunter2@db.example/class", false, "password"},
      {"host=db.example password=hunter2 dbname=class", false, "password"},
      {"host=db.example sslpassword=hunter2", false, "password"},
      {"postgresql://db.example/class?no_such_option=1", false, "--store"},
      {"host='db.example", false, "--store"},
      {"", false, "--store needs"},
  };
  for (const ArgumentCase& c : cases) {
    SCOPED_TRACE(c.argument);
    const store::StoreTarget target = store::store_target(c.argument);
    EXPECT_EQ(target.ok(), c.taken) << target.error;
    if (c.taken) {
      EXPECT_EQ(target.conninfo, c.argument);
    } else {
      EXPECT_NE(target.error.find(c.refusal_says), std::string::npos) << target.error;
      EXPECT_TRUE(target.conninfo.empty());
    }
  }
}

class StoreFile : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/morbi-store-target-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    folder_ = pattern;
  }
  void TearDown() override { fs::remove_all(folder_); }
  fs::path write(const std::string& name, const std::string& bytes, mode_t mode) {
    const fs::path path = folder_ / name;
    fs::remove(path);  // a file of an earlier case may be read-only
    std::ofstream(path, std::ios::binary) << bytes;
    ::chmod(path.c_str(), mode);
    return path;
  }
  fs::path folder_;
};

struct FileCase {
  const char* what;
  std::string bytes;
  mode_t mode;
  bool taken;
  std::string conninfo_or_refusal;  // the connection string taken, or a part of the refusal
};

TEST_F(StoreFile, AConnectionFileOfTheServersOwnThatNoOtherAccountMayRead) {
  const std::string uri = "postgresql://morbi:hunter2@db.example/class";
  const FileCase cases[] = {
      {"0600, a password in it", uri + "\n", 0600, true, uri},
      {"0400", uri, 0400, true, uri},
      {"CR LF and blanks after it", "host=db.example password=hunter2\r\n  \n", 0600, true,
       "host=db.example password=hunter2"},
      {"group may read", uri + "\n", 0640, false, "0600"},
      {"others may read", uri + "\n", 0604, false, "0600"},
      {"group may write", uri + "\n", 0620, false, "0600"},
      {"empty", "\n\n", 0600, false, "empty"},
      {"two lines", uri + "\nhost=other\n", 0600, false, "more than one line"},
      {"not a connection string", "host='hunter2", 0600, false, "no connection string"},
      {"larger than a connection file", std::string(store::kLargestStoreFile + 1, 'x'), 0600, false, "refused"},
  };
  for (const FileCase& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path path = write("conn", c.bytes, c.mode);
    const store::StoreTarget target = store::store_target(path.string());
    EXPECT_EQ(target.ok(), c.taken) << target.error;
    if (c.taken) {
      EXPECT_EQ(target.conninfo, c.conninfo_or_refusal);
    } else {
      EXPECT_NE(target.error.find(c.conninfo_or_refusal), std::string::npos) << target.error;
      EXPECT_NE(target.error.find(path.string()), std::string::npos) << "the refusal names the file";
      EXPECT_EQ(target.error.find("hunter2"), std::string::npos) << "the refusal shows what the file holds";
    }
  }
}

TEST_F(StoreFile, NoFileNorAFolderNorAPipeNorALinkOfAnothersIsTaken) {
  ::mkdir((folder_ / "folder").c_str(), 0700);
  ASSERT_EQ(::mkfifo((folder_ / "pipe").c_str(), 0600), 0);  // opened without waiting for a writer
  const struct {
    const char* name;
    const char* refusal_says;
  } cases[] = {{"missing", "does not exist"}, {"folder", "refused"}, {"pipe", "refused"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const store::StoreTarget target = store::store_target((folder_ / c.name).string());
    EXPECT_FALSE(target.ok());
    EXPECT_NE(target.error.find(c.refusal_says), std::string::npos) << target.error;
  }
}

TEST_F(StoreFile, AnotherAccountsFileIsRefusedEvenAt0600) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can give a file to another account";
  const fs::path path = write("conn", "postgresql://db.example/class\n", 0600);
  ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
  const store::StoreTarget target = store::store_target(path.string());
  EXPECT_FALSE(target.ok());
  EXPECT_NE(target.error.find("another account's"), std::string::npos) << target.error;
}

}  // namespace
}  // namespace morbi::test
