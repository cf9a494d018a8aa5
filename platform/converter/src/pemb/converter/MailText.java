package pemb.converter;

import java.io.ByteArrayOutputStream;
import java.nio.charset.Charset;
import java.nio.charset.StandardCharsets;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.Base64;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Locale;
import java.util.Map;
import java.util.regex.Matcher;
import java.util.regex.Pattern;

/**
 * The text of an Internet mail message (RFC 5322 with MIME): the sender,
 * receivers, date and subject, then the text of the body. Multipart bodies
 * give the text of each text part (of an alternative, the plain one when
 * there is one), attached messages are read in turn, transfer encodings and
 * encoded header words are undone, and other attachments are left out.
 */
final class MailText {
  private MailText() {}

  private static final String[] SHOWN_HEADERS = {"From", "To", "Cc", "Date", "Subject"};
  // Attached messages inside attached messages end somewhere.
  private static final int MAX_DEPTH = 16;

  private static final Pattern ENCODED_WORD =
      Pattern.compile("=\\?([^?\\s]+)\\?([bBqQ])\\?([^?\\s]*)\\?=");
  private static final Pattern BLANK_BETWEEN_WORDS =
      Pattern.compile("(=\\?[^?\\s]+\\?[bBqQ]\\?[^?\\s]*\\?=)\\s+(?==\\?)");

  static String fromBytes(byte[] data) {
    StringBuilder out = new StringBuilder();
    message(Part.parse(data, 0, data.length), out, 0);
    return out.toString().trim();
  }

  private static void message(Part part, StringBuilder out, int depth) {
    for (String name : SHOWN_HEADERS) {
      String value = part.header(name);
      if (value != null && !value.trim().isEmpty()) {
        out.append(name).append(": ").append(decodeWords(value.trim())).append('\n');
      }
    }
    out.append('\n');
    body(part, out, depth);
  }

  private static void body(Part part, StringBuilder out, int depth) {
    if (depth > MAX_DEPTH) {
      return;
    }
    String type = part.contentType();
    if (type.startsWith("multipart/")) {
      List<Part> parts = part.children();
      if (type.equals("multipart/alternative")) {
        Part chosen = chooseAlternative(parts);
        if (chosen != null) {
          body(chosen, out, depth + 1);
        }
        return;
      }
      for (Part child : parts) {
        body(child, out, depth + 1);
      }
    } else if (type.equals("message/rfc822")) {
      byte[] inner = part.decodedBody();
      appendBreak(out);
      message(Part.parse(inner, 0, inner.length), out, depth + 1);
    } else if (type.equals("text/html")) {
      byte[] bytes = part.decodedBody();
      Charset charset = part.charset();
      if (charset == null) {
        charset = HtmlText.declaredCharset(bytes);
      }
      appendBreak(out);
      out.append(HtmlText.fromString(FileBytes.decode(bytes, 0, bytes.length, charset)));
    } else if (type.startsWith("text/")) {
      byte[] bytes = part.decodedBody();
      appendBreak(out);
      out.append(FileBytes.decode(bytes, 0, bytes.length, part.charset()).replace("\r\n", "\n"));
    }
  }

  private static void appendBreak(StringBuilder out) {
    if (out.length() > 0 && out.charAt(out.length() - 1) != '\n') {
      out.append('\n');
    }
  }

  private static Part chooseAlternative(List<Part> parts) {
    Part html = null;
    for (Part part : parts) {
      String type = part.contentType();
      if (type.equals("text/plain")) {
        return part;
      }
      if (html == null && (type.equals("text/html") || type.startsWith("multipart/"))) {
        html = part;
      }
    }
    return html != null ? html : parts.isEmpty() ? null : parts.get(0);
  }

  /** A header value with its encoded words (RFC 2047) decoded. */
  static String decodeWords(String value) {
    String joined = BLANK_BETWEEN_WORDS.matcher(value).replaceAll("$1");
    Matcher word = ENCODED_WORD.matcher(joined);
    StringBuilder out = new StringBuilder();
    int last = 0;
    while (word.find()) {
      out.append(joined, last, word.start());
      Charset charset = FileBytes.charsetNamed(stripLanguage(word.group(1)));
      if (charset == null) {
        out.append(word.group());
      } else {
        byte[] bytes = word.group(2).equalsIgnoreCase("b")
            ? base64(word.group(3).getBytes(StandardCharsets.ISO_8859_1))
            : quotedPrintable(word.group(3).getBytes(StandardCharsets.ISO_8859_1), true);
        out.append(new String(bytes, charset));
      }
      last = word.end();
    }
    out.append(joined.substring(last));
    return out.toString();
  }

