/* The movie library's movie calls: the argument records of the selectors
 * that work on movies, tracks, media, time values and the scheduler
 * (core_calls.h has the selector numbers and the entry's rules).
 *
 * Movies, tracks and media are numbers
 * ------------------------------------
 * A CinMovie is a number with a table of live movies behind it (its two low
 * bits are always clear); a disposed movie's number is refused, also after
 * another movie took its place. A movie belongs to the thread that made it:
 * every call on it from another thread records -2010 and does nothing.
 *
 * A CinTrack is a block handle of the calling client's own table (so it
 * means something only on the movie's owner thread); asking twice for the
 * same track gives the same value for the movie's life. A CinMedia is the
 * track's value with its low 16 bits inverted.
 *
 * Routines that fail record the error for the calling client (read it with
 * kCoreGetAndClearError); where a routine's description names an error as
 * its result, the result is that error too.
 */
#ifndef CINCORE_MOVIE_CALLS_H
#define CINCORE_MOVIE_CALLS_H

#include <stdint.h>

#include "cincore/core_calls.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef uint32_t CinMovie;
typedef uint32_t CinTrack;
typedef uint32_t CinMedia;
typedef uint32_t CinMovieFile; /* a block from kCoreOpenMovieFile */
typedef int32_t CinFixed;      /* 16.16 */

/* Movie errors. */
enum CinMovieError {
  kCoreErrNoDataHandler = -2003, /* also: an unknown CopyMovieData format */
  kCoreErrBadMedia = -2008,
  kCoreErrBadTrack = -2009,
  kCoreErrBadMovie = -2010, /* an invalid movie, one of another thread, or a file that is no movie */
  kCoreErrMovieFileLocked = -2012,
  kCoreErrBadDuration = -2014,
  kCoreErrTimeOutside = -2015,
  kCoreErrSampleTooLarge = -2027,
  kCoreErrTrackIndex = -2028,
  kCoreErrShortText = -2031,
  kCoreErrNoWindow = -2034, /* also: a null record, a bad session */
  kCoreErrInvertedRect = -2036,
  kCoreErrDescriptionIndex = -2039,
  kCoreErrNoDescription = -2041,
  kCoreErrSampleRead = -2046,
  kCoreErrNoVisualMedia = -2054,
  kCoreErrNoTextMedia = -2160,
  kCoreErrNoMpegMedia = -2161
};

/* Media types (FindMovieTrackOfType, GetMediaHandlerInfo). */
#define CIN_MEDIA_SOUND CIN_FOUR_CC('s', 'o', 'u', 'n')
#define CIN_MEDIA_VIDEO CIN_FOUR_CC('v', 'i', 'd', 'e')
#define CIN_MEDIA_TEXT CIN_FOUR_CC('t', 'e', 'x', 't')
#define CIN_MEDIA_MPEG CIN_FOUR_CC('m', 'p', 'e', 'g')
#define CIN_MEDIA_MUSIC CIN_FOUR_CC('m', 'u', 's', 'i')
#define CIN_MEDIA_SPRITE CIN_FOUR_CC('s', 'p', 'r', 't')

/* FindMovieTrackOfType flags. */
#define CIN_TRACK_BY_TYPE 0x1
#define CIN_TRACK_BY_CHARACTERISTIC 0x2
#define CIN_TRACK_ENABLED_ONLY 0x4

/* NewMovieFromFile / NewMovieFromFileHandle flags. */
#define CIN_NEW_MOVIE_ACTIVE 0x1

/* SetMoviePlayFlags: preparation only marks the movie prepared. */
#define CIN_PLAY_FLAG_NO_PREPARE 0x2

typedef struct CinRect {
  int32_t left;
  int32_t top;
  int32_t right;
  int32_t bottom;
} CinRect;

typedef struct CinPoint {
  int32_t x;
  int32_t y;
} CinPoint;

/* a, b, c, d, tx, ty are 16.16; u, v, w are 2.30. */
typedef struct CinMatrix {
  int32_t a, b, u, c, d, v, tx, ty, w;
} CinMatrix;

/* A time: a 64-bit value (low long first) in a time scale; timeBase 0 is
 * a plain duration. */
