// Reading a text model into the compiled category model, and writing and
// parsing one rule per descriptor container.
//
// The readers fill the managers of VornmlClasses.h from the document, in the
// order terms, types, concepts, sequences, categories; CodedRules then
// writes each descriptor container as a rule text, parses it (RuleParser.h)
// and attaches the rule to its category, the category's ancestors and the
// category's container. The document and the managers are the caller's and
// outlive the readers; the document is only read (its lookups build their
// indexes).
//
// Rule texts: a container's descriptors joined by its operator ("&" for AND,
// NAND and SEQUENCE; "|" for OR and NOR; nothing for NOT and TL), inside
// "(...)", "[...]" for the text-link scope or operator, "{...}" for
// SEQUENCE, with "!(...)" inside for NOT, NOR and NAND. Items: "t<id>" for a
// term ("t0" when the model lacks it), "y<id>" for a type ("y0"), the
// bracketed "|"-list of a concept's terms, and for a string descriptor the
// bracketed "|"-list of the lead and pseudo terms its expression matches
// ("(t0)" when none does).
//
// Depth: every walk of the category tree and of nested descriptor
// containers keeps its own stack on the heap. A container's rule text is
// written once, with the texts of its nested containers inside it, and
// parsed once; the rule of a nested container shares the subtree its text
// parsed to (RuleParser::RecordGroups), so time and memory grow with the
// model, not with its depth squared. Categories nest at most
// kMaxCategoryDepth levels below a top-level one: a category's path and
// lists repeat those of every ancestor, so a deeper tree is refused.
//
// Errors: a rule text the parser refuses, or one of blanks and parentheses
// only, gives no rule. A string descriptor's expression that does not
// compile gives "(t0)", and a warning (CMessage level 4, id 0) naming the
// descriptor and its category goes to the callback given to CodedRules. A
// category tree deeper than kMaxCategoryDepth throws PEMB::CException
// kInvalidModelCode "Invalid VORNML". Exceptions of the document pass
// unchanged.
//
// Thread-safety: none.
#ifndef PEMB_KELDSCORE_VORNMLINTERFACE_H_
#define PEMB_KELDSCORE_VORNMLINTERFACE_H_

#include <boost/shared_ptr.hpp>
#include <cstddef>
#include <string>
#include <vector>

#include "common/ICallback.h"
#include "src/cpp/keldScore/src/Expressions.h"
#include "src/cpp/keldScore/src/RuleParser.h"
#include "src/cpp/keldScore/src/VornmlClasses.h"
#include "vornml/src/VORNML.h"

namespace PEMB {
namespace kscore {

// The placeholder form of term 0 and name of type 0.
extern const char* const kPlaceholderName;

// Levels of sub-categories below a top-level category that a model may hold.
constexpr size_t kMaxCategoryDepth = 1000;
// The code of a model the scorer refuses: the engine's "Invalid VORNML".
constexpr int kInvalidModelCode = 1180;

class VornmlTerms {
 public:
  VornmlTerms(VORNML& document, TermManager& terms) : document_(document), terms_(terms) {}
  void Extract();

 private:
  VORNML& document_;
  TermManager& terms_;
};

class VornmlTypes {
 public:
  VornmlTypes(VORNML& document, TermManager& terms, TypeManager& types)
      : document_(document), terms_(terms), types_(types) {}
  void Extract();

 private:
  VORNML& document_;
  TermManager& terms_;
  TypeManager& types_;
};

class VornmlConcepts {
 public:
  VornmlConcepts(VORNML& document, TermManager& terms, ConceptManager& concepts)
      : document_(document), terms_(terms), concepts_(concepts) {}
  void Extract();

 private:
  VORNML& document_;
  TermManager& terms_;
  ConceptManager& concepts_;
};

// Builds nothing: sequences are made while rules are parsed.
class VornmlSequences {
 public:
  void Extract() {}
};

// The category tree, each category's container, and the terms and types its
// descriptors name (in the lists of the category and of each ancestor).
class VornmlCategories {
 public:
  VornmlCategories(VORNML& document, CategoryManager& categories,
                   DescriptorContainerManager& containers, TermManager& terms, TypeManager& types,
                   ConceptManager& concepts)
      : document_(document),
        categories_(categories),
        containers_(containers),
        terms_(terms),
        types_(types),
        concepts_(concepts) {}
  void Extract();

