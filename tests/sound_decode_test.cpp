// Sound files: the WAV reader, the OGG Vorbis decoder, damaged and missing files, and
// loading through the headless audio layer.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/common/sound_decode.h"
#include "platform/files.h"
#include "platform/headless/audio.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Low byte first, as WAV fields are stored: 8000 (0x1F40) becomes 40 1F. Bits above the lower 16
// are dropped, so a negative sample cast to unsigned keeps its two's complement pattern.
void Put16(Bytes& b, uint32_t v) {
  b.push_back(v & 0xFF);
  b.push_back((v >> 8) & 0xFF);
}
void Put32(Bytes& b, uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}
void PutTag(Bytes& b, const char* tag) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(tag[i]));
}

// A WAV file around raw sample bytes, as a sound editor writes it.
Bytes Wav(int format, int channels, int rate, int bits, const Bytes& data) {
  Bytes b;
  PutTag(b, "RIFF");
  // The RIFF size leaves out its own eight bytes, the tag and the size field: 44 - 8 = 36, plus
  // the data.
  Put32(b, static_cast<uint32_t>(36 + data.size()));
  PutTag(b, "WAVE");
  PutTag(b, "fmt ");
  Put32(b, 16);
  Put16(b, format);
  Put16(b, channels);
  Put32(b, rate);
  Put32(b, rate * channels * bits / 8);
  Put16(b, channels * bits / 8);
  Put16(b, bits);
  PutTag(b, "data");
  Put32(b, static_cast<uint32_t>(data.size()));
  b.insert(b.end(), data.begin(), data.end());
  return b;
}

// 16-bit PCM WAV of the given values.
Bytes Wav16(int channels, int rate, const std::vector<int16_t>& values) {
  Bytes data;
  for (int16_t v : values) Put16(data, static_cast<uint16_t>(v));
  return Wav(1, channels, rate, 16, data);
}

// A committed fixture: 20000 frames (22050 Hz, mono) of a 440 Hz tone at half scale,
// made with libvorbisenc.
Bytes Ogg() {
  auto bytes = platform::ReadBytes(VORNIC_SOURCE_DIR "/tests/data/tone.ogg");
  EXPECT_TRUE(bytes.has_value());
  return bytes.value_or(Bytes{});
}

// A scratch folder for files the tests write, removed afterwards.
class SoundFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // Tests run as separate processes, each under its own name.
    dir_ = std::filesystem::temp_directory_path() /
           (std::string("vornic_sound_") +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A run that was killed skips TearDown; clearing first keeps its leftovers from being mistaken
    // for this run's files.
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  // Returns the full path even when saving failed; the failure is recorded here and the test goes
  // on.
  std::string Write(const std::string& name, const Bytes& bytes) {
    std::string path = (dir_ / name).string();
    EXPECT_TRUE(platform::SaveFileAtomically(
        path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())));
    return path;
  }
  std::filesystem::path dir_;
};

using platform::DecodedSound;

