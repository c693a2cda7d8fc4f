// Clips decoded from WAV and OGG Vorbis, resampled to the mixer's rate, and
// the broken files refused with their name.

#include "engine/audio/audio_clip.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/support/temp_folder.h"
#include "tests/support/test_data.h"

namespace engine {
namespace {

using kemu::test::ReadTestData;

// Views the string's bytes without copying them, so `bytes` has to outlive the call. On failure
// the result is null and `error` holds the message the tests search.
AudioClipPtr Decode(const std::string& bytes, const std::string& name, std::string& error) {
  return DecodeAudioClip({reinterpret_cast<const std::byte*>(bytes.data()), bytes.size()}, name, error);
}

// What a fixture file must decode to. The source rate is the file's own, before resampling.
struct FixtureCase {
  const char* file;
  int channels;
  int sourceRate;
  double seconds;
};

TEST(AudioClipTest, DecodesWavAndOggAtTheMixerRate) {
  for (const FixtureCase& c : {FixtureCase{"audio/tono_mono.wav", 1, 22050, 0.3},
                               FixtureCase{"audio/tono_estereo.ogg", 2, 44100, 0.25}}) {
    SCOPED_TRACE(c.file);
    std::string error;
    AudioClipPtr clip = Decode(ReadTestData(c.file), c.file, error);
    ASSERT_NE(clip, nullptr) << error;
    EXPECT_EQ(clip->channels, c.channels);
    EXPECT_EQ(clip->sourceSampleRate, c.sourceRate);
    // Resampling may round the length, so it can be off by up to two frames at the mixer's rate.
    EXPECT_NEAR(clip->length(), c.seconds, 2.0 / kMixerSampleRate);
    float peak = 0;
    for (float s : clip->samples) peak = std::max(peak, std::abs(s));
    // The tolerance of 0.05 leaves room for the ripple of lossy coding and resampling, while a
    // tone that was halved or doubled in level would still fail.
    EXPECT_NEAR(peak, 0.5f, 0.05f) << "the tone survives the resampling at its level";
  }
}

// The offset of the size field of the WAV's data chunk.
std::size_t DataSizeOffset(const std::string& wav) { return wav.find("data") + 4; }

TEST(AudioClipTest, RefusesBrokenFilesNamingThem) {
  const std::string wav = ReadTestData("audio/tono_mono.wav");
  const std::string ogg = ReadTestData("audio/tono_estereo.ogg");
  std::string lying = wav;
  // Four times the whole file's size, so the promise is too large wherever in the file the chunk
  // starts.
  const std::uint32_t promised = 4 * static_cast<std::uint32_t>(wav.size());
  // WAV stores its sizes little-endian and memcpy writes the host's byte order, so this patch
  // holds the intended number only on such a host.
  std::memcpy(lying.data() + DataSizeOffset(wav), &promised, 4);  // little-endian host
  std::string lyingRiff = wav;
  // The RIFF size field follows the four-byte tag that opens the file.
  std::memcpy(lyingRiff.data() + 4, &promised, 4);
  struct Case {
    const char* what;
    std::string bytes;
    const char* says;
  };
  // Each case pairs broken bytes with a fragment its error must contain, so a file refused for
  // another reason fails the test. In the cut between pages, the search from byte 100 skips the
  // page mark at the start of the file, and the cut falls exactly where a later page begins: the
  // pages that remain are whole, and what is missing is the one that closes the stream.
  const Case cases[] = {
      {"a WAV cut short", wav.substr(0, wav.size() / 2), "cut short"},
      {"a data chunk promising more than the file", lying, "data chunk promises"},
      {"a RIFF header promising more than the file", lyingRiff, "RIFF header promises"},
      {"an OGG cut short", ogg.substr(0, ogg.size() - 600), "promises"},
      {"an OGG cut in its headers", ogg.substr(0, 200), "promises"},
      {"an OGG cut between pages", ogg.substr(0, ogg.find("OggS", 100)), "no last page"},
      {"text", "not a sound at all", "not a readable sound"},
      {"nothing", "", "not a readable sound"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string error;
    EXPECT_EQ(Decode(c.bytes, "Sfx/bad.ogg", error), nullptr);
    // The name is passed in by the caller and is the same for the WAV and text cases, so it has to
    // be repeated as given, whatever the bytes are.
    EXPECT_NE(error.find("Sfx/bad.ogg"), std::string::npos) << error;
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
  }
}

TEST(AudioClipTest, LoadsOnceFromTheResourcesFolder) {
  kemu::test::TempFolder root;
  kemu::test::WriteFile(root / "KeMuAudio/Sfx/ganar.wav", ReadTestData("audio/tono_mono.wav"));
  kemu::test::WriteFile(root / "KeMuAudio/Sfx/roto.ogg", "OggS and nothing else");
  ResourceFolder folder(root.path());

  // Assets are asked for without an extension, and the folder finds the .wav by itself.
  AssetResult<AudioClip> first = LoadAsset<AudioClip>(folder, "KeMuAudio/Sfx/ganar");
  ASSERT_TRUE(first.ok()) << first.error;
  EXPECT_EQ(first.asset->name, "ganar");
  // Compares the pointers, so a second decode with equal samples would not pass.
  EXPECT_EQ(LoadAsset<AudioClip>(folder, "KeMuAudio/Sfx/ganar").asset, first.asset) << "decoded once, shared";

  // A file that exists but can't be decoded is an error that names the file with its extension. A
  // path with no file sets `missing` instead, and its error shows a file name that was looked for.
  AssetResult<AudioClip> broken = LoadAsset<AudioClip>(folder, "KeMuAudio/Sfx/roto");
  EXPECT_FALSE(broken.ok());
  EXPECT_NE(broken.error.find("roto.ogg"), std::string::npos) << broken.error;
  AssetResult<AudioClip> missing = LoadAsset<AudioClip>(folder, "KeMuAudio/Sfx/nada");
  EXPECT_TRUE(missing.missing);
  EXPECT_NE(missing.error.find("KeMuAudio/Sfx/nada.ogg"), std::string::npos) << missing.error;
}

}  // namespace
}  // namespace engine