  // "utf-8*en" names a language after the character set (RFC 2231).
  private static String stripLanguage(String charset) {
    int star = charset.indexOf('*');
    return star < 0 ? charset : charset.substring(0, star);
  }

  static byte[] base64(byte[] encoded) {
    try {
      return Base64.getMimeDecoder().decode(encoded);
    } catch (IllegalArgumentException e) {
      // A damaged encoding still gives the bytes before the damage.
      ByteArrayOutputStream clean = new ByteArrayOutputStream();
      for (byte b : encoded) {
        if (Character.isLetterOrDigit(b) || b == '+' || b == '/') {
          clean.write(b);
        }
      }
      byte[] bytes = clean.toByteArray();
      int usable = bytes.length - bytes.length % 4;
      return Base64.getDecoder().decode(Arrays.copyOf(bytes, usable));
    }
  }

  static byte[] quotedPrintable(byte[] encoded, boolean underscoreIsBlank) {
    ByteArrayOutputStream out = new ByteArrayOutputStream(encoded.length);
    for (int i = 0; i < encoded.length; i++) {
      byte b = encoded[i];
      if (b == '=') {
        if (i + 2 < encoded.length && hex(encoded[i + 1]) >= 0 && hex(encoded[i + 2]) >= 0) {
          out.write(hex(encoded[i + 1]) * 16 + hex(encoded[i + 2]));
          i += 2;
          continue;
        }
        // A soft line break: "=" at the end of a line.
        int j = i + 1;
        while (j < encoded.length && (encoded[j] == ' ' || encoded[j] == '\t')) {
          j++;
        }
        if (j < encoded.length && encoded[j] == '\r') {
          j++;
        }
        if (j < encoded.length && encoded[j] == '\n') {
          i = j;
          continue;
        }
        if (j == encoded.length) {
          break;
        }
        out.write(b);
      } else if (b == '_' && underscoreIsBlank) {
        out.write(' ');
      } else {
        out.write(b);
      }
    }
    return out.toByteArray();
  }

  private static int hex(byte b) {
    return Character.digit((char) (b & 0xFF), 16);
  }

  /** One entity of a message: its headers and its body bytes. */
  static final class Part {
    private final Map<String, String> headers = new LinkedHashMap<>();
    private final byte[] data;
    private final int bodyStart;
    private final int bodyEnd;

    private Part(byte[] data, int bodyStart, int bodyEnd) {
      this.data = data;
      this.bodyStart = bodyStart;
      this.bodyEnd = bodyEnd;
    }

    /** Splits the bytes at their first empty line into headers and body. */
    static Part parse(byte[] data, int start, int end) {
      if (start < end && data[start] == '\n') {
        return new Part(data, start + 1, end);
      }
      if (start + 1 < end && data[start] == '\r' && data[start + 1] == '\n') {
        return new Part(data, start + 2, end);
      }
      int headerEnd = end;
      int bodyStart = end;
      for (int i = start; i < end; i++) {
        if (data[i] != '\n') {
          continue;
        }
        int next = i + 1;
        if (next < end && data[next] == '\r') {
          next++;
        }
        if (next >= end || data[next] == '\n') {
          headerEnd = i;
          bodyStart = Math.min(end, next + 1);
          break;
        }
      }
      String block = headerText(data, start, headerEnd);
      if (!looksLikeHeader(block)) {
        return new Part(data, start, end);
      }
      Part part = new Part(data, bodyStart, end);
      part.readHeaders(block);
      return part;
    }

    // Headers are ASCII by the standard; raw UTF-8 and Latin-1 both occur.
    private static String headerText(byte[] data, int start, int end) {
      int length = Math.max(0, end - start);
      return FileBytes.decode(data, start, length, null);
    }

    private static boolean looksLikeHeader(String block) {
      int colon = block.indexOf(':');
      if (colon <= 0) {
        return false;
      }
      for (int i = 0; i < colon; i++) {
        char c = block.charAt(i);
        if (c <= ' ' || c > '~') {
          return false;
        }
      }
      return true;
    }

