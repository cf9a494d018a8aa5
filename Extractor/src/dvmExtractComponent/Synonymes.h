// Loaders of synonym rules and the substitution that rewrites term forms
// with them.
//
// PEMB::SynonymesLoader reads rule lines from the linguistic resource
// (`loadresources`) or from a rule record file (`loadext`: scrambled records
// as common/DescriptorIO.h reads them) and hands each line to `addRule`:
//   - PEMB::Synonymes keeps them in a PEMB::SynoTable for grouping, which
//     rewrites every concept's surface with `subtitute` before it builds
//     grouping keys;
//   - PEMB::SynonymesForced keeps the rules anchored at both ends ("^ x $")
//     as pairs (x, target) for the extraction driver;
//   - PEMB::SynonymesTarget keeps the targets.
//
// Substitution makes one left-to-right pass over "^ form $", replacing each
// longest rule match by its target; PEMB::AppliedSyno remembers where each
// rule was applied, so repeated passes over one concept never apply a rule
// twice at the same place. A final " $" of a form stays " $" in the result.
//
// Ownership: Synonymes owns its table (made by `init`, deleted by `clean`
// and the destructor); the dictionary and the resource are the caller's.
//
// Thread-safety: none; the passes of one Synonymes share its work buffers.
//
// Errors: a malformed rule line is rejected (-1) and the next one read; when
// the callback's detail switch is on `loadresources` reports it as message
// 1304. A rule file that cannot be opened gives its negative descriptor; a
// file that ends early, without its closing record, or holds a record the
// reader refuses, keeps the rules read before. Nothing else is reported.
#ifndef PEMB_EXTRACTOR_SYNONYMES_H_
#define PEMB_EXTRACTOR_SYNONYMES_H_

#include <ostream>
#include <string>
#include <vector>

#include "Extractor/src/dvmExtractComponent/DvmConcept.h"
#include "Extractor/src/dvmExtractComponent/SynoTable.h"

namespace PEMB {

class IDvmResource;

class SynonymesLoader {
 public:
  virtual ~SynonymesLoader() {}
  // 0 for an accepted line, -1 for a rejected one.
  virtual int addRule(const char* line) = 0;

  // Every user synonym line of the resource; the string is not used.
  void loadresources(IDvmResource& resource, const std::string& unused);
  // Every text record of the file; 0, or the negative descriptor of a file
  // that cannot be opened.
  int loadext(const std::string& path);
};

// Where the rules of a concept's passes were applied.
class AppliedSyno {
 public:
  explicit AppliedSyno(DvmDico& dictionary) : dictionary_(dictionary) {}
  // Records `source` at the positions from `position` on that the target's
  // tokens cover.
  void add(const std::string& source, const std::string& target, int position);
  // The same with the target's token count known.
  void add(const std::string& source, int tokens, int position);
  bool isAlreadyApplied(const std::string& source, int position) const;

 private:
  // The positions first to first + count - 1 of one application.
  struct Application {
    std::string source;
    int first;
    int count;
  };

  DvmDico& dictionary_;
  // A concept's passes apply few rules: a list searched in full is cheapest.
  std::vector<Application> applied_;
};

class Synonymes : public SynonymesLoader {
 public:
  Synonymes() : table_(nullptr), dictionary_(nullptr) {}
  ~Synonymes() override;

  // Keeps the dictionary and makes an empty table (replacing any).
  void init(DvmDico& dictionary);
  void clean();
  // Adds the line with the project's hyphen sensitivity; -1 before init.
  int addRule(const char* line) override;
  void toString(std::ostream& out) const;
  SynoTable* getTable() const { return table_; }

  // One pass over `form` into `out`; returns the number of substitutions.
  // `fullySubstituted` is set (never reset) when a rule covers the whole form
  // on the first pass, or the form is the target of the rule matched at the
  // second position. The last flag does not change the result.
  int subtitute(const std::string& form, std::string& out, AppliedSyno& applied,
                bool* fullySubstituted, bool entity);
  // A rule from "!" and each non-linguistic entity's surface to its
  // normalised form, when the resource extracts entities. Returns 0.
  int loadNoLingEntities(DvmDico& dictionary);

 private:
  Synonymes(const Synonymes&) = delete;
  Synonymes& operator=(const Synonymes&) = delete;

  SynoTable* table_;
  DvmDico* dictionary_;
  // Scratch of subtitute, kept so that a pass allocates nothing once warm.
  std::string anchored_;
  DvmConcept work_;
  std::vector<DvmWord> words_;
};

class SynonymesForced : public SynonymesLoader {
 public:
  int addRule(const char* line) override;
  // Pairs (form, target) one after the other.
  std::vector<std::string>& getForcedSynonyms() { return forced_; }

 private:
  std::vector<std::string> forced_;
};

class SynonymesTarget : public SynonymesLoader {
 public:
  int addRule(const char* line) override;
  std::vector<std::string>& getTargetSynonyms() { return targets_; }

 private:
  std::vector<std::string> targets_;
};

}  // namespace PEMB

#endif  // PEMB_EXTRACTOR_SYNONYMES_H_
