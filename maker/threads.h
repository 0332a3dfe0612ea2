// The maker's threads: how many cores it may use, threads that run one
// function, and a monitor (a lock with one condition) for them to share.
// Each platform's implementation is threads_<platform>.cpp.
#ifndef QUIB_MAKER_THREADS_H_
#define QUIB_MAKER_THREADS_H_

namespace quib {

// Counts the processors that this process may run on (its affinity, as
// taskset or the Windows start command set it); at least 1.
int CountUsableCores();

// Readies the heap for threads that allocate side by side, before the
// first of them starts. glibc grows each thread's heap by 128 KiB at a
// time with an mprotect call, which holds the memory map's lock for
// writing and stops every other thread's page faults meanwhile (2,763 of
// them for a pack of 3,000 small files on 15 cores); with a pad of 16 MiB
// a heap grows a few times. Pages never touched take no memory. Windows's
// heap needs nothing of the kind.
void PrepareHeapForThreads();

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
