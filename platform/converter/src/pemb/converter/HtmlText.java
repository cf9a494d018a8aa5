package pemb.converter;

import java.nio.charset.Charset;
import java.nio.charset.StandardCharsets;
import java.util.Arrays;
import java.util.HashSet;
import java.util.Locale;
import java.util.Set;
import java.util.regex.Matcher;
import java.util.regex.Pattern;

/**
 * The readable text of an HTML page: markup, comments, scripts and styles
 * dropped, character references resolved, blocks on lines of their own and
 * table cells separated by tabs. Lenient: any input gives some text.
 */
final class HtmlText {
  private HtmlText() {}

  // How far into the bytes a declared character set is looked for.
  private static final int DECLARATION_WINDOW = 8192;

  private static final Pattern XML_ENCODING =
      Pattern.compile("<\\?xml[^>]*encoding\\s*=\\s*[\"']?([a-z0-9._:-]+)");
  private static final Pattern META_TAG = Pattern.compile("<meta\\b[^>]*>");
  private static final Pattern META_CHARSET =
      Pattern.compile("charset\\s*=\\s*[\"']?\\s*([a-z0-9._:-]+)");

  // Elements whose content is never text.
  private static final Set<String> SKIPPED = new HashSet<>(Arrays.asList(
      "script", "style", "template", "object", "svg", "math"));

  private static final Set<String> BLOCKS = new HashSet<>(Arrays.asList(
      "address", "article", "aside", "blockquote", "body", "caption", "center", "dd", "details",
      "dialog", "dir", "div", "dl", "dt", "fieldset", "figcaption", "figure", "footer", "form",
      "frame", "frameset", "head", "header", "hr", "html", "iframe", "legend", "li", "main",
      "menu", "nav", "noframes", "noscript", "ol", "option", "section", "select", "summary",
      "table", "tbody", "textarea", "tfoot", "thead", "title", "tr", "ul",
      "p", "h1", "h2", "h3", "h4", "h5", "h6"));

  // Elements whose white space is kept as written.
  private static final Set<String> PREFORMATTED = new HashSet<>(Arrays.asList(
      "pre", "listing", "xmp", "plaintext"));

  /** The text of an HTML file's bytes, in the character set they declare or show. */
  static String fromBytes(byte[] data) {
    return fromString(FileBytes.decode(data, 0, data.length, declaredCharset(data)));
  }

  /**
   * The character set named by the XML declaration or a meta tag near the
   * start of the bytes, or null. A byte-order mark wins over a declaration.
   */
  static Charset declaredCharset(byte[] data) {
    if (FileBytes.charsetOfBom(data, 0, data.length) != null) {
      return null;
    }
    String head = FileBytes.lowerCaseHead(data, DECLARATION_WINDOW);
    Matcher xml = XML_ENCODING.matcher(head);
    if (xml.find()) {
      Charset charset = FileBytes.charsetNamed(xml.group(1));
      if (charset != null) {
        return charset;
      }
    }
    Matcher meta = META_TAG.matcher(head);
    while (meta.find()) {
      Matcher charset = META_CHARSET.matcher(meta.group());
      if (charset.find()) {
        Charset found = FileBytes.charsetNamed(charset.group(1));
        if (found != null) {
          // A page saved as UTF-16 cannot be read by a declaration in ASCII.
          return found.name().startsWith("UTF-16") ? StandardCharsets.UTF_8 : found;
        }
      }
    }
    return null;
  }

  static String fromString(String html) {
    TextBuilder out = new TextBuilder();
    // Once per page: end tags of skipped elements are searched in it.
    String lower = html.toLowerCase(Locale.ROOT);
    int length = html.length();
    int i = 0;
    while (i < length) {
      char c = html.charAt(i);
      if (c == '<') {
        i = markup(html, lower, i, out);
      } else if (c == '&') {
        i = reference(html, i, out);
      } else {
        out.character(c);
        i++;
      }
    }
    return out.finish();
  }