TEST(WavDecode, ReadsEverySampleFormat) {
  // Three little-endian 24-bit values: 0x800000 is the lowest and gives -1, 0x7FFFFF the highest,
  // and 0x400000 is half of full scale.
  Bytes s24 = {0x00, 0x00, 0x80, 0xFF, 0xFF, 0x7F, 0x00, 0x00, 0x40};
  Bytes s32, f32;
  for (uint32_t v : {0x80000000u, 0x40000000u}) Put32(s32, v);
  for (float v : {0.25f, -3.0f, NAN}) {
    // Put32 takes an integer, so the float's bit pattern is copied over; a plain conversion would
    // turn 0.25 into 0.
    uint32_t raw;
    std::memcpy(&raw, &v, 4);
    Put32(f32, raw);
  }
  struct Case {
    const char* name;
    Bytes file;
    int channels;
    int rate;
    std::vector<float> samples;
  } cases[] = {
      {"8-bit unsigned", Wav(1, 1, 8000, 8, {0, 128, 255}), 1, 8000, {-1, 0, 127 / 128.0f}},
      {"16-bit stereo", Wav16(2, 44100, {-32768, 16384, 0, 32767}), 2, 44100,
       {-1, 0.5f, 0, 32767 / 32768.0f}},
      {"24-bit", Wav(1, 1, 48000, 24, s24), 1, 48000, {-1, 1 - 1.0f / 8388608, 0.5f}},
      {"32-bit integer", Wav(1, 1, 11025, 32, s32), 1, 11025, {-1, 0.5f}},
      // Float files are clamped and cleaned, so the mixer never sees NaN.
      {"32-bit float", Wav(3, 1, 22050, 32, f32), 1, 22050, {0.25f, -1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DecodedSound sound = platform::DecodeSound(c.file);
    EXPECT_EQ(sound.channels, c.channels);
    EXPECT_EQ(sound.rate, c.rate);
    // Fatal on purpose: the loop below indexes both vectors by the expected count.
    ASSERT_EQ(sound.samples.size(), c.samples.size());
    for (size_t i = 0; i < c.samples.size(); ++i) EXPECT_NEAR(sound.samples[i], c.samples[i], 1e-6);
  }
}

TEST(WavDecode, SkipsOtherChunksAndTheirPadding) {
  Bytes plain = Wav16(1, 8000, {100, -100, 200});
  // An odd-sized "LIST" chunk (with its pad byte) between the header and the format.
  Bytes file(plain.begin(), plain.begin() + 12);
  PutTag(file, "LIST");
  // The stated size is 3 and leaves out the pad byte. A reader that steps 3 bytes instead of 4
  // would look for the format chunk one byte too early. The RIFF size still describes the plain
  // file, 12 bytes less than this one holds, so the test also relies on the decoder reading past
  // that size.
  Put32(file, 3);
  file.insert(file.end(), {'a', 'b', 'c', 0});
  file.insert(file.end(), plain.begin() + 12, plain.end());
  DecodedSound sound = platform::DecodeWav(file);
  EXPECT_EQ(sound.frames(), 3u);
  EXPECT_NEAR(sound.samples[2], 200 / 32768.0f, 1e-6);
}

TEST(WavDecode, RejectsDamagedFiles) {
  Bytes good = Wav16(1, 8000, {1, 2, 3, 4});
  // Overwrites bytes in a copy of the good file, whose length stays 52, so a case differs from a
  // decodable file in the one field it names.
  auto with = [&](size_t at, std::initializer_list<uint8_t> patch) {
    Bytes b = good;
    std::copy(patch.begin(), patch.end(), b.begin() + at);
    return b;
  };
  // Swaps the two chunks after the 12-byte RIFF header: bytes 36 to the end hold the data chunk,
  // 12 to 35 the format chunk. Both stay intact, so only their order can cause the rejection.
  Bytes data_first(good.begin(), good.begin() + 12);
  data_first.insert(data_first.end(), good.begin() + 36, good.end());
  data_first.insert(data_first.end(), good.begin() + 12, good.begin() + 36);
  struct Case {
    const char* name;
    Bytes file;
  } cases[] = {
      {"zero bytes", {}},
      {"garbage", Bytes(64, 0xA5)},
      {"header only", Bytes(good.begin(), good.begin() + 12)},
      {"data cut short", Bytes(good.begin(), good.end() - 1)},
      {"huge chunk size", with(40, {0xFF, 0xFF, 0xFF, 0xFF})},
      {"no data", Wav(1, 1, 8000, 16, {})},
      {"data before format", data_first},
      {"three channels", with(22, {3})},
      {"rate zero", with(24, {0, 0, 0, 0})},
      {"12-bit samples", with(34, {12})},
      {"compressed format", with(20, {2})},
      {"block size mismatch", with(32, {4})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(platform::DecodeSound(c.file).empty());
  }
}

TEST(WavDecode, EveryTruncationIsRejectedCleanly) {
  Bytes good = Wav16(2, 8000, {1, 2, 3, 4, 5, 6});
  // Without this check the loop would pass for a decoder that rejects everything.
  ASSERT_FALSE(platform::DecodeWav(good).empty());
  // Runs from 0 to 55 of the 56 bytes, so the cut falls inside every header field and every sample
  // once.
  for (size_t n = 0; n < good.size(); ++n) {
    EXPECT_TRUE(platform::DecodeWav(std::span(good).first(n)).empty()) << n << " bytes";
  }
}

TEST(OggDecode, DecodesATone) {
  DecodedSound sound = platform::DecodeSound(Ogg());
  EXPECT_EQ(sound.channels, 1);
  EXPECT_EQ(sound.rate, 22050);
  EXPECT_EQ(sound.frames(), 20000u);
  float peak = 0;
  for (float v : sound.samples) peak = std::max(peak, std::fabs(v));
  // Vorbis is lossy, so the peak is compared loosely with half scale, while the frame count above
  // must be exact.
  EXPECT_NEAR(peak, 0.5f, 0.1f);
}

TEST(OggDecode, RejectsDamagedFiles) {
  Bytes good = Ogg();
  ASSERT_FALSE(platform::DecodeOgg(good).empty());
  // Keeps the 64-byte patch below inside the file: with more than 200 bytes, at least 100 follow
  // the midpoint.
  ASSERT_GT(good.size(), 200u);
  Bytes garbage_header = good;
  for (size_t i = 40; i < 80 && i < garbage_header.size(); ++i) garbage_header[i] = 0x5A;
  Bytes garbage_middle = good;
  std::fill(garbage_middle.begin() + good.size() / 2, garbage_middle.begin() + good.size() / 2 + 64,
            0x5A);
  struct Case {
    const char* name;
    Bytes file;
  } cases[] = {
      {"zero bytes", {}},
      {"signature only", {'O', 'g', 'g', 'S'}},
      {"garbage in the headers", garbage_header},
      {"garbage in the audio", garbage_middle},
      {"cut in half", Bytes(good.begin(), good.begin() + good.size() / 2)},
      {"last byte missing", Bytes(good.begin(), good.end() - 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(platform::DecodeSound(c.file).empty());
  }
}

TEST(OggDecode, RejectsAFileCutAtAPageBoundary) {
  // Cut between pages, each page is intact; only the missing end-of-stream tells.
  Bytes good = Ogg();
  int cuts = 0;
  // Starting at 1 skips the first page, whose cut would leave zero bytes. Adding 4 to the index,
  // not subtracting it from the size, avoids unsigned wrap-around when the fixture is empty.
  for (size_t at = 1; at + 4 <= good.size(); ++at) {
    if (std::memcmp(&good[at], "OggS", 4) != 0) continue;
    ++cuts;
    EXPECT_TRUE(platform::DecodeOgg(std::span(good).first(at)).empty()) << at << " bytes";
  }
  // Guards against a loop that found no page starts and so tested nothing.
  EXPECT_GE(cuts, 3);
}

TEST_F(SoundFiles, MissingAndDamagedFilesLoadAsNoSound) {
  // The clock is passed in as a function; this test plays nothing, so it can stand still at 0.
  platform::headless::HeadlessAudio audio([] { return int64_t{0}; });
  EXPECT_EQ(audio.LoadSound((dir_ / "absent.wav").string()), 0);
  EXPECT_EQ(audio.LoadSound(Write("empty.wav", {})), 0);
  EXPECT_EQ(audio.LoadSound(Write("short.ogg", Bytes(200, 0x4F))), 0);
  // The signature decides, not the name.
  std::string ogg_named_wav = Write("jingle.wav", Ogg());
  int sound = audio.LoadSound(ogg_named_wav);
  EXPECT_NE(sound, 0);
  EXPECT_EQ(audio.SoundPath(sound), ogg_named_wav);
  // The three failed loads must not count, only the misnamed OGG.
  EXPECT_EQ(audio.sounds_loaded(), 1);
}

TEST_F(SoundFiles, HeadlessSoundLastsItsRealLengthInVirtualTime) {
  int64_t now = 1000;
  // Captures the variable by reference, so adding to it is what makes time pass for the audio
  // layer.
  platform::headless::HeadlessAudio audio([&] { return now; });
  // 4000 frames at 8 kHz: half a second.
  int sound = audio.LoadSound(Write("001.wav", Wav16(1, 8000, std::vector<int16_t>(4000, 99))));
  ASSERT_NE(sound, 0);
  int channel = audio.AllocChannel();
  audio.CueSound(sound, channel);
  now += 5000;  // cued, not resumed: it waits
  EXPECT_TRUE(audio.ChannelState(channel)->paused);
  audio.ResumeChannel(channel);
  // 499 ms is just short of the 500 ms length and the next step reaches 501, so the exact end is
  // left untested. At double rate the steps are 249 and 251 around 250.
  now += 499;
  EXPECT_TRUE(audio.ChannelPlaying(channel));
  EXPECT_TRUE(audio.ChannelState(channel)->sounding);
  now += 2;
  EXPECT_FALSE(audio.ChannelPlaying(channel));
  // At twice the rate it lasts half as long.
  audio.CueSound(sound, channel);
  audio.SetChannelRate(channel, 2);
  audio.ResumeChannel(channel);
  now += 249;
  EXPECT_TRUE(audio.ChannelPlaying(channel));
  now += 2;
  EXPECT_FALSE(audio.ChannelPlaying(channel));
  // The finished channel still reports the sound it was given last.
  EXPECT_EQ(audio.ChannelState(channel)->sound, sound);
}

}  // namespace
