// The scoring road end to end, in-process, against a plain program doing
// the same job: the module + engine + scorer that wy-run drives, timed in
// turns (alternated.h) with a baseline written as an engineer would write a
// one-off scorer. Both read the same model, settings and records and write
// the same CSV rows ("Fields" mode); the rows are checked equal before
// anything is timed.
//
// The baseline parses the model and the settings with the XML library,
// scans each record once for every term form (a word n-gram hash,
// ngram_hash.h: caseless, whole words, leftmost-longest), resolves follow
// terms to their lead, string descriptors to the lead forms their
// expression matches, and evaluates each selected category's descriptor
// tree (OR, AND, NOT over terms and types) into its "T" or "F" cell.
//
// Workloads: the retail example's records, repeated, and 1 KB news-like
// records made from a word list (fixed seed) with a model of the same
// words. "ratio" is the baseline's time over the module's (the module's
// share of the baseline's rate); the goal is 0.25 or more on both.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <regex>
#include <string>
#include <vector>
#include <xercesc/dom/DOM.hpp>
#include <xercesc/util/PlatformUtils.hpp>

#include "bench/alternated.h"
#include "bench/ngram_hash.h"
#include "bench/scratch_installation.h"
#include "platform/wyframework/Csv.h"
#include "platform/wyframework/SafeXml.h"
#include "platform/wyframework/StandInHost.h"
#include "ryscoring/RYScoringModule.h"
#include "ryscoring/RYScoringPeer.h"
#include "testsupport/TempDir.h"

