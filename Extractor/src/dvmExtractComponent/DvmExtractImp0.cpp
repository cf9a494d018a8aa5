/*
 * Runs the extraction on one thread. initialise loads the language dictionary (separators,
 * user-added terms, the compiled dictionary, forced terms and synonyms, abbreviations, keywords),
 * the patterns and the two term typers, and copies forced terms and their types into the DvmDico.
 * extract calls initialise, feeds the corpus to the document processor and walks its documents one
 * by one through slot 0 of the per-thread parsers, items and documents, counting kept and skipped
 * ones. Each document is extracted into the dictionary and, when the resource asks for it, saved
 * to the output repository through a DvmDocumentImp view. uninitialise releases the language data
 * and the typers, and the destructor calls it.
 */
#include "Extractor/src/dvmExtractComponent/DvmExtractImp0.h"

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

#include "Extractor/src/dvmDocumentProcessor/ConverterGuard.h"
#include "Extractor/src/dvmDocumentProcessor/DocumentProcessorItem.h"
#include "Extractor/src/dvmDocumentProcessor/documentProcessor.h"
#include "Extractor/src/dvmExtractComponent/Document.h"
#include "Extractor/src/dvmExtractComponent/DvmDico.h"
#include "Extractor/src/dvmExtractComponent/DvmDocumentImp.h"
#include "Extractor/src/dvmExtractComponent/ExtractionDocumentIterator.h"
#include "Extractor/src/dvmExtractComponent/IDvmRepository.h"
#include "Extractor/src/dvmExtractComponent/LanguageDictionnaryParser.h"
#include "Extractor/src/dvmExtractComponent/Synonymes.h"
#include "Extractor/src/dvmPrefComponent/MsgListExtractor.h"
#include "Extractor/src/dvmProjectComponent/IDvmProject.h"
#include "Extractor/src/dvmResource/DvmResourceItems.h"
#include "Extractor/src/dvmResource/IDvmResource.h"
#include "Extractor/src/normalisation/Flexion.h"
#include "common/CException.h"
#include "common/CMessage.h"
#include "common/DvorexProgressMsg.h"
#include "common/FileUtil.h"
#include "common/ICallback.h"

