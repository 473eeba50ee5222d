// The refusals of files as error codes of their own category, each with its reason in words.
#include <string>

#include "platform/files.h"

namespace morbi::platform {
namespace {

class RefusalCategory : public std::error_category {
 public:
  const char* name() const noexcept override { return "file refused"; }
  std::string message(int value) const override {
    switch (static_cast<FileRefusal>(value)) {
      case FileRefusal::UnsafeLink:
        return "an unsafe link: another account's, or a hard link in a folder other accounts write";
      case FileRefusal::NotAFile: return "not a regular file";
      case FileRefusal::TooLarge: return "too large for such a file";
      case FileRefusal::NotOwn: return "it belongs to another account";
    }
    // Reached only by a number that matches none of the cases above.
    return "refused";
  }
};

// Error categories compare by address, so make_error_code and refusal_of must share this one
// object; with a second instance refusals would go unrecognised.
const RefusalCategory& refusal_category() {
  static const RefusalCategory category;
  return category;
}

}  // namespace

// Assignments such as `ec = FileRefusal::TooLarge` in read_whole convert through this function.
std::error_code make_error_code(FileRefusal refusal) { return {static_cast<int>(refusal), refusal_category()}; }

// The category is tested before the value because an errno code can carry the same number as a
// refusal; a cleared code gives nothing too.
std::optional<FileRefusal> refusal_of(const std::error_code& ec) {
  if (ec.category() != refusal_category()) return std::nullopt;
  return static_cast<FileRefusal>(ec.value());
}

}  // namespace morbi::platform
