// The stage interfaces: connect, pull and push, the processor's two paths and the block
// decoder's slicing.
#include "audio/pipeline.h"

#include <gtest/gtest.h>

#include "audio/block_decoder_pcm.h"
#include "tests/audio/audio_test_util.h"

namespace pipeline_test {

using audio::MP3Data;
using audio::PCMData;
using audio_test::bytes_of;
using audio_test::pcm;
using audio_test::ScriptedSource;

// Stores every block pushed into it, in order, so the push-path tests can check what arrived; its
// pull comes from the consumer base and reaches whatever provider is connected.
struct Sink : audio::Consumer<PCMData> {
  std::vector<PCMData> received;
  void on_data(const PCMData& block) override { received.push_back(block); }
};

// Doubles every 16-bit sample.
struct Doubler : audio::Processor<PCMData, PCMData> {
  // Copies the input, then doubles each 16-bit sample in place; size / 2 counts the samples. For
  // example, 3 becomes 6 and 0xFFFF (-1) becomes 0xFFFE (-2).
  void process(PCMData& out, const PCMData& in) override {
    out = in;
    // An empty block is passed on as copied, so no buffer is written.
    if (in.data.empty()) return;
    std::int16_t* s = reinterpret_cast<std::int16_t*>(out.data.writable());
    for (int i = 0; i < out.data.size() / 2; ++i) s[i] = static_cast<std::int16_t>(s[i] * 2);
  }
};

// The output starts with four bytes and two channels, so the test shows that an unconnected pull
// resets it rather than leaving it alone.
TEST(Pipeline, UnconnectedPullIsEmptyAndPushDoesNothing) {
  Sink sink;
  PCMData out = pcm("xxxx", 2, 16, 8000);
  sink.pull(out, 100);
  EXPECT_TRUE(out.data.empty());
  EXPECT_EQ(out.channels, 0);
  ScriptedSource source;
  source.push(pcm("ab", 1, 16, 8000));  // no consumer: nothing happens
}

// A link is kept on both ends. Connecting either end elsewhere clears the stale pointer on the
// other end, and a null consumer just detaches.
TEST(Pipeline, ConnectLinksBothWaysAndReplacesOldLinks) {
  ScriptedSource a, b;
  Sink sink;
  audio::connect<PCMData>(&a, &sink);
  EXPECT_EQ(sink.provider, &a);
  EXPECT_EQ(a.consumer, &sink);
  audio::connect<PCMData>(&b, &sink);  // the sink's old provider loses its link
  EXPECT_EQ(sink.provider, &b);
  EXPECT_EQ(a.consumer, nullptr);
  Sink other;
  audio::connect<PCMData>(&b, &other);  // moving b leaves sink unconnected
  EXPECT_EQ(sink.provider, nullptr);
  EXPECT_EQ(other.provider, &b);
  audio::connect<PCMData>(&b, nullptr);  // only detaches
  EXPECT_EQ(other.provider, nullptr);
  EXPECT_EQ(b.consumer, nullptr);
}

// One Doubler in the middle of a chain serves both directions. On the pull path, sink.pull asks
// the doubler, which asks the source. On the push path, on_data doubles the block and hands it to
// the sink.
TEST(Pipeline, ProcessorWorksOnBothPaths) {
  ScriptedSource source;
  Doubler doubler;
  Sink sink;
  audio::connect<PCMData>(&source, &doubler);
  audio::connect<PCMData>(&doubler, &sink);
  std::string two;
  test::put_u16(two, 3);
  test::put_u16(two, 0xFFFF);  // -1
  source.add(pcm(two, 2, 16, 8000));
  PCMData out;
  sink.pull(out, 10);
  std::string expected;
  test::put_u16(expected, 6);
  test::put_u16(expected, 0xFFFE);
  EXPECT_EQ(bytes_of(out), expected);

  doubler.on_data(pcm(two, 2, 16, 8000));  // push path
  ASSERT_EQ(sink.received.size(), 1u);
  EXPECT_EQ(bytes_of(sink.received[0]), expected);
}

// Each compressed block decodes to `frames` stereo frames counting up; a block whose
// first byte is 0 decodes to nothing.
struct TestDecoder : audio::BlockDecoderPCM<MP3Data> {
  // Sets how many stereo frames each decode yields. decodes counts calls and also seeds the sample
  // values, starting them at decodes * 100.
  int frames = 1152;
  int decodes = 0;
  void decode(PCMData& out, const MP3Data& in) override {
    ++decodes;
    out = PCMData();
    // A leading 0 byte gives an empty block, the case that BlocksThatDecodeToNothingAreSkipped
    // relies on.
    if (in.data.data()[0] == 0) return;
    out = pcm(audio_test::counting_samples(static_cast<std::size_t>(frames) * 2, decodes * 100), 2, 16, 44100);
  }
  // Takes one compressed block per decode, whatever the size of the request.
  int input_count(int) override { return 1; }
};

struct BlockSource : audio::Provider<MP3Data> {
  std::deque<std::string> blocks;
  // Hands out one queued block per call and ignores count; once the queue is drained it returns an
  // empty block.
  MP3Data& get(MP3Data& out, int count) override {
    out = MP3Data();
    if (blocks.empty()) return out;
    out.data = audio::SharedBuffer(blocks.front().data(), static_cast<std::int32_t>(blocks.front().size()));
    blocks.pop_front();
    return out;
  }
};

// A 16384-frame request gets only one decoded block of 1152 frames. The next request of 1000
// decodes the second block and gets 1000 frames. The one after gets the remaining 1152 - 1000 =
// 152 frames without decoding again.
TEST(BlockDecoderPCM, AnswersNeverSpanTwoDecodedBlocks) {
  BlockSource source;
  source.blocks = {"\x01", "\x01"};
  TestDecoder decoder;
  audio::connect<MP3Data>(&source, &decoder);
  PCMData out;
  decoder.get(out, 16384);
  EXPECT_EQ(out.frames(), 1152);
  EXPECT_EQ(out.channels, 2);
  EXPECT_EQ(out.sample_rate, 44100);
  EXPECT_EQ(decoder.decodes, 1);
  decoder.get(out, 1000);  // the next block, in a slice of the request's size
  EXPECT_EQ(out.frames(), 1000);
  EXPECT_EQ(decoder.decodes, 2);
  decoder.get(out, 1000);  // the rest of that block, no new decode
  EXPECT_EQ(out.frames(), 152);
  EXPECT_EQ(decoder.decodes, 2);
  decoder.get(out, 1000);  // the end
  EXPECT_TRUE(out.data.empty());
  EXPECT_EQ(out.channels, 0);
}

// A 10-frame block is split 4 + 6. With decodes at 1, the samples count up from 100, and the two
// slices joined give the 20 samples (10 stereo frames) of that single decode.
TEST(BlockDecoderPCM, SlicesShareTheDecodedBlockAndKeepItsOrder) {
  BlockSource source;
  source.blocks = {"\x01"};
  TestDecoder decoder;
  decoder.frames = 10;
  audio::connect<MP3Data>(&source, &decoder);
  PCMData a, b;
  decoder.get(a, 4);
  decoder.get(b, 100);
  EXPECT_TRUE(a.data.shares_with(b.data));
  EXPECT_EQ(bytes_of(a) + bytes_of(b), audio_test::counting_samples(20, 100));
}

// A single get keeps decoding past the two empty results, so three decodes happen before it
// returns 1152 frames.
TEST(BlockDecoderPCM, BlocksThatDecodeToNothingAreSkipped) {
  BlockSource source;
  source.blocks = {std::string(1, '\0'), std::string(1, '\0'), "\x01"};
  TestDecoder decoder;
  audio::connect<MP3Data>(&source, &decoder);
  PCMData out;
  decoder.get(out, 16384);
  EXPECT_EQ(out.frames(), 1152);
  EXPECT_EQ(decoder.decodes, 3);
}

TEST(BlockDecoderPCM, PushPathDecodesAndPushesOn) {
  TestDecoder decoder;
  decoder.frames = 3;
  Sink sink;
  audio::connect<PCMData>(&decoder, &sink);
  MP3Data block;
  block.data = audio::SharedBuffer("\x01", 1);
  decoder.on_data(block);
  ASSERT_EQ(sink.received.size(), 1u);
  EXPECT_EQ(sink.received[0].frames(), 3);
}

// Zero channels or zero bits give 0 frames. 12 bits round up to 2 bytes, so 6 mono bytes make 3
// frames. 8-bit stereo takes 2 bytes per frame, so of 7 bytes the last one is dropped.
TEST(PCMData, FramesOfOddFormatsNeverDivideByZero) {
  EXPECT_EQ(pcm("abcd", 0, 16, 8000).frames(), 0);
  EXPECT_EQ(pcm("abcd", 2, 0, 8000).frames(), 0);
  EXPECT_EQ(pcm("abcdef", 1, 12, 8000).frames(), 3);   // 12 bits take 2 bytes
  EXPECT_EQ(pcm("abcdefg", 2, 8, 8000).frames(), 3);   // a partial frame does not count
}

}  // namespace
