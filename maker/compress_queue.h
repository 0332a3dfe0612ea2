// The files that AddFile lines have opened and that wait to be read and
// compressed. Worker threads read and compress them while the script reader
// goes on with the script; they enter the file table in the order in which
// they were opened, each with its "Added file" line. Whatever the reader
// prints meanwhile waits behind the files opened before it, so that the
// messages, and the first failure that ends the run, come out exactly as
// when every file is read and compressed as soon as it is opened.
#ifndef QUIB_MAKER_COMPRESS_QUEUE_H_
#define QUIB_MAKER_COMPRESS_QUEUE_H_

#include <stddef.h>
#include <stdint.h>

#include "maker/file_table.h"
#include "maker/threads.h"

namespace quib {

// Most threads that compress.
const int kMaxCompressWorkers = 32;

// Files in flight for each worker that are opened whatever their sizes, and
// most files in flight for each worker.
const int kFilesInFlightPerWorker = 2;
const int kMaxFilesInFlightPerWorker = 32;

// Most files opened and not yet entered.
const int kMaxFilesInFlight = kMaxFilesInFlightPerWorker * kMaxCompressWorkers;

// How the queue compresses. Files in flight: up to kFilesInFlightPerWorker
// for each worker of any size, and more, up to `in_flight`, while those in
// flight hold fewer than `in_flight_bytes` bytes, so that small files
// still keep every worker busy while the oldest of them takes its time.
struct CompressOptions {
  int workers;                // threads that read and compress, 0 to kMaxCompressWorkers
  int in_flight;              // most files opened and not yet entered, 1 to kMaxFilesInFlight
  CompressFunction compress;  // CompressWithMemory, or a stand-in in tests
  int64_t in_flight_bytes;    // 0: `in_flight` files whatever their sizes
};

// Bytes of files in flight for each worker beyond its first files: work
// enough for a worker while the reader waits for a core of its own.
const int64_t kBytesInFlightPerWorker = 1024 * 1024;

// Options for this machine: one worker for each usable core, files in
// flight up to kMaxFilesInFlightPerWorker and, beyond the first
// kFilesInFlightPerWorker, kBytesInFlightPerWorker for each; on one core no
// worker, and each file is read and compressed on the reader's thread as
// soon as it is opened.
void DefaultCompressOptions(CompressOptions* options);

// One file in flight, and the reader's output that was deferred behind it:
// what was printed after the file was opened, which goes out once the file
// has entered.
struct QueuedFile {
  PendingFile file;
  int line_number;         // of its AddFile line
  int loaded;              // LoadPendingFile's result, set by the worker
  int compressed;          // set by the worker once it is done, under `finished`
  char* deferred_output;   // malloc'd text printed after the file, or null
  size_t deferred_length;  // bytes in `deferred_output`
  size_t deferred_capacity;
};

// The files in flight of one reading; every member belongs to the queue's
// functions. The files are numbered by the order in which they were opened:
// those below `entered` are in the table, those from `entered` to `queued`
// are in flight, in `slots[number % in_flight]`, and those below `claimed`
// have been taken by a worker. Two monitors, so that each wakes only the
// threads that can go on: idle workers wait on `work` for a file to take,
// the reader waits on `finished` for the oldest file in flight.
struct CompressQueue {
  FileTable* table;
  CompressOptions options;
  Monitor* work;      // guards `queued`, `claimed`, `idle`, `stopping`; null without workers
  Monitor* finished;  // guards each slot's `compressed` and `awaited`; null without workers
  Thread* threads[kMaxCompressWorkers];
  int thread_count;
  QueuedFile* slots;        // `in_flight` of them: a malloc'd array, or `lone_slot`
  QueuedFile lone_slot;     // the slot of a queue with one file in flight
  int64_t entered;          // the reader's alone
  int64_t bytes_in_flight;  // the sizes of the files in flight; the reader's alone
  int64_t queued;
  int64_t claimed;
  int idle;               // workers waiting for a file
  int stopping;           // the workers are to end
  int64_t awaited;        // the file that the reader waits for, or -1
  int failed;             // a file failed to enter; all after it is dropped
  CompressMemory memory;  // the reader's, when it compresses without workers
};

// Starts `queue` for `table` with `options`, starting its workers. When a
// thread cannot be started, the queue does with those it has, or with none.
void StartCompressQueue(CompressQueue* queue, FileTable* table, const CompressOptions* options);

// Opens the file at `path` on `disk` for `out_path`, found by the AddFile
// statement on `line_number`, and queues it to be read and compressed.
// Returns 0; or 1 when it or a file before it failed, after the messages of
// the failure, which end the reading: AddFile's own and "AddFile failed on
// line %d\n". A file that fails once it is opened ends the reading when its
// turn to enter comes, as a later call or the drain tells.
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

// The files that the table will hold once every file in flight has
// entered, as none has failed yet.
int32_t FilesOnceDrained(const CompressQueue* queue);

// Enters the oldest file in flight, waiting for it, with its messages.
// Returns 0, also when none is in flight; or 1 when it or one before it
// failed, after the messages of the failure.
int EnterNextFile(CompressQueue* queue);

// Ends the workers and releases what the queue holds; files still in
// flight are dropped.
void StopCompressQueue(CompressQueue* queue);

}  // namespace quib

#endif  // QUIB_MAKER_COMPRESS_QUEUE_H_
