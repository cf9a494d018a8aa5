// The exported order of the facade's and the document views' operations:
// the category scorer calls them through these vtables, so a moved
// declaration breaks it without a compile error.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "Extractor/src/dvmExtractComponent/IDvmDocument.h"
#include "Extractor/src/dvorexApi/IDvorex.h"
#include "testsupport/VtableSlot.h"

namespace {

using pemb_test::ExpectSlots;
using pemb_test::SlotCase;
using pemb_test::VtableSlot;

// The listed operations fill slots 2 to 80, which is seventy-nine cases; together with slots 0 and
// 1, which are not listed, that makes eighty-one slots.
TEST(InterfaceSlots, FacadeHasItsEightyOneSlotsInOrder) {
  using D = PEMB::IDvorex;
  // Each case pairs a name with the slot that VtableSlot reports for the member pointer and the
  // slot expected for it.
  const SlotCase cases[] = {
      {"setRootDir", VtableSlot(&D::setRootDir), 2},
      {"setOutputRepositoryDir", VtableSlot(&D::setOutputRepositoryDir), 3},
      {"setLogDir", VtableSlot(&D::setLogDir), 4},
      {"getRootDir", VtableSlot(&D::getRootDir), 5},
      {"reserved", VtableSlot(&D::reserved), 6},
      {"setTranslationDir", VtableSlot(&D::setTranslationDir), 7},
      {"getTranslationDir", VtableSlot(&D::getTranslationDir), 8},
      {"setResourceWithXML(std::string&)",
       VtableSlot(static_cast<void (D::*)(std::string&)>(&D::setResourceWithXML)), 9},
      {"setResourceWithXML(PEMB::VORNML&)",
       VtableSlot(static_cast<void (D::*)(PEMB::VORNML&)>(&D::setResourceWithXML)), 10},
      {"setResourceWithXMLBuffer", VtableSlot(&D::setResourceWithXMLBuffer), 11},
      {"setResourceWithNativeFiles", VtableSlot(&D::setResourceWithNativeFiles), 12},
      {"getResource", VtableSlot(&D::getResource), 13},
      {"getProject", VtableSlot(&D::getProject), 14},
      {"setInputRepositoryWithXML(std::string&)",
       VtableSlot(static_cast<void (D::*)(std::string&)>(&D::setInputRepositoryWithXML)), 15},
      {"setInputRepositoryWithXML(PEMB::VORNML&)",
       VtableSlot(static_cast<void (D::*)(PEMB::VORNML&)>(&D::setInputRepositoryWithXML)), 16},
      {"setInputRepositoryWithXMLBuffer", VtableSlot(&D::setInputRepositoryWithXMLBuffer), 17},
      {"setInputRepository", VtableSlot(&D::setInputRepository), 18},
      {"setOutputRepository", VtableSlot(&D::setOutputRepository), 19},
      {"getOutputRepository", VtableSlot(&D::getOutputRepository), 20},
      {"createIndexesOutputRepository", VtableSlot(&D::createIndexesOutputRepository), 21},
      {"getVersionInfos", VtableSlot(&D::getVersionInfos), 22},
      {"identifyLanguages", VtableSlot(&D::identifyLanguages), 23},
      {"identifyBufferLanguages", VtableSlot(&D::identifyBufferLanguages), 24},
      {"addDocumentFile", VtableSlot(&D::addDocumentFile), 25},
      {"addDocumentMetaFile", VtableSlot(&D::addDocumentMetaFile), 26},
      {"addDocumentBuffer", VtableSlot(&D::addDocumentBuffer), 27},
      {"addDocumentXtrRepository", VtableSlot(&D::addDocumentXtrRepository), 28},
      {"clearDocuments", VtableSlot(&D::clearDocuments), 29},
      {"preprocessDocuments", VtableSlot(&D::preprocessDocuments), 30},
      {"getProcessedDocuments", VtableSlot(&D::getProcessedDocuments), 31},
      {"createDocumentProcessorItem", VtableSlot(&D::createDocumentProcessorItem), 32},
      {"createIndexedDocumentIterator", VtableSlot(&D::createIndexedDocumentIterator), 33},
      {"copyConceptsToTreeContainer", VtableSlot(&D::copyConceptsToTreeContainer), 34},
      {"extractDocuments", VtableSlot(&D::extractDocuments), 35},
      {"extractFile", VtableSlot(&D::extractFile), 36},
      {"extractMetaFile", VtableSlot(&D::extractMetaFile), 37},
      {"extractBuffer", VtableSlot(&D::extractBuffer), 38},
      {"findConceptByForm", VtableSlot(&D::findConceptByForm), 39},
      {"findConceptByPattern", VtableSlot(&D::findConceptByPattern), 40},
      {"doTermTyping", VtableSlot(&D::doTermTyping), 41},
      {"doTermForcing", VtableSlot(&D::doTermForcing), 42},
      {"createTypeIterator", VtableSlot(&D::createTypeIterator), 43},
      {"doTermGrouping", VtableSlot(&D::doTermGrouping), 44},
      {"createConceptIterator", VtableSlot(&D::createConceptIterator), 45},
      {"checkTLARules", VtableSlot(&D::checkTLARules), 46},
      {"indexDocuments", VtableSlot(&D::indexDocuments), 47},
      {"indexFile", VtableSlot(&D::indexFile), 48},
      {"indexMetaFile", VtableSlot(&D::indexMetaFile), 49},
      {"indexBuffer", VtableSlot(&D::indexBuffer), 50},
      {"createDocumentIterator", VtableSlot(&D::createDocumentIterator), 51},
      {"createLeadTermIterator", VtableSlot(&D::createLeadTermIterator), 52},
      {"createLeadTermReverseOrderIterator", VtableSlot(&D::createLeadTermReverseOrderIterator),
       53},
      {"createIndexedRelationsIterator", VtableSlot(&D::createIndexedRelationsIterator), 54},
      {"createPseudoTermsIterator", VtableSlot(&D::createPseudoTermsIterator), 55},
      {"createPseudoTypesIterator", VtableSlot(&D::createPseudoTypesIterator), 56},
      {"closeRepository", VtableSlot(&D::closeRepository), 57},
      {"saveLang", VtableSlot(&D::saveLang), 58},
      {"saveDocument", VtableSlot(&D::saveDocument), 59},
      {"saveDocuments", VtableSlot(&D::saveDocuments), 60},
      {"saveTypes", VtableSlot(&D::saveTypes), 61},
      {"saveType", VtableSlot(&D::saveType), 62},
      {"saveIndexedDocument", VtableSlot(&D::saveIndexedDocument), 63},
      {"saveConcepts", VtableSlot(&D::saveConcepts), 64},
      {"saveTerm", VtableSlot(&D::saveTerm), 65},
      {"saveLeadTerm", VtableSlot(&D::saveLeadTerm), 66},
      {"saveRelations", VtableSlot(&D::saveRelations), 67},
      {"saveRelation", VtableSlot(&D::saveRelation), 68},
      {"savePseudoTerm", VtableSlot(&D::savePseudoTerm), 69},
      {"savePseudoTerms", VtableSlot(&D::savePseudoTerms), 70},
      {"savePseudoType", VtableSlot(&D::savePseudoType), 71},
      {"savePseudoTypes", VtableSlot(&D::savePseudoTypes), 72},
      {"saveSummary", VtableSlot(&D::saveSummary), 73},
      {"clearExtraction", VtableSlot(&D::clearExtraction), 74},
      {"loadTerms", VtableSlot(&D::loadTerms), 75},
      {"clearGrouping", VtableSlot(&D::clearGrouping), 76},
      {"clearIndex", VtableSlot(&D::clearIndex), 77},
      {"postProcessConcepts", VtableSlot(&D::postProcessConcepts), 78},
      {"postProcessRelations", VtableSlot(&D::postProcessRelations), 79},
      {"finaliseRepository", VtableSlot(&D::finaliseRepository), 80},
  };
  // All cases are checked together under the "IDvorex" label.
  ExpectSlots("IDvorex", cases);
}

TEST(InterfaceSlots, DocumentViewsAndTheirIteratorsInOrder) {
  using Doc = PEMB::IDvmDocument;
  using Term = PEMB::IDvmDocumentTerm;
  using Rel = PEMB::IDvmDocumentRelation;
  // The document view's list also starts at slot 2, and each getter has its own fixed slot through
  // getDocumentTermsIterator at 16.
  const SlotCase document[] = {
      {"getLanguage", VtableSlot(&Doc::getLanguage), 2},
      {"getPathId", VtableSlot(&Doc::getPathId), 3},
      {"isFiltered", VtableSlot(&Doc::isFiltered), 4},
      {"getFilteredPath", VtableSlot(&Doc::getFilteredPath), 5},
      {"getEncoding", VtableSlot(&Doc::getEncoding), 6},
      {"getDocumentPath", VtableSlot(&Doc::getDocumentPath), 7},
      {"getDocId", VtableSlot(&Doc::getDocId), 8},
      {"getUserId", VtableSlot(&Doc::getUserId), 9},
      {"getExtracId", VtableSlot(&Doc::getExtracId), 10},
      {"getSegmentId", VtableSlot(&Doc::getSegmentId), 11},
      {"getNbTerms", VtableSlot(&Doc::getNbTerms), 12},
      {"getNbWords", VtableSlot(&Doc::getNbWords), 13},
      {"createDocumentTermIterator", VtableSlot(&Doc::createDocumentTermIterator), 14},
      {"createDocumentRelationsIterator", VtableSlot(&Doc::createDocumentRelationsIterator), 15},
      {"getDocumentTermsIterator", VtableSlot(&Doc::getDocumentTermsIterator), 16},
  };
  // The term slots cover every call LeadTerms makes: getTermId (2), getTermTypeId (6), getTermFreq
  // (8), getXtrCounter (9) and clearIndex (11).
  const SlotCase term[] = {
      {"getTermId", VtableSlot(&Term::getTermId), 2},
      {"getLeadTermId", VtableSlot(&Term::getLeadTermId), 3},
      {"getTermForm", VtableSlot(&Term::getTermForm), 4},
      {"getTermValue", VtableSlot(&Term::getTermValue), 5},
      {"getTermTypeId", VtableSlot(&Term::getTermTypeId), 6},
      {"getLeadTermTypeId", VtableSlot(&Term::getLeadTermTypeId), 7},
      {"getTermFreq", VtableSlot(&Term::getTermFreq), 8},
      {"getXtrCounter", VtableSlot(&Term::getXtrCounter), 9},
      {"getXtrGroupedCounter", VtableSlot(&Term::getXtrGroupedCounter), 10},
      {"clearIndex", VtableSlot(&Term::clearIndex), 11},
  };
  // The relation view has six operations in slots 2 to 7; the facade tests do not call them, but
  // their positions are still fixed here.
  const SlotCase relation[] = {
      {"getRelationId", VtableSlot(&Rel::getRelationId), 2},
      {"getRelationFreq", VtableSlot(&Rel::getRelationFreq), 3},
      {"getRelationEls", VtableSlot(&Rel::getRelationEls), 4},
      {"getRelationElsPairs", VtableSlot(&Rel::getRelationElsPairs), 5},
      {"getRelationPseudoElsPairs", VtableSlot(&Rel::getRelationPseudoElsPairs), 6},
      {"getRelationElsPairsString", VtableSlot(&Rel::getRelationElsPairsString), 7},
  };
  // Each iterator interface has its own vtable, so all three share the same numbers: hasMore at 2
  // and next at 3.
  const SlotCase iterators[] = {
      {"documents hasMore", VtableSlot(&PEMB::IDvmDocumentIterator::hasMore), 2},
      {"documents next", VtableSlot(&PEMB::IDvmDocumentIterator::next), 3},
      {"terms hasMore", VtableSlot(&PEMB::IDvmDocumentTermIterator::hasMore), 2},
      {"terms next", VtableSlot(&PEMB::IDvmDocumentTermIterator::next), 3},
      {"relations hasMore", VtableSlot(&PEMB::IDvmDocumentRelationsIterator::hasMore), 2},
      {"relations next", VtableSlot(&PEMB::IDvmDocumentRelationsIterator::next), 3},
  };
  // Each interface is checked on its own, so a failure names the interface whose order moved.
  ExpectSlots("IDvmDocument", document);
  ExpectSlots("IDvmDocumentTerm", term);
  ExpectSlots("IDvmDocumentRelation", relation);
  ExpectSlots("iterators", iterators);
}

}  // namespace
