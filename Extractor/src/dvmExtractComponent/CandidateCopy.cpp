// The driver's steps after the corpus loop: the copy of the accepted
// candidates into the concept trie with its two controls, the type merge,
// forcing and typing, and the listing of the extracted concepts.
#include <algorithm>
#include <cstdio>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Extractor/src/dvmDocumentProcessor/documentProcessor.h"
#include "Extractor/src/dvmExtractComponent/DvmDico.h"
#include "Extractor/src/dvmExtractComponent/DvmExtractImp0.h"
#include "Extractor/src/dvmExtractComponent/Synonymes.h"
#include "Extractor/src/dvmExtractComponent/TermTyper.h"
#include "Extractor/src/dvmPrefComponent/DvmPref.h"
#include "Extractor/src/dvmPrefComponent/MsgListExtractor.h"
#include "Extractor/src/dvmProjectComponent/IDvmProject.h"
#include "Extractor/src/dvmResource/DvmResourceItems.h"
#include "Extractor/src/dvmResource/IDvmResource.h"
#include "Extractor/src/dvmResource/UStruc.h"
#include "Extractor/src/normalisation/Flexion.h"
#include "common/CException.h"
#include "common/CMessage.h"
#include "common/DvorexProgressMsg.h"
#include "common/ICallback.h"
#include "common/StringUtil.h"
#include "common/WordUtil.h"

