/* The calling interface between the program, the movie library (CINCORE),
 * the component registry (CINREG) and every component file (CINBAR.CVC and
 * the others). Every module includes this header; none includes another's
 * private headers.
 *
 * One shape of call
 * -----------------
 * A library has one entry, `_EntryPoint`, of type CinEntryProc:
 *
 *     int32_t _EntryPoint(uint16_t interfaceCode, int16_t selector, void* args);
 *
 * `selector` names the function; `args` points to that selector's argument
 * record (a C struct declared by the header of the library or interface that
 * owns the selector; null for selectors without arguments). Results are one
 * 32-bit value; a 16-bit result is its low half. Out values are written into
 * fields of the record, never returned as pointers in the result.
 *
 * The movie library's entry ignores the interface code (callers pass 0). The
 * registry's entry reads it: 0 calls a registry function (registry_calls.h);
 * any other code is a call on a component instance of that kind (the
 * CinInterface codes below). An instance call's record begins with a
 * CinInstanceArgs, so the registry finds the instance whatever the selector.
 *
 * An instance that does not resolve (closed, or never opened) answers 0 to a
 * controller call (interface 1) and CIN_BAD_INSTANCE to every other kind; a
 * component whose entry throws answers CIN_COMPONENT_FAILED, so nothing
 * thrown crosses into a caller written in C.
 *
 * Any thread may call the registry. Its functions are serialised by one
 * lock, which a component's own calls back into the registry re-enter; calls
 * on an instance take no lock, so a component instance is its caller's to
 * serialise.
 *
 * The registry passes an instance call to the component's ComponentEntryProc
 * with the caller's record untouched and the call's target beside it: the
 * instance's storage value (registry selector 23 sets it; components keep
 * the address of their per-instance record there) for selectors 0 and up,
 * the instance itself for the registry's own negative selectors. The
 * component's result comes back to the caller unchanged.
 *
 * Numbers, not addresses
 * ----------------------
 * Component ids, instances, library numbers and module handles are 32-bit
 * numbers with tables behind them; a stale number fails its check instead of
 * reaching a reused slot. Values that are addresses (entries, records,
 * storage) are pointers or uintptr_t, never squeezed into 32 bits.
 *
 * Exports by name
 * ---------------
 * What was reached by ordinal number is a named C symbol here. CINREG exports
 * `_EntryPoint`, `_CMgrInitialize`, `_CMgrTerminate`, `_CMgrTerminateTask`;
 * a component file exports `THNGIDENTIFY2` (component_declaration.h builds
 * it). Libraries find each other with the layer's GetModuleHandleA and
 * GetProcAddress.
 */
#ifndef CINREG_COMPONENT_ABI_H
#define CINREG_COMPONENT_ABI_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(__GNUC__)
#define CIN_EXPORT __attribute__((visibility("default")))
#else
#define CIN_EXPORT
#endif

typedef uint32_t ComponentId;       /* low word: table index; high word: hidden x 256 + sequence */
typedef uint32_t ComponentInstance; /* low word: slot index; bits 16-23: sequence (bit 7 set); 24-31: tag */
typedef uint32_t FourCharCode;      /* four characters in reading order: "vhdw" is 0x77646876 */

/* A four-character code from its characters, as the registry stores it. */
#define CIN_FOUR_CC(a, b, c, d)                                                                          \
  ((FourCharCode)(uint8_t)(a) | ((FourCharCode)(uint8_t)(b) << 8) | ((FourCharCode)(uint8_t)(c) << 16) | \
   ((FourCharCode)(uint8_t)(d) << 24))

/* The entry of CINCORE and of CINREG. */
typedef int32_t (*CinEntryProc)(uint16_t interfaceCode, int16_t selector, void* args);

/* A component's entry. `target` is the instance's storage value for
 * selectors 0 and up, the instance (widened) for the negative selectors. */
