// The text-model writer: the exact layout of small documents, a complete
// document against its golden file, 8-bit encodings written as UTF-8, the
// counts the writer stores back, the session password, and writing files.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <boost/make_shared.hpp>
#include <csignal>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/sax2/DefaultHandler.hpp>
#include <xercesc/sax2/SAX2XMLReader.hpp>
#include <xercesc/sax2/XMLReaderFactory.hpp>

#include "testsupport/ErrorCode.h"
#include "testsupport/TempDir.h"
#include "testsupport/ZefoFixture.h"
#include "vornml/src/VORNML.h"
#include "vornml/src/VORNMLElements.h"
#include "vornml/src/VORNMLOutput.h"
#include "vornml/tests/ElementBuilders.h"

namespace {

using namespace PEMB;
using vornml_test::kReplacement;

// XML declaration plus one blank line; every expected text in this file starts with it and then
// kRootStart, so any change to the writer's prolog fails every exact comparison.
const char kProlog[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n";
const char kRootStart[] =
    "<vornml xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
    "xsi:noNamespaceSchemaLocation=\"vornml.xsd\"";

// Wraps the out-parameter of writeToString so tests can compare the text in one expression;
// GoldenTexts calls it twice on the same document to check that writing gives the same result
// again.
std::string Written(VORNML& doc) {
  std::string text;
  doc.writeToString(text);
  return text;
}

// Whether xerces-c reads `text` without an error.
bool WellFormed(const std::string& text) {
  // The reader is owned by the unique_ptr; one DefaultHandler serves as both content and error
  // handler, so content events are ignored and only parse problems matter.
  std::unique_ptr<xercesc::SAX2XMLReader> reader(xercesc::XMLReaderFactory::createXMLReader());
  xercesc::DefaultHandler handler;
  reader->setContentHandler(&handler);
  reader->setErrorHandler(&handler);
  // The string's bytes go to the parser as they are, so the UTF-8 named in the prolog decides how
  // they are read; "written" is only the name the reader gives this source.
  xercesc::MemBufInputSource source(reinterpret_cast<const XMLByte*>(text.data()), text.size(),
                                    "written");
  // A parse failure can show up either as an exception, caught here and reported as false, or as a
  // counted error, so both paths are checked.
  try {
    reader->parse(source);
  } catch (...) {
    return false;
  }
  return reader->getErrorCount() == 0;
}

// Adds nothing to the fixture; the tests reach its zefo_ member to change the default encoding
// that new documents take.
class WriterTest : public pemb_test::ZefoFixture {};

// ---------------------------------------------------------------- golden texts

struct GoldenCase {
  // Reported with every failed expectation so a failing case can be found in the shared loop.
  const char* name;
  std::function<void(VORNML&)> build;
  // Everything between the root start tag and the root end tag.
  std::string body;
  // Root attributes after "copyright" and before the end of the start tag.
  std::string root = " applicationName=\"PEMB\" applicationVersion=\"18.0\" lang=\"en\"";
};

// Generic over the element class so that vectors of Term_, Concept_ and others can be passed; each
// element is pushed into the group's own list, and elem defaults to the term kind, which the
// expected texts show as elem="tm".
template <typename T>
boost::shared_ptr<lexGroup_> GroupOf(const std::vector<boost::shared_ptr<T>>& elements,
                                     ObjectType elem = OBJECT_TERM) {
  // No counts are set here: for a non-empty group the writer derives nbElements itself, while a
  // count set on an empty group is written as given (see TaxonomyCounts).
  auto group = boost::make_shared<lexGroup_>();
  group->elem = elem;
  for (const auto& element : elements) group->elements.push_back(element);
  return group;
}

// A model holding exactly one lexGroup, the shape most golden cases need.
boost::shared_ptr<TextModel_> ModelWith(const boost::shared_ptr<lexGroup_>& group) {
  auto model = boost::make_shared<TextModel_>();
  model->lexGroups.push_back(group);
  return model;
}

// The setter runs after id is assigned, so it sees the id and could still overwrite it.
boost::shared_ptr<Term_> TermWith(int id, const std::function<void(Term_&)>& set) {
  auto term = boost::make_shared<Term_>();
  term->id = id;
  set(*term);
  return term;
}

// The vector is built once on first call; each builder makes new objects every time it runs, so
// GoldenTexts and BuildCompleteDocument never share objects between documents.
const std::vector<GoldenCase>& GoldenCases() {
  static const std::vector<GoldenCase> cases = {
      {"EmptyDocument", [](VORNML&) {}, ""},
      {"RootAttributes",
       [](VORNML& d) {
         // An empty applicationVersion drops the attribute from the expected root, unlike the
         // default "18.0".
         d.applicationVersion.clear();
         d.createdBy = "me";
         d.projectName = "p";
         d.referenceTime = "2020";
         d.debug = true;
         d.sslEnabled = true;
         d.lang = LANG_FRENCH;
         // The locale is set but the expected root carries only lang="fr", so the locale is not
         // written.
         d.locale = LANG_GERMAN;
         d.sessionId = "s";
         d.sessionHost = "h";
         // A port of 0 is still written as sessionPort="0", so zero does not count as unset for
         // this field.
         d.sessionPort = 0;
         d.statusPort = 7;
         d.sessionUser = "u";
         d.extracted = true;
       },
       "",
       " applicationName=\"PEMB\" createdBy=\"me\" projectName=\"p\" referenceTime=\"2020\""
       " debug=\"1\" sslEnabled=\"1\" lang=\"fr\" sessionId=\"s\" sessionHost=\"h\""
       " sessionPort=\"0\" statusPort=\"7\" sessionUser=\"u\" extracted=\"1\""},
      {"TermWithLeadTermHasNoGroupCounts",
       [](VORNML& d) {
         // With leadTermId 5 the term writes l="t5", and its gOcc and gNbD of 9 are left out of
         // the expected tag; ids get the prefix "t".
         d.textModel = ModelWith(GroupOf<Term_>({TermWith(6, [](Term_& t) {
           t.form = "dogs";
           t.leadTermId = 5;
           t.occ = 2;
           t.gOcc = 9;
           t.gNbD = 9;
         })}));
       },
       "<textModel>\n"
       "<lexGroup nbElements=\"1\" elem=\"tm\">\n"
       "<tm id=\"t6\" f=\"dogs\" l=\"t5\" occ=\"2\"/>\n"
       "</lexGroup>\n"
       "</textModel>\n"},
      {"TermWithoutLeadTermWritesGroupCounts",
       [](VORNML& d) {
         // Three terms: id 5 with only occ set, id 7 with nbD and gNbD, and id -1, whose id is not
         // written at all so it comes out as a bare <tm/>.
         d.textModel = ModelWith(GroupOf<Term_>({
             TermWith(5, [](Term_& t) { t.occ = 3; }),
             TermWith(7,
                      [](Term_& t) {
                        t.nbD = 4;
                        t.gNbD = 4;
                      }),
             TermWith(-1, [](Term_&) {}),
         }));
       },
       "<textModel>\n"
       "<lexGroup nbElements=\"3\" elem=\"tm\">\n"
       "<tm id=\"t5\" occ=\"3\" gOcc=\"1\"/>\n"
       "<tm id=\"t7\" nbD=\"4\" gNbD=\"4\"/>\n"
       "<tm/>\n"
       "</lexGroup>\n"
       "</textModel>\n"},
      {"TermAttributeOrder",
       [](VORNML& d) {
         // Fields are set in one order but written in the writer's fixed order; zeros such as inf,
         // occ and leadTermId (written l="t0") still appear, while pseudo and typeId do not appear
         // in the expected tag.
         d.textModel = ModelWith(GroupOf<Term_>({TermWith(1, [](Term_& t) {
           t.form = "f";
           t.kwa = ANCHOR_ENT_S_OR_E;
           t.inf = 0;
           t.leadTermId = 0;
           t.poses = "N";
           t.occ = 0;
           t.nbD = 2;
           t.sn = 3;
           t.used = true;
           t.idx = false;
           t.xtr = false;
           t.pseudo = 1;
           t.typeId = 4;
         })}));
       },
       "<textModel>\n"
       "<lexGroup nbElements=\"1\" elem=\"tm\">\n"
       "<tm id=\"t1\" f=\"f\" kwa=\"ENT_S_OR_E\" inf=\"0\" l=\"t0\" poses=\"N\" occ=\"0\""
       " nbD=\"2\" sn=\"3\" used=\"1\" idx=\"0\" xtr=\"0\"/>\n"
       "</lexGroup>\n"
       "</textModel>\n"},
      {"TermVectorArity",
       [](VORNML& d) {
         // counted has two term ids and no arity, so the writer writes arity="2"; given keeps its
         // explicit arity 5 although it lists three ids; empty writes <tv/>; vector ids get the
         // prefix "r".
         auto counted = boost::make_shared<TermVector_>();
         counted->id = 1;
         counted->termIds = {4, 9};
         auto empty = boost::make_shared<TermVector_>();
         auto given = boost::make_shared<TermVector_>();
         given->termIds = {1, 2, 3};
         given->arity = 5;
         given->value = -2;
         given->occ = 0;
         given->nbD = 3;
         given->used = true;
         d.textModel = ModelWith(GroupOf<TermVector_>({counted, empty, given}, OBJECT_TERM_VECTOR));
       },
       "<textModel>\n"
       "<lexGroup nbElements=\"3\" elem=\"tv\">\n"
       "<tv id=\"r1\" ts=\"t4 t9\" arity=\"2\"/>\n"
       "<tv/>\n"
       "<tv ts=\"t1 t2 t3\" value=\"-2\" arity=\"5\" occ=\"0\" nbD=\"3\" used=\"1\"/>\n"
       "</lexGroup>\n"
       "</textModel>\n"},
      {"ConceptsAndConceptVectors",
       [](VORNML& d) {
         // A concept keeps negative sense numbers ("0 -3") and writes nbD="0"; the concept vector
         // with nothing set still writes arity="0", while the other vector, with arity 2 and two
         // ids, writes no arity and no nbD="0".
         auto concept = boost::make_shared<Concept_>();
         concept->id = 2;
         concept->name = "animal";
         concept->termIds = {1, 2};
         concept->sns = {0, -3};
         concept->occ = 5;
         concept->nbD = 0;
         auto defaults = boost::make_shared<ConceptVector_>();
         auto vector = boost::make_shared<ConceptVector_>();
         vector->id = 3;
         vector->conceptIds = {2, 8};
         vector->arity = 2;
         vector->value = 1;
         vector->occ = 2;
         vector->nbD = 0;
         // Declared over RefObject_ to mix classes; each element's tag follows its class, so
         // concept vectors appear as <cv> inside a group whose elem is "ct".
         auto group = GroupOf<RefObject_>({concept, defaults, vector}, OBJECT_CONCEPT);
         d.textModel = ModelWith(group);
       },
       "<textModel>\n"
       "<lexGroup nbElements=\"3\" elem=\"ct\">\n"
       "<ct id=\"c2\" name=\"animal\" ts=\"t1 t2\" sns=\"0 -3\" occ=\"5\" nbD=\"0\"/>\n"
       "<cv arity=\"0\"/>\n"
       "<cv id=\"cv3\" cs=\"c2 c8\" value=\"1\" occ=\"2\"/>\n"
       "</lexGroup>\n"
       "</textModel>\n"},
      {"TaxonomyCounts",
       [](VORNML& d) {
         // An upper-case TAXONOMY group with three terms gets nbRecursElements="3" as well as
         // nbElements="3"; the lower-case "taxonomy" group gets no recursive count, so the role
         // match is case-sensitive.
         auto upper = GroupOf<Term_>({boost::make_shared<Term_>(), boost::make_shared<Term_>(),
                                      boost::make_shared<Term_>()});
         upper->role = "TAXONOMY";
         auto lower = GroupOf<Term_>({boost::make_shared<Term_>()});
         lower->role = "taxonomy";
         // An empty TAXONOMY group keeps the counts 7 and 9 it was given, since there are no
         // elements to count.
         auto set = GroupOf<Term_>({});
         set->role = "TAXONOMY";
         set->nbElements = 7;
         set->nbRecursElements = 9;
         d.textModel = boost::make_shared<TextModel_>();
         d.textModel->lexGroups = {upper, lower, set};
       },
       "<textModel>\n"
       "<lexGroup role=\"TAXONOMY\" nbElements=\"3\" nbRecursElements=\"3\" elem=\"tm\">\n"
       "<tm/>\n<tm/>\n<tm/>\n"
       "</lexGroup>\n"
       "<lexGroup role=\"taxonomy\" nbElements=\"1\" elem=\"tm\">\n"
       "<tm/>\n"
       "</lexGroup>\n"
       "<lexGroup role=\"TAXONOMY\" nbElements=\"7\" nbRecursElements=\"9\" elem=\"tm\">\n"
       "</lexGroup>\n"
       "</textModel>\n"},
      {"LexGroupAttributesAndSkippedElements",
       [](VORNML& d) {
         // Only the Term_ is written: the LocalRefObject_ whose type says term, the Document_ and
         // the null pointer are skipped, yet nbElements="4" counts every entry.
         auto group = GroupOf<RefObject_>({
             boost::make_shared<Term_>(),
             boost::make_shared<LocalRefObject_>(OBJECT_TERM, 3),  // type says term, class does not
             boost::make_shared<Document_>(),                      // not a group element
             boost::shared_ptr<RefObject_>(),
         });
         group->name = "n";
         group->role = "r";
         group->lang = LANG_ALL;
         // A type id of 0 still writes type="y0"; elem is written as "cluster" even though the one
         // written element is a term.
         group->typeId = 0;
         group->userDefined = true;
         group->ordered = true;
         group->origin = "o";
         group->prop = "p";
         group->elem = OBJECT_CLUSTER;
         d.textModel = ModelWith(group);
       },
       "<textModel>\n"
       "<lexGroup name=\"n\" role=\"r\" lang=\"all\" type=\"y0\" userDefined=\"1\" ordered=\"1\""
       " nbElements=\"4\" origin=\"o\" prop=\"p\" elem=\"cluster\">\n"
       "<tm/>\n"
       "</lexGroup>\n"
       "</textModel>\n"},
      {"SettingsAndDefGroups",
       [](VORNML& d) {
         // The numeric parameter 42 is written as v="42", and an empty string value still writes
         // v="".
         auto service = boost::make_shared<TextService_>("EXTRACTOR");
         auto parameters = boost::make_shared<ParameterContainer_>("DocumentSettings");
         parameters->parameters.push_back(boost::make_shared<Parameter_>("max", 42));
         parameters->parameters.push_back(boost::make_shared<Parameter_>("mode", ""));
         auto capital = boost::make_shared<ParameterContainer_>();
         // A container of kind "View" with no name is written as a plain empty <parameters>.
         capital->kind = "View";
         service->parameterContainers = {parameters, capital};
         auto group = boost::make_shared<defGroup_>();
         group->name = "g";
         group->role = "TLA";
         group->typeIds = {3, 7};
         group->ordered = true;
         auto def = boost::make_shared<Def_>();
         def->name = "d";
         def->values = {"a", ""};
         group->defs.push_back(def);
         auto sub = boost::make_shared<defGroup_>();
         // BOOLOP_NONE on the sub-group is written as typesOp="OR", the same as the outer group
         // whose op was never set; the outer group also writes lang="en" without it being set.
         sub->typesOp = BOOLOP_NONE;
         sub->lang = LANG_JAPANESE;
         group->subGroups.push_back(sub);
         service->defGroups.push_back(group);
         auto report = boost::make_shared<Report_>();
         report->name = "time";
         report->cpu = 0;
         report->value = 3;
         // The empty report self-closes as <report/>, while cpu="0" on the first report is kept.
         service->reports = {report, boost::make_shared<Report_>()};
         d.textServices.push_back(service);
       },
       "<textService name=\"EXTRACTOR\">\n"
       "<parameters name=\"DocumentSettings\">\n"
       "<param name=\"max\">\n<val v=\"42\"/>\n</param>\n"
       "<param name=\"mode\">\n<val v=\"\"/>\n</param>\n"
       "</parameters>\n"
       "<parameters>\n</parameters>\n"
       "<defGroup name=\"g\" role=\"TLA\" types=\"y3 y7\" typesOp=\"OR\" ordered=\"1\""
       " lang=\"en\">\n"
       "<def name=\"d\">\n<val v=\"a\"/>\n<val v=\"\"/>\n</def>\n"
       "<defGroup typesOp=\"OR\" lang=\"jp\">\n</defGroup>\n"
       "</defGroup>\n"
       "<report name=\"time\" cpu=\"0\" value=\"3\"/>\n"
       "<report/>\n"
       "</textService>\n"},
      {"ViewOfTextModel",
       [](VORNML& d) {
         // The view is written by name only; its kind and type do not appear in the expected text.
         auto view = boost::make_shared<ParameterContainer_>("v");
         view->kind = "view";
         view->type = OBJECT_VIEW;
         d.textModel = boost::make_shared<TextModel_>();
         d.textModel->view = view;
         d.textModel->role = TEXTMODEL_FULL;
         // A zero nbTermsSeen is still written on the textModel tag.
         d.textModel->nbTermsSeen = 0;
         d.textModel->nbTermsOccTotal = 12;
         d.textModel->bOntologyLinksAvailable = true;
       },
       "<textModel role=\"FULL\" nbTermsSeen=\"0\" nbTermsOccTotal=\"12\""
       " bOntologyLinksAvailable=\"1\">\n"
       "<view name=\"v\">\n</view>\n"
       "</textModel>\n"},
      {"TypesAtTheRoot",
       [](VORNML& d) {
         // Type ids get the prefix "y" (10001 becomes y10001); an empty Type self-closes, while an
         // empty TypeContainer writes separate start and end tags.
         auto types = boost::make_shared<TypeContainer_>();
         types->userDefined = true;
         types->role = "TYPES";
         types->lang = LANG_GERMAN;
         auto type = boost::make_shared<Type_>();
         type->id = 10001;
         type->code = "O";
         type->color = "#f00";
         type->name = "Organization";
         type->kwa = ANCHOR_A;
         type->inf = 2;
         type->poses = "N";
         type->occ = 0;
         type->nbD = 5;
         type->used = true;
         type->xtr = false;
         types->types = {type, boost::make_shared<Type_>()};
         d.typeContainers.push_back(types);
         d.typeContainers.push_back(boost::make_shared<TypeContainer_>());
       },
       "<types userDefined=\"1\" role=\"TYPES\" lang=\"de\">\n"
       "<type id=\"y10001\" code=\"O\" color=\"#f00\" name=\"Organization\" kwa=\"A\" inf=\"2\""
       " poses=\"N\" occ=\"0\" nbD=\"5\" used=\"1\" xtr=\"0\"/>\n"
       "<type/>\n"
       "</types>\n"
       "<types>\n</types>\n"},
      {"EscapingAndUtf8",
       [](VORNML& d) {
         // Under windows-1252 the single byte 0xE9 comes out as the two UTF-8 bytes C3 A9, and all
         // five XML specials in the name become entities, including the apostrophe as &apos;.
         d.encoding = "windows-1252";
         auto service = boost::make_shared<TextService_>("say \"caf\xe9\" & <more>'s");
         d.textServices.push_back(service);
       },
       "<textService name=\"say &quot;caf\xC3\xA9&quot; &amp; &lt;more&gt;&apos;s\">\n"
       "</textService>\n"},
      {"CategoriesAndDescriptors",
       [](VORNML& d) {
         // Category ids get the prefix "cat", and a negative nbD of -1 is written as it is.
         auto category = boost::make_shared<Category_>();
         category->id = 1;
         category->creationTime = "c";
         category->modificationTime = "m";
         category->annotation = "a";
         category->validated = true;
         category->name = "n";
         category->userDefinedParent = true;
         category->sel = true;
         category->iCode = "i";
         category->nbD = -1;
         category->label = "l";
         category->displayLabel = true;
         auto container = boost::make_shared<DescriptorContainer_>();
         container->id = 4;
         container->creationTime = "c";
         container->modificationTime = "m";
         container->op = BOOLOP_AND;
         container->scope = SCOPE_CLAUSE;
         container->userDefined = true;
         container->validated = true;
         container->displayAsRule = true;
         container->xtr = false;
         container->nbD = 2;
         // One descriptor per kind, all with refId 2: term, concept, type and cluster write td,
         // cd, yd and ld with prefixed ids; the string kind writes <sd/> without the id; the
         // document kind writes nothing.
         const ObjectType kinds[] = {OBJECT_TERM,   OBJECT_CONCEPT, OBJECT_TYPE,
                                     OBJECT_STRING, OBJECT_CLUSTER, OBJECT_DOCUMENT};
         for (ObjectType kind : kinds) {
           auto descriptor = boost::make_shared<Descriptor_>();
           descriptor->kind = kind;
           descriptor->refId = 2;
           container->children.push_back(descriptor);
         }
         // weight is written as w="500" and text as s="a*"; the wildcard enums lose their prefix
         // (START, START_AND_END).
         auto full = boost::make_shared<Descriptor_>();
         full->boolStat = BOOLSTAT_SUFF;
         full->occ = 0;
         full->unique = true;
         full->weight = 500;
         full->locked = true;
         full->sel = true;
         full->kind = OBJECT_STRING;
         full->text = "a*";
         full->aStar = WILDCARD_START;
         full->wStar = WILDCARD_START_AND_END;
         container->children.push_back(full);
         // An empty nested container writes op="OR" although its op was never set; the Term_ child
         // after it is not a descriptor and is left out.
         container->children.push_back(boost::make_shared<DescriptorContainer_>());
         container->children.push_back(boost::make_shared<Term_>());  // not a descriptor: skipped
         category->descriptors.push_back(container);
         auto sub = boost::make_shared<Category_>();
         sub->id = 7;
         category->subCategories.push_back(sub);
         d.textModel = ModelWith(GroupOf<Category_>({category}, OBJECT_CATEGORY));
       },
       "<textModel>\n"
       "<lexGroup nbElements=\"1\" elem=\"category\">\n"
       "<category id=\"cat1\" creationTime=\"c\" modificationTime=\"m\" annotation=\"a\""
       " validated=\"1\" name=\"n\" userDefinedParent=\"1\" sel=\"1\" iCode=\"i\" nbD=\"-1\""
       " label=\"l\" displayLabel=\"1\">\n"
       "<descriptors id=\"desc4\" creationTime=\"c\" modificationTime=\"m\" op=\"AND\""
       " scope=\"CLAUSE\" userDefined=\"1\" validated=\"1\" displayAsRule=\"1\" xtr=\"0\""
       " nbD=\"2\">\n"
       "<td t=\"t2\"/>\n"
       "<cd c=\"c2\"/>\n"
       "<yd y=\"y2\"/>\n"
       "<sd/>\n"
       "<ld l=\"clr2\"/>\n"
       "<sd boolStat=\"SUFF\" occ=\"0\" unique=\"1\" w=\"500\" locked=\"1\" sel=\"1\" s=\"a*\""
       " aStar=\"START\" wStar=\"START_AND_END\"/>\n"
       "<descriptors op=\"OR\">\n</descriptors>\n"
       "</descriptors>\n"
       "<category id=\"cat7\">\n</category>\n"
       "</category>\n"
       "</lexGroup>\n"
       "</textModel>\n"},
      {"Clusters",
       [](VORNML& d) {
         // Cluster ids get the prefix "clr"; threshold="0" is kept; each empty sub-group is
         // written as a nested lexGroup without nbElements, in first-then-second order.
         auto cluster = boost::make_shared<Cluster_>();
         cluster->id = 2;
         cluster->name = "k";
         cluster->threshold = 0;
         cluster->saturated = true;
         cluster->firstGroup = GroupOf<Term_>({});
         cluster->secondGroup = GroupOf<Concept_>({}, OBJECT_CONCEPT);
         // bare has only a second group, and only that group is written inside it.
         auto bare = boost::make_shared<Cluster_>();
         bare->secondGroup = GroupOf<Term_>({});
         d.textModel = ModelWith(GroupOf<Cluster_>({cluster, bare}, OBJECT_CLUSTER));
       },
       "<textModel>\n"
       "<lexGroup nbElements=\"2\" elem=\"cluster\">\n"
       "<cluster id=\"clr2\" name=\"k\" threshold=\"0\" saturated=\"1\">\n"
       "<lexGroup elem=\"tm\">\n</lexGroup>\n"
       "<lexGroup elem=\"ct\">\n</lexGroup>\n"
       "</cluster>\n"
       "<cluster>\n"
       "<lexGroup elem=\"tm\">\n</lexGroup>\n"
       "</cluster>\n"
       "</lexGroup>\n"
       "</textModel>\n"},
      {"IndexCountsFromChildren",
       [](VORNML& d) {
         // Files hold 2 and 1 documents; the 5 segments go by i % 2, so i = 0, 2, 4 land in the
         // first file's first document and i = 1, 3 in the second file's, giving the derived
         // nbFiles="2", nbDocsSeen="3" and nbSegsSeen="5".
         auto index = boost::make_shared<Index_>();
         for (int docs : {2, 1}) {
           auto file = boost::make_shared<File_>();
           file->enc = 229;
           for (int i = 0; i < docs; ++i) file->docs.push_back(boost::make_shared<Document_>());
           index->files.push_back(file);
         }
         for (int i = 0; i < 5; ++i) {
           index->files[i % 2]->docs[0]->segments.push_back(boost::make_shared<Segment_>());
         }
         // The given counts are written before and after the derived ones, with role last; the
         // file enc 229 is written as shown in the expected text.
         index->role = "r";
         index->nbDocsTotal = 9;
         index->nbDocsSkipped = 1;
         index->nbDocsUncategorized = 2;
         index->nbDocsUncategorizable = 3;
         d.textScore = boost::make_shared<TextScore_>();
         d.textScore->index = index;
       },
       "<textScore>\n"
       "<index nbDocsTotal=\"9\" nbFiles=\"2\" nbDocsSeen=\"3\" nbSegsSeen=\"5\""
       " nbDocsSkipped=\"1\" nbDocsUncategorized=\"2\" nbDocsUncategorizable=\"3\" role=\"r\">\n"
       "<file enc=\"utf-8\">\n"
       "<doc>\n<seg>\n</seg>\n<seg>\n</seg>\n<seg>\n</seg>\n</doc>\n"
       "<doc/>\n"
       "</file>\n"
       "<file enc=\"utf-8\">\n"
       "<doc>\n<seg>\n</seg>\n<seg>\n</seg>\n</doc>\n"
       "</file>\n"
       "</index>\n"
       "</textScore>\n"},
      {"IndexGivenCountsAndNoChildren",
       [](VORNML& d) {
         // With writeChildren false neither the file nor the match is written, and the counts 4,
         // -2 and 6 are written as set instead of being derived from the children.
         auto index = boost::make_shared<Index_>();
         index->nbFiles = 4;
         index->nbDocsSeen = -2;
         index->nbSegsSeen = 6;
         index->files.push_back(boost::make_shared<File_>());
         index->matches.push_back(boost::make_shared<Match_>());
         index->writeChildren = false;
         // An index with nothing set writes an empty <index> pair with no counts.
         auto empty = boost::make_shared<Index_>();
         d.textModel = boost::make_shared<TextModel_>();
         d.textModel->index = index;
         d.textScore = boost::make_shared<TextScore_>();
         d.textScore->index = empty;
       },
       "<textModel>\n"
       "<index nbFiles=\"4\" nbDocsSeen=\"-2\" nbSegsSeen=\"6\">\n"
       "</index>\n"
       "</textModel>\n"
       "<textScore>\n"
       "<index>\n</index>\n"
       "</textScore>\n"},
      {"DocumentsSegmentsMatches",
       [](VORNML& d) {
         // Document ids get the prefix "d"; the text is escaped and written after a newline that
         // follows the <text> tag, and the same holds for the translation.
         auto doc = boost::make_shared<Document_>();
         doc->id = 3;
         doc->extracId = "x";
         doc->offset = 10;
         doc->len = 20;
         doc->lang = LANG_FRENCH;
         doc->srcLang = LANG_TRANSLATED;
         doc->tPath = "t";
         doc->error = "e";
         doc->date = "2020-01-01";
         doc->hasNoConcept = true;
         doc->text = "a < b & \xe9";
         doc->translation = "tr";
         auto segment = boost::make_shared<Segment_>();
         segment->nbW = 4;
         segment->tmOcc = 2;
         // Six references with id 1: term, concept, type, term vector and document write t, c, y,
         // r (tv="r1") and doc; the category reference writes nothing.
         const ObjectType referred[] = {OBJECT_TERM,        OBJECT_CONCEPT,  OBJECT_TYPE,
                                        OBJECT_TERM_VECTOR, OBJECT_DOCUMENT, OBJECT_CATEGORY};
         for (ObjectType type : referred) {
           segment->refs.push_back(boost::make_shared<LocalRefObject_>(type, 1));
         }
         segment->refs[0]->occ = 3;
         segment->refs[0]->weight = 10;
         // With no matchedType set the match refers to a category (m="cat7"); the concept match
         // adds mElem="ct"; a bare match still writes conf="0".
         auto category = boost::make_shared<Match_>();
         category->matchedId = 7;
         category->conf = 80;
         category->boolQual = BOOLQUAL_ABS;
         category->matchesElemDescription = true;
         category->refs.push_back(boost::make_shared<LocalRefObject_>(OBJECT_CONCEPT, 2));
         auto concept = boost::make_shared<Match_>();
         concept->matchedId = 7;
         concept->matchedType = OBJECT_CONCEPT;
         auto bare = boost::make_shared<Match_>();
         segment->matches = {category, concept, bare};
         doc->segments.push_back(segment);
         // Counts come from both documents of the first file and none from the empty second file:
         // nbDocsSeen="2" and nbSegsSeen="2".
         auto segmentsOnly = boost::make_shared<Document_>();
         segmentsOnly->segments.push_back(boost::make_shared<Segment_>());
         auto file = boost::make_shared<File_>();
         file->path = "/p";
         file->fPath = "/f";
         file->nbDocsSkipped = 2;
         file->docs = {doc, segmentsOnly};
         auto index = boost::make_shared<Index_>();
         // The second, empty file self-closes with enc="unknown".
         index->files = {file, boost::make_shared<File_>()};
         d.textScore = boost::make_shared<TextScore_>();
         d.textScore->index = index;
       },
       "<textScore>\n"
       "<index nbFiles=\"2\" nbDocsSeen=\"2\" nbSegsSeen=\"2\">\n"
       "<file path=\"/p\" fPath=\"/f\" enc=\"unknown\" nbDocsSkipped=\"2\">\n"
       "<doc id=\"d3\" extracId=\"x\" offset=\"10\" len=\"20\" lang=\"fr\" srcLang=\"lw\""
       " tPath=\"t\" error=\"e\" date=\"2020-01-01\" hasNoConcept=\"1\">\n"
       "<text>\na &lt; b &amp; \xC3\xA9</text>\n"
       "<translation>\ntr</translation>\n"
       "<seg nbW=\"4\" tmOcc=\"2\">\n"
       "<t t=\"t1\" occ=\"3\" w=\"10\"/>\n"
       "<c c=\"c1\"/>\n"
       "<y y=\"y1\"/>\n"
       "<r tv=\"r1\"/>\n"
       "<doc id=\"d1\"/>\n"
       "<match conf=\"80\" m=\"cat7\" boolQual=\"ABS\" matchesElemDescription=\"1\">\n"
       "<c c=\"c2\"/>\n"
       "</match>\n"
       "<match conf=\"0\" m=\"c7\" mElem=\"ct\">\n</match>\n"
       "<match conf=\"0\">\n</match>\n"
       "</seg>\n"
       "</doc>\n"
       "<doc>\n<seg>\n</seg>\n</doc>\n"
       "</file>\n"
       "<file enc=\"unknown\"/>\n"
       "</index>\n"
       "</textScore>\n"},
      {"NullChildrenAreSkipped",
       [](VORNML& d) {
         // A null service, a null type container and a null lexGroup inside a service are all
         // skipped; only the unnamed service is written.
         d.textServices.push_back(boost::shared_ptr<TextService_>());
         d.typeContainers.push_back(boost::shared_ptr<TypeContainer_>());
         auto service = boost::make_shared<TextService_>();
         service->lexGroups.push_back(boost::shared_ptr<lexGroup_>());
         d.textServices.push_back(service);
       },
       "<textService>\n</textService>\n"},
  };
  return cases;
}

TEST_F(WriterTest, GoldenTexts) {
  for (const GoldenCase& c : GoldenCases()) {
    VORNML doc;
    doc.copyright = "(c)";
    c.build(doc);
    const std::string expected = std::string(kProlog) + kRootStart + " copyright=\"(c)\"" + c.root +
                                 ">\n" + c.body + "</vornml>\n";
    const std::string written = Written(doc);
    EXPECT_EQ(written, expected) << c.name;
    EXPECT_TRUE(WellFormed(written)) << c.name;
    // Writing stores counts back into the model, so a second write must give the same text.
    EXPECT_EQ(Written(doc), written) << c.name << " written twice";
  }
}

TEST_F(WriterTest, EmptyDocumentWithDefaults) {
  VORNML doc;
  ASSERT_EQ(doc.copyright.find_first_of("<>&\"'"), std::string::npos);
  EXPECT_EQ(Written(doc), std::string(kProlog) + kRootStart + " copyright=\"" + doc.copyright +
                              "\" applicationName=\"PEMB\" applicationVersion=\"18.0\""
                              " lang=\"en\">\n</vornml>\n");
}

// The content of every golden case in one document: the root attributes of
// one case, every top-level element, the text-model groups in order, the view
// and attributes of the model that has them, the first index for the model
// and the last for the score.
void BuildCompleteDocument(VORNML& doc) {
  doc.copyright = "(c)";
  doc.textModel = boost::make_shared<TextModel_>();
  doc.textScore = boost::make_shared<TextScore_>();
  for (const GoldenCase& c : GoldenCases()) {
    VORNML part;
    c.build(part);
    // Only RootAttributes is also built on the complete document itself, which sets its root
    // attributes; every other case is built on a separate part and then moved over.
    if (std::string(c.name) == "RootAttributes") c.build(doc);
    doc.typeContainers.insert(doc.typeContainers.end(), part.typeContainers.begin(),
                              part.typeContainers.end());
    doc.textServices.insert(doc.textServices.end(), part.textServices.begin(),
                            part.textServices.end());
    if (const auto& model = part.textModel) {
      auto& groups = doc.textModel->lexGroups;
      groups.insert(groups.end(), model->lexGroups.begin(), model->lexGroups.end());
      // Only a model with a view carries the role and counts, so they are copied together with it.
      if (model->view) {
        doc.textModel->view = model->view;
        doc.textModel->role = model->role;
        doc.textModel->nbTermsSeen = model->nbTermsSeen;
        doc.textModel->nbTermsOccTotal = model->nbTermsOccTotal;
        doc.textModel->bOntologyLinksAvailable = model->bOntologyLinksAvailable;
      }
    }
    // For each case the model's index comes first, then the score's; a null pointer stands for a
    // missing model, score or index.
    for (const auto& index :
         {part.textModel ? part.textModel->index : boost::shared_ptr<Index_>(),
          part.textScore ? part.textScore->index : boost::shared_ptr<Index_>()}) {
      if (!index) continue;
      // The model keeps the first index found, while the score is overwritten each time and ends
      // up with the last.
      if (!doc.textModel->index) doc.textModel->index = index;
      doc.textScore->index = index;
    }
  }
}

// Every element and attribute at once, against a reviewed file.
TEST_F(WriterTest, CompleteDocumentMatchesGoldenFile) {
  VORNML doc;
  BuildCompleteDocument(doc);
  const std::string written = Written(doc);
  const std::string golden =
      pemb_test::ReadWholeFile(pemb_test::SourcePath("vornml/tests/fixtures/writer/complete.xml"));
  // A missing or unreadable golden file fails here instead of failing later as a text mismatch.
  ASSERT_FALSE(golden.empty());
  EXPECT_EQ(written, golden);
  EXPECT_TRUE(WellFormed(written));
}

// ---------------------------------------------------------------- encodings

TEST_F(WriterTest, ShiftJisDocumentIsWrittenAsUtf8) {
  // Shift-JIS text in the model is written as UTF-8, and lang="jp" appears at the root.
  VORNML doc;
  doc.encoding = "shift_jis";
  doc.lang = LANG_JAPANESE;
  doc.copyright = "(c)";
  // "テキスト", then a name that ends in a lone lead byte before the next attribute.
  auto term = TermWith(1, [](Term_& t) {
    t.form = "\x83\x65\x83\x4c\x83\x58\x83\x67";
    // A lone lead byte cannot be decoded, so it becomes kReplacement and the closing quote after
    // it is still written.
    t.poses = "\x82";
  });
  auto group = GroupOf<Term_>({term});
  group->name = "\x96\xbc";  // 名
  group->role = "XT_LEAD_TERMS";
  doc.textModel = ModelWith(group);
  const std::string written = Written(doc);
  EXPECT_EQ(written, std::string(kProlog) + kRootStart +
                         " copyright=\"(c)\" applicationName=\"PEMB\" applicationVersion=\"18.0\""
                         " lang=\"jp\">\n"
                         "<textModel>\n"
                         "<lexGroup name=\"\xE5\x90\x8D\" role=\"XT_LEAD_TERMS\" nbElements=\"1\""
                         " elem=\"tm\">\n"
                         "<tm id=\"t1\" f=\"\xE3\x83\x86\xE3\x82\xAD\xE3\x82\xB9\xE3\x83\x88\""
                         " poses=\"" +
                         kReplacement +
                         "\"/>\n"
                         "</lexGroup>\n"
                         "</textModel>\n"
                         "</vornml>\n");
  EXPECT_TRUE(WellFormed(written));
}

TEST_F(WriterTest, ConfiguredWindows1250DocumentIsWrittenAsUtf8) {
  // A document built after this call takes the configured encoding, as the ASSERT checks.
  zefo_.setDefaultEncoding("windows-1250");
  VORNML doc;
  ASSERT_EQ(doc.encoding, "windows-1250");
  doc.copyright = "(c)";
  auto service = boost::make_shared<TextService_>("\x8a\x9a\xe8\xb9");  // Šščą
  service->parameterContainers.push_back(boost::make_shared<ParameterContainer_>("\xbc"));  // Ľ
  doc.textServices.push_back(service);
  const std::string written = Written(doc);
  EXPECT_EQ(written, std::string(kProlog) + kRootStart +
                         " copyright=\"(c)\" applicationName=\"PEMB\" applicationVersion=\"18.0\""
                         " lang=\"en\">\n"
                         "<textService name=\"\xC5\xA0\xC5\xA1\xC4\x8D\xC4\x85\">\n"
                         "<parameters name=\"\xC4\xBD\">\n</parameters>\n"
                         "</textService>\n"
                         "</vornml>\n");
}

// Bytes the encoding cannot decode become U+FFFD; nothing after them is lost
// and the text stays well-formed XML.
TEST_F(WriterTest, UndecodableTextIsSubstitutedNotCut) {
  // The utf-8 case has an invalid byte and a sequence cut short at the end of the text; the
  // windows-1252 name is built with an explicit length of 8 so the NUL inside it is kept.
  const struct {
    const char* encoding;
    std::string name;
    std::string expected;
  } cases[] = {
      {"utf-8",
       "a\xff"
       "b\xc3",
       "a" + kReplacement + "b" + kReplacement},
      {"shift_jis", "x\xfdy", "x" + kReplacement + "y"},
      {"windows-1252", std::string("nul\0here", 8), "nul" + kReplacement + "here"},
  };
  for (const auto& c : cases) {
    VORNML doc;
    doc.encoding = c.encoding;
    auto service = boost::make_shared<TextService_>(c.name);
    service->reports.push_back(boost::make_shared<Report_>());
    doc.textServices.push_back(service);
    // The following service named "after" shows that writing goes on past the substituted bytes.
    doc.textServices.push_back(boost::make_shared<TextService_>("after"));
    const std::string written = Written(doc);
    EXPECT_NE(written.find("<textService name=\"" + c.expected +
                           "\">\n<report/>\n"
                           "</textService>\n<textService name=\"after\">\n</textService>\n"
                           "</vornml>\n"),
              std::string::npos)
        << c.encoding << "\n"
        << written;
    EXPECT_TRUE(WellFormed(written)) << c.encoding;
  }
}

// A character XML 1.0 cannot carry would make the whole document unreadable:
// it becomes U+FFFD, in attribute values and in content alike.
TEST_F(WriterTest, CharactersXmlCannotCarryAreSubstituted) {
  // Covers C0 controls, the noncharacters U+FFFE and U+FFFF, and characters that stay as they are:
  // DEL, U+0085 and U+FFFD itself.
  const struct {
    const char* encoding;
    std::string text;
    std::string expectedAttribute;
    std::string expectedContent;
  } cases[] = {
      {"windows-1252",
       "a\x01"
       "b",
       "a" + kReplacement + "b", "a" + kReplacement + "b"},
      {"windows-1252",
       "a\x08\x0b\x0c\x0e\x1f"
       "b",
       "a" + kReplacement + kReplacement + kReplacement + kReplacement + kReplacement + "b",
       "a" + kReplacement + kReplacement + kReplacement + kReplacement + kReplacement + "b"},
      {"utf-8",
       "a\xEF\xBF\xBE"
       "b\xEF\xBF\xBF",
       "a" + kReplacement + "b" + kReplacement, "a" + kReplacement + "b" + kReplacement},
      // Characters XML does carry stay as they are.
      {"utf-8",
       "a\x7f\xC2\x85\xEF\xBF\xBD"
       "b",
       "a\x7f\xC2\x85\xEF\xBF\xBD"
       "b",
       "a\x7f\xC2\x85\xEF\xBF\xBD"
       "b"},
      {"windows-1252", "a\tb\nc", "a&#9;b&#10;c", "a\tb\nc"},
  };
  for (const auto& c : cases) {
    VORNML doc;
    doc.encoding = c.encoding;
    doc.textServices.push_back(boost::make_shared<TextService_>(c.text));
    // The same text also goes into a document's content, so both the attribute path and the
    // content path are checked.
    doc.textScore = boost::make_shared<TextScore_>();
    doc.textScore->index = boost::make_shared<Index_>();
    auto file = boost::make_shared<File_>();
    auto document = boost::make_shared<Document_>();
    document->text = c.text;
    file->docs.push_back(document);
    doc.textScore->index->files.push_back(file);
    const std::string written = Written(doc);
    EXPECT_NE(written.find("<textService name=\"" + c.expectedAttribute + "\">\n"),
              std::string::npos)
        << c.encoding << "\n"
        << written;
    EXPECT_NE(written.find("<text>\n" + c.expectedContent + "</text>\n"), std::string::npos)
        << c.encoding << "\n"
        << written;
    EXPECT_TRUE(WellFormed(written)) << c.encoding << "\n" << written;
  }
}

// ---------------------------------------------------------------- state and entry points

TEST_F(WriterTest, WritingStoresCountsButNotIndexCounts) {
  VORNML doc;
  auto vector = boost::make_shared<TermVector_>();
  vector->termIds = {4, 9};
  auto taxonomy = GroupOf<TermVector_>({vector}, OBJECT_TERM_VECTOR);
  taxonomy->role = "TAXONOMY";
  taxonomy->nbElements = -4;
  doc.textModel = ModelWith(taxonomy);
  auto index = boost::make_shared<Index_>();
  index->files.push_back(boost::make_shared<File_>());
  doc.textModel->index = index;
  // Only the side effects matter here: the derived arity and group counts are stored back,
  // overwriting the -4, while the index's nbFiles stays 0 even though it has one file.
  Written(doc);
  EXPECT_EQ(vector->arity, 2);
  EXPECT_EQ(taxonomy->nbElements, 1);
  EXPECT_EQ(taxonomy->nbRecursElements, 1);
  EXPECT_EQ(index->nbFiles, 0);
}

TEST_F(WriterTest, SessionPasswordOnlyWhenAsked) {
  VORNML doc;
  doc.sessionUser = "user";
  doc.sessionPassword = "s3cr&t";
  // Both the attribute name and the start of the value are searched for, so the password cannot
  // appear under any other attribute either.
  const std::string withoutPassword = Written(doc);
  EXPECT_EQ(withoutPassword.find("sessionPassword"), std::string::npos);
  EXPECT_EQ(withoutPassword.find("s3cr"), std::string::npos);

  doc.writeSessionPassword = true;
  doc.extracted = true;
  // Once asked for, the password is escapes like any value ("&" becomes "&amp;") and sits between
  // sessionUser and extracted.
  EXPECT_NE(Written(doc).find(" sessionUser=\"user\" sessionPassword=\"s3cr&amp;t\""
                              " extracted=\"1\">\n"),
            std::string::npos);

  // A copy keeps the caller's choice.
  VORNML copy(doc);
  EXPECT_NE(Written(copy).find("sessionPassword"), std::string::npos);
}

TEST_F(WriterTest, GenerateXmlWithOwnOrNoOutput) {
  VORNML doc;
  doc.textServices.push_back(boost::make_shared<TextService_>("caf\xe9"));
  const std::string expected = Written(doc);

  // The caller's output, built for the document's encoding, gives the same text as writeToString
  // and is empty afterwards, so everything it received was drained into the stream.
  VORNMLOutput output(doc.encoding);
  std::ostringstream withOutput;
  doc.generateXML(withOutput, &output);
  EXPECT_EQ(withOutput.str(), expected);
  EXPECT_EQ(output.getBufferLength(), 0u);

  std::ostringstream withoutOutput;
  // With no output given, generateXML provides its own and still writes the same text.
  doc.generateXML(withoutOutput, nullptr);
  EXPECT_EQ(withoutOutput.str(), expected);
}

// Large enough that the text is kept in several buffers before it is joined.
TEST_F(WriterTest, LargeDocumentAsStringEqualsItsStream) {
  // Each form needs escaping and, under the document's encoding, turns the 0xE9 bytes into C3 A9,
  // so the conversion and escaping are checked across buffer boundaries.
  VORNML doc;
  doc.textModel = boost::make_shared<TextModel_>();
  auto group = boost::make_shared<lexGroup_>();
  for (int i = 0; i < 5000; ++i) {
    auto term = boost::make_shared<Term_>();
    term->id = i;
    term->form = "caf\xe9 <" + std::to_string(i) + "> & \"r\xe9sum\xe9\"";
    group->elements.push_back(term);
  }
  doc.textModel->lexGroups.push_back(group);

  std::string text;
  doc.writeToString(text);
  // More than four kDrainBytes ensures the text passed through several buffers before being
  // joined.
  ASSERT_GT(text.size(), 4 * VORNMLOutput::kDrainBytes);
  std::ostringstream stream;
  doc.generateXML(stream, nullptr);
  EXPECT_EQ(text, stream.str());
  EXPECT_NE(text.find("<tm id=\"t4999\" f=\"caf\xc3\xa9 &lt;4999&gt; &amp; "
                      "&quot;r\xc3\xa9sum\xc3\xa9&quot;\"/>\n"),
            std::string::npos);
}

// The text keeps its old value when the encoding is unknown, so writeToString fails before
// assigning anything.
TEST_F(WriterTest, UnknownEncodingThrows106AndLeavesTextAlone) {
  VORNML doc;
  doc.encoding = "no-such-encoding";
  std::string text = "unchanged";
  EXPECT_EQ(pemb_test::ErrorCode([&] { doc.writeToString(text); }), 106);
  EXPECT_EQ(text, "unchanged");
}

// ---------------------------------------------------------------- files

namespace fs = std::filesystem;

// Each file test starts from a document with one service named "new"; expected_ holds its text
// from writeToString, which every successful file write must match byte for byte.
class WriteFileTest : public WriterTest {
 protected:
  WriteFileTest() {
    doc_.textServices.push_back(boost::make_shared<TextService_>("new"));
    doc_.writeToString(expected_);
  }

  // The names in the scratch directory, to see that no temporary file stays.
  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_.path())) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  // A failed write must throw code 106 with a message naming the path.
  void ExpectFailure(const std::string& path) {
    const pemb_test::ThrownError thrown = pemb_test::Thrown([&] { doc_.writeToFile(path); });
    EXPECT_EQ(thrown.code, 106) << path;
    EXPECT_NE(thrown.message.find(path), std::string::npos) << thrown.message;
  }

