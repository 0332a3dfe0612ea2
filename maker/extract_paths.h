// Where --extract puts each packaged file: a path below the extraction
// folder, worked out from the stored name alone, the same on every
// platform, that can never lead out of that folder or onto a device.
// - A relative name stays as it is: Plugins\a.dll gives Plugins/a.dll.
// - A path variable is a name like any other, so $VISDIR\a.dll goes to a
//   folder named $VISDIR.
// - A name on a drive goes to a folder for the drive, E:\x\y.txt to
//   drive-E/x/y.txt; a name from the root of the install directory's
//   drive to the folder install-drive, \Temp\x.txt to install-drive/Temp/x.txt.
// - Both slashes separate names; empty names and "." are passed over, and
//   each name loses its trailing periods and blanks, as Windows drops them.
// - A name "..", one of periods and blanks only, one with a character that
//   Windows forbids in names (" * : < > ? | and the control characters),
//   and the name of a Windows device (CON, PRN, AUX, NUL, COM1 to COM9,
//   LPT1 to LPT9, with any extension) are refused.
#ifndef QUIB_MAKER_EXTRACT_PATHS_H_
#define QUIB_MAKER_EXTRACT_PATHS_H_

#include <stddef.h>

#include "format/quib_format.h"

namespace quib {

// Room for an extraction path in UTF-8: a stored name of kPathFieldSize - 1
// characters takes at most three bytes for each, behind the drive's folder.
const size_t kExtractPathSize = 1024;

// Why a stored name is not extracted.
enum ExtractRefusal {
  kExtractOk = 0,
  kExtractNotText,    // a byte that is no character of the code page
  kExtractParent,     // the name ".." (the folder above)
  kExtractEmptyName,  // a name of periods and blanks only, which Windows leaves empty
  kExtractForbidden,  // a character that Windows forbids in a name
  kExtractDevice,     // the name of a Windows device
  kExtractNoName,     // no name of a file at all
  kExtractTooLong,    // the path does not fit kExtractPathSize
};

// Room for the part of a stored name that a refusal names.
const size_t kRefusedPartSize = kPathFieldSize;

// Works out the path below the extraction folder for the stored name
// `stored`, a text of code page `code_page`: puts it into `out` (capacity
// `cap`), in UTF-8 with "/" between its names. Returns kExtractOk; or a
// refusal, with the name or character it refuses in `part` (capacity
// `part_cap`, UTF-8; empty for kExtractNotText, kExtractNoName and
// kExtractTooLong), `out` then holding no text.
int ExtractPath(unsigned code_page, const char* stored, char* out, size_t cap, char* part,
                size_t part_cap);

// Whether `name` (one name, no separator) is one that Windows takes for a
// device wherever it stands: CON, PRN, AUX, NUL, COM1 to COM9 and LPT1 to
// LPT9, in any case, alone or with an extension, with trailing blanks and
// periods or not.
bool IsDeviceName(const char* name, size_t length);

}  // namespace quib

#endif  // QUIB_MAKER_EXTRACT_PATHS_H_
