#pragma once
// Deciding a file's format by its content and building the chain that plays it.
#include <memory>
#include <string_view>

#include "audio/play_chain.h"

namespace audio {

// The names the chains report, one per format.
namespace format_names {
inline constexpr std::u16string_view pcm = u"PCM";
inline constexpr std::u16string_view adpcm = u"ADPCM";
inline constexpr std::u16string_view gsm = u"GSM";
inline constexpr std::u16string_view vorbis = u"Vorbis";
inline constexpr std::u16string_view mpc = u"MPC";
inline constexpr std::u16string_view mp3 = u"mp3";
}  // namespace format_names

// Tries the formats in a fixed order and returns the chain of the first that accepts the
// file; null when none does (nothing is left open then). The name's extension plays no
// part.
std::unique_ptr<PlayChain> create_play_chain(std::u16string_view path);

}  // namespace audio