typedef struct CinTimeRecord {
  uint32_t valueLo;
  int32_t valueHi;
  int32_t timeScale;
  uint32_t timeBase;
} CinTimeRecord;

/* ---- Argument records ------------------------------------------------- */

typedef struct CinMovieArgs { /* the movie getters, DisposeMovie, InvalidateMovie, CountMovieTracks */
  CinMovie movie;
} CinMovieArgs;

typedef struct CinTrackArgs { /* GetTrackMovie, GetTrackMedia, IsTrackEnabled, CheckTrackVisible */
  CinTrack track;
} CinTrackArgs;

typedef struct CinMediaArgs { /* GetMediaTrack, GetMediaTimeScale, GetMediaLanguage */
  CinMedia media;
} CinMediaArgs;

typedef struct CinTimeRecordArgs { /* AddTimeRecord, SubtractTimeRecord; result 0 */
  CinTimeRecord* destination;
  const CinTimeRecord* source;
} CinTimeRecordArgs;

typedef struct CinRescaleTimeArgs { /* RescaleTimeRecord; result 1, or 0 with the record unchanged */
  CinTimeRecord* record;
  int32_t newScale;
} CinRescaleTimeArgs;

typedef struct CinMovieRangeArgs { /* GetMoviePlayRange, GetMovieSelection; result 0 */
  CinMovie movie;
  int32_t* start;    /* GetMovieSelection: optional */
  int32_t* duration; /* GetMovieSelection: optional */
} CinMovieRangeArgs;

typedef struct CinScaleTimeArgs { /* ScaleTimeToMedia; result the media time */
  int32_t movieTime;
  CinTrack track;
} CinScaleTimeArgs;

typedef struct CinMovieActiveArgs { /* SetMovieActive; result 0 */
  CinMovie movie;
  int32_t active;
} CinMovieActiveArgs;

typedef struct CinTrackEnabledArgs { /* SetTrackEnabled; result 0 or the error */
  CinTrack track;
  int32_t enabled;
} CinTrackEnabledArgs;

typedef struct CinPrepareArgs { /* PrepareMoviePlayback; result 0 or the error */
  CinMovie movie;
  int32_t time;
  CinFixed rate;
} CinPrepareArgs;

typedef struct CinPlayFlagsArgs { /* SetMoviePlayFlags; result 0 */
  CinMovie movie;
  uint32_t value;
  uint32_t mask;
} CinPlayFlagsArgs;

typedef struct CinMovieRectArgs { /* GetMovieRect (out), SetMovieRect (in); result 0 */
  CinMovie movie;
  CinRect* rect;
} CinMovieRectArgs;

typedef struct CinMoviePointArgs { /* IsPointInMovieRect; result 1 inside, else 0 */
  CinMovie movie;
  int32_t x;
  int32_t y;
} CinMoviePointArgs;

typedef struct CinRectArgs { /* ScaleRectToScreen; result 0 or -108 */
  CinRect* rect;
} CinRectArgs;

/* Called with (movie, device context, refCon). */
typedef void (*CinMovieDrawProc)(CinMovie movie, void* dc, uintptr_t refCon);
typedef struct CinDrawCallbacksArgs { /* SetMovieDrawCallbacks; result 0 or -2054 */
  CinMovie movie;
  CinMovieDrawProc beforeDraw;
  CinMovieDrawProc afterDraw;
  uintptr_t refCon;
} CinDrawCallbacksArgs;

typedef struct CinMovieMatrixArgs { /* GetMovieMatrix (object: movie), GetTrackMatrix (object: track); result 0 or the error */
  uint32_t object;
  CinMatrix* matrix;
} CinMovieMatrixArgs;

typedef struct CinConcatMatricesArgs { /* ConcatMatrices: b = b x a; result 0 */
  const CinMatrix* a;
  CinMatrix* b;
} CinConcatMatricesArgs;

typedef struct CinMapRectArgs { /* MapRectThroughMatrix; result 0 */
  const CinMatrix* matrix;
  CinRect* rect;
} CinMapRectArgs;

typedef struct CinTrackSizeArgs { /* GetTrackIntegerSize; result 0 */
  CinTrack track;
  int32_t* width;  /* optional */
  int32_t* height; /* optional */
} CinTrackSizeArgs;