namespace {

using wyframework::Cell;

// Records each road scores in one timed turn, and the numerator of the records-per-second
// counters: a turn of 40 ms gives 200 * 1000 / 40 = 5000 records per second.
const int kRecordsPerIteration = 200;

// Everything both roads read: the model and settings as XML text, the input field descriptions,
// and the records as CSV cells. Each benchmark builds one and hands the same one to both roads.
struct Workload {
  std::string model;
  std::string settings;
  std::vector<PZWY_940::FieldInfo> fields;
  std::vector<std::vector<Cell>> records;
};

// Loads the retail example from the source tree and aborts the program when its CSV does not parse
// or yields no records.
Workload Retail() {
  Workload w;
  const std::string dir = pemb_test::SourcePath("examples/retail/");
  w.model = pemb_test::ReadWholeFile(dir + "container/vornml");
  w.settings = pemb_test::ReadWholeFile(dir + "settings-fields.xml");
  std::string error;
  if (!wyframework::ParseCsv(pemb_test::ReadWholeFile(dir + "records.csv"), w.fields, w.records,
                             error) ||
      w.records.empty()) {
    std::fprintf(stderr, "scoring_road_bench: no retail records: %s\n", error.c_str());
    std::abort();
  }
  return w;
}

// News-like records of about 1 KB: sentences of common words with, now and
// then, a model term (one or two words), capitalised and punctuated.
Workload News() {
  // Filler words, all lowercase ASCII, so the first letter of a sentence can be capitalised by
  // shifting it from 'a' to 'A'.
  static const char* const kWords[] = {
      "the",     "of",         "and",       "to",       "in",        "said",    "for",
      "on",      "that",       "is",        "with",     "was",       "at",      "by",
      "it",      "from",       "its",       "year",     "would",     "new",     "market",
      "company", "shares",     "percent",   "billion",  "million",   "week",    "last",
      "trade",   "analysts",   "officials", "expected", "sources",   "quarter", "group",
      "prices",  "government", "statement", "told",     "reporters", "report",  "month"};
  // The model's term forms; index t becomes term id "t<t>", and the last five have two words, so
  // they need a multi-word match.
  static const char* const kTerms[] = {"oil",
                                       "crude",
                                       "opec",
                                       "gold",
                                       "silver",
                                       "copper",
                                       "wheat",
                                       "corn",
                                       "soybeans",
                                       "coffee",
                                       "sugar",
                                       "cocoa",
                                       "dollar",
                                       "yen",
                                       "sterling",
                                       "bonds",
                                       "treasury",
                                       "earnings",
                                       "dividend",
                                       "profit",
                                       "loss",
                                       "merger",
                                       "acquisition",
                                       "takeover",
                                       "strike",
                                       "tariff",
                                       "exports",
                                       "imports",
                                       "inflation",
                                       "recession",
                                       "tokyo",
                                       "london",
                                       "zurich",
                                       "chicago",
                                       "frankfurt",
                                       "central bank",
                                       "interest rates",
                                       "trade deficit",
                                       "stock exchange",
                                       "money supply"};
  const int kTermCount = sizeof kTerms / sizeof kTerms[0];
  // Term t goes to type y(t mod 5 + 1): t7 ("corn") gives 7 mod 5 = 2, so type y3.
  const int kTypes = 5;

  Workload w;
  std::string types, groups, categories;
  // One lead-term group per type, holding every fifth term from the type's index, so the five
  // types split the 40 terms eight each and every term has exactly one type.
  for (int y = 0; y < kTypes; ++y) {
    const std::string type = "y" + std::to_string(y + 1);
    types += "<type id=\"" + type + "\" name=\"Type" + std::to_string(y + 1) + "\"/>\n";
    groups += "<lexGroup role=\"XT_LEAD_TERMS\" type=\"" + type + "\" elem=\"tm\">\n";
    for (int t = y; t < kTermCount; t += kTypes) {
      groups += "<tm id=\"t" + std::to_string(t) + "\" f=\"" + kTerms[t] + "\"/>\n";
    }
    groups += "</lexGroup>\n";
  }
  // Ten categories: eight of four terms (the last two of them also by type),
  // one AND of two ORs, one OR with a NOT beside it.
  std::vector<std::string> names;
  for (int c = 0; c < 10; ++c) {
    std::string d;
    if (c < 8) {
      d = "<descriptors id=\"d" + std::to_string(c) + "\" op=\"OR\">";
      for (int i = 0; i < 4; ++i)
        d += "<td t=\"t" + std::to_string((c * 4 + i) % kTermCount) + "\"/>";
      // Category 6 adds type y1 and category 7 adds type y2, so any term of that type also makes
      // them true.
      if (c >= 6) d += "<yd y=\"y" + std::to_string(c - 5) + "\"/>";
      d += "</descriptors>";
    } else if (c == 8) {
      // True when "oil" or "crude" appears and also "tokyo", "london" or "central bank".
      d = "<descriptors id=\"d8\" op=\"AND\"><descriptors id=\"d8a\" op=\"OR\"><td t=\"t0\"/>"
          "<td t=\"t1\"/></descriptors><descriptors id=\"d8b\" op=\"OR\"><td t=\"t30\"/>"
          "<td t=\"t31\"/><td t=\"t35\"/></descriptors></descriptors>";
    } else {
      // True when "dollar" or "yen" appears and "earnings" does not, since the NOT node is true
      // only when none of its children are.
      d = "<descriptors id=\"d9\" op=\"AND\"><descriptors id=\"d9a\" op=\"OR\"><td t=\"t12\"/>"
          "<td t=\"t13\"/></descriptors><descriptors id=\"d9b\" op=\"NOT\"><td t=\"t17\"/>"
          "</descriptors></descriptors>";
    }
    // The categories are top level, so each one's path in PlainRoad::Category is just its name,
    // which is the value the settings select.
    names.push_back("Topic" + std::to_string(c + 1));
    categories += "<category id=\"cat" + std::to_string(c + 1) + "\" name=\"" + names.back() +
                  "\">" + d + "</category>\n";
  }
  // Types sit under one top-level element and the term groups and taxonomy under another, each two
  // levels below the root, which is the depth PlainRoad::ReadModel walks.
  w.model =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<vornml lang=\"en\">\n<types "
      "role=\"TYPES\">\n" +
      types + "</types>\n<textModel>\n" + groups +
      "<lexGroup role=\"TAXONOMY\" elem=\"category\">\n" + categories +
      "</lexGroup>\n</textModel>\n</vornml>\n";
  // The text field is "story" and all ten categories are selected in order, so each row is id,
  // story, then ten T/F cells.
  w.settings =
      "<Settings><Setting name=\"text\" value=\"story\"/>"
      "<Setting name=\"model_type\" value=\"Categories\"/>"
      "<Setting name=\"scoring_mode\" value=\"Fields\"/><Setting name=\"selected_categories\">";
  for (const std::string& name : names) w.settings += "<Value value=\"" + name + "\"/>";
  w.settings += "</Setting></Settings>";
  w.fields = {{"id", PZWY_940::FieldInfo::INTEGER}, {"story", PZWY_940::FieldInfo::STRING}};

  // Fixed seed, so every run scores the same 500 records.
  std::mt19937 random(45);
  std::uniform_int_distribution<int> word(0, sizeof kWords / sizeof kWords[0] - 1),
      term(0, kTermCount - 1), length(8, 16), chance(0, 9);
  for (int r = 1; r <= 500; ++r) {
    std::string text;
    // Whole sentences are added until the text reaches 1000 characters, so a record is at least
    // that long and at most one sentence longer.
    while (text.size() < 1000) {
      const int words = length(random);
      for (int i = 0; i < words; ++i) {
        // About one word in ten (chance 0 of 0 to 9) is a model term instead of a filler word.
        std::string next = chance(random) == 0 ? kTerms[term(random)] : kWords[word(random)];
        if (i == 0) next[0] = static_cast<char>(next[0] - 'a' + 'A');
        text += next;
        // The last word of a sentence ends it with ". "; any other word is followed by ", " about
        // one time in ten, else by a space.
        text += i + 1 == words ? ". " : chance(random) == 1 ? ", " : " ";
      }
    }
    // Drops the trailing space so each record ends with a full stop.
    text.pop_back();
    // Neither cell is null; the id is the record number as text, from 1.
    w.records.push_back({{false, std::to_string(r)}, {false, text}});
  }
  return w;
}

// The module driven as wy-run drives it, each record's row written as CSV.
class ModuleRoad {
 public:
  explicit ModuleRoad(const Workload& w) {
    host_.inputFields = w.fields;
    host_.records = w.records;
    host_.containerEntries["vornml"] = w.model;
    host_.settingsText = w.settings;
    host_.libraryPath = pemb_bench::ScratchInstallationDir() + "/lib/libryscoringmodule.so";
    int detail = 0;
    int result = wy_initialise(host_.host());
    if (result == 0) result = wy_create_component(host_.context(), nullptr, &peer_);
    if (result == 0) result = wy_component_configure(peer_, &detail);
    if (result == 0) result = wy_component_beginExecution(peer_, host_.progress(), &detail);
    if (result != 0) {
      std::fprintf(stderr, "scoring_road_bench: the module did not start: %d (detail %d)\n", result,
                   detail);
      std::abort();
    }
  }
  // Ends execution before destroying the component, undoing the constructor's steps in reverse.
  ~ModuleRoad() {
    int detail = 0;
    wy_component_endExecution(peer_, &detail);
    wy_destroy_component(peer_, &detail);
  }

