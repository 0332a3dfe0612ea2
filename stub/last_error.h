// The last Windows error as the stub reports a failure: a code that is
// never 0, for the log's reasons and the message boxes.
#ifndef QUIB_STUB_LAST_ERROR_H_
#define QUIB_STUB_LAST_ERROR_H_

#include <stdint.h>

namespace quib {

// The calling thread's last Windows error; never 0, so that a failure
// that sets none still counts as one (ERROR_GEN_FAILURE then).
uint32_t LastError();

}  // namespace quib

#endif  // QUIB_STUB_LAST_ERROR_H_