  pemb_test::TempDir dir_;
  VORNML doc_;
  std::string expected_;
};

TEST_F(WriteFileTest, CreatesAndReplacesKeepingTheMode) {
  const std::string path = dir_.file("model.xml");
  doc_.writeToFile(path);
  EXPECT_EQ(dir_.readFile("model.xml"), expected_);

  // The old content is far longer than the new document, so any tail left over from a partial
  // overwrite would show in the comparison below.
  dir_.writeFile("model.xml",
                 "old content that is longer than the new document ... " + std::string(4096, 'x'));
  ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
  doc_.writeToFile(path);
  EXPECT_EQ(dir_.readFile("model.xml"), expected_);
  struct stat info;
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  // The replaced file keeps its 0640 permission bits, and only model.xml is left in the directory,
  // so no temporary file stays behind.
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  EXPECT_EQ(Entries(), std::vector<std::string>{"model.xml"});
}

TEST_F(WriteFileTest, WritesThroughASymbolicLink) {
  // Writing through the link replaces the target's content and leaves the link itself in place.
  const std::string target = dir_.writeFile("target.xml", "old");
  fs::create_symlink(target, dir_.file("link.xml"));
  doc_.writeToFile(dir_.file("link.xml"));
  EXPECT_TRUE(fs::is_symlink(dir_.file("link.xml")));
  EXPECT_EQ(dir_.readFile("target.xml"), expected_);
}

