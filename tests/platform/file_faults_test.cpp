// The platform's reasons for a file in the words the program reports them by: each refusal of
// the checked walk, the system's errors a save meets, and each way a file was replaced.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <system_error>

#include "hosts/desktop/file_faults.h"
#include "platform/files.h"

namespace morbi::test {
namespace {

TEST(FileFaults, EachReasonOfThePlatformIsReportedByItsMeaning) {
  const struct {
    std::error_code ec;
    FileFault fault;
  } cases[] = {
      {platform::FileRefusal::UnsafeLink, FileFault::UnsafeLink},
      {platform::FileRefusal::NotAFile, FileFault::NotAFile},
      {platform::FileRefusal::TooLarge, FileFault::TooLarge},
      // Another account's file where only this account's is used: this account may not use it.
      {platform::FileRefusal::NotOwn, FileFault::NoAccess},
      {std::make_error_code(std::errc::resource_unavailable_try_again), FileFault::Busy},
      {std::make_error_code(std::errc::no_space_on_device), FileFault::NoSpace},
      {std::error_code(EDQUOT, std::generic_category()), FileFault::NoSpace},
      {std::make_error_code(std::errc::permission_denied), FileFault::NoAccess},
      {std::make_error_code(std::errc::operation_not_permitted), FileFault::NoAccess},
      {std::make_error_code(std::errc::read_only_file_system), FileFault::ReadOnly},
      {std::make_error_code(std::errc::text_file_busy), FileFault::ReadOnly},
      {std::make_error_code(std::errc::too_many_symbolic_link_levels), FileFault::LinkLoop},
      {std::make_error_code(std::errc::is_a_directory), FileFault::NotAFile},
      {std::make_error_code(std::errc::filename_too_long), FileFault::NameTooLong},
      {std::make_error_code(std::errc::no_such_file_or_directory), FileFault::NoFolder},
      {std::make_error_code(std::errc::not_a_directory), FileFault::NoFolder},
      {std::make_error_code(std::errc::io_error), FileFault::Other},
  };
  for (const auto& c : cases)
    EXPECT_EQ(static_cast<int>(fault_of(c.ec)), static_cast<int>(c.fault))
        << c.ec.category().name() << " " << c.ec.message();
}

TEST(FileFaults, EachWayOfReplacingInPlaceSaysWhy) {
  const struct {
    platform::Replaced replaced;
    InPlaceWhy why;
  } cases[] = {
      {platform::Replaced::InPlaceHardLinked, InPlaceWhy::HardLinked},
      {platform::Replaced::InPlaceOwner, InPlaceWhy::OthersFile},
      {platform::Replaced::InPlaceGroup, InPlaceWhy::OthersGroup},
      {platform::Replaced::InPlaceFolder, InPlaceWhy::FolderRefuses},
  };
  for (const auto& c : cases)
    EXPECT_EQ(static_cast<int>(in_place_why_of(c.replaced)), static_cast<int>(c.why))
        << "replaced as " << static_cast<int>(c.replaced);
}

}  // namespace
}  // namespace morbi::test