typedef struct CinFindTrackArgs { /* FindMovieTrackOfType; result the track, 0 when none */
  CinMovie movie;
  int32_t index; /* from 1 */
  FourCharCode type;
  uint32_t flags;
} CinFindTrackArgs;

typedef struct CinTrackIndexArgs { /* GetMovieTrackByIndex; result the track, 0 when none */
  CinMovie movie;
  int32_t index; /* from 1 */
} CinTrackIndexArgs;

typedef struct CinMediaInfoArgs { /* GetMediaHandlerInfo; result 0 */
  CinMedia media;
  FourCharCode* mediaType;    /* optional */
  uint8_t* name;              /* optional: a counted string, at least one byte */
  FourCharCode* manufacturer; /* optional */
} CinMediaInfoArgs;

typedef struct CinSampleDescriptionArgs { /* CopyMediaSampleDescription; result 0 or the error */
  CinMedia media;
  int32_t index; /* from 1 */
  BlockHandle description;
} CinSampleDescriptionArgs;

typedef struct CinReadSampleArgs { /* ReadMediaSample; result 0 or the error */
  CinMedia media;
  BlockHandle data;         /* receives the sample data */
  int32_t maxSize;          /* 0: no limit */
  int32_t* size;            /* optional out */
  int32_t mediaTime;
  int32_t* sampleTime;      /* optional out */
  int32_t* sampleDuration;  /* optional out */
  BlockHandle description;  /* optional: receives the sample's description */
  int32_t* descriptionIndex; /* optional out */
  int32_t maxCount;         /* 0: no limit */
  int32_t* count;           /* optional out */
  int32_t* flags;           /* optional out: 1 when the sample is not a sync sample */
} CinReadSampleArgs;

/* CopyMovieData: the movie's picture at a time ('DIB ': a packed DIB; 'BMP
 * ': a bitmap of the movie window's format with the picture's palette) or
 * the text of a time range ('TEXT': the samples' texts joined by CR LF, a
 * terminating 0), delivered into a new block handle (flags 1), into the
 * caller's block handle (flags 0 and a handle) or to the clipboard, which
 * the caller has open (flags 0 and no handle). A block given 'BMP '
 * receives the bitmap's and the palette's handles (HBITMAP, HPALETTE),
 * which the caller then deletes. Result 0 or the error. */
typedef struct CinCopyMovieDataArgs {
  CinMovie movie;
  CinTrack track;        /* 0, or a track of the movie ('TEXT': a text track) */
  FourCharCode format;   /* 'DIB ', 'BMP ' or 'TEXT' */
  BlockHandle handle;    /* flags 0: the block the data goes into; 0: the clipboard */
  BlockHandle* created;  /* flags 1: out, the new block (0 until it is made) */
  int32_t time;
  int32_t duration;
  uint32_t flags;        /* 0 or 1 */
  uint32_t reserved;     /* 0 */
} CinCopyMovieDataArgs;

typedef struct CinVideoDescriptionArgs { /* GetMovieVideoDescription; result 0 or the error */
  CinMovie movie;
  BlockHandle description;
} CinVideoDescriptionArgs;

typedef struct CinFindTextArgs { /* FindTextInMovie; result 0 or the error */
  CinMovie movie;
  const char* text;
  int32_t length;
  uint32_t flags;   /* 2 case-sensitive, 4 backwards, 8 wrap around, 16 resume from the offset */
  CinTrack* track;  /* optional out: the text track, set before the search */
  int32_t* time;    /* optional in/out */
  int32_t* offset;  /* optional in/out */
} CinFindTextArgs;

/* A sound track's first sample description, in native byte order (36 bytes):
 * GetMovieSoundInfo and CopyMediaSampleDescription of a sound medium. */
typedef struct CinSoundInfo {
  uint32_t size; /* 36 */
  uint32_t format; /* 'raw ', 'twos', 'ima4' or 'avi ' */
  uint32_t reserved0;
  uint16_t reserved1;
  uint16_t dataReferenceIndex;
  uint16_t version;
  uint16_t revision;
  uint32_t vendor; /* its four bytes as stored */
  uint16_t channels;
  uint16_t sampleBits;
  uint16_t compressionId;
  uint16_t packetSize;
  uint32_t sampleRate; /* 16.16 */
} CinSoundInfo;

