// The text-model reader: the reading rules as one table of cases, the
// encodings names and values are stored in, failures (codes, and the document
// left as it was), files, XML safety (nothing opened, expansion bounded) and
// the attribute helpers.
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>
#include <chrono>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/sax/SAXParseException.hpp>
#include <xercesc/sax2/DefaultHandler.hpp>
#include <xercesc/sax2/SAX2XMLReader.hpp>
#include <xercesc/sax2/XMLReaderFactory.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/XMLFileMgr.hpp>
#include <xercesc/util/XMLNetAccessor.hpp>

#include "common/CException.h"
#include "testsupport/CpuTime.h"
#include "testsupport/ErrorCode.h"
#include "testsupport/TempDir.h"
#include "testsupport/ZefoFixture.h"
#include "vornml/src/SaxHandler.h"
#include "vornml/src/VORNML.h"
#include "vornml/src/VORNMLElements.h"

namespace {

using namespace PEMB;

// `body` inside a bare root element, unless it is a whole document already.
std::string Doc(const std::string& body) {
  // The prefix test is case-sensitive and looks only at the first bytes, so text that opens with
  // <VORNML, a blank or any other element gets wrapped; the upper-case root case is therefore read
  // as a VORNML element nested inside a lower-case root.
  if (body.compare(0, 7, "<vornml") == 0 || body.compare(0, 2, "<?") == 0 ||
      body.compare(0, 2, "<!") == 0) {
    return body;
  }
  return "<vornml>" + body + "</vornml>";
}

// Gets element i of a list of base pointers as class T and throws instead of crashing:
// out_of_range past the end, or runtime_error when dynamic_cast finds another class, so a wrongly
// shaped read fails only that case, with a readable message.
template <typename T, typename Base>
T& At(const std::vector<boost::shared_ptr<Base>>& list, std::size_t i) {
  if (i >= list.size()) throw std::out_of_range("no element " + std::to_string(i));
  T* element = dynamic_cast<T*>(list[i].get());
  if (element == nullptr)
    throw std::runtime_error("element " + std::to_string(i) + " has another class");
  return *element;
}

// Group i of the model that was read; at() throws when the model has fewer groups.
lexGroup_& ModelGroup(VORNML& d, std::size_t i) { return *d.textModel->lexGroups.at(i); }

// ------------------------------------------------------------------ rules

struct ReadCase {
  // Also serves as the generated test name, so each name must be unique and made of letters,
  // digits and underscores.
  const char* name;
  const char* xml;
  std::function<void(VORNML&)> check;
};

// Each case is wrapped by Doc, parsed once into a new document and then handed to its check; any
// value the XML leaves out must still match VORNML's default.
const ReadCase kReadCases[] = {
    {"RootLangSetsLangAndLocale", R"(<vornml lang="fr"/>)",
     [](VORNML& d) {
       // lang alone sets both lang and locale.
       EXPECT_EQ(d.lang, LANG_FRENCH);
       EXPECT_EQ(d.locale, LANG_FRENCH);
     }},
    {"RootLocaleAfterLangSetsOnlyLocale", R"(<vornml lang="fr" locale="de"/>)",
     [](VORNML& d) {
       // A locale that comes after lang overrides only locale; lang stays French.
       EXPECT_EQ(d.lang, LANG_FRENCH);
       EXPECT_EQ(d.locale, LANG_GERMAN);
     }},
    {"RootFlagsReadLeadingNumber", R"(<vornml debug="true" sslEnabled=" 1" extracted="2x"/>)",
     [](VORNML& d) {
       // Flags read a leading number: "true" has none and gives false, while " 1" and "2x" give
       // true, so here a blank before the digit is accepted.
       EXPECT_FALSE(d.debug);
       EXPECT_TRUE(d.sslEnabled);
       EXPECT_TRUE(d.extracted);
     }},
    {"RootNumbersNeedLeadingDigit", R"(<vornml sessionPort="-5" statusPort="7x"/>)",
     [](VORNML& d) {
       // -5 has no leading digit and leaves the default -1; 7x reads as 7, with the trailing
       // letter ignored.
       EXPECT_EQ(d.sessionPort, -1);
       EXPECT_EQ(d.statusPort, 7);
     }},
    {"RootNamesIgnoreCaseAndTextsKeepBlanks", R"(<VORNML PROJECTNAME=" p " sessionpassword="pw"/>)",
     [](VORNML& d) {
       // Attribute names match in any case, while the text value keeps its surrounding blanks.
       EXPECT_EQ(d.projectName, " p ");
       EXPECT_EQ(d.sessionPassword, "pw");
       EXPECT_EQ(d.applicationName, "PEMB");  // absent: kept
     }},
    {"TermTakesTypeAndPseudoFromGroup",
     R"(<textModel><lexGroup role="TLA_PSEUDO_TERM" type="y4"><tm f="a" type="y9"/></lexGroup>
        <lexGroup role="tla_pseudo_term"><tm/></lexGroup><tm f="dropped"/></textModel>)",
     [](VORNML& d) {
       // Only the two lexGroups become groups; the tm placed directly in textModel adds none.
       ASSERT_EQ(d.textModel->lexGroups.size(), 2u);
       Term_& pseudo = At<Term_>(ModelGroup(d, 0).elements, 0);
       // The role is compared case-sensitively: the upper-case role marks the term pseudo and the
       // lower-case one does not; the group's y4 overrides the term's own y9.
       EXPECT_EQ(pseudo.pseudo, 1);
       EXPECT_EQ(pseudo.typeId, 4);
       EXPECT_EQ(At<Term_>(ModelGroup(d, 1).elements, 0).pseudo, 0);
     }},
    {"TermOccBeforeOrAfterGlobalCount",
     R"(<textModel><lexGroup><tm occ="5" gOcc="9" nbD="2"/><tm gOcc="9" occ="5" gNbD="3" nbD="4"/>
        </lexGroup></textModel>)",
     [](VORNML& d) {
       // Writing occ or nbD also sets gOcc or gNbD, so attribute order decides the result. For the
       // first term, occ=5 and then gOcc=9 leaves gOcc 9, and nbD=2 with no gNbD gives gNbD 2.
       Term_& first = At<Term_>(ModelGroup(d, 0).elements, 0);
       EXPECT_EQ(first.occ, 5);
       EXPECT_EQ(first.gOcc, 9);
       EXPECT_EQ(first.nbD, 2);
       EXPECT_EQ(first.gNbD, 2);
       // For the second term, gOcc=9 and then occ=5 leaves gOcc 5, and gNbD=3 and then nbD=4
       // leaves gNbD 4.
       Term_& second = At<Term_>(ModelGroup(d, 0).elements, 1);
       EXPECT_EQ(second.occ, 5);
       EXPECT_EQ(second.gOcc, 5);
       EXPECT_EQ(second.gNbD, 4);
     }},
    {"NumbersNeedALeadingDigit",
     R"(<textModel><lexGroup><tm sn="-1"/><tm sn=" 3"/><tm sn=""/><tm sn="7x" inf="12"/>
        <tm sn="99999999999"/></lexGroup></textModel>)",
     [](VORNML& d) {
       // Terms 0 to 2 keep the default 1 because -1, " 3" and "" start with no digit; 7x reads as
       // 7; the eleven-digit value ends at 2147483647, the largest int.
       const auto& terms = ModelGroup(d, 0).elements;
       EXPECT_EQ(At<Term_>(terms, 0).sn, 1);
       EXPECT_EQ(At<Term_>(terms, 1).sn, 1);
       EXPECT_EQ(At<Term_>(terms, 2).sn, 1);
       EXPECT_EQ(At<Term_>(terms, 3).sn, 7);
       EXPECT_EQ(At<Term_>(terms, 3).inf, 12);
       EXPECT_EQ(At<Term_>(terms, 4).sn, 2147483647);
     }},
    {"IdentifiersTakeDigitsAndWrittenNegatives",
     R"(<textModel><lexGroup><tm id="t12" l="12"/><tm id="-1" l="x1y2"/><tm id="t-3" l="t-1"/>
        <tm id="-4"/></lexGroup></textModel>)",
     [](VORNML& d) {
       // Identifiers gather the digits after the letters, so t12 and x1y2 both give 12. A minus
       // right after the letter prefix keeps its sign, so t-3 gives -3 and t-1 gives -1. An
       // unprefixed -4 gives 4, while -1 stays -1.
       const auto& terms = ModelGroup(d, 0).elements;
       EXPECT_EQ(At<Term_>(terms, 0).id, 12);
       EXPECT_EQ(At<Term_>(terms, 0).leadTermId, 12);
       EXPECT_EQ(At<Term_>(terms, 1).id, -1);
       EXPECT_EQ(At<Term_>(terms, 1).leadTermId, 12);
       EXPECT_EQ(At<Term_>(terms, 2).id, -3);
       EXPECT_EQ(At<Term_>(terms, 2).leadTermId, -1);
       EXPECT_EQ(At<Term_>(terms, 3).id, 4);  // no prefix: not the writer's form
     }},
    {"TermFlagsAndLaterAttributeWins",
     R"(<textModel><lexGroup><tm F="a" f="b" idx="0" used="yes" xtr="0"/><tm idx="true" used=""/>
        </lexGroup></textModel>)",
     [](VORNML& d) {
       // F and f name the same attribute, and the later one wins; "yes" counts as true for used,
       // and "0" as false for idx and xtr.
       Term_& first = At<Term_>(ModelGroup(d, 0).elements, 0);
       EXPECT_EQ(first.form, "b");
       EXPECT_FALSE(first.idx);
       EXPECT_TRUE(first.used);
       EXPECT_FALSE(first.xtr);
       // An empty used gives false; idx="true" gives true.
       Term_& second = At<Term_>(ModelGroup(d, 0).elements, 1);
       EXPECT_TRUE(second.idx);
       EXPECT_FALSE(second.used);
     }},
    {"UnknownElementIsTransparent",
     R"(<textModel><lexGroup><wrapper x="1"><tm f="inside"/></wrapper></lexGroup></textModel>)",
     [](VORNML& d) { EXPECT_EQ(At<Term_>(ModelGroup(d, 0).elements, 0).form, "inside"); }},
    {"ElementNamesIgnoreCaseAndEndTagsPop",
     R"(<TEXTMODEL><LexGroup><TM F="x"/></LexGroup></TEXTMODEL><types/>)",
     [](VORNML& d) {
       // After </TEXTMODEL> the reader is back at the root, so the following <types/> becomes a
       // root type container.
       ASSERT_TRUE(d.textModel);
       EXPECT_EQ(At<Term_>(ModelGroup(d, 0).elements, 0).form, "x");
       EXPECT_EQ(d.typeContainers.size(), 1u);
     }},
    {"ParentDecidesViewOrParameters",
     R"(<textService><view name="s"><param name="p"><val v="1"/></param></view></textService>
        <textModel><parameters name="m"><param name="q"><val v="2"/></param></parameters></textModel>)",
     [](VORNML& d) {
       // The parent decides, not the tag name. A <view> inside a service becomes a container of
       // kind parameters. A <parameters> inside the model becomes the model's view, with kind view
       // and type OBJECT_VIEW.
       ParameterContainer_& service = *d.textServices.at(0)->parameterContainers.at(0);
       EXPECT_EQ(service.kind, "parameters");
       EXPECT_EQ(service.type, OBJECT_PARAMETER_CONTAINER);
       EXPECT_EQ(service.parameters.at(0)->values, std::vector<std::string>{"1"});
       ASSERT_TRUE(d.textModel->view);
       EXPECT_EQ(d.textModel->view->kind, "view");
       EXPECT_EQ(d.textModel->view->type, OBJECT_VIEW);
       EXPECT_EQ(d.textModel->view->name, "m");
       EXPECT_EQ(d.textModel->view->parameters.at(0)->values, std::vector<std::string>{"2"});
     }},
    {"ValAppendsOnlyToDefOrParam",
     R"(<textService><defGroup><val v="lost"/><def name="d"><val v="x"/><val/><val V=" y"/></def>
        </defGroup></textService>)",
     [](VORNML& d) {
       // The val placed directly in defGroup is dropped, a val with no v adds nothing, and V keeps
       // its leading blank, which leaves two values.
       defGroup_& group = *d.textServices.at(0)->defGroups.at(0);
       EXPECT_EQ(group.defs.at(0)->values, (std::vector<std::string>{"x", " y"}));
     }},
    {"TypesAttachUnderRootOrServiceOnly",
     R"(<types lang="fr" role="R" userDefined="1"><type id="y5" kwa="ent_s" inf="2" used="yes" xtr="0"/>
        <type kwa="bogus"/></types><textModel><types><type/></types></textModel>
        <textService><types/></textService>)",
     [](VORNML& d) {
       // Only the root and service containers are stored; the one under textModel is not kept on
       // the document.
       ASSERT_EQ(d.typeContainers.size(), 1u);
       TypeContainer_& types = *d.typeContainers[0];
       EXPECT_EQ(types.lang, LANG_FRENCH);
       EXPECT_TRUE(types.userDefined);
       // y5 reads as 5 and kwa ent_s maps to ANCHOR_ENT_S; an unknown kwa falls back to
       // ANCHOR_NONE.
       Type_& type = *types.types.at(0);
       EXPECT_EQ(type.id, 5);
       EXPECT_EQ(type.kwa, ANCHOR_ENT_S);
       EXPECT_EQ(type.inf, 2);
       EXPECT_TRUE(type.used);
       EXPECT_FALSE(type.xtr);
       EXPECT_EQ(types.types.at(1)->kwa, ANCHOR_NONE);
       EXPECT_EQ(d.textServices.at(0)->typeContainers.size(), 1u);
     }},
    {"DefGroupsNestAndReadTheirAttributes",
     R"(<textService><defGroup name="g" types="y3 y7" typesOp="and" ordered="1" lang="xx">
        <defGroup name="sub"/></defGroup></textService>)",
     [](VORNML& d) {
       // The space-separated types list gives one id per entry, an unknown lang code leaves
       // English, and the nested defGroup lands in subGroups.
       defGroup_& group = *d.textServices.at(0)->defGroups.at(0);
       EXPECT_EQ(group.typeIds, (std::vector<int>{3, 7}));
       EXPECT_EQ(group.typesOp, BOOLOP_AND);
       EXPECT_TRUE(group.ordered);
       EXPECT_EQ(group.lang, LANG_ENGLISH);
       EXPECT_EQ(group.subGroups.at(0)->name, "sub");
     }},
    {"ClusterGroupsAndSaturatedValues",
     R"(<textModel><lexGroup><cluster threshold="-1" saturated="TRUE"><lexGroup name="a"/>
        <lexGroup name="b"/><lexGroup name="c"/></cluster><cluster saturated="yes"/>
        <cluster saturated="2"/><cluster saturated=""/></lexGroup></textModel>)",
     [](VORNML& d) {
       // A cluster keeps its first inner lexGroup and its last one: a, then b replaced by c as the
       // second group. saturated accepts TRUE and 2 but not yes or an empty value, unlike used on
       // a term.
       const auto& clusters = ModelGroup(d, 0).elements;
       Cluster_& first = At<Cluster_>(clusters, 0);
       EXPECT_EQ(first.threshold, -1);
       EXPECT_TRUE(first.saturated);
       EXPECT_EQ(first.firstGroup->name, "a");
       EXPECT_EQ(first.secondGroup->name, "c");
       EXPECT_FALSE(At<Cluster_>(clusters, 1).saturated);
       EXPECT_TRUE(At<Cluster_>(clusters, 2).saturated);
       EXPECT_FALSE(At<Cluster_>(clusters, 3).saturated);
     }},
    {"MatchInIndexLeavesCounts",
     R"(<textModel><index><match conf="-1" m="cat7"/><match conf="40" m="c2" mElem="CT" boolQual="abs"
        matchesElemDescription="1"/></index></textModel>)",
     [](VORNML& d) {
       // Reading matches leaves nbFiles at 0; conf -1 reads as 0, m cat7 names category 7, and
       // mElem CT with m c2 names concept 2.
       Index_& index = *d.textModel->index;
       EXPECT_EQ(index.nbFiles, 0);
       Match_& category = *index.matches.at(0);
       EXPECT_EQ(category.conf, 0);
       EXPECT_EQ(category.matchedId, 7);
       EXPECT_EQ(category.matchedType, OBJECT_CATEGORY);
       Match_& concept = *index.matches.at(1);
       EXPECT_EQ(concept.matchedType, OBJECT_CONCEPT);
       EXPECT_EQ(concept.boolQual, BOOLQUAL_ABS);
       EXPECT_TRUE(concept.matchesElemDescription);
     }},
    {"DocumentReadsWrittenIdDateAndTexts",
     "<textModel><index><file enc=\"UTF-8\" path=\"/p\"><doc id=\"d7\" tmOcc=\"2020-01-01\" "
     "hasNoConcept=\"2\" lang=\"fr\" offset=\"-3\"><text>\nA &lt; "
     "b\n</text><translation>T</translation>"
     "</doc><doc date=\"2021\" hasNoConcept=\"1\"/></file></index></textModel>",
     [](VORNML& d) {
       // The enc text UTF-8 becomes the id 229, the same id that parseFromString is given for
       // utf-8 in the encoding cases.
       File_& file = *d.textModel->index->files.at(0);
       EXPECT_EQ(file.enc, 229);
       Document_& doc = *file.docs.at(0);
       // d7 gives 7 and the tmOcc attribute fills date. hasNoConcept is true only for 1 here,
       // since 2 gives false. offset -3 reads as 0.
       EXPECT_EQ(doc.id, 7);
       EXPECT_EQ(doc.date, "2020-01-01");
       EXPECT_FALSE(doc.hasNoConcept);
       EXPECT_EQ(doc.lang, LANG_FRENCH);
       EXPECT_EQ(doc.offset, 0);
       // The leading newline of the text is dropped, while the trailing one and the decoded &lt;
       // stay.
       EXPECT_EQ(doc.text, "A < b\n");
       EXPECT_EQ(doc.translation, "T");
       EXPECT_EQ(file.docs.at(1)->date, "2021");
       EXPECT_TRUE(file.docs.at(1)->hasNoConcept);
     }},
    {"SegmentReferencesIncludingDocuments",
     R"(<textModel><index><file><doc><text>kept</text><seg nbW="4" tmOcc="2"><t t="t1" occ="3" w="10"/>
        <c c="c2"/><y y="y3"/><r tv="r4"><t t="t9"/></r><doc id="d5" w="20"><seg/><text>lost</text></doc>
        <text>lost</text><match m="cat1"><c t="t6"/><doc id="d-2"/></match></seg></doc></file></index>
        </textModel>)",
     [](VORNML& d) {
       // Inside a segment, t, c, y, r and a nested doc each add one reference, in that order. The
       // t inside r adds nothing, and neither do the nested doc's seg and text. Text after the
       // nested doc is not appended to the document's text.
       Document_& doc = *d.textModel->index->files.at(0)->docs.at(0);
       EXPECT_EQ(doc.text, "kept");
       ASSERT_EQ(doc.segments.size(), 1u);
       Segment_& seg = *doc.segments[0];
       EXPECT_EQ(seg.nbW, 4);
       ASSERT_EQ(seg.refs.size(), 5u);
       const ObjectType types[] = {OBJECT_TERM, OBJECT_CONCEPT, OBJECT_TYPE, OBJECT_TERM_VECTOR,
                                   OBJECT_DOCUMENT};
       const int ids[] = {1, 2, 3, 4, 5};
       for (std::size_t i = 0; i < 5; ++i) {
         EXPECT_EQ(seg.refs[i]->type, types[i]) << i;
         EXPECT_EQ(seg.refs[i]->id, ids[i]) << i;
       }
       EXPECT_EQ(seg.refs[0]->occ, 3);
       // The w on the nested doc becomes that reference's weight.
       EXPECT_EQ(seg.refs[4]->weight, 20);
       Match_& match = *seg.matches.at(0);
       // Within a match, c takes its id from the t attribute, and a doc keeps the sign of d-2.
       ASSERT_EQ(match.refs.size(), 2u);
       EXPECT_EQ(match.refs[0]->type, OBJECT_CONCEPT);
       EXPECT_EQ(match.refs[0]->id, 6);
       EXPECT_EQ(match.refs[1]->type, OBJECT_DOCUMENT);
       EXPECT_EQ(match.refs[1]->id, -2);
     }},
    {"CategoriesNestAndReadFlags",
     R"(<textModel><lexGroup elem="category"><category id="cat1" displayLabel="true" validated="yes"
        nbD="4"><category id="cat2" displayLabel=" 1" sel="1"/></category></lexGroup></textModel>)",
     [](VORNML& d) {
       // elem="category" makes the group hold categories. displayLabel accepts " 1" but not true,
       // and validated does not accept yes.
       Category_& top = At<Category_>(ModelGroup(d, 0).elements, 0);
       EXPECT_EQ(ModelGroup(d, 0).elem, OBJECT_CATEGORY);
       EXPECT_FALSE(top.displayLabel);
       EXPECT_FALSE(top.validated);
       EXPECT_EQ(top.nbD, 4);
       Category_& sub = *top.subCategories.at(0);
       EXPECT_EQ(sub.id, 2);
       EXPECT_TRUE(sub.displayLabel);
       EXPECT_TRUE(sub.sel);
     }},
    {"DescriptorsKindsAndContainerFlags",
     R"(<textModel><lexGroup><category><descriptors op="and" scope="tl" userDefinedParent="1" xtr="0"
        nbD="3"><td t="t1" boolStat="mand" w="5"/><cd c="c2"/><yd l="y3"/><ld l="clr4"/>
        <sd s=" a*" aStar="start" wStar="END"/><descriptors/></descriptors><td t="t8"/></category>
        </lexGroup></textModel>)",
     [](VORNML& d) {
       // The td after the descriptors element, directly in category, adds no container. Inside the
       // container the five descriptor tags map to kinds and ids, sd stores its text with the
       // blank and refId 0, and the nested descriptors element becomes a sixth child.
       Category_& category = At<Category_>(ModelGroup(d, 0).elements, 0);
       ASSERT_EQ(category.descriptors.size(), 1u);
       DescriptorContainer_& box = *category.descriptors[0];
       EXPECT_EQ(box.op, BOOLOP_AND);
       EXPECT_EQ(box.scope, SCOPE_TL);
       EXPECT_TRUE(box.userDefined);
       EXPECT_FALSE(box.xtr);
       EXPECT_EQ(box.nbD, 3);
       ASSERT_EQ(box.children.size(), 6u);
       const ObjectType kinds[] = {OBJECT_TERM, OBJECT_CONCEPT, OBJECT_TYPE, OBJECT_CLUSTER,
                                   OBJECT_STRING};
       const int refs[] = {1, 2, 3, 4, 0};
       for (std::size_t i = 0; i < 5; ++i) {
         Descriptor_& descriptor = At<Descriptor_>(box.children, i);
         EXPECT_EQ(descriptor.kind, kinds[i]) << i;
         EXPECT_EQ(descriptor.refId, refs[i]) << i;
       }
       EXPECT_EQ(At<Descriptor_>(box.children, 0).boolStat, BOOLSTAT_MAND);
       EXPECT_EQ(At<Descriptor_>(box.children, 0).weight, 5);
       EXPECT_EQ(At<Descriptor_>(box.children, 4).text, " a*");
       // start and END both map to wildcard values, so the value is matched whatever its case.
       EXPECT_EQ(At<Descriptor_>(box.children, 4).aStar, WILDCARD_START);
       EXPECT_EQ(At<Descriptor_>(box.children, 4).wStar, WILDCARD_END);
       EXPECT_EQ(box.children[5]->type, OBJECT_DESCRIPTOR_CONTAINER);
     }},
    {"VectorsConceptsAndReports",
     R"(<textService><report name="r" cpu="3" memPeak="-1"/><lexGroup><cv id="cv1" arity="3" cs="c1 c-2"
        value="4"/><tv id="r2" ts="t1 t2" used="Y" arity="2"/><ct id="c3" ts="t4" sns="0 -3 5" occ="6"/>
        </lexGroup></textService><report name="dropped"/>)",
     [](VORNML& d) {
       // Only the report inside the service is kept, with memPeak -1 as written; the report at the
       // root is dropped.
       TextService_& service = *d.textServices.at(0);
       ASSERT_EQ(service.reports.size(), 1u);
       EXPECT_EQ(service.reports[0]->cpu, 3);
       EXPECT_EQ(service.reports[0]->memPeak, -1);
       const auto& elements = service.lexGroups.at(0)->elements;
       // Id lists are space-separated with a letter prefix on each entry; c-2 keeps its sign,
       // unprefixed sns keep -3, and used Y reads as true.
       ConceptVector_& cv = At<ConceptVector_>(elements, 0);
       EXPECT_EQ(cv.arity, 3);
       EXPECT_EQ(cv.conceptIds, (std::vector<int>{1, -2}));
       EXPECT_EQ(cv.value, 4);
       TermVector_& tv = At<TermVector_>(elements, 1);
       EXPECT_EQ(tv.termIds, (std::vector<int>{1, 2}));
       EXPECT_TRUE(tv.used);
       Concept_& ct = At<Concept_>(elements, 2);
       EXPECT_EQ(ct.sns, (std::vector<int>{0, -3, 5}));
       EXPECT_EQ(ct.occ, 6);
     }},
    {"ScoreAndModelEachReplaceTheirIndex",
     R"(<textScore><lexGroup name="s"/><index role="a"/><index role="b"/></textScore>
        <textScore><index role="last"/></textScore><file/>)",
     [](VORNML& d) {
       // The second textScore replaces the first one whole, so the first one's lexGroup is gone;
       // within a score the last index read wins, and the file at the root is ignored.
       ASSERT_TRUE(d.textScore);
       EXPECT_TRUE(d.textScore->lexGroups.empty());
       EXPECT_EQ(d.textScore->index->role, "last");
     }},
};

