// The end of the installer's run: the message box that tells the user why,
// and the exit code that tells a deployment tool. The log (install_log.h)
// only records the end; the error that a failure reports is last_error.h's.
#ifndef QUIB_STUB_END_RUN_H_
#define QUIB_STUB_END_RUN_H_

namespace quib {

// Shows the message box `text` under `caption` with the MessageBoxA
// `type`, owned by `owner` (may be null), and returns the answer; shows
// nothing and returns IDABORT when nobody is asked (Unattended), which
// ends the run where a question was asked.
int ShowMessage(void* owner, const char* text, const char* caption, unsigned type);

// Logs the outcome `exit_code` (one of exit_codes.h) and ends the process
// with it.
[[noreturn]] void EndRun(unsigned exit_code);

}  // namespace quib

#endif  // QUIB_STUB_END_RUN_H_
