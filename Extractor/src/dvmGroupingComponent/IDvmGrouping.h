// PEMB::IDvmGrouping: the grouping component of one engine run, which puts
// the concepts of the run's concept dictionary that stand for the same thing
// (synonyms, spelling variants, inflected and permuted forms, persons named
// by their surname) under one lead term, and writes and reads the outcome.
//
// Input: the concept dictionary as extraction, forcing and typing left it;
// the settings and lists of its project's linguistic resource (language,
// synonym rules, excluded terms, fuzzy and person grouping, extraction
// frequency). Result files are 8-bit text in the internal encoding, one
// record a line, fields separated by tabs.
//
// Ownership: the caller of the factory deletes the component, before the
// dictionary and its project, which the component only borrows. Iterators
// it hands out are the caller's to delete, before the dictionary.
//
// Thread-safety: none; one thread uses a component and its dictionary.
//
// Limits: Japanese (language 12) is not grouped. Synonym rewriting of one
// concept stops after eleven passes (warning 1304).
//
// Errors: PEMB::CException only. Code 0 "Execution cancelled by user" when
// the callback asks to cancel during doTermGrouping (steps already done keep
// their effect); 1003 "Internal error" naming the file from save and
// writeToFile for a file they cannot create or write; 1289 "Error reading
// file" naming the file from load for a file it cannot read, which then
// changes no concept. Errors of the dictionary and the resource pass on.
#ifndef PEMB_EXTRACTOR_IDVMGROUPING_H_
#define PEMB_EXTRACTOR_IDVMGROUPING_H_

#include <string>

#include "Extractor/src/dvmExtractComponent/IDvmExtract.h"
#include "common/Export.h"

namespace PEMB {

class DvmDico;

// The operations keep this order: callers outside the library reach them
// through the vtable.
class PEMB_EXPORT IDvmGrouping {
 public:
  virtual ~IDvmGrouping() {}

  // Kept for callers that feed rules and born lead terms directly; they do
  // nothing, the rules come from the resource.
  virtual void addSynonymFile(const std::string& path) = 0;
  virtual void addBornLeadTermFile(const std::string& path) = 0;
  virtual void addSynonymRule(const std::string& rule) = 0;
  virtual void addBornLeadTerm(const std::string& term, const std::string& lead) = 0;

  // Groups the dictionary: synonym rules, hyphen and apostrophe variants,
  // key grouping, persons, indirect lead terms, follow terms, excluded
  // terms, then the frequency threshold (match type 9 for the followers of
  // a non-forced lead whose grouped count is below the extraction
  // frequency). Progress 1905 at 0, 20, 30 to 90 and 100 %. Each run
  // starts from the lead terms the concepts have; it may run again.
  virtual void doTermGrouping() = 0;

  // "surface<TAB>lead term" for every indexed concept (match type 6) whose
  // lead-term text differs from its surface.
  virtual void save(const std::string& path) = 0;
  // "form<TAB><TAB>type id" for every concept of the dictionary.
  virtual void writeToFile(const std::string& path) = 0;
  // Reads a file that save wrote: each line's first field is put under the
  // rest of the line (made as a forced term, match type 7, when missing);
  // then every concept without lead becomes its own lead. A line without
  // tab, or whose first field names no concept, is skipped.
  virtual void load(const std::string& path) = 0;

  // The dictionary's concepts of match types {6, 7}, with excluded terms
  // (5) when the flag is set; the caller deletes the iterator.
  virtual IDvmConceptIterator* createConceptIterator(bool withExcluded) = 0;
  // The concept of match type 6 or 7 with the form; null.
  virtual DvmConcept* findConceptByForm(const std::string& form) = 0;
  // Always null.
  virtual DvmConcept* findConceptByPattern(const std::string& pattern) = 0;
  // Does nothing: the component keeps the dictionary it was made with.
  virtual void initDico(DvmDico& dictionary) = 0;
};

class PEMB_EXPORT DvmGroupingFactory {
 public:
  // A new grouping component (a PEMB::DvmGroupingImp0) over `dictionary`,
  // set up for the resource's language; the int is not used.
  static IDvmGrouping* createDvmGrouping(DvmDico& dictionary, int);
};

}  // namespace PEMB

#endif  // PEMB_EXTRACTOR_IDVMGROUPING_H_
