// PEMB::DvmExtractImp0: the extraction driver of a run. It loads the run's
// language data once (the language dictionary with the user, forced and
// abbreviation terms, the substitution keywords, the part-of-speech
// patterns and the dictionary's two term typers), feeds the corpus through
// the project's document processor one document at a time, has each kept
// document cut into candidate terms (Document::extractOneDoc), and then
// copies the accepted candidates into the concept dictionary's trie, which
// frees the language data again. It also carries the forcing and typing
// steps that the engine facade forwards.
//
// Input: a corpus path or text (extract), with the settings of the
// project's resource. Forms are 8-bit texts of the internal encoding.
//
// Ownership: the caller of the factory deletes the driver, before the
// dictionary and the project, which the driver only borrows. The driver
// owns the language dictionary, the patterns, the substitution keywords and
// its progress reporter (step 1902, "EXTRACTION"); the dictionary owns the
// two term typers that initialise installs and uninitialise deletes. The
// caller deletes every iterator and parser it is given, before the driver.
//
// States: not initialised after construction; initialise (or the first
// extract) loads the data; a complete extract of a language other than 12
// copies the candidates and leaves the driver not initialised again, so the
// next extract (the next language of a run) reloads everything.
//
// Thread-safety: none; every document is extracted on the caller's thread
// through thread slot 0, though per-thread parsers, items and documents
// are made for the resource's thread count.
//
// Limits: language-user-added term lines keep at most 999 bytes of form
// and 9 bytes each of part-of-speech text and flag. Candidate forms of any
// length are handled.
//
// Errors (PEMB::CException, source "../Extractor/src/dvmExtractComponent/
// DvmExtractImp0"): 1305 "No Japanese Analyzer available in this
// environment" from initialise and extract for a resource of language 12;
// code 0 "Execution cancelled by user" at the start of extract, from the
// corpus loop (after the converter is released and what came before is
// kept), and from the forcing and language-12 typing steps; the concept
// dictionary's set-up errors (1115, 1116) pass from initialise, leaving the
// driver not initialised; save raises 1003 naming a file it cannot create
// or write. Exceptions of one document stop the corpus and pass on with
// their code, message, file and line. Warnings go to the callback: 1188
// for a skipped document (not for code 1198), information 1190, 1293, 1294
// and 1295.
#ifndef PEMB_EXTRACTOR_DVMEXTRACTIMP0_H_
#define PEMB_EXTRACTOR_DVMEXTRACTIMP0_H_

#include <map>
#include <string>
#include <vector>

#include "Extractor/src/dvmDocumentProcessor/ParseProgress.h"
#include "Extractor/src/dvmExtractComponent/IDvmExtract.h"
#include "Extractor/src/dvmExtractComponent/LanguageDictionnaryManager.h"
#include "Extractor/src/dvmExtractComponent/PoSManager.h"
#include "common/Export.h"

namespace PEMB {

class CTermTyper;
class Document;
class DvmConcept;
class DvmDico;
class ExtractedConceptsManager;
class IDocumentProcessorItem;
class IDvmDocumentIterator;
class LanguageDictionnaryParser;

// The source name that the exceptions of extraction carry.
inline constexpr char kExtractSourceFile[] = "../Extractor/src/dvmExtractComponent/DvmExtractImp0";

class PEMB_EXPORT DvmExtractImp0 {
 public:
  explicit DvmExtractImp0(DvmDico& dictionary);
  ~DvmExtractImp0();
  DvmExtractImp0(const DvmExtractImp0&) = delete;
  DvmExtractImp0& operator=(const DvmExtractImp0&) = delete;

  // ---------------------------------------------------------------- run data
  // Loads the run's language data; nothing when already initialised.
  void initialise();
  // Frees it (the term typers in every language); nothing when not
  // initialised.
  void uninitialise();
  bool isInitialised() const { return initialised_; }

