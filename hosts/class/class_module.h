// The class client as the window game loads it: a module of its own installed beside the program
// (lib/morbilantesca/libmorbilantesca-class-client.so), opened only when the game is to play with
// a class, so that a game without one maps none of the network libraries the client needs.
#pragma once

#include <memory>
#include <string>

#include "console/host.h"

namespace morbi::classroom {

/// A game started on a class server.
class JoinedClass {
 public:
  virtual ~JoinedClass() = default;
  /// The time of day the class plays at ("HH:MM:SS").
  virtual std::string clock() const = 0;
  /// "the class "NAME" at http://HOST:PORT", as the game tells the player.
  virtual std::string where() const = 0;
  /// The host that plays the game on `inner` with the class (ClassPlayHost); `inner` outlives it.
  virtual std::unique_ptr<Host> play_on(Host& inner) = 0;
};

/// The module's entry: starts a game on the class server at `url` ("http://HOST:PORT"); throws
/// std::runtime_error saying why the class cannot be joined.
using JoinClassEntry = JoinedClass* (*)(const std::string& url);
inline constexpr const char* kJoinClassEntry = "morbi_join_class";
inline constexpr const char* kClassModuleFile = "libmorbilantesca-class-client.so";

}  // namespace morbi::classroom