// Lets gtest print a case by its name instead of by its bytes.
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

class ReadingRuleTest : public pemb_test::ZefoFixture,
                        public ::testing::WithParamInterface<ReadCase> {};

TEST_P(ReadingRuleTest, Reads) {
  VORNML doc;
  // With 238 the resulting encoding follows the configured default, which is windows-1252 unless
  // the fixture sets another.
  doc.parseFromString(Doc(GetParam().xml), 238);
  GetParam().check(doc);
}

// The generator turns each case's name field into the test name, so names must be unique.
INSTANTIATE_TEST_SUITE_P(Rules, ReadingRuleTest, ::testing::ValuesIn(kReadCases),
                         [](const ::testing::TestParamInfo<ReadCase>& info) {
                           return std::string(info.param.name);
                         });

// ------------------------------------------------------------------ document

class ReaderTest : public pemb_test::ZefoFixture {};

TEST_F(ReaderTest, ParseAddsToTheDocument) {
  // Doc returns this text unchanged because it already opens with <vornml.
  const std::string text = Doc(R"(<vornml projectName="p"><types/><textService name="s"/>
      <textModel nbTermsSeen="1"/><textModel nbTermsSeen="2"/></vornml>)");
  VORNML doc;
  doc.createdBy = "kept";
  doc.parseFromString(text, 238);
  doc.parseFromString(text, 238);
  // Parsing twice appends: services and type containers double, textModel is replaced by the last
  // one read (nbTermsSeen 2), and createdBy, which the XML lacks, keeps its value.
  EXPECT_EQ(doc.textServices.size(), 2u);
  EXPECT_EQ(doc.typeContainers.size(), 2u);
  EXPECT_EQ(doc.textModel->nbTermsSeen, 2);
  EXPECT_EQ(doc.createdBy, "kept");
  EXPECT_EQ(doc.projectName, "p");
}

