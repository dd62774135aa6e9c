// SPDX-License-Identifier: MIT
// The parts of a RIFF WAV file needed to play it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sys {

struct Wav {
    int channels = 0;
    int sampleRate = 0;
    int bitsPerSample = 0; // 8, 16, 24 or 32
    std::string samples;   // interleaved frames, little-endian, whole frames only
};

// Reads uncompressed PCM WAV content; nothing when it is anything else or is cut short before
// its first sample.
std::optional<Wav> parseWav(std::string_view bytes);

} // namespace sys
