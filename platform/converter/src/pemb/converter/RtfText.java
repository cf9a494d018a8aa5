package pemb.converter;

import java.nio.ByteBuffer;
import java.nio.CharBuffer;
import java.nio.charset.CharacterCodingException;
import java.nio.charset.Charset;
import java.nio.charset.CharsetDecoder;
import java.nio.charset.CodingErrorAction;
import java.nio.charset.IllegalCharsetNameException;
import java.nio.charset.StandardCharsets;
import java.util.ArrayDeque;
import java.util.Arrays;
import java.util.Deque;
import java.util.HashMap;
import java.util.Map;
import java.util.Set;

/**
 * The text of an RTF document. Groups and destinations are followed without
 * recursion, so nesting depth costs heap, never stack. Kept: body text,
 * field results, notes, shape text and list numbers. Skipped: destinations
 * marked optional, the font, colour and style tables, document information,
 * pictures, objects' data and field instructions; binary data by its length.
 * Bytes written as hex or as is are read in the code page of the current
 * font's character set, else of the document; Unicode characters replace
 * as many fallback characters as the document says.
 */
final class RtfText {
  private RtfText() {}

  private static final byte[] MAGIC = {'{', '\\', 'r', 't', 'f'};

  static boolean isRtf(byte[] data) {
    return FileBytes.startsWith(data, 0, data.length, MAGIC);
  }

  static String fromBytes(byte[] data) {
    return new RtfText.Reader(data).read();
  }

  // Destinations whose text is no document text.
  private static final Set<String> SKIPPED_DESTINATIONS = Set.of(
      "fonttbl", "colortbl", "stylesheet", "listtable", "listoverridetable", "revtbl", "rsidtbl",
      "info", "pict", "objdata", "objclass", "objname", "fldinst", "themedata",
      "colorschememapping", "datastore", "latentstyles", "xmlnstbl", "filetbl", "pgdsctbl",
      "generator", "ftnsep", "ftnsepc", "aftnsep", "aftnsepc", "pntxta", "pntxtb", "sp",
      "atnauthor", "atnid", "xe", "tc", "bkmkstart", "bkmkend", "userprops", "docvar",
      "shprslt", "shppict", "nonshppict");

  // Optional destinations read all the same: a shape's instructions hold the
  // text of a text box, which its result (skipped) repeats.
  private static final Set<String> READ_OPTIONAL_DESTINATIONS = Set.of("shpinst");

  // Control words that stand for one character.
  private static final Map<String, String> CHARACTER_WORDS = Map.ofEntries(
      Map.entry("par", "\n"), Map.entry("line", "\n"), Map.entry("sect", "\n"),
      Map.entry("page", "\n"), Map.entry("tab", "\t"), Map.entry("cell", "\t"),
      Map.entry("nestcell", "\t"), Map.entry("emdash", "\u2014"), Map.entry("endash", "\u2013"),
      Map.entry("emspace", "\u2003"), Map.entry("enspace", "\u2002"),
      Map.entry("qmspace", "\u2005"), Map.entry("bullet", "\u2022"),
      Map.entry("lquote", "\u2018"), Map.entry("rquote", "\u2019"),
      Map.entry("ldblquote", "\u201C"), Map.entry("rdblquote", "\u201D"),
      Map.entry("zwj", "\u200D"), Map.entry("zwnj", "\u200C"));

  /** Code page of a font character set (\fcharset); 0 for the document's. */
  static int codePageOfCharset(int charset) {
    switch (charset) {
      case 77: return 10000;
      case 128: return 932;
      case 129: return 949;
      case 130: return 1361;
      case 134: return 936;
      case 136: return 950;
      case 161: return 1253;
      case 162: return 1254;
      case 163: return 1258;
      case 177: return 1255;
      case 178: return 1256;
      case 186: return 1257;
      case 204: return 1251;
      case 222: return 874;
      case 238: return 1250;
      case 254: return 437;
      case 255: return 850;
      default: return 0;
    }
  }

  /** The character set of a Windows code page; windows-1252 when Java lacks it. */
  static Charset charsetOfCodePage(int codePage) {
    switch (codePage) {
      case 932: return charsetOr("windows-31j");
      case 936: return charsetOr("GBK");
      case 949: return charsetOr("x-windows-949");
      case 950: return charsetOr("x-windows-950");
      case 1361: return charsetOr("x-Johab");
      case 874: return charsetOr("x-windows-874");
      case 10000: return charsetOr("x-MacRoman");
      case 65001: return StandardCharsets.UTF_8;
      default:
        break;
    }
    if (codePage >= 1250 && codePage <= 1258) {
      return charsetOr("windows-" + codePage);
    }
    return codePage > 0 ? charsetOr("cp" + codePage) : FileBytes.WINDOWS_1252;
  }

  private static Charset charsetOr(String name) {
    try {
      return Charset.isSupported(name) ? Charset.forName(name) : FileBytes.WINDOWS_1252;
    } catch (IllegalCharsetNameException e) {
      return FileBytes.WINDOWS_1252;
    }
  }