    private void readHeaders(String block) {
      String name = null;
      StringBuilder value = new StringBuilder();
      for (String line : block.split("\r?\n")) {
        if (!line.isEmpty() && (line.charAt(0) == ' ' || line.charAt(0) == '\t') && name != null) {
          value.append(' ').append(line.trim());
          continue;
        }
        if (name != null) {
          store(name, value.toString());
        }
        int colon = line.indexOf(':');
        if (colon <= 0) {
          name = null;
          continue;
        }
        name = line.substring(0, colon).trim().toLowerCase(Locale.ROOT);
        value.setLength(0);
        value.append(line.substring(colon + 1).trim());
      }
      if (name != null) {
        store(name, value.toString());
      }
    }

    private void store(String name, String value) {
      // The first of repeated headers counts, as mail readers show it.
      headers.putIfAbsent(name, value);
    }

    String header(String name) {
      return headers.get(name.toLowerCase(Locale.ROOT));
    }

    /** The lower-cased media type; "text/plain" when none is given. */
    String contentType() {
      String value = header("Content-Type");
      if (value == null) {
        return "text/plain";
      }
      int semicolon = value.indexOf(';');
      String type = (semicolon < 0 ? value : value.substring(0, semicolon)).trim()
          .toLowerCase(Locale.ROOT);
      return type.isEmpty() ? "text/plain" : type;
    }

    Charset charset() {
      return FileBytes.charsetNamed(parameter(header("Content-Type"), "charset"));
    }

    /** A parameter of a structured header value, unquoted; null when absent. */
    static String parameter(String value, String name) {
      if (value == null) {
        return null;
      }
      List<String> fields = new ArrayList<>();
      StringBuilder field = new StringBuilder();
      boolean quoted = false;
      for (int i = 0; i < value.length(); i++) {
        char c = value.charAt(i);
        if (c == '"') {
          quoted = !quoted;
          field.append(c);
        } else if (c == ';' && !quoted) {
          fields.add(field.toString());
          field.setLength(0);
        } else {
          field.append(c);
        }
      }
      fields.add(field.toString());
      for (int i = 1; i < fields.size(); i++) {
        String f = fields.get(i);
        int equals = f.indexOf('=');
        if (equals < 0 || !f.substring(0, equals).trim().equalsIgnoreCase(name)) {
          continue;
        }
        String v = f.substring(equals + 1).trim();
        if (v.length() >= 2 && v.startsWith("\"") && v.endsWith("\"")) {
          v = v.substring(1, v.length() - 1);
        }
        return v;
      }
      return null;
    }

    byte[] decodedBody() {
      byte[] raw = Arrays.copyOfRange(data, bodyStart, Math.max(bodyStart, bodyEnd));
      String encoding = header("Content-Transfer-Encoding");
      encoding = encoding == null ? "" : encoding.trim().toLowerCase(Locale.ROOT);
      if (encoding.equals("base64")) {
        return base64(raw);
      }
      if (encoding.equals("quoted-printable")) {
        return quotedPrintable(raw, false);
      }
      return raw;
    }

    /** The parts of a multipart body, between its boundary lines. */
    List<Part> children() {
      List<Part> parts = new ArrayList<>();
      String boundary = parameter(header("Content-Type"), "boundary");
      if (boundary == null || boundary.isEmpty()) {
        return parts;
      }
      byte[] body = decodedBody();
      byte[] delimiter = ("--" + boundary).getBytes(StandardCharsets.ISO_8859_1);
      int partStart = -1;
      int lineStart = 0;
      while (lineStart < body.length) {
        int lineEnd = lineStart;
        while (lineEnd < body.length && body[lineEnd] != '\n') {
          lineEnd++;
        }
        if (FileBytes.startsWith(body, lineStart, lineEnd, delimiter)) {
          if (partStart >= 0) {
            parts.add(parse(body, partStart, trimLineEnd(body, partStart, lineStart)));
          }
          int after = lineStart + delimiter.length;
          boolean closing = after + 1 < lineEnd && body[after] == '-' && body[after + 1] == '-';
          if (closing) {
            return parts;
          }
          partStart = Math.min(body.length, lineEnd + 1);
        }
        lineStart = lineEnd + 1;
      }
      if (partStart >= 0 && partStart < body.length) {
        // A message cut short still gives its last part.
        parts.add(parse(body, partStart, body.length));
      }
      return parts;
    }

    // The line break before a boundary line belongs to the boundary.
    private static int trimLineEnd(byte[] data, int start, int end) {
      if (end > start && data[end - 1] == '\n') {
        end--;
        if (end > start && data[end - 1] == '\r') {
          end--;
        }
      }
      return end;
    }
  }
}
