// A registry value of the Wine prefix that a test changes and puts back.
#ifndef QUIB_TESTS_REGISTRY_VALUE_H_
#define QUIB_TESTS_REGISTRY_VALUE_H_

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

namespace quib_test {

// A registry value as it was before a test, put back when the object goes;
// a key that did not exist before is removed again. `view` is the registry
// view it lives in: 0 for this program's own, KEY_WOW64_64KEY for the
// 64-bit view of 64-bit Windows (on 32-bit Windows the one view).
class SavedValue {
 public:
  SavedValue(HKEY root, const char* key, const char* value, REGSAM view = 0)
      : root_(root), key_(key), value_(value), view_(view) {
    HKEY h;
    if (RegOpenKeyExA(root_, key_, 0, KEY_READ | view_, &h) != ERROR_SUCCESS) return;
    key_existed_ = true;
    DWORD size = 0;
    if (RegQueryValueExA(h, value_, nullptr, &type_, nullptr, &size) == ERROR_SUCCESS) {
      data_.resize(size);
      existed_ = RegQueryValueExA(h, value_, nullptr, &type_, data_.data(), &size) == ERROR_SUCCESS;
    }
    RegCloseKey(h);
  }
  SavedValue(const SavedValue&) = delete;
  SavedValue& operator=(const SavedValue&) = delete;
  ~SavedValue() {
    if (!key_existed_) {
      RegDeleteKeyExA(root_, key_, view_, 0);
      return;
    }
    HKEY h;
    if (RegCreateKeyExA(root_, key_, 0, nullptr, 0, KEY_WRITE | view_, nullptr, &h, nullptr) !=
        ERROR_SUCCESS) {
      return;
    }
    if (existed_) {
      RegSetValueExA(h, value_, 0, type_, data_.data(), (DWORD)data_.size());
    } else {
      RegDeleteValueA(h, value_);
    }
    RegCloseKey(h);
  }

  // Stores `bytes` (taken as they are, zero byte or not) with `type`.
  void Set(DWORD type, const std::string& bytes) {
    HKEY h;
    ASSERT_EQ(RegCreateKeyExA(root_, key_, 0, nullptr, 0, KEY_WRITE | view_, nullptr, &h, nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExA(h, value_, 0, type, reinterpret_cast<const BYTE*>(bytes.data()),
                             (DWORD)bytes.size()),
              ERROR_SUCCESS);
    RegCloseKey(h);
  }

  // Removes the value, leaving its key.
  void Delete() {
    HKEY h;
    if (RegOpenKeyExA(root_, key_, 0, KEY_WRITE | view_, &h) != ERROR_SUCCESS) return;
    RegDeleteValueA(h, value_);
    RegCloseKey(h);
  }

 private:
  HKEY root_;
  const char* key_;
  const char* value_;
  REGSAM view_;
  DWORD type_ = 0;
  std::vector<BYTE> data_;
  bool existed_ = false;
  bool key_existed_ = false;
};

// A text with its zero byte, as RegSetValueExA stores REG_SZ data.
inline std::string Sz(const std::string& text) {
  return text + std::string(1, '\0');
}

}  // namespace quib_test

#endif  // QUIB_TESTS_REGISTRY_VALUE_H_