  // `storages` of the output fields, as the data model gives them.
  void setOutputStorages(std::vector<int> storages) { storages_ = std::move(storages); }

  // Appends the next record's row; the input starts over before the module
  // would see its end.
  void ScoreOne(std::string& out) {
    // Once the host has handed out every record, its read count is set back to 0 so the module
    // receives the first record again.
    if (static_cast<size_t>(host_.recordsRead) == host_.records.size()) host_.recordsRead = 0;
    int detail = 0;
    // The first call must produce the row for one input record, or the program aborts.
    if (wy_component_nextRecord(peer_, &detail) != 0) std::abort();
    // One cell per output column; setOutputStorages must have been called first, or the row is
    // empty.
    row_.resize(storages_.size());
    for (size_t i = 0; i < storages_.size(); ++i) {
      void* value = nullptr;
      unsigned long size = 0;
      // A value the module does not give is written as a null cell.
      if (wy_component_getRecordValue(peer_, i, &value, &size, &detail) != 0) value = nullptr;
      Cell& cell = row_[i];
      cell.isNull = value == nullptr;
      if (cell.isNull) {
        cell.text.clear();
      } else if (storages_[i] == PZWY_940::FieldInfo::INTEGER) {
        // Integer columns arrive as a long long and are written in decimal, matching the plain
        // road's text for the same value.
        cell.text = std::to_string(*static_cast<const long long*>(value));
      } else {
        cell.text.assign(static_cast<const char*>(value), size);
      }
    }
    wyframework::AppendCsvLine(row_, out);
    // The code requires a second call to report WY_NO_MORE_RECORDS and aborts on anything else.
    if (wy_component_nextRecord(peer_, &detail) != WY_NO_MORE_RECORDS) std::abort();
  }

