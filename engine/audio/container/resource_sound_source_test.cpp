// A sound streamed from its archive reads the same as the sound in memory,
// and a cut-off resource is refused before anything past it is read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/container/resource_sound_source.h"
#include "audio/container/wave_container.h"
#include "res/res_test_support.h"
#include "sound_writer.h"

namespace vorlak::audio::container {
namespace {

class ResourceSoundSourceTest : public res::test_support::ResTest {};

TEST_F(ResourceSoundSourceTest, StreamedSoundReadsLikeTheSoundInMemory) {
  // 400 samples over 2 channels make the 200 frames checked below.
  std::vector<std::int16_t> samples(400, 1234);
  sndw::WaveParts parts = sndw::AdpcmSound(22050, 2, samples, 50);
  parts.cues = {{3, "hit"}};
  const std::vector<std::uint8_t> sound = *sndw::WriteWave(parts);
  const std::string whole(sound.begin(), sound.end());
  // Dropping the final byte leaves the header's size claiming one byte more than the resource
  // holds.
  const std::string cut = whole.substr(0, whole.size() - 1);
  // The archive holds the whole sound as id 1 and the cut copy as id 2.
  WriteArchive("SND.VLK", res::test_support::BuildArchive({{"tWAV", 1, "", whole}, {"tWAV", 2, "", cut}}));
  const ResArchive archive = Open("SND.VLK", 1);
  ASSERT_NE(archive, 0);

  ResourceSoundSource streamed(resFindById(res::test_support::kWav, 1, archive));
  ASSERT_EQ(streamed.Error(), 0);
  EXPECT_EQ(streamed.Size(), sound.size());
  WaveContainer fromArchive, fromMemory;
  ASSERT_EQ(ReadWaveContainer(streamed, fromArchive), 0);
  MemorySoundSource memory(sound);
  ASSERT_EQ(ReadWaveContainer(memory, fromMemory), 0);
  EXPECT_EQ(fromArchive.dataOffset, fromMemory.dataOffset);
  EXPECT_EQ(fromArchive.encodedLength, fromMemory.encodedLength);
  EXPECT_EQ(fromArchive.header.frames, 200u);
  ASSERT_EQ(fromArchive.cues.size(), 1u);
  EXPECT_EQ(fromArchive.cues[0].name, "hit");
  // The seek-table chunk is kept among the unparsed chunks byte for byte, matching the writer's
  // first chunk.
  const SoundChunk* records = fromArchive.chunks.Claim(MakeTag("ADPC"), true);
  ASSERT_NE(records, nullptr);
  EXPECT_EQ(records->payload, parts.chunks[0].payload);

  ResourceSoundSource truncated(resFindById(res::test_support::kWav, 2, archive));
  WaveContainer damaged;
  // The cut copy is refused by the container-end check, which compares against Size() before any
  // chunk is read.
  EXPECT_EQ(ReadWaveContainer(truncated, damaged), kSoundErrNotContainer);
  std::uint8_t byte = 0;
  // A read starting at Size() is answered with kResErrPastEnd.
  EXPECT_EQ(truncated.Read(&byte, 1, truncated.Size()), kResErrPastEnd);

  // Reference 0 fails when the source is measured, and every Read then returns that stored error
  // without consulting the resource manager.
  ResourceSoundSource missing(0);
  EXPECT_NE(missing.Error(), 0);
  EXPECT_EQ(missing.Read(&byte, 1, 0), missing.Error());
  EXPECT_EQ(resCloseArchive(archive, 0, 0), 0);
}

}  // namespace
}  // namespace vorlak::audio::container