namespace PEMB {

namespace {

// kExtractionCode - 1900 gives step number 2 for the step message that extract reports.
constexpr int kExtractionCode = 1902;  // step 2, EXTRACTION
// Skipped documents with this code are counted but get no warning.
constexpr int kEmptyRecord = 1198;
// A database source text longer than this is cut to 100 characters plus "..." in the skip warning.
constexpr size_t kShownSourceText = 100;

// A blank makes a multi-word entry: the parser gives those 's'.
const char* posOfForm(const std::string& form) {
  // For example, "new york" gives "s" and "york" gives "u".
  return form.find(' ') != std::string::npos ? "s" : "u";
}

}  // namespace

// Builds the warning for a skipped item: the text of message 1188, the path, then either the
// extract id in brackets or, for a .db path without an id, the start of the source text. Last
// comes the text of the skip error code. Null strings from the item are read as empty.
std::string skippedDocumentText(IDocumentProcessorItem& item) {
  std::string text = messageText(1188) + ": ";
  const char* path = item.getPath() != nullptr ? item.getPath() : "";
  const std::string extractId = item.getExtractId() != nullptr ? item.getExtractId() : "";
  text += path;
  if (!extractId.empty()) {
    text += "[" + extractId + "]";
  } else if (std::string(getExtension(path)) == "db") {
    std::string source = item.getOriginalText() != nullptr ? item.getOriginalText() : "";
    if (source.size() > kShownSourceText) source = source.substr(0, kShownSourceText) + "...";
    text += "[" + source + "]";
  }
  std::string reason;
  text += "- " + getFilteredErrorCodeToString(item.getSkippedErrorCode(), reason);
  return text;
}

DvmExtractImp0* DvmExtractFactory::createDvmExtract(DvmDico& dictionary, int) {
  return new DvmExtractImp0(dictionary);
}

DvmExtractImp0::DvmExtractImp0(DvmDico& dictionary) : dictionary_(dictionary) {
  // There is a single thread counter, so progress is reported for slot 0 only.
  progress_.callback = &dictionary.getProject().getProcessCallback();
  progress_.stepId = kExtractionCode;
  progress_.threadCounters.assign(1, 0);
}

DvmExtractImp0::~DvmExtractImp0() {
  try {
    uninitialise();
  } catch (...) {
    // Freeing never throws in practice; a destructor must not either way.
  }
}

// ------------------------------------------------------------ run data

void DvmExtractImp0::initialise() {
  // A second call before uninitialise does nothing.
  if (initialised_) return;
  IDvmProject& project = dictionary_.getProject();
  IDvmResource& resource = *project.getResource();
  // The dictionary is set up first, because later steps look up concepts in it and add concepts to
  // it.
  dictionary_.initialise();
  // The processor returned here is discarded; extract asks the project for it again.
  project.getDocumentProcessor();
  progress_.callback = &project.getProcessCallback();
  dictionary_.setTermContainerDepth(resource.getTermContainerDepth());
  const eLang language = resource.getLanguage();
  // Japanese is refused before any language data is loaded, so there is nothing to release.
  if (language == LANG_JAPANESE) {
    throw CException(1305, "No Japanese Analyzer available in this environment", kExtractSourceFile,
                     __LINE__);
  }
  try {
    CNonLingEntities* entities =
        resource.getExtractNonLingEntities() ? project.getNonLingEntities() : nullptr;
    // The previous language's run emptied the dictionary, separators too.
    languageDictionary_.addSeparators();

    std::vector<std::string> lines;
    // Global user-added terms come first, then the language's own, then the inflected variants of
    // the language's multi-word entries.
    resource.getUserAddedTerms(lines);
    languageDictionary_.addTermList(lines);
    resource.getLanguageUserAddedTerms(lines);
    languageDictionary_.addTermList(lines);
    addLanguageUserAddedTerms();

    const std::string path =
        IDvmResource::getCompiledLanguageDictionary(project.getRootDir(), language);
    // The token delimiter and the non-linguistic entities are set before the compiled dictionary
    // is read from file.
    languageDictionary_.setTokenDelimiter(project.getTokenDelimiter());
    languageDictionary_.setNonLingEntities(entities);
    languageDictionary_.loadDictionaryFromFile(path, true, &project.getProcessCallback());
    resource.getSubstKeywords(substKeywords_);

    ForcedTerms typeTerms;
    // Forced terms of the positive types, with their generated inflections; keywords are fetched
    // separately below.
    getForcedTerms(typeTerms, false);
    languageDictionary_.loadForcedTerms(typeTerms);
    // Hyphen sensitivity is on only while forced terms are brought into the trie, and it is
    // switched off again right after.
    dictionary_.getTermMatcher().setTradeMarkTolerant(false);
    dictionary_.setTermContainerHyphenSensitive(true);
    ForcedTerms synonyms;
    // Synonyms go into the language dictionary only; only typeTerms are copied into the concept
    // dictionary.
    getForcedSynonyms(synonyms);
    languageDictionary_.loadForcedTerms(synonyms);
    bringForcedTermsIntoDictionary(typeTerms);
    dictionary_.setTermContainerHyphenSensitive(false);

    resource.getAbbreviationTerms(lines);
    // Abbreviations and keywords enter the language dictionary as "u" entries whatever blanks they
    // contain, unlike forced terms, which use posOfForm.
    for (std::string& form : lines) {
      std::string pos = "u";
      languageDictionary_.addTerm(form, pos);
    }
    ForcedTerms keywords;
    getForcedTerms(keywords, true);
    for (auto& keyword : keywords) {
      std::string form = keyword.first;
      std::string pos = "u";
      languageDictionary_.addTerm(form, pos);
    }

    // Patterns are loaded after every term list, from the filled language dictionary.
    patterns_.loadPatterns(resource, languageDictionary_);

    // The user-terms typer goes in slot 0 and is consulted first by forceTypeConcept; the compiled
    // one goes in slot 1.
    dictionary_.setTermTyper(0, project.createTermTyper(TYPE_LOAD_USER_TERMS));
    dictionary_.setTermTyper(1, project.createTermTyper(TYPE_LOAD_COMPILED));

    std::unique_ptr<IDvmResourceForcedTypeTermIterator> forced(
        resource.createForcedTypeTermIterator());
    // A null iterator means there are no forced types. Each forced type is applied to the language
    // dictionary term and to the concept of that form, wherever each exists.
    while (forced != nullptr && forced->hasMore()) {
      IDvmResourceForcedTypeTerm* item = forced->next();
      if (LanguageDictionnaryTerm* term = languageDictionary_.findTerm(item->getTerm())) {
        term->setTypeId(item->getTypeId());
      }
      if (DvmConcept* concept = dictionary_.findConcept(item->getTerm())) {
        concept->setTypeId(item->getTypeId());
      }
    }
  } catch (...) {
    // Half-loaded data would be loaded again over itself by the next try.
    releaseLanguageData();
    // The substitution keywords are cleared too, so a retry starts from empty data.
    substKeywords_.clear();
    throw;
  }
  // This is set only after everything has loaded, so a failed initialise is redone in full on the
  // next call.
  initialised_ = true;
}

void DvmExtractImp0::uninitialise() {
  if (!initialised_) return;
  if (dictionary_.getProject().getResource()->getLanguage() != LANG_JAPANESE) {
    substKeywords_.clear();
    releaseLanguageData();
  }
  // Installing null makes the dictionary delete the typer it held. This happens whatever the
  // language.
  dictionary_.setTermTyper(0, nullptr);
  dictionary_.setTermTyper(1, nullptr);
  initialised_ = false;
}

void DvmExtractImp0::releaseLanguageData() {
  languageDictionary_.erase();
  patterns_.erase();
}

void DvmExtractImp0::addLanguageUserAddedTerms() {
  IDvmResource& resource = *dictionary_.getProject().getResource();
  std::vector<std::string> lines;
  resource.getLanguageUserAddedTerms(lines);
  std::vector<std::string> inflected;
  for (const std::string& line : lines) {
    const LanguageDictionnaryManager::ListLine fields =
        LanguageDictionnaryManager::splitListLine(line);
    // Only multi-word ("s") lines with flag "1" get inflections. Each variant is added as
    // "<variant>\ts".
    if (fields.pos != "s" || fields.flag != "1") continue;
    std::vector<std::string> forms;
    flexGenerate(resource.getLanguage(), fields.form, forms, 1);
    for (const std::string& variant : forms) inflected.push_back(variant + "\ts");
  }
  // When no line qualifies, the language dictionary is left untouched.
  if (!inflected.empty()) languageDictionary_.addTermList(inflected);
}

void DvmExtractImp0::getForcedTerms(ForcedTerms& terms, bool keywords) {
  IDvmResource& resource = *dictionary_.getProject().getResource();
  const eLang language = resource.getLanguage();
  std::unique_ptr<IDvmResourceTypeIterator> types(resource.createTypeIterator());
  while (types != nullptr && types->hasMore()) {
    IDvmResourceType* type = types->next();
    if (!type->isPositive()) continue;
    std::vector<DvmResourceTypeTerm> list;
    if (keywords) {
      type->getKeyWords(list);
    } else {
      type->getTerms(list);
    }
    for (const DvmResourceTypeTerm& entry : list) {
      // The first time a text is seen it becomes a forced entry typed by this type. A text already
      // present, from an earlier type or as an inflection, takes this type's id and is marked not
      // inflected, so the last positive type wins.
      auto found = terms.find(entry.text);
      if (found == terms.end()) {
        LanguageDictionnaryTerm& term =
            terms.emplace(entry.text, LanguageDictionnaryTerm(entry.text, "u")).first->second;
        term.setTypeId(type->getId());
        term.setForced(true);
      } else {
        found->second.setTypeId(type->getId());
        found->second.setInflected(false);
      }
      // A generateFlexion of 0 means no inflections; any other value is passed to flexGenerate as
      // the level.
      if (entry.generateFlexion == 0) continue;
      std::vector<std::string> forms;
      flexGenerate(language, entry.text, forms, entry.generateFlexion);
      for (const std::string& form : forms) {
        // An inflection never replaces an existing entry, so a base form or an earlier inflection
        // keeps its own type.
        if (terms.count(form) != 0) continue;
        LanguageDictionnaryTerm& term =
            terms.emplace(form, LanguageDictionnaryTerm(form, posOfForm(form))).first->second;
        term.setInflected(true);
        term.setForced(true);
        term.setTypeId(type->getId());
      }
    }
  }
}

void DvmExtractImp0::getForcedSynonyms(ForcedTerms& terms) {
  IDvmProject& project = dictionary_.getProject();
  SynonymesForced rules;
  rules.loadresources(*project.getResource(), project.getRootDir());
  for (const std::string& form : rules.getForcedSynonyms()) {
    // Only synonym forms that are not yet present are added. They are marked forced, with their
    // part of speech from posOfForm.
    if (terms.count(form) != 0) continue;
    terms.emplace(form, LanguageDictionnaryTerm(form, posOfForm(form)))
        .first->second.setForced(true);
  }
}

void DvmExtractImp0::bringForcedTermsIntoDictionary(ForcedTerms& terms) {
  for (auto& entry : terms) {
    const LanguageDictionnaryTerm& term = entry.second;
    // An existing concept only takes the type. Otherwise the concept is added with the next
    // automatic id, and a null result (an empty form) is skipped.
    DvmConcept* concept = dictionary_.findConcept(entry.first);
    if (concept != nullptr) {
      concept->setTypeId(term.getTypeId());
    } else {
      concept = dictionary_.addTerm(entry.first, term.getTypeId(), DvmConceptFactory::kNextId);
      if (concept == nullptr) continue;
    }
    // The inflected and forced flags are set on both paths, on existing and new concepts alike.
    concept->setInflectedTerm(term.isInflected());
    concept->setForcedTerm(term.isForced());
  }
}

// ------------------------------------------------------------ extraction

void DvmExtractImp0::startProgress(int nbThreads) {
  IDocumentProcessor* processor = dictionary_.getProject().getDocumentProcessor();
  // Progress is sized by the corpus's original size and file count.
  progress_.startCorpus(processor->getCorpusOrigSize(), processor->getCorpusOrigNbFiles(),
                        nbThreads);
}

LanguageDictionnaryParser* DvmExtractImp0::createLanguageDictionnaryParser(int maxWordLength) {
  return new LanguageDictionnaryParser(languageDictionary_, maxWordLength);
}

int DvmExtractImp0::extract(std::string& corpus, EXTRACT_CORPUS_TYPE type) {
  IDvmProject& project = dictionary_.getProject();
  ICallback& callback = project.getProcessCallback();
  // Cancellation is checked before initialise loads anything.
  checkCancel(__LINE__);
  initialise();
  callback.reportMessage(makeDvorexStepMessage(kExtractionCode - 1900, 0, callback.language));

  IDvmResource& resource = *project.getResource();
  IDocumentProcessor* processor = project.getDocumentProcessor();
  // With an empty corpus, only documents already held by the processor are processed.
  if (!corpus.empty()) {
    if (type == EXTRACT_CORPUS_REPOSITORY) {
      processor->addCorpusString(corpus.c_str(), true, false);
    } else {
      processor->addCorpusPath(corpus.c_str(), static_cast<CORPUS_TYPE>(type), true, 0);
    }
  }
  const bool oneParse = resource.isOneParseSolution();
  // Text-link output also needs one-parse solutions.
  const bool textLinkOutput = resource.getTextLink() && oneParse;
  const int minChars = resource.getNumberOfCharPerExtractMin();
  const int maxWordLength = resource.getMaxWordLength();
  const int nbThreads = resource.getNbThreads();
  const eLang language = resource.getLanguage();

  std::unique_ptr<IDocumentProcessorItemIterator> documents(
      processor->getDocuments(&resource, 1, true, language));
  startProgress(nbThreads);
  std::vector<std::unique_ptr<LanguageDictionnaryParser>> parsers;
  std::vector<std::unique_ptr<IDocumentProcessorItem>> items;
  std::vector<std::unique_ptr<Document>> extracted;
  // At least one slot is built even when nbThreads is 0 or less; the loop below uses slot 0.
  for (int slot = 0; slot < std::max(nbThreads, 1); ++slot) {
    parsers.emplace_back(createLanguageDictionnaryParser(maxWordLength));
    items.emplace_back(processor->createDocumentProcessorItem());
    extracted.emplace_back(new Document());
  }

  int total = 0;
  int kept = 0;
  int skipped = 0;
  {
    ConverterGuard converter;
    std::unique_ptr<CException> failure;
    // The loop stops at the processor's document count, when the iterator is exhausted, or after
    // the first CException.
    for (long pass = 0; pass < processor->getCorpusNbDocs() && failure == nullptr; ++pass) {
      if (!documents->hasMore()) break;
      // The converter is initialised for each document and released once after the loop, before
      // any stored failure is rethrown.
      converter.initialise();
      try {
        IDocumentProcessorItem& item = *items[0];
        documents->next(item);
        if (item.isSkipped()) {
          ++skipped;
          // Empty records are counted as skipped but produce no warning.
          if (item.getSkippedErrorCode() != kEmptyRecord) {
            callback.reportMessage(
                CMessage(1188, CMessage::MSG_WARNING, skippedDocumentText(item), "windows-1252"));
          }
        } else {
          ++kept;
          // A match-output document is started only for kept, non-Japanese items, and only when
          // one-parse is set and the output is initialised.
          if (oneParse && dictionary_.getMatchOutput().isInitialised() &&
              item.getLanguage() != LANG_JAPANESE) {
            dictionary_.getMatchOutput().startDoc(0);
          }
        }
        // Skipped items still pass through extractNextDocument, which initialises the Document
        // without extracting, and their concept count is added to the total.
        total += extractNextDocument(0, *extracted[0], item, parsers[0].get(), minChars, oneParse,
                                     textLinkOutput);
      } catch (const CException& error) {
        // A CException is copied so it can be rethrown after the converter release; other
        // exception types are not caught here.
        failure.reset(new CException(error));
      }
    }
    converter.release();
    if (failure != nullptr) throw CException(*failure);
  }
  // Parsers, items and the iterator are freed before the report; the extracted documents live
  // until the function returns.
  parsers.clear();
  items.clear();
  documents.reset();

  callback.reportMessage(CMessage(1190, CMessage::MSG_INFORMATION,
                                  messageText(1190) + ": " + std::to_string(kept) +
                                      " documents kept - " + std::to_string(skipped) +
                                      " documents skipped",
                                  "windows-1252"));
  if (language != LANG_JAPANESE) copyConceptsToTreeContainer();
  mergeType();
  // The total is the sum of the per-document concept counts, including the counts added for
  // repository saves.
  return total;
}

int DvmExtractImp0::extractNextDocument(int thread, Document& document,
                                        IDocumentProcessorItem& item,
                                        LanguageDictionnaryParser* parser, int minChars,
                                        bool oneParseSolution, bool textLinkOutput) {
  // The slot's Document is reinitialised for every item, so one Document serves the whole run.
  document.init(item.getDocId(), item.getUserId(), item.getPathId(), item.getPath(),
                item.getExtractId(), item.getSkippedErrorCode());
  if (!item.isSkipped()) {
    document.extractOneDoc(dictionary_, progress_, thread, item, parser, patterns_, minChars,
                           oneParseSolution, textLinkOutput);
  }
  IDvmProject& project = dictionary_.getProject();
  IDvmResource& resource = *project.getResource();
  IDvmRepository* repository = project.getOutputRepository();
  // The document is saved only with one-parse and both repository flags set on the resource. The
  // count returned by the save is added to the document's concepts.
  if (oneParseSolution && resource.getSaveResultInRepository() &&
      resource.getSaveMatchInRepository() && repository != nullptr) {
    DvmDocumentImp view;
    // The view covers only the document's last segment.
    view.fill(item, document, document.getLastSegment());
    document.incrementNbConcepts(repository->saveIndexedDocument(view));
  }
  return document.getNbConcepts();
}

IDvmDocumentIterator* DvmExtractImp0::createDocumentIterator() {
  // The caller owns the returned iterator, which reads through this extractor.
  return new IDvmDocumentIteratorExtractorImp(*this);
}

int DvmExtractImp0::addBuffer(const std::string& text, bool flag, bool keepCounters, bool last) {
  // The buffer goes straight to the dictionary; this extractor's own initialisation is not run.
  return dictionary_.addBuffer(text, flag, keepCounters, last);
}

DvmConcept* DvmExtractImp0::findConceptByForm(const std::string& form) {
  return dictionary_.findConceptByForm(form);
}

ExtractedConceptsManager& DvmExtractImp0::getMatches() {
  return dictionary_.getExtractedConcepts();
}

}  // namespace PEMB
