/*
 * Runs a Java feed reader as a child process for each fetch, feeding it the request and collecting
 * its final output as the result. getBlogData builds the argument vector and creates a
 * CShellChildProcess. It publishes that process under mutex_ so that cancelReadingBlog, called
 * from another thread, can stop it. It then turns the process's ending and the callback's kept
 * result into the string it returns.
 */
#include "src/NewsPullNode/NPServiceAPIJar.h"

#include <memory>

#include "common/CMessage.h"
#include "src/NewsPullNode/ShellChildProcess.h"

namespace PEMB {

NPServiceAPIJar::~NPServiceAPIJar() = default;

std::vector<std::string> NPServiceAPIJar::ReaderArguments(const std::string& moduleDir) {
  // Each entry becomes one argument exactly as written. The program path climbs three directories
  // above moduleDir, and moduleDir is joined in without any normalising.
  return {moduleDir + "/../../../jre/bin/java",
          "-Xms512m",
          "-Xmx512m",
          "-Dlog4j.configuration=file:" + moduleDir + "/lib/log4j.properties",
          "-jar",
          moduleDir + "/lib/ardel-vorn-ry-newspull-2.4.0.jar",
          "-rootDir",
          moduleDir};
}

std::string NPServiceAPIJar::JoinCommandLine(const std::vector<std::string>& arguments) {
  std::string line;
  for (size_t i = 0; i < arguments.size(); ++i) {
    // Example: {"a", "b c"} joins to "a\tb c". The tab keeps arguments that contain spaces apart
    // in the warning text.
    if (i > 0) line += '\t';
    line += arguments[i];
  }
  return line;
}

void NPServiceAPIJar::getBlogData(const std::string&, const std::string& request,
                                  const std::string& moduleDir, std::string& result) {
  result.clear();
  if (callback_ == nullptr) return;
  ProcessCallback& callback = *callback_;
  // Without this, a result kept from an earlier fetch could be returned by a fetch whose reader
  // printed nothing.
  callback.clearKeptResult();
  const std::vector<std::string> arguments = ReaderArguments(moduleDir);
  CShellChildProcess::Ending ending = CShellChildProcess::Ending::kReaderEnded;
  {
    // The inner scope destroys the process object before the kept result is taken and the ending
    // is examined.
    auto process = std::make_unique<CShellChildProcess>(callback, blockLimit_);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // Published under the lock so that cancelReadingBlog sees either this process or nullptr,
      // never a half-set pointer.
      process_ = process.get();
    }
    // Declared after `process`, so it is destroyed first, on a normal exit or an exception alike.
    // process_ is therefore cleared under the lock before the process object is deleted.
    struct Forget {
      NPServiceAPIJar* service;
      ~Forget() {
        std::lock_guard<std::mutex> lock(service->mutex_);
        service->process_ = nullptr;
      }
    } forget{this};
    // If Init or CreateChildProcess fails, `ending` stays kReaderEnded. The empty result then
    // takes the warning path below.
    if (process->Init() && process->CreateChildProcess(arguments)) {
      process->WriteToPipe(request);
      process->ReadFromPipe();
      ending = process->ending();
    }
  }
  result = callback.takeKeptResult();
  if (ending == CShellChildProcess::Ending::kCancelled) {
    result = "canceled";
    return;
  }
  // The process has named the limit.
  if (ending == CShellChildProcess::Ending::kBlockTooLarge) return;
  // Only a warning; the fetch still returns the empty string.
  if (result.empty()) {
    callback.reportMessage(
        CMessage(0, CMessage::MSG_WARNING,
                 "getBlogData: No Result - Check command line:  " + JoinCommandLine(arguments),
                 "windows-1252"));
  }
  // Cut to the markup: the reader may write around it.
  const size_t first = result.find('<');
  const size_t last = result.rfind('>');
  // Example: "log\n<a>x</a>\nbye" becomes "<a>x</a>". A text with no '<', no '>', or its last '>'
  // before its first '<' is left whole.
  if (first != std::string::npos && last != std::string::npos && last > first) {
    result.erase(last + 1);
    result.erase(0, first);
  }
}

void NPServiceAPIJar::cancelReadingBlog(const std::string&) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Outside a fetch process_ is nullptr, so nothing happens.
  if (process_ != nullptr) process_->StopChildProcess();
}

}  // namespace PEMB
