// Where the Java VM library of the JDK in use lies, and the option every VM
// started in-process takes, for code that loads the VM itself (the document
// converter's bridge, the stand-in node host).
//
// The JDK is the one JAVA_HOME names, else the one whose "java" launcher is
// first on PATH (followed through its links, as the alternatives system sets
// them up). Only locations are read: nothing is run or loaded.
//
// Thread-safety: reads the environment and the file system only; safe to call
// on any thread while no one changes the environment. Nothing throws except
// std::bad_alloc.
#ifndef PEMB_COMMON_JAVAVMLIBRARY_H_
#define PEMB_COMMON_JAVAVMLIBRARY_H_

#include <string>

namespace PEMB {

// On macOS "libjli.dylib"; elsewhere <JAVA_HOME>/lib/server/libjvm.so when
// it exists, else <home>/lib/server/libjvm.so of the first "java" on PATH
// whose home holds one (relative PATH entries are skipped), else "libjvm.so"
// for the dynamic loader to find.
std::string JavaVmLibraryPath();

// Empty when JAVA_HOME is unset, empty or names a JDK (one that holds
// lib/server/libjvm.so); otherwise the line that says which JAVA_HOME names
// none, for a caller that must not quietly take another JDK instead.
std::string JavaHomeProblem();

// Keeps a VM started inside a program off SIGINT, SIGTERM, SIGHUP and
// SIGQUIT. Without it the VM puts its own handlers over the program's, and a
// request to stop ends the process from Java without the program's clean-up.
inline constexpr char kJavaVmKeepsOffStopSignals[] = "-Xrs";

}  // namespace PEMB

#endif  // PEMB_COMMON_JAVAVMLIBRARY_H_
