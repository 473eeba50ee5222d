// How a host's voice sounds the tone generator's schedule: the square wave's loudness, the fade
// at every start and stop, the highest pitch worth sounding, the blip of a key typed into a full
// buffer, and how far the sound clock may drift from the schedule before it is brought back.
// The window's voice renders its samples with these; the page builds its oscillators from the
// same figures, which the browser host hands it at start-up.
#pragma once

namespace morbi::tone_shape {

inline constexpr double kAmplitude = 0.25;     // about -12 dBFS: moderate, never harsh
inline constexpr double kRampSeconds = 0.003;  // fade at every start and stop: no clicks
inline constexpr double kHighestHz = 20000;    // above this nothing audible would sound
inline constexpr double kBlipHz = 1760;
inline constexpr double kBlipSeconds = 0.04;
inline constexpr double kBlipAmplitude = 0.18;
inline constexpr double kRelatchSeconds = 0.02;

}  // namespace morbi::tone_shape
