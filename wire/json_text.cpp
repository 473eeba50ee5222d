/*
 * Turns request text into a map of names and values, and plain text into JSON strings. A single
 * cursor moves forward over the input: parse_string_object asks it for one mark or one string at a
 * time and stops with a message at the first mismatch. string_member starts the same cursor inside
 * an answer, just after a value's opening quote.
 */
#include "wire/json_text.h"

#include <cstdio>

namespace morbi::classroom {
namespace {

// A code point from a \u escape, as UTF-8: a lead byte, then six bits in each byte after it.
void put_code_point(std::string& out, unsigned cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
    return;
  }
  // U+20AC takes two bytes after the lead, so it becomes E2 82 AC.
  const int after = cp < 0x800 ? 1 : cp < 0x10000 ? 2 : 3;
  static constexpr unsigned kLead[] = {0, 0xC0, 0xE0, 0xF0};
  out += static_cast<char>(kLead[after] | (cp >> (6 * after)));
  for (int k = after - 1; k >= 0; --k) out += static_cast<char>(0x80 | ((cp >> (6 * k)) & 0x3F));
}

class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  void blanks() {
    while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\n' || text_[at_] == '\r'))
      ++at_;
  }
  // Blanks are skipped even when the mark differs, but the other character stays unread, so a
  // caller can try one mark after another.
  bool take(char c) {
    blanks();
    if (at_ < text_.size() && text_[at_] == c) {
      ++at_;
      return true;
    }
    return false;
  }
  bool at_end() {
    blanks();
    return at_ == text_.size();
  }

  // A bad digit leaves the cursor and the value part way, so the caller gives up the whole string.
  bool hex4(unsigned& value) {
    if (at_ + 4 > text_.size()) return false;
    value = 0;
    for (int i = 0; i < 4; ++i) {
      const char c = text_[at_++];
      value <<= 4;
      if (c >= '0' && c <= '9') value |= static_cast<unsigned>(c - '0');
      else if (c >= 'a' && c <= 'f') value |= static_cast<unsigned>(c - 'a' + 10);
      else if (c >= 'A' && c <= 'F') value |= static_cast<unsigned>(c - 'A' + 10);
      else return false;
    }
    return true;
  }

  // A string after its opening quote.
  std::optional<std::string> string_rest() {
    std::string out;
    while (at_ < text_.size()) {
      const char c = text_[at_++];
      if (c == '"') return out;
      // JSON wants control characters escaped. Without the cast, UTF-8 bytes from 0x80 up could
      // count as negative and be refused here.
      if (static_cast<unsigned char>(c) < 0x20) return std::nullopt;
      if (c != '\\') {
        out += c;
        continue;
      }
      if (at_ >= text_.size()) return std::nullopt;
      const char e = text_[at_++];
      switch (e) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case '/': out += '/'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'u': {
          unsigned cp = 0;
          if (!hex4(cp)) return std::nullopt;
          if (cp >= 0xD800 && cp < 0xDC00) {
            unsigned low = 0;
            if (at_ + 2 > text_.size() || text_[at_] != '\\' || text_[at_ + 1] != 'u') return std::nullopt;
            at_ += 2;
            if (!hex4(low) || low < 0xDC00 || low >= 0xE000) return std::nullopt;
            // The pair D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
          } else if (cp >= 0xDC00 && cp < 0xE000) {
            // A low surrogate with no high one before it stands for no character.
            return std::nullopt;
          }
          put_code_point(out, cp);
          break;
        }
        default: return std::nullopt;
      }
    }
    // The text ran out before the closing quote.
    return std::nullopt;
  }

 private:
  std::string_view text_;
  std::size_t at_ = 0;
};

}  // namespace

std::optional<std::map<std::string, std::string>> parse_string_object(std::string_view text, std::string& error) {
  Reader in(text);
  std::map<std::string, std::string> members;
  if (!in.take('{')) {
    error = "the request is not a JSON object";
    return std::nullopt;
  }
  if (!in.take('}')) {
    for (;;) {
      if (!in.take('"')) {
        error = "a member's name is not a string";
        return std::nullopt;
      }
      std::optional<std::string> name = in.string_rest();
      if (!name || !in.take(':')) {
        error = "a member is not \"name\": value";
        return std::nullopt;
      }
      if (!in.take('"')) {
        error = "the member \"" + *name + "\" is not a string";
        return std::nullopt;
      }
      std::optional<std::string> value = in.string_rest();
      if (!value) {
        error = "the member \"" + *name + "\" is not a whole string";
        return std::nullopt;
      }
      // emplace keeps the first value and reports false for a name already there.
      if (!members.emplace(*name, *value).second) {
        error = "the member \"" + *name + "\" is given twice";
        return std::nullopt;
      }
      // After a comma the loop demands another name, so {"a":"b",} fails at the brace.
      if (in.take(',')) continue;
      if (in.take('}')) break;
      error = "the object does not end with }";
      return std::nullopt;
    }
  }
  if (!in.at_end()) {
    error = "text follows the object";
    return std::nullopt;
  }
  return members;
}

std::optional<std::string> string_member(std::string_view json, std::string_view name) {
  // The pattern takes in the colon and the opening quote with no blanks between, so the cursor
  // starts on the value's first character.
  const std::string key = "\"" + std::string(name) + "\":\"";
  const std::size_t at = json.find(key);
  if (at == std::string_view::npos) return std::nullopt;
  Reader in(json.substr(at + key.size()));
  return in.string_rest();
}

std::string json_string(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '"') out += "\\\"";
    else if (c == '\\') out += "\\\\";
    else if (u < 0x20 || c == '<' || c == '>' || c == '&' || u == 0x7F) {
      char esc[8];
      std::snprintf(esc, sizeof esc, "\\u%04x", u);
      out += esc;
    } else out += c;
  }
  return out + "\"";
}

}  // namespace morbi::classroom
