#include "gfx/print/print.h"

void PrintRecord::Release() {
  if (deviceNames != nullptr) GlobalFree(deviceNames);
  if (deviceMode != nullptr) GlobalFree(deviceMode);
  deviceNames = nullptr;
  deviceMode = nullptr;
  documentName.clear();
  documentName.shrink_to_fit();
  valid = 0;
}