 private:
  // Holds the input the module reads and the read count that ScoreOne rewinds.
  wyframework::StandInHost host_;
  RYScoringPeer* peer_ = nullptr;
  // Storage kind per output column, indexed as the module's output fields.
  std::vector<int> storages_;
  // Reused across calls; it is resized to the column count each time.
  std::vector<Cell> row_;
};

// The plain program.
class PlainRoad {
 public:
  // Settings come first so the text field's name is known while the input fields are walked; the
  // column kinds are then the input fields' followed by one STRING per selected category, the
  // layout the module's rows are read with.
  explicit PlainRoad(const Workload& w) : records_(w.records) {
    ReadSettings(w.settings);
    for (size_t i = 0; i < w.fields.size(); ++i) {
      if (w.fields[i].name == textField_) text_ = i;
      storages_.push_back(w.fields[i].storage);
    }
    ReadModel(w.model);
    forms_.clear();
    // Each distinct lowercase form once, in map order, as the scanner's vocabulary.
    for (const auto& form : formLead_) forms_.push_back(form.first);
    // Word bytes are ASCII letters and digits and any byte from 0x80; spaces and punctuation end a
    // word, so "Oil," in a record still yields the form "oil".
    scanner_ = std::make_unique<pemb_bench::NgramHash>(forms_, [](int c) {
      return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
             c >= 0x80;
    });
    for (size_t i = 0; i < selected_.size(); ++i) storages_.push_back(PZWY_940::FieldInfo::STRING);
  }

  const std::vector<int>& storages() const { return storages_; }

  void ScoreOne(std::string& out) {
    // Records are taken in turn and wrap around: with 500 records, the 501st call scores record 0
    // again.
    const std::vector<Cell>& record = records_[next_++ % records_.size()];
    // The flags from the previous record are cleared before scanning.
    std::fill(termFound_.begin(), termFound_.end(), 0);
    std::fill(typeFound_.begin(), typeFound_.end(), 0);
    scanner_->scan(record[text_].text, [&](size_t, size_t, std::string_view form) {
      // Every form the scanner reports is one of forms_, all of them keys of formLead_, so the
      // lookup finds an entry; a follow form sets its lead's flag.
      const int lead = formLead_.find(form)->second;
      termFound_[static_cast<size_t>(lead)] = 1;
      typeFound_[static_cast<size_t>(termType_[static_cast<size_t>(lead)])] = 1;
    });
    // The input cells are copied unchanged, then one "T" or "F" per selected category, in
    // selection order.
    row_.assign(record.begin(), record.end());
    for (const int root : selected_) row_.push_back({false, Eval(root) ? "T" : "F"});
    wyframework::AppendCsvLine(row_, out);
  }

 private:
  enum Op { kOr, kAnd, kNot, kTerm, kType };
  // A descriptor tree node; children are indices into nodes_.
  struct Node {
    Op op;
    int ref = 0;  // term or type index
    std::vector<int> children;
  };

