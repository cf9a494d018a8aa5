// Entity kinds with a scripted matcher: each expression it is given stands
// for itself as a literal prefix, so the tests see exactly what reached the
// matcher and control what it finds.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "Extractor/src/dvmResource/DvmResourceItems.h"
#include "Extractor/src/nonling/NonLingEntity.h"
#include "Extractor/src/nonling/nonlingnorm.h"
#include "Extractor/src/nonling/tests/NonLingTestResources.h"

namespace {

using PEMB::CNonLingEntities;
using PEMB::CNonLingEntity;
using PEMB::LANG_ENGLISH;

// What a scripted matcher was told, kept by the test after the entity owns
// (and deletes) the matcher.
struct MatcherLog {
  // Each expression in the order addExpression received it. A test may also fill the list after
  // handing the matcher over, because the matcher reads the log through a reference.
  std::vector<std::string> expressions;
  bool caseSensitive = true;
  bool accentSensitive = true;
  // Counts compile calls, so a test can show that a kind with no expressions never compiles.
  int compiles = 0;
  bool released = false;
  std::vector<int> limits;  // maxLength of each match call
  // When set, every match form throws, to show how the entity reports a failing matcher.
  bool throwOnMatch = false;
};

// A matcher in which each expression is a literal prefix. A match is the longest expression that
// the text begins with, within the length allowed.
class ScriptedMatcher : public PEMB::INonLingExpressionMatcher {
 public:
  explicit ScriptedMatcher(MatcherLog& log) : log_(log) {}
  void setCaseSensitive(bool sensitive) override { log_.caseSensitive = sensitive; }
  void setAccentSensitive(bool sensitive) override { log_.accentSensitive = sensitive; }
  void addExpression(const std::string& expression) override {
    log_.expressions.push_back(expression);
  }
  // Fails when any expression is the word BAD, so a resource can make compilation fail on purpose.
  int compile() override {
    ++log_.compiles;
    for (const std::string& e : log_.expressions) {
      if (e == "BAD") return -1;
    }
    return 0;
  }
  void release() override { log_.released = true; }
  // Reads from text + start up to its NUL and records maxLength, which caps how long a match may
  // be.
  int match(const char* text, int start, int maxLength, std::string& matched) override {
    log_.limits.push_back(maxLength);
    const std::string rest(text + start);
    return longest(rest, static_cast<std::size_t>(maxLength), matched);
  }
  // Answers 1 only when the whole text equals one expression, and 0 otherwise.
  int matchWhole(const std::string& text) override {
    if (log_.throwOnMatch) throw std::runtime_error("matcher failure");
    for (const std::string& e : log_.expressions) {
      if (e == text) return 1;
    }
    return 0;
  }
  int matchRange(std::string::const_iterator begin, std::string::const_iterator end,
                 std::string& matched) override {
    log_.limits.push_back(static_cast<int>(end - begin));
    return longest(std::string(begin, end), std::string::npos, matched);
  }

 private:
  // Keeps the longest non-empty expression that starts the text and is no longer than limit, and
  // returns its length or -1. With {"10", "10 20"}, the text "10 20-5 x" and a limit of 4, "10 20"
  // is too long and "10" gives 2. matched is written only when something fits.
  int longest(const std::string& text, std::size_t limit, std::string& matched) {
    if (log_.throwOnMatch) throw std::runtime_error("matcher failure");
    int best = -1;
    for (const std::string& e : log_.expressions) {
      if (!e.empty() && e.size() <= limit && text.compare(0, e.size(), e) == 0 &&
          static_cast<int>(e.size()) > best) {
        best = static_cast<int>(e.size());
        matched = e;
      }
    }
    return best;
  }

  MatcherLog& log_;
};

// Keeps a log alive as long as the matcher that writes it.
class SharedLogMatcher : public ScriptedMatcher {
 public:
  // The base is built before log_, so it takes *log while the pointer is still held. log_ then
  // keeps a share of the same log.
  explicit SharedLogMatcher(std::shared_ptr<MatcherLog> log)
      : ScriptedMatcher(*log), log_(std::move(log)) {}

