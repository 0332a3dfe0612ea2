// The package as the installer stub holds it: one process-wide record that
// the loader fills once and that every later step of the run reads.
#ifndef QUIB_STUB_PACKAGE_H_
#define QUIB_STUB_PACKAGE_H_

#include "format/package_parser.h"

namespace quib {

// The one package of this process; all zero until LoadPackage fills it.
// Every block it points to lives until the process ends.
extern PackageSettings g_package;

}  // namespace quib

#endif  // QUIB_STUB_PACKAGE_H_
