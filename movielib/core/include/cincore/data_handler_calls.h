/* Data handlers: components of type "dhlr" through which the movie library
 * reads every byte of a movie file. The library calls them through the
 * registry's entry with interface code kCinDataHandler (component_abi.h);
 * each record below begins with the instance, and each call answers 0 or a
 * negative error.
 *
 * A data reference is a BlockHandle of the calling client's table
 * (core_calls.h) holding a file's path as a NUL-terminated string; a handler
 * reads it, and makes the one it hands back, through the movie library's
 * block selectors. An OS file handle is a HANDLE of the platform layer.
 *
 * Calls on one instance are serialised by the caller (the library makes
 * them under its lock); an instance may be called from any client thread.
 */
#ifndef CINCORE_DATA_HANDLER_CALLS_H
#define CINCORE_DATA_HANDLER_CALLS_H

#include <stdint.h>

#include "cincore/core_calls.h"
#include "cinreg/component_abi.h"

#ifdef __cplusplus
extern "C" {
#endif

#define CIN_DATA_HANDLER_TYPE CIN_FOUR_CC('d', 'h', 'l', 'r')

enum CinDataHandlerSelector {
  kDataHandlerOpenForRead = 0x08,      /* CinInstanceArgs: opens what the data reference or file handle names */
  kDataHandlerCloseForRead = 0x09,     /* CinInstanceArgs */
  kDataHandlerSetDataRef = 0x0A,       /* CinDataRefArgs (in) */
  kDataHandlerGetDataRef = 0x0B,       /* CinDataRefArgs (out: a new block the caller disposes) */
  kDataHandlerTask = 0x0D,             /* CinInstanceArgs: time to do scheduled work */
  kDataHandlerRead = 0x0E,             /* CinDataReadArgs */
  kDataHandlerCancelReads = 0x0F,      /* CinCancelReadsArgs */
  kDataHandlerPrepareToPlay = 0x10,    /* CinInstanceArgs */
  kDataHandlerGetSize = 0x12,          /* CinDataSizeArgs */
  kDataHandlerCanUseDataRef = 0x13,    /* CinCanUseDataRefArgs */
  kDataHandlerGetReadAheadTime = 0x1E, /* CinReadAheadTimeArgs */
  kDataHandlerHintRange = 0x103,       /* CinHintRangeArgs */
  kDataHandlerSetFileHandle = 0x204    /* CinFileHandleArgs */
};

/* What a handler can do with a data reference (kDataHandlerCanUseDataRef).
 * The library asks for kDataHandlerCanRead and prefers handlers that add
 * kDataHandlerReadsWell; it scores the other bits but never asks for them. */
enum CinDataHandlerCapability {
  kDataHandlerCanRead = 0x1,
  kDataHandlerReadsWell = 0x2,
  kDataHandlerCapability8 = 0x8,
  kDataHandlerCapability10 = 0x10,
  kDataHandlerCapability40 = 0x40
};

/* Errors of the file data handler (other handlers may answer others). */
enum CinDataHandlerError {
  kDataHandlerErrIO = -36,         /* the machine refused a read */
  kDataHandlerErrEndOfFile = -39,  /* a read reaches past the end: nothing is read */
  kDataHandlerErrNoFile = -43,     /* the path names no file that can be opened */
  kDataHandlerErrParameter = -50,  /* a bad record, or a call the instance's state does not allow */
  kDataHandlerErrNoMemory = -108,
  kDataHandlerErrCancelled = -128  /* a scheduled read cancelled before it ran */
};

typedef struct CinDataRefArgs {
  ComponentInstance instance;
  BlockHandle dataRef;
} CinDataRefArgs;

typedef struct CinFileHandleArgs {
  ComponentInstance instance;
  void* file;      /* the caller keeps its handle; the handler reads through its own copy */
  uint32_t unused; /* 0 */
} CinFileHandleArgs;

typedef struct CinDataSizeArgs {
  ComponentInstance instance;
  uint32_t size; /* out */
} CinDataSizeArgs;

typedef struct CinCanUseDataRefArgs {
  ComponentInstance instance;
  BlockHandle dataRef;   /* 0: a file handle will be given */
  uint32_t capabilities; /* out: CinDataHandlerCapability bits */
} CinCanUseDataRefArgs;

/* When a scheduled read is wanted: `time` in units of `scale` from now. */
typedef struct CinScheduleRecord {
  int64_t time;
  int32_t scale;
  uint32_t timeBase; /* 0 */
  uint32_t reserved[3];
} CinScheduleRecord;

/* Called once a scheduled read ran, or was cancelled (error kDataHandlerErrCancelled). */
typedef void (*CinReadCompletionProc)(void* destination, int32_t error, uintptr_t refCon);

/* Without a schedule the read is synchronous: every byte is read before the
 * call answers, or the call fails (a read reaching past the end reads
 * nothing). With one it is scheduled: the call answers at once, the read
 * runs at one of the instance's tasks before its time, then the completion
 * is called. A scheduled read without a destination is a read-ahead hint:
 * the handler has the bytes at hand by then. */
typedef struct CinDataReadArgs {
  ComponentInstance instance;
  void* destination;
  uint32_t offset;
  uint32_t count;
  uintptr_t refCon;
  const CinScheduleRecord* schedule; /* null: synchronous */
  CinReadCompletionProc completion;  /* may be null */
} CinDataReadArgs;

typedef struct CinCancelReadsArgs {
  ComponentInstance instance;
  const CinScheduleRecord* which; /* null: every scheduled read */
  int32_t cancel;                 /* 1 */
} CinCancelReadsArgs;

typedef struct CinReadAheadTimeArgs {
  ComponentInstance instance;
  int32_t milliseconds; /* out: how far ahead reads should be scheduled */
} CinReadAheadTimeArgs;

typedef struct CinHintRangeArgs {
  ComponentInstance instance;
  uint32_t flags; /* 0 */
  uint32_t offset;
  uint32_t count;
} CinHintRangeArgs;

#ifdef __cplusplus
}
#endif

#endif
