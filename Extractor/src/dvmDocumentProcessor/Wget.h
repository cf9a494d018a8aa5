// PEMB::wget: fetches a web address of the corpus with the outside program
// "wget" into the "crawl" directory below the run's root directory.
//
// The program run is exactly the file "wget" of the root directory (by its
// absolute path, no search path, no command interpreter), with the address
// as its one argument, the root directory as its working directory and the
// process environment, so that it reads the configuration "WGETRC" names
// (which should store what it fetches below "crawl"). The calling process's
// working directory is never changed.
//
// Refused before anything runs: a missing "wget" (1288), an unset WGETRC
// (1287), a WGETRC naming no file (1288), and an address whose part after
// "http://" holds a ".." segment (also percent-encoded), a backslash or a
// control byte (1291). A run that fails, or outlasts `timeLimitSeconds` (it is
// then killed and reaped), gives 1291, as does a fetched directory that would
// not lie below "crawl". Each refusal is reported to the callback (level 3,
// "windows-1252") and answers -1; success answers 0 with `fetchedDirectory`
// set to root/crawl/<address without "http://", cut before its last '/'>.
//
// Blocks the calling thread for the run. Nothing throws but std::bad_alloc.
#ifndef PEMB_EXTRACTOR_WGET_H_
#define PEMB_EXTRACTOR_WGET_H_

#include <string>

namespace PEMB {

class ICallback;

enum { WGET_DEFAULT_TIME_LIMIT_SECONDS = 30 * 60 };

int wget(const std::string& address, const std::string& rootDirectory,
         std::string& fetchedDirectory, ICallback* callback,
         int timeLimitSeconds = WGET_DEFAULT_TIME_LIMIT_SECONDS);

}  // namespace PEMB

#endif  // PEMB_EXTRACTOR_WGET_H_
