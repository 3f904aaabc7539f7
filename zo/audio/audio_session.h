#pragma once
// Audio sessions: how a device asks the platform for permission to play or
// record. Desktop Linux has no such session (PulseAudio grants every client), so
// these answer at once: activation succeeds, no session is ever reported active
// and there are no session events.

namespace zo::audio {

/// True when playback may start.
bool ActivatePlaybackSession();
/// True when capture may start.
bool ActivateCaptureSession();
void DeactivatePlaybackSession();
bool PlaybackSessionActive();
/// The next session event; 0 means none.
int TakePlaybackSessionEvent();

}  // namespace zo::audio
