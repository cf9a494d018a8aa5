/*
 * Records the text-link relations of a dictionary. Each relation counts its occurrences and its
 * distinct documents. It turns a hit's output line of tab-separated form and type pairs into
 * elements, each pointing to a dictionary concept or to a pseudo term made on demand. getTypeId
 * resolves a type field against the project's resource; when nothing matches, it registers a
 * pseudo type in both of the dictionary's pseudo-type maps, with an id from one atomic counter for
 * the process. The getters render the kept elements as ids or as id and type pairs.
 */
#include "Extractor/src/dvmExtractComponent/DvmRelation.h"

#include <atomic>

#include "Extractor/src/dvmExtractComponent/DvmDico.h"
#include "Extractor/src/dvmProjectComponent/IDvmProject.h"
#include "Extractor/src/dvmResource/IDvmResource.h"
#include "common/StringUtil.h"
#include "common/Tokenizer.h"

namespace PEMB {

namespace {

// One counter for the process: ids stay distinct across dictionaries, also
// when dictionaries record relations on different threads.
std::atomic<int> pseudoTypeCounter{kFirstPseudoTypeId};

}  // namespace

// fetch_add returns the value before the increment, so the first call yields 200 and the next 201.
int takePseudoTypeId() { return pseudoTypeCounter.fetch_add(1); }

DvmIndexedRelation::DvmIndexedRelation(DvmDico& dictionary, int id, const std::string& stringId,
                                       const std::string& groupName)
    : dictionary_(dictionary), id_(id), stringId_(stringId), groupName_(groupName) {}

void DvmIndexedRelation::incrementCounter(int document) {
  ++nbOcc_;
  // Documents are counted on change only: calls with documents 1, 1, 2 give 3 occurrences and 2
  // documents, and a later call with 1 counts one document more.
  if (document != lastDocument_) {
    ++nbDocs_;
    lastDocument_ = document;
  }
}

void DvmIndexedRelation::createEls(const std::string& output, Sentence*, int, const std::string&,
                                   int count) {
  // Decided before the loop, so only a call on an empty relation stores elements; later calls
  // still type fields and count pseudo terms.
  const bool keep = elements_.empty();
  size_t position = 0;
  for (int pair = 0; pair < count && position <= output.size(); ++pair) {
    size_t tab = output.find('\t', position);
    if (tab == std::string::npos) break;  // a form without its type field
    std::string form = output.substr(position, tab - position);
    position = tab + 1;
    tab = output.find('\t', position);
    const std::string field =
        output.substr(position, tab == std::string::npos ? std::string::npos : tab - position);
    // A last field without a tab moves position past the end, which ends the loop: "a\tT1\tb\tT2"
    // with count 2 reads a/T1, then b/T2 and stops.
    position = tab == std::string::npos ? output.size() + 1 : tab + 1;

    const int typeId = getTypeId(dictionary_, field);
    DvmRelationEl element{0, 0, false};
    if (DvmConcept* concept = dictionary_.findConcept(form)) {
      element = {static_cast<int>(concept->getId()), concept->getTypeId(), false};
    } else {
      if (form == "Null") form = "tla_null";
      DvmConcept* pseudo = dictionary_.findPseudoTermByKey(form);
      if (pseudo == nullptr) pseudo = dictionary_.addPseudoTerm(form, typeId, 0xFFFFFFFF);
      // A pair whose pseudo term cannot be made is dropped, so the relation may hold fewer
      // elements than count.
      if (pseudo == nullptr) continue;
      pseudo->incrementXtrCounter(1);
      element = {static_cast<int>(pseudo->getId()), pseudo->getTypeId(), true};
    }
    if (keep) elements_.push_back(element);
  }
}

int DvmIndexedRelation::getTypeId(DvmDico& dictionary, const std::string& field) {
  IDvmResource& resource = *dictionary.getProject().getResource();
  const int number = xt::StringUtil::toInt(field);
  // Order of resolution: a valid numeric id, then a unique type code, then a unique type name,
  // then a pseudo type.
  if (resource.isValidTypeId(number)) return number;
  int id = resource.getUniqTypeId(field);
  if (id != -1) return id;
  id = resource.getUniqTypeIdByName(field);
  if (id != -1) return id;

  std::string name;
  Tokenizer tokenizer(field, " ");
  std::string token;
  // Each token that parses as a valid type id becomes that type's name; every other token, blanks
  // included if the tokenizer yields them, is appended unchanged.
  while (tokenizer.getNextToken(token) != Token::TOK_EOF) {
    int tokenId = 0;
    if (token != " " && xt::StringUtil::parseInt(token.c_str(), tokenId) &&
        resource.isValidTypeId(tokenId)) {
      name += resource.getTypeName(tokenId);
    } else {
      name += token;
    }
  }
  // Looked up by the built name first, so the same text always maps to the same pseudo-type id
  // within a dictionary.
  auto known = dictionary.getPseudoTypesByName().find(name);
  if (known != dictionary.getPseudoTypesByName().end()) return known->second.getId();
  DvmPseudoType pseudo;
  pseudo.init(takePseudoTypeId(), name);
  dictionary.getPseudoTypesByName()[name] = pseudo;
  dictionary.getPseudoTypesById()[pseudo.getId()] = pseudo;
  return pseudo.getId();
}

std::string DvmIndexedRelation::getElsString() const {
  std::string out;
  for (const DvmRelationEl& element : elements_) {
    if (!out.empty()) out += ' ';
    out += std::to_string(element.conceptId);
  }
  return out;
}

void DvmIndexedRelation::getElsPairs(std::vector<std::pair<int, int>>& pairs) const {
  for (const DvmRelationEl& element : elements_)
    pairs.emplace_back(element.conceptId, element.typeId);
}

void DvmIndexedRelation::getPseudoElsPairs(std::vector<std::pair<int, int>>& pairs) const {
  for (const DvmRelationEl& element : elements_) {
    if (element.pseudo) pairs.emplace_back(element.conceptId, element.typeId);
  }
}

std::string DvmIndexedRelation::getElsPairsString() const {
  std::string out;
  for (const DvmRelationEl& element : elements_) {
    if (!out.empty()) out += ' ';
    out += std::to_string(element.conceptId) + ' ' + std::to_string(element.typeId);
  }
  return out;
}

}  // namespace PEMB