typedef struct CinMovieSoundInfoArgs { /* GetMovieSoundInfo; result 0 or the error */
  CinMovie movie;     /* 0: only asks whether there is sound output */
  CinSoundInfo* info; /* optional out */
} CinMovieSoundInfoArgs;

typedef struct CinMovieDataSizeArgs { /* GetMovieDataSizeInRange; result the bytes */
  CinMovie movie;
  int32_t start;
  int32_t duration;
} CinMovieDataSizeArgs;

typedef struct CinUserDataOfMovieArgs { /* GetMovieUserData; result 0 */
  CinMovie movie;
  void* list; /* out: the movie's user-data list (a global handle), or null */
} CinUserDataOfMovieArgs;

typedef struct CinOpenMovieFileArgs { /* OpenMovieFile; result 0 or the error */
  const char* path;
  CinMovieFile* file; /* out, also when the open fails: CloseMovieFile frees it */
} CinOpenMovieFileArgs;

typedef struct CinMovieFileArgs { /* CloseMovieFile; result 0 or the error */
  CinMovieFile file;
} CinMovieFileArgs;

typedef struct CinNewMovieFromFileArgs { /* NewMovieFromFile; result 0 or the error */
  CinMovie* movie; /* out */
  CinMovieFile file;
  int32_t unused1;
  int32_t unused2;
  uint32_t flags;   /* CIN_NEW_MOVIE_ACTIVE */
  int16_t* changed; /* optional out: 0 */
} CinNewMovieFromFileArgs;

typedef struct CinNewMovieFromHandleArgs { /* NewMovieFromFileHandle; result 0 or the error */
  CinMovie* movie;    /* out */
  void* fileHandle;   /* an open file of the layer */
  uint32_t offset;    /* of the movie data in that file */
  uint32_t flags;     /* CIN_NEW_MOVIE_ACTIVE */
} CinNewMovieFromHandleArgs;

typedef struct CinOpenControllerArgs { /* OpenMovieController; result the controller instance, 0 when none */
  CinMovie movie;
  const CinRect* rect;
  uint32_t flags;
  void* window;
} CinOpenControllerArgs;

typedef struct CinControllerArgs { /* CloseMovieController; result the registry's answer */
  ComponentInstance controller;
} CinControllerArgs;

typedef struct CinAlignWindowArgs { /* AlignWindowForDisplay; result 0 */
  void* window;
  int32_t activate;
  const CinPoint* offset; /* optional, in the window's client coordinates */
} CinAlignWindowArgs;

/* ---- The scheduler ----------------------------------------------------
 * A task is a timer task (its procedure runs on the timer thread at every
 * pass while it is due) or a window task (procedure null: the window gets
 * the registered message "Cinevo Idle Event" on its own thread, once per
 * time asked for). Due times are timeGetTime values. */
typedef void (*CinSchedulerTaskProc)(uint32_t timerId, uint32_t message, uint32_t owner, void* taskSlot,
                                     uintptr_t parameter);

typedef struct CinRegisterTaskArgs { /* RegisterSchedulerTask; result 1, or 0 when refused */
  uint32_t owner;
  void* window;                   /* a window task's window, of the calling thread */
  CinSchedulerTaskProc procedure; /* null: a window task */
} CinRegisterTaskArgs;

typedef struct CinTaskArgs { /* RemoveSchedulerTask; result 0 */
  uint32_t owner;
} CinTaskArgs;

typedef struct CinScheduleTaskArgs { /* ScheduleTaskAt; result 1, or 0 when the owner has no task */
  uint32_t owner;
  uint32_t dueMs;
} CinScheduleTaskArgs;

/* ---- The movie controller's create call ------------------------------
 * Interface kCinMovieController, selector CIN_MC_CREATE_FOR_MOVIE: attaches
 * a controller instance to a movie; 0 on success. */
#define CIN_MC_CREATE_FOR_MOVIE 0x15
typedef struct CinControllerCreateArgs {
  ComponentInstance instance;
  CinMovie movie;
  const CinRect* rect;
  uint32_t flags;
  void* window;
} CinControllerCreateArgs;

#ifdef __cplusplus
}
#endif

#endif
