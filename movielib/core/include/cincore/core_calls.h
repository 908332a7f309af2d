/* The movie library's calls (CINCORE): its entry, `_EntryPoint`, with one
 * argument record per selector, and its exports by name. The program's
 * binding, the library itself and every component include this header.
 *
 * The entry
 * ---------
 * `_EntryPoint` is a CinEntryProc (component_abi.h). It ignores the
 * interface code (callers pass 0); `selector` is one of CinCoreSelector;
 * `args` points to the selector's record below (null for selectors without
 * arguments). Every selector but kCoreGetAndClearError runs under the
 * library's one lock, which the calling thread holds for the whole call and
 * may take again from inside it. A selector of kCoreSelectorCount or more
 * answers -1 and runs nothing.
 *
 * Clients
 * -------
 * A thread becomes a client with kCoreRegisterClient (kCoreEnterMovieLibrary
 * registers it too) and stays one until as many kCoreUnregisterClient calls.
 * At most 16 threads are clients at once. Each keeps the error of its
 * current or last call (lastError, cleared as every outermost call starts)
 * and the first error since it was last cleared (firstError). Errors reach
 * a client only that way: a routine's result never changes because of one.
 *
 * Block handles
 * -------------
 * A BlockHandle is a number: the entry index + 256 in the low 16 bits and
 * the entry's generation above them. A handle of a disposed entry fails
 * with -111, also after its entry was taken again. Each client thread has
 * its own table; a thread that is no client gets 0 from every call.
 */
#ifndef CINCORE_CORE_CALLS_H
#define CINCORE_CORE_CALLS_H

#include <stddef.h>
#include <stdint.h>

#include "cinreg/component_abi.h"

