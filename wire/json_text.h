// The little JSON the class API speaks: requests are one object of string members, answers are
// written with every character that could end a string or start markup escaped.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace morbi::classroom {

/// A JSON object whose members are all strings ({"session": "…", "keys": "…"}), or none with
/// `error` saying what is wrong. Members repeated, nested values, numbers or text after the
/// object are errors: a request is exactly what a page sends.
std::optional<std::map<std::string, std::string>> parse_string_object(std::string_view text, std::string& error);

/// The string member `name` of an answer this server wrote (the first "name": "…" in it), unescaped.
std::optional<std::string> string_member(std::string_view json, std::string_view name);

/// `text` (UTF-8) as a JSON string, quotes included; <, >, & and every control character as \\u escapes.
std::string json_string(std::string_view text);

}  // namespace morbi::classroom
