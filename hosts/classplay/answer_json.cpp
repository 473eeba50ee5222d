/*
 * Checks that a text is one well-formed JSON object and splits its top level into member names and
 * raw JSON texts. answer_members() runs a Checker, a recursive descent over the text with a single
 * position that only moves forward. Nested values are checked and passed over; a string is decoded
 * only when answer_string() asks for it.
 */
#include "hosts/classplay/answer_json.h"

#include <cctype>

#include "wire/json_text.h"

namespace morbi::classroom {
namespace {

// Bounds the recursion of value() and object(), so a long run of "[" cannot use up the stack. The
// outer object is at depth 0 and its values at 1; depth 33 is refused.
constexpr int kDeepest = 32;

// A reader of JSON that only checks its form; every value is skipped whole.
class Checker {
 public:
  explicit Checker(std::string_view text) : text_(text) {}

  std::string_view text() const { return text_; }
  std::size_t at() const { return at_; }
  const std::string& error() const { return error_; }

  void space() {
    while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\n' || text_[at_] == '\r'))
      ++at_;
  }
  bool sees(char c) {
    space();
    return at_ < text_.size() && text_[at_] == c;
  }
  bool fail(const std::string& why) {
    // Keeps the first failure only; the false returned lets callers pass it straight up.
    if (error_.empty()) error_ = why + " at byte " + std::to_string(at_);
    return false;
  }
  bool expect(char c) {
    if (!sees(c)) return fail(std::string("'") + c + "' wanted");
    ++at_;
    return true;
  }

  // Leaves at_ just past the closing quote, which object() relies on to cut out a name.
  bool string() {
    if (!expect('"')) return false;
    while (at_ < text_.size()) {
      // Unsigned, because bytes from 0x80 up could otherwise be negative and be taken for control
      // characters.
      const auto c = static_cast<unsigned char>(text_[at_++]);
      if (c == '"') return true;
      if (c < 0x20) return fail("a control character in a string");
      if (c != '\\') continue;
      if (at_ >= text_.size()) break;
      const char e = text_[at_++];
      if (e == 'u') {
        for (int i = 0; i < 4; ++i, ++at_)
          if (at_ >= text_.size() || !std::isxdigit(static_cast<unsigned char>(text_[at_])))
            return fail("a bad \\u escape");
      } else if (std::string_view("\"\\/bfnrt").find(e) == std::string_view::npos) {
        return fail("a bad escape");
      }
    }
    return fail("a string not ended");
  }

  bool digits() {
    const std::size_t from = at_;
    while (at_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[at_]))) ++at_;
    return at_ > from || fail("a digit wanted");
  }
  // Needs at_ on a "-" or a digit, as value() ensures. A leading 0 stands alone: in "012" the
  // number ends after the 0, and the caller then refuses the 1.
  bool number() {
    if (text_[at_] == '-') ++at_;
    if (at_ < text_.size() && text_[at_] == '0') ++at_;
    else if (!digits()) return false;
    if (at_ < text_.size() && text_[at_] == '.' && (++at_, !digits())) return false;
    if (at_ < text_.size() && (text_[at_] == 'e' || text_[at_] == 'E')) {
      ++at_;
      if (at_ < text_.size() && (text_[at_] == '+' || text_[at_] == '-')) ++at_;
      if (!digits()) return false;
    }
    return true;
  }

  bool value(int depth) {
    if (depth > kDeepest) return fail("values nested too deep");
    space();
    if (at_ >= text_.size()) return fail("a value wanted");
    const char c = text_[at_];
    if (c == '"') return string();
    if (c == '{') return object(depth, nullptr);
    if (c == '[') {
      ++at_;
      if (sees(']')) return ++at_, true;
      // The ++at_ in the condition steps over the comma and is never 0, so it cannot end the loop.
      // A value must follow each comma: "[1,]" fails.
      do {
        if (!value(depth + 1)) return false;
      } while (sees(',') && ++at_);
      return expect(']');
    }
    if (c == '-' || std::isdigit(static_cast<unsigned char>(c))) return number();
    for (std::string_view word : {"true", "false", "null"})
      if (text_.substr(at_, word.size()) == word) return at_ += word.size(), true;
    return fail("a value wanted");
  }

  // An object; with `members`, each of its members' names and JSON texts is kept.
  bool object(int depth, AnswerMembers* members) {
    if (!expect('{')) return false;
    if (sees('}')) return ++at_, true;
    do {
      space();
      const std::size_t name_at = at_;
      if (!string()) return false;
      // Cuts off both quotes and leaves escapes undecoded. In {"id":7} name_at is 1 and at_ is 5,
      // so 2 bytes are taken from byte 2.
      const std::string name(text_.substr(name_at + 1, at_ - name_at - 2));
      if (!expect(':')) return false;
      space();
      const std::size_t value_at = at_;
      if (!value(depth + 1)) return false;
      // Only the object read with members refuses a repeated name; nested objects are read without
      // them.
      if (members && !members->emplace(name, std::string(text_.substr(value_at, at_ - value_at))).second)
        return fail("the member \"" + name + "\" named twice");
    } while (sees(',') && ++at_);
    return expect('}');
  }

 private:
  std::string_view text_;
  std::size_t at_ = 0;
  std::string error_;
};

}  // namespace

std::optional<AnswerMembers> answer_members(std::string_view text, std::string& error) {
  Checker in(text);
  AnswerMembers members;
  bool ok = in.object(0, &members);
  in.space();
  // Only white space may follow the object, so {} with a second {} after it is refused.
  if (ok && in.at() != text.size()) ok = in.fail("text after the object");
  if (!ok) {
    error = "not a JSON object (" + in.error() + ")";
    return std::nullopt;
  }
  return members;
}

std::optional<std::string> answer_string(const AnswerMembers& members, const std::string& name) {
  const auto found = members.find(name);
  if (found == members.end() || found->second.empty() || found->second.front() != '"') return std::nullopt;
  // Wrapped as the one member of a small object, so that string_member() can do the decoding: the
  // text "ok", quotes included, becomes {"v":"ok"}.
  return string_member("{\"v\":" + found->second + "}", "v");
}

}  // namespace morbi::classroom
