// MPEG system streams as the library hands them to decoders: the record a
// scan fills, the choice among decoders that take a stream, refusals, and
// the read procedure (its checks, and reads that wait for each other).
#include "mpeg/mpeg_streams.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "core/moviefile/movie_file_errors.h"
#include "datahandler/data_handler_layer.h"
#include "datahandler/data_handler_test_support.h"
#include "memory_exports.h"
#include "mpeg_system_writer.h"

namespace cincore::test_support {
namespace {

namespace mf = movielib::core::moviefile;

// Decoders registered in the test's own process: each takes streams or not
// and has a version; what was asked of them is recorded.
struct FakeDecoder {
  // Returned for kCinVersion and compared by OpenMPEGDecoder when it chooses the decoder that
  // stays.
  std::int32_t version = 0x10000;
  // When false, OpenStream returns -1, so the decoder refuses the stream.
  bool takes = true;
  // Instances passed at kCinOpen and at kCinClose; a decoder closed once for every open has equal
  // lists.
  std::vector<ComponentInstance> opened;
  std::vector<ComponentInstance> closed;
  std::string headRead;  // the first bytes read through the read procedure at OpenStream
  std::uint32_t widthSeen = 0;
};
// One slot for each of FakeEntry<0> to FakeEntry<2>, reset before every test.
FakeDecoder gDecoders[3];

// Each N yields a distinct entry function, so each registered component records into its own slot.
template <int N>
std::int32_t FakeEntry(std::uint16_t, std::int16_t selector, std::uintptr_t target, void* args) {
  FakeDecoder& fake = gDecoders[N];
  switch (selector) {
    case kCinOpen: fake.opened.push_back(static_cast<ComponentInstance>(target)); return 0;
    case kCinClose: fake.closed.push_back(static_cast<ComponentInstance>(target)); return 0;
    case kCinVersion: return fake.version;
    case kCinCanDo: return 1;
    // Records the scanned width and reads four bytes through the handed read procedure, keeping
    // them only when all four arrive, then takes or refuses the stream.
    case kMpegDecoderOpenStream: {
      const auto* open = static_cast<const CinMpegOpenStreamArgs*>(args);
      fake.widthSeen = open->scan->width;
      char head[4] = {};
      if (open->read(open->stream, head, 0, 4) == 4) fake.headRead.assign(head, 4);
      return fake.takes ? 0 : -1;
    }
    default: return 0;
  }
}

class MpegStreams : public DataHandlerWorld {
 protected:
  void SetUp() override {
    DataHandlerWorld::SetUp();
    // Resets versions, refusals and recorded calls so that nothing carries over from an earlier
    // test.
    for (FakeDecoder& fake : gDecoders) fake = FakeDecoder{};
  }
  void TearDown() override {
    // Closes every data handler record that FileOf opened.
    for (std::uint32_t record : records_) CloseDataHandlerRecord(record);
    DataHandlerWorld::TearDown();
  }

  template <int N>
  void Register() {
    // Registered under the decoder type and system subtype that OpenMPEGDecoder searches, with
    // FakeEntry<N> as the entry.
    ComponentDescriptor descriptor{CIN_MPEG_DECODER_TYPE, CIN_MPEG_SYSTEM_SUBTYPE, CIN_FOUR_CC('t', 'e', 's', 't'),
                                   0, 0, &FakeEntry<N>, {}};
    CinRegisterArgs args{&descriptor, 0, nullptr, nullptr};
    ASSERT_NE(Registry(kCMgrRegisterComponent, &args), 0);
  }

  // The bytes as a file opened through the file data handler.
  std::uint32_t FileOf(const moview::Bytes& bytes) {
    // The counter gives each file a fresh name, so no call overwrites an earlier file. The host
    // path c/app/ is opened as C:\app\.
    static int count = 0;
    const std::string name = "stream" + std::to_string(++count) + ".mpg";
    WriteHost("c/app/" + name, std::string(bytes.begin(), bytes.end()));
    BlockHandle record = 0;
    EXPECT_EQ(OpenDataHandlerForFile(("C:\\app\\" + name).c_str(), &record), 0);
    records_.push_back(record);
    return record;
  }

