// The generated text model that the reading and writing benchmarks share:
// 100,000 terms (or `terms`) in lead and follow groups per type, with types
// and categories whose descriptors name terms.
#ifndef PEMB_BENCH_TEXT_MODEL_GENERATOR_H_
#define PEMB_BENCH_TEXT_MODEL_GENERATOR_H_

#include <boost/make_shared.hpp>
#include <string>

#include "vornml/src/VORNML.h"
#include "vornml/src/VORNMLElements.h"

namespace pemb_bench {

using namespace PEMB;

// Default size of the model; buildModel splits it evenly over kTypes with integer division, so a
// count that is not a multiple of 10 drops the remainder (100,005 gives 10,000 terms per type,
// 100,000 in all).
inline constexpr int kTerms = 100000;
inline constexpr int kTypes = 10;
// Terms come in runs of kFollowersPerLead + 1 inside each type: the first of each run is a lead,
// the next three follow it, so 10,000 terms per type make 2,500 leads and 7,500 followers.
inline constexpr int kFollowersPerLead = 3;
inline constexpr int kCategories = 200;

// Term forms with a few windows-1252 letters, so transcoding does real work.
inline std::string formOf(int i) {
  // The literal is split after the escape because a hex escape takes every hex digit after it, and
  // 'e' is one.
  static const char* const kWords[] = {"caf\xe9",
                                       "r\xe9sum\xe9",
                                       "data",
                                       "mining",
                                       "na\xefve",
                                       "model",
                                       "stra\xdf"
                                       "e",
                                       "text",
                                       "\xe9t\xe9",
                                       "score"};
  // Two words picked by the last two decimal digits, then the id itself, so every form is
  // distinct: i = 123 gives "mining data 123".
  return std::string(kWords[i % 10]) + " " + kWords[(i / 10) % 10] + " " + std::to_string(i);
}

inline void buildModel(VORNML& doc, int terms = kTerms) {
  doc.encoding = "windows-1252";
  auto types = boost::make_shared<TypeContainer_>();
  types->role = "TYPES";
  for (int y = 0; y < kTypes; ++y) {
    auto type = boost::make_shared<Type_>();
    type->id = y;
    type->name = "Type " + std::to_string(y);
    type->code = std::string(1, static_cast<char>('A' + y));
    type->color = "#00ff00";
    types->types.push_back(type);
  }
  doc.typeContainers.push_back(types);

  doc.textModel = boost::make_shared<TextModel_>();
  const int perType = terms / kTypes;
  // Ids run on across types, so they are unique in the whole model: type y holds ids y * perType
  // up to (y + 1) * perType - 1.
  int nextId = 0;
  for (int y = 0; y < kTypes; ++y) {
    auto leads = boost::make_shared<lexGroup_>();
    leads->role = "XT_LEAD_TERMS";
    leads->typeId = y;
    auto follows = boost::make_shared<lexGroup_>();
    follows->role = "XT_FOLLOW_TERMS";
    follows->typeId = y;
    // Set before any follower is seen, because i = 0 always makes a lead.
    int leadId = -1;
    for (int i = 0; i < perType; ++i) {
      auto term = boost::make_shared<Term_>();
      term->id = nextId++;
      term->form = formOf(term->id);
      // occ cycles through 1..17 and nbD through 1..5; a lead's gOcc and gNbD are four and two
      // times its own.
      term->occ = 1 + term->id % 17;
      term->nbD = 1 + term->id % 5;
      if (i % (kFollowersPerLead + 1) == 0) {
        leadId = term->id;
        term->gOcc = term->occ * 4;
        term->gNbD = term->nbD * 2;
        leads->elements.push_back(term);
      } else {
        term->leadTermId = leadId;
        follows->elements.push_back(term);
      }
    }
    doc.textModel->lexGroups.push_back(leads);
    doc.textModel->lexGroups.push_back(follows);
  }

  auto categories = boost::make_shared<lexGroup_>();
  categories->role = "CATEGORIES";
  categories->elem = OBJECT_CATEGORY;
  for (int c = 0; c < kCategories; ++c) {
    auto category = boost::make_shared<Category_>();
    category->id = c;
    category->name = "Cat\xe9gorie " + std::to_string(c);
    auto container = boost::make_shared<DescriptorContainer_>();
    for (int d = 0; d < 5; ++d) {
      auto descriptor = boost::make_shared<Descriptor_>();
      descriptor->kind = OBJECT_TERM;
      // Category c names terms c * 5 through c * 5 + 4; with the default count that is ids 0..999,
      // all of them in type 0.
      descriptor->refId = (c * 5 + d) % terms;
      container->children.push_back(descriptor);
    }
    category->descriptors.push_back(container);
    categories->elements.push_back(category);
  }
  doc.textModel->lexGroups.push_back(categories);
}

}  // namespace pemb_bench

#endif  // PEMB_BENCH_TEXT_MODEL_GENERATOR_H_
