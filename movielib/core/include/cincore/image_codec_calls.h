/* Image decompressors: components of type "dcmp", one subtype per codec
 * type of the image descriptions they decode. The library calls them
 * through the registry's entry with interface code kCinImageCodec
 * (component_abi.h). Each record begins with the instance.
 *
 * A decompression session of the library owns one instance and hands it the
 * same parameter block on every call: the codec reads what to decode and
 * where from it and, while it prepares, fills the decode parameters the
 * block points to. Images are laid out as the library's decoded formats:
 * rows top row first; 1, 2 and 4 bits per pixel packed with the leftmost
 * pixel in the most significant bits (a set 1-bit pixel is black); 8 bits a
 * colour index; 16 bits a little-endian word, red in bits 14-10, green 9-5,
 * blue 4-0; 24 bits red, green, blue bytes with rows not padded; 32 bits x,
 * red, green, blue bytes; every row but the 24-bit ones padded to 32 bits.
 *
 * Calls on one instance are serialised by its session's owner thread.
 */
#ifndef CINCORE_IMAGE_CODEC_CALLS_H
#define CINCORE_IMAGE_CODEC_CALLS_H

#include <stdint.h>

#include "cincore/core_calls.h"
#include "cinreg/component_abi.h"

#ifdef __cplusplus
extern "C" {
#endif

#define CIN_IMAGE_CODEC_TYPE CIN_FOUR_CC('d', 'c', 'm', 'p')

enum CinImageCodecSelector {
  kCodecGetInfo = 0, /* CinCodecInfoArgs: 0 and the information filled */
  kCodecPrepare = 5, /* CinCodecParams: 0 or kCodecAcceptedWithChanges accept the block; anything else refuses */
  kCodecDecode = 6,  /* CinCodecParams: 0 once the rows asked for are decoded, else the codec's error */
  kCodecBusy = 7     /* CinInstanceArgs: non-zero while the codec still works */
};

#define kCodecAcceptedWithChanges (-8972)

/* An image description in native byte order, as the library hands it to
 * codecs: the stored (big-endian) description's fields turned to native
 * order, the name a NUL-terminated string. In the block the codec gets, the
 * first CIN_NATIVE_DESCRIPTION_BYTES bytes are this record; the stored
 * description's bytes from its offset 84 on follow (its big-endian colour
 * table id, then the colour table that follows the description, if any). */
typedef struct CinImageDescription {
  int32_t size;
  FourCharCode codecType; /* the four characters in file order */
  uint8_t reserved[6];
  int16_t dataRefIndex;
  int16_t version;
  int16_t revision;
  FourCharCode vendor;
  uint32_t temporalQuality;
  uint32_t spatialQuality;
  int16_t width;
  int16_t height;
  int32_t hRes; /* 16.16 */
  int32_t vRes;
  int32_t dataSize;
  int16_t frameCount;
  char name[32];
  int16_t depth;
  int16_t clutId;
} CinImageDescription;
#define CIN_NATIVE_DESCRIPTION_BYTES 86

/* What a codec tells of itself (kCodecGetInfo). The library keeps the
 * record and reads only `speed`: lower is faster, 0 counts as 65536. */
typedef struct CinCodecInfo {
  uint8_t unused[56];
  uint16_t speed;
  uint8_t unused2[14];
} CinCodecInfo;

typedef struct CinCodecInfoArgs {
  ComponentInstance instance;
  CinCodecInfo* info;
} CinCodecInfoArgs;

/* Output kinds a codec delivers. */
enum CinCodecOutputKind {
  kCodecOutputPlain = 1,    /* an image in the codec's own depth, drawn by the library */
  kCodecOutputScreen = 2,   /* bands in the display's pixel format, each in its own 64 KB */
  kCodecOutputDirect = 3    /* straight into video memory through the access procedure */
};

/* Filled by the codec while it prepares. */
typedef struct CinCodecDecodeParams {
  uint32_t flags;         /* kCodecWritesVideoMemory */
  int16_t depth;          /* of the image it produces */
  int16_t headerBytes;    /* at the start of the image buffer */
  int16_t bandGranularity; /* rows */
  int16_t bandHeight;      /* rows a banded decode asks for at most */
  int16_t bandStep;        /* rows bands start on */
  uint8_t unused[6];
  int32_t outputKind;      /* CinCodecOutputKind */
} CinCodecDecodeParams;
#define kCodecWritesVideoMemory 0x4000u /* and keeps a change mask */

typedef struct CinCodecPixelMap {
  void* mask;
  int16_t rowBytes; /* of the destination in video memory */
  int16_t unused;
  int32_t bounds[4]; /* left, top, right, bottom of the part being decoded */
} CinCodecPixelMap;

/* Decode flags. */
enum CinCodecDecodeFlags {
  kCodecDecodeAndDraw = 0,
  kCodecFirstBand = 0x1,
  kCodecDecodeToCaller = 3,
  kCodecDecodeOnly = 4
};
#define kCodecLeftMaskedImage 0x80000000u /* set by a codec that leaves a masked image */

/* The parameter block. A decode writes the image rows firstRow up to
 * lastRow, and the columns pixelMap->bounds give, to the image buffer from
 * its first row on: a whole frame is rows 0 to height; a banded decode
 * asks for one band at a time, its rows of (bounds right - left) pixels. */
typedef struct CinCodecParams {
  ComponentInstance instance;
  const uint8_t* description; /* the native description block */
  const uint8_t* data;        /* the sample */
  int32_t firstRow;
  int32_t lastRow;
  uint32_t flags;             /* CinCodecDecodeFlags */
  CinCodecDecodeParams* decodeParams;
  void* dc;                   /* the destination device context; null when nothing is drawn */
  uint8_t* image;             /* the image buffer */
  CinCodecPixelMap* pixelMap;
  int32_t width;              /* of the image */
  int32_t height;
  const int32_t* scaleMatrix; /* 3 x 3: x scale, y scale (16.16) and 1.0 (2.30); null for a surface */
  int32_t destRect[4];        /* on the screen */
  uint32_t sampleSize;        /* bytes */
  int32_t pixelFormat;        /* a display mode */
  const uint8_t* translation; /* the colour translation of the description's table */
  uint16_t paletteSequence;
  int32_t outputMode;
  CinFrameBufferAccessProc access;
  const uint8_t* bankCrossings;
  const void* lookup16;
  uint16_t bandRows;          /* of output kind 2 */
  uint8_t* rowBuffer;
} CinCodecParams;

#ifdef __cplusplus
}
#endif

#endif
