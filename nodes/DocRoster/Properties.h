// Properties<T>: the file-list node's parameters, an ordered map from
// parameter name to value. Looking up a name that is not there yields a
// default value (the empty text for Properties<std::string>) and enters it.
//
// Ownership: a value. Thread-safety: one thread at a time. Errors: only
// std::bad_alloc.
#ifndef PEMB_NODES_DOCROSTER_PROPERTIES_H_
#define PEMB_NODES_DOCROSTER_PROPERTIES_H_

#include <map>
#include <string>

template <typename T>
class Properties {
 public:
  Properties() = default;
  virtual ~Properties() = default;
  Properties(const Properties&) = default;
  Properties& operator=(const Properties&) = default;

  // The value of `name`, entered as T() when missing.
  T& operator[](const std::string& name) { return values_[name]; }
  const T& get(const std::string& name) { return values_[name]; }
  // Replaces the value of `name`.
  void set(const std::string& name, const T& value) { values_[name] = value; }
  bool contains(const std::string& name) const { return values_.count(name) != 0; }
  const std::map<std::string, T>& values() const { return values_; }

 private:
  std::map<std::string, T> values_;
};

#endif  // PEMB_NODES_DOCROSTER_PROPERTIES_H_