  // Evaluates recursively and stops at the first child that decides: AND is false at the first
  // false child, OR true at the first true child, NOT false at the first true child. An AND with
  // no children is true, an OR false and a NOT true.
  bool Eval(int n) const {
    const Node& node = nodes_[static_cast<size_t>(n)];
    switch (node.op) {
      case kTerm:
        return termFound_[static_cast<size_t>(node.ref)] != 0;
      case kType:
        return typeFound_[static_cast<size_t>(node.ref)] != 0;
      case kAnd:
        for (const int c : node.children) {
          if (!Eval(c)) return false;
        }
        return true;
      case kOr:
      case kNot:
        for (const int c : node.children) {
          if (Eval(c)) return node.op == kOr;
        }
        return node.op == kNot;
    }
    // Reached only for a value outside the enum.
    return false;
  }

  // Transcodes the name for the lookup and releases it; an absent attribute comes back empty under
  // the DOM rules, which is how missing "aStar" or "l" values read.
  static std::string Attr(const xercesc::DOMElement* e, const char* name) {
    XMLCh* xname = xercesc::XMLString::transcode(name);
    std::string value = wyframework::XmlToUtf8(e->getAttribute(xname));
    xercesc::XMLString::release(&xname);
    return value;
  }
  static std::string Name(const xercesc::DOMElement* e) {
    return wyframework::XmlToUtf8(e->getTagName());
  }
  template <typename Visit>
  static void Children(const xercesc::DOMElement* e, Visit visit) {
    for (const xercesc::DOMElement* c = e->getFirstElementChild(); c != nullptr;
         c = c->getNextElementSibling()) {
      visit(c);
    }
  }
  // Aborts on malformed XML; the caller must release the document it gets.
  static xercesc::DOMDocument* Parse(const std::string& text) {
    std::string error;
    xercesc::DOMDocument* document = wyframework::ParseXml(text, error);
    if (document == nullptr) {
      std::fprintf(stderr, "scoring_road_bench: %s\n", error.c_str());
      std::abort();
    }
    return document;
  }

  // Only the "text" and "selected_categories" settings are read; their Value children are kept in
  // document order, which fixes the order of the category columns.
  void ReadSettings(const std::string& text) {
    xercesc::DOMDocument* document = Parse(text);
    Children(document->getDocumentElement(), [&](const xercesc::DOMElement* s) {
      const std::string name = Attr(s, "name");
      if (name == "text") textField_ = Attr(s, "value");
      if (name == "selected_categories") {
        Children(s,
                 [&](const xercesc::DOMElement* v) { selectedPaths_.push_back(Attr(v, "value")); });
      }
    });
    document->release();
  }

  // Lowercases ASCII letters only; other bytes pass unchanged.
  static std::string Lower(std::string text) {
    for (char& c : text) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
  }

  // The expression a string descriptor stands for, over lead forms.
  static std::regex StringExpression(const xercesc::DOMElement* e) {
    std::string text;
    for (const char c : Attr(e, "s")) {
      // The listed regex characters are escaped so they match themselves; every other character
      // goes into the pattern as it is.
      if (std::string("$()*.?[]^").find(c) != std::string::npos) text += '\\';
      text += c;
    }
    const std::string inWord = Attr(e, "aStar"), word = Attr(e, "wStar");
    // Wildcards inside a word are added before those over whole words. With s "oil", aStar START
    // matches "foil" but not "crude oil", because [^ ]* cannot cross a space; wStar START matches
    // "crude oil". The whole lead form must match.
    if (inWord == "START" || inWord == "START_AND_END") text = "([^ ]*)?" + text;
    if (inWord == "END" || inWord == "START_AND_END") text += "([^ ]*)?";
    if (word == "START" || word == "START_AND_END") text = "((.*) )?" + text;
    if (word == "END" || word == "START_AND_END") text += "( (.*))?";
    return std::regex(text);
  }

