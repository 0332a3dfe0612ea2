#include "maker/compress_queue.h"

#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace quib {

void DefaultCompressOptions(CompressOptions* options) {
  const int cores = CountUsableCores();
  options->workers = cores < 2 ? 0 : cores < kMaxCompressWorkers ? cores : kMaxCompressWorkers;
  options->in_flight = options->workers > 0 ? 2 * options->workers : 1;
  options->compress = compress;
}

// The slot that holds the file read as number `number`.
static QueuedFile* Slot(CompressQueue* queue, int64_t number) {
  return &queue->slots[number % queue->options.in_flight];
}

// A worker: compresses the files in the order in which they were queued,
// until the queue stops.
static void RunWorker(void* argument) {
  CompressQueue* queue = static_cast<CompressQueue*>(argument);
  Lock(queue->monitor);
  for (;;) {
    while (!queue->stopping && queue->claimed == queue->queued) Wait(queue->monitor);
    if (queue->claimed == queue->queued) break;
    QueuedFile* slot = Slot(queue, queue->claimed++);
    Unlock(queue->monitor);
    CompressPendingFile(&slot->file, queue->options.compress);
    Lock(queue->monitor);
    slot->compressed = 1;
    NotifyAll(queue->monitor);
  }
  Unlock(queue->monitor);
}

void StartCompressQueue(CompressQueue* queue, FileTable* table, const CompressOptions* options) {
  memset(queue, 0, sizeof(*queue));
  queue->table = table;
  queue->options = *options;
  int workers = options->workers;
  if (workers > kMaxCompressWorkers) workers = kMaxCompressWorkers;
  if (workers > 0) queue->monitor = CreateMonitor();
  for (int i = 0; queue->monitor != nullptr && i < workers; ++i) {
    Thread* thread = StartThread(RunWorker, queue);
    if (thread == nullptr) break;
    queue->threads[queue->thread_count++] = thread;
  }
  if (queue->thread_count == 0 && queue->monitor != nullptr) {
    DestroyMonitor(queue->monitor);
    queue->monitor = nullptr;
  }
  queue->options.workers = queue->thread_count;
  // Without workers each file is compressed and entered before the next is
  // read: one in flight.
  if (queue->thread_count == 0 || queue->options.in_flight < 1) queue->options.in_flight = 1;
  if (queue->options.in_flight > kMaxFilesInFlight) queue->options.in_flight = kMaxFilesInFlight;
}

// Whether the oldest file in flight has been compressed.
static bool OldestIsCompressed(CompressQueue* queue) {
  if (queue->monitor == nullptr) return true;
  Lock(queue->monitor);
  const bool compressed = Slot(queue, queue->entered)->compressed != 0;
  Unlock(queue->monitor);
  return compressed;
}

// Waits for the oldest file in flight and enters it, then prints its line
// and what was printed after it. Returns 0, or 1 after printing its
// failure.
static int EnterOldest(CompressQueue* queue) {
  QueuedFile* slot = Slot(queue, queue->entered);
  if (queue->monitor != nullptr) {
    Lock(queue->monitor);
    while (!slot->compressed) Wait(queue->monitor);
    Unlock(queue->monitor);
  }
  queue->entered++;
  FileTable* table = queue->table;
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

int QueueFile(CompressQueue* queue, const MakerDisk* disk, const char* path, const char* out_path,
              int line_number) {
  if (queue->failed) return 1;
  while (queue->queued - queue->entered >= queue->options.in_flight) {
    if (EnterOldest(queue) != 0) return 1;
  }
  QueuedFile* slot = Slot(queue, queue->queued);
  FilesAhead ahead;
  CountFilesAhead(queue, &ahead);
  int result = ReadPendingFile(queue->table, &ahead, disk, path, out_path, &slot->file);
  if (result == kWaitForFilesAhead) {
    // Near the installer's limit the files ahead must enter with their
    // compressed sizes before this one can be judged.
    if (DrainCompressQueue(queue) != 0) return 1;
    CountFilesAhead(queue, &ahead);
    result = ReadPendingFile(queue->table, &ahead, disk, path, out_path, &slot->file);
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
  if (queue->monitor == nullptr) {
    CompressPendingFile(&slot->file, queue->options.compress);
    slot->compressed = 1;
    queue->queued++;
    return EnterOldest(queue);
  }
  Lock(queue->monitor);
  queue->queued++;
  NotifyAll(queue->monitor);
  Unlock(queue->monitor);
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

void StopCompressQueue(CompressQueue* queue) {
  if (queue->monitor != nullptr) {
    // Files that no worker has taken are not compressed any more.
    Lock(queue->monitor);
    queue->stopping = 1;
    queue->claimed = queue->queued;
    NotifyAll(queue->monitor);
    Unlock(queue->monitor);
    for (int i = 0; i < queue->thread_count; ++i) JoinThread(queue->threads[i]);
    DestroyMonitor(queue->monitor);
    queue->monitor = nullptr;
  }
  for (int64_t n = queue->entered; n < queue->queued; ++n)
    DiscardPendingFile(&Slot(queue, n)->file);
  queue->entered = queue->queued;
  for (int i = 0; i < kMaxFilesInFlight; ++i) {
    free(queue->slots[i].deferred_output);
    queue->slots[i].deferred_output = nullptr;
    queue->slots[i].deferred_capacity = 0;
  }
  queue->thread_count = 0;
}

}  // namespace quib
