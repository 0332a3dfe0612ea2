// The compress queue must not show: with any number of workers and files in
// flight, a script gives the messages, the table and the result of a
// reading that compresses each file as soon as it is read.
#include "maker/compress_queue.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>
#include <zlib.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "maker/threads.h"
#include "maker/script_reader.h"
#include "tests/maker_fixture.h"
#include "tests/test_util.h"

namespace quib {
namespace {

std::atomic<int> g_running{0};
std::atomic<int> g_most_running{0};

// zlib's compress, slowed down the more the earlier a file's first byte
// sorts, so that workers finish files out of their order, and failing with
// Z_MEM_ERROR for files that begin with "FAIL". Counts the calls that run
// at once.
int SlowCompress(CompressMemory* memory, Bytef* dest, uLongf* dest_length, const Bytef* source,
                 uLong source_length) {
  const int running = ++g_running;
  for (int most = g_most_running;
       running > most && !g_most_running.compare_exchange_weak(most, running);) {
  }
  if (source_length > 0) {
    std::this_thread::sleep_for(std::chrono::microseconds((255 - source[0]) * 20));
  }
  const int result = source_length >= 4 && memcmp(source, "FAIL", 4) == 0
                         ? Z_MEM_ERROR
                         : CompressWithMemory(memory, dest, dest_length, source, source_length);
  --g_running;
  return result;
}

struct Reading {
  int result = -1;
  std::string out, err;
  std::vector<std::string> entries;  // name, sizes and stream of each entry
  std::string commands;
};

// Scripts and files on a disk held in memory.
class CompressQueueTest : public quib_test::InMemoryDiskTest {
 protected:
  // Reads `script` with `options` into fresh settings and table; with
  // `at_end`, which takes the files in flight at the end of the script.
  Reading Read(const std::string& script, const CompressOptions& options,
               ScriptEndHook at_end = nullptr, void* context = nullptr) {
    files_.AddFile("test.qsc", script);
    FILE* f = disk_->open_read(disk_->context, "test.qsc", kSystemName);
    EXPECT_NE(f, nullptr);
    Reading r;
    if (f == nullptr) return r;
    MakerSettings settings;
    InitMakerSettings(&settings);
    FileTable table;
    memset(&table, 0, sizeof(table));
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    r.result = at_end != nullptr
                   ? ReadScriptThen(disk_, f, &settings, &table, &options, at_end, context)
                   : ReadScriptWith(disk_, f, &settings, &table, &options);
    r.out = testing::internal::GetCapturedStdout();
    r.err = testing::internal::GetCapturedStderr();
    fclose(f);
    for (int32_t i = 0; i < table.count; ++i) {
      const FileEntry& e = table.entries[i];
      r.entries.push_back(std::string(e.out_path) + "|" + e.file_name + "|" +
                          std::to_string(e.uncompressed_size) + "|" +
                          std::string(reinterpret_cast<char*>(e.data), e.compressed_size));
      free(e.data);
    }
    free(table.entries);
    r.commands = settings.commands;
    return r;
  }

  // The reading without workers: each file compressed as soon as it is
  // read, as the one-core machine does it.
  Reading ReadInOrder(const std::string& script) {
    const CompressOptions one_at_a_time = {0, 1, SlowCompress, 0};
    return Read(script, one_at_a_time);
  }

