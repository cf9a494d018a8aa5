// PEMB::DvmRepositoryRelation and PEMB::DvmRepositoryRelationMatch: a
// text-link relation as a result repository stores it, and one of its
// occurrences in a document segment.
//
// Input: the relation's concept ids as one element text, ids separated by
// blanks, each looked up in the dictionary; an id that names no concept
// leaves an empty place in the list (see the derived texts below for what
// an empty place gives).
//
// Ownership: a relation owns its matches; it points to the dictionary's
// concepts, never owning them, so the dictionary must outlive it. A match
// points back to its relation.
//
// Thread-safety: none; one thread uses a relation and its matches.
//
// Errors: none; ids that are no numbers read as far as they are numbers.
#ifndef PEMB_EXTRACTOR_DVMREPOSITORYRELATION_H_
#define PEMB_EXTRACTOR_DVMREPOSITORYRELATION_H_

#include <map>
#include <string>
#include <vector>

namespace PEMB {

class DvmConcept;
class DvmDico;
class DvmRepositoryRelation;

class DvmRepositoryRelationMatch {
 public:
  DvmRepositoryRelationMatch(DvmRepositoryRelation& relation, int documentId, int segmentId,
                             int localFreq)
      : relation_(&relation),
        documentId_(documentId),
        segmentId_(segmentId),
        localFreq_(localFreq) {}

  // The relation's id.
  int getId() const;
  int getDocId() const { return documentId_; }
  int getSegmentId() const { return segmentId_; }
  int getLocalFreq() const { return localFreq_; }
  void setLocalFreq(int localFreq) { localFreq_ = localFreq; }
  void setRelation(DvmRepositoryRelation& relation) { relation_ = &relation; }
  // The relation's element pairs.
  std::string getElsPairs() const;
  // The document number and the segment number in decimal, separated by ':'
  // so that (1, 23) and (12, 3) never share a key.
  std::string getKey() const { return makeKey(documentId_, segmentId_); }
  static std::string makeKey(int documentId, int segmentId);

 private:
  DvmRepositoryRelation* relation_;
  int documentId_;
  int segmentId_;
  int localFreq_;
};

class DvmRepositoryRelation {
 public:
  DvmRepositoryRelation(DvmDico& dictionary, int id, int nbOcc, const std::string& elements);
  DvmRepositoryRelation(const DvmRepositoryRelation&) = delete;
  DvmRepositoryRelation& operator=(const DvmRepositoryRelation&) = delete;

  int getId() const { return id_; }
  int getNbOcc() const { return nbOcc_; }
  void setNbOcc(int nbOcc) { nbOcc_ = nbOcc; }
  // Places in the concept list, empty ones included.
  int getNbSlots() const { return static_cast<int>(concepts_.size()); }
  // The number of matches.
  int getNbDocs() const { return static_cast<int>(matches_.size()); }
  bool isObsolete() const { return obsolete_; }
  void setObsolete() { obsolete_ = true; }
  // A null entry is an empty place.
  const std::vector<DvmConcept*>& getConcepts() const { return concepts_; }
  const std::map<std::string, DvmRepositoryRelationMatch>& getRelationMatches() const {
    return matches_;
  }

  // Derived texts. A concept stands for its direct lead (itself without one)
  // in the forms and type ids, and for the root of its lead chain in the ids.
  // An empty place gives "Null" as form and 0 as id and type id.
  //
  // "tt", then "_" and a form per place, then "_Null" up to six parts; more
  // than six places get no "_Null".
  std::string getStringId() const;
  // Per place the root's id (the concept's own when the root's is 0),
  // joined by one blank.
  std::string getElsString() const;
  // Per place the root's id (0 when none) and the type id, the two numbers
  // and the pairs joined by one blank.
  std::string getElsPairs() const;
  // True when some place's concept has type id 0; an empty place does not
  // count.
  bool hasAntilinkConcept() const;

  // Adds a match unless one with the same document and segment exists; then
  // nothing changes.
  void addMatch(int documentId, int segmentId, int localFreq);

 private:
  int id_;
  std::vector<DvmConcept*> concepts_;
  int nbOcc_;
  std::map<std::string, DvmRepositoryRelationMatch> matches_;
  bool obsolete_ = false;
};

}  // namespace PEMB

#endif  // PEMB_EXTRACTOR_DVMREPOSITORYRELATION_H_
