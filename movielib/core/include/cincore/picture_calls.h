/* The library's picture selectors: picture files opened for reading,
 * picture objects made of them or of pictures held in memory, described and
 * drawn into device contexts. */
#ifndef CINCORE_PICTURE_CALLS_H
#define CINCORE_PICTURE_CALLS_H

#include <stdint.h>

#include "cincore/core_calls.h"
#include "cincore/image_codec_calls.h"

#ifdef __cplusplus
extern "C" {
#endif

/* A picture: a block of the caller's table holding a picture object, or
 * one holding a picture from its 16-bit size word on (a memory picture). */
typedef BlockHandle CinPicture;
/* A picture file opened by kCoreOpenPictureFile: a 512-byte prefix and a
 * picture, or a JPEG file. */
typedef BlockHandle CinPictureFile;

typedef struct CinPictureRect {
  int32_t left;
  int32_t top;
  int32_t right;
  int32_t bottom;
} CinPictureRect;

typedef struct CinOpenPictureFileArgs { /* OpenPictureFile; result 0 or the error */
  const char* path;
  CinPictureFile* file; /* out */
} CinOpenPictureFileArgs;

typedef struct CinPictureFileArgs { /* ClosePictureFile (0 or the error); NewPictureFromData (picture or 0) */
  CinPictureFile file;
} CinPictureFileArgs;

typedef struct CinPictureArgs { /* DisposePicture, ReleasePicture; result 0 */
  CinPicture picture;
} CinPictureArgs;

typedef struct CinDrawPictureArgs { /* DrawPictureToDC; result 0 or the error */
  void* dc; /* HDC */
  CinPicture picture;
  const CinPictureRect* rect;
} CinDrawPictureArgs;

typedef struct CinDrawPictureDataArgs { /* DrawPictureData; result 0 or the error */
  void* dc; /* HDC */
  CinPictureFile file;
  const CinPictureRect* rect;
} CinDrawPictureDataArgs;

/* GetPictureDataInfo's resolution record, 24 bytes. */
typedef struct CinPictureResolution {
  int16_t sourceRect[4]; /* top, left, bottom, right */
  uint32_t hRes;         /* 16.16 */
  uint32_t vRes;
  int16_t version;
  uint16_t reserved16;
  uint32_t reserved32;
} CinPictureResolution;

typedef struct CinPictureDataInfoArgs { /* GetPictureDataInfo; result 0 or the error */
  CinPictureFile file;
  CinPictureRect* frame;             /* out, may be null */
  CinPictureResolution* resolution;  /* out, may be null */
} CinPictureDataInfoArgs;

typedef struct CinPictureDescriptionArgs { /* GetPictureDataDescription (a file), GetPictureDescription (a picture) */
  BlockHandle picture;
  CinImageDescription* description; /* out, 86 bytes, native order */
} CinPictureDescriptionArgs;

typedef struct CinMoviePictureArgs { /* GetMoviePictureAtTime; result: an expanded picture, 0 on failure */
  uint32_t movie; /* CinMovie */
  int32_t time;
} CinMoviePictureArgs;

typedef struct CinMoviePosterArgs { /* GetMoviePosterPicture; result: an expanded picture, 0 on failure */
  uint32_t movie; /* CinMovie */
} CinMoviePosterArgs;

typedef struct CinTrackPictureArgs { /* GetTrackPictureAtTime; result: an expanded picture, 0 on failure */
  uint32_t track; /* CinTrack */
  int32_t time;
} CinTrackPictureArgs;

/* MakePackedDIBFromPicture: result 0 or the error; the DIB is a global
 * block of a BITMAPINFOHEADER, colours and rows bottom-up, freed by the
 * caller with GlobalFree. GetPicturePalette: result 0 or the error; the
 * palette is the caller's to delete. */
typedef struct CinPictureDIBArgs {
  CinPicture picture;
  void* dib; /* out: HGLOBAL, null on failure */
} CinPictureDIBArgs;

typedef struct CinPicturePaletteArgs {
  CinPicture picture;
  void* palette; /* out: HPALETTE, null on failure */
} CinPicturePaletteArgs;

/* Errors of the picture routines. */
enum {
  kCorePictureBadFile = -2012,    /* a picture-file record that is none */
  kCorePictureNoPalette = -2034,  /* no palette can be made */
  kCorePictureNoImage = -2155,    /* no image part in the picture */
  kCorePictureNoLock = -2157,     /* a picture handle that names no block */
  kCorePictureNoSave = -2158      /* the device context cannot be saved */
};

#ifdef __cplusplus
}
#endif

#endif
