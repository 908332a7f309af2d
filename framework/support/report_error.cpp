#include "support/report_error.h"

// Reports go nowhere: the program shows no message box and writes no log
// line for them; each caller has already decided what its failure means.
void ReportError(const char*, std::int32_t, std::int32_t, const char*) {}

std::int32_t ReportAllocFailure(std::int32_t code) {
  ReportError("Memory Allocation Failure", code, 0, "");
  return 0;
}
