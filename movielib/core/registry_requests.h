// What the library asks of the registry for the components it uses: the
// next component of a type and subtype, and an instance of it. A registry
// not bound yet answers its failure value, which names no component: these
// answer 0 for it.
#pragma once

#include "cinreg/component_abi.h"

namespace cincore {

ComponentId FindNextComponentOfType(ComponentId after, FourCharCode type, FourCharCode subtype);
ComponentInstance OpenComponentInstance(ComponentId component);

}  // namespace cincore
