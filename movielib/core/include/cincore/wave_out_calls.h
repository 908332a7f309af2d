/* The movie library's wave output: the thirteen waveOut calls its sound
 * output makes, as a table a program may hand it (`SetWaveOutCalls`) so that
 * movie sound goes through the program's own mixer. Handles, formats,
 * headers and position records are the waveOut ones; results are waveOut
 * codes. Without a table the library uses the layer's waveOut.
 *
 * The table is taken before any movie opens its sound output, usually
 * right after the library's start; it is copied. A null table gives the
 * layer's waveOut back. Handles opened through one table must be closed
 * through it: the program keeps its table until its movies are gone.
 */
#ifndef CINCORE_WAVE_OUT_CALLS_H
#define CINCORE_WAVE_OUT_CALLS_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct CinWaveOutCalls {
  uint32_t (*getNumDevs)(void);
  uint32_t (*getDevCaps)(uintptr_t deviceId, void* caps, uint32_t size);
  uint32_t (*open)(void** waveOut, uint32_t deviceId, const void* format, uintptr_t callback, uintptr_t instance,
                   uint32_t flags);
  uint32_t (*close)(void* waveOut);
  uint32_t (*prepareHeader)(void* waveOut, void* header, uint32_t size);
  uint32_t (*unprepareHeader)(void* waveOut, void* header, uint32_t size);
  uint32_t (*write)(void* waveOut, void* header, uint32_t size);
  uint32_t (*pause)(void* waveOut);
  uint32_t (*restart)(void* waveOut);
  uint32_t (*reset)(void* waveOut);
  uint32_t (*getPosition)(void* waveOut, void* time, uint32_t size);
  uint32_t (*getVolume)(void* waveOut, uint32_t* volume);
  uint32_t (*setVolume)(void* waveOut, uint32_t volume);
} CinWaveOutCalls;

/* `SetWaveOutCalls`: 1 when taken; 0 for a table with a missing call (the
 * calls in use stay). */
typedef int32_t (*CinSetWaveOutCallsProc)(const CinWaveOutCalls* calls);

#ifdef __cplusplus
}
#endif

#endif
