// What the end-to-end tests of the code pages share: the environment of the
// makers they start, and the locales that the system has.
#ifndef QUIB_TESTS_SCOPED_ENV_H_
#define QUIB_TESTS_SCOPED_ENV_H_

#include <locale.h>
#include <stdlib.h>

#include <string>

namespace quib_test {

// Sets an environment variable for the makers that the test starts, and
// puts back what it was.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    const char* old = getenv(name);
    had_ = old != nullptr;
    if (had_) old_ = old;
    if (value != nullptr) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (had_) {
      setenv(name_, old_.c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  const char* name_;
  bool had_ = false;
  std::string old_;
};

// Whether the system has the locale `name`: without it, Wine would read the
// names of files in ASCII.
inline bool LocaleExists(const char* name) {
  locale_t locale = newlocale(LC_CTYPE_MASK, name, (locale_t)0);
  if (locale == (locale_t)0) return false;
  freelocale(locale);
  return true;
}

}  // namespace quib_test

#endif  // QUIB_TESTS_SCOPED_ENV_H_