 private:
  std::shared_ptr<MatcherLog> log_;
};

// A collection whose kinds get scripted matchers, one log per kind in order.
class ScriptedEntities : public CNonLingEntities {
 public:
  using CNonLingEntities::CNonLingEntities;
  // One log per createMatcher call, in call order, so logs[i] belongs to the i-th kind given a
  // matcher. The shared pointers outlive the matchers that the entities delete.
  std::vector<std::shared_ptr<MatcherLog>> logs;

 protected:
  PEMB::INonLingExpressionMatcher* createMatcher() override {
    logs.push_back(std::make_shared<MatcherLog>());
    return new SharedLogMatcher(logs.back());
  }
};

// A resource with three kinds: Date (common expressions only), Money
// (English and common) and Empty (none).
class EntityResource : public ::testing::Test {
 protected:
  // entitiesOn is passed to the scratch resource. With false, the collection builds no kinds, as
  // EntitiesSwitchedOff shows.
  explicit EntityResource(bool entitiesOn = true) : resource_(LANG_ENGLISH, entitiesOn) {
    // The tests expect these kinds to take the type ids 5000, 5001 and 5002, in this order.
    resource_.file("NonLingEntitiesConf.txt",
                   "Date\t0\tDT\tNoun\nCurrency\t2\tM\tNoun\nEmpty\t0\tE\tNoun\n");
    // D and DD nest, SELF refers to itself, and LOOP1 and LOOP2 refer to each other. Currency has
    // both an English and a common section, to show that the language section wins. [Other] serves
    // a kind that a test adds later.
    resource_.file("RegExp.ini",
                   "[macros]\nD = 1\nDD = $(D)$(D)\nSELF = a$(SELF)\nLOOP1 = $(LOOP2)\n"
                   "LOOP2 = x$(LOOP1)\n"
                   "[Date]\nregexp = $(DD)/$(D)\nregexp2 = 1 May\n"
                   "[english/Currency]\nregexp = 1 EUR\ncaseSensitive = 0\n"
                   "[Currency]\nregexp = common\n[Other]\nregexp = zz\n");
    resource_.normalizationLines({{"Currency", {"EUR:euros"}}});
  }

  // Built on first use, so a test may rewrite a resource file beforehand, as
  // CompileFailureIsReported does. initialize runs once, here.
  ScriptedEntities& entities() {
    if (!entities_) {
      entities_.reset(new ScriptedEntities(resource_.get()));
      entities_->initialize();
    }
    return *entities_;
  }

