// SPDX-License-Identifier: MIT
#include "system/sound.h"
#include "system/wav.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

std::string le(std::uint32_t v, int bytes) {
    std::string s;
    for (int i = 0; i < bytes; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    return s;
}

std::string fmtChunk(int format, int channels, int rate, int bits) {
    const int align = channels * bits / 8;
    return "fmt " + le(16, 4) + le(static_cast<std::uint32_t>(format), 2) +
           le(static_cast<std::uint32_t>(channels), 2) + le(static_cast<std::uint32_t>(rate), 4) +
           le(static_cast<std::uint32_t>(rate * align), 4) +
           le(static_cast<std::uint32_t>(align), 2) + le(static_cast<std::uint32_t>(bits), 2);
}

std::string chunk(const std::string& id, const std::string& body) {
    std::string c = id + le(static_cast<std::uint32_t>(body.size()), 4) + body;
    if (body.size() % 2 == 1) c.push_back('\0');
    return c;
}

std::string riff(const std::string& chunks) {
    return "RIFF" + le(static_cast<std::uint32_t>(chunks.size() + 4), 4) + "WAVE" + chunks;
}

struct WavCase {
    const char* name;
    std::string bytes;
    int channels; // 0: not playable
    int bits;
    std::size_t sampleBytes;
};

class ParseWav : public testing::TestWithParam<WavCase> {};

TEST_P(ParseWav, ReadsPcmOnly) {
    const auto& c = GetParam();
    const auto wav = sys::parseWav(c.bytes);
    if (c.channels == 0) {
        EXPECT_FALSE(wav.has_value());
        return;
    }
    ASSERT_TRUE(wav.has_value());
    EXPECT_EQ(wav->channels, c.channels);
    EXPECT_EQ(wav->bitsPerSample, c.bits);
    EXPECT_EQ(wav->sampleRate, 22050);
    EXPECT_EQ(wav->samples.size(), c.sampleBytes);
}

const std::string kFrames(400, '\x10');

INSTANTIATE_TEST_SUITE_P(
    Files, ParseWav,
    testing::Values(
        WavCase{"Stereo16", riff(fmtChunk(1, 2, 22050, 16) + chunk("data", kFrames)), 2, 16, 400},
        WavCase{"Mono8AfterAnOddListChunk",
                riff(fmtChunk(1, 1, 22050, 8) + chunk("LIST", "abc") + chunk("data", kFrames)), 1,
                8, 400},
        WavCase{"DataCutShortKeepsWholeFrames",
                riff(fmtChunk(1, 2, 22050, 16) + "data" + le(4000, 4) + kFrames.substr(0, 399)), 2,
                16, 396},
        WavCase{"FloatIsNotPcm", riff(fmtChunk(3, 2, 22050, 32) + chunk("data", kFrames)), 0, 0, 0},
        WavCase{"OddSampleSize", riff(fmtChunk(1, 2, 22050, 12) + chunk("data", kFrames)), 0, 0, 0},
        WavCase{"DataBeforeFormat", riff(chunk("data", kFrames) + fmtChunk(1, 2, 22050, 16)), 0, 0,
                0},
        WavCase{"NoData", riff(fmtChunk(1, 2, 22050, 16)), 0, 0, 0},
        WavCase{"EmptyData", riff(fmtChunk(1, 2, 22050, 16) + chunk("data", "")), 0, 0, 0},
        WavCase{"NotRiff", "RIFX" + std::string(40, '\0'), 0, 0, 0}, WavCase{"Empty", "", 0, 0, 0}),
    [](const testing::TestParamInfo<WavCase>& i) { return std::string(i.param.name); });

TEST(SndPlaySound, PlaysNothingForAMissingOrBrokenFile) {
    EXPECT_FALSE(sys::sndPlaySoundA("/nonexistent/crack.wav", sys::SND_NODEFAULT));
    EXPECT_FALSE(sys::sndPlaySoundA(nullptr, sys::SND_NODEFAULT));
    const auto broken = std::filesystem::temp_directory_path() / "system_sound_test_broken.wav";
    std::ofstream(broken, std::ios::binary) << "RIFF....WAVEjunk";
    EXPECT_FALSE(sys::sndPlaySoundA(broken.c_str(), sys::SND_NODEFAULT));
    std::filesystem::remove(broken);
}

TEST(SndPlaySound, ReturnsWhenTheSoundHasEndedOrAtOnceWithoutADevice) {
    // 0.2 s of silence: with a device the call lasts about that long, without one it fails fast.
    const auto file = std::filesystem::temp_directory_path() / "system_sound_test_quiet.wav";
    std::ofstream(file, std::ios::binary)
        << riff(fmtChunk(1, 1, 22050, 16) + chunk("data", std::string(22050 * 2 / 5, '\0')));
    const auto start = std::chrono::steady_clock::now();
    const bool played = sys::sndPlaySoundA(file.c_str(), sys::SND_NODEFAULT);
    const auto took = std::chrono::steady_clock::now() - start;
    std::filesystem::remove(file);
    if (played) {
        EXPECT_GE(took, std::chrono::milliseconds(150));
    }
    EXPECT_LT(took, std::chrono::seconds(3));
}

} // namespace
