// The QUIBscript reader: one statement a line, carried out in order, each
// reporting on standard output what it did.
#ifndef QUIB_MAKER_SCRIPT_READER_H_
#define QUIB_MAKER_SCRIPT_READER_H_

#include <stdio.h>

#include "maker/compress_queue.h"
#include "maker/disk.h"
#include "maker/file_table.h"
#include "maker/maker_settings.h"

namespace quib {

// Bytes that one script line may hold, its line end not counted (in a UTF-8
// script, before its text is converted). The reader holds a line and its
// terminating zero in kScriptLineMax + 1 bytes.
const int kScriptLineMax = 4093;

// Results of ReadScriptLine.
enum ScriptLineResult {
  kLineRead = 0,
  kScriptEnded,       // no line is left: the end of the script, or a Ctrl-Z
  kLineTooLong,       // the line holds more than kScriptLineMax bytes
  kLineHoldsNul,      // the line holds a zero byte
  kScriptUnreadable,  // the system failed to read the script
};

// Reads the next line of `script` (a stream of a QUIBscript, read as bytes)
// into `line`, which holds kScriptLineMax + 1 bytes, without its line end:
// a LF, a CR, or a CR LF pair. A Ctrl-Z byte ends the text, as Windows's
// text mode has it; a last line without a line end is a line too. Returns
// kLineRead, or one of the other results, after which the reading ends.
int ReadScriptLine(FILE* script, char* line);

// Carries out every statement of `script` (a stream of a QUIBscript, opened
// in binary mode) into `settings` and `table`, with the files that it adds
// found and read on `disk`, compressing them on every usable core. Returns
// 0 at the end of the script, or 1 after the first failed statement has
// printed its message.
int ReadScript(const MakerDisk* disk, FILE* script, MakerSettings* settings, FileTable* table);

// ReadScript with the files compressed as `options` say. The messages, the
// table and the result are the same for any options, except that after a
// failure the settings may hold the statements that were read while files
// before the failure were still being compressed.
int ReadScriptWith(const MakerDisk* disk, FILE* script, MakerSettings* settings, FileTable* table,
                   const CompressOptions* options);

// What the caller does once the whole script has been read without a
// failure, while the last files may still be in flight, so that writing
// them out can begin while they are compressed: it enters them, in order,
// with EnterNextFile or DrainCompressQueue (compress_queue.h), and returns
// 0; or 1 when one of them failed, after its messages.
typedef int (*ScriptEndHook)(void* context, CompressQueue* queue);

// ReadScriptWith, calling `at_end` with `context` at the end of the script
// instead of draining the queue itself. Returns 1 after a failed
// statement, else what `at_end` returns.
int ReadScriptThen(const MakerDisk* disk, FILE* script, MakerSettings* settings, FileTable* table,
                   const CompressOptions* options, ScriptEndHook at_end, void* context);

// Sets `out_path` (capacity kPathFieldSize) as the SetOutPath statement
// does for `argument`, whose slashes the reader has made backslashes: empty
// after "-", else the argument less its leading backslashes, ending with
// exactly the backslash that separates it from a file name. Kept to
// kPathFieldSize - 1 bytes, backslash included, cut at a whole character of
// the package code page.
void SetOutputPath(char* out_path, const char* argument);

// Appends "|" and `command` to the command list as ExecFile does, or prints
// one of its two warnings and leaves the list as it is. Prints through
// `queue`, or at once when it is null.
void AppendCommand(MakerSettings* settings, const char* command, CompressQueue* queue);

}  // namespace quib

#endif  // QUIB_MAKER_SCRIPT_READER_H_
