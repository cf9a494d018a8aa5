// PEMB::PtnSet: the patterns of one text-link pattern set, compiled into one
// expression of the word-pattern engine (rexo/rexo.h).
//
// Input: patterns under order keys (byte order, so "10" comes before "9").
// init joins their expanded values into one expression, one sub-expression
// line per pattern, then the ordered clauses "'1'" to "'N'": the engine's
// clause k names the pattern at position k - 1. Thread 0's handle is
// compiled; every further thread gets a duplicate (rexodup).
//
// Ownership: the set owns its stored pattern copies, their parts and its
// handles, freed with the set (duplicates before the compiled handle).
//
// Thread-safety: set-up on one thread; afterwards each thread runs only the
// handle of its own index. Compilations of different sets may run at once.
//
// Limits and errors: init returns 0, -10 (more than 1024 sub-expressions,
// no report) or -1 (the expression refused: three lines on standard output,
// the text in getError()). A pattern whose expanded value is empty, holds a
// line break or begins with a quote would shift the clause numbers: it is
// left out of the set with a warning (level 4) to the resource's callback.
// In check mode each pattern is compiled alone, each refused one reported
// by an information message (level 3), nothing is kept compiled and the
// result is 0. A set that is not compiled must not be run.
#ifndef PEMB_EXTRACTOR_PTNSET_H_
#define PEMB_EXTRACTOR_PTNSET_H_

#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "Extractor/src/patterns/PtnExpansable.h"
#include "rexo/rexo.h"

namespace PEMB {

class IDvmResource;

class IPatternIterator {
 public:
  virtual ~IPatternIterator() {}
  virtual bool hasMore() = 0;
  virtual Pattern* next() = 0;
};

class PtnSet {
 public:
  PtnSet(int id, const std::string& name, int threadCount);
  ~PtnSet();
  PtnSet(const PtnSet&) = delete;
  PtnSet& operator=(const PtnSet&) = delete;

  // Builds and compiles the expression; 0, -1 or -10. `resource` (may be
  // null) gives the callback for progress, warnings and check reports.
  int init(IDvmResource* resource, bool checkMode);
  // Stores a copy unless the key is taken; whether it was stored.
  bool addPattern(const std::string& orderKey, const Pattern& pattern);
  // The handle of a thread; null for an index outside the thread count.
  RexoHandle* getRexoExp(int thread);
  // The pattern at position k in key order; null past the end.
  Pattern* getPattern(int k);
  // New iterator in key order; the caller deletes it.
  IPatternIterator* getPatterns();

  const std::string& getName() const { return name_; }
  int getId() const { return id_; }
  int getNbPatterns() const { return static_cast<int>(patterns_.size()); }
  bool isCompiled() const { return compiled_; }
  const std::string& getExpression() const { return expression_; }
  const std::string& getError() const { return error_; }
  void getVariableList(std::set<std::string>& names);
  // <set name="..">, the patterns' dumps, the escaped expression.
  void toXml(std::ostream& out);

  // The excerpt of `text` around the refused position p and the text that
  // lines the caret up under it.
  static std::string excerpt(const std::string& text, int p);
  static std::string caretPrefix(const std::string& text, int p);

 private:
  void freeHandles();
  // Rebuilds order_ when patterns_ changed since.
  void refreshOrder();

  bool compiled_ = false;
  std::string name_;
  int id_;
  std::map<std::string, Pattern> patterns_;
  // The patterns in key order, for the engine's clause numbers; rebuilt by
  // init and by the first lookup after patterns_ changed.
  std::vector<Pattern*> order_;
  bool orderStale_ = true;
  std::string expression_;
  std::vector<RexoHandle> handles_;
  int threadCount_;
  std::string error_;
};

}  // namespace PEMB

#endif  // PEMB_EXTRACTOR_PTNSET_H_
