// A user of the engine reaching into a port's record.
#include "gfx/gfx.h"
#include "gfx/port/port_record.h"
