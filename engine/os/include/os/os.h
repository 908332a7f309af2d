// Public header of the OS manager: core, strings, cooperative threads, key
// events and fixed-point helpers.
#pragma once

#include "os/input/key_event.h"
#include "os/math/fixed.h"
#include "os/os_core.h"
#include "os/text/os_strings.h"
#include "os/text/tstring.h"
#include "os/threads/os_threads.h"
