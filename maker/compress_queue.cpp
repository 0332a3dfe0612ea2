#include "maker/compress_queue.h"

#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace quib {

void DefaultCompressOptions(CompressOptions* options) {
  const int cores = CountUsableCores();
  options->workers = cores < 2 ? 0 : cores < kMaxCompressWorkers ? cores : kMaxCompressWorkers;
  options->in_flight = options->workers > 0 ? kMaxFilesInFlightPerWorker * options->workers : 1;
  options->compress = CompressWithMemory;
  options->in_flight_bytes = options->workers * kBytesInFlightPerWorker;
}

// The slot that holds the file opened as number `number`.
static QueuedFile* Slot(CompressQueue* queue, int64_t number) {
  return &queue->slots[number % queue->options.in_flight];
}

// Reads and compresses the file in `slot`, zlib's state in `memory`.
static void LoadAndCompress(QueuedFile* slot, CompressFunction compress, CompressMemory* memory) {
  slot->loaded = LoadPendingFile(&slot->file, memory);
  if (slot->loaded == kFileRead) CompressPendingFile(&slot->file, compress, memory);
}

// A worker: reads and compresses the files in the order in which they were
// queued, until the queue stops. It wakes the reader only for the file that
// the reader waits for.
static void RunWorker(void* argument) {
  CompressQueue* queue = static_cast<CompressQueue*>(argument);
  CompressMemory memory;
  InitCompressMemory(&memory);
  Lock(queue->work);
  for (;;) {
    while (!queue->stopping && queue->claimed == queue->queued) {
      queue->idle++;
      Wait(queue->work);
      queue->idle--;
    }
    if (queue->claimed == queue->queued) break;
    const int64_t number = queue->claimed++;
    Unlock(queue->work);
    QueuedFile* slot = Slot(queue, number);
    LoadAndCompress(slot, queue->options.compress, &memory);
    Lock(queue->finished);
    slot->compressed = 1;
    if (queue->awaited == number) NotifyOne(queue->finished);
    Unlock(queue->finished);
    Lock(queue->work);
  }
  Unlock(queue->work);
  ReleaseCompressMemory(&memory);
}

// Releases the monitors that `queue` has.
static void DestroyMonitors(CompressQueue* queue) {
  if (queue->work != nullptr) DestroyMonitor(queue->work);
  if (queue->finished != nullptr) DestroyMonitor(queue->finished);
  queue->work = nullptr;
  queue->finished = nullptr;
}

// Releases the slots, with the output deferred behind them, and leaves the
// queue with its lone slot: one file in flight.
static void ReleaseSlots(CompressQueue* queue) {
  for (int i = 0; i < queue->options.in_flight; ++i) free(queue->slots[i].deferred_output);
  if (queue->slots != &queue->lone_slot) free(queue->slots);
  queue->slots = &queue->lone_slot;
  queue->lone_slot.deferred_output = nullptr;
  queue->lone_slot.deferred_capacity = 0;
  queue->options.in_flight = 1;
}

void StartCompressQueue(CompressQueue* queue, FileTable* table, const CompressOptions* options) {
  memset(queue, 0, sizeof(*queue));
  queue->table = table;
  queue->options = *options;
  queue->awaited = -1;
  InitCompressMemory(&queue->memory);
  int workers = options->workers;
  if (workers > kMaxCompressWorkers) workers = kMaxCompressWorkers;
  int in_flight = options->in_flight;
  if (in_flight > kMaxFilesInFlight) in_flight = kMaxFilesInFlight;
  if (workers <= 0 || in_flight < 1) in_flight = 1;
  queue->slots = &queue->lone_slot;
  if (in_flight > 1) {
    void* slots = calloc((size_t)in_flight, sizeof(QueuedFile));
    if (slots != nullptr) {
      queue->slots = static_cast<QueuedFile*>(slots);
    } else {
      // Without room for the files in flight, no worker is of use.
      workers = 0;
      in_flight = 1;
    }
  }
  queue->options.in_flight = in_flight;
  if (workers > 0) {
    queue->work = CreateMonitor();
    queue->finished = CreateMonitor();
    if (queue->work == nullptr || queue->finished == nullptr) DestroyMonitors(queue);
  }
  if (queue->work != nullptr) PrepareHeapForThreads();
  for (int i = 0; queue->work != nullptr && i < workers; ++i) {
    Thread* thread = StartThread(RunWorker, queue);
    if (thread == nullptr) break;
    queue->threads[queue->thread_count++] = thread;
  }
  queue->options.workers = queue->thread_count;
  if (queue->thread_count == 0) {
    // Without workers each file is read, compressed and entered before the
    // next is opened: one in flight.
    DestroyMonitors(queue);
    ReleaseSlots(queue);
  }
}

