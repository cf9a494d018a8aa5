// The document processor with the real Java converter: HTML and office files
// are converted in the first pass (so the chunker cuts the converted text)
// and again, once per file, in the cleaning pass.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include "Extractor/src/dvmDocumentProcessor/documentProcessorImp.h"
#include "testsupport/FakeResource.h"
#include "testsupport/RecordingCallback.h"
#include "testsupport/TempDir.h"

namespace {

// The paths of the JVM library, the converter and the fixtures come from macros set at build time.
const char kJvmLibrary[] = PEMB_TEST_JVM_LIBRARY;
const std::string kConverterDir = PEMB_TEST_CONVERTER_DIR;
const std::string kFixtureDir = PEMB_TEST_FIXTURE_DIR;

// Java work runs on a thread of its own, set up as the converter asks.
void OnConverterThread(PEMB::DocumentProcessorImp& processor, const std::function<void()>& work) {
  // Initialization, the work and uninitialization all run on the one new thread, in that order.
  std::packaged_task<void()> task([&] {
    processor.getConverter().filterFileInitialize();
    work();
    processor.getConverter().filterFileUninitialize(0);
  });
  std::future<void> done = task.get_future();
  std::thread thread(std::move(task));
  // The wait gives up after 240 seconds. The thread is then detached, so the test can fail without
  // join blocking forever. FAIL returns from this function.
  if (done.wait_for(std::chrono::seconds(240)) != std::future_status::ready) {
    thread.detach();
    FAIL() << "the conversion thread did not finish";
  }
  thread.join();
  // get rethrows any exception thrown by the work, so the test fails on it.
  done.get();
}

TEST(DocumentProcessorJniTest, ConvertsHtmlAndOfficeFilesInBothPasses) {
  pemb_test::TempDir dir;
  dir.writeFile("page.html",
                "<html><head><title>T</title></head><body><h1>Caf&eacute;</h1>"
                "<p>A converted web page.</p></body></html>");
  dir.writeFile("sample.docx", pemb_test::ReadWholeFile(kFixtureDir + "/sample.docx"));
  // The file starts with a zip signature but is cut short, so its conversion fails.
  dir.writeFile("broken.docx", "PK\x03\x04 a zip cut short");
  pemb_test::RecordingCallback callback;
  // With details on, the failed conversion also raises message 1192.
  callback.sendDetails = true;
  pemb_test::FakeResource resource;
  resource.textEncoding = PEMB::ENCODING_AUTO;
  resource.textualUnity = PEMB::DVM_TEXTUAL_UNITY_DOCUMENT;
  PEMB::DocumentProcessorImp processor;
  processor.init(&callback, false);
  // The converter must know the JVM before the passes run, because the first pass already
  // converts.
  processor.getConverter().setJVMPath(kJvmLibrary, kConverterDir.c_str(), nullptr);
  ASSERT_EQ(0, processor.addCorpusPath(dir.path().c_str(), PEMB::CORPUS_TYPE_DIRECTORY_OR_FILE,
                                       false, 0));

  std::map<std::string, int> firstSkips;
  std::map<std::string, std::string> texts;
  std::map<std::string, int> secondSkips;
  OnConverterThread(processor, [&] {
    // Pass 0 screens and cuts without cleaning; pass 1 cleans.
    for (int pass = 0; pass < 2; ++pass) {
      std::unique_ptr<PEMB::IDocumentProcessorItemIterator> it(
          processor.getDocuments(&resource, pass, pass == 1, PEMB::LANG_ALL));
      while (it->hasMore()) {
        PEMB::DocumentProcessorItemUser item;
        it->next(item);
        // Skips past the directory and its separator to leave the bare file name.
        const std::string name = item.getPath() + dir.path().size() + 1;
        if (pass == 0) {
          firstSkips[name] = item.getSkippedErrorCode();
        } else {
          secondSkips[name] = item.getSkippedErrorCode();
          texts[name] = item.getText() != nullptr ? item.getText() : "<none>";
        }
      }
    }
  });
  const std::map<std::string, int> expectedSkips = {
      {"broken.docx", 1200}, {"page.html", 0}, {"sample.docx", 0}};
  EXPECT_EQ(expectedSkips, firstSkips);
  EXPECT_EQ(expectedSkips, secondSkips);
  EXPECT_TRUE(callback.hasMessageId(1192)) << "the failed conversion, with details on";
  // The HTML entity comes out as the single byte 0xE9, not as UTF-8.
  EXPECT_NE(std::string::npos, texts["page.html"].find("Caf\xE9")) << texts["page.html"];
  EXPECT_NE(std::string::npos, texts["page.html"].find("A converted web page."))
      << texts["page.html"];
  // Markup is stripped from the converted text.
  EXPECT_EQ(std::string::npos, texts["page.html"].find("<h1>"));
  EXPECT_NE(std::string::npos, texts["sample.docx"].find("Distilled from a Word document"))
      << texts["sample.docx"];
  // The broken file keeps its skip code from pass 0 and is handed out without text.
  EXPECT_EQ("<none>", texts["broken.docx"]);
}

}  // namespace
