// The maker's threads on Windows: Win32 threads, a critical section with a
// condition variable, and the process's affinity mask.
#include "maker/threads.h"

#include <stdlib.h>
#include <windows.h>

namespace quib {

void PrepareHeapForThreads() {}

int CountUsableCores() {
  DWORD_PTR process = 0, system = 0;
  if (!GetProcessAffinityMask(GetCurrentProcess(), &process, &system)) return 1;
  int count = 0;
  // Each step clears the lowest set bit, so the loop runs once per usable processor: 1011 becomes
  // 1010, 1000, then 0, which counts 3.
  for (; process != 0; process &= process - 1) ++count;
  // Windows reports zero masks for a process with threads in several processor groups; the count
  // is then 0 and the answer 1.
  return count > 0 ? count : 1;
}

struct Thread {
  HANDLE handle;
  void (*run)(void*);
  void* arg;
};

// A thread's start: runs its function with its argument.
static DWORD WINAPI RunThread(void* thread) {
  Thread* t = static_cast<Thread*>(thread);
  t->run(t->arg);
  return 0;
}

Thread* StartThread(void (*run)(void* arg), void* arg) {
  Thread* thread = static_cast<Thread*>(malloc(sizeof(Thread)));
  if (thread == nullptr) return nullptr;
  thread->run = run;
  thread->arg = arg;
  // The thread may already run before `handle` is stored; RunThread uses only `run` and `arg`,
  // which are set above.
  thread->handle = CreateThread(nullptr, 0, RunThread, thread, 0, nullptr);
  if (thread->handle == nullptr) {
    free(thread);
    return nullptr;
  }
  return thread;
}

void JoinThread(Thread* thread) {
  // Closing the handle would not stop the thread, so the wait must come first; only then can the
  // record go.
  WaitForSingleObject(thread->handle, INFINITE);
  CloseHandle(thread->handle);
  free(thread);
}

struct Monitor {
  CRITICAL_SECTION lock;
  CONDITION_VARIABLE condition;
};

Monitor* CreateMonitor() {
  Monitor* monitor = static_cast<Monitor*>(malloc(sizeof(Monitor)));
  if (monitor == nullptr) return nullptr;
  InitializeCriticalSection(&monitor->lock);
  InitializeConditionVariable(&monitor->condition);
  return monitor;
}

void DestroyMonitor(Monitor* monitor) {
  // Win32 has no call to delete a condition variable, so only the critical section is torn down.
  DeleteCriticalSection(&monitor->lock);
  free(monitor);
}

void Lock(Monitor* monitor) {
  // The owner may enter a critical section again, but the default mutex of the POSIX
  // implementation does not allow that, so shared callers must not nest Lock.
  EnterCriticalSection(&monitor->lock);
}

void Unlock(Monitor* monitor) {
  LeaveCriticalSection(&monitor->lock);
}

void Wait(Monitor* monitor) {
  // Releases the critical section and sleeps as one step, with no time limit, so only a wake-up
  // ends the wait.
  SleepConditionVariableCS(&monitor->condition, &monitor->lock, INFINITE);
}

void NotifyAll(Monitor* monitor) {
  WakeAllConditionVariable(&monitor->condition);
}

void NotifyOne(Monitor* monitor) {
  WakeConditionVariable(&monitor->condition);
}

}  // namespace quib