  // Handles the markup that starts at `start` ("<") and returns where text goes on.
  private static int markup(String html, String lower, int start, TextBuilder out) {
    if (html.startsWith("<!--", start)) {
      return skipPast(html, start + 4, "-->");
    }
    if (html.startsWith("<![CDATA[", start)) {
      int end = html.indexOf("]]>", start + 9);
      int stop = end < 0 ? html.length() : end;
      for (int i = start + 9; i < stop; i++) {
        out.character(html.charAt(i));
      }
      return end < 0 ? html.length() : end + 3;
    }
    int next = start + 1;
    if (next >= html.length()) {
      out.character('<');
      return next;
    }
    char first = html.charAt(next);
    if (first == '!' || first == '?') {
      return skipPast(html, next, ">");
    }
    boolean closing = first == '/';
    int nameStart = closing ? next + 1 : next;
    int nameEnd = nameStart;
    while (nameEnd < html.length() && isNameChar(html.charAt(nameEnd))) {
      nameEnd++;
    }
    if (nameEnd == nameStart || !Character.isLetter(html.charAt(nameStart))) {
      // A lone "<" in text, as browsers read it.
      out.character('<');
      return next;
    }
    String name = html.substring(nameStart, nameEnd).toLowerCase(Locale.ROOT);
    int end = tagEnd(html, nameEnd);
    if (!closing && SKIPPED.contains(name) && !selfClosed(html, end)) {
      return skipElement(html, lower, end, name);
    }
    element(name, closing, out);
    return end;
  }

  private static void element(String name, boolean closing, TextBuilder out) {
    switch (name) {
      case "br":
        out.lineBreak();
        return;
      case "td":
      case "th":
        if (!closing) {
          out.cell();
        }
        return;
      case "img":
      case "input":
      case "wbr":
        out.space();
        return;
      default:
        break;
    }
    if (PREFORMATTED.contains(name)) {
      out.blockBreak();
      out.preformatted(!closing);
    } else if (BLOCKS.contains(name)) {
      out.blockBreak();
    }
  }

  private static boolean isNameChar(char c) {
    return Character.isLetterOrDigit(c) || c == '-' || c == ':' || c == '_';
  }

  // Index just after the ">" that closes the tag, quotes respected.
  private static int tagEnd(String html, int from) {
    char quote = 0;
    for (int i = from; i < html.length(); i++) {
      char c = html.charAt(i);
      if (quote != 0) {
        if (c == quote) {
          quote = 0;
        }
      } else if (c == '"' || c == '\'') {
        quote = c;
      } else if (c == '>') {
        return i + 1;
      }
    }
    return html.length();
  }

  private static boolean selfClosed(String html, int end) {
    return end >= 2 && html.charAt(end - 1) == '>' && html.charAt(end - 2) == '/';
  }

  private static int skipPast(String html, int from, String marker) {
    int end = html.indexOf(marker, from);
    return end < 0 ? html.length() : end + marker.length();
  }

  // Skips the content of an element up to and including its end tag.
  private static int skipElement(String html, String lower, int from, String name) {
    String endTag = "</" + name;
    int at = from;
    while (true) {
      int end = lower.indexOf(endTag, at);
      if (end < 0) {
        return html.length();
      }
      int after = end + endTag.length();
      if (after >= html.length() || !isNameChar(html.charAt(after))) {
        return tagEnd(html, after);
      }
      at = after;
    }
  }

  // Resolves the character reference at `start` ("&") and returns where text goes on.
  private static int reference(String html, int start, TextBuilder out) {
    int i = start + 1;
    int length = html.length();
    if (i < length && html.charAt(i) == '#') {
      int digitsStart = i + 1;
      boolean hex = digitsStart < length
          && (html.charAt(digitsStart) == 'x' || html.charAt(digitsStart) == 'X');
      if (hex) {
        digitsStart++;
      }
      int end = digitsStart;
      while (end < length && Character.digit(html.charAt(end), hex ? 16 : 10) >= 0
          && end - digitsStart < 8) {
        end++;
      }
      if (end == digitsStart) {
        out.character('&');
        return start + 1;
      }
      int value = Integer.parseInt(html.substring(digitsStart, end), hex ? 16 : 10);
      out.codePoint(validCodePoint(value));
      return end < length && html.charAt(end) == ';' ? end + 1 : end;
    }
    int end = i;
    while (end < length && end - i < 32 && Character.isLetterOrDigit(html.charAt(end))) {
      end++;
    }
    if (end > i) {
      String name = html.substring(i, end);
      int value = HtmlEntities.codePoint(name);
      if (value >= 0) {
        out.codePoint(value);
        return end < length && html.charAt(end) == ';' ? end + 1 : end;
      }
      // Browsers read the legacy names without their ";" even when letters
      // or digits follow ("&copy2020"), taking the longest that fits.
      for (int cut = name.length() - 1; cut > 0; cut--) {
        value = HtmlEntities.legacyCodePoint(name.substring(0, cut));
        if (value >= 0) {
          out.codePoint(value);
          return i + cut;
        }
      }
    }
    out.character('&');
    return start + 1;
  }

