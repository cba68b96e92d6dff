/*
 * Builds the soak's music tree on disk: generated PCM songs of set lengths, codec fixtures copied
 * under new names, one junk file and an empty folder. It then records each folder found beneath
 * the top. create() is the entry point. copy_fixture() and the song loop keep file_count_ in step
 * with what was written.
 */
#include "tests/soak/music_tree.h"

#include <filesystem>
#include <iostream>
#include <set>
#include <system_error>

#include "tests/support/test_support.h"

namespace soak {

bool MusicTree::copy_fixture(const std::string& fixture, const std::string& relative) {
  const std::filesystem::path target(files_.dir().file(relative));
  std::error_code error;
  std::filesystem::create_directories(target.parent_path(), error);
  // With the default options the copy fails if the target already exists, so each relative path in
  // the table must be distinct.
  std::filesystem::copy_file(test::fixture("audio/" + fixture), target, error);
  if (error) {
    std::cerr << "soak: cannot copy the fixture " << fixture << ": " << error.message() << "\n";
    return false;
  }
  // Counted only after a successful copy, so after a failure file_count() shows what was written
  // before it.
  ++file_count_;
  return true;
}

bool MusicTree::create() {
  // Counting PCM, of a few lengths: the short ones make the list advance often.
  const struct {
    const char* path;
    double seconds;
  } songs[] = {
      {"01 Opening.wav", 3.0},     {"02 Interlude.wav", 0.5},         {"rock/01 Riff.wav", 2.0},
      {"rock/live/Encore.wav", 1.0}, {"jazz/Blue in Green.wav", 4.0}, {"classical/I. Allegro.wav", 0.3},
      {"classical/II. Adagio.wav", 0.3}, {"classical/III. Presto.wav", 0.3}, {"classical/cd2/IV. Finale.wav", 2.5},
  };
  for (const auto& song : songs) {
    files_.song(song.path, song.seconds);
    ++file_count_;
  }
  const struct {
    const char* fixture;
    const char* path;
  } copies[] = {
      {"codecs/adpcm_mono_8k.wav", "03 ADPCM mono.wav"},
      {"codecs/gsm_8k.wav", "04 GSM.wav"},
      {"codecs/mp3_44k_stereo.mp3", "05 Stereo.mp3"},
      {"codecs/vorbis_22k_mono.ogg", "06 Vorbis.ogg"},
      {"codecs/mpc_sv8_44k.mpc", "07 Musepack SV8.mpc"},
      {"codecs/mp3_vbr_lame.mp3", "rock/02 VBR.mp3"},
      {"codecs/sv7-click.mpc", "rock/03 SV7.mpc"},
      {"codecs/mp3_in_riff.wav", "rock/04 MP3 in RIFF.wav"},
      {"codecs/mp3_tags.mp3", "rock/live/Tagged.mp3"},
      {"vorbis/tone_22k_mono.ogg", "rock/live/Tone.ogg"},
      {"pcm24_stereo_ffmpeg.wav", "rock/live/24 bit.wav"},
      {"codecs/adpcm_stereo_22k.wav", "jazz/ADPCM stereo.wav"},
      {"codecs/mp3_22k_mono.mp3", "jazz/Mono.mp3"},
      {"vorbis/chained_formats.ogg", "jazz/Chained.ogg"},
      {"codecs/mp3_vbr_ffmpeg.mp3", "jazz/VBR ffmpeg.mp3"},
      {"extensible_16bit_4ch.wav", "classical/cd2/Four channels.wav"},
      {"codecs/mp3_12k_mpeg25.mp3", "classical/cd2/MPEG 2.5.mp3"},
      // Damaged files: each ends its playback at once or plays what it holds.
      {"codecs/empty.mp3", "damaged/Empty.mp3"},
      {"codecs/hostile/garbage.mp3", "damaged/Garbage.mp3"},
      {"codecs/hostile/infloop.wav", "damaged/Loop.wav"},
      {"codecs/hostile/infloop.mpc", "damaged/Loop.mpc"},
      {"truncated_sox.wav", "damaged/Truncated.wav"},
  };
  // Stops at the first fixture that cannot be copied, leaving the rest of the table uncopied and
  // create() false.
  for (const auto& copy : copies)
    if (!copy_fixture(copy.fixture, copy.path)) return false;
  // The junk file counts too, so a full tree reports 9 + 22 + 1 = 32 files.
  files_.junk("damaged/Not audio.ogg");
  ++file_count_;
  files_.folder("empty");

  std::set<std::string> folders;
  // The iterator yields only what lies beneath its start, so the top folder is not among folders_;
  // the set sorts the paths and drops repeats.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(files_.dir().path()))
    if (entry.is_directory()) folders.insert(entry.path().string());
  folders_.assign(folders.begin(), folders.end());
  return true;
}

}  // namespace soak
