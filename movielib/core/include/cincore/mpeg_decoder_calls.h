/* MPEG decoders: components of type "mpeg", subtype "syst", that play one
 * MPEG-1 system stream each. The library scans a stream, offers it to every
 * such component (kMpegDecoderOpenStream) and keeps the one of the highest
 * version that takes it; that decoder reads the stream itself through the
 * read procedure it is handed, draws its pictures into the movie's window
 * and plays its sound. Calls go through the registry's entry with
 * interface code kCinMpegDecoder (component_abi.h); each record begins with
 * the instance.
 *
 * Only the results of kMpegDecoderOpenStream, kMpegDecoderSetRect and
 * kMpegDecoderGetFrame are read by the library, 0 meaning success.
 */
#ifndef CINCORE_MPEG_DECODER_CALLS_H
#define CINCORE_MPEG_DECODER_CALLS_H

#include <stdint.h>

#include "cincore/core_calls.h"
#include "cincore/movie_calls.h"
#include "cinreg/component_abi.h"

#ifdef __cplusplus
extern "C" {
#endif

#define CIN_MPEG_DECODER_TYPE CIN_FOUR_CC('m', 'p', 'e', 'g')
#define CIN_MPEG_SYSTEM_SUBTYPE CIN_FOUR_CC('s', 'y', 's', 't')

enum CinMpegDecoderSelector {
  kMpegDecoderTask = 0,       /* CinInstanceArgs: time to draw what is due and queue sound */
  kMpegDecoderOpenStream = 1, /* CinMpegOpenStreamArgs: 0 = the decoder takes the stream */
  kMpegDecoderSetActive = 2,  /* CinMpegValueArgs: 1 or 0 */
  kMpegDecoderSetRate = 3,    /* CinMpegValueArgs: 16.16; 0 stops */
  kMpegDecoderSetRect = 4,    /* CinMpegRectArgs: 0 = success; an empty rectangle hides */
  kMpegDecoderGoToTime = 5,   /* CinMpegTimeArgs */
  kMpegDecoderSetVolume = 6,  /* CinMpegValueArgs: -256..256 in the low 16 bits; negative is silent */
  kMpegDecoderSetFlag = 7,    /* CinMpegValueArgs: 1 when the decoder may drop nothing of the sound */
  kMpegDecoderGetFrame = 8,   /* CinMpegFrameArgs: 0 = success */
  kMpegDecoderSetWindow = 9   /* CinMpegWindowArgs */
};

/* What a scan learnt of a stream, handed to the decoder with
 * kMpegDecoderOpenStream. 80 bytes; clocks are 33-bit 90 kHz values. */
typedef struct CinMpegScanState {
  uint32_t largestStampLow;  /* 0 */
  uint32_t largestStampHigh; /* 4: bit 32 */
  uint32_t videoBitRate;     /* 8: units of 400 bits a second */
  uint32_t muxRate;          /* 12: bytes a second */
  uint32_t firstClockHigh;   /* 16: bit 32 */
  uint32_t firstClockLow;    /* 20 */
  uint32_t audioRate;        /* 24: 16.16 samples a second */
  uint32_t audioLock;        /* 28 */
  uint32_t fixed;            /* 32 */
  uint32_t constrained;      /* 36 */
  uint32_t audioNeeded;      /* 40 */
  uint32_t videoNeeded;      /* 44 */
  uint32_t videoLock;        /* 48 */
  uint32_t firstPackSeen;    /* 52 */
  uint32_t width;            /* 56 */
  uint32_t height;           /* 60 */
  uint8_t audioBound;        /* 64 */
  uint8_t videoBound;        /* 65 */
  uint8_t aspectCode;        /* 66 */
  uint8_t pictureRateCode;   /* 67 */
  uint32_t stereo;           /* 68 */
  uint32_t videoFound;       /* 72 */
  uint32_t audioFound;       /* 76 */
} CinMpegScanState;

/* One stream as the library knows it; the decoder reads it (and passes it
 * back to the read procedure) but never writes it. The fields keep the
 * order and offsets of the original 32-bit record up to the scan state,
 * whose field is a full pointer here, so that the fields after it move by
 * the pointer's extra width. */
typedef struct CinMpegStreamRecord {
  uint32_t tag;               /* 0: "STRM" in reading order (CIN_FOUR_CC) */
  uint32_t dataHandler;       /* 4: the BlockHandle of the DataHandlerRecord read through */
  uint32_t firstByte;         /* 8: the stream's first byte in the file */
  uint32_t size;              /* 12: bytes */
  uint32_t firstClockLow;     /* 16 */
  uint32_t firstClockHigh;    /* 20 */
  uint32_t largestStampLow;   /* 24 */
  uint32_t largestStampHigh;  /* 28 */
  uint32_t videoBitRate;      /* 32 */
  uint32_t muxRate;           /* 36: bytes a second */
  int32_t duration;           /* 40: units of 1/600 s */
  int32_t timeScale;          /* 44: 600 */
  uint32_t pictures;          /* 48 */
  uint32_t audioRate;         /* 52: 16.16 */
  ComponentInstance decoder;  /* 56 */
  CinMpegScanState* scanState; /* while scanning; null afterwards */
  uint16_t width;
  uint16_t height;
  uint32_t videoFound;
  uint32_t audioFound;
  uint32_t audioLock;
  uint32_t videoLock;
  uint32_t fixed;
  uint32_t constrained;
  uint32_t stereo;
  uint32_t sizeMark; /* used while the library measures data sizes */
  uint8_t audioBound;
  uint8_t videoBound;
  uint8_t aspectCode;
  uint8_t pictureRateCode;
} CinMpegStreamRecord;

#define CIN_MPEG_STREAM_TAG CIN_FOUR_CC('S', 'T', 'R', 'M')

/* The read procedure: count bytes at offset (within the stream) into
 * buffer; the count, or -1 for a bad record or a failed read. Reads are
 * serialised: a read made while another runs waits for it. */
typedef int32_t (*CinMpegReadProc)(const CinMpegStreamRecord* stream, void* buffer, int32_t offset, int32_t count);

typedef struct CinMpegOpenStreamArgs {
  ComponentInstance instance;
  int32_t streamSize;
  const CinMpegScanState* scan;
  uint32_t muxRate;
  const CinMpegStreamRecord* stream;
  CinMpegReadProc read;
} CinMpegOpenStreamArgs;

typedef struct CinMpegValueArgs {
  ComponentInstance instance;
  int32_t value;
} CinMpegValueArgs;

typedef struct CinMpegRectArgs {
  ComponentInstance instance;
  const CinRect* rect; /* in the window's client coordinates */
} CinMpegRectArgs;

typedef struct CinMpegTimeArgs {
  ComponentInstance instance;
  uint32_t high; /* the position from the stream's first clock reference, 90 kHz */
  uint32_t low;
} CinMpegTimeArgs;

typedef struct CinMpegFrameArgs {
  ComponentInstance instance;
  int32_t time;     /* the movie time asked for */
  uint32_t high;    /* where that time lies in the stream, as kMpegDecoderGoToTime gives it */
  uint32_t low;
  uint8_t* buffer; /* a BITMAPINFOHEADER (40 bytes) then bottom-up 24-bit rows padded to 4 bytes */
  uint32_t bufferSize;
} CinMpegFrameArgs;

typedef struct CinMpegWindowArgs {
  ComponentInstance instance;
  void* window; /* HWND */
  void* brush;  /* HBRUSH, the movie's background */
} CinMpegWindowArgs;

#ifdef __cplusplus
}
#endif

#endif