typedef int32_t (*ComponentEntryProc)(uint16_t interfaceCode, int16_t selector, uintptr_t target, void* args);

/* Called when the registry loads a component for use, before its open runs,
 * with the movie library's entry (null when it is not loaded) and with the
 * registry's own. */
typedef void (*CinReceiveEntryProc)(CinEntryProc entry);

/* Interface codes: what kind of call the registry's entry is asked for. */
enum CinInterface {
  kCinRegistry = 0,        /* registry functions, registry_calls.h */
  kCinMovieController = 1, /* the controller bar */
  kCinImageCodec = 2,      /* "dcmp" components; also the registry's own component calls */
  kCinVideoHardware = 0x16F7,
  kCinDataHandler = 0x16F8,
  kCinMpegDecoder = 0x1765
};

/* The selectors every component answers for the registry itself. */
enum CinComponentSelector {
  kCinOpen = -1,   /* CinComponentArgs; 0 = opened, anything else fails the open */
  kCinClose = -2,  /* CinComponentArgs; the result goes back to the closer */
  kCinCanDo = -3,  /* CinCanDoArgs; whether the component implements that selector */
  kCinVersion = -4 /* CinComponentArgs; the component's version, signed */
};

/* Results of the registry's entry that no registry function or component gives. */
#define CIN_BAD_INSTANCE ((int32_t)0x80008001)     /* an instance call on an instance that does not resolve */
#define CIN_BAD_SELECTOR ((int32_t)0x80008002)     /* a registry selector of 29 or more, or negative */
#define CIN_COMPONENT_FAILED ((int32_t)0x80008003) /* the component's entry ended by throwing */

/* Every instance call's record starts with this. */
typedef struct CinInstanceArgs {
  ComponentInstance instance;
} CinInstanceArgs;

typedef struct CinComponentArgs { /* open, close, version */
  ComponentInstance instance;
  ComponentInstance self; /* the same instance again */
} CinComponentArgs;

typedef struct CinCanDoArgs {
  ComponentInstance instance;
  int32_t selector; /* the selector asked about, sign-extended */
} CinCanDoArgs;

/* What a component declares, and the pattern of every search. */
typedef struct ComponentDescriptor {
  FourCharCode type; /* "dhlr", "vhdw", "play" ... */
  FourCharCode subtype;
  FourCharCode manufacturer; /* "pmrn" for the library's own components */
  uint32_t flags;            /* the top byte also marks the component's instances */
  uint32_t flagsMask;        /* in a pattern: the flag bits that must match; registered: the reference value */
  ComponentEntryProc entry;
  uint32_t reserved[3];
} ComponentDescriptor;

/* What a component file's identification export hands over: a block from
 * GlobalAlloc (moveable, zero-filled), locked, holding this record and
 * after it the `count` descriptors that `descriptors` points to. The
 * registry reads it, checks that the descriptors lie inside the block, and
 * unlocks and frees it. */
typedef struct ComponentIdentifyRecord {
  int32_t version; /* CIN_IDENTIFY_VERSION; a larger or negative one is refused */
  uint16_t count;
  uint16_t unused;
  const ComponentDescriptor* descriptors;
  CinReceiveEntryProc receiveCoreEntry;     /* or null */
  CinReceiveEntryProc receiveRegistryEntry; /* or null */
} ComponentIdentifyRecord;

#define CIN_IDENTIFY_VERSION 0x10000
#define CIN_IDENTIFY_ANSWER CIN_FOUR_CC('t', 'h', 'n', 'g')

/* The identification export, `THNGIDENTIFY2` (older files: `THNGIDENTIFY`):
 * stores the record's address in *record (set to null by the caller) and
 * answers CIN_IDENTIFY_ANSWER; any other answer declares nothing. */
typedef uint32_t (*ComponentIdentifyProc)(ComponentIdentifyRecord** record);

#ifdef __cplusplus
}
#endif

#endif
