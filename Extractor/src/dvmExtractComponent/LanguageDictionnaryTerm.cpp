/*
 * Resets terms for reuse. init() restores a new term's full state, including kind and quote flag.
 * init(form, pos) replaces only the content and flags.
 */
#include "Extractor/src/dvmExtractComponent/LanguageDictionnaryTerm.h"

namespace PEMB {

LanguageDictionnaryTerm::LanguageDictionnaryTerm(const std::string& form, const std::string& pos) {
  init();
  init(form, pos);
}

void LanguageDictionnaryTerm::init() {
  init(MATCH_INDEXED_TERM);
  setHasAposS(true);
  form_.clear();
  pos_.clear();
  inflected_ = 0;
  forced_ = 0;
  typeId_ = -1;
  codesReplaced_ = 0;
}

void LanguageDictionnaryTerm::init(const std::string& form, const std::string& pos) {
  form_ = form;
  pos_ = pos;
  inflected_ = 0;
  forced_ = 0;
  typeId_ = -1;
  codesReplaced_ = 0;
}

LanguageDictionnaryTerm* LanguageDictionnaryTermFactory::createLanguageDictionnaryTerm() {
  LanguageDictionnaryTerm* term = pool_.take();
  // A pooled slot may hold an earlier term's data, so it is fully reset before it is handed out.
  term->init();
  return term;
}

}  // namespace PEMB