  // ---------------------------------------------------------------- extraction
  // Adds the corpus (a text for kind 3, else a path of that kind; an empty
  // string adds nothing) to the document processor, extracts every
  // document it holds, reports the kept/skipped summary, then (language
  // other than 12) copies the candidates and in every case merges the
  // types. Returns the sum of the documents' concept counts.
  int extract(std::string& corpus, EXTRACT_CORPUS_TYPE type);
  // Resets `document` for the item and, unless the item is skipped, walks
  // it; with one-pass parsing and a resource that saves results and matches
  // in the repository, hands the document's view to the output repository
  // and adds what it took to the document's concept count. Returns the
  // document's concept count.
  int extractNextDocument(int thread, Document& document, IDocumentProcessorItem& item,
                          LanguageDictionnaryParser* parser, int minChars, bool oneParseSolution,
                          bool textLinkOutput);
  // A new iterator that extracts the corpus document by document and hands
  // out one view per segment (one empty view for a document without);
  // code 0 when a cancellation is already asked.
  IDvmDocumentIterator* createDocumentIterator();
  IDvmDocumentIterator* createIndexedDocumentIterator() { return nullptr; }
  // A new parser over the language dictionary, as extract makes them.
  LanguageDictionnaryParser* createLanguageDictionnaryParser(int maxWordLength);

  // Forwarded to the dictionary.
  int addBuffer(const std::string& text, bool flag, bool keepCounters, bool last);
  DvmConcept* findConceptByForm(const std::string& form);
  ExtractedConceptsManager& getMatches();

  // ---------------------------------------------------------------- candidates
  // Adds the structured-record terms, frees the language data, copies every
  // typed candidate and every untyped one both controls accept into the
  // concept trie, uninitialises the driver and ends the progress step.
  void copyConceptsToTreeContainer();
  // Gives each concept of a type that shares its name with an earlier type
  // that earlier type's id.
  void mergeType();
  // The two extraction controls of an untyped candidate: true to accept.
  // The first may rewrite the form (apostrophe languages: no blank after an
  // apostrophe).
  bool ExtracControl1(std::string& form);
  bool ExtracControl2(std::string& form);

  // ---------------------------------------------------------------- forcing, typing
  void doTermForcing();
  void doTermTyping();
  void addPositiveDictionaries();
  void addInflectedForms(const char* text, int typeId, int mode);
  void addPositiveTerm(const char* text, int typeId);
  void addForcedSynonyms();
  // Types the untyped concepts with `typer`.
  void type(CTermTyper& typer);
  // Gives the resource's forced types to the concepts of their terms.
  void forceType();
  void japaneseType() {}
  // Writes one line per extracted, suppressed and forced concept: surface,
  // type name, extraction counter, grouped counter, forced flag.
  void save(const std::string& path);

  // ---------------------------------------------------------------- parts
  DvmDico& getDictionary() { return dictionary_; }
  ParseProgress& getProgress() { return progress_; }
  LanguageDictionnaryManager& getLanguageDictionary() { return languageDictionary_; }
  PoSManager& getPatterns() { return patterns_; }
  const std::vector<std::string>& getSubstKeywords() const { return substKeywords_; }
  // Sets the progress fields for a pass over the processor's corpus and
  // starts the step for `nbThreads`.
  void startProgress(int nbThreads);

 private:
  using ForcedTerms = std::map<std::string, LanguageDictionnaryTerm>;

  void getForcedTerms(ForcedTerms& terms, bool keywords);
  void getForcedSynonyms(ForcedTerms& terms);
  void addLanguageUserAddedTerms();
  void bringForcedTermsIntoDictionary(ForcedTerms& terms);
  void addStructuredRecordTerms();
  // Empties the language dictionary and the part-of-speech trie.
  void releaseLanguageData();
  void checkCancel(int line);

  bool initialised_ = false;
  LanguageDictionnaryManager languageDictionary_;
  PoSManager patterns_;
  DvmDico& dictionary_;
  std::vector<std::string> substKeywords_;
  ParseProgress progress_{};
};

// The text of warning 1188 for a skipped item: "Skipped document: ", the
// path with "[" extraction id "]" when there is one, else with "[" the
// first 100 characters of the source text ("..." when cut) "]" for a "db"
// path; then "- " and the text of the skip code.
std::string skippedDocumentText(IDocumentProcessorItem& item);

class PEMB_EXPORT DvmExtractFactory {
 public:
  // A new driver over `dictionary`; the int is not used. The caller deletes
  // it.
  static DvmExtractImp0* createDvmExtract(DvmDico& dictionary, int);
};

}  // namespace PEMB

#endif  // PEMB_EXTRACTOR_DVMEXTRACTIMP0_H_
