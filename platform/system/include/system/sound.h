// SPDX-License-Identifier: MIT
// Wave sound playing.
#pragma once

namespace sys {

inline constexpr unsigned SND_SYNC = 0x0000;
inline constexpr unsigned SND_NODEFAULT = 0x0002;

// Plays a PCM WAV file on the default sound device and returns when it has ended (the only way
// it plays; no default sound is ever played instead). A missing or unreadable file, a format
// that is not PCM, or no sound device plays nothing and returns false, without any message.
bool sndPlaySoundA(const char* path, unsigned flags);

} // namespace sys