  /** What a group changes; restored when it closes. */
  private static final class State {
    boolean skipped;
    boolean fontTable;
    int skipAfterUnicode = 1;
    int font = -1; // -1: the document's default font

    State copy() {
      State state = new State();
      state.skipped = skipped;
      state.fontTable = fontTable;
      state.skipAfterUnicode = skipAfterUnicode;
      state.font = font;
      return state;
    }
  }

  private static final class Reader {
    private final byte[] data;
    private int pos;
    private final StringBuilder text = new StringBuilder();
    private final Deque<State> groups = new ArrayDeque<>();
    private State state = new State();
    // Text bytes not yet decoded: a double-byte character may come as two \'hh.
    private byte[] pending = new byte[256];
    private int pendingLength;
    private int pendingFont = -1;
    private final Map<Integer, Integer> fontCodePages = new HashMap<>();
    private final Map<Charset, CharsetDecoder> decoders = new HashMap<>();
    private int documentCodePage = 1252;
    private int defaultFont = -1;
    private int fontBeingDefined = -1;
    // Fallback characters of the last Unicode control word still to be skipped.
    private int fallbackLeft;
    // The next group's first control word names its destination.
    private boolean optionalDestination;
    private boolean groupJustOpened;

    Reader(byte[] data) {
      this.data = data;
    }

    String read() {
      while (pos < data.length) {
        int b = data[pos++] & 0xFF;
        switch (b) {
          case '{':
            openGroup();
            break;
          case '}':
            closeGroup();
            if (groups.isEmpty() && state == null) {
              return finish();
            }
            break;
          case '\\':
            controlWord();
            break;
          case '\r':
          case '\n':
          case 0:
            break;
          default:
            textByte(b);
            break;
        }
      }
      return finish();
    }

    private String finish() {
      flush();
      return text.toString();
    }

    private void openGroup() {
      flush();
      fallbackLeft = 0;
      groups.push(state);
      state = state.copy();
      groupJustOpened = true;
      optionalDestination = false;
    }

    private void closeGroup() {
      flush();
      fallbackLeft = 0;
      groupJustOpened = false;
      if (groups.isEmpty()) {
        state = null;
        return;
      }
      if (state.fontTable && !groups.peek().fontTable) {
        fontBeingDefined = -1;
      }
      state = groups.pop();
      if (groups.isEmpty()) {
        // The document's own group has closed; what follows is no RTF.
        state = null;
      }
    }

    private void controlWord() {
      if (pos >= data.length) {
        return;
      }
      int first = data[pos] & 0xFF;
      if (!isLetter(first)) {
        pos++;
        groupJustOpened = false;
        controlSymbol(first);
        return;
      }
      int start = pos;
      while (pos < data.length && isLetter(data[pos] & 0xFF) && pos - start < 32) {
        pos++;
      }
      String word = new String(data, start, pos - start, StandardCharsets.US_ASCII);
      long parameter = 0;
      boolean negative = false;
      if (pos < data.length && data[pos] == '-') {
        negative = true;
        pos++;
      }
      int digits = 0;
      while (pos < data.length && data[pos] >= '0' && data[pos] <= '9') {
        if (digits < 10) {
          parameter = parameter * 10 + (data[pos] - '0');
        }
        digits++;
        pos++;
      }
      boolean hasParameter = digits > 0;
      if (negative) {
        parameter = -parameter;
      }
      if (pos < data.length && data[pos] == ' ') {
        pos++;
      }
      int value = (int) Math.max(Integer.MIN_VALUE, Math.min(Integer.MAX_VALUE, parameter));
      boolean destination = groupJustOpened;
      groupJustOpened = false;
      handleWord(word, hasParameter, value, destination);
    }

    private void controlSymbol(int symbol) {
      switch (symbol) {
        case '\'':
          int high = pos < data.length ? hexValue(data[pos] & 0xFF) : -1;
          int low = pos + 1 < data.length ? hexValue(data[pos + 1] & 0xFF) : -1;
          if (high < 0 || low < 0) {
            return;
          }
          pos += 2;
          textByte(high * 16 + low);
          break;
        case '*':
          optionalDestination = true;
          // The destination's name still follows.
          groupJustOpened = true;
          return;
        case '\\':
        case '{':
        case '}':
          textByte(symbol);
          break;
        case '~':
          character("\u00A0");
          break;
        case '_':
          character("\u2011");
          break;
        case '\r':
        case '\n':
          character("\n");
          break;
        default:
          // \- (optional hyphen), \: (index subentry), \| (formula) and others: nothing.
          countFallback();
          break;
      }
    }

