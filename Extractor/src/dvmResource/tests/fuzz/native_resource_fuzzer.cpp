// Feeds arbitrary bytes to the native resource's file readers. The input is
// cut at each 0x1E byte: the first piece's first byte picks the document type
// and the language of a valid preference file, the following pieces become
// the files below, in order (a missing piece, a missing file). Every list,
// iterator and setting is then read, as the engine would.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Extractor/src/dvmPrefComponent/Prefer.h"
#include "Extractor/src/dvmResource/DvmNativeResource.h"
#include "common/CException.h"
#include "testsupport/RecordingCallback.h"
#include "testsupport/TempDir.h"

namespace {

using namespace PEMB;

// Piece i + 1 of the input becomes kFiles[i]. A file with no piece is deleted, so no copy from an
// earlier input remains.
const char* const kFiles[] = {
    "RegExp.ini",
    "nonlingnorm.ini",
    "ptnmatcher.ini",
    "LangIdentifier.ini",
    "TermTypingConf.txt",
    "NonLingEntitiesConf.txt",
    "mclef.txt",
    "globalcat.txt",
    "synonymConf.txt",
    "t.kw",
    "t.add",
    "mtag.txt",
};
// Bits 1 and 2 of the first byte choose among these four languages, and bit 0 chooses structured
// or full text.
const eLang kLanguages[] = {LANG_ENGLISH, LANG_FRENCH, LANG_ALL, LANG_TRANSLATED};

// One scratch directory serves the whole process; it is created on first use and reused by every
// input.
const pemb_test::TempDir& Scratch() {
  static const pemb_test::TempDir dir;
  return dir;
}

void WritePreferences(const pemb_test::TempDir& dir, unsigned choice) {
  Prefer pref;
  pref.loadDefaultsFromNothing();
  pref.setDocumentType((choice & 1) != 0 ? DVM_DOCUMENT_TYPE_STRUCTURED_TEXT
                                         : DVM_DOCUMENT_TYPE_FULL_TEXT);
  pref.setUserLanguage(kLanguages[(choice >> 1) % 4]);
  std::string path = dir.file("dvmpref.txt");
  pref.saveNoCommentPrefFile(path);
}

// Takes ownership of the iterator and visits every element; a null iterator is skipped.
template <typename It, typename F>
void Drain(It* raw, F each) {
  std::unique_ptr<It> it(raw);
  if (!it) return;
  while (it->hasMore()) each(it->next());
}

void Strings(IDvmResourceStringsIterator* it) {
  Drain(it, [](const std::string&) {});
}

// Each getter is called once and its result discarded, so only the reading is exercised. Entity
// names gathered while draining are then used to query regexps and normalisations, for LANG_ALL
// and for the resource's language.
void ReadEverything(DvmNativeResource& r) {
  std::vector<std::string> lines;
  r.getTags(lines);
  r.getKeys(lines);
  r.getUserSynonyms(lines);
  r.getLanguageUserAddedTerms(lines);
  r.getAbbreviationTerms(lines);
  r.getLangIdConfFiles(lines);
  r.getLangIdUseFirstSupportedLanguage();
  r.getLangIdFallbackLanguage();
  r.getLangIdNumCharsToTest();
  r.getLangIdVerbose();
  r.getLogFile();

  std::vector<std::string> entities;
  Drain(r.createTypeIterator(), [](IDvmResourceType* type) {
    std::vector<DvmResourceTypeTerm> terms;
    type->getKeyWords(terms);
    type->getTerms(terms);
  });
  r.initTypeInfo();
  // A fixed id and name probe lookups that the input may not define.
  r.getTypeName(1000);
  r.getUniqTypeId("X");
  Drain(r.createForcedTypeTermIterator(), [](IDvmResourceForcedTypeTerm* t) { t->getTerm(); });
  Drain(r.createNonLingEntityIterator(),
        [&](IDvmResourceNonLingEntity* e) { entities.push_back(e->getName()); });
  Drain(r.createRegexpMacroIterator(), [](IDvmResourceRegexpMacro* m) { m->getValue(); });
  for (const std::string& entity : entities) {
    for (eLang language : {LANG_ALL, r.getLanguage()}) {
      Drain(r.createNonLingRegexpIterator(language, entity),
            [](IDvmResourceNonLingRegexp* e) { e->getValue(); });
      Drain(r.createNonLingNormalizationIterator(language, entity),
            [](IDvmResourceNonLingNormalization* n) { n->getValue(); });
    }
  }

  Drain(r.createTlaVariablesIterator(), [](IDvmResourceTlaVariable* v) {
    Strings(v->createListWordsIterator());
    Drain(v->createListTypesIterator(), [](int) {});
  });
  Drain(r.createTlaMacrosIterator(), [](IDvmResourceTlaMacro* m) { m->getTypeId(); });
  Drain(r.createTlaSetsIterator(), [](IDvmResourceTlaSet* s) {
    Drain(s->createTlaPatternsIterator(), [](IDvmResourceTlaPattern* p) {
      p->getOrderName();
      Strings(p->createTlaPatternOutputsIterator());
      Strings(p->createTlaPatternOutputDicsIterator());
    });
  });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::istringstream input(std::string(reinterpret_cast<const char*>(data), size));
  std::vector<std::string> pieces;
  // getline splits at 0x1E. A trailing 0x1E adds no empty last piece, and an empty input gives no
  // pieces at all.
  for (std::string piece; std::getline(input, piece, '\x1E');) pieces.push_back(piece);
  if (pieces.empty()) return 0;

  const pemb_test::TempDir& dir = Scratch();
  // An empty first piece acts as choice 0: full text in English.
  WritePreferences(dir, pieces[0].empty() ? 0 : static_cast<unsigned char>(pieces[0][0]));
  for (std::size_t i = 0; i < sizeof kFiles / sizeof kFiles[0]; ++i) {
    if (i + 1 < pieces.size()) {
      dir.writeFile(kFiles[i], pieces[i + 1]);
    } else {
      std::remove(dir.file(kFiles[i]).c_str());
    }
  }

  pemb_test::RecordingCallback callback;
  DvmNativeResource resource(callback);
  std::string directory = dir.path();
  std::string preferences;
  resource.setResourceWithNativeFiles(directory, directory, preferences);
  // Only CException is caught; any other exception leaves the function.
  try {
    ReadEverything(resource);
  } catch (const CException&) {
    // 1181: main language 11 without a known translation target.
  }
  return 0;
}