  // The code point a numeric reference stands for, as browsers read it.
  private static int validCodePoint(int value) {
    if (value == 0 || value > Character.MAX_CODE_POINT
        || (value >= Character.MIN_SURROGATE && value <= Character.MAX_SURROGATE)) {
      return 0xFFFD;
    }
    if (value >= 0x80 && value <= 0x9F) {
      // Pages written on Windows name these by their windows-1252 bytes.
      String mapped = new String(new byte[] {(byte) value}, FileBytes.WINDOWS_1252);
      return mapped.codePointAt(0);
    }
    return value;
  }

  /** Collects text with HTML's white-space rules. */
  static final class TextBuilder {
    private final StringBuilder text = new StringBuilder();
    private boolean pendingSpace;
    private int preformatted;

    void preformatted(boolean on) {
      preformatted = Math.max(0, preformatted + (on ? 1 : -1));
    }

    void character(char c) {
      if (preformatted > 0) {
        if (c == '\r') {
          return;
        }
        text.append(c);
        return;
      }
      if (Character.isWhitespace(c)) {
        pendingSpace = true;
        return;
      }
      flushSpace();
      text.append(c);
    }

    void codePoint(int value) {
      if (value == 0xA0) {
        // A no-break space is a blank for the reader of plain text.
        flushSpace();
        text.append(' ');
        return;
      }
      if (Character.isBmpCodePoint(value)) {
        character((char) value);
      } else {
        flushSpace();
        text.appendCodePoint(value);
      }
    }

    void space() {
      pendingSpace = true;
    }

    /** A forced line break, as of "br". */
    void lineBreak() {
      trimTrailingBlanks();
      pendingSpace = false;
      text.append('\n');
    }

    /** Starts a new line unless one has just begun. */
    void blockBreak() {
      trimTrailingBlanks();
      pendingSpace = false;
      if (text.length() > 0 && text.charAt(text.length() - 1) != '\n') {
        text.append('\n');
      }
    }

    // Empty cells add no separator of their own: the caller turns each tab
    // into a full stop, and a row of them says nothing.
    void cell() {
      trimTrailingBlanks();
      pendingSpace = false;
      if (text.length() > 0) {
        char last = text.charAt(text.length() - 1);
        if (last != '\n' && last != '\t') {
          text.append('\t');
        }
      }
    }

    private void flushSpace() {
      if (pendingSpace && text.length() > 0) {
        char last = text.charAt(text.length() - 1);
        if (last != '\n' && last != '\t' && last != ' ') {
          text.append(' ');
        }
      }
      pendingSpace = false;
    }

    private void trimTrailingBlanks() {
      int end = text.length();
      while (end > 0 && text.charAt(end - 1) == ' ') {
        end--;
      }
      text.setLength(end);
    }

    // Lines trimmed, no more than one empty line in a row, none at either end.
    String finish() {
      String[] lines = text.toString().split("\n", -1);
      StringBuilder result = new StringBuilder(text.length());
      int empty = 0;
      for (String line : lines) {
        String trimmed = strip(line);
        if (trimmed.isEmpty()) {
          empty++;
          continue;
        }
        if (result.length() > 0) {
          result.append(empty > 0 ? "\n\n" : "\n");
        }
        empty = 0;
        result.append(trimmed);
      }
      return result.toString();
    }

    private static String strip(String line) {
      int start = 0;
      int end = line.length();
      while (start < end && (line.charAt(start) == ' ' || line.charAt(start) == '\t')) {
        start++;
      }
      while (end > start && (line.charAt(end - 1) == ' ' || line.charAt(end - 1) == '\t')) {
        end--;
      }
      return line.substring(start, end);
    }
  }
}
