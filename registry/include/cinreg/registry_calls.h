/* The registry's own functions: interface code 0 on CINREG's `_EntryPoint`
 * (component_abi.h), one argument record per selector, and the three start
 * and stop exports.
 *
 * Wherever a record names a "component" it may hold a ComponentId or a
 * ComponentInstance: a value that is no component id is taken as an
 * instance and stands for that instance's component.
 *
 * Errors: -108 a table could not grow; -3000 the component or instance does
 * not resolve; -3001 the component still has open instances; -3002 the
 * component is not hidden.
 */
#ifndef CINREG_REGISTRY_CALLS_H
#define CINREG_REGISTRY_CALLS_H

#include "cinreg/component_abi.h"

#ifdef __cplusplus
extern "C" {
#endif

enum CinRegistryError { kCinNoMemory = -108, kCinBadComponent = -3000, kCinStillOpen = -3001, kCinNotHidden = -3002 };

/* Registration flags (selectors 20, 21) and make-default flags (25). */
enum CinRegisterFlags {
  kCinForEveryone = 1, /* owned by no thread; otherwise by the registering thread */
  kCinAfterItsType = 4 /* placed after every component of its type */
};
enum CinDefaultFlags {
  kCinDefaultAnyFlags = 1,        /* the new place ignores the flags */
  kCinDefaultAnyManufacturer = 2, /* ... the manufacturer */
  kCinDefaultAnySubtype = 4       /* ... the subtype */
};

enum CinRegistrySelector {                             /* record; result */
                           kCMgrReserved0 = 0,         /* none; 0 */
                           kCMgrReserved1 = 1,         /* none; 0 */
                           kCMgrHideComponent = 2,     /* CinHideArgs; the component, 0 when already hidden, -3000 */
                           kCMgrCloseInstance = 3,     /* CinInstanceArgs; the component's close answer, -3000 */
                           kCMgrReleaseLibrary = 4,    /* CinLibraryArgs; 0, -1 for a bad library number */
                           kCMgrCanDo = 5,             /* CinCanDoArgs; the component's answer to kCinCanDo */
                           kCMgrGetOpenCount = 6,      /* CinComponentRef; open instances, 0 when it does not resolve */
                           kCMgrCountMatching = 7,     /* CinPatternArgs; registered components matching */
                           kCMgrReserved8 = 8,         /* none; 0 */
                           kCMgrFindNext = 9,          /* CinFindNextArgs; the next match's ComponentId, 0 when none */
                           kCMgrGetLibraryModule = 10, /* CinLibraryArgs; the module handle, 0 when none */
                           kCMgrGetDescription = 11,   /* CinDescriptionArgs; 0, -3000 */
                           kCMgrTakeInstanceError =
                               12, /* CinInstanceArgs; the error word (low 16 bits), then cleared; -3000 */
                           kCMgrGetInstanceStorage = 13, /* CinStorageArgs (out: storage); 0, -3000 (storage 0) */
                           kCMgrGetChangeCount = 14,     /* none; the change counter */
                           kCMgrGetRefValue = 15, /* CinComponentRef; the reference value, 0 when it does not resolve */
                           kCMgrGetVersion = 16,  /* CinInstanceArgs; the component's answer to kCinVersion */
                           kCMgrOpen = 17,        /* CinComponentRef; a new ComponentInstance, 0 on failure */
                           kCMgrLoadLibrary =
                               18, /* CinComponentRef; low 16 bits: library number, 0xFFFF, or 0xF448 (-3000) */
                           kCMgrOpenFirstMatching = 19, /* CinOpenMatchingArgs; an instance, 0 when none opens */
                           kCMgrRegisterComponent =
                               20, /* CinRegisterArgs; the new ComponentId, 0 when nothing was registered */
                           kCMgrRegisterFile = 21,        /* CinRegisterFileArgs; 0, -1 known or unloadable, -108 */
                           kCMgrSetInstanceError = 22,    /* CinInstanceErrorArgs; 0 */
                           kCMgrSetInstanceStorage = 23,  /* CinStorageArgs (in: storage); 0, -3000 */
                           kCMgrSetRefValue = 24,         /* CinRefValueArgs; 0 */
                           kCMgrMakeDefault = 25,         /* CinMakeDefaultArgs; 0, -3000 */
                           kCMgrUnhideComponent = 26,     /* CinComponentRef; 0, -3000, -3002 */
                           kCMgrUnregisterComponent = 27, /* CinComponentRef; 0, -3000, -3001 */
                           kCMgrReserved28 = 28,          /* none; 0 */
                           kCMgrSelectorCount = 29
};

typedef struct CinComponentRef {
  uint32_t component; /* ComponentId or ComponentInstance */
} CinComponentRef;

typedef struct CinHideArgs {
  uint32_t component;
  uint32_t witness; /* a second component or instance; checked, not used */
} CinHideArgs;

typedef struct CinLibraryArgs {
  int16_t library; /* 1-based library number */
} CinLibraryArgs;

typedef struct CinPatternArgs {
  const ComponentDescriptor* pattern;
} CinPatternArgs;

typedef struct CinFindNextArgs {
  uint32_t after; /* search after this component; 0 (or one that does not resolve): from the start */
  const ComponentDescriptor* pattern;
} CinFindNextArgs;

typedef struct CinDescriptionArgs {
  uint32_t component;
  ComponentDescriptor* description; /* out; its flagsMask gets the ComponentId; null copies nothing */
} CinDescriptionArgs;

typedef struct CinStorageArgs {
  ComponentInstance instance;
  uintptr_t storage;
} CinStorageArgs;

typedef struct CinInstanceErrorArgs {
  ComponentInstance instance;
  int16_t error;
} CinInstanceErrorArgs;

typedef struct CinRefValueArgs {
  uint32_t component;
  uint32_t value;
} CinRefValueArgs;

typedef struct CinMakeDefaultArgs {
  uint32_t component;
  uint16_t flags; /* CinDefaultFlags */
} CinMakeDefaultArgs;

typedef struct CinOpenMatchingArgs {
  FourCharCode type;
  FourCharCode subtype;
} CinOpenMatchingArgs;

typedef struct CinRegisterArgs {
  const ComponentDescriptor* descriptor;
  uint16_t flags; /* CinRegisterFlags */
  CinReceiveEntryProc receiveCoreEntry;
  CinReceiveEntryProc receiveRegistryEntry;
} CinRegisterArgs;

typedef struct CinRegisterFileArgs {
  const char* path;
  uint16_t flags; /* CinRegisterFlags */
} CinRegisterFileArgs;

/* Results of _CMgrInitialize. */
#define CIN_STARTED 0
#define CIN_TASK_TABLE_FULL 2

/* The exports of CINREG, looked up by name. */
typedef int32_t (*CinInitializeProc)(void); /* starts the registry for the calling thread */
typedef void (*CinTerminateProc)(void);     /* _CMgrTerminate and _CMgrTerminateTask */

#ifdef __cplusplus
}
#endif

#endif
