// Sets or unsets one environment variable for the length of a scope and puts
// back the value it had (or its absence) when the scope ends.
//
// Thread-safety: the environment is process-wide; use only where no other
// thread reads it at the same time.
#ifndef PEMB_TESTSUPPORT_SCOPEDENV_H_
#define PEMB_TESTSUPPORT_SCOPEDENV_H_

#include <cstdlib>
#include <optional>
#include <string>

namespace pemb_test {

class ScopedEnv {
 public:
  explicit ScopedEnv(const char* name) : name_(name) {
    if (const char* v = std::getenv(name)) saved_ = v;
  }
  ~ScopedEnv() {
    if (saved_) {
      ::setenv(name_, saved_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

  void set(const std::string& value) { ::setenv(name_, value.c_str(), 1); }
  void unset() { ::unsetenv(name_); }

 private:
  const char* name_;
  std::optional<std::string> saved_;
};

}  // namespace pemb_test

#endif  // PEMB_TESTSUPPORT_SCOPEDENV_H_
