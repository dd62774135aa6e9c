// SPDX-License-Identifier: MIT
#include "system/wav.h"

namespace sys {

namespace {

std::uint32_t le32(std::string_view b, std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}

std::uint16_t le16(std::string_view b, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) |
                                      static_cast<unsigned char>(b[at + 1]) << 8);
}

} // namespace

std::optional<Wav> parseWav(std::string_view b) {
    if (b.size() < 12 || b.substr(0, 4) != "RIFF" || b.substr(8, 4) != "WAVE") return std::nullopt;
    Wav wav;
    bool haveFormat = false;
    std::size_t at = 12;
    while (at + 8 <= b.size()) {
        const std::string_view id = b.substr(at, 4);
        const std::uint32_t size = le32(b, at + 4);
        const std::size_t body = at + 8;
        if (id == "fmt ") {
            if (size < 16 || body + 16 > b.size()) return std::nullopt;
            const std::uint16_t format = le16(b, body);
            wav.channels = le16(b, body + 2);
            wav.sampleRate = static_cast<int>(le32(b, body + 4));
            wav.bitsPerSample = le16(b, body + 14);
            // 1 is PCM; 0xFFFE (extensible) is accepted as PCM by its sample size only.
            if (format != 1 && format != 0xFFFE) return std::nullopt;
            if (wav.channels < 1 || wav.channels > 8 || wav.sampleRate < 1000 ||
                wav.sampleRate > 384000 ||
                (wav.bitsPerSample != 8 && wav.bitsPerSample != 16 && wav.bitsPerSample != 24 &&
                 wav.bitsPerSample != 32))
                return std::nullopt;
            haveFormat = true;
        } else if (id == "data") {
            if (!haveFormat) return std::nullopt;
            const std::size_t frame = static_cast<std::size_t>(wav.channels) *
                                      static_cast<std::size_t>(wav.bitsPerSample / 8);
            std::size_t length = std::min<std::size_t>(size, b.size() - body);
            length -= length % frame;
            if (length == 0) return std::nullopt;
            wav.samples.assign(b.substr(body, length));
            return wav;
        }
        // Chunks are padded to an even size.
        at = body + size + (size & 1);
    }
    return std::nullopt;
}

} // namespace sys
