// Movie records, track and media numbers, and the checks every movie
// routine makes on them.
#include <gtest/gtest.h>

#include <vector>

#include "client_records.h"
#include "movie/live_movies.h"
#include "movie/movie_test_support.h"
#include "open_objects.h"
#include "library_state.h"

namespace cincore::test_support {
namespace {

// Each test starts on a client that has entered the movie library; SetUp stops the test if
// entering fails.
class MovieRecords : public CoreWorld {
 protected:
  void SetUp() override {
    CoreWorld::SetUp();
    ASSERT_EQ(Call(kCoreEnterMovieLibrary), 0);
  }
  // Reads the last error and clears it, so each check sees only the error left by the call just
  // before it.
  static std::int32_t LastError() { return Call(kCoreGetAndClearError); }
};

// A 160 by 120 rectangle shared by all the visual media the builders add.
constexpr RECT kFrame{0, 0, 160, 120};

TEST_F(MovieRecords, NumbersOfNoLiveMovieAreRefusedWithoutAnErrorAndDisposedOnesStayRefused) {
  const CinMovie movie = MovieBuilder().Video(kFrame).Publish();
  ASSERT_NE(movie, 0u);
  // This movie's number has its two low bits clear; 1 and movie + 1 below break that form.
  EXPECT_EQ(movie & 3u, 0u);
  EXPECT_EQ(CallWith(kCoreGetMovieDuration, CinMovieArgs{movie}), 6000);

  // The candidates are zero, malformed numbers, one that differs from the live number only in bit
  // 16, and a high value; each must be refused.
  for (CinMovie foreign : {0u, 1u, movie + 1, movie ^ 0x10000u, 0xFFFFFFFCu}) {
    // The refusal is silent: duration answers 0 and no error is set, while creation time answers
    // -1.
    EXPECT_EQ(CallWith(kCoreGetMovieDuration, CinMovieArgs{foreign}), 0) << foreign;
    EXPECT_EQ(LastError(), 0) << foreign;
    EXPECT_EQ(CallWith(kCoreGetMovieCreationTime, CinMovieArgs{foreign}), -1) << foreign;
  }

  CallWith(kCoreDisposeMovie, CinMovieArgs{movie});
  EXPECT_EQ(TheLiveMovies().Find(movie), nullptr);
  // A new movie may take the slot: the old number still names nothing.
  const CinMovie next = MovieBuilder().Video(kFrame).Publish();
  // The disposed number is not handed out again, even if the new movie reuses its slot.
  EXPECT_NE(next, movie);
  EXPECT_EQ(CallWith(kCoreGetMovieDuration, CinMovieArgs{movie}), 0);
  EXPECT_EQ(CallWith(kCoreGetMovieDuration, CinMovieArgs{next}), 6000);
}

TEST_F(MovieRecords, AnotherThreadIsRefusedEveryMovieCallAndChangesNothing) {
  MovieBuilder builder;
  const CinMovie movie = builder.Video(kFrame).Sound().Publish();
  const CinTrack track = CallWith(kCoreGetMovieTrackByIndex, CinTrackIndexArgs{movie, 1});
  ASSERT_NE(track, 0u);

  // A second thread registers as a client, then tries reading, changing and disposing the first
  // thread's movie.
  ClientThread other;
  other.Run([&] {
    EXPECT_EQ(Call(kCoreRegisterClient), 0);
    EXPECT_EQ(CallWith(kCoreGetMovieDuration, CinMovieArgs{movie}), 0);
    // A movie owned by another thread reports kCoreErrBadMovie, unlike the silent refusal of
    // numbers that name no movie.
    EXPECT_EQ(Call(kCoreGetAndClearError), kCoreErrBadMovie);
    CallWith(kCoreSetMovieActive, CinMovieActiveArgs{movie, 1});
    EXPECT_EQ(Call(kCoreGetAndClearError), kCoreErrBadMovie);
    CinRect rect{0, 0, 10, 10};
    CallWith(kCoreSetMovieRect, CinMovieRectArgs{movie, &rect});
    // Disposal is refused as well: DisposeLiveMovie returns early when the owner thread differs.
    CallWith(kCoreDisposeMovie, CinMovieArgs{movie});
    EXPECT_EQ(Call(kCoreGetAndClearError), kCoreErrBadMovie);
    // The owner's track number means nothing on this thread.
    EXPECT_EQ(CallWith(kCoreIsTrackEnabled, CinTrackArgs{track}), 0);
    EXPECT_EQ(Call(kCoreGetAndClearError), kCoreErrBadTrack);
    Call(kCoreUnregisterClient);
    return 0;
  });
  // Back on the owner, none of the other thread's calls took effect: the movie is still inactive,
  // the box still empty, and the duration and track unchanged.
  EXPECT_EQ(CallWith(kCoreIsMovieActive, CinMovieArgs{movie}), 0);
  CinRect box{};
  CallWith(kCoreGetMovieRect, CinMovieRectArgs{movie, &box});
  EXPECT_EQ(box.right, 0);
  EXPECT_EQ(CallWith(kCoreGetMovieDuration, CinMovieArgs{movie}), 6000);
  EXPECT_EQ(CallWith(kCoreIsTrackEnabled, CinTrackArgs{track}), 1);
}

TEST_F(MovieRecords, ATrackKeepsOneNumberAndItsMediaNumberLeadsBack) {
  const CinMovie movie = MovieBuilder().Video(kFrame).Sound().Sprite(kFrame).Publish();
  EXPECT_EQ(CallWith(kCoreCountMovieTracks, CinMovieArgs{movie}), 3);

  const CinTrack video = CallWith(kCoreGetMovieTrackByIndex, CinTrackIndexArgs{movie, 1});
  const CinTrack sound = CallWith(kCoreGetMovieTrackByIndex, CinTrackIndexArgs{movie, 2});
  const CinTrack sprite = CallWith(kCoreGetMovieTrackByIndex, CinTrackIndexArgs{movie, 3});
  // Track indexes run from 1 to the count. Index 4 is past the three tracks and reports
  // kCoreErrTrackIndex; index 0 also answers 0.
  EXPECT_EQ(CallWith(kCoreGetMovieTrackByIndex, CinTrackIndexArgs{movie, 4}), 0);
  EXPECT_EQ(LastError(), kCoreErrTrackIndex);
  EXPECT_EQ(CallWith(kCoreGetMovieTrackByIndex, CinTrackIndexArgs{movie, 0}), 0);

  EXPECT_EQ(CallWith(kCoreFindMovieTrackOfType, CinFindTrackArgs{movie, 1, CIN_MEDIA_VIDEO, CIN_TRACK_BY_TYPE}),
            static_cast<std::int32_t>(video));
  EXPECT_EQ(CallWith(kCoreFindMovieTrackOfType, CinFindTrackArgs{movie, 1, CIN_MEDIA_SOUND, CIN_TRACK_BY_TYPE}),
            static_cast<std::int32_t>(sound));
  EXPECT_EQ(CallWith(kCoreFindMovieTrackOfType, CinFindTrackArgs{movie, 1, CIN_MEDIA_SPRITE, CIN_TRACK_BY_TYPE}),
            static_cast<std::int32_t>(sprite));

  for (CinTrack track : {video, sound, sprite}) {
    const auto media = static_cast<CinMedia>(CallWith(kCoreGetTrackMedia, CinTrackArgs{track}));
    // A media number is its track number with the low 16 bits inverted; for example, a track
    // 0x10003 would have media 0x1FFFC.
    EXPECT_EQ(media, track ^ 0xFFFFu);
    EXPECT_EQ(static_cast<CinTrack>(CallWith(kCoreGetMediaTrack, CinMediaArgs{media})), track);
    EXPECT_EQ(static_cast<CinMovie>(CallWith(kCoreGetTrackMovie, CinTrackArgs{track})), movie);
  }
  FourCharCode type = 0, maker = 0;
  // The buffer is filled with 9s, so the check below shows that the call wrote 0 into the first
  // byte.
  std::uint8_t name[4] = {9, 9, 9, 9};
  CallWith(kCoreGetMediaHandlerInfo, CinMediaInfoArgs{sprite ^ 0xFFFFu, &type, name, &maker});
  EXPECT_EQ(type, CIN_MEDIA_SPRITE);
  EXPECT_EQ(name[0], 0);
  EXPECT_EQ(maker, CIN_FOUR_CC('p', 'm', 'r', 'n'));

  // A made-up block of the caller's table is no track, nor is a media
  // number taken for a track.
  const auto block = static_cast<CinTrack>(CallWith(kCoreNewBlockHandle, CinNewBlockArgs{12}));
  // A block from the caller's own table is reported as a bad movie, not as a bad track.
  EXPECT_EQ(CallWith(kCoreGetTrackMovie, CinTrackArgs{block}), 0);
  EXPECT_EQ(LastError(), kCoreErrBadMovie);
  // The two kinds of number are not interchangeable. A media number passed as a track reports
  // kCoreErrBadTrack, and a track passed as a media number reports kCoreErrBadMedia.
  EXPECT_EQ(CallWith(kCoreGetTrackMedia, CinTrackArgs{video ^ 0xFFFFu}), 0);
  EXPECT_EQ(LastError(), kCoreErrBadTrack);
  EXPECT_EQ(CallWith(kCoreGetMediaTrack, CinMediaArgs{video}), 0);
  EXPECT_EQ(LastError(), kCoreErrBadMedia);

  // Disposing the movie ends its tracks.
  CallWith(kCoreDisposeMovie, CinMovieArgs{movie});
  EXPECT_EQ(CallWith(kCoreGetTrackMovie, CinTrackArgs{video}), 0);
  // The track's block is freed along with the movie, so its size reads 0.
  EXPECT_EQ(CallWith(kCoreGetBlockHandleSize, CinBlockArgs{video}), 0);
}

// A track's number is a block of its owner's table: once the block is gone,
// by hand or with the movie, the number is refused, and the generation its
// entry moves on to keeps it from naming whatever takes the entry next.
TEST_F(MovieRecords, ATrackNumberEndsWithItsBlockAndNeverNamesTheEntrysNextBlock) {
  // The same checks run for both ways a track's block can end.
  struct Ending {
    const char* how;
    bool byHand;  // the block disposed through the block calls; else the movie disposed
  } endings[] = {{"block disposed by hand", true}, {"movie disposed", false}};
  for (const Ending& ending : endings) {
    SCOPED_TRACE(ending.how);
    const CinMovie movie = MovieBuilder().Video(kFrame).Sound().Publish();
    const auto video = static_cast<CinTrack>(CallWith(kCoreGetMovieTrackByIndex, CinTrackIndexArgs{movie, 1}));
    const auto sound = static_cast<CinTrack>(CallWith(kCoreGetMovieTrackByIndex, CinTrackIndexArgs{movie, 2}));
    ASSERT_NE(video, 0u);
    ASSERT_EQ(CallWith(kCoreIsTrackEnabled, CinTrackArgs{video}), 1);

    if (ending.byHand) {
      CallWith(kCoreDisposeBlockHandle, CinBlockArgs{video});
      ASSERT_EQ(Call(kCoreGetBlockHandleError), 0);
    } else {
      CallWith(kCoreDisposeMovie, CinMovieArgs{movie});
    }
    // After either ending, both the track number and its media number are refused, each with its
    // own error.
    EXPECT_EQ(CallWith(kCoreIsTrackEnabled, CinTrackArgs{video}), 0);
    EXPECT_EQ(LastError(), kCoreErrBadTrack);
    EXPECT_EQ(CallWith(kCoreGetTrackMedia, CinTrackArgs{video}), 0);
    EXPECT_EQ(LastError(), kCoreErrBadTrack);
    EXPECT_EQ(CallWith(kCoreGetMediaTrack, CinMediaArgs{video ^ 0xFFFFu}), 0);
    EXPECT_EQ(LastError(), kCoreErrBadMedia);

    // New blocks until one takes the track's entry: another number, which
    // names no track, while the old number stays refused.
    std::vector<BlockHandle> made;
    BlockHandle sameEntry = 0;
    // Makes at most 64 new 12-byte blocks, stopping at the first whose low 16 bits (the table
    // entry) match the old track's.
    for (int i = 0; i < 64 && sameEntry == 0; ++i) {
      const auto block = static_cast<BlockHandle>(CallWith(kCoreNewBlockHandle, CinNewBlockArgs{12}));
      ASSERT_NE(block, 0u);
      made.push_back(block);
      if ((block & 0xFFFFu) == (video & 0xFFFFu)) sameEntry = block;
    }
    ASSERT_NE(sameEntry, 0u);
    // The entry is the same but the number is not, so the stale track number does not match the
    // block now held in that entry.
    EXPECT_NE(sameEntry, video);
    EXPECT_EQ(CallWith(kCoreGetTrackMovie, CinTrackArgs{sameEntry}), 0);
    EXPECT_EQ(CallWith(kCoreIsTrackEnabled, CinTrackArgs{video}), 0);
    EXPECT_EQ(LastError(), kCoreErrBadTrack);

    if (ending.byHand) {
      // The movie gives its video track a new number and keeps the others.
      const auto again = static_cast<CinTrack>(CallWith(kCoreGetMovieTrackByIndex, CinTrackIndexArgs{movie, 1}));
      // Asking for track 1 again makes a fresh block for the video track; the sound track keeps
      // its earlier number.
      EXPECT_NE(again, 0u);
      EXPECT_NE(again, video);
      EXPECT_EQ(static_cast<CinMovie>(CallWith(kCoreGetTrackMovie, CinTrackArgs{again})), movie);
      EXPECT_EQ(CallWith(kCoreGetMovieTrackByIndex, CinTrackIndexArgs{movie, 2}), static_cast<std::int32_t>(sound));
      // Disposing the movie leaves the caller's own blocks, and its block
      // error, alone.
      CallWith(kCoreDisposeMovie, CinMovieArgs{movie});
      // Disposing the movie did not set the block error that the caller reads.
      EXPECT_EQ(Call(kCoreGetBlockHandleError), 0);
      EXPECT_EQ(CallWith(kCoreGetTrackMovie, CinTrackArgs{again}), 0);
    }
    // The caller's block in the reused entry survives either ending, still 12 bytes.
    EXPECT_EQ(CallWith(kCoreGetBlockHandleSize, CinBlockArgs{sameEntry}), 12);
    EXPECT_EQ(CallWith(kCoreGetTrackMovie, CinTrackArgs{sound}), 0);
    for (BlockHandle block : made) CallWith(kCoreDisposeBlockHandle, CinBlockArgs{block});
    // Clears any error left over, so the second pass starts with none.
    LastError();
  }
}

TEST_F(MovieRecords, FindingTracksByType) {
  // Text is built hidden, and the sound chain is enabled, disabled, enabled: two enabled sounds
  // out of three.
  const CinMovie movie = MovieBuilder().Video(kFrame).Text(kFrame, false).Sound(true).Sound(false).Sound(true).Publish();
  auto find = [&](std::int32_t n, FourCharCode type, std::uint32_t flags) {
    return static_cast<CinTrack>(CallWith(kCoreFindMovieTrackOfType, CinFindTrackArgs{movie, n, type, flags}));
  };
  // Each case gives an index n, a type, flags, whether a track should be found, and the error
  // expected after the call.
  struct Case {
    std::int32_t n;
    FourCharCode type;
    std::uint32_t flags;
    bool found;
    std::int32_t error;
  } cases[] = {
      {2, CIN_MEDIA_VIDEO, CIN_TRACK_BY_TYPE, false, kCoreErrParameter},
      {0, CIN_MEDIA_SOUND, CIN_TRACK_BY_TYPE, false, kCoreErrParameter},
      {1, CIN_MEDIA_VIDEO, CIN_TRACK_BY_TYPE | CIN_TRACK_BY_CHARACTERISTIC, false, kCoreErrParameter},
      {1, CIN_MEDIA_VIDEO, 0, false, kCoreErrParameter},
      {1, CIN_MEDIA_MPEG, CIN_TRACK_BY_TYPE, false, 0},
      {1, CIN_FOUR_CC('x', 'x', 'x', 'x'), CIN_TRACK_BY_TYPE, false, 0},
      {1, CIN_MEDIA_TEXT, CIN_TRACK_BY_TYPE, true, 0},
      {1, CIN_MEDIA_TEXT, CIN_TRACK_BY_TYPE | CIN_TRACK_ENABLED_ONLY, false, 0},
      {3, CIN_MEDIA_SOUND, CIN_TRACK_BY_TYPE, true, 0},
      {3, CIN_MEDIA_SOUND, CIN_TRACK_BY_TYPE | CIN_TRACK_ENABLED_ONLY, false, 0},
      {4, CIN_MEDIA_SOUND, CIN_TRACK_BY_TYPE, false, 0},
  };
  // For video, n of 2 is a parameter error, while for sound n of 4 is simply not found. Absent or
  // unknown types are not found and set no error. Flags holding both by type and by
  // characteristic, or neither, are parameter errors.
  for (const Case& c : cases) {
    EXPECT_EQ(find(c.n, c.type, c.flags) != 0, c.found) << c.n << " " << c.flags;
    EXPECT_EQ(LastError(), c.error) << c.n << " " << c.flags;
  }
  // With flags 0x5 the second enabled sound is the chain's third.
  EXPECT_EQ(find(2, CIN_MEDIA_SOUND, CIN_TRACK_BY_TYPE | CIN_TRACK_ENABLED_ONLY),
            find(3, CIN_MEDIA_SOUND, CIN_TRACK_BY_TYPE));
}

TEST_F(MovieRecords, EnablingTracks) {
  const CinMovie movie = MovieBuilder().Video(kFrame).Text(kFrame, false).Sprite(kFrame).Sound().Publish();
  auto track = [&](FourCharCode type) {
    return static_cast<CinTrack>(CallWith(kCoreFindMovieTrackOfType, CinFindTrackArgs{movie, 1, type, CIN_TRACK_BY_TYPE}));
  };
  auto enabled = [&](CinTrack t) { return CallWith(kCoreIsTrackEnabled, CinTrackArgs{t}); };
  const CinTrack video = track(CIN_MEDIA_VIDEO), text = track(CIN_MEDIA_TEXT), sprite = track(CIN_MEDIA_SPRITE),
                 sound = track(CIN_MEDIA_SOUND);
  EXPECT_EQ(enabled(text), 0);  // its visible bit is clear, though video's is set
  EXPECT_EQ(enabled(sprite), 1);
  EXPECT_EQ(enabled(sound), 1);

  // Each setting returns 0 and the reads after it show the change; turning text on works while
  // video is being turned off.
  EXPECT_EQ(CallWith(kCoreSetTrackEnabled, CinTrackEnabledArgs{text, 1}), 0);
  EXPECT_EQ(CallWith(kCoreSetTrackEnabled, CinTrackEnabledArgs{video, 0}), 0);
  EXPECT_EQ(CallWith(kCoreSetTrackEnabled, CinTrackEnabledArgs{sound, 0}), 0);
  EXPECT_EQ(enabled(text), 1);
  EXPECT_EQ(enabled(video), 0);
  EXPECT_EQ(enabled(sound), 0);

  // The track matrix: the medium's own while visible, else the identity.
  CinMatrix matrix{};
  // The sound track answers the identity: a and d are 0x10000 (1.0 in 16.16), w is 0x40000000, and
  // there is no translation.
  EXPECT_EQ(CallWith(kCoreGetTrackMatrix, CinMovieMatrixArgs{sound, &matrix}), 0);
  EXPECT_EQ(matrix.a, 0x10000);
  EXPECT_EQ(matrix.d, 0x10000);
  EXPECT_EQ(matrix.w, 0x40000000);
  EXPECT_EQ(matrix.tx, 0);
  // A null output matrix is answered with kCoreErrNoMemory, returned by the call itself.
  EXPECT_EQ(CallWith(kCoreGetTrackMatrix, CinMovieMatrixArgs{sound, nullptr}), kCoreErrNoMemory);

  // Video, now disabled, fails the visibility check with kCoreErrBadTrack; text, now enabled,
  // passes.
  CallWith(kCoreCheckTrackVisible, CinTrackArgs{video});
  EXPECT_EQ(LastError(), kCoreErrBadTrack);
  CallWith(kCoreCheckTrackVisible, CinTrackArgs{text});
  EXPECT_EQ(LastError(), 0);
}

TEST_F(MovieRecords, MovieLevelRoutinesVisitTheMediaInTheirFixedOrders) {
  MovieBuilder builder;
  // All seven media kinds are present, two of them sounds, so each routine's visiting order shows
  // in the builder's call log.
  const CinMovie movie =
      builder.Video(kFrame).Mpeg(kFrame).Sprite(kFrame).Text(kFrame).Music().Sound().Sound().Publish();
  CallLog log = builder.log();

  log->clear();
  // Play flags reach MPEG, music, each sound and video, but not text or sprite.
  CallWith(kCoreSetMoviePlayFlags, CinPlayFlagsArgs{movie, 5, 7});
  EXPECT_EQ(*log, (std::vector<std::string>{"mpeg:SetPlayFlags(5,7)", "music:SetPlayFlags(5,7)",
                                            "sound0:SetPlayFlags(5,7)", "sound1:SetPlayFlags(5,7)",
                                            "video:SetPlayFlags(5,7)"}));

  log->clear();
  // Activation reaches MPEG, music and the sounds, but not video, text or sprite.
  CallWith(kCoreSetMovieActive, CinMovieActiveArgs{movie, 1});
  CallWith(kCoreSetMovieActive, CinMovieActiveArgs{movie, 1});  // no change: nothing is called
  EXPECT_EQ(*log, (std::vector<std::string>{"mpeg:SetActive(1)", "music:SetActive(1)", "sound0:SetActive(1)",
                                            "sound1:SetActive(1)"}));
  EXPECT_EQ(CallWith(kCoreIsMovieActive, CinMovieArgs{movie}), 1);

  log->clear();
  // Preparation asks the sounds first and music after them; MPEG and the visual media are not
  // asked.
  EXPECT_EQ(CallWith(kCorePrepareMoviePlayback, CinPrepareArgs{movie, 10, 0x10000}), 0);
  EXPECT_EQ(*log, (std::vector<std::string>{"sound0:Prepare(10,65536)", "sound1:Prepare(10,65536)",
                                            "music:Prepare(10,65536)"}));

  log->clear();
  // Status checks follow the same order that DisposeMovieRecord uses to free media, as the
  // disposal log below repeats.
  EXPECT_EQ(CallWith(kCoreGetMovieMediaStatus, CinMovieArgs{movie}), 0);
  EXPECT_EQ(*log, (std::vector<std::string>{"mpeg:GetStatus", "music:GetStatus", "sound0:GetStatus",
                                            "sound1:GetStatus", "text:GetStatus",
                                            "sprite:GetStatus", "video:GetStatus"}));

  log->clear();
  CallWith(kCoreDisposeMovie, CinMovieArgs{movie});
  EXPECT_EQ(*log, (std::vector<std::string>{"mpeg:Dispose", "music:Dispose", "sound0:Dispose", "sound1:Dispose",
                                            "text:Dispose", "sprite:Dispose", "video:Dispose"}));
}

TEST_F(MovieRecords, AFailingPreparationStopsAtTheFirstSoundAndLeavesTheMovieUnprepared) {
  MovieBuilder builder;
  const CinMovie movie = builder.Sound().Sound().Music().Publish();
  MovieRecord* record = TheLiveMovies().Find(movie);
  // Makes the first sound's preparation fail; prepared is cleared so the test can see whether the
  // call sets it.
  static_cast<RecordingMedium*>(record->sound[0].get())->prepareResult = -2150;
  record->prepared = false;
  builder.log()->clear();
  EXPECT_EQ(CallWith(kCorePrepareMoviePlayback, CinPrepareArgs{movie, 0, 0x10000}), -2150);
  // Preparation stops at the first failure: the second sound and music are never asked, and the
  // error is both returned and recorded.
  EXPECT_EQ(*builder.log(), std::vector<std::string>{"sound0:Prepare(0,65536)"});
  EXPECT_FALSE(record->prepared);
  EXPECT_EQ(LastError(), -2150);

  // Play flag 0x2 only marks the movie prepared.
  CallWith(kCoreSetMoviePlayFlags, CinPlayFlagsArgs{movie, CIN_PLAY_FLAG_NO_PREPARE, CIN_PLAY_FLAG_NO_PREPARE});
  EXPECT_EQ(CallWith(kCorePrepareMoviePlayback, CinPrepareArgs{movie, 0, 0x10000}), 0);
  EXPECT_TRUE(record->prepared);
  // Four past the live number keeps the same low-bit form yet names no movie, and
  // PrepareMoviePlayback returns kCoreErrBadMovie for it.
  EXPECT_EQ(CallWith(kCorePrepareMoviePlayback, CinPrepareArgs{movie + 4, 0, 0x10000}), kCoreErrBadMovie);
}

TEST_F(MovieRecords, DisposingAMovieWhoseTextIsHiddenStillDisposesTheText) {
  MovieBuilder builder;
  const CinMovie movie = builder.Video(kFrame).Text(kFrame, false).Publish();
  builder.log()->clear();
  CallWith(kCoreDisposeMovie, CinMovieArgs{movie});
  // Hidden text is still owned by the movie, so it is freed, in its usual place before video.
  EXPECT_EQ(*builder.log(), (std::vector<std::string>{"text:Dispose", "video:Dispose"}));
  // No slot of the open-object table still holds the disposed number.
  for (const OpenObject& slot : Library().openObjects) EXPECT_NE(slot.value, movie);
}

TEST_F(MovieRecords, AThreadsLastExitDisposesItsMovies) {
  ClientThread owner;
  CallLog log;
  // The movie is made and published on the owner thread, which entered the library once.
  const CinMovie movie = owner.Run([&] {
    Call(kCoreEnterMovieLibrary);
    MovieBuilder builder;
    log = builder.log();
    return builder.Video(kFrame).Publish();
  });
  ASSERT_NE(TheLiveMovies().Find(movie), nullptr);
  // That single exit, on the same thread, disposes the movie; video is last in the disposal order.
  owner.Run([] { return Call(kCoreExitMovieLibrary); });
  EXPECT_EQ(TheLiveMovies().Find(movie), nullptr);
  EXPECT_EQ(log->back(), "video:Dispose");
}

TEST_F(MovieRecords, DataSizeInRange) {
  // With a duration of 600 and two media, video and sound, each answer is twice one medium's.
  const CinMovie movie = MovieBuilder().Duration(600).Video(kFrame).Sound().Publish();
  auto size = [&](std::int32_t start, std::int32_t duration) {
    return CallWith(kCoreGetMovieDataSizeInRange, CinMovieDataSizeArgs{movie, start, duration});
  };
  // Each medium answers end - start: a range to the movie's end counts its
  // end, a shorter one stops a unit before it.
  EXPECT_EQ(size(0, 600), 2 * 600);
  // The range 100 to 200 stops a unit early: 99 per medium, 198 in all.
  EXPECT_EQ(size(100, 100), 2 * 99);
  struct Bad {
    std::int32_t start, duration, error;
  } bad[] = {{601, 1, kCoreErrTimeOutside}, {0, 0, kCoreErrBadDuration}, {0, 601, kCoreErrBadDuration},
             {500, 101, kCoreErrBadDuration}, {0x7FFFFFF0, 0x7FFFFFF0, kCoreErrTimeOutside}};
  // A start past 600 is outside. A zero duration, or one that runs past 600 (0 + 601, 500 + 101),
  // is a bad duration. In the last case the start alone is past the end, so the outside error is
  // reported, even though start plus duration would not fit in 32 bits.
  for (const Bad& b : bad) {
    EXPECT_EQ(size(b.start, b.duration), 0);
    EXPECT_EQ(LastError(), b.error) << b.start << " " << b.duration;
  }
}

TEST_F(MovieRecords, ReadingSamplesAndSearchingText) {
  MovieBuilder builder;
  const CinMovie movie = builder.Duration(600).Video(kFrame).Publish();
  auto* video = static_cast<RecordingMedium*>(TheLiveMovies().Find(movie)->video.get());
  // The video counts 1000 units against the movie's 600, so media time 999 becomes 999 * 600 /
  // 1000 = 599.4 movie units before the range check.
  video->timeScale = 1000;
  const auto track = static_cast<CinTrack>(CallWith(kCoreGetMovieTrackByIndex, CinTrackIndexArgs{movie, 1}));
  const CinMedia media = track ^ 0xFFFFu;
  std::int32_t size = 0, time = 0, duration = 0, index = 0, count = 0, flags = 0;
  auto read = [&](CinMedia m, std::int32_t mediaTime) {
    return CallWith(kCoreReadMediaSample, CinReadSampleArgs{m, 0, 0, &size, mediaTime, &time, &duration, 0, &index, 0,
                                                            &count, &flags});
  };
  builder.log()->clear();
  EXPECT_EQ(read(media, 999), 0);  // 599.4 movie units: inside
  EXPECT_EQ(*builder.log(), std::vector<std::string>{"video:ReadSample(999,2147483647)"});
  // The sample answers come from the recording medium: size 42, the time asked for, and flags 1.
  EXPECT_EQ(size, 42);
  EXPECT_EQ(time, 999);
  EXPECT_EQ(flags, 1);
  EXPECT_EQ(read(media, 1000), kCoreErrTimeOutside);  // the movie's end
  // Negative media times are outside as well.
  EXPECT_EQ(read(media, -1), kCoreErrTimeOutside);
  // A track number is not accepted as a media number here either.
  EXPECT_EQ(read(track, 0), kCoreErrBadMedia);
  EXPECT_EQ(LastError(), kCoreErrBadMedia);

  // A movie that has only video has no text to search.
  CinTrack textTrack = 0;
  EXPECT_EQ(CallWith(kCoreFindTextInMovie, CinFindTextArgs{movie, "a", 1, 0, &textTrack, nullptr, nullptr}),
            kCoreErrNoTextMedia);
  const CinMovie withText = MovieBuilder().Text(kFrame).Publish();
  // With text present, a zero length is too short, a null string is a parameter error, and one
  // character finds the text track.
  EXPECT_EQ(CallWith(kCoreFindTextInMovie, CinFindTextArgs{withText, "a", 0, 0, &textTrack, nullptr, nullptr}),
            kCoreErrShortText);
  EXPECT_EQ(CallWith(kCoreFindTextInMovie, CinFindTextArgs{withText, nullptr, 1, 0, &textTrack, nullptr, nullptr}),
            kCoreErrParameter);
  EXPECT_EQ(CallWith(kCoreFindTextInMovie, CinFindTextArgs{withText, "a", 1, 0, &textTrack, nullptr, nullptr}), 0);
  EXPECT_EQ(textTrack, static_cast<CinTrack>(CallWith(kCoreFindMovieTrackOfType,
                                                      CinFindTrackArgs{withText, 1, CIN_MEDIA_TEXT, CIN_TRACK_BY_TYPE})));
  // A movie with only text still has no visual medium for a video description.
  EXPECT_EQ(CallWith(kCoreGetMovieVideoDescription, CinVideoDescriptionArgs{withText, 0}), kCoreErrNoVisualMedia);
}

}  // namespace
}  // namespace cincore::test_support