TEST_F(ReaderTest, EmptyRootChangesOnlyTheEncoding) {
  VORNML doc;
  // 229 switches the encoding to utf-8; everything else is compared with a new, unparsed document.
  doc.parseFromString("<vornml/>", 229);
  VORNML fresh;
  EXPECT_EQ(doc.encoding, "utf-8");
  EXPECT_EQ(doc.copyright, fresh.copyright);
  EXPECT_EQ(doc.lang, fresh.lang);
  EXPECT_EQ(doc.sessionPort, fresh.sessionPort);
  EXPECT_FALSE(doc.textModel);
  EXPECT_TRUE(doc.textServices.empty());
}

TEST_F(ReaderTest, SuccessfulParseDropsIndexes) {
  VORNML doc;
  // Seeds a stale name index and marks the id index built, so a successful parse can be seen
  // resetting both.
  doc.nameIndex.emplace("stale", boost::make_shared<Term_>());
  doc.idIndexBuilt = true;
  doc.parseFromString("<vornml><textService/></vornml>", 238);
  EXPECT_TRUE(doc.nameIndex.empty());
  EXPECT_FALSE(doc.idIndexBuilt);
}

// A name or value in each encoding the document may use.
struct EncodingCase {
  const char* name;
  // Encoding id passed to parseFromString.
  int encodingId;
  const char* configured;  // default internal encoding, or null
  // What doc.encoding must be after the parse.
  const char* expectedEncoding;
  const char* value;   // UTF-8 in the XML
  const char* stored;  // bytes in the document
};