  pemb_test::ScratchNativeResource resource_;
  std::unique_ptr<ScriptedEntities> entities_;
};

// ------------------------------------------------------------ the boundary rule

TEST(EntityBoundary, MatchesEndOnlyAtTokenBoundaries) {
  MatcherLog log;
  pemb_test::ScratchNativeResource resource(LANG_ENGLISH);
  CNonLingEntities owner(resource.get());
  // An entity built straight from its owner and never initialised, so its boundary rule is seen
  // apart from any resource expressions.
  CNonLingEntity entity(owner, "Date", 1, "Noun", LANG_ENGLISH);
  entity.setMatcher(new ScriptedMatcher(log));
  // Set after setMatcher has handed the matcher over. The matcher reads the log by reference, so
  // it still sees these expressions.
  log.expressions = {"10", "10 20"};

  struct Case {
    const char* name;
    std::string text;
    int result;
    const char* matched;
  };
  // The longest match stands when it is followed by a blank, a comma, the text's end, a full stop
  // with a blank or the end after it, a hyphen with a blank after it, or one last character. A
  // hyphen, slash, colon or decimal point glued to more text rejects it, and so does a letter with
  // more after it. A shorter match is then tried.
  const Case cases[] = {
      {"blank after", "10 20 x", 5, "10 20"},
      {"hyphen glued: shorter", "10 20-5 x", 2, "10"},
      {"hyphen then blank", "10 20- 5", 5, "10 20"},
      {"slash glued", "10 20/5 x", 2, "10"},
      {"colon glued", "10 20:3 x", 2, "10"},
      {"decimal point", "10 20.5 x", 2, "10"},
      {"full stop", "10 20. x", 5, "10 20"},
      {"full stop ends the text", "10 20.", 5, "10 20"},
      {"last character not examined", "10 20x", 5, "10 20"},
      {"letter then more", "10 20xy", 2, "10"},
      {"comma", "10 20, x", 5, "10 20"},
      {"nothing shorter fits", "10x y", -1, ""},
      {"exact text", "10 20", 5, "10 20"},
  };
  for (const Case& c : cases) {
    std::string matched;
    // The pointer form with a start of 0 and the text's length, then the iterator form over the
    // same text. Both must agree in every case.
    EXPECT_EQ(c.result, entity.match(c.text.c_str(), 0, c.text.size(), matched)) << c.name;
    if (c.result >= 0) {
      EXPECT_EQ(c.matched, matched) << c.name;
    }
    std::string ranged;
    EXPECT_EQ(c.result, entity.match(c.text.cbegin(), c.text.cend(), ranged)) << c.name;
    if (c.result >= 0) {
      EXPECT_EQ(c.matched, ranged) << c.name;
    }
  }

  // A rejected match is retried with its length less one.
  log.limits.clear();
  std::string matched;
  const std::string text = "10 20-5 x";
  entity.match(text.c_str(), 0, 100, matched);
  // For "10 20-5 x", the first call is capped at 100 and finds "10 20", which the hyphen rejects.
  // The retry is capped at 5 - 1 = 4 and finds "10".
  EXPECT_EQ((std::vector<int>{100, 4}), log.limits);

  // A start outside the text finds nothing and reads nothing.
  EXPECT_EQ(-1, entity.match("10", 3, 10, matched));
  EXPECT_EQ(-1, entity.match("10", -1, 10, matched));
}

TEST(EntityBoundary, ThrowingMatcherReportsAndFindsNothing) {
  MatcherLog log;
  log.expressions = {"10"};
  log.throwOnMatch = true;
  pemb_test::ScratchNativeResource resource(LANG_ENGLISH);
  CNonLingEntities owner(resource.get());
  CNonLingEntity entity(owner, "Date", 1, "Noun", LANG_ENGLISH);
  entity.setMatcher(new ScriptedMatcher(log));
  std::string matched;
  // Before initialize the entity has no callback to tell.
  EXPECT_EQ(-1, entity.match("10 x", 0, 4, matched));
  EXPECT_TRUE(resource.callback().messages().empty());

  entity.initialize(resource.get());  // no expression items: 1299
  const std::string text = "10 x";
  // Each of the three match forms tells its own failure.
  struct Case {
    const char* name;
    std::function<int()> match;
  };
  // Each form is called once and must add exactly one message, 1303, naming the kind. Here the
  // whole-text form answers -1, while a plain miss gives it 0.
  const Case cases[] = {
      {"at a position", [&] { return entity.match(text.c_str(), 0, 4, matched); }},
      {"over a range", [&] { return entity.match(text.cbegin(), text.cend(), matched); }},
      {"whole text", [&] { return entity.match(text); }},
  };
  for (const Case& c : cases) {
    const std::size_t before = resource.callback().messages().size();
    EXPECT_EQ(-1, c.match()) << c.name;
    ASSERT_EQ(before + 1, resource.callback().messages().size()) << c.name;
    EXPECT_EQ(1303, resource.callback().messages().back().getMessageID()) << c.name;
    EXPECT_EQ("problem matching non-linguistic entity (Date)",
              resource.callback().messages().back().getMessage())
        << c.name;
  }
}

// Without a matcher, addRegexp still accepts the item. The position and range forms answer -1, the
// whole-text form answers 0 as for any miss, and normalize answers -1.
TEST(EntityBoundary, WithoutMatcherNothingMatches) {
  pemb_test::ScratchNativeResource resource(LANG_ENGLISH);
  CNonLingEntities owner(resource.get());
  CNonLingEntity entity(owner, "Date", 1, "Noun", LANG_ENGLISH);
  PEMB::DvmResourceNameValue<PEMB::IDvmResourceNonLingRegexp> item;
  item.name = "regexp";
  item.value = "10";
  EXPECT_EQ(0, entity.addRegexp(item));
  std::string matched;
  EXPECT_EQ(-1, entity.match("10", 0, 2, matched));
  const std::string text = "10";
  EXPECT_EQ(-1, entity.match(text.cbegin(), text.cend(), matched));
  EXPECT_EQ(0, entity.match(text));
  EXPECT_EQ(-1, entity.normalize(matched));
}

TEST(EntityItems, NamesAreTestedByTheirBeginning) {
  MatcherLog log;
  pemb_test::ScratchNativeResource resource(LANG_ENGLISH);
  CNonLingEntities owner(resource.get());
  CNonLingEntity entity(owner, "Date", 1, "Noun", LANG_ENGLISH);
  entity.setMatcher(new ScriptedMatcher(log));
  struct Item {
    const char* name;
    const char* value;
  };
  // regexp1 and regexp_2 count as expressions by their beginning, while Regexp differs in case and
  // other is no known name. caseSensitive 0 clears case sensitivity, and accentSensitiveX 2 clears
  // accent sensitivity.
  const Item items[] = {{"regexp1", "a"},          {"regexp_2", "b"}, {"caseSensitive", "0"},
                        {"accentSensitiveX", "2"}, {"other", "c"},    {"Regexp", "d"}};
  for (const Item& i : items) {
    PEMB::DvmResourceNameValue<PEMB::IDvmResourceNonLingRegexp> item;
    item.name = i.name;
    item.value = i.value;
    entity.addRegexp(item);
  }
  EXPECT_EQ((std::vector<std::string>{"a", "b"}), log.expressions);
  EXPECT_FALSE(log.caseSensitive);
  EXPECT_FALSE(log.accentSensitive);  // only 1 is on
  entity.setMatcher(nullptr);
  EXPECT_TRUE(log.released);
}

// ------------------------------------------------------------ the collection

TEST_F(EntityResource, KindsExpressionsAndFallBack) {
  ScriptedEntities& e = entities();
  // The test holds the iterator in a unique_ptr. It yields the kinds in the order of
  // NonLingEntitiesConf.txt.
  std::unique_ptr<PEMB::CConstNonLingEntityIterator> it(e.getConstNonLingEntityIterator());
  std::vector<std::string> names;
  while (it->hasMore()) names.push_back(it->next()->getName());
  EXPECT_EQ((std::vector<std::string>{"Date", "Currency", "Empty"}), names);

  // One log per kind, Empty included, because each kind is given a matcher even when it has no
  // expressions.
  ASSERT_EQ(3u, e.logs.size());
  // Date has common expressions only; macros nest.
  EXPECT_EQ((std::vector<std::string>{"11/1", "1 May"}), e.logs[0]->expressions);
  // Currency has English ones and never sees the common ones.
  EXPECT_EQ((std::vector<std::string>{"1 EUR"}), e.logs[1]->expressions);
  EXPECT_FALSE(e.logs[1]->caseSensitive);
  EXPECT_EQ(1, e.logs[1]->compiles);
  // Empty has none: 1299, still a kind, nothing compiled.
  EXPECT_EQ(0, e.logs[2]->compiles);
  EXPECT_TRUE(resource_.callback().hasMessageId(1299));
  // 5002 is Empty's id. An id that no kind holds, such as 42, gets the name "No type name".
  EXPECT_TRUE(e.isNonLingEntity(5002));
  EXPECT_EQ("Empty", e.getName(5002));
  EXPECT_EQ("No type name", e.getName(42));
}

TEST_F(EntityResource, FindTriesKindsInOrder) {
  ScriptedEntities& e = entities();
  CNonLingEntity* entity = nullptr;
  std::string matched;
  const std::string text = "1 EUR and more";
  // Kinds are tried in list order. Date's "11/1" and "1 May" do not start the text, but Currency's
  // "1 EUR" does and is followed by a blank, so the answer is 5.
  EXPECT_EQ(5, e.find(text.cbegin(), text.cend(), matched, entity));
  ASSERT_NE(nullptr, entity);
  EXPECT_EQ("Currency", entity->getName());
  EXPECT_EQ("1 EUR", matched);

  entity = nullptr;
  // The text form from position 3 of "at 1 May.": "1 May" ends before a full stop at the text's
  // end, so it is accepted.
  EXPECT_EQ(5, e.find("at 1 May.", 3, 100, matched, entity));
  ASSERT_NE(nullptr, entity);
  EXPECT_EQ("Date", entity->getName());

  CNonLingEntity* untouched = nullptr;
  EXPECT_EQ(-1, e.find("nothing", 0, 7, matched, untouched));
  EXPECT_EQ(nullptr, untouched);
  // From position 1 the text begins with a blank, which starts no expression.
  EXPECT_EQ(-1, e.find(text.cbegin() + 1, text.cend(), matched, untouched));
  EXPECT_EQ(nullptr, untouched);

  // Whole-text form: first positive wins; otherwise the last kind's answer.
  EXPECT_EQ(1, e.find(std::string("1 May"), entity));
  EXPECT_EQ("Date", entity->getName());
  // No kind matches "1 May x" whole, so the answer is the last kind's 0 and the pointer stays
  // null.
  EXPECT_EQ(0, e.find(std::string("1 May x"), untouched));
  EXPECT_EQ(nullptr, untouched);
}

TEST_F(EntityResource, TextFindNeverLooksPastItsCopy) {
  ScriptedEntities& e = entities();
  CNonLingEntity* entity = nullptr;
  std::string matched;
  // kMaxSearch - 3 blanks put the '1' three characters before the end of the copy.
  std::string text(CNonLingEntities::kMaxSearch - 3, ' ');
  text += "1 May in the far part of the text";
  // "1 May" straddles the 128th character: only "1 M" is in the copy.
  EXPECT_EQ(-1, e.find(text.c_str(), static_cast<int>(text.find('1')), 1000, matched, entity));
  // A start past the text, a negative start and a null text all give -1 without setting the
  // entity.
  EXPECT_EQ(-1, e.find(text.c_str(), 200, 10, matched, entity));
  EXPECT_EQ(-1, e.find(text.c_str(), -1, 10, matched, entity));
  EXPECT_EQ(-1, e.find(nullptr, 0, 10, matched, entity));
  EXPECT_EQ(nullptr, entity);
  // No match call was allowed more than the three characters left in the copy.
  for (const auto& log : e.logs) {
    for (int limit : log->limits) EXPECT_LE(limit, 3);
  }
}

TEST_F(EntityResource, NormalizeByTypeId) {
  ScriptedEntities& e = entities();
  std::string out = "untouched";
  // An id that no kind holds gives -1 and leaves out as it was.
  EXPECT_EQ(-1, e.normalize(42, "2 euros", out));
  EXPECT_EQ("untouched", out);
  EXPECT_TRUE(e.isNormalizedNonLingEntity(5001));
  // Currency's normaliser puts the code first in English, so "2 euros" becomes "EUR2".
  EXPECT_EQ(0, e.normalize(5001, "2 euros", out));
  EXPECT_EQ("EUR2", out);
  // "Empty" has no normaliser of its name.
  EXPECT_FALSE(e.isNormalizedNonLingEntity(5002));
  // A kind with no normaliser of its name answers -1, but it still copies the input into out.
  EXPECT_EQ(-1, e.normalize(5002, "x", out));
  EXPECT_EQ("x", out);
}

TEST_F(EntityResource, SharedTypeIdAnswersWithTheFirstKind) {
  ScriptedEntities& e = entities();
  PEMB::DvmResourceNonLingEntity item;
  item.name = "Other";
  item.typeId = 5000;  // Date's
  item.poS = "Noun";
  // The added kind reads the [Other] section, which is how it later finds "zz".
  e.addNonLingEntity(item);
  EXPECT_EQ("Date", e.getName(5000));
  EXPECT_EQ("Date", e.getNonLingEntity(5000)->getName());
  // The later kind is still tried.
  CNonLingEntity* entity = nullptr;
  std::string matched;
  const std::string text = "zz";
  EXPECT_EQ(2, e.find(text.cbegin(), text.cend(), matched, entity));
  ASSERT_NE(nullptr, entity);
  EXPECT_EQ("Other", entity->getName());
}

TEST_F(EntityResource, MacroExpansion) {
  ScriptedEntities& e = entities();
  resource_.callback().messages();
  struct Case {
    const char* name;
    std::string expression;
    int result;
    std::string expanded;
    int message;
  };
  // An unclosed or undefined reference leaves the expression as it was. For the self-reference and
  // the loop, only the message and the length bound are checked, since an empty expected value is
  // never compared.
  const Case cases[] = {
      {"two macros", "$(D)$(DD)", 0, "111", 0},      {"no reference", "plain", 0, "plain", 0},
      {"unclosed", "x$(D", -1, "x$(D", 1301},        {"undefined", "$(X)y", -1, "$(X)y", 1300},
      {"refers to itself", "$(SELF)", -1, "", 1301}, {"through another", "$(LOOP1)", -1, "", 1301},
  };
  for (const Case& c : cases) {
    pemb_test::RecordingCallback& callback = resource_.callback();
    const std::size_t before = callback.messages().size();
    std::string expression = c.expression;
    EXPECT_EQ(c.result, e.expand(expression)) << c.name;
    if (!c.expanded.empty()) {
      EXPECT_EQ(c.expanded, expression) << c.name;
    }
    if (c.message == 0) {
      EXPECT_EQ(before, callback.messages().size()) << c.name;
    } else {
      ASSERT_EQ(before + 1, callback.messages().size()) << c.name;
      EXPECT_EQ(c.message, callback.messages().back().getMessageID()) << c.name;
      EXPECT_LE(expression.size(), CNonLingEntities::kMaxExpressionLength) << c.name;
    }
  }
  // The undefined-macro case is fourth of six, and the two cases after it each add one message.
  // Its message is therefore third from last.
  EXPECT_EQ(
      "Regular expression macro for non-linguistic entities not found (X)",
      resource_.callback().messages()[resource_.callback().messages().size() - 3].getMessage());
}

TEST_F(EntityResource, CompileFailureIsReported) {
  // Rewritten before the first entities() call, so BAD reaches compile and fails.
  resource_.file("RegExp.ini", "[Date]\nregexp = BAD\nregexp2 = 1 May\n");
  ScriptedEntities& e = entities();
  EXPECT_TRUE(resource_.callback().hasMessageId(1302));
  // The kind is kept.
  EXPECT_TRUE(e.isNonLingEntity(5000));
}

class EntitiesSwitchedOff : public EntityResource {
 protected:
  EntitiesSwitchedOff() : EntityResource(false) {}
};

TEST_F(EntitiesSwitchedOff, NoKindsButARegistry) {
  ScriptedEntities& e = entities();
  EXPECT_TRUE(e.logs.empty());
  EXPECT_NE(nullptr, e.getNormalizers());
  CNonLingEntity* entity = nullptr;
  std::string matched;
  EXPECT_EQ(-1, e.find("1 May", 0, 5, matched, entity));
  EXPECT_EQ(-1, e.find(std::string("1 May"), entity));
  std::string out;
  // With no kinds, 5001 names nothing, so normalize by id gives -1.
  EXPECT_EQ(-1, e.normalize(5001, "2 euros", out));
}

}  // namespace
