// The rules that turn a translated key into a KeyEvent, apart from the
// keyboard calls, so that every outcome of ToAscii can be tested.
#pragma once

#include "os/input/key_event.h"

// `translated` and `character` are ToAscii's answer for the key under
// `keyState` (256 bytes, bit 7 = down).
KeyEvent keyEventFromTranslation(UINT virtualKey, LPARAM keyData, const BYTE* keyState,
                                 int translated, WORD character);
