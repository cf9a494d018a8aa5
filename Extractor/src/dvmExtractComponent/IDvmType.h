// PEMB::IDvmType: one concept type as callers of the engine see it, and
// PEMB::IDvmTypeIterator over a set of them.
//
// Ownership: types belong to the term typer that hands them out; an iterator
// is deleted by its caller and must not outlive its typer.
//
// Thread-safety: read-only after the typer is loaded; the counters are plain
// integers that one thread at a time updates.
//
// Errors: none of these operations throws.
#ifndef PEMB_EXTRACTOR_IDVMTYPE_H_
#define PEMB_EXTRACTOR_IDVMTYPE_H_

#include <string>

#include "common/Export.h"

namespace PEMB {

class PEMB_EXPORT IDvmType {
 public:
  virtual ~IDvmType() {}
  // The resource's type id; 0 for the built-in type "AntiLink".
  virtual int getId() const = 0;
  virtual const std::string& getName() const = 0;
  virtual const std::string& getCode() const = 0;
  virtual bool isNonLingEntity() const = 0;
  virtual bool isUserDefined() const = 0;
  // Occurrences counted, and distinct documents they came from.
  virtual int getNbOcc() const = 0;
  virtual int getNbDocs() const = 0;
  virtual const std::string& getColor() const = 0;
  virtual const std::string& getPoS() const = 0;
};

class PEMB_EXPORT IDvmTypeIterator {
 public:
  virtual ~IDvmTypeIterator() {}
  virtual bool hasMore() = 0;
  // The next type, still owned by its typer; only after hasMore() answered true.
  virtual IDvmType* next() = 0;
};

}  // namespace PEMB

#endif  // PEMB_EXTRACTOR_IDVMTYPE_H_