// Each value is written both as the projectName attribute and as document text, and both must come
// out as the same stored bytes.
const EncodingCase kEncodingCases[] = {
    {"DefaultIsWindows1252", 238, nullptr, "windows-1252", "caf\xC3\xA9", "caf\xE9"},
    {"ConfiguredDefault", 238, "windows-1250", "windows-1250", "\xC5\x91", "\xF5"},
    {"Utf8KeepsUtf8", 229, nullptr, "utf-8", "caf\xC3\xA9", "caf\xC3\xA9"},
    {"ShiftJis", 213, nullptr, "shift_jis", "\xE6\x97\xA5", "\x93\xFA"},
    // XML 1.1 lets a character reference carry U+001A.
    {"Windows1250TurnsByte1AIntoQuestionMark", 236, nullptr, "windows-1250", "a&#x1A;b", "a?b"},
    {"Windows1252KeepsByte1A", 238, nullptr, "windows-1252", "a&#x1A;b",
     "a\x1A"
     "b"},
    // Outside Latin-1, yet one byte of the encoding.
    {"Windows1252Euro", 238, nullptr, "windows-1252", "\xE2\x82\xAC 5", "\x80 5"},
    // A character the encoding lacks, among ones it has: replaced, nothing lost.
    {"Windows1252ReplacesWhatItLacks", 238, nullptr, "windows-1252", "caf\xC3\xA9\xE4\xB8\xADx",
     "caf\xE9?x"},
    {"Windows1250ReplacesWhatItLacks", 236, nullptr, "windows-1250", "\xC5\x91\xE4\xB8\xADx",
     "\xF5?x"},
};