  // Builds the tree bottom-up: each child is pushed onto nodes_ before its parent, and the
  // parent's index is returned. Any op other than AND or NOT is read as OR, and children with
  // other tag names are ignored.
  int Descriptors(const xercesc::DOMElement* e) {
    const std::string op = Attr(e, "op");
    Node node{op == "AND" ? kAnd : op == "NOT" ? kNot : kOr, 0, {}};
    Children(e, [&](const xercesc::DOMElement* c) {
      const std::string name = Name(c);
      if (name == "descriptors") {
        node.children.push_back(Descriptors(c));
      } else if (name == "td") {
        // A term descriptor goes through termLead_ to its lead's id, so a follow term is counted
        // as its lead; an unknown id throws from at().
        nodes_.push_back({kTerm, termIndex_.at(termLead_.at(Attr(c, "t"))), {}});
        node.children.push_back(static_cast<int>(nodes_.size() - 1));
      } else if (name == "yd") {
        nodes_.push_back({kType, typeIndex_.at(Attr(c, "y")), {}});
        node.children.push_back(static_cast<int>(nodes_.size() - 1));
      } else if (name == "sd") {
        // A string descriptor becomes one term leaf per lead form its expression matches; when
        // none match it adds no child.
        const std::regex expression = StringExpression(c);
        for (const auto& form : leadForms_) {
          if (std::regex_match(form.first, expression)) {
            nodes_.push_back({kTerm, form.second, {}});
            node.children.push_back(static_cast<int>(nodes_.size() - 1));
          }
        }
      }
    });
    nodes_.push_back(node);
    return static_cast<int>(nodes_.size() - 1);
  }

  void Category(const xercesc::DOMElement* e, const std::string& parent,
                std::map<std::string, int>& roots) {
    // Paths join category names with "/", so a nested category is selected as "Parent/Child".
    const std::string path = parent.empty() ? Attr(e, "name") : parent + "/" + Attr(e, "name");
    Children(e, [&](const xercesc::DOMElement* c) {
      // A category with several descriptors elements keeps the last one.
      if (Name(c) == "descriptors") roots[path] = Descriptors(c);
      if (Name(c) == "category") Category(c, path, roots);
    });
  }

  // Walks the children of the root's children. Type ids are numbered in document order, with the
  // first occurrence kept for a repeated id. A term group's type must appear before the group,
  // since at() throws otherwise. Taxonomies are held back until every term is known, so
  // descriptors may name terms from any group.
  void ReadModel(const std::string& text) {
    xercesc::DOMDocument* document = Parse(text);
    std::vector<const xercesc::DOMElement*> taxonomies;
    Children(document->getDocumentElement(), [&](const xercesc::DOMElement* part) {
      Children(part, [&](const xercesc::DOMElement* item) {
        if (Name(item) == "type") {
          typeIndex_.emplace(Attr(item, "id"), static_cast<int>(typeIndex_.size()));
          return;
        }
        if (Name(item) != "lexGroup") return;
        const std::string role = Attr(item, "role");
        if (role == "TAXONOMY") {
          taxonomies.push_back(item);
          return;
        }
        const bool lead = role == "XT_LEAD_TERMS";
        if (!lead && role != "XT_FOLLOW_TERMS") return;
        const int type = typeIndex_.at(Attr(item, "type"));
        Children(item, [&](const xercesc::DOMElement* tm) {
          const std::string id = Attr(tm, "id");
          // Forms are lowercased; a follow term records the lead id from its "l" attribute, a lead
          // term its own id.
          followForms_.push_back({Lower(Attr(tm, "f")), lead ? id : Attr(tm, "l")});
          termLead_[id] = followForms_.back().second;
          if (lead) {
            termIndex_[id] = static_cast<int>(termType_.size());
            leadForms_.emplace_back(followForms_.back().first, termIndex_[id]);
            termType_.push_back(type);
          }
        });
      });
    });
    // Built only after every group is read, so follow groups may come before their leads; for a
    // form listed twice, the first entry is kept.
    for (const auto& form : followForms_) formLead_.emplace(form.first, termIndex_.at(form.second));
    std::map<std::string, int> roots;
    for (const xercesc::DOMElement* taxonomy : taxonomies) {
      Children(taxonomy, [&](const xercesc::DOMElement* c) { Category(c, "", roots); });
    }
    // Every selected path must name a category with descriptors, or at() throws.
    for (const std::string& path : selectedPaths_) selected_.push_back(roots.at(path));
    // Sized only now, when the numbers of lead terms and types are final.
    termFound_.assign(termType_.size(), 0);
    typeFound_.assign(typeIndex_.size(), 0);
    document->release();
  }

