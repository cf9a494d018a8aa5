// Builders of single elements, and constants, shared by the document tests.
#ifndef PEMB_VORNML_TESTS_ELEMENTBUILDERS_H_
#define PEMB_VORNML_TESTS_ELEMENTBUILDERS_H_

#include <boost/make_shared.hpp>
#include <string>

#include "vornml/src/VORNMLElements.h"

namespace vornml_test {

// The scope of a lookup or merge over every kind of object.
const PEMB::ObjectType kAll = static_cast<PEMB::ObjectType>(0);

// What an invalid byte sequence becomes: U+FFFD in UTF-8.
const std::string kReplacement = "\xEF\xBF\xBD";

inline boost::shared_ptr<PEMB::Term_> term(int id, const std::string& form, int leadTermId = -1,
                                           int typeId = -1) {
  auto t = boost::make_shared<PEMB::Term_>();
  t->id = id;
  t->form = form;
  t->leadTermId = leadTermId;
  t->typeId = typeId;
  return t;
}

inline boost::shared_ptr<PEMB::Type_> type(int id, const std::string& name) {
  auto t = boost::make_shared<PEMB::Type_>();
  t->id = id;
  t->name = name;
  return t;
}

inline boost::shared_ptr<PEMB::Descriptor_> descriptor(PEMB::ObjectType kind, int refId) {
  auto d = boost::make_shared<PEMB::Descriptor_>();
  d->kind = kind;
  d->refId = refId;
  return d;
}

}  // namespace vornml_test

#endif  // PEMB_VORNML_TESTS_ELEMENTBUILDERS_H_
