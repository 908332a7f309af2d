// Fixed-point numbers and matrices as the math tests write them.
#pragma once

#include "core/math/fixed_math.h"
#include "core/math/matrix.h"

namespace movielib::core::test_support {

constexpr Fixed F(double value) { return static_cast<Fixed>(value * kFixedOne); }

inline Matrix Identity() {
  Matrix m;
  SetIdentityMatrix(&m);
  return m;
}

}  // namespace movielib::core::test_support