namespace PEMB {

namespace {

// Step numbers: the messages carry 1900 plus the step.
constexpr int kForcingStep = 3;
constexpr int kTypingStep = 4;

// Words of a form as the controls see them: runs between blanks and line
// feeds, however long.
std::vector<std::string> wordsOf(const std::string& form) {
  std::vector<std::string> words;
  xt::StringUtil::tokenize(form, words, " \n");
  return words;
}

// Languages in which ExtracControl1 joins apostrophes through USupApo; for any other language a
// form keeps its apostrophes.
bool isApostropheLanguage(eLang language) {
  return language == LANG_FRENCH || language == LANG_ENGLISH_FRENCH || language == LANG_SPANISH ||
         language == LANG_PORTUGUESE || language == LANG_ITALIAN;
}

// Reports `code` as an information message with its table text, encoded windows-1252. The forcing
// and typing steps send 1293, 1294 and 1295 through it.
void sendInformation(ICallback& callback, int code) {
  callback.reportMessage(
      CMessage(code, CMessage::MSG_INFORMATION, messageText(code), "windows-1252"));
}

}  // namespace

// ------------------------------------------------------------ candidate copy

void DvmExtractImp0::addStructuredRecordTerms() {
  // Adds the terms the structure analyser extracted from a structured text. This runs before the
  // candidate copy, so these terms are in the trie first.
  IDvmResource& resource = *dictionary_.getProject().getResource();
  const UStruc::ItemMap& terms =
      dictionary_.getProject().getDocumentProcessor()->getStrucExtractedTerms();
  // Walks the map from its last key to its first.
  for (auto term = terms.rbegin(); term != terms.rend(); ++term) {
    const StructKey* key = term->second.key.get();
    // A key's own number is the minimum count. When there is no key, or its number is 0, the
    // resource's extract frequency is the minimum. For example, with a key number of 3, a term
    // counted twice is skipped.
    const int minimum =
        key != nullptr && key->number != 0 ? key->number : resource.getExtractFrequency();
    // A negative minimum is raised to 0, so every term passes.
    if (term->second.count < static_cast<unsigned>(std::max(minimum, 0))) continue;
    const std::string typeText = key != nullptr ? key->type : std::string();
    // A one-byte type text is looked up as a unique type id, and a longer one by type name. An
    // empty or absent type leaves -1.
    int typeId = -1;
    if (typeText.size() == 1) {
      typeId = resource.getUniqTypeId(typeText);
    } else if (!typeText.empty()) {
      typeId = resource.getUniqTypeIdByName(typeText);
    }
    DvmConcept* concept = dictionary_.addTerm(term->first, typeId, DvmConceptFactory::kNextId);
    // Only a term added without a type is handed to forceTypeConcept.
    if (concept != nullptr && typeId == -1) dictionary_.forceTypeConcept(concept);
  }
}

void DvmExtractImp0::copyConceptsToTreeContainer() {
  IDvmResource& resource = *dictionary_.getProject().getResource();
  // Structured record terms come first, and the language data is released before the copy.
  if (resource.getDocumentType() == DVM_DOCUMENT_TYPE_STRUCTURED_TEXT) addStructuredRecordTerms();
  releaseLanguageData();
  // Hyphen sensitivity is on only while candidates are copied; it is switched off again after the
  // loop.
  dictionary_.setTermContainerHyphenSensitive(true);
  for (const auto& entry : dictionary_.getExtractedConcepts().getConcepts()) {
    DvmConcept& candidate = *entry.second;
    // Only candidates without a positive type go through the two controls. Typed candidates are
    // copied as they stand.
    if (candidate.getTypeId() <= 0) {
      std::string form = candidate.getForm();
      if (!ExtracControl1(form)) continue;
      // ExtracControl2 judges the form as rewritten by ExtracControl1, and the candidate's surface
      // takes that rewrite.
      if (form != candidate.getForm()) candidate.setSurface(form);
      if (!ExtracControl2(form)) continue;
    }
    DvmConcept* concept = dictionary_.addTerm(candidate);
    if (concept == nullptr) continue;
    // When addTerm answers an existing concept with a smaller nonzero count, that concept takes
    // the candidate's form as its surface. A concept with count 0 keeps its own surface.
    if (concept->getXtrCounter() > 0 && concept->getXtrCounter() < candidate.getXtrCounter()) {
      concept->setSurface(candidate.getForm());
    }
    // A concept left untyped (0) inherits the candidate's type, which may be negative.
    if (concept->getTypeId() == 0) concept->setTypeId(candidate.getTypeId());
  }
  dictionary_.setTermContainerHyphenSensitive(false);
  if (!resource.isOneParseSolution()) dictionary_.getTermMatcher().setTradeMarkTolerant(true);
  uninitialise();
  progress_.endProgress();
}

bool DvmExtractImp0::ExtracControl1(std::string& form) {
  IDvmResource& resource = *dictionary_.getProject().getResource();
  // The length is clamped to INT_MAX before it reaches UCompteMot.
  const int length = static_cast<int>(
      std::min<size_t>(form.size(), static_cast<size_t>(std::numeric_limits<int>::max())));
  const int words = UCompteMot(form.c_str(), length);
  // A form with more words than the resource's maximum is rejected. It is the only rejection this
  // control makes.
  if (words > resource.getExtractMaxWords()) return false;
  std::string work = form;
  if (form.find('@') != std::string::npos) {
    const std::vector<std::string> parts = wordsOf(form);
    if (parts.size() >= 2) {
      for (const std::string& part : parts) {
        if (part.size() >= 2 && part.find('@') != std::string::npos) {
          work = part;
          break;
        }
      }
    }
  }
  // The working text reaches `form` only here: a form with an '@' but no apostrophe comes back
  // unchanged.
  if (isApostropheLanguage(resource.getLanguage()) && work.find('\'') != std::string::npos) {
    std::string joined;
    USupApo(work, joined);
    form = joined;
  }
  return true;
}

bool DvmExtractImp0::ExtracControl2(std::string& form) {
  // A form whose words are all substitution keywords is rejected.
  if (!substKeywords_.empty()) {
    const std::vector<std::string> words = wordsOf(form);
    const bool allKeywords = std::all_of(words.begin(), words.end(), [this](const std::string& w) {
      return std::find(substKeywords_.begin(), substKeywords_.end(), w) != substKeywords_.end();
    });
    if (allKeywords) return false;
  }
  const eLang language = dictionary_.getProject().getResource()->getLanguage();
  // Outside Dutch, a form ending in "'s" is rejected, as is any form that holds a colon.
  if (language != LANG_DUTCH && form.size() >= 2 && form.compare(form.size() - 2, 2, "'s") == 0) {
    return false;
  }
  if (form.find(':') != std::string::npos) return false;
  const auto count = [&form](char c) { return std::count(form.begin(), form.end(), c); };
  // Brackets are checked only by count, so ")(" still passes.
  return count('(') == count(')') && count('[') == count(']') && count('{') == count('}');
}

void DvmExtractImp0::mergeType() {
  // Each concept's type is replaced through the typer's merge map. Types missing from the map stay
  // as they are.
  CTermTyper* typer = dictionary_.getProject().getTermTyper(TYPE_LOAD_COMPILED_AND_USER);
  if (typer == nullptr) return;
  std::map<int, int> merge;
  typer->createTypeMapForMerging(merge);
  if (merge.empty()) return;
  std::unique_ptr<IDvmConceptIterator> concepts(dictionary_.createConceptIterator(false));
  while (concepts->hasMore()) {
    DvmConcept* concept = concepts->next();
    auto mapped = merge.find(concept->getTypeId());
    if (mapped != merge.end()) concept->setTypeId(mapped->second);
  }
}

// ------------------------------------------------------------ forcing and typing

void DvmExtractImp0::checkCancel(int line) {
  if (dictionary_.getProject().getProcessCallback().isCancelRequested()) {
    // Throws code 0 tagged with the caller's line, so the cancel is reported where it was
    // detected.
    throw CException(0, _PEMBCommonErrorMsg[0], kExtractSourceFile, line);
  }
}

void DvmExtractImp0::doTermForcing() {
  IDvmProject& project = dictionary_.getProject();
  // Forcing is skipped for Japanese. Progress 0 and 100 are each sent after a cancel check.
  if (project.getResource()->getLanguage() == LANG_JAPANESE) return;
  ICallback& callback = project.getProcessCallback();
  checkCancel(__LINE__);
  callback.reportMessage(makeDvorexStepMessage(kForcingStep, 0, callback.language));
  addPositiveDictionaries();
  addForcedSynonyms();
  checkCancel(__LINE__);
  callback.reportMessage(makeDvorexStepMessage(kForcingStep, 100, callback.language));
}

void DvmExtractImp0::addPositiveDictionaries() {
  IDvmResource& resource = *dictionary_.getProject().getResource();
  std::vector<std::string> forced;
  resource.getExtractForcedTerms(forced);
  // Pass 1 adds the inflected forms of every forced term and every positive-type term. Pass 2 adds
  // the terms themselves, so all inflections enter the trie before any base form.
  for (int pass = 1; pass <= 2; ++pass) {
    for (const std::string& term : forced) {
      if (pass == 1) {
        // Forced terms take type 1 and inflection mode 1.
        addInflectedForms(term.c_str(), 1, 1);
      } else {
        addPositiveTerm(term.c_str(), 1);
      }
    }
    std::unique_ptr<IDvmResourceTypeIterator> types(resource.createTypeIterator());
    while (types != nullptr && types->hasMore()) {
      IDvmResourceType* type = types->next();
      if (!type->isPositive()) continue;
      std::vector<DvmResourceTypeTerm> terms;
      type->getTerms(terms);
      // The terms are stable-sorted by text, so equal texts keep the resource's order.
      std::stable_sort(terms.begin(), terms.end(),
                       [](const DvmResourceTypeTerm& a, const DvmResourceTypeTerm& b) {
                         return a.text < b.text;
                       });
      for (const DvmResourceTypeTerm& term : terms) {
        if (pass == 1) {
          addInflectedForms(term.text.c_str(), type->getId(), term.generateFlexion);
        } else {
          addPositiveTerm(term.text.c_str(), type->getId());
        }
      }
    }
  }
  sendInformation(dictionary_.getProject().getProcessCallback(), 1293);
}

void DvmExtractImp0::addInflectedForms(const char* text, int typeId, int mode) {
  // Mode 0 means no inflection, and flexGenerate is not called.
  if (mode == 0) return;
  std::vector<std::string> forms;
  flexGenerate(dictionary_.getProject().getResource()->getLanguage(), text, forms, mode);
  for (const std::string& form : forms) addPositiveTerm(form.c_str(), typeId);
}

void DvmExtractImp0::addPositiveTerm(const char* text, int typeId) {
  DvmConcept* concept = dictionary_.addTerm(text, typeId, DvmConceptFactory::kNextId);
  // The forced flag is set only when addTerm answers a concept.
  if (concept != nullptr) concept->setForcedTerm(true);
}

void DvmExtractImp0::addForcedSynonyms() {
  IDvmProject& project = dictionary_.getProject();
  SynonymesForced rules;
  rules.loadresources(*project.getResource(), project.getRootDir());
  for (const std::string& form : rules.getForcedSynonyms()) {
    // Forced synonyms are added with type -1. An existing concept of type 0 becomes -1, and other
    // types are kept.
    DvmConcept* concept = dictionary_.addTerm(form, -1, DvmConceptFactory::kNextId);
    if (concept == nullptr) continue;
    if (concept->getTypeId() == 0) concept->setTypeId(-1);
    concept->setForcedTerm(true);
  }
  sendInformation(project.getProcessCallback(), 1294);
}

void DvmExtractImp0::doTermTyping() {
  IDvmProject& project = dictionary_.getProject();
  // Typing runs only for Japanese and only reports progress 0 and 100.
  if (project.getResource()->getLanguage() != LANG_JAPANESE) return;
  ICallback& callback = project.getProcessCallback();
  checkCancel(__LINE__);
  callback.reportMessage(makeDvorexStepMessage(kTypingStep, 0, callback.language));
  checkCancel(__LINE__);
  callback.reportMessage(makeDvorexStepMessage(kTypingStep, 100, callback.language));
}

void DvmExtractImp0::type(CTermTyper& typer) {
  std::unique_ptr<IDvmConceptIterator> concepts(dictionary_.createConceptIterator(false));
  while (concepts->hasMore()) {
    DvmConcept* concept = concepts->next();
    // Only concepts of type -1 are typed. When the typer finds nothing, the concept stays at -1.
    if (concept->getTypeId() != -1) continue;
    if (CType* found = typer.type(concept->getPreferedSurface())) {
      concept->setTypeId(found->getId());
    }
  }
}

void DvmExtractImp0::forceType() {
  IDvmResource& resource = *dictionary_.getProject().getResource();
  std::unique_ptr<IDvmResourceForcedTypeTermIterator> forced(
      resource.createForcedTypeTermIterator());
  while (forced != nullptr && forced->hasMore()) {
    IDvmResourceForcedTypeTerm* item = forced->next();
    // Terms not found in the trie are ignored. A later item for the same concept overwrites an
    // earlier type.
    if (DvmConcept* concept = dictionary_.findConcept(item->getTerm())) {
      concept->setTypeId(item->getTypeId());
    }
  }
  sendInformation(dictionary_.getProject().getProcessCallback(), 1295);
}

void DvmExtractImp0::save(const std::string& path) {
  IDvmResource& resource = *dictionary_.getProject().getResource();
  std::string listing;
  std::unique_ptr<IDvmConceptIterator> concepts(dictionary_.createExtractedAndSupTermIterator());
  while (concepts->hasMore()) {
    const DvmConcept& concept = *concepts->next();
    const DvmConcept* lead = concept.getTermLeader();
    // The grouped count comes from the concept when it leads its group, else from its leader, else
    // it is 0.
    const int grouped = concept.isTermLeader() ? concept.getXtrGroupedCounter()
                        : lead != nullptr      ? lead->getXtrGroupedCounter()
                                               : 0;
    // Each line reads surface,type name,count,grouped count,forced flag, for example "data
    // base,Product,12,15,0".
    listing += concept.getPreferedSurface();
    listing += ',';
    listing += resource.getTypeName(concept.getTypeId());
    listing += ',' + xt::StringUtil::itos(concept.getXtrCounter()) + ',' +
               xt::StringUtil::itos(grouped) + ',' + (concept.isForcedTerm() ? "1" : "0") + '\n';
  }
  // Built first, so a file that cannot be written is never left half done
  // by a failing walk.
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "wb"),
                                                       &std::fclose);
  // A file that cannot be opened throws before anything is written.
  if (!file) {
    throw CException(kInternalError, messageText(kInternalError) + ": cannot create '" + path + "'",
                     kExtractSourceFile, __LINE__);
  }
  // release() hands the stream to fclose, so the deleter does not close it a second time. A short
  // write or a failing close throws the same internal error.
  if (std::fwrite(listing.data(), 1, listing.size(), file.get()) != listing.size() ||
      std::fclose(file.release()) != 0) {
    throw CException(kInternalError, messageText(kInternalError) + ": cannot write '" + path + "'",
                     kExtractSourceFile, __LINE__);
  }
}

}  // namespace PEMB