  // Files whose first bytes make SlowCompress finish later ones first.
  void WriteFiles(const std::string& dir, int count, const char* first_bytes = nullptr) {
    files_.AddFolder(dir);
    for (int i = 0; i < count; ++i) {
      std::string bytes = quib_test::NoiseBytes((size_t)(i * 397) % 5000, (uint32_t)i + 1) +
                          std::string((size_t)i * 13, 'a' + (char)(i % 26));
      if (!bytes.empty()) bytes[0] = (char)(i * 37);
      if (first_bytes != nullptr && i == count / 2) bytes = first_bytes + bytes;
      files_.AddFile(dir + "/f" + std::to_string(100 + i), bytes);
    }
  }
};

// Queues of every shape: files in flight bounded by their number alone, and
// by their bytes beyond two for each worker.
const CompressOptions kQueues[] = {
    {1, 1, SlowCompress, 0},
    {1, 4, SlowCompress, 0},
    {3, 2, SlowCompress, 0},
    {4, 8, SlowCompress, 0},
    {8, 16, SlowCompress, 0},
    {kMaxCompressWorkers, kMaxFilesInFlight, SlowCompress, 0},
    {2, 16, SlowCompress, 6000},
    {4, 32, SlowCompress, 1},
    {kMaxCompressWorkers, kMaxFilesInFlight, SlowCompress, 32 * kBytesInFlightPerWorker},
};

TEST_F(CompressQueueTest, AnyQueueGivesTheMessagesAndTableOfTheReadingInOrder) {
  WriteFiles("a", 45);
  WriteFiles("b", 7);
  files_.AddFile("empty", "");
  const std::string script =
      "Name many files\n"
      "AddFile a\\*\n"
      "SetOutPath Second\n"
      "ExecFile first\n"
      "AddFile b\\*\n"
      "AddFile empty\n"
      "Text between two lines of files\n"
      "ExecFile bad|command\n"
      "AddFile b\\f10?\n"
      "Silent\n";
  const Reading in_order = ReadInOrder(script);
  ASSERT_EQ(in_order.result, 0) << in_order.out;
  ASSERT_EQ(in_order.entries.size(), 45u + 7u + 1u + 7u);
  for (const CompressOptions& options : kQueues) {
    SCOPED_TRACE(testing::Message()
                 << options.workers << " workers, " << options.in_flight << " in flight");
    g_most_running = 0;
    const Reading r = Read(script, options);
    EXPECT_EQ(r.result, 0);
    EXPECT_EQ(r.out, in_order.out);
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(r.entries == in_order.entries);
    EXPECT_EQ(r.commands, in_order.commands);
    // The workers compress side by side, never more of them than asked for.
    EXPECT_LE(g_most_running, options.workers);
    if (options.workers > 1) {
      EXPECT_GT(g_most_running, 1);
    }
  }
}

TEST_F(CompressQueueTest, TheFirstFailureEndsTheReadingAsItWouldInOrder) {
  WriteFiles("a", 30, "FAIL");  // a file in the middle fails to compress
  WriteFiles("b", 30);
  files_.AddFile("c/locked.txt", "locked");
  files_.Lock("c/locked.txt");
  struct Case {
    const char* name;
    std::string script;
    const char* tail;  // the end of the reading's messages
  } cases[] = {
      {"a compression fails", "Name x\nAddFile a\\*\nName y\nAddFile b\\*\n",
       "AddFile: could not allocate memory\nAddFile failed on line 2\n"},
      {"a file cannot be opened", "AddFile b\\*\nName y\nAddFile c\\locked.txt\nName z\n",
       "Name set to: \"y\"\nAddFile failed on line 3\n"},
      {"a file is not found", "AddFile b\\*\nText t\nAddFile c\\none\n",
       "Text set to: \"t\"\nAddFile failed on line 3 (file not found)\n"},
      {"a token is invalid", "AddFile b\\*\n\nBogus\nName never\n", "Invalid token on line 3\n"},
      {"a stored name is too long",
       "AddFile b\\*\nSetOutPath " + std::string(255, 'p') + "\nAddFile b\\f101\n",
       "AddFile failed on line 3\n"},
      {"a compression fails before other errors", "AddFile a\\*\nAddFile b\\*\nBogus\n",
       "AddFile failed on line 1\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Reading in_order = ReadInOrder(c.script);
    ASSERT_EQ(in_order.result, 1);
    ASSERT_GE(in_order.out.size(), strlen(c.tail));
    EXPECT_EQ(in_order.out.substr(in_order.out.size() - strlen(c.tail)), c.tail);
    for (const CompressOptions& options : kQueues) {
      SCOPED_TRACE(testing::Message()
                   << options.workers << " workers, " << options.in_flight << " in flight");
      const Reading r = Read(c.script, options);
      EXPECT_EQ(r.result, 1);
      EXPECT_EQ(r.out, in_order.out);
      EXPECT_EQ(r.err, in_order.err);
      EXPECT_TRUE(r.entries == in_order.entries);
    }
  }
}

// zlib's compress after a pause long enough that the reader goes on to the
// next file while this one is still in flight.
int PausingCompress(CompressMemory* memory, Bytef* dest, uLongf* dest_length, const Bytef* source,
                    uLong source_length) {
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  return CompressWithMemory(memory, dest, dest_length, source, source_length);
}

// Queues the files `paths` of `disk` in turn, as the AddFile statements on
// lines 1, 2, ..., into a table whose earlier files hold `held` bytes of
// compressed data, and drains the queue.
Reading QueueIntoHeldTable(const MakerDisk* disk, const std::vector<std::string>& paths,
                           int32_t held, const CompressOptions& options) {
  FileTable table;
  memset(&table, 0, sizeof(table));
  table.total_compressed = held;
  CompressQueue queue;
  Reading r;
  testing::internal::CaptureStdout();
  StartCompressQueue(&queue, &table, &options);
  r.result = 0;
  for (size_t i = 0; i < paths.size() && r.result == 0; ++i) {
    r.result = QueueFile(&queue, disk, paths[i].c_str(), "", (int)i + 1);
  }
  if (r.result == 0) r.result = DrainCompressQueue(&queue);
  StopCompressQueue(&queue);
  r.out = testing::internal::GetCapturedStdout();
  for (int32_t i = 0; i < table.count; ++i) {
    const FileEntry& e = table.entries[i];
    r.entries.push_back(std::string(e.file_name) + "|" + std::to_string(e.uncompressed_size));
    free(e.data);
  }
  free(table.entries);
  return r;
}

TEST_F(CompressQueueTest, NearTheInstallLimitAFileWaitsForTheCompressedSizesOfTheFilesAhead) {
  // 2,000 bytes below the limit, a file of 1,000 bytes in flight counts
  // with its bound, 1,022 bytes, and the next one of 1,000 bytes could not
  // be judged by it: once the first has entered with its few compressed
  // bytes, the second fits; one of 1,995 bytes does not fit even then.
  const int32_t held = (int32_t)kMaxInstallMemory - 2000;
  files_.AddFile("first", std::string(1000, 'a'));
  files_.AddFile("fits", std::string(1000, 'b'));
  files_.AddFile("too_large", std::string(1995, 'c'));
  struct Case {
    const char* what;
    const char* second;
    int result;
    size_t entries;
  } cases[] = {
      {"it fits once the files ahead are in", "fits", 0, 2},
      {"it is too large all the same", "too_large", 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<std::string> paths = {"first", c.second};
    const CompressOptions in_order = {0, 1, CompressWithMemory, 0};
    const Reading expected = QueueIntoHeldTable(disk_, paths, held, in_order);
    ASSERT_EQ(expected.result, c.result) << expected.out;
    ASSERT_EQ(expected.entries.size(), c.entries);
    if (c.result != 0) {
      EXPECT_NE(expected.out.find("\"too_large\" makes the package too large to install"),
                std::string::npos)
          << expected.out;
    }
    for (const CompressOptions& queued :
         {CompressOptions{1, 2, PausingCompress, 0}, CompressOptions{4, 8, PausingCompress, 0}}) {
      SCOPED_TRACE(testing::Message()
                   << queued.workers << " workers, " << queued.in_flight << " in flight");
      const Reading r = QueueIntoHeldTable(disk_, paths, held, queued);
      EXPECT_EQ(r.result, expected.result);
      EXPECT_EQ(r.out, expected.out);
      EXPECT_TRUE(r.entries == expected.entries);
    }
  }
}

std::atomic<bool> g_gate_open{false};

// zlib's compress once the gate is open.
int GatedCompress(CompressMemory* memory, Bytef* dest, uLongf* dest_length, const Bytef* source,
                  uLong source_length) {
  while (!g_gate_open) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return CompressWithMemory(memory, dest, dest_length, source, source_length);
}

TEST_F(CompressQueueTest, BeyondTwoFilesForEachWorkerTheBytesInFlightBoundTheFlight) {
  // One worker, held in its first file: the reader opens two files, then
  // more while those in flight hold fewer bytes than the bound.
  for (int i = 0; i < 4; ++i) files_.AddFile("f" + std::to_string(i), std::string(100, 'a' + i));
  struct Case {
    const char* what;
    int64_t in_flight_bytes;
    int64_t opened_at_once;  // files in flight before the first has entered
  } cases[] = {
      {"no bound of bytes: up to the number in flight", 0, 4},
      {"three files hold the bound", 250, 3},
      {"two files hold it", 200, 2},
      {"two files always fly", 1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g_gate_open = false;
    FileTable table;
    memset(&table, 0, sizeof(table));
    const CompressOptions options = {1, 4, GatedCompress, c.in_flight_bytes};
    CompressQueue queue;
    testing::internal::CaptureStdout();
    StartCompressQueue(&queue, &table, &options);
    // Opens the gate unless the reader finds room for every file at once.
    std::thread opener([] {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      g_gate_open = true;
    });
    int64_t opened_at_once = 0;
    for (int i = 0; i < 4; ++i) {
      ASSERT_EQ(QueueFile(&queue, disk_, ("f" + std::to_string(i)).c_str(), "", i + 1), 0);
      if (queue.entered == 0) opened_at_once = queue.queued;
    }
    opener.join();
    EXPECT_EQ(DrainCompressQueue(&queue), 0);
    StopCompressQueue(&queue);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(opened_at_once, c.opened_at_once);
    EXPECT_EQ(table.count, 4);
    EXPECT_NE(out.find("Added file 4: \"f3\""), std::string::npos) << out;
    for (int32_t i = 0; i < table.count; ++i) free(table.entries[i].data);
    free(table.entries);
  }
}

// SlowCompress once the gate is open.
int GatedSlowCompress(CompressMemory* memory, Bytef* dest, uLongf* dest_length, const Bytef* source,
                      uLong source_length) {
  while (!g_gate_open) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return SlowCompress(memory, dest, dest_length, source, source_length);
}

// What the end of a script saw: the files the table was to hold and those
// that had entered, and how entering the rest went.
struct ScriptEnd {
  int calls = 0;
  int32_t once_drained = -1;
  int32_t entered_at_end = -1;
  int32_t entered_by_one = 0;  // files that each EnterNextFile call added
  bool one_at_a_time = true;   // each call entered exactly one file
};

// The end of a script as the driver takes it: notes what is in flight,
// lets the held workers go, and enters the files one by one.
int EnterOneByOne(void* context, CompressQueue* queue) {
  ScriptEnd* end = static_cast<ScriptEnd*>(context);
  end->calls++;
  end->once_drained = FilesOnceDrained(queue);
  end->entered_at_end = queue->table->count;
  g_gate_open = true;
  while (queue->table->count < end->once_drained) {
    const int32_t before = queue->table->count;
    if (EnterNextFile(queue) != 0) return 1;
    end->entered_by_one += queue->table->count - before;
    if (queue->table->count != before + 1) end->one_at_a_time = false;
  }
  return EnterNextFile(queue);  // none is left: nothing to enter, no failure
}

TEST_F(CompressQueueTest, AtTheEndOfTheScriptTheFilesInFlightEnterOneByOneAsTheyWouldInOrder) {
  WriteFiles("a", 20);
  WriteFiles("b", 20, "FAIL");  // the eleventh of them fails to compress
  struct Case {
    const char* what;
    std::string script;
    int result;
  } cases[] = {
      {"every file enters", "Name x\nAddFile a\\*\nText after the files\n", 0},
      {"a file in flight fails", "AddFile a\\f10?\nAddFile b\\*\nName y\n", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Reading in_order = ReadInOrder(c.script);
    ASSERT_EQ(in_order.result, c.result);
    const CompressOptions held = {4, 64, GatedSlowCompress, 0};
    g_gate_open = false;
    ScriptEnd end;
    const Reading r = Read(c.script, held, EnterOneByOne, &end);
    EXPECT_EQ(r.result, c.result);
    EXPECT_EQ(r.out, in_order.out);
    EXPECT_TRUE(r.entries == in_order.entries);
    // Called once, with every file still in flight behind the held workers.
    EXPECT_EQ(end.calls, 1);
    EXPECT_EQ(end.entered_at_end, 0);
    EXPECT_EQ(end.once_drained, c.result == 0 ? 20 : 30);
    EXPECT_EQ(end.entered_by_one, (int32_t)in_order.entries.size());
    EXPECT_TRUE(end.one_at_a_time);
  }
  // A statement that fails ends the reading before the end of the script.
  ScriptEnd end;
  g_gate_open = true;
  EXPECT_EQ(Read("AddFile a\\*\nBogus\n", kQueues[3], EnterOneByOne, &end).result, 1);
  EXPECT_EQ(end.calls, 0);
}

TEST_F(CompressQueueTest, TheDefaultOptionsUseEveryUsableCore) {
  CompressOptions options;
  DefaultCompressOptions(&options);
  const int cores = CountUsableCores();
  ASSERT_GE(cores, 1);
  const int expected = cores == 1 ? 0 : std::min(cores, kMaxCompressWorkers);
  EXPECT_EQ(options.workers, expected);
  EXPECT_EQ(options.in_flight, expected == 0 ? 1 : kMaxFilesInFlightPerWorker * expected);
  EXPECT_EQ(options.in_flight_bytes, expected * kBytesInFlightPerWorker);
  EXPECT_TRUE(options.compress == CompressWithMemory);
}

}  // namespace
}  // namespace quib
