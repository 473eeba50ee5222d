// The class client's entry as a loaded module (class_module.h).
#include "hosts/class/class_module.h"

#include <memory>
#include <string>
#include <utility>

#include "hosts/class/class_play.h"

namespace morbi::classroom {
namespace {

// Keeps the joined game for as long as the caller holds it. play_on() hands the host a copy, so
// clock() and where() still answer afterwards.
class JoinedClassGame final : public JoinedClass {
 public:
  explicit JoinedClassGame(ClassGame game) : game_(std::move(game)) {}
  std::string clock() const override { return game_.clock; }
  std::string where() const override { return "the class \"" + game_.class_name + "\" at " + game_.server; }
  std::unique_ptr<Host> play_on(Host& inner) override { return std::make_unique<ClassPlayHost>(inner, game_); }

 private:
  ClassGame game_;
};

}  // namespace
}  // namespace morbi::classroom

// Has C linkage so that it can be looked up under the plain name in kJoinClassEntry, which must
// stay the same. The caller owns the object returned.
extern "C" __attribute__((visibility("default"))) morbi::classroom::JoinedClass* morbi_join_class(
    const std::string& url) {
  return new morbi::classroom::JoinedClassGame(morbi::classroom::join_class(url));
}
