// The maker's threads: how many cores it may use, threads that run one
// function, and a monitor (a lock with one condition) for them to share.
// Each platform's implementation is threads_<platform>.cpp.
#ifndef QUIB_MAKER_THREADS_H_
#define QUIB_MAKER_THREADS_H_

namespace quib {

// Counts the processors that this process may run on (its affinity, as
// taskset or the Windows start command set it); at least 1.
int CountUsableCores();

// A thread that StartThread started; opaque.
struct Thread;

// Runs `run(arg)` on a new thread. Returns the thread, or null when none
// could be started.
Thread* StartThread(void (*run)(void* arg), void* arg);

// Waits until `thread` has returned from its function, then releases it.
void JoinThread(Thread* thread);

// A lock and one condition that threads wait for under it; opaque.
struct Monitor;

// Makes a monitor, unlocked. Returns null when it cannot be made.
Monitor* CreateMonitor();

// Releases a monitor that no thread holds or waits for.
void DestroyMonitor(Monitor* monitor);

// Takes the lock, waiting while another thread holds it.
void Lock(Monitor* monitor);

// Gives the lock back.
void Unlock(Monitor* monitor);

// With the lock held: gives it back, sleeps until a NotifyAll (or, rarely,
// for no reason), and takes it again. Callers test their condition anew.
void Wait(Monitor* monitor);

// Wakes every thread in Wait on `monitor`.
void NotifyAll(Monitor* monitor);

// Wakes one thread in Wait on `monitor`, when any waits: for a condition
// that any one of the waiting threads can take up.
void NotifyOne(Monitor* monitor);

}  // namespace quib

#endif  // QUIB_MAKER_THREADS_H_
