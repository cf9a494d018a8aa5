// The text-link match output: every sentence that goes through text-link
// matching, written with its hits to a file below the output repository
// directory or to the standard output.
//
// - PEMB::PtnMatcherOutputEnv: the destination, the mode bits chosen by a
//   mode letter, the counters shared by every document, the XML head and
//   tail.
// - PEMB::PtnMatcherOutput: the rendered sentences of one document, kept by
//   sentence id until the document is written.
// - PEMB::PtnMatcherOutputDocsManager: documents started under a caller's
//   key and written in the order in which they were started.
//
// Mode letters (first letter of the mode text, either case): B base form;
// C two-rendering form; D trace form; F and R XML with detailed tokens; M and
// P XML with plain tokens; any other letter, or an empty text, the text form.
// No mode text: nothing is written.
//
// Encoding: every text handed in is in the environment's input encoding
// (8-bit); the output is UTF-8.
//
// Ownership: the environment owns its file stream; an output keeps a
// pointer to the environment, which must outlive it; the manager owns its
// environment and its outputs.
//
// Thread-safety: none. Keys separate documents under way at the same time,
// but calls never overlap.
//
// Errors: a file that cannot be opened makes init return -1; the manager then
// stays uninitialised, so nothing is rendered into a failed stream.
// isOutputMode refuses a bit above 7 with std::out_of_range.
// MatchOutputPath throws PEMB::CException 1003 for a file name that would
// leave the output directory. Documents still held when the output closes
// or the manager is destroyed are written in rank order, never dropped.
#ifndef PEMB_EXTRACTOR_PATTERNS_PTNMATCHEROUTPUT_H_
#define PEMB_EXTRACTOR_PATTERNS_PTNMATCHEROUTPUT_H_

#include <bitset>
#include <fstream>
#include <list>
#include <map>
#include <memory>
#include <ostream>
#include <string>

namespace PEMB {

class PtnMatch;
class PtnMatcher;
class SentenceForPtnmatching;

// Numbers one bit of the match output's mode.
enum OutputMode : int {
  OUTPUT_TWO_RENDERINGS = 0,
  OUTPUT_TEXT = 1,
  OUTPUT_BASE = 2,
  OUTPUT_XML = 3,
  OUTPUT_DETAILED_TOKENS = 4,
  OUTPUT_MODE_BIT5 = 5,
  OUTPUT_MODE_BIT6 = 6,
  OUTPUT_TRACE = 7,
};

// The match output's file: `name` joined to `directory`. "stdout" stays
// "stdout". A name that is empty, absolute, or holds '/', '\' or ".." is
// refused with CException 1003 naming it, so the file stays inside the
// directory.
std::string MatchOutputPath(const std::string& directory, const std::string& name);

class PtnMatcherOutputEnv {
 public:
  PtnMatcherOutputEnv() = default;
  // Writes the XML tail while the output is still there, then closes the file.
  ~PtnMatcherOutputEnv();
  PtnMatcherOutputEnv(const PtnMatcherOutputEnv&) = delete;
  PtnMatcherOutputEnv& operator=(const PtnMatcherOutputEnv&) = delete;

  // A null mode clears every bit; a path "stdout" means the standard output.
  // Returns openOutput(true).
  int init(const char* mode, const char* path, bool hitOnly, const char* inEncoding);
  // 0, or -1 when the file cannot be opened (no output stream then).
  int openOutput(bool truncate);
  // Closes the file for good; the standard output is left alone. Returns 0.
  int closeOutput();
  void outputStart(std::ostream& out) const;
  void outputEnd(std::ostream& out) const;

  const char* getInEncoding() const { return inEncoding_.c_str(); }
  bool isDisplayTypeName() const { return mode_.test(OUTPUT_TEXT); }
  bool isHitOnly() const { return hitOnly_; }
  void incrementNbHits() { ++nbHits_; }
  int getNbHits() const { return nbHits_; }
  int incrementDocId() { return ++docId_; }
  int getDocId() const { return docId_; }
  // Null for the standard output or once closed.
  std::ofstream* getFStream() { return file_.get(); }
  // Null when nothing can be written.
  std::ostream* getOutputStream() { return out_; }
  const std::string& getPath() const { return path_; }
  bool isOutputMode(OutputMode bit) const;

 private:
  std::unique_ptr<std::ofstream> file_;
  std::ostream* out_ = nullptr;
  int nbHits_ = 0;
  std::string path_;
  std::bitset<8> mode_;
  bool hitOnly_ = true;
  int docId_ = 0;
  std::string inEncoding_ = "windows-1252";
};

class PtnMatcherOutput {
 public:
  void init(PtnMatcherOutputEnv& env) { env_ = &env; }
  void setRank(int rank) { rank_ = rank; }
  int getRank() const { return rank_; }
  void setProcessed() { processed_ = true; }
  bool isProcessed() const { return processed_; }

  // Renders one sentence and its hits in the environment's form and keeps
  // the text under the sentence id.
  void outputMatches(PtnMatcher& matcher, int sentenceId, SentenceForPtnmatching& sentence,
                     std::list<PtnMatch>& hits, const char* docId, int segmentId);
  // Keeps a line built from texts rendered elsewhere; null texts count as
  // empty. The last three ints are not used.
  void outputMatches(const char* t1, const char* t2, const char* t3, const char* t4, const char* t5,
                     const char* t6, const char* t7, const char* t8, const char* t9,
                     std::string& sentenceText, int sentenceId, int, int, int);
  // Writes the kept texts in sentence-id order and forgets them.
  void flushOutput();

 private:
  PtnMatcherOutputEnv* env_ = nullptr;
  std::multimap<int, std::string> lines_;
  int rank_ = 0;
  bool processed_ = false;
  std::string lastDocId_;
  bool numbered_ = false;
};

class PtnMatcherOutputDocsManager {
 public:
  PtnMatcherOutputDocsManager() = default;
  // Writes the documents still held, in rank order.
  ~PtnMatcherOutputDocsManager();
  PtnMatcherOutputDocsManager(const PtnMatcherOutputDocsManager&) = delete;
  PtnMatcherOutputDocsManager& operator=(const PtnMatcherOutputDocsManager&) = delete;

  // The environment's init; initialised only when the output is open.
  int init(const char* mode, const char* path, bool hitOnly, const char* inEncoding);
  bool isInitialised() const { return initialised_; }
  PtnMatcherOutputEnv& getEnv() { return env_; }

  void startDoc(int key);
  void endDoc(int key);
  void outputMatches(int key, PtnMatcher& matcher, int sentenceId, SentenceForPtnmatching& sentence,
                     std::list<PtnMatch>& hits, const char* docId, int segmentId);
  void outputMatches(int key, const char* t1, const char* t2, const char* t3, const char* t4,
                     const char* t5, const char* t6, const char* t7, const char* t8, const char* t9,
                     std::string& sentenceText, int sentenceId, int, int, int);
  // Writes every document still held, finished or not, in rank order, then
  // closes the environment's file.
  void closeOutput();

 private:
  PtnMatcherOutput* current(int key);
  void writeHeld();

  PtnMatcherOutputEnv env_;
  int nextRank_ = 1;
  std::map<int, PtnMatcherOutput> outputsByRank_;
  std::map<int, int> rankByKey_;
  bool initialised_ = false;
};

}  // namespace PEMB

#endif  // PEMB_EXTRACTOR_PATTERNS_PTNMATCHEROUTPUT_H_
