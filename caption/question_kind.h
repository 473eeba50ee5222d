// What a question of the quiz asks about the spheres at the end of the hidden run: the key the
// game asks its questions by and the captions name them by.
#pragma once

#include <cstdint>

namespace morbi {

/// Position: left or right of the vertical through the cart (sphere 1) or through sphere 1
/// (sphere 2). Velocity: the sign of the horizontal velocity, rightwards (+) or leftwards (-).
enum class QuestionKind : std::uint8_t { Sphere1Position, Sphere2Position, Sphere1Velocity, Sphere2Velocity };

constexpr bool is_position(QuestionKind kind) {
  return kind == QuestionKind::Sphere1Position || kind == QuestionKind::Sphere2Position;
}
constexpr bool about_sphere1(QuestionKind kind) {
  return kind == QuestionKind::Sphere1Position || kind == QuestionKind::Sphere1Velocity;
}

}  // namespace morbi