 private:
  void ParseCategory(Category& category, const Category_& element);
  void ExtractDetails(Category& category, const DescriptorContainer_& element);
  void AddTerm(Category& category, const TermPtr& term);

  VORNML& document_;
  CategoryManager& categories_;
  DescriptorContainerManager& containers_;
  TermManager& terms_;
  TypeManager& types_;
  ConceptManager& concepts_;
};

// The base of rule generation: writes readable rule texts (forms, concept
// form lists and type names) into `texts`.
class VornmlRules {
 public:
  explicit VornmlRules(VORNML& document) : document_(document) {}
  virtual ~VornmlRules();
  virtual void ParseLexGroup(const lexGroup_& group);
  // The joiner of the operator: "&", "|" or nothing.
  virtual std::string BoolOperator(BoolOp op);
  virtual void ParseCategory(const Category_& category);
  virtual std::string GenerateRule(const DescriptorContainer_& container);
  // The readable texts of every category of the "TAXONOMY" groups.
  void GetRules(VORNML& document, std::vector<std::string>& out);

 protected:
  std::vector<std::string> texts_;
  VORNML& document_;
};

class VornmlStringDescriptors {
 public:
  // The Perl expression of a string descriptor: its text with every Perl
  // metacharacter escaped, then the in-word and word wildcards.
  static std::string GenerateRegExp(const Descriptor_& descriptor);
};

class CodedRules : public VornmlRules {
 public:
  // `callback`, when given, receives the warnings; it outlives the object.
  CodedRules(VORNML& document, TermManager& terms, TypeManager& types, SequenceManager& sequences,
             RuleManager& rules, CategoryManager& categories,
             DescriptorContainerManager& containers, ICallback* callback = nullptr);
  ~CodedRules() override;
  // Writes, parses and attaches the rule of every descriptor container.
  void GetRules();
  void ParseCategory(const Category_& category) override;
  using VornmlRules::GenerateRule;
  // The rule text of a container. `empty`: no descriptor or nested
  // container was written; `textLinkOnly`: only text-link matter was.
  virtual std::string GenerateRule(const DescriptorContainer_& container, bool& empty,
                                   bool& textLinkOnly);
  // The item of a string descriptor.
  std::string AddStringDescriptorToRule(const Descriptor_& descriptor);
  const std::string& CurrentRule() const { return currentRule_; }

 protected:
  // The expression a string descriptor is matched with.
  virtual std::string DescriptorExpression(const Descriptor_& descriptor);

 private:
  // Where the text of one container stands in the text written for the
  // outermost, with the flags GenerateRule gives it; entries in document
  // order, each followed by those of its nested containers.
  struct WrittenContainer {
    const DescriptorContainer_* element;
    size_t begin;
    size_t end;
    size_t next;           // the entry after its nested containers
    size_t contentBefore;  // characters not blanks or parentheses before it
    bool empty;
    bool textLinkOnly;
    bool content;  // holds more than blanks and parentheses
  };
  void WriteRule(const DescriptorContainer_& element, std::string& text,
                 std::vector<WrittenContainer>& written);
  RulePtr ParseDescriptorContainer(const DescriptorContainer_& container, bool& empty,
                                   bool& textLinkOnly);
  std::string DescriptorItem(const Descriptor_& descriptor, const std::string& open,
                             const std::string& close);

  std::string currentRule_;
  TermManager& terms_;
  RuleManager& rules_;
  CategoryManager& categories_;
  DescriptorContainerManager& containers_;
  RuleParser parser_;
  ICallback* callback_;
  const Category_* category_;  // whose containers are being compiled
};

}  // namespace kscore
}  // namespace PEMB

#endif  // PEMB_KELDSCORE_VORNMLINTERFACE_H_
