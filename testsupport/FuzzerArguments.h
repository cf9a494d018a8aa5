// For libFuzzer targets: adds one argument to the command line libFuzzer
// parses, from LLVMFuzzerInitialize. Used to keep a library's own console
// lines out of the fuzzer's log ("-close_fd_mask=3").
//
// The argument list lives until the process ends; call once per process.
#ifndef PEMB_TESTSUPPORT_FUZZERARGUMENTS_H_
#define PEMB_TESTSUPPORT_FUZZERARGUMENTS_H_

#include <vector>

namespace pemb_test {

inline void AddFuzzerArgument(int* argc, char*** argv, char* argument) {
  static std::vector<char*> args;
  args.assign(*argv, *argv + *argc);
  args.push_back(argument);
  args.push_back(nullptr);
  *argc = static_cast<int>(args.size() - 1);
  *argv = args.data();
}

}  // namespace pemb_test

#endif  // PEMB_TESTSUPPORT_FUZZERARGUMENTS_H_
