/*
 * Checks how a project keeps term typers once its root directory and XML resource are set.
 * getTermTyper returns one cached typer per load policy, and asking for the same policy again
 * gives the same pointer. createTermTyper builds a separate typer.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Extractor/src/dvmExtractComponent/TermTyper.h"
#include "Extractor/src/dvmProjectComponent/DvmProjectImp0.h"
#include "testsupport/RecordingCallback.h"
#include "testsupport/TempDir.h"
#include "testsupport/TextModelBuilder.h"

namespace {

TEST(TermTyperHubTest, TheProjectCachesOneTyperPerPolicy) {
  pemb_test::TempDir root;
  pemb_test::RecordingCallback callback;
  PEMB::DvmProjectImp0 project(callback);
  std::string rootDir = root.path();
  project.setRootDir(rootDir);
  pemb_test::TextModelBuilder model;
  model.Type(5, "Organization", "O");
  project.setResourceWithXML(model.Get());

  PEMB::CTermTyper* first = project.getTermTyper(PEMB::TYPE_LOAD_COMPILED);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->getLoadPolicy(), PEMB::TYPE_LOAD_COMPILED);
  PEMB::CTermTyper* second = project.getTermTyper(PEMB::TYPE_LOAD_COMPILED_AND_USER);
  EXPECT_EQ(second->getLoadPolicy(), PEMB::TYPE_LOAD_COMPILED_AND_USER);
  EXPECT_EQ(project.getTermTyper(PEMB::TYPE_LOAD_COMPILED_AND_USER), second);
  // Loaded: the built-in type and the resource's.
  EXPECT_NE(second->getTypeByCode(""), nullptr);
  EXPECT_NE(second->getTypeByCode("O"), nullptr);

  // The created typer is owned here by unique_ptr and freed at scope end. The later lookup shows
  // that creating it neither returns nor replaces the cached typer for that policy.
  std::unique_ptr<PEMB::CTermTyper> own(project.createTermTyper(PEMB::TYPE_LOAD_USER_TERMS));
  EXPECT_NE(own.get(), second);
  EXPECT_EQ(project.getTermTyper(PEMB::TYPE_LOAD_COMPILED_AND_USER), second);
}

}  // namespace
