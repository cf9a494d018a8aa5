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
  setPoS(pos);
  inflected_ = 0;
  forced_ = 0;
  typeId_ = -1;
  codesReplaced_ = 0;
}

std::string LanguageDictionnaryTerm::getPoSText() const {
  std::string text;
  text.reserve(pos_.size());
  for (const PartOfSpeech& code : pos_) text += code.getCode();
  return text;
}

bool LanguageDictionnaryTerm::hasPoS(char code) const {
  for (const PartOfSpeech& held : pos_) {
    if (held.getCode() == code) return true;
  }
  return false;
}

void LanguageDictionnaryTerm::setPoS(const std::string& pos) {
  pos_.clear();
  pos_.reserve(pos.size());
  for (char code : pos) pos_.emplace_back(code);
}

LanguageDictionnaryTerm* LanguageDictionnaryTermFactory::createLanguageDictionnaryTerm() {
  LanguageDictionnaryTerm* term = pool_.take();
  term->init();
  return term;
}

}  // namespace PEMB