#ifdef __cplusplus
extern "C" {
#endif

enum CinCoreSelector {
  kCoreAddTimeRecord = 0x00,
  kCoreClearFirstError = 0x01,
  kCoreCloseMovieFile = 0x02,
  kCoreClosePictureFile = 0x03,
  kCoreRescaleTimeRecord = 0x04,
  kCoreCountUserDataItems = 0x05,
  kCoreReserved06 = 0x06,
  kCoreDisposeMovie = 0x07,
  kCoreDisposePicture = 0x08,
  kCoreDrawPictureToDC = 0x09,
  kCoreDrawPictureData = 0x0A,
  kCoreRegisterClient = 0x0B,
  kCoreUnregisterClient = 0x0C,
  kCoreIsMovieActive = 0x0D,
  kCoreGetMoviePlayRange = 0x0E,
  kCoreGetMovieRect = 0x0F,
  kCoreGetMovieCreationTime = 0x10,
  kCoreGetMovieDataSizeInRange = 0x11,
  kCoreGetMovieDuration = 0x12,
  kCoreGetMovieModificationTime = 0x13,
  kCoreGetMoviePictureAtTime = 0x14,
  kCoreGetMoviePosterPicture = 0x15,
  kCoreGetMoviePosterTime = 0x16,
  kCoreGetMoviePreferredRate = 0x17,
  kCoreGetMoviePreferredVolume = 0x18,
  kCoreGetAndClearErrorLocked = 0x19,
  kCoreGetFirstError = 0x1A,
  kCoreGetMovieMediaStatus = 0x1B,
  kCoreGetMovieTimeScale = 0x1C,
  kCoreGetMovieUserData = 0x1D,
  kCoreFindNextUserDataType = 0x1E,
  kCoreGetPictureDataInfo = 0x1F,
  kCoreGetPictureDataDescription = 0x20,
  kCoreNewPictureFromData = 0x21,
  kCoreGetPictureDescription = 0x22,
  kCoreGetPicturePalette = 0x23,
  kCoreGetMovieSoundInfo = 0x24,
  kCoreCopyUserDataItem = 0x25,
  kCoreCopyUserDataText = 0x26,
  kCoreGetMovieVideoDescription = 0x27,
  kCoreReleasePicture = 0x28,
  kCoreNewMovieFromFileHandle = 0x29,
  kCoreNewMovieFromFile = 0x2A,
  kCoreScaleRectToScreen = 0x2B,
  kCoreOpenMovieFile = 0x2C,
  kCoreOpenPictureFile = 0x2D,
  kCoreMakePackedDIBFromPicture = 0x2E,
  kCorePrepareMoviePlayback = 0x2F,
  kCoreIsPointInMovieRect = 0x30,
  kCoreSetMovieActive = 0x31,
  kCoreSetMovieRect = 0x32,
  kCoreSetMovieDrawCallbacks = 0x33,
  kCoreSubtractTimeRecord = 0x34,
  kCoreInvalidateMovie = 0x35,
  kCoreGetMovieCurrentTime = 0x36,
  kCoreCloseMovieController = 0x37,
  kCoreOpenMovieController = 0x38,
  kCoreEnterMovieLibrary = 0x39,
  kCoreExitMovieLibrary = 0x3A,
  kCoreSetMoviePlayFlags = 0x3B,
  kCoreCopyMediaSampleDescription = 0x3C,
  kCoreGetMovieTrackByIndex = 0x3D,
  kCoreCountMovieTracks = 0x3E,
  kCoreFindMovieTrackOfType = 0x3F,
  kCoreSetTrackEnabled = 0x40,
  kCoreFindTextInMovie = 0x41,
  kCoreGetMovieSelection = 0x42,
  kCoreScaleTimeToMedia = 0x43,
  kCoreReadMediaSample = 0x44,
  kCoreGetMediaTimeScale = 0x45,
  kCoreCopyMovieData = 0x46,
  kCoreGetTrackMovie = 0x47,
  kCoreGetTrackMedia = 0x48,
  kCoreGetMediaTrack = 0x49,
  kCoreGetMediaLanguage = 0x4A,
  kCoreIsTrackEnabled = 0x4B,
  kCoreGetMediaHandlerInfo = 0x4C,
  kCoreGetTrackPictureAtTime = 0x4D,
  kCoreNewBlockHandle = 0x4E,
  kCoreGetBlockHandlePointer = 0x4F,
  kCoreLockBlockHandle = 0x50,
  kCoreUnlockBlockHandle = 0x51,
  kCoreGetBlockHandleSize = 0x52,
  kCoreGetBlockHandleError = 0x53,
  kCoreSetBlockHandleSize = 0x54,
  kCoreDisposeBlockHandle = 0x55,
  kCoreGetBlockHandleFlags = 0x56,
  kCoreSetBlockHandleFlags = 0x57,
  kCoreGetMovieMatrix = 0x58,
  kCoreGetTrackMatrix = 0x59,
  kCoreConcatMatrices = 0x5A,
  kCoreGetTrackIntegerSize = 0x5B,
  kCoreCheckTrackVisible = 0x5C,
  kCoreMapRectThroughMatrix = 0x5D,
  kCoreGetAndClearError = 0x5E,
  kCoreAlignWindowForDisplay = 0x5F,
  kCoreNewEmptyBlockHandle = 0x60,
  kCoreSetPaletteEntryReserved = 0x61,
  kCoreSetPaletteTracking = 0x62,
  kCoreRegisterSchedulerTask = 0x63,
  kCoreRemoveSchedulerTask = 0x64,
  kCoreScheduleTaskAt = 0x65,
  kCoreSelectorCount = 0x66
};

/* Errors kept per client. */
enum CinCoreError {
  kCoreErrParameter = -50,
  kCoreErrNoMemory = -108,    /* also: 16 client threads already registered */
  kCoreErrBadBlock = -111,    /* a block handle that is no live entry of the caller's table */
  kCoreErrNotLocked = -623,   /* the block is not locked, or could not be locked */
  kCoreErrNotClient = -2020   /* the calling thread is no client */
};

/* A block table's error when the table could not grow. */
#define CIN_BLOCK_TABLE_FULL 25

/* What a bound call answers while the library is not bound (the program's
 * binding after a failed load, or before the library's first use). */
#define CIN_CORE_UNBOUND ((int32_t)0x80008001)

typedef uint32_t BlockHandle;

/* Block flags (kCoreGetBlockHandleFlags). */
#define CIN_BLOCK_LOCKED 0x80

typedef struct CinBlockArgs { /* LockBlockHandle, UnlockBlockHandle, GetBlockHandleSize, DisposeBlockHandle, GetBlockHandleFlags */
  BlockHandle handle;
} CinBlockArgs;

typedef struct CinNewBlockArgs { /* NewBlockHandle; result: the handle, 0 on failure */
  uint32_t size;
} CinNewBlockArgs;

typedef struct CinBlockPointerArgs { /* GetBlockHandlePointer; result 0 */
  BlockHandle handle;
  void* pointer; /* out: the locked address; null for an unlocked block or one of size 0 */
} CinBlockPointerArgs;

typedef struct CinBlockSizeArgs { /* SetBlockHandleSize; result 0 */
  BlockHandle handle;
  uint32_t size;
} CinBlockSizeArgs;

typedef struct CinBlockFlagsArgs { /* SetBlockHandleFlags; result 0 */
  BlockHandle handle;
  uint8_t flags; /* CIN_BLOCK_LOCKED locks the block, its absence unlocks it */
} CinBlockFlagsArgs;

typedef struct CinPaletteEntryArgs { /* SetPaletteEntryReserved; result 0 */
  int32_t index;  /* 0 to 255 */
  uint32_t flags; /* bit 0x04: colour matching leaves the entry out */
} CinPaletteEntryArgs;

typedef struct CinPaletteTrackingArgs { /* SetPaletteTracking; result 0 */
  uint32_t unused; /* 0 */
  int32_t on;      /* 0 stops following the system palette for the calling client */
} CinPaletteTrackingArgs;

/* A movie's user-data list is a global block handed out as its handle. */
typedef struct CinUserDataTypeArgs { /* CountUserDataItems: result the count; FindNextUserDataType: result the type */
  void* list;    /* the list's global handle */
  uint32_t type; /* the four characters in file order, the first in the low byte; 0: the first type */
} CinUserDataTypeArgs;

typedef struct CinCopyUserDataArgs { /* CopyUserDataItem, CopyUserDataText; result 0 or the error */
  void* list;
  void* handle;       /* optional in/out global handle, resized to what it receives */
  uint32_t type;
  int32_t index;      /* from 1 within the type */
  int32_t regionCode; /* CopyUserDataText only: the text entry's region */
  uint32_t* size;     /* optional out: the data size, or the text's length */
} CinCopyUserDataArgs;

/* ---- Components the library calls ------------------------------------
 * Video-hardware components (interface kCinVideoHardware), selector 0: the
 * access procedure through which the library writes frames for a display
 * mode. The component fills the two texts; `access` stays null when it
 * cannot serve the mode. */
#define CIN_SURFACE_OPEN_ACCESS 0
typedef intptr_t (*CinFrameBufferAccessProc)(uint32_t query, uint32_t argument);
typedef struct CinSurfaceOpenAccessArgs {
  ComponentInstance instance;
  int32_t displayMode;             /* 0: whatever the component serves */
  char* name;                      /* 80 bytes */
  char* description;               /* 82 bytes */
  CinFrameBufferAccessProc access; /* out */
} CinSurfaceOpenAccessArgs;

/* ---- Exports by name ---------------------------------------------------
 * Memory handed between the library and its components: a locked, movable
 * global block, zero-filled. No lock; any thread. */
typedef void* (*CinGetMemoryProc)(uint32_t bytes);                     /* `GetMemory`: null when memory runs out */
typedef void* (*CinReallocateMemoryProc)(void* block, uint32_t bytes); /* `ReallocateMemory`: the new address; null frees the old block */
typedef int32_t (*CinFreeMemoryProc)(void* block); /* `FreeMemory`: 1, or 0 when the block stays locked or cannot be freed */

/* `RecordError`: keeps a non-zero code as the calling client's last error
 * (and first, when it has none); answers the code unchanged. */
typedef int16_t (*CinRecordErrorProc)(int16_t code);

/* `GetDefaultColorTable`: a new GetMemory block holding the library's
 * big-endian colour table for depth 1, 2, 4, 8, 33, 34, 36 or 40; null for
 * another depth. The caller frees it with FreeMemory. */
typedef void* (*CinGetDefaultColorTableProc)(int16_t depth);

/* `VidWindowHook`: the library's window hook, for a window message. */
typedef void (*CinVidWindowHookProc)(void* window, uint32_t message, uintptr_t wParam, intptr_t lParam);

/* Byte order reversal for big-endian movie data. `Flip16`/`Flip32` answer
 * the value with its bytes reversed; `Flip16Many`/`Flip32Many` reverse each
 * of count values in place (any alignment; a count of 0 or below changes
 * nothing). No lock; any thread. */
typedef uint16_t (*CinFlip16Proc)(uint16_t value);
typedef uint32_t (*CinFlip32Proc)(uint32_t value);
typedef void (*CinFlipManyProc)(void* values, int32_t count);

#ifdef __cplusplus
}
#endif

#endif
