/* The movie controller's calls: interface kCinMovieController on the
 * registry's entry (component_abi.h), the first field of every record the
 * controller instance. The controller is the component "play" "std "
 * "pmrn" in CINBAR.CVC; the movie library opens it for a movie
 * (kCoreOpenMovieController) and attaches it with CIN_MC_CREATE_FOR_MOVIE
 * (movie_calls.h). Rectangles and times are the library's (CinRect,
 * CinTimeRecord); windows are the layer's window handles. */
#ifndef CINBAR_CONTROLLER_CALLS_H
#define CINBAR_CONTROLLER_CALLS_H

#include <stdint.h>

#include "cincore/movie_calls.h"

#ifdef __cplusplus
extern "C" {
#endif

enum CinControllerSelector {                              /* record; result */
                             kMCActivate = 0,             /* CinMCWindowFlagArgs; the action's result */
                             kMCPerformAction = 1,        /* CinMCActionArgs; the action's result */
                             kMCDrawController = 2,       /* CinInstanceArgs; the action's result */
                             kMCDrawBadge = 3,            /* CinMCBadgeArgs; 0 */
                             kMCGetBoundsRect = 4,        /* CinMCRectArgs (out); 0 */
                             kMCGetStateFlags = 5,        /* CinMCFlagsOutArgs; 0 */
                             kMCGetCurrentTime = 6,       /* CinMCTimeScaleArgs; the movie's current time */
                             kMCGetAttachedMovie = 7,     /* CinInstanceArgs; the movie */
                             kMCIsControllerVisible = 8,  /* CinInstanceArgs; 1 or 0 */
                             kMCRunIdle = 9,              /* CinInstanceArgs; the action's result */
                             kMCIsAttachedToMovie = 10,   /* CinInstanceArgs; 1 or 0 */
                             kMCHandleWindowMessage = 11, /* CinMCWindowMessageArgs; 1 when taken */
                             kMCSendKey = 12,             /* CinMCKeyArgs; the action's result */
                             kMCBindMovieAttached = 13,   /* CinMCBindArgs; 0 */
                             kMCPositionController =
                                 14,              /* CinMCPositionArgs; 0, or -9996 when the bar is not one part high */
                             kMCUnbindMovie = 15, /* CinInstanceArgs; 0 */
                             kMCSetActionCallback = 16,  /* CinMCCallbackArgs; 0 */
                             kMCSetAttachedToMovie = 17, /* CinMCFlagArgs; 0 */
                             kMCSetControllerRect = 18,  /* CinMCRectArgs (in); 0 or -9996 */
                             kMCBindMovie = 19,          /* CinMCBindArgs; 0 */
                             kMCSetVisible = 20,         /* CinMCFlagArgs; 0 */
                             kMCCreateForMovie = 21,     /* CinControllerCreateArgs (movie_calls.h); 0 or -2153 */
                             kMCMovieBoxChanged = 22,    /* CinInstanceArgs; 0 */
                             kMCSendClick = 23           /* CinMCClickArgs; the action's result */
};

/* Results. */
#define CIN_MC_BAD_STATE 0x8002 /* the instance's controller does not check, or a value beyond the movie */
#define CIN_MC_BAD_SELECTOR ((int32_t)0x80008002)
#define CIN_MC_NOT_ONE_PART (-9996) /* the bar ended up shorter or taller than one part */
#define CIN_MC_NO_WINDOW (-2153)    /* the bar's window could not be made */
#define CIN_MC_TABLE_FULL (-2152)   /* 64 controllers of running threads exist */
#define CIN_MC_NO_CLASSES (-108)    /* the window classes could not be registered */

/* Actions (kMCPerformAction); the parameter is a value or the address of
 * the record the line names. */
enum CinControllerAction {
  mcActionIdle = 1,
  mcActionDraw = 2,
  mcActionActivate = 3,
  mcActionDeactivate = 4,
  mcActionMouseDown = 5,              /* CinMCEventRecord* */
  mcActionKey = 6,                    /* CinMCKeyMessage* */
  mcActionPlay = 8,                   /* rate, 16.16; 0 stops */
  mcActionGoToTime = 12,              /* CinTimeRecord* */
  mcActionSetVolume = 14,             /* volume, 256 full, negative muted */
  mcActionGetVolume = 15,             /* int16_t* */
  mcActionStep = 18,                  /* steps, negative backwards, 0 one */
  mcActionSetLooping = 21,            /* flag */
  mcActionGetLooping = 22,            /* int32_t* */
  mcActionSetLoopIsPalindrome = 23,   /* flag */
  mcActionGetLoopIsPalindrome = 24,   /* int32_t* */
  mcActionSetGrowBoxBounds = 25,      /* CinRect* */
  mcActionControllerSizeChanged = 26, /* sent to the callback only */
  mcActionSetSelectionBegin = 29,     /* CinTimeRecord*, value -1 none */
  mcActionSetSelectionDuration = 30,  /* CinTimeRecord* */
  mcActionSetKeysEnabled = 32,        /* flag */
  mcActionGetKeysEnabled = 33,        /* int32_t* */
  mcActionSetPlaySelection = 34,      /* flag */
  mcActionGetPlaySelection = 35,      /* int32_t* */
  mcActionSetUseBadge = 36,           /* flag */
  mcActionGetUseBadge = 37,           /* int32_t* */
  mcActionSetFlags = 38,              /* CinMCFlags */
  mcActionGetFlags = 39,              /* int32_t* */
  mcActionSetPlayEveryFrame = 40,     /* flag */
  mcActionGetPlayEveryFrame = 41,     /* int32_t* */
  mcActionGetPlayRate = 42,           /* int32_t* (16.16, 0 without a movie) */
  mcActionBadgeClick = 44,            /* int32_t* holding 1; sent to the callback only */
  mcActionMovieClick = 45,            /* CinMCEventRecord*; sent to the callback only */
  mcActionGetSliderThumbRect = 49     /* CinRect* */
};

/* The bar's flags (mcActionSetFlags). */
enum CinMCFlags { kMCHideStepButtons = 2, kMCHideVolume = 4, kMCMoviePalette = 8 };
/* The state word (kMCGetStateFlags). */
enum CinMCStateFlags { kMCHasSound = 0x20, kMCPlaying = 0x40, kMCLooping = 0x80, kMCPalindrome = 0x100 };
/* Placement flags (kMCPositionController, CinControllerCreateArgs). */
enum CinMCPlacement { kMCTopLeft = 1, kMCFillArea = 2 };

/* Answers non-zero when it handled the action (the controller then does
 * nothing and answers 0). */
typedef int32_t (*CinMCActionCallback)(ComponentInstance controller, int16_t action, uintptr_t parameter,
                                       uintptr_t userValue);

typedef struct CinMCEventRecord {
  uint16_t what; /* 1 mouse down */
  uint32_t message;
  uint32_t when; /* ms */
  int16_t v;     /* where: y, x in the window */
  int16_t h;
  uint16_t modifiers; /* 0x200 Shift */
} CinMCEventRecord;

typedef struct CinMCKeyMessage {
  void* window;
  uint32_t message;  /* WM_KEYDOWN or WM_KEYUP */
  uint32_t key;      /* virtual key */
  uint32_t keyFlags; /* a key message's lParam (bit 30 repeat, 31 release), or bit 15 for a key up */
  uint32_t time;
} CinMCKeyMessage;

typedef struct CinMCWindowFlagArgs {
  ComponentInstance instance;
  void* window;
  int32_t flag;
} CinMCWindowFlagArgs;

typedef struct CinMCActionArgs {
  ComponentInstance instance;
  int32_t action;
  uintptr_t parameter;
} CinMCActionArgs;

typedef struct CinMCBadgeArgs {
  ComponentInstance instance;
  uintptr_t unused;
  void** region; /* out: the badge's region (the controller keeps it) or null */
} CinMCBadgeArgs;

typedef struct CinMCRectArgs {
  ComponentInstance instance;
  CinRect* rect;
} CinMCRectArgs;

typedef struct CinMCFlagsOutArgs {
  ComponentInstance instance;
  uint32_t* flags;
} CinMCFlagsOutArgs;

typedef struct CinMCTimeScaleArgs {
  ComponentInstance instance;
  int32_t* timeScale; /* optional out */
} CinMCTimeScaleArgs;

typedef struct CinMCWindowMessageArgs {
  ComponentInstance instance;
  void* window;
  uint32_t message;
  uintptr_t wParam;
  intptr_t lParam;
} CinMCWindowMessageArgs;

typedef struct CinMCKeyArgs {
  ComponentInstance instance;
  int32_t key;
  int32_t keyFlags; /* bit 15: the key goes up */
} CinMCKeyArgs;

typedef struct CinMCBindArgs {
  ComponentInstance instance;
  CinMovie movie;
  void* window;
  int32_t x;
  int32_t y;
} CinMCBindArgs;

typedef struct CinMCPositionArgs {
  ComponentInstance instance;
  const CinRect* movieRect; /* or null */
  const CinRect* barRect;   /* or null */
  uint32_t flags;
} CinMCPositionArgs;

typedef struct CinMCCallbackArgs {
  ComponentInstance instance;
  CinMCActionCallback callback;
  uintptr_t userValue;
} CinMCCallbackArgs;

typedef struct CinMCFlagArgs {
  ComponentInstance instance;
  int32_t flag;
} CinMCFlagArgs;

typedef struct CinMCClickArgs {
  ComponentInstance instance;
  void* window;
  int32_t point; /* v (y) in the low half, h (x) in the high half */
  uint32_t time;
  int32_t modifiers;
} CinMCClickArgs;

#ifdef __cplusplus
}
#endif

#endif
