// The class server's answers as this client reads them: one well-formed JSON object, or a
// clear refusal. Its members are kept as their JSON text; a string member is read out whole.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace morbi::classroom {

using AnswerMembers = std::map<std::string, std::string>;

/// The members of the JSON object `text` is, each as its own JSON text ("\"abc\"", "[1,2]",
/// "12"); none, with `error` saying what is wrong, when `text` is anything else (text after the
/// object, a value nested more than 32 deep, a bad escape or number, a member named twice).
std::optional<AnswerMembers> answer_members(std::string_view text, std::string& error);

/// The member `name` when it is a string, unescaped; none when it is missing or something else.
std::optional<std::string> answer_string(const AnswerMembers& members, const std::string& name);

}  // namespace morbi::classroom
