package pemb.feedreader;

import java.io.IOException;

/**
 * Makes feed text safe for the output stream. The reader of that stream acts on six marker words
 * wherever they stand, even inside a line, so no text may carry one intact; what lands in the
 * result must stay one well-formed element; and what a message quotes must stay short.
 */
final class Text {
  private Text() {}

  /** The most characters of an outside text that a message quotes. */
  static final int QUOTED_CHARS = 1000;

  static final String[] MARKERS = {
    "BeginStatusMessage", "EndStatusMessage",
    "BeginErrorMessage", "EndErrorMessage",
    "BeginResultMessage", "EndResultMessage"
  };

  /**
   * An outside text (a parser's, a server's or an exception's message, an address) as a message
   * quotes it: whole up to QUOTED_CHARS characters, else its first QUOTED_CHARS - 1 and an
   * ellipsis, never parting a surrogate pair. Such a text may hold a whole feed, and every
   * message goes into the result, whose room is the entries'.
   */
  static String cut(String text) {
    String s = String.valueOf(text);
    if (s.length() <= QUOTED_CHARS) {
      return s;
    }
    int end = QUOTED_CHARS - 1;
    if (Character.isHighSurrogate(s.charAt(end - 1))) {
      end--;
    }
    return s.substring(0, end) + "\u2026";
  }

  /**
   * The text without what XML cannot carry or a reader should not see: C0 and C1 controls but
   * TAB, LF and CR, DEL, U+FFFE, U+FFFF and lone surrogates. Pairs stay as they are.
   */
  static String xmlChars(String s) {
    StringBuilder out = null;
    int n = s.length();
    for (int i = 0; i < n; i++) {
      char c = s.charAt(i);
      boolean keep;
      int width = 1;
      if (Character.isHighSurrogate(c)) {
        keep = i + 1 < n && Character.isLowSurrogate(s.charAt(i + 1));
        width = keep ? 2 : 1;
      } else if (Character.isLowSurrogate(c)) {
        keep = false;
      } else {
        keep = allowed(c);
      }
      if (keep && out == null) {
        i += width - 1;
        continue;
      }
      if (out == null) {
        out = new StringBuilder(n);
        out.append(s, 0, i);
      }
      if (keep) {
        out.append(s, i, i + width);
      }
      i += width - 1;
    }
    return out == null ? s : out.toString();
  }

  private static boolean allowed(char c) {
    if (c == '\t' || c == '\n' || c == '\r') {
      return true;
    }
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) {
      return false;
    }
    return c != '\uFFFE' && c != '\uFFFF';
  }

  /** Whether a marker word begins at `at`. */
  private static boolean markerAt(String s, int at) {
    for (String marker : MARKERS) {
      if (s.startsWith(marker, at)) {
        return true;
      }
    }
    return false;
  }

  /**
   * Appends character data for an element of the result: markup characters escaped, and the first
   * letter of every marker word written as a character reference, so the word never stands in the
   * bytes. The text is written as it is escaped, so `out` decides how much of it may be held.
   */
  static void xml(String raw, Appendable out) throws IOException {
    String s = xmlChars(raw);
    for (int i = 0; i < s.length(); i++) {
      char c = s.charAt(i);
      if (markerAt(s, i)) {
        out.append("&#").append(Integer.toString(c)).append(';');
        continue;
      }
      String reference = reference(c, false);
      if (reference != null) {
        out.append(reference);
      } else {
        out.append(c);
      }
    }
  }

  /**
   * What stands for `c` in XML character data, or in an attribute value when `attribute`; null
   * when the character stands for itself.
   */
  static String reference(char c, boolean attribute) {
    switch (c) {
      case '<':
        return "&lt;";
      case '>':
        return "&gt;";
      case '&':
        return "&amp;";
      case '\r':
        return "&#13;";
      case '"':
        return attribute ? "&quot;" : null;
      case '\n':
        return attribute ? "&#10;" : null;
      case '\t':
        return attribute ? "&#9;" : null;
      default:
        return null;
    }
  }

  /**
   * A status or error text: plain text, controls dropped but line ends, and the first letter of
   * every marker word lower-cased. Lowering can only take marker words away, never make one.
   */
  static String plain(String raw) {
    String s = xmlChars(raw);
    StringBuilder out = new StringBuilder(s);
    for (int i = 0; i < s.length(); i++) {
      if (markerAt(s, i)) {
        out.setCharAt(i, Character.toLowerCase(s.charAt(i)));
      }
    }
    return out.toString();
  }
}