    private void handleWord(String word, boolean hasParameter, int value, boolean destination) {
      if (word.equals("bin")) {
        flush();
        // The data follows at once; its bytes may be braces or backslashes.
        pos += (int) Math.min((long) Math.max(value, 0), (long) (data.length - pos));
        countFallback();
        return;
      }
      if (destination && optionalDestination && READ_OPTIONAL_DESTINATIONS.contains(word)) {
        optionalDestination = false;
      }
      if (destination && (optionalDestination || SKIPPED_DESTINATIONS.contains(word))) {
        flush();
        optionalDestination = false;
        state.skipped = true;
        if (word.equals("fonttbl")) {
          state.fontTable = true;
        }
        return;
      }
      optionalDestination = false;
      if (state.fontTable) {
        fontTableWord(word, hasParameter, value);
        return;
      }
      switch (word) {
        case "rtf":
          return;
        case "ansicpg":
          if (value > 0) {
            flush();
            documentCodePage = value;
          }
          return;
        case "ansi":
          setDocumentCodePage(1252);
          return;
        case "mac":
          setDocumentCodePage(10000);
          return;
        case "pc":
          setDocumentCodePage(437);
          return;
        case "pca":
          setDocumentCodePage(850);
          return;
        case "deff":
          defaultFont = value;
          return;
        case "f":
          flush();
          state.font = hasParameter ? value : -1;
          return;
        case "uc":
          state.skipAfterUnicode = Math.max(0, value);
          return;
        case "u":
          if (hasParameter) {
            unicode(value);
          }
          return;
        case "row":
        case "nestrow":
          endRow();
          return;
        default:
          break;
      }
      String character = CHARACTER_WORDS.get(word);
      if (character != null) {
        character(character);
      } else {
        countFallback();
      }
    }

    private void fontTableWord(String word, boolean hasParameter, int value) {
      if (word.equals("f") && hasParameter) {
        fontBeingDefined = value;
      } else if (fontBeingDefined >= 0 && word.equals("fcharset")) {
        int codePage = codePageOfCharset(value);
        if (codePage != 0 || !fontCodePages.containsKey(fontBeingDefined)) {
          fontCodePages.put(fontBeingDefined, codePage);
        }
      } else if (fontBeingDefined >= 0 && word.equals("cpg") && value > 0) {
        fontCodePages.put(fontBeingDefined, value);
      }
    }

    private void setDocumentCodePage(int codePage) {
      flush();
      documentCodePage = codePage;
    }

    private void unicode(int value) {
      flush();
      fallbackLeft = 0;
      // Written as a signed 16-bit number, or not; anything else is no character.
      if (!state.skipped && value >= Short.MIN_VALUE && value <= 0xFFFF) {
        text.append((char) (value & 0xFFFF));
      }
      fallbackLeft = state.skipAfterUnicode;
    }

    // A control word in the fallback of a Unicode character counts as one of its characters.
    private void countFallback() {
      if (fallbackLeft > 0) {
        fallbackLeft--;
      }
    }

    private void character(String character) {
      if (fallbackLeft > 0) {
        fallbackLeft--;
        return;
      }
      flush();
      if (!state.skipped) {
        text.append(character);
      }
    }

    private void textByte(int b) {
      if (fallbackLeft > 0) {
        fallbackLeft--;
        return;
      }
      if (state.skipped) {
        return;
      }
      if (pendingLength > 0 && pendingFont != state.font) {
        flush();
      }
      if (pendingLength == pending.length) {
        pending = Arrays.copyOf(pending, pending.length * 2);
      }
      pendingFont = state.font;
      pending[pendingLength++] = (byte) b;
    }

    // A row's cells share its line, without a separator after the last.
    private void endRow() {
      flush();
      if (fallbackLeft > 0) {
        fallbackLeft--;
        return;
      }
      if (state.skipped) {
        return;
      }
      int end = text.length();
      while (end > 0 && text.charAt(end - 1) == '\t') {
        end--;
      }
      text.setLength(end);
      text.append('\n');
    }

    private void flush() {
      if (pendingLength == 0) {
        return;
      }
      Charset charset = charsetOfCodePage(codePageOf(pendingFont));
      CharsetDecoder decoder = decoders.computeIfAbsent(charset, c -> c.newDecoder()
          .onMalformedInput(CodingErrorAction.REPLACE)
          .onUnmappableCharacter(CodingErrorAction.REPLACE));
      try {
        CharBuffer chars = decoder.reset().decode(ByteBuffer.wrap(pending, 0, pendingLength));
        text.append(chars);
      } catch (CharacterCodingException e) {
        // Not reached: errors are replaced, not reported.
      }
      pendingLength = 0;
    }

    private int codePageOf(int font) {
      Integer codePage = fontCodePages.get(font < 0 ? defaultFont : font);
      return codePage == null || codePage == 0 ? documentCodePage : codePage;
    }
  }

  private static boolean isLetter(int b) {
    return (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z');
  }

  private static int hexValue(int b) {
    if (b >= '0' && b <= '9') {
      return b - '0';
    }
    if (b >= 'a' && b <= 'f') {
      return b - 'a' + 10;
    }
    if (b >= 'A' && b <= 'F') {
      return b - 'A' + 10;
    }
    return -1;
  }
}
