// smidquib: turns a QUIBscript into a QUIBfile.
#include <stdio.h>

#include "maker/driver.h"

int main(int argc, char** argv) {
  // Every line on standard error goes out as it is written, behind what
  // standard output holds (the maker flushes that first), so that a log
  // that takes both streams has them in order. Windows's C library would
  // otherwise hold standard error in a buffer whenever it is not a
  // console, and write it out at the end.
  setvbuf(stderr, nullptr, _IONBF, 0);
  return quib::RunMaker(argc, argv);
}