void PrintTo(const EncodingCase& c, std::ostream* os) { *os << c.name; }

class ReaderEncodingTest : public pemb_test::ZefoFixture,
                           public ::testing::WithParamInterface<EncodingCase> {};

TEST_P(ReaderEncodingTest, StoresNamesAndValuesInTheEncoding) {
  const EncodingCase& c = GetParam();
  // Must run before the VORNML is built, because construction takes the configured default.
  if (c.configured != nullptr) zefo_.setDefaultEncoding(c.configured);
  VORNML doc;
  // One parse covers both reading paths: the value in an attribute and the value in element text.
  doc.parseFromString(std::string("<?xml version=\"1.1\"?><vornml projectName=\"") + c.value +
                          "\"><textModel><index><file><doc><text>" + c.value +
                          "</text></doc></file></index></textModel></vornml>",
                      c.encodingId);
  EXPECT_EQ(doc.encoding, c.expectedEncoding);
  EXPECT_EQ(doc.projectName, c.stored);
  EXPECT_EQ(doc.textModel->index->files.at(0)->docs.at(0)->text, c.stored);
}

INSTANTIATE_TEST_SUITE_P(Encodings, ReaderEncodingTest, ::testing::ValuesIn(kEncodingCases),
                         [](const ::testing::TestParamInfo<EncodingCase>& info) {
                           return std::string(info.param.name);
                         });

// ------------------------------------------------------------------ failures

struct FailureCase {
  const char* name;
  std::string text;
  int encodingId;
  // Expected error code; file and line are where the caught exception says it was raised.
  int code;
  const char* file;
  int line;
};

