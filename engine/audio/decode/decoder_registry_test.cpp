// The decoder registry: the newest factory for an encoding wins, nodes are
// checked before they are unlinked, and results reach the error sink.
#include <gtest/gtest.h>

#include <vector>

#include "audio/decode/adpcm_decoder.h"
#include "audio/decode/pcm_decoder.h"
#include "audio/decode/wave_decoder.h"
#include "common/tag.h"

namespace {

// Every result the registry hands to its sink during a test, in order.
std::vector<AudioErr>& Recorded() {
  static std::vector<AudioErr> errors;
  return errors;
}
void RecordError(AudioErr error) { Recorded().push_back(error); }

// Differs in address from pcmXDec::Create, so a lookup shows which registration won.
waveXDec* OtherPcm(waveXDecOwner* owner) { return pcmXDec::Create(owner); }

class DecoderRegistry : public ::testing::Test {
 protected:
  // The registry and its sink are process-wide; each test starts with an empty record, and
  // TearDown detaches the sink.
  void SetUp() override {
    Recorded().clear();
    audioSetDecoderErrorSink(&RecordError);
  }
  void TearDown() override { audioSetDecoderErrorSink(nullptr); }
};

TEST_F(DecoderRegistry, NewestRegistrationForAnEncodingWins) {
  ASSERT_EQ(audioRegisterBuiltinDecoders(), 0);
  EXPECT_EQ(audioFindDecoder(0), &pcmXDec::Create);
  EXPECT_EQ(audioFindDecoder(1), &adpcmXDec::Create);
  EXPECT_EQ(audioFindDecoder(2), nullptr);

  // Registering encoding 0 again puts OtherPcm ahead of the built-in, and unlinking it uncovers
  // the built-in again.
  XDec* node = audioRegisterDecoder(0, &OtherPcm);
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->tag, vorlak::MakeTag("XDec"));
  EXPECT_EQ(node->encoding, 0u);
  EXPECT_EQ(audioFindDecoder(0), &OtherPcm);
  EXPECT_EQ(audioUnregisterDecoder(node), 0);
  EXPECT_EQ(audioFindDecoder(0), &pcmXDec::Create);

  // Leaves the registry empty for later tests; this call records nothing.
  audioUnregisterAllDecoders();
  EXPECT_EQ(audioFindDecoder(0), nullptr);
  EXPECT_EQ(audioFindDecoder(1), nullptr);
}

TEST_F(DecoderRegistry, UnknownNodesAreRefused) {
  XDec* first = audioRegisterDecoder(900, &OtherPcm);
  XDec* second = audioRegisterDecoder(901, &OtherPcm);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  // Never registered, so Linked refuses it without reading its fields.
  XDec foreign;
  EXPECT_EQ(audioUnregisterDecoder(nullptr), kSoundErrBadHandle);
  EXPECT_EQ(audioUnregisterDecoder(&foreign), kSoundErrBadHandle);
  // Unlinking the head keeps the rest of the list.
  EXPECT_EQ(audioUnregisterDecoder(second), 0);
  EXPECT_EQ(audioFindDecoder(900), &OtherPcm);
  EXPECT_EQ(audioUnregisterDecoder(first), 0);
  EXPECT_EQ(audioFindDecoder(900), nullptr);
  // Two registrations, then the two refusals, then the two unlinks.
  EXPECT_EQ(Recorded(), (std::vector<AudioErr>{0, 0, kSoundErrBadHandle, kSoundErrBadHandle, 0, 0}));
}

}  // namespace
