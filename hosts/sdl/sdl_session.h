// SDL's video and events, up for as long as the window lives, started on the desktop the
// environment names, and the desktop's language.
#pragma once

namespace morbi {

class SdlSession {
 public:
  /// Starts SDL for a window on the desktop; throws std::runtime_error with a message for the
  /// player when there is no desktop to show one on (over ssh, on a text console, or only a
  /// driver that shows nothing, unless the player asked for that one by name).
  SdlSession();
  ~SdlSession();
  SdlSession(const SdlSession&) = delete;
  SdlSession& operator=(const SdlSession&) = delete;
};

}  // namespace morbi