  std::vector<std::uint32_t> records_;
};

TEST_F(MpegStreams, TheScanFillsTheRecordAndTheHighestVersionThatTakesItStays) {
  gDecoders[0].version = 0x10000;
  gDecoders[1].version = 0x20000;
  gDecoders[2].takes = false;
  gDecoders[2].version = 0x30000;
  Register<0>();
  Register<1>();
  Register<2>();
  moview::MpegStream source;
  source.width = 352;
  source.height = 240;
  source.durationMs = 2000;
  const moview::Bytes bytes = moview::WriteMpegSystemStream(source);
  // Placing the stream at byte 100 checks that firstByte carries the scan offset and that reads
  // are relative to it.
  moview::Bytes file(100, 0x11);  // the stream lies after other data
  file.insert(file.end(), bytes.begin(), bytes.end());
  const std::uint32_t dataHandler = FileOf(file);

  CinMpegStreamRecord stream{};
  ASSERT_EQ(ScanMPEGStream(dataHandler, 100, static_cast<std::int64_t>(bytes.size()), &stream), 0);
  EXPECT_EQ(stream.tag, CIN_MPEG_STREAM_TAG);
  EXPECT_EQ(stream.dataHandler, dataHandler);
  EXPECT_EQ(stream.firstByte, 100u);
  EXPECT_EQ(stream.size, bytes.size());
  EXPECT_EQ(stream.width, 352);
  EXPECT_EQ(stream.height, 240);
  // 2000 ms at the time scale of 600 gives 1200.
  EXPECT_EQ(stream.duration, 1200);
  EXPECT_EQ(stream.timeScale, 600);
  EXPECT_EQ(stream.pictures, 50u);
  EXPECT_EQ(stream.muxRate, source.muxRate * 50);
  EXPECT_TRUE(stream.videoFound && stream.audioFound);
  EXPECT_EQ(stream.scanState, nullptr);
  // Every decoder saw the scan and read the stream's own first bytes.
  for (const FakeDecoder& fake : gDecoders) {
    EXPECT_EQ(fake.widthSeen, 352u);
    // These are the written stream's first bytes, not the 0x11 filler before it, because reads are
    // offset by firstByte.
    EXPECT_EQ(fake.headRead, std::string("\0\0\1\xBA", 4));
  }
  // Version 0x20000 stays; the older one and the one that refused are closed.
  ASSERT_EQ(gDecoders[1].opened.size(), 1u);
  // Decoder 2 has the highest version but refuses, so decoder 1 at 0x20000 stays.
  EXPECT_EQ(stream.decoder, gDecoders[1].opened[0]);
  EXPECT_TRUE(gDecoders[1].closed.empty());
  EXPECT_EQ(gDecoders[0].closed, gDecoders[0].opened);
  EXPECT_EQ(gDecoders[2].closed, gDecoders[2].opened);

  FreeMPEGStreamRecord(&stream);
  // Freeing the record closes the one decoder left open and zeroes the record's decoder.
  EXPECT_EQ(gDecoders[1].closed, gDecoders[1].opened);
  EXPECT_EQ(stream.decoder, 0u);
}

TEST_F(MpegStreams, OfEqualVersionsTheLaterStays) {
  // Both keep the default version 0x10000, so decoder 1, found later, replaces decoder 0.
  Register<0>();
  Register<1>();
  CinMpegStreamRecord stream{};
  const moview::Bytes bytes = moview::WriteMpegSystemStream({});
  ASSERT_EQ(ScanMPEGStream(FileOf(bytes), 0, static_cast<std::int64_t>(bytes.size()), &stream), 0);
  ASSERT_EQ(gDecoders[1].opened.size(), 1u);
  EXPECT_EQ(stream.decoder, gDecoders[1].opened[0]);
  EXPECT_EQ(gDecoders[0].closed, gDecoders[0].opened);
  FreeMPEGStreamRecord(&stream);
}

TEST_F(MpegStreams, StreamsNoDecoderTakesOrThatAreNoneAreRefused) {
  gDecoders[0].takes = false;
  Register<0>();
  const moview::Bytes good = moview::WriteMpegSystemStream({});
  const std::uint32_t file = FileOf(good);
  CinMpegStreamRecord stream{};
  // The only decoder refused, so the call reports kBadStream and leaves no decoder open.
  EXPECT_EQ(ScanMPEGStream(file, 0, static_cast<std::int64_t>(good.size()), &stream), mf::kBadStream);
  EXPECT_EQ(stream.decoder, 0u);
  EXPECT_EQ(gDecoders[0].closed, gDecoders[0].opened);

  struct Case {
    const char* what;
    std::int64_t offset, size;
    std::int16_t error;
  };
  // The first three fail the range checks before any scan, with 0x80000000 being INT32_MAX plus
  // one. The fourth passes them but starts one byte into the stream, which the scan rejects.
  const Case cases[] = {
      {"negative offset", -1, 100, mf::kBadStreamBounds},
      {"empty", 0, 0, mf::kBadStreamBounds},
      {"wider than its 32-bit fields", 0, 0x80000000LL, mf::kBadStreamBounds},
      {"not at a pack", 1, static_cast<std::int64_t>(good.size()) - 1, mf::kBadStream},
  };
  for (const Case& c : cases) {
    CinMpegStreamRecord none{};
    EXPECT_EQ(ScanMPEGStream(file, c.offset, c.size, &none), c.error) << c.what;
  }
}

TEST_F(MpegStreams, TheReadProcedureReadsOnlyTheStreamOfAWholeRecord) {
  moview::Bytes file(50, 0x22);
  const moview::Bytes bytes = moview::WriteMpegSystemStream({});
  file.insert(file.end(), bytes.begin(), bytes.end());
  CinMpegStreamRecord stream{};
  stream.tag = CIN_MPEG_STREAM_TAG;
  stream.dataHandler = FileOf(file);
  stream.firstByte = 50;
  stream.size = static_cast<std::uint32_t>(bytes.size());
  std::uint8_t buffer[16] = {};
  ASSERT_EQ(MPEGStreamRead(&stream, buffer, 0, 4), 4);
  EXPECT_EQ(std::memcmp(buffer, bytes.data(), 4), 0);
  const auto size = static_cast<std::int32_t>(bytes.size());
  // Offset size-4 with count 4 ends exactly at the stream's end. Count 5 exceeds size minus offset
  // by one, so that read is refused.
  EXPECT_EQ(MPEGStreamRead(&stream, buffer, size - 4, 4), 4);
  EXPECT_EQ(MPEGStreamRead(&stream, buffer, size - 4, 5), -1);  // past the stream's end
  EXPECT_EQ(MPEGStreamRead(&stream, buffer, -1, 4), -1);
  EXPECT_EQ(MPEGStreamRead(&stream, buffer, 0, -4), -1);
  EXPECT_EQ(MPEGStreamRead(nullptr, buffer, 0, 4), -1);
  CinMpegStreamRecord untagged = stream;
  untagged.tag = 0;
  EXPECT_EQ(MPEGStreamRead(&untagged, buffer, 0, 4), -1);
  CinMpegStreamRecord noFile = stream;
  noFile.dataHandler = 0;
  // The range checks pass here, so the -1 comes from the data handler read failing for record 0.
  EXPECT_EQ(MPEGStreamRead(&noFile, buffer, 0, 4), -1);
}

// Two readers at once: the second waits for the first instead of being
// turned away, and the reads never overlap.
std::atomic<int> gInside{0};
// The most SlowReader calls seen running at once; 1 means the reads never overlapped.
std::atomic<int> gMostInside{0};
std::latch* gFirstEntered = nullptr;
std::latch* gReleaseFirst = nullptr;

// Fills the buffer with the offset value so each caller can tell that its read ran. The read at
// offset 0 signals that it has entered, then blocks until released while holding ReadStreamBytes'
// lock.
bool SlowReader(std::uint32_t, void* buffer, std::uint32_t offset, std::uint32_t count) {
  const int inside = ++gInside;
  gMostInside = std::max(gMostInside.load(), inside);
  if (offset == 0) {
    gFirstEntered->count_down();
    gReleaseFirst->wait();
  }
  std::memset(buffer, static_cast<int>(offset), count);
  --gInside;
  return true;
}

TEST(MpegStreamRead, AReadWhileAnotherRunsWaitsForIt) {
  std::latch entered(1);
  std::latch release(1);
  gFirstEntered = &entered;
  gReleaseFirst = &release;
  CinMpegStreamRecord stream{};
  stream.tag = CIN_MPEG_STREAM_TAG;
  // No data handler is set because SlowReader ignores it; size 100 lets both ranges pass the
  // checks.
  stream.size = 100;
  std::uint8_t first[4] = {};
  std::uint8_t second[4] = {};
  std::int32_t firstResult = 0;
  std::int32_t secondResult = 0;
  std::thread one([&] { firstResult = ReadStreamBytes(&stream, first, 0, 4, &SlowReader); });
  // Waits until the first read holds the lock before the second read starts.
  entered.wait();
  std::atomic<bool> secondDone{false};
  std::thread two([&] {
    secondResult = ReadStreamBytes(&stream, second, 7, 4, &SlowReader);
    secondDone = true;
  });
  // The second cannot finish while the first holds the stream.
  EXPECT_FALSE(secondDone.load());
  // Releasing the first read lets it return, and then the waiting second read runs.
  release.count_down();
  one.join();
  two.join();
  EXPECT_EQ(firstResult, 4);
  EXPECT_EQ(secondResult, 4);
  // The second read ran at offset 7, so its buffer holds 7.
  EXPECT_EQ(second[0], 7);
  EXPECT_EQ(gMostInside.load(), 1);
}

}  // namespace
}  // namespace cincore::test_support
