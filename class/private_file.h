// The server's own small files beside the board (its signing key, the teacher's secret, the
// record of placed games): opened in the board's held folder without following a link, and
// taken only when this account alone may read and write them.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/folder_handle.h"

namespace morbi::classroom {

/// Why the open file behind `fd`, named `name` in messages, is not a private file of this
/// account's own (a regular file, this account's, one link, no bits for the group or others);
/// empty when it is.
std::string not_private(int fd, const std::string& name);

/// Opens `name` in `folder` for reading and appending, made 0600 when missing: the descriptor,
/// or -1 with the reason in `why`.
int open_private(const platform::FolderHandle& folder, const std::string& name, std::string& why);

/// Writes `bytes` as the whole of `name` in `folder`, 0600: a new file synced and renamed over
/// the old one, so a kill leaves the old file or the new one. The reason of a failure, or "".
std::string replace_private(const platform::FolderHandle& folder, const std::string& name, std::string_view bytes);

/// A private value kept in `name`: read when it is there and `valid` takes its text (less one
/// line end); made by `make` (and written 0600) when there is none or `renew` asks for a new one.
struct KeptValue {
  std::optional<std::string> value;
  bool made = false;
  std::string error;  // when there is no value: why, naming the file
};
KeptValue kept_value(const platform::FolderHandle& folder, const std::string& name, std::size_t largest,
                     const std::function<bool(std::string_view)>& valid, const std::function<std::string()>& make,
                     bool renew);

/// The teacher's secret for resetting the board, in "<board>.class-secret" beside it (0600).
struct TeacherSecret {
  std::string secret;
  std::filesystem::path file;
  bool made = false;  // new: there was none, or `renew` asked for one
};
/// Read when there, made once (or anew with `renew`); a teacher may also write one of their own
/// there (8 to 200 characters, no blanks). Throws std::runtime_error naming the file.
TeacherSecret teacher_secret(const std::filesystem::path& board, bool renew);

}  // namespace morbi::classroom
