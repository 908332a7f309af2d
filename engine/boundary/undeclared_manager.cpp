// The timer manager using graphics, which it does not link.
#include "timer/timer.h"
#include "gfx/gfx.h"
