package pemb.converter;

import java.io.File;
import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Paths;

/**
 * A scripted stand-in for the converter, for the bridge tests: it answers by
 * the file's name (see below) and otherwise returns the file's UTF-8 text.
 */
public final class MultiFormatFileConverter {
  private static final ThreadLocal<String> LAST_ERROR = ThreadLocal.withInitial(() -> "");
  private static volatile String directory = "";

  private MultiFormatFileConverter() {}

  /** Refuses a directory that holds a file named "init.throws". */
  public static void init(String dir) {
    if (new File(dir, "init.throws").exists()) {
      throw new IllegalStateException("init refused " + dir);
    }
    directory = dir;
  }

  public static String convertMultiFormatFile(String path, int maxLength) throws IOException {
    String name = new File(path).getName();
    if (name.contains("throw")) {
      throw new IllegalArgumentException("stub refuses " + name);
    }
    if (name.contains("null")) {
      LAST_ERROR.set("stub has no text for " + name);
      return null;
    }
    if (name.contains("silent")) {
      LAST_ERROR.set("");
      return "";
    }
    if (name.contains("maxlength")) {
      return "maxLength=" + maxLength;
    }
    if (name.contains("initdir")) {
      return "directory=" + directory;
    }
    if (name.contains("lone")) {
      return "lone \uD800 surrogate and U+0000 \u0000 inside";
    }
    String text = new String(Files.readAllBytes(Paths.get(path)), StandardCharsets.UTF_8);
    return text.length() > maxLength ? text.substring(0, maxLength) : text;
  }

  public static String getLastError() {
    return LAST_ERROR.get();
  }
}
