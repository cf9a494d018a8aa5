// The project hub: directories, the resource, lazily made members and the
// repositories and the cut term typer.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Extractor/src/dvmExtractComponent/IDvmRepository.h"
#include "Extractor/src/dvmExtractComponent/TermTyper.h"
#include "Extractor/src/dvmExtractComponent/TokenDelimiter.h"
#include "Extractor/src/dvmProjectComponent/DvmProjectImp0.h"
#include "testsupport/ErrorCode.h"
#include "testsupport/RecordingCallback.h"
#include "testsupport/TempDir.h"
#include "testsupport/TextModelBuilder.h"

namespace {

using namespace PEMB;
using pemb_test::ErrorCode;
using pemb_test::RecordingCallback;
using pemb_test::TempDir;

// True only when stat succeeds and reports a directory; a missing path or a plain file gives
// false.
bool IsDirectory(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Members are destroyed in reverse order, so the project goes before the callback it holds, as the
// project's contract requires. unique_ptr does the delete the factory leaves to the caller.
class ProjectTest : public ::testing::Test {
 protected:
  // Sets the root directory before the resource, following the required calling order. The model
  // declares a single type, id 5.
  void InstallResource() {
    std::string root = scratch.path();
    project->setRootDir(root);
    project->setResourceWithXML(pemb_test::TextModelBuilder().Type(5, "Organization").Get());
  }

  TempDir scratch;
  RecordingCallback callback;
  std::unique_ptr<IDvmProject> project{DvmProjectFactory::createDvmProject(callback, 0)};
};

// With no log directory set, it is derived from the output directory: "<out>/../../log" if that
// exists, else "<out>/../.." if that exists, else empty. In "run", the sibling log directory
// exists; in "bare", only the grandparent does. The paths are compared unnormalised.
TEST_F(ProjectTest, LogDirectoryDerivation) {
  scratch.writeFile("run/log/keep", "");
  scratch.writeFile("run/a/out/keep", "");
  scratch.writeFile("bare/a/out/keep", "");
  struct Case {
    const char* name;
    std::string outputDir;
    std::string expected;
  } const cases[] = {
      {"log beside", scratch.file("run/a/out"), scratch.file("run/a/out") + "/../../log"},
      {"two up", scratch.file("bare/a/out"), scratch.file("bare/a/out") + "/../.."},
      // Below a plain file: neither the directory nor its parents can exist.
      {"neither", scratch.writeFile("plain", "x") + "/a/out", ""},
  };
  for (const Case& c : cases) {
    // A fresh project per case, so each derivation starts with no log or output directory set.
    std::unique_ptr<IDvmProject> fresh(DvmProjectFactory::createDvmProject(callback, 0));
    std::string dir = c.outputDir;
    fresh->setOutputRepositoryDir(dir);
    EXPECT_EQ(fresh->getLogDir(), c.expected) << c.name;
  }
  // Set explicitly: returned as is, even when missing.
  std::string missing = "/nonexistent-log";
  project->setLogDir(missing);
  EXPECT_EQ(project->getLogDir(), missing);
  // Empty: derived again at each request.
  std::string empty;
  project->setLogDir(empty);
  std::string later = scratch.file("later/a/out");
  // setOutputRepositoryDir makes "later/a/out", so "later" exists and the two-up form is returned.
  project->setOutputRepositoryDir(later);
  EXPECT_EQ(project->getLogDir(), later + "/../..");
}

// An existing directory is accepted, and a backslash acts as a separator: "t/u\v" becomes t/u/v.
TEST_F(ProjectTest, TranslationDirectory) {
  std::string existing = scratch.path();
  EXPECT_NO_THROW(project->setTranslationDir(existing));
  std::string nested = scratch.file("t/u\\v");
  project->setTranslationDir(nested);
  EXPECT_TRUE(IsDirectory(scratch.file("t/u/v")));
  std::string impossible = scratch.writeFile("file", "x") + "/sub";
  // Nothing can be made below a plain file, so 1105 is thrown. The next check shows the path was
  // stored before the creation failed.
  EXPECT_EQ(ErrorCode([&] { project->setTranslationDir(impossible); }), 1105);
  EXPECT_EQ(project->getTranslationDir(), impossible);
}

// setOutputRepository makes the nested directory, stores it, leaves no output repository and then
// throws 1003.
TEST_F(ProjectTest, OutputRepositoryDirectory) {
  std::string made = scratch.file("out/deep");
  EXPECT_EQ(ErrorCode([&] { project->setOutputRepository(made); }), 1003)
      << "no output repository exists";
  EXPECT_TRUE(IsDirectory(made));
  EXPECT_EQ(project->getOutputRepositoryDir(), made);
  EXPECT_EQ(project->getOutputRepository(), nullptr);
  // Making the directory succeeds silently: the callback gets no message.
  EXPECT_TRUE(callback.messages().empty());

  // Stored anyway, and the caller is warned.
  std::string impossible = scratch.writeFile("plain", "x") + "/sub";
  // An impossible directory is still stored, and one warning, 1202, quotes the path.
  project->setOutputRepositoryDir(impossible);
  EXPECT_EQ(project->getOutputRepositoryDir(), impossible);
  ASSERT_EQ(callback.messages().size(), 1u);
  EXPECT_EQ(callback.messages()[0].getMessageID(), 1202);
  EXPECT_EQ(callback.messages()[0].getMessageLevel(), CMessage::MSG_WARNING);
  EXPECT_NE(callback.messages()[0].getMessage().find(impossible), std::string::npos);
}

// Each member that needs the resource must end in code 1211 when none is installed.
TEST_F(ProjectTest, WithoutResourceEveryResourceMemberRaises) {
  const std::vector<std::pair<const char*, std::function<void()>>> calls = {
      {"getResource", [&] { project->getResource(); }},
      {"getAbbvManager", [&] { project->getAbbvManager(); }},
      {"getNormalManager", [&] { project->getNormalManager(); }},
      {"getNonLingEntities", [&] { project->getNonLingEntities(); }},
      {"getTokenDelimiter", [&] { project->getTokenDelimiter(); }},
      {"isNonLingEntity", [&] { project->isNonLingEntity(5); }},
      {"getTermTyper", [&] { project->getTermTyper(TYPE_LOAD_USER_TERMS); }},
  };
  for (const auto& call : calls) EXPECT_EQ(ErrorCode(call.second), 1211) << call.first;
}

TEST_F(ProjectTest, MembersAreMadeOnceAndRemadeAfterUninitialize) {
  InstallResource();
  EXPECT_NE(project->getResource(), nullptr);
  xt::CAbbreviationManager* abbreviations = project->getAbbvManager();
  // Repeated requests return the same pointer, so the member was made only once.
  EXPECT_EQ(project->getAbbvManager(), abbreviations);
  TokenDelimiter* delimiter = project->getTokenDelimiter();
  EXPECT_EQ(project->getTokenDelimiter(), delimiter);
  CNonLingEntities* entities = project->getNonLingEntities();
  EXPECT_EQ(project->getNonLingEntities(), entities);
  EXPECT_FALSE(project->isNonLingEntity(5));
  // For a type that is not a non-linguistic entity, the normalised form is empty and the stale
  // output is cleared.
  std::string out = "stale";
  EXPECT_EQ(project->getNonLingNormalizedForm("12", 5, out), "");
  EXPECT_EQ(out, "");
  IDocumentProcessor* processor = project->getDocumentProcessor();
  EXPECT_EQ(project->getDocumentProcessor(), processor);
  project->uninitialize();
  // Compared with null rather than with the old pointer, because a new object may reuse the freed
  // address.
  EXPECT_NE(project->getAbbvManager(), nullptr);
  // uninitialize leaves the document processor in place.
  EXPECT_EQ(project->getDocumentProcessor(), processor) << "the processor stays";
  EXPECT_NE(project->getWordNormalizer(), nullptr);
  EXPECT_NE(project->getWordFuzzier(), nullptr);
  EXPECT_TRUE(project->isHyphenSensitive());
  EXPECT_EQ(&project->getProcessCallback(), &callback);
}

// A file-based repository reports its path and yields the model's terms when they are first
// requested.
TEST_F(ProjectTest, InputRepositoryFromTextModel) {
  const std::string model =
      "<vornml><textModel><lexGroup role=\"XT_LEAD_TERMS\" type=\"y3\">"
      "<tm id=\"t2\" f=\"bank\"/></lexGroup></textModel></vornml>";
  std::string path = scratch.writeFile("model.xml", model);
  project->setInputRepositoryWithXML(path);
  IDvmRepository* fromPath = project->getInputRepository();
  ASSERT_NE(fromPath, nullptr);
  EXPECT_EQ(fromPath->getRepository(), path);
  std::unique_ptr<IRepositoryTermsIterator> terms(fromPath->createRepositoryTermsIterator());
  ASSERT_TRUE(terms->hasMore());
  EXPECT_EQ(terms->next()->getForm(), "bank");

  // A document replaces the repository over the file; the old one is
  // deleted (the sanitizer build catches a leak or a double delete).
  PEMB::VORNML document;
  document.parseFromString(model, 238);
  project->setInputRepositoryWithXML(document);
  IDvmRepository* fromDocument = project->getInputRepository();
  ASSERT_NE(fromDocument, nullptr);
  // A document-based repository has no path.
  EXPECT_TRUE(fromDocument->getRepository().empty());
  // Declared after the document, so this iterator is destroyed first and never outlives the
  // document it reads.
  std::unique_ptr<IRepositoryTermsIterator> again(fromDocument->createRepositoryTermsIterator());
  ASSERT_TRUE(again->hasMore());
  // The term's id "t2" comes back as the number 2.
  EXPECT_EQ(again->next()->getId(), 2);
}

// Each missing kind does its documented part before throwing 1003.
TEST_F(ProjectTest, MissingRepositoryKindsRaise) {
  std::string model = scratch.writeFile("model.xml", "<vornml/>");
  project->setInputRepositoryWithXML(model);
  ASSERT_NE(project->getInputRepository(), nullptr);
  // Each does its part, then says that it set no repository.
  EXPECT_EQ(ErrorCode([&] { project->setInputRepositoryWithXMLBuffer(L"<vornml/>"); }), 1003);
  EXPECT_NE(project->getInputRepository(), nullptr) << "the buffer changes nothing";
  EXPECT_EQ(ErrorCode([&] { project->setInputRepository(model); }), 1003);
  EXPECT_EQ(project->getInputRepository(), nullptr) << "the stored kind drops the input";
  std::string out = scratch.file("out");
  EXPECT_EQ(ErrorCode([&] { project->setOutputRepository(out); }), 1003);
  EXPECT_TRUE(IsDirectory(out));
  EXPECT_EQ(project->getOutputRepositoryDir(), out);
  EXPECT_EQ(project->getOutputRepository(), nullptr);
  const pemb_test::ThrownError thrown =
      pemb_test::Thrown([&] { project->setInputRepository(model); });
  // The message names the missing repository.
  EXPECT_NE(thrown.message.find("repository"), std::string::npos) << thrown.message;
}

TEST_F(ProjectTest, TypersAreMadeForTheirPolicy) {
  InstallResource();
  // The cached typer carries the policy it was asked for.
  EXPECT_EQ(project->getTermTyper(TYPE_LOAD_COMPILED)->getLoadPolicy(), TYPE_LOAD_COMPILED);
  // createTermTyper gives a new typer that the caller deletes, here through unique_ptr.
  std::unique_ptr<PEMB::CTermTyper> own(project->createTermTyper(TYPE_LOAD_USER_TERMS));
  EXPECT_EQ(own->getLoadPolicy(), TYPE_LOAD_USER_TERMS);
  // Closing and indexing do not throw when no output repository exists.
  EXPECT_NO_THROW(project->closeOutputRepository());
  EXPECT_NO_THROW(project->createIndexesOutputRepository());
}

}  // namespace
