package orrin.example;

import java.io.FileDescriptor;
import java.io.FileOutputStream;
import java.io.PrintStream;
import java.nio.charset.StandardCharsets;

/**
 * A stand-in for the host application: reports what the launcher started it with (its arguments,
 * class path, library path, the launcher's environment variables and its working directory) on
 * standard output in UTF-8, then exits with the status that an argument "--exit-status=N" asks
 * for. "--print-start-time" adds the time main was entered (milliseconds since the epoch) on
 * standard error.
 */
public final class ReportHost {
  private static final String[] VARIABLES = {
    "VORN_HOME", "TERM", "PATH", "DYLD_LIBRARY_PATH", "VORNTMPDIR",
    "ZEFO_DEMOS", "ORRINSERVER", "ALLUSERSPROFILE", "APPDATA", "LANG"
  };

  private ReportHost() {}

  public static void main(String[] args) {
    long entered = System.currentTimeMillis();
    PrintStream out =
        new PrintStream(new FileOutputStream(FileDescriptor.out), true, StandardCharsets.UTF_8);
    int status = 0;
    for (String argument : args) {
      out.println("argument: " + argument + codePoints(argument));
      if (argument.startsWith("--exit-status=")) {
        status = Integer.parseInt(argument.substring("--exit-status=".length()));
      } else if (argument.equals("--print-start-time")) {
        System.err.println("main entered at " + entered);
      }
    }
    out.println("java.class.path: " + System.getProperty("java.class.path"));
    out.println("java.library.path: " + System.getProperty("java.library.path"));
    out.println("java.awt.headless: " + System.getProperty("java.awt.headless"));
    out.println("orrin.bundle: " + System.getProperty("orrin.bundle"));
    for (String name : VARIABLES) {
      String value = System.getenv(name);
      out.println(name + ": " + (value == null ? "(unset)" : value));
    }
    out.println("working directory: " + System.getProperty("user.dir"));
    out.flush();
    System.exit(status);
  }

  // " (U+0063 U+00E9)" for a text with characters beyond ASCII, so that a
  // wrong decoding shows; "" otherwise.
  private static String codePoints(String text) {
    if (text.chars().allMatch(c -> c < 0x80)) {
      return "";
    }
    StringBuilder points = new StringBuilder(" (");
    text.codePoints().forEach(c -> points.append(String.format("U+%04X ", c)));
    points.setLength(points.length() - 1);
    return points.append(')').toString();
  }
}