// Every text is parsed into a document that already holds an earlier parse. All but the last are
// rejected with code 102 at the same throw site; the last, given encoding id 0, gets code 103.
const FailureCase kFailureCases[] = {
    {"EmptyText", "", 238, 102, "src/SaxHandler", 93},
    {"MalformedAfterContent",
     R"(<vornml projectName="new"><textService name="s"/><types/><textModel/><textScore/><a></b></vornml>)",
     238, 102, "src/SaxHandler", 93},
    {"UnclosedRoot", R"(<vornml projectName="new"><textService name="s">)", 238, 102,
     "src/SaxHandler", 93},
    {"ZeroByteEndsTheText", std::string("<vornml projectName=\"new\">\0</vornml>", 37), 238, 102,
     "src/SaxHandler", 93},
    {"UnknownDeclaredEncoding",
     R"(<?xml version="1.0" encoding="x-none"?><vornml projectName="new"/>)", 238, 102,
     "src/SaxHandler", 93},
    {"EncodingIdWithoutTranscoder", R"(<vornml projectName="new"><textService/></vornml>)", 0, 103,
     "src/SaxHandler", 1887},
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class ReaderFailureTest : public pemb_test::ZefoFixture,
                          public ::testing::WithParamInterface<FailureCase> {};

TEST_P(ReaderFailureTest, ThrowsAndLeavesTheDocumentAsItWas) {
  const FailureCase& c = GetParam();
  VORNML doc;
  // A successful utf-8 parse comes first, so the encoding, the old service and types, the model
  // pointer and the seeded name index can all be checked afterwards as unchanged.
  doc.parseFromString(
      R"(<vornml projectName="old"><types/><textService name="old"/><textModel/></vornml>)", 229);
  doc.nameIndex.emplace("kept", boost::make_shared<Term_>());
  const auto model = doc.textModel;
  // Thrown runs the call and reports the code, file, line and message of the exception it raised.
  const pemb_test::ThrownError thrown =
      pemb_test::Thrown([&] { doc.parseFromString(c.text, c.encodingId); });
  EXPECT_EQ(thrown.code, c.code);
  EXPECT_EQ(thrown.file, c.file);
  EXPECT_EQ(thrown.line, c.line);
  EXPECT_FALSE(thrown.message.empty());
  EXPECT_EQ(doc.projectName, "old");
  EXPECT_EQ(doc.encoding, "utf-8");
  // The same pointer, not an equal copy: the failed parse never replaced the model.
  EXPECT_EQ(doc.textModel, model);
  // Texts that contain textScore before their error still leave it null, so nothing read before
  // the failure is applied.
  EXPECT_FALSE(doc.textScore);
  ASSERT_EQ(doc.textServices.size(), 1u);
  EXPECT_EQ(doc.textServices[0]->name, "old");
  EXPECT_EQ(doc.typeContainers.size(), 1u);
  // Unlike a successful parse, a failure leaves the name index as it was.
  EXPECT_EQ(doc.nameIndex.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Failures, ReaderFailureTest, ::testing::ValuesIn(kFailureCases),
                         [](const ::testing::TestParamInfo<FailureCase>& info) {
                           return std::string(info.param.name);
                         });

TEST_F(ReaderTest, ErrorReportsBecomeCodes101And102) {
  VORNML doc;
  // The handler is driven directly with a hand-made parse exception, without any XML.
  SaxHandler handler(&doc);
  const xercesc::SAXParseException report(u"bad thing", nullptr, nullptr, 3, 4);
  // error becomes code 101 carrying the exception's message, and fatalError becomes code 102;
  // warning must return without throwing, or the test would end there.
  const pemb_test::ThrownError error = pemb_test::Thrown([&] { handler.error(report); });
  EXPECT_EQ(error.code, 101);
  EXPECT_EQ(error.message, "bad thing");
  EXPECT_EQ(error.line, 88);
  const pemb_test::ThrownError fatal = pemb_test::Thrown([&] { handler.fatalError(report); });
  EXPECT_EQ(fatal.code, 102);
  EXPECT_EQ(fatal.line, 93);
  handler.warning(report);  // ignored
}

TEST_F(ReaderTest, FilesThatCannotBeReadThrow105) {
  pemb_test::TempDir dir;
  const std::string empty = dir.writeFile("empty.xml", "");
  const std::string good = dir.writeFile("good.xml", "<vornml projectName=\"file\"/>");
  // A missing path, an empty file and a directory must all fail the same way, with 105 from
  // src/VORNML.
  for (const std::string& path : {dir.file("missing.xml"), empty, dir.path()}) {
    VORNML doc;
    const pemb_test::ThrownError thrown = pemb_test::Thrown([&] { doc.parseFromFile(path, 229); });
    EXPECT_EQ(thrown.code, 105) << path;
    EXPECT_EQ(thrown.file, "src/VORNML");
    EXPECT_EQ(thrown.line, 217);
    // A failed file read leaves the encoding at its default even though 229 was requested; only
    // the good file switches it to utf-8.
    EXPECT_EQ(doc.encoding, "windows-1252") << "untouched";
  }
  VORNML doc;
  doc.parseFromFile(good, 229);
  EXPECT_EQ(doc.projectName, "file");
  EXPECT_EQ(doc.encoding, "utf-8");
}

// ------------------------------------------------------------------ safety

// Counts every file xerces-c opens and every URL it would fetch, passing
// files on to the real manager.
class CountingFileMgr : public xercesc::XMLFileMgr {
 public:
  // The wrapper does not own `real`; it only forwards calls to it.
  explicit CountingFileMgr(xercesc::XMLFileMgr* real) : real_(real) {}
  xercesc::FileHandle fileOpen(const XMLCh* path, bool toWrite,
                               xercesc::MemoryManager* const m) override {
    // Each way of opening counts once, and reads, writes and closes only forward, so a file counts
    // once however much of it is read.
    ++opens;
    return real_->fileOpen(path, toWrite, m);
  }
  xercesc::FileHandle fileOpen(const char* path, bool toWrite,
                               xercesc::MemoryManager* const m) override {
    ++opens;
    return real_->fileOpen(path, toWrite, m);
  }
  xercesc::FileHandle openStdIn(xercesc::MemoryManager* const m) override {
    ++opens;
    return real_->openStdIn(m);
  }
  void fileClose(xercesc::FileHandle f, xercesc::MemoryManager* const m) override {
    real_->fileClose(f, m);
  }
  void fileReset(xercesc::FileHandle f, xercesc::MemoryManager* const m) override {
    real_->fileReset(f, m);
  }
  XMLFilePos curPos(xercesc::FileHandle f, xercesc::MemoryManager* const m) override {
    return real_->curPos(f, m);
  }
  XMLFilePos fileSize(xercesc::FileHandle f, xercesc::MemoryManager* const m) override {
    return real_->fileSize(f, m);
  }
  XMLSize_t fileRead(xercesc::FileHandle f, XMLSize_t n, XMLByte* b,
                     xercesc::MemoryManager* const m) override {
    return real_->fileRead(f, n, b, m);
  }
  void fileWrite(xercesc::FileHandle f, XMLSize_t n, const XMLByte* b,
                 xercesc::MemoryManager* const m) override {
    real_->fileWrite(f, n, b, m);
  }
  XMLCh* getFullPath(const XMLCh* const p, xercesc::MemoryManager* const m) override {
    return real_->getFullPath(p, m);
  }
  XMLCh* getCurrentDirectory(xercesc::MemoryManager* const m) override {
    return real_->getCurrentDirectory(m);
  }
  bool isRelative(const XMLCh* const p, xercesc::MemoryManager* const m) override {
    return real_->isRelative(p, m);
  }
  int opens = 0;

 private:
  xercesc::XMLFileMgr* real_;
};

class CountingNetAccessor : public xercesc::XMLNetAccessor {
 public:
  const XMLCh* getId() const override { return u"counting"; }
  // Counts the fetch and returns no stream, so a fetch yields nothing from the network even if one
  // is attempted.
  xercesc::BinInputStream* makeNew(const xercesc::XMLURL&,
                                   const xercesc::XMLNetHTTPInfo*) override {
    ++fetches;
    return nullptr;
  }
  int fetches = 0;
};

class ReaderSafetyTest : public pemb_test::ZefoFixture {
 protected:
  void SetUp() override {
    // Hold the platform so xerces-c never deletes our stand-ins.
    xercesc::XMLPlatformUtils::Initialize();
    // The real manager and accessor are saved before being replaced, so TearDown can put them back
    // before Terminate runs.
    realFiles_ = xercesc::XMLPlatformUtils::fgFileMgr;
    realNet_ = xercesc::XMLPlatformUtils::fgNetAccessor;
    files_ = new CountingFileMgr(realFiles_);
    xercesc::XMLPlatformUtils::fgFileMgr = files_;
    xercesc::XMLPlatformUtils::fgNetAccessor = &net_;
    // Were this DTD read, the root would gain createdBy FROM_DTD and the entity leak would resolve
    // to LEAKED; the tests assert that neither appears.
    dtd_ = dir_.writeFile("ext.dtd",
                          "<!ATTLIST vornml createdBy CDATA \"FROM_DTD\">\n"
                          "<!ENTITY leak \"LEAKED\">\n");
    // A broken schema next to the documents: loading it would make the schema-location cases fail.
    dir_.writeFile("vornml.xsd", "<not a schema");
    // Text that an external entity would pull into a document if files were opened.
    secret_ = dir_.writeFile("secret.txt", "SECRET");
  }
  void TearDown() override {
    // Restores the real objects first, then deletes the counting wrapper, then releases the hold
    // taken in SetUp.
    xercesc::XMLPlatformUtils::fgFileMgr = realFiles_;
    xercesc::XMLPlatformUtils::fgNetAccessor = realNet_;
    delete files_;
    xercesc::XMLPlatformUtils::Terminate();
  }

  // Parses `text`; returns the error code, or 0 on success.
  int Parse(VORNML& doc, const std::string& text) {
    // Only CException is caught, so any other exception still fails the test.
    try {
      doc.parseFromString(text, 229);
    } catch (const CException& e) {
      return e.getErrorCode();
    }
    return 0;
  }
  // File opens plus network fetches, counted since SetUp.
  int Opened() const { return files_->opens + net_.fetches; }

  pemb_test::TempDir dir_;
  std::string dtd_;
  std::string secret_;
  CountingFileMgr* files_ = nullptr;
  CountingNetAccessor net_;
  xercesc::XMLFileMgr* realFiles_ = nullptr;
  xercesc::XMLNetAccessor* realNet_ = nullptr;
};

TEST_F(ReaderSafetyTest, CounterSeesFileOpens) {
  // Proves the counter is installed, so an Opened() of 0 elsewhere means nothing was opened rather
  // than nothing was counted.
  xercesc::XMLPlatformUtils::closeFile(xercesc::XMLPlatformUtils::openFile(dtd_.c_str()));
  EXPECT_EQ(files_->opens, 1);
}

TEST_F(ReaderSafetyTest, ExternalDtdAndSchemaLocationsOpenNothing) {
  const std::string body = "<vornml projectName=\"p\"><textService name=\"s\"/></vornml>";
  const std::string schemaRoot =
      "<vornml xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
      "xsi:noNamespaceSchemaLocation=\"";
  // Three DOCTYPEs point at a DTD (by file, by a local http port and by PUBLIC id), and three
  // schema locations are given (relative, file and http).
  const std::string documents[] = {
      "<!DOCTYPE vornml SYSTEM \"file://" + dtd_ + "\">" + body,
      "<!DOCTYPE vornml SYSTEM \"http://127.0.0.1:9/ext.dtd\">" + body,
      "<!DOCTYPE vornml PUBLIC \"-//x//y\" \"" + dtd_ + "\">" + body,
      schemaRoot + "vornml.xsd\" projectName=\"p\"><textService name=\"s\"/></vornml>",
      schemaRoot + "file://" + dir_.file("vornml.xsd") +
          "\" projectName=\"p\"><textService name=\"s\"/></vornml>",
      schemaRoot +
          "http://127.0.0.1:9/vornml.xsd\" projectName=\"p\"><textService name=\"s\"/></vornml>",
  };
  for (const std::string& text : documents) {
    VORNML doc;
    // Each text must still parse, and the empty createdBy shows that the DTD's default attribute
    // was not applied.
    EXPECT_EQ(Parse(doc, text), 0) << text;
    EXPECT_EQ(doc.projectName, "p") << text;
    EXPECT_TRUE(doc.createdBy.empty()) << text;
    EXPECT_EQ(doc.textServices.size(), 1u) << text;
  }
  EXPECT_EQ(Opened(), 0);
}

TEST_F(ReaderSafetyTest, ExternalEntitiesAreNeverOpened) {
  const std::string entity = "<!ENTITY x SYSTEM \"file://" + secret_ + "\">";
  const std::string documents[] = {
      "<!DOCTYPE vornml [" + entity +
          "]><vornml><textModel><index><file><doc><text>&x;</text></doc></file></index></textModel>"
          "</vornml>",
      "<!DOCTYPE vornml [<!ENTITY % p SYSTEM \"file://" + dtd_ +
          "\"> %p;]><vornml projectName=\"&leak;\"/>",
      "<!DOCTYPE vornml [<!ENTITY x SYSTEM "
      "\"http://127.0.0.1:9/x\">]><vornml><textModel><index><file>"
      "<doc><text>&x;</text></doc></file></index></textModel></vornml>",
  };
  for (const std::string& text : documents) {
    VORNML doc;
    const int code = Parse(doc, text);
    // Either skipping the entity or refusing the document is accepted; what must not happen is
    // SECRET or LEAKED appearing, or any file being opened.
    EXPECT_TRUE(code == 0 || code == 102) << code << " " << text;
    EXPECT_FALSE(doc.textModel && doc.textModel->index->files.at(0)->docs.at(0)->text == "SECRET");
    EXPECT_NE(doc.projectName, "LEAKED");
  }
  EXPECT_EQ(Opened(), 0);
}

TEST_F(ReaderSafetyTest, EntityExpansionIsBounded) {
  // 111,110 expansions: quick to expand in full, far beyond the limit.
  std::string bomb = "<!DOCTYPE vornml [<!ENTITY l0 \"lol\">";
  // Each level li is ten references to the level below, so l5 would expand to 100,000 copies of
  // lol, which is 300,000 characters.
  for (int i = 1; i <= 5; ++i) {
    const std::string previous = "&l" + std::to_string(i - 1) + ";";
    std::string value;
    for (int k = 0; k < 10; ++k) value += previous;
    bomb += "<!ENTITY l" + std::to_string(i) + " \"" + value + "\">";
  }
  bomb += "]>";
  const std::string inText = bomb +
                             "<vornml><textModel><index><file><doc><text>&l5;</text></doc>"
                             "</file></index></textModel></vornml>";
  const std::string inAttribute = bomb + "<vornml projectName=\"&l5;\"/>";
  // Used both in element text and in an attribute value; either way the parse must fail with 102,
  // quickly, and leave the document empty.
  for (const std::string& text : {inText, inAttribute}) {
    VORNML doc;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Parse(doc, text), 102);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_FALSE(doc.textModel);
    EXPECT_TRUE(doc.projectName.empty());
  }
  // A few internal entities, well under the limit, still read.
  VORNML doc;
  // Two uses of a small internal entity in one attribute expand and read normally.
  EXPECT_EQ(Parse(doc, "<!DOCTYPE vornml [<!ENTITY n \"name\">]><vornml projectName=\"&n;-&n;\"/>"),
            0);
  EXPECT_EQ(doc.projectName, "name-name");
  EXPECT_EQ(Opened(), 0);
}

// What entities may add is bounded when they are declared: a 200 KB entity
// used 990 times (a 205 KB model that expanded to 198 MB) is refused before
// any of it is expanded, in text and in attributes alike.
TEST_F(ReaderSafetyTest, EntitiesThatCouldExpandPastTheBoundAreRefusedAtOnce) {
  std::string uses;
  for (int i = 0; i < 990; ++i) uses += "&big;";
  const std::string big = "<!DOCTYPE vornml [<!ENTITY big \"" + std::string(200000, 'x') + "\">]>";
  // The last two are refused as well: a parameter entity referenced inside the internal subset,
  // and an entity reference in an ATTLIST default.
  const std::string refused[] = {
      big + "<vornml><textModel><index><file><doc><text>" + uses +
          "</text></doc></file></index></textModel></vornml>",
      big + "<vornml projectName=\"" + uses + "\"/>",
      "<!DOCTYPE vornml [<!ENTITY % p \"<!--x-->\">%p;]><vornml/>",
      "<!DOCTYPE vornml [<!ENTITY n \"x\"><!ATTLIST vornml projectName CDATA \"&n;\">]><vornml/>",
  };
  for (const std::string& text : refused) {
    VORNML doc;
    // std::clock measures processor time, so the one-second bound checks the work done, not time
    // spent waiting.
    const std::clock_t started = std::clock();
    EXPECT_EQ(Parse(doc, text), 102) << text.substr(text.size() - 80);
    EXPECT_LT(pemb_test::CpuSecondsSince(started), 1.0) << text.substr(text.size() - 80);
    EXPECT_TRUE(doc.projectName.empty());
  }
  // An entity at the bound, used as often as the count allows, still reads.
  std::string thousand;
  for (int i = 0; i < 1000; ++i) thousand += "&n;";
  VORNML doc;
  // 4096 characters per use times 1000 uses gives the 4,096,000-character projectName asserted
  // below.
  EXPECT_EQ(Parse(doc, "<!DOCTYPE vornml [<!ENTITY n \"" + std::string(4096, 'n') +
                           "\">]><vornml projectName=\"" + thousand + "\"/>"),
            0);
  EXPECT_EQ(doc.projectName.size(), 4096000u);
  EXPECT_EQ(Opened(), 0);
}

// ------------------------------------------------------------------ SaxUtil

// Runs `inspect` on the attributes of the first element of `xml`.
void WithAttributes(const std::string& xml,
                    std::function<void(const xercesc::Attributes&)> inspect) {
  // Only the first startElement is inspected; done also shows that the callback ran at all.
  struct Handler : xercesc::DefaultHandler {
    std::function<void(const xercesc::Attributes&)> inspect;
    bool done = false;
    void startElement(const XMLCh* const, const XMLCh* const, const XMLCh* const,
                      const xercesc::Attributes& attributes) override {
      if (!done) inspect(attributes);
      done = true;
    }
  } handler;
  handler.inspect = std::move(inspect);
  // The caller must have xerces-c initialised; the unique_ptr deletes the reader after the parse.
  std::unique_ptr<xercesc::SAX2XMLReader> reader(xercesc::XMLReaderFactory::createXMLReader());
  reader->setContentHandler(&handler);
  // Parses straight from the string's bytes; t is only the system id reported for this buffer.
  xercesc::MemBufInputSource source(reinterpret_cast<const XMLByte*>(xml.data()), xml.size(), "t");
  reader->parse(source);
  EXPECT_TRUE(handler.done);
}

TEST_F(ReaderTest, SaxUtilReadsAttributes) {
  VORNML platform;  // keeps xerces-c initialised
  WithAttributes(R"(<e s="  x  " n=" 12abc" z="" b="2" w=" wide " q:a="1" xmlns:q="u"/>)",
                 [](const xercesc::Attributes& a) {
                   // String reads trim both ends, a missing name returns the default, and q:a is
                   // found by its qualified name as written.
                   EXPECT_EQ(SaxUtil::getAttrValue(a, "s", "d"), "x");
                   EXPECT_EQ(SaxUtil::getAttrValue(a, "missing", "d"), "d");
                   EXPECT_EQ(SaxUtil::getAttrValue(a, "q:a", "d"), "1");
                   // Integers skip the leading blank and stop at the first letter, so " 12abc"
                   // gives 12; an empty value keeps the default 5.
                   EXPECT_EQ(SaxUtil::getAttrValue(a, "n", 5), 12);
                   EXPECT_EQ(SaxUtil::getAttrValue(a, "z", 5), 5);
                   EXPECT_EQ(SaxUtil::getAttrValue(a, "missing", 5), 5);
                   // 2 reads as true, and an empty value keeps the default true instead of
                   // becoming false.
                   EXPECT_TRUE(SaxUtil::getAttrValue(a, "b", false));
                   EXPECT_TRUE(SaxUtil::getAttrValue(a, "z", true));
                   // Wide strings are trimmed in the same way.
                   EXPECT_EQ(SaxUtil::getAttrValue(a, "w", std::wstring(L"d")), L"wide");
                   EXPECT_EQ(SaxUtil::getAttrValue(a, "missing", std::wstring(L"d")), L"d");
                 });
  // Each attribute is written as name="value" with the value trimmed, one space between pairs and
  // none at the ends, in both the narrow and the wide form.
  WithAttributes(R"(<e a="1" b=" 2 "/>)", [](const xercesc::Attributes& a) {
    std::string narrow;
    SaxUtil::getAttributesAsString(a, narrow);
    EXPECT_EQ(narrow, "a=\"1\" b=\"2\"");
    std::wstring wide;
    SaxUtil::getAttributesAsString(a, wide);
    EXPECT_EQ(wide, L"a=\"1\" b=\"2\"");
  });
}

}  // namespace
