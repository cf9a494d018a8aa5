package pemb.converter;

import java.io.File;
import java.io.IOException;
import java.nio.ByteBuffer;
import java.nio.charset.CharacterCodingException;
import java.nio.charset.Charset;
import java.nio.charset.CodingErrorAction;
import java.nio.charset.IllegalCharsetNameException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.util.Locale;

/** Reading files and turning bytes of a named or guessed character set into text. */
final class FileBytes {
  private FileBytes() {}

  static final Charset WINDOWS_1252 = Charset.forName("windows-1252");

  static byte[] read(File file) throws IOException {
    return Files.readAllBytes(file.toPath());
  }

  /** Whether data[start, end) begins with the prefix. */
  static boolean startsWith(byte[] data, int start, int end, byte[] prefix) {
    if (end - start < prefix.length) {
      return false;
    }
    for (int i = 0; i < prefix.length; i++) {
      if (data[start + i] != prefix[i]) {
        return false;
      }
    }
    return true;
  }

  /** The first bytes, at most `window`, one character each and lower-cased, for sniffing. */
  static String lowerCaseHead(byte[] data, int window) {
    return new String(data, 0, Math.min(data.length, window), StandardCharsets.ISO_8859_1)
        .toLowerCase(Locale.ROOT);
  }

  /**
   * The character set of that name, or null when Java does not know it.
   * Latin-1 and ASCII labels give windows-1252, as browsers and mail readers
   * read them: pages and mails so labelled hold its quotes and euro signs,
   * which Latin-1 would turn into control characters.
   */
  static Charset charsetNamed(String name) {
    if (name == null) {
      return null;
    }
    String trimmed = name.trim();
    if (trimmed.isEmpty()) {
      return null;
    }
    try {
      if (!Charset.isSupported(trimmed)) {
        return null;
      }
      Charset charset = Charset.forName(trimmed);
      return charset.equals(StandardCharsets.ISO_8859_1) || charset.equals(StandardCharsets.US_ASCII)
          ? WINDOWS_1252
          : charset;
    } catch (IllegalCharsetNameException e) {
      return null;
    }
  }

  /** The character set of a byte-order mark at the start, or null. */
  static Charset charsetOfBom(byte[] data, int offset, int length) {
    if (length >= 3 && (data[offset] & 0xFF) == 0xEF && (data[offset + 1] & 0xFF) == 0xBB
        && (data[offset + 2] & 0xFF) == 0xBF) {
      return StandardCharsets.UTF_8;
    }
    if (length >= 2 && (data[offset] & 0xFF) == 0xFE && (data[offset + 1] & 0xFF) == 0xFF) {
      return StandardCharsets.UTF_16BE;
    }
    if (length >= 2 && (data[offset] & 0xFF) == 0xFF && (data[offset + 1] & 0xFF) == 0xFE) {
      return StandardCharsets.UTF_16LE;
    }
    return null;
  }

  static boolean isUtf8(byte[] data, int offset, int length) {
    try {
      StandardCharsets.UTF_8.newDecoder()
          .onMalformedInput(CodingErrorAction.REPORT)
          .onUnmappableCharacter(CodingErrorAction.REPORT)
          .decode(ByteBuffer.wrap(data, offset, length));
      return true;
    } catch (CharacterCodingException e) {
      return false;
    }
  }

  /**
   * The bytes as text: in the given character set when there is one, else by
   * their byte-order mark, else UTF-8 when they are valid UTF-8, else
   * windows-1252. A byte-order mark is not part of the text.
   */
  static String decode(byte[] data, int offset, int length, Charset declared) {
    Charset bom = charsetOfBom(data, offset, length);
    if (bom != null && (declared == null || declared.name().startsWith("UTF"))) {
      int skip = bom == StandardCharsets.UTF_8 ? 3 : 2;
      return new String(data, offset + skip, length - skip, bom);
    }
    if (declared != null) {
      return new String(data, offset, length, declared);
    }
    return new String(data, offset, length,
        isUtf8(data, offset, length) ? StandardCharsets.UTF_8 : WINDOWS_1252);
  }
}
