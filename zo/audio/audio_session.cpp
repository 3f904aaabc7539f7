#include "zo/audio/audio_session.h"

namespace zo::audio {

bool ActivatePlaybackSession() { return true; }
bool ActivateCaptureSession() { return true; }
void DeactivatePlaybackSession() {}
bool PlaybackSessionActive() { return false; }
int TakePlaybackSessionEvent() { return 0; }

}  // namespace zo::audio