// Whether the oldest file in flight has been compressed.
static bool OldestIsCompressed(CompressQueue* queue) {
  if (queue->finished == nullptr) return true;
  Lock(queue->finished);
  const bool compressed = Slot(queue, queue->entered)->compressed != 0;
  Unlock(queue->finished);
  return compressed;
}

// Waits for the oldest file in flight and enters it, then prints its line
// and what was printed after it. Returns 0, or 1 after printing its
// failure.
static int EnterOldest(CompressQueue* queue) {
  QueuedFile* slot = Slot(queue, queue->entered);
  if (queue->finished != nullptr) {
    Lock(queue->finished);
    while (!slot->compressed) {
      queue->awaited = queue->entered;
      Wait(queue->finished);
    }
    queue->awaited = -1;
    Unlock(queue->finished);
  }
  queue->entered++;
  queue->bytes_in_flight -= slot->file.size;
  FileTable* table = queue->table;
  if (slot->loaded != kFileRead) {
    ReportReadFailure(&slot->file, slot->loaded);
    printf("AddFile failed on line %d\n", slot->line_number);
    queue->failed = 1;
    return 1;
  }
  if (EnterPendingFile(table, &slot->file) != 0) {
    printf("AddFile failed on line %d\n", slot->line_number);
    queue->failed = 1;
    return 1;
  }
  const FileEntry& entry = table->entries[table->count - 1];
  printf("Added file %d: \"%s\" (%d/%d bytes)\n", table->count, entry.file_name,
         entry.compressed_size, entry.uncompressed_size);
  if (slot->deferred_length > 0) fwrite(slot->deferred_output, 1, slot->deferred_length, stdout);
  slot->deferred_length = 0;
  return 0;
}

// Counts the files in flight, which will enter before the next one read.
static void CountFilesAhead(CompressQueue* queue, FilesAhead* ahead) {
  ahead->count = (int32_t)(queue->queued - queue->entered);
  ahead->bytes = 0;
  ahead->bounds = 0;
  ahead->largest = 0;
  for (int64_t n = queue->entered; n < queue->queued; ++n) {
    const PendingFile& file = Slot(queue, n)->file;
    ahead->bytes += file.size;
    ahead->bounds += (int64_t)file.bound;
    if (file.size > ahead->largest) ahead->largest = file.size;
  }
}

// Whether the next file must wait for the oldest in flight to enter.
static bool FlightIsFull(const CompressQueue* queue) {
  const int64_t count = queue->queued - queue->entered;
  if (count >= queue->options.in_flight) return true;
  if (count < (int64_t)kFilesInFlightPerWorker * queue->options.workers) return false;
  return queue->options.in_flight_bytes > 0 &&
         queue->bytes_in_flight >= queue->options.in_flight_bytes;
}

