// A component file made the way real ones are: a static table and the
// declaration macro.
#include <cstdint>

#include "cinreg/component_declaration.h"

namespace {

std::int32_t Entry(std::uint16_t, std::int16_t selector, std::uintptr_t, void*) {
  return selector == kCinVersion ? 0x00020001 : selector == 0 ? 7 : 0;
}

const ComponentDescriptor kComponents[] = {
    {CIN_FOUR_CC('t', 'e', 's', 't'),
     CIN_FOUR_CC('d', 'e', 'c', 'l'),
     CIN_FOUR_CC('p', 'm', 'r', 'n'),
     0,
     0,
     &Entry,
     {}},
    {CIN_FOUR_CC('t', 'e', 's', 't'),
     CIN_FOUR_CC('d', 'e', 'c', '2'),
     CIN_FOUR_CC('p', 'm', 'r', 'n'),
     0,
     0,
     &Entry,
     {}},
};

}  // namespace

CIN_DECLARE_COMPONENTS(kComponents, nullptr, nullptr)