  std::vector<std::vector<Cell>> records_;
  size_t next_ = 0;
  std::string textField_;
  // Stays 0, the first field, when no field has the configured name.
  size_t text_ = 0;
  std::vector<std::string> selectedPaths_;
  std::vector<int> storages_;
  std::map<std::string, int> typeIndex_;
  std::map<std::string, int> termIndex_;         // lead term id -> index
  std::map<std::string, std::string> termLead_;  // term id -> its lead's id
  std::vector<int> termType_;
  std::vector<std::pair<std::string, std::string>> followForms_;  // form, lead id
  std::vector<std::pair<std::string, int>> leadForms_;
  // Transparent comparator, so the scanner's string_view can be looked up without building a
  // string.
  std::map<std::string, int, std::less<>> formLead_;
  std::vector<std::string> forms_;
  std::unique_ptr<pemb_bench::NgramHash> scanner_;
  std::vector<Node> nodes_;
  std::vector<int> selected_;
  std::vector<char> termFound_;
  std::vector<char> typeFound_;
  std::vector<Cell> row_;
};

// Xerces stays initialised for the whole run, because the plain road parses with it. One pass over
// every record checks that both roads wrote the same rows before any timing, and both continue
// from where that pass left off.
void Road(benchmark::State& state, const Workload& w) {
  xercesc::XMLPlatformUtils::Initialize();
  {
    PlainRoad plain(w);
    ModuleRoad module(w);
    // The module's cells are decoded with the plain road's column kinds, so integer and string
    // cells are written the same way.
    module.setOutputStorages(plain.storages());
    // Both write the same rows, or the comparison means nothing.
    std::string a, b;
    for (size_t i = 0; i < w.records.size(); ++i) {
      module.ScoreOne(a);
      plain.ScoreOne(b);
    }
    // Rows made only of "F" cells would agree trivially, so at least one "T" cell is also
    // required.
    if (a != b || a.find(",T") == std::string::npos) {
      // Only the first 2000 characters of each output are printed.
      std::fprintf(stderr, "module:\n%s\nplain:\n%s\n", a.substr(0, 2000).c_str(),
                   b.substr(0, 2000).c_str());
      state.SkipWithError("the module and the plain program wrote different rows");
      xercesc::XMLPlatformUtils::Terminate();
      return;
    }
    std::string out;
    // Takes turns between the module (measured) and the plain program (baseline); each turn scores
    // 200 records into a cleared buffer.
    pemb_bench::alternate(
        state,
        [&] {
          out.clear();
          for (int i = 0; i < kRecordsPerIteration; ++i) module.ScoreOne(out);
          benchmark::DoNotOptimize(out.data());
        },
        [&] {
          out.clear();
          for (int i = 0; i < kRecordsPerIteration; ++i) plain.ScoreOne(out);
          benchmark::DoNotOptimize(out.data());
        });
    const auto perSecond = [](double ms) {
      return ms > 0 ? kRecordsPerIteration * 1000.0 / ms : 0;
    };
    // Reads the per-turn times that alternate leaves in the counters; a time of 0 gives a rate of
    // 0 rather than a division by zero.
    state.counters["module_records_per_s"] = perSecond(state.counters["measured_ms"]);
    state.counters["plain_records_per_s"] = perSecond(state.counters["baseline_ms"]);
  }
  xercesc::XMLPlatformUtils::Terminate();
}

void BM_RetailRecords(benchmark::State& state) {
  // Built once, on the benchmark's first run, and reused by later runs.
  static const Workload w = Retail();
  Road(state, w);
}
BENCHMARK(BM_RetailRecords)->Unit(benchmark::kMillisecond);

void BM_NewsRecords1KB(benchmark::State& state) {
  // Built once, with the same fixed seed, so repeated runs score identical text.
  static const Workload w = News();
  Road(state, w);
}
BENCHMARK(BM_NewsRecords1KB)->Unit(benchmark::kMillisecond);

}  // namespace