// The encoding fails before the file is touched: the old content stays and no other entry appears.
TEST_F(WriteFileTest, UnknownEncodingKeepsTheOldFile) {
  const std::string path = dir_.writeFile("model.xml", "old");
  doc_.encoding = "no-such-encoding";
  EXPECT_EQ(pemb_test::ErrorCode([&] { doc_.writeToFile(path); }), 106);
  EXPECT_EQ(dir_.readFile("model.xml"), "old");
  EXPECT_EQ(Entries(), std::vector<std::string>{"model.xml"});
}

// Neither a path under missing directories nor an empty path creates anything in the scratch
// directory.
TEST_F(WriteFileTest, MissingDirectoryThrows) {
  ExpectFailure(dir_.file("no/such/dir/model.xml"));
  ExpectFailure("");
  EXPECT_TRUE(Entries().empty());
}

TEST_F(WriteFileTest, TargetThatCannotBeReplacedIsKept) {
  // model.xml is a directory, so the write has to fail; the directory and its file keep their
  // content and no temporary entry is left.
  dir_.writeFile("model.xml/inside", "old");  // the target is a directory
  ExpectFailure(dir_.file("model.xml"));
  EXPECT_EQ(dir_.readFile("model.xml/inside"), "old");
  EXPECT_EQ(Entries(), std::vector<std::string>{"model.xml"});
}

// A full disk, simulated by a file-size limit (which binds root as well).
TEST_F(WriteFileTest, FailedWriteKeepsTheOldFile) {
  const std::string path = dir_.writeFile("model.xml", "old");
  struct rlimit saved;
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  // Ignoring SIGXFSZ makes a write past the limit fail with an error instead of ending the
  // process; the 16-byte limit is smaller than any document written here.
  auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = saved;
  small.rlim_cur = 16;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  ExpectFailure(path);
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previousHandler);
  EXPECT_EQ(dir_.readFile("model.xml"), "old");
  EXPECT_EQ(Entries(), std::vector<std::string>{"model.xml"});
}

}  // namespace
