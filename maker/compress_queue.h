// The files that AddFile lines have read and that wait to be compressed.
// Worker threads compress them while the script reader goes on with the
// script; they enter the file table in the order in which they were read,
// each with its "Added file" line. Whatever the reader prints meanwhile
// waits behind the files read before it, so that the messages, and the
// first failure that ends the run, come out exactly as when every file is
// compressed as soon as it is read.
#ifndef QUIB_MAKER_COMPRESS_QUEUE_H_
#define QUIB_MAKER_COMPRESS_QUEUE_H_

#include <stddef.h>
#include <stdint.h>

#include "maker/file_table.h"
#include "maker/threads.h"

namespace quib {

// Most threads that compress, and most files read and not yet entered.
const int kMaxCompressWorkers = 32;
const int kMaxFilesInFlight = 2 * kMaxCompressWorkers;

// How the queue compresses.
struct CompressOptions {
  int workers;                // threads that compress, 0 to kMaxCompressWorkers
  int in_flight;              // files read and not yet entered, 1 to kMaxFilesInFlight
  CompressFunction compress;  // zlib's compress, or a stand-in in tests
};

// Options for this machine: one worker for each usable core, two files in
// flight for each; on one core none, and each file is compressed on the
// reader's thread as soon as it is read.
void DefaultCompressOptions(CompressOptions* options);

// One file in flight, and the reader's output that was deferred behind it:
// what was printed after the file was read, which goes out once the file
// has entered.
struct QueuedFile {
  PendingFile file;
  int line_number;         // of its AddFile line
  int compressed;          // set by the worker, under the lock
  char* deferred_output;   // malloc'd text printed after the file, or null
  size_t deferred_length;  // bytes in `deferred_output`
  size_t deferred_capacity;
};

// The files in flight of one reading; every member belongs to the queue's
// functions. The files are numbered by the order in which they were read:
// those below `entered` are in the table, those from `entered` to `queued`
// are in flight, in slot number % in_flight, and those below `claimed` have
// been taken by a worker.
struct CompressQueue {
  FileTable* table;
  CompressOptions options;
  Monitor* monitor;  // null when there are no workers
  Thread* threads[kMaxCompressWorkers];
  int thread_count;
  QueuedFile slots[kMaxFilesInFlight];
  int64_t entered;
  int64_t queued;
  int64_t claimed;
  int stopping;  // the workers are to end, under the lock
  int failed;    // a file failed to enter; all after it is dropped
};

// Starts `queue` for `table` with `options`, starting its workers. When a
// thread cannot be started, the queue does with those it has, or with none.
void StartCompressQueue(CompressQueue* queue, FileTable* table, const CompressOptions* options);

// Reads the file at `path` on `disk` for `out_path`, found by the AddFile
// statement on `line_number`, and queues it. Returns 0; or 1 when it or a file before it
// failed, after the messages of the failure, which end the reading:
// AddFile's own and "AddFile failed on line %d\n".
int QueueFile(CompressQueue* queue, const MakerDisk* disk, const char* path, const char* out_path,
              int line_number);

// Prints a message of the reader, printf-style, behind the files in flight.
// After a failure it prints nothing.
void QueuePrintf(CompressQueue* queue, const char* format, ...)
    __attribute__((format(printf, 2, 3)));

// Drains the queue: waits until every file in flight has been entered, with
// its messages. Returns 0; or 1 when one failed, after the messages of the
// failure. A reader that stops with an error of its own drains the queue
// first, and prints its error only when this returns 0.
int DrainCompressQueue(CompressQueue* queue);

// Ends the workers and releases what the queue holds; files still in
// flight are dropped.
void StopCompressQueue(CompressQueue* queue);

}  // namespace quib

#endif  // QUIB_MAKER_COMPRESS_QUEUE_H_
