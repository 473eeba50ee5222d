/*
 * Keeps headers as a plain ordered list that requests and responses search by the same linear
 * scan, comparing names without regard to ASCII case.
 */
#include "class/http_message.h"

#include <algorithm>

namespace morbi::classroom {
namespace {

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The pointer leads into `headers` itself, so it holds only until that list changes; null means
// absent, unlike a present but empty value.
const std::string* find_header(const HeaderList& headers, std::string_view name) {
  for (const auto& [key, value] : headers)
    if (same_header_name(key, name)) return &value;
  return nullptr;
}

}  // namespace

bool same_header_name(std::string_view a, std::string_view b) {
  // Sizes go first: std::equal reads as many characters of `b` as `a` has.
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return lower(x) == lower(y); });
}

bool Request::has_header(std::string_view name) const { return find_header(headers, name) != nullptr; }

std::string Request::get_header_value(std::string_view name) const {
  const std::string* value = find_header(headers, name);
  return value ? *value : std::string();
}

void Response::set_header(std::string_view name, std::string value) {
  // Every duplicate goes, and the new header lands at the list's end.
  std::erase_if(headers, [&](const auto& h) { return same_header_name(h.first, name); });
  headers.emplace_back(std::string(name), std::move(value));
}

bool Response::has_header(std::string_view name) const { return find_header(headers, name) != nullptr; }

std::string Response::get_header_value(std::string_view name) const {
  const std::string* value = find_header(headers, name);
  return value ? *value : std::string();
}

void Response::set_content(std::string bytes, std::string type) {
  // `shared_body` stays as it was; when set, the transport sends it instead of `body`.
  body = std::move(bytes);
  content_type = std::move(type);
}

}  // namespace morbi::classroom
