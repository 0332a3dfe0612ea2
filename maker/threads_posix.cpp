// The maker's threads on POSIX: pthreads, and the process's CPU affinity.
#include "maker/threads.h"

#include <malloc.h>
#include <pthread.h>
#include <sched.h>
#include <stdlib.h>
#include <unistd.h>

namespace quib {

int CountUsableCores() {
  cpu_set_t set;
  // The pid 0 asks about the caller, so a run under `taskset -c 0-3` gets 4 here, however many
  // processors the machine has.
  if (sched_getaffinity(0, sizeof(set), &set) == 0 && CPU_COUNT(&set) > 0) return CPU_COUNT(&set);
  // More processors than a cpu_set_t holds: count those online.
  const long online = sysconf(_SC_NPROCESSORS_ONLN);
  // sysconf gives -1 when it cannot tell; 1 then keeps the promise of at least one core.
  return online > 0 ? (int)online : 1;
}

void PrepareHeapForThreads() {
  // A hint: without it the heap grows as before.
  mallopt(M_TOP_PAD, 16 << 20);
}

struct Thread {
  pthread_t id;
  void (*run)(void*);
  void* arg;
};

// A thread's start: runs its function with its argument.
static void* RunThread(void* thread) {
  Thread* t = static_cast<Thread*>(thread);
  t->run(t->arg);
  return nullptr;
}

Thread* StartThread(void (*run)(void* arg), void* arg) {
  Thread* thread = static_cast<Thread*>(malloc(sizeof(Thread)));
  if (thread == nullptr) return nullptr;
  // Both fields must be set before pthread_create, since the new thread may read them before that
  // call returns. RunThread leaves `id` alone, which may not be stored yet by then.
  thread->run = run;
  thread->arg = arg;
  if (pthread_create(&thread->id, nullptr, RunThread, thread) != 0) {
    free(thread);
    return nullptr;
  }
  return thread;
}

void JoinThread(Thread* thread) {
  // The record is freed only after the join, because RunThread reads it on the other thread. Each
  // started thread needs exactly one JoinThread, which ends the life of both the thread and its
  // record.
  pthread_join(thread->id, nullptr);
  free(thread);
}

struct Monitor {
  pthread_mutex_t mutex;
  pthread_cond_t condition;
};

Monitor* CreateMonitor() {
  Monitor* monitor = static_cast<Monitor*>(malloc(sizeof(Monitor)));
  if (monitor == nullptr) return nullptr;
  if (pthread_mutex_init(&monitor->mutex, nullptr) != 0) {
    free(monitor);
    return nullptr;
  }
  // From here a failure has to undo the mutex as well as the memory, in reverse order of their
  // making.
  if (pthread_cond_init(&monitor->condition, nullptr) != 0) {
    pthread_mutex_destroy(&monitor->mutex);
    free(monitor);
    return nullptr;
  }
  return monitor;
}

void DestroyMonitor(Monitor* monitor) {
  pthread_cond_destroy(&monitor->condition);
  pthread_mutex_destroy(&monitor->mutex);
  free(monitor);
}

void Lock(Monitor* monitor) {
  pthread_mutex_lock(&monitor->mutex);
}

void Unlock(Monitor* monitor) {
  pthread_mutex_unlock(&monitor->mutex);
}

void Wait(Monitor* monitor) {
  // Giving up the mutex and starting to sleep are one step, so a change made under the lock after
  // the caller's test cannot slip its notification in before the sleep.
  pthread_cond_wait(&monitor->condition, &monitor->mutex);
}

void NotifyAll(Monitor* monitor) {
  pthread_cond_broadcast(&monitor->condition);
}

void NotifyOne(Monitor* monitor) {
  pthread_cond_signal(&monitor->condition);
}

}  // namespace quib
