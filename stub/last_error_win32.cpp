#include <windows.h>

#include "stub/last_error.h"

namespace quib {

uint32_t LastError() {
  const DWORD error = GetLastError();
  return error != 0 ? error : ERROR_GEN_FAILURE;
}

}  // namespace quib
