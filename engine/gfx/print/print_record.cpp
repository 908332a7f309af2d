#include "gfx/print/print.h"

#include "gfx/print/printer_port.h"

void PrintRecord::Release() {
  // A port still printing from the record must not keep its blocks.
  if (printerPort != nullptr) vorlak::gfx::ForgetPrintRecord(*this);
  if (deviceNames != nullptr) GlobalFree(deviceNames);
  if (deviceMode != nullptr) GlobalFree(deviceMode);
  deviceNames = nullptr;
  deviceMode = nullptr;
  documentName.clear();
  documentName.shrink_to_fit();
  valid = 0;
}
