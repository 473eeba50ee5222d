/*
 * Converts the type-ahead policy to and from its spelling, decides whether a key typed now is
 * dropped, and builds the caption bar's lines from the caption, the policy and the count of
 * waiting keys.
 */
#include "console/type_ahead.h"

#include "console/caption.h"

namespace morbi {

std::string_view type_ahead_name(TypeAhead choice) { return choice == TypeAhead::Drop ? "drop" : "keep"; }

std::optional<TypeAhead> type_ahead_named(std::string_view name) {
  if (name == "keep") return TypeAhead::Keep;
  if (name == "drop") return TypeAhead::Drop;
  return std::nullopt;
}

std::vector<std::string> lines_with_typed_ahead(const Caption& caption, CaptionChoice choice, std::size_t waiting,
                                                const TypedAheadWords& words, TypeAhead policy) {
  std::vector<std::string> lines = caption_lines(caption, choice);
  if (choice == CaptionChoice::Off) return lines;
  const bool english = choice == CaptionChoice::English;
  const auto kept = static_cast<std::size_t>(caption.kept_keys_line);
  const std::string& dropped = english ? words.english_dropped : words.italian_dropped;
  // Done before the waiting line goes in, while kept still indexes the caption's own lines; a
  // negative kept_keys_line leaves them alone.
  if (policy == TypeAhead::Drop && caption.kept_keys_line >= 0 && kept < lines.size() && !dropped.empty())
    lines[kept] = dropped;
  if (waiting == 0) return lines;
  std::string line = waiting == 1 ? (english ? words.english_one : words.italian_one)
                                  : (english ? words.english_many : words.italian_many);
  if (line.empty()) return lines;
  // Replaces the first 7-character mark only: with 3 waiting, "{count} keys" becomes "3 keys".
  if (const std::size_t at = line.find("{count}"); at != std::string::npos)
    line.replace(at, 7, std::to_string(waiting));
  // Leaves one place free, so the push below never exceeds kCaptionLines; the caption's last line
  // gives way.
  if (lines.size() >= static_cast<std::size_t>(kCaptionLines)) lines.resize(kCaptionLines - 1);
  lines.push_back(std::move(line));
  return lines;
}

bool drops_typed_key(TypeAhead choice, TypedKeys now) { return choice == TypeAhead::Drop && now == TypedKeys::Ahead; }

}  // namespace morbi