int QueueFile(CompressQueue* queue, const MakerDisk* disk, const char* path, const char* out_path,
              int line_number) {
  if (queue->failed) return 1;
  while (FlightIsFull(queue)) {
    if (EnterOldest(queue) != 0) return 1;
  }
  QueuedFile* slot = Slot(queue, queue->queued);
  FilesAhead ahead;
  CountFilesAhead(queue, &ahead);
  int result = OpenPendingFile(queue->table, &ahead, disk, path, out_path, &slot->file);
  if (result == kWaitForFilesAhead) {
    // Near the installer's limit the files ahead must enter with their
    // compressed sizes before this one can be judged.
    if (DrainCompressQueue(queue) != 0) return 1;
    CountFilesAhead(queue, &ahead);
    result = OpenPendingFile(queue->table, &ahead, disk, path, out_path, &slot->file);
  }
  if (result != kFileRead) {
    // The files read before this one come first, and a failure among them
    // is the one that ends the reading.
    if (DrainCompressQueue(queue) != 0) return 1;
    ReportReadFailure(&slot->file, result);
    printf("AddFile failed on line %d\n", line_number);
    queue->failed = 1;
    return 1;
  }
  slot->line_number = line_number;
  slot->compressed = 0;
  slot->deferred_length = 0;
  queue->bytes_in_flight += slot->file.size;
  if (queue->work == nullptr) {
    LoadAndCompress(slot, queue->options.compress, &queue->memory);
    slot->compressed = 1;
    queue->queued++;
    return EnterOldest(queue);
  }
  Lock(queue->work);
  queue->queued++;
  if (queue->idle > 0) NotifyOne(queue->work);
  Unlock(queue->work);
  // Those already compressed enter now, so that their messages appear and
  // their slots are free for the next files.
  while (queue->entered < queue->queued && OldestIsCompressed(queue)) {
    if (EnterOldest(queue) != 0) return 1;
  }
  return 0;
}

// Makes room for `more` bytes of deferred output behind `slot`'s file.
// Returns false when there is none.
static bool ReserveDeferredOutput(QueuedFile* slot, size_t more) {
  if (slot->deferred_length + more <= slot->deferred_capacity) return true;
  size_t capacity = slot->deferred_capacity == 0 ? 256 : slot->deferred_capacity;
  while (capacity < slot->deferred_length + more) capacity *= 2;
  void* grown = realloc(slot->deferred_output, capacity);
  if (grown == nullptr) return false;
  slot->deferred_output = static_cast<char*>(grown);
  slot->deferred_capacity = capacity;
  return true;
}

void QueuePrintf(CompressQueue* queue, const char* format, ...) {
  if (queue != nullptr && queue->failed) return;
  va_list args;
  va_start(args, format);
  if (queue == nullptr || queue->entered == queue->queued) {
    vprintf(format, args);
    va_end(args);
    return;
  }
  QueuedFile* last = Slot(queue, queue->queued - 1);
  va_list measure;
  va_copy(measure, args);
  const int length = vsnprintf(nullptr, 0, format, measure);
  va_end(measure);
  if (length >= 0 && ReserveDeferredOutput(last, (size_t)length + 1)) {
    vsnprintf(last->deferred_output + last->deferred_length, (size_t)length + 1, format, args);
    last->deferred_length += (size_t)length;
  } else if (DrainCompressQueue(queue) == 0) {
    // No room to hold the text: it goes out once the files before it are in.
    vprintf(format, args);
  }
  va_end(args);
}

int DrainCompressQueue(CompressQueue* queue) {
  if (queue->failed) return 1;
  while (queue->entered < queue->queued) {
    if (EnterOldest(queue) != 0) return 1;
  }
  return 0;
}

int32_t FilesOnceDrained(const CompressQueue* queue) {
  return queue->table->count + (int32_t)(queue->queued - queue->entered);
}

int EnterNextFile(CompressQueue* queue) {
  if (queue->failed) return 1;
  return queue->entered < queue->queued ? EnterOldest(queue) : 0;
}

void StopCompressQueue(CompressQueue* queue) {
  if (queue->work != nullptr) {
    // Files that no worker has taken are not read any more.
    Lock(queue->work);
    queue->stopping = 1;
    queue->claimed = queue->queued;
    NotifyAll(queue->work);
    Unlock(queue->work);
    for (int i = 0; i < queue->thread_count; ++i) JoinThread(queue->threads[i]);
    DestroyMonitors(queue);
  }
  for (int64_t n = queue->entered; n < queue->queued; ++n)
    DiscardPendingFile(&Slot(queue, n)->file);
  queue->entered = queue->queued;
  queue->bytes_in_flight = 0;
  ReleaseSlots(queue);
  queue->thread_count = 0;
  ReleaseCompressMemory(&queue->memory);
}

}  // namespace quib
