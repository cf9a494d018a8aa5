package pemb.converter;

import java.io.File;
import java.io.IOException;
import java.io.InputStream;
import java.util.Locale;
import java.util.Properties;

/**
 * Turns office, PDF, mail and HTML files into plain text for the native
 * document-to-text library, which calls the three static methods over JNI.
 *
 * <p>Contract: {@link #init} once per calling thread with the converter
 * directory; {@link #convertMultiFormatFile} returns the text of a file, at
 * most {@code maxLength} UTF-16 units long, or null when the file cannot be
 * converted; {@link #getLastError} then tells why. Errors are kept per
 * thread, so any number of threads may convert at once. No method throws.
 */
public final class MultiFormatFileConverter {
  private static final ThreadLocal<String> LAST_ERROR = ThreadLocal.withInitial(() -> "");
  // The readers' logging set-up, shipped in this class's jar.
  private static final String LOGGING_SETTINGS = "/commons-logging.properties";

  private MultiFormatFileConverter() {}

  /**
   * Prepares the converter. The directory, whose jar files make up this
   * class path, needs no further use: every reader comes with that path.
   */
  public static void init(String directory) {
    applyLoggingSettings();
    // The readers use the desktop module's fonts and geometry; they must never look for a display.
    if (System.getProperty("java.awt.headless") == null) {
      System.setProperty("java.awt.headless", "true");
    }
  }

  /**
   * The logging set-up as system properties (a value the VM was started with
   * stays): this class's loader may be the only one that sees the jar.
   */
  private static void applyLoggingSettings() {
    Properties settings = new Properties();
    try (InputStream in = MultiFormatFileConverter.class.getResourceAsStream(LOGGING_SETTINGS)) {
      if (in != null) {
        settings.load(in);
      }
    } catch (IOException e) {
      // Without them the readers log as their libraries choose.
    }
    for (String key : settings.stringPropertyNames()) {
      if (System.getProperty(key) == null) {
        System.setProperty(key, settings.getProperty(key));
      }
    }
  }

  /** The text of the file, or null with the reason left for {@link #getLastError}. */
  public static String convertMultiFormatFile(String path, int maxLength) {
    LAST_ERROR.set("");
    try {
      String text = convert(path);
      text = cut(text, maxLength);
      if (text.trim().isEmpty()) {
        throw new ConversionException("No text found in " + path);
      }
      return text;
    } catch (ConversionException e) {
      LAST_ERROR.set(e.getMessage());
    } catch (Throwable t) {
      // Third-party readers fail in many ways (runtime exceptions, linkage
      // errors, memory); each must reach the caller as text.
      LAST_ERROR.set("Can't convert " + path + ": " + describe(t));
    }
    return null;
  }

  /** Why the last conversion on this thread failed; empty after a success. */
  public static String getLastError() {
    return LAST_ERROR.get();
  }

  static String describe(Throwable t) {
    String message = t.getMessage();
    return message == null || message.isEmpty()
        ? t.getClass().getName()
        : t.getClass().getName() + ": " + message;
  }

  private static String convert(String path) throws Exception {
    if (path == null || path.isEmpty()) {
      throw new ConversionException("No file name given");
    }
    File file = new File(path);
    if (!file.isFile() || !file.canRead()) {
      throw new ConversionException("Can't open file " + path);
    }
    String extension = extensionOf(file.getName());
    switch (extension) {
      case "htm":
      case "html":
        return HtmlText.fromBytes(FileBytes.read(file));
      case "eml":
        return MailText.fromBytes(FileBytes.read(file));
      case "pdf":
        return PdfText.fromFile(file);
      case "rtf":
      case "doc":
      case "docm":
      case "docx":
      case "ppt":
      case "pptm":
      case "pptx":
      case "xls":
      case "xlsm":
      case "xlsx":
        return OfficeText.fromFile(file);
      default:
        throw new ConversionException("Unsupported file format: "
            + (extension.isEmpty() ? "no extension" : extension) + " (" + path + ")");
    }
  }

  static String extensionOf(String name) {
    int dot = name.lastIndexOf('.');
    return dot < 0 || dot + 1 == name.length()
        ? ""
        : name.substring(dot + 1).toLowerCase(Locale.ROOT);
  }

  // Never splits a surrogate pair, so the caller always gets well-formed text.
  static String cut(String text, int maxLength) {
    if (text == null) {
      return "";
    }
    if (maxLength < 0) {
      maxLength = 0;
    }
    if (text.length() <= maxLength) {
      return text;
    }
    int end = maxLength;
    if (end > 0 && Character.isHighSurrogate(text.charAt(end - 1))) {
      end--;
    }
    return text.substring(0, end);
  }
}
