// SPDX-License-Identifier: MIT
#include "system/sound.h"

#include "system/wav.h"

#include <alsa/asoundlib.h>

#include <fstream>
#include <iterator>

namespace sys {

namespace {

// ALSA prints its own complaints (no card, no device) to stderr; playing reports nothing.
void quiet(const char*, int, const char*, int, const char*, ...) {}

snd_pcm_format_t formatOf(int bits) {
    switch (bits) {
    case 8:
        return SND_PCM_FORMAT_U8;
    case 16:
        return SND_PCM_FORMAT_S16_LE;
    case 24:
        return SND_PCM_FORMAT_S24_3LE;
    default:
        return SND_PCM_FORMAT_S32_LE;
    }
}

} // namespace

bool sndPlaySoundA(const char* path, unsigned /*flags: always synchronous, never a default*/) {
    if (path == nullptr) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::optional<Wav> wav = parseWav(bytes);
    if (!wav) return false;

    snd_lib_error_set_handler(quiet);
    snd_pcm_t* pcm = nullptr;
    if (snd_pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, 0) < 0) return false;
    bool played =
        snd_pcm_set_params(pcm, formatOf(wav->bitsPerSample), SND_PCM_ACCESS_RW_INTERLEAVED,
                           static_cast<unsigned>(wav->channels),
                           static_cast<unsigned>(wav->sampleRate), 1, 200000) >= 0;
    const std::size_t frameBytes =
        static_cast<std::size_t>(wav->channels) * static_cast<std::size_t>(wav->bitsPerSample / 8);
    const snd_pcm_uframes_t frames = wav->samples.size() / frameBytes;
    snd_pcm_uframes_t done = 0;
    while (played && done < frames) {
        const snd_pcm_sframes_t n =
            snd_pcm_writei(pcm, wav->samples.data() + done * frameBytes, frames - done);
        if (n < 0) {
            if (snd_pcm_recover(pcm, static_cast<int>(n), 1) < 0) played = false;
            continue;
        }
        done += static_cast<snd_pcm_uframes_t>(n);
    }
    if (played) snd_pcm_drain(pcm); // returns when the last sample has been heard
    snd_pcm_close(pcm);
    return played;
}

} // namespace sys
