package pemb.feedreader;

/**
 * Makes feed text safe for the output stream. The reader of that stream acts on six marker words
 * wherever they stand, even inside a line, so no text may carry one intact; and what lands in the
 * result must stay one well-formed element.
 */
final class Text {
  private Text() {}

  static final String[] MARKERS = {
    "BeginStatusMessage", "EndStatusMessage",
    "BeginErrorMessage", "EndErrorMessage",
    "BeginResultMessage", "EndResultMessage"
  };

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
   * Character data for an element of the result: markup characters escaped, and the first letter
   * of every marker word written as a character reference, so the word never stands in the bytes.
   */
  static String xml(String raw) {
    String s = xmlChars(raw);
    StringBuilder out = new StringBuilder(s.length() + 16);
    for (int i = 0; i < s.length(); i++) {
      char c = s.charAt(i);
      if (markerAt(s, i)) {
        out.append("&#").append((int) c).append(';');
        continue;
      }
      switch (c) {
        case '<':
          out.append("&lt;");
          break;
        case '>':
          out.append("&gt;");
          break;
        case '&':
          out.append("&amp;");
          break;
        case '\r':
          out.append("&#13;");
          break;
        default:
          out.append(c);
      }
    }
    return out.toString();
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
