package pemb.converter;

import java.io.File;
import java.io.IOException;
import java.io.InputStream;
import java.nio.file.Files;
import org.apache.poi.EncryptedDocumentException;
import org.apache.poi.extractor.OLE2ExtractorFactory;
import org.apache.poi.extractor.POITextExtractor;
import org.apache.poi.hssf.OldExcelFormatException;
import org.apache.poi.hssf.extractor.OldExcelExtractor;
import org.apache.poi.hwpf.OldWordFileFormatException;
import org.apache.poi.hwpf.extractor.Word6Extractor;
import org.apache.poi.poifs.crypt.Decryptor;
import org.apache.poi.poifs.filesystem.DirectoryNode;
import org.apache.poi.poifs.filesystem.POIFSFileSystem;

/**
 * The text of Word, Excel and PowerPoint files, told apart by their content:
 * the binary (OLE2) forms through Apache POI's extractors, the XML (OOXML)
 * forms through {@link OoxmlText}; and of RTF files, which POI does not read,
 * through {@link RtfText}.
 */
final class OfficeText {
  private OfficeText() {}

  private static final byte[] OLE2_MAGIC = {
    (byte) 0xD0, (byte) 0xCF, 0x11, (byte) 0xE0, (byte) 0xA1, (byte) 0xB1, 0x1A, (byte) 0xE1
  };
  private static final byte[] ZIP_MAGIC = {'P', 'K', 3, 4};

  /** The format comes from the content: an RTF name may hold a Word file, and the reverse. */
  static String fromFile(File file) throws Exception {
    byte[] head = head(file);
    if (startsWith(head, OLE2_MAGIC)) {
      return fromOle2(file);
    }
    if (startsWith(head, ZIP_MAGIC)) {
      return OoxmlText.fromFile(file);
    }
    byte[] data = FileBytes.read(file);
    if (RtfText.isRtf(data)) {
      return RtfText.fromBytes(data);
    }
    // Office programs save web pages and plain text under their own names
    // (a ".doc" or ".xls" that is HTML is common); read those for what they are.
    if (looksLikeHtml(data)) {
      return HtmlText.fromBytes(data);
    }
    if (looksLikeText(data)) {
      return FileBytes.decode(data, 0, data.length, null);
    }
    throw new ConversionException("Can't convert " + file.getPath()
        + ": not an office document of a known format");
  }

  private static final int SNIFF_WINDOW = 4096;

  static boolean looksLikeHtml(byte[] data) {
    String head = FileBytes.lowerCaseHead(data, SNIFF_WINDOW);
    return head.contains("<html") || head.contains("<!doctype html");
  }

  // Text has no NUL bytes (unless it is UTF-16 with its byte-order mark) and
  // few control characters other than white space.
  static boolean looksLikeText(byte[] data) {
    if (data.length == 0) {
      return false;
    }
    if (FileBytes.charsetOfBom(data, 0, data.length) != null) {
      return true;
    }
    int end = Math.min(data.length, SNIFF_WINDOW);
    int controls = 0;
    for (int i = 0; i < end; i++) {
      int b = data[i] & 0xFF;
      if (b == 0) {
        return false;
      }
      if (b < 0x20 && b != '\t' && b != '\n' && b != '\r' && b != '\f') {
        controls++;
      }
    }
    return controls * 100 <= end;
  }

  private static String fromOle2(File file) throws Exception {
    try (POIFSFileSystem fs = new POIFSFileSystem(file, true)) {
      if (isEncryptedPackage(fs.getRoot())) {
        throw ConversionException.passwordProtected(file);
      }
      try (POITextExtractor extractor = OLE2ExtractorFactory.createExtractor(fs)) {
        return extractor.getText();
      } catch (OldWordFileFormatException e) {
        return new Word6Extractor(fs).getText();
      } catch (RuntimeException | IOException e) {
        // POI reaches the Word and PowerPoint readers by reflection and wraps
        // what they throw, the password refusal included.
        if (causedByEncryption(e)) {
          throw ConversionException.passwordProtected(file);
        }
        throw e;
      }
    } catch (OldExcelFormatException e) {
      try (OldExcelExtractor extractor = new OldExcelExtractor(file)) {
        return extractor.getText();
      }
    }
  }

  // A password-protected XML office file is an OLE2 file holding the encrypted package.
  private static boolean isEncryptedPackage(DirectoryNode root) {
    return root.hasEntry(Decryptor.DEFAULT_POIFS_ENTRY) && root.hasEntry("EncryptionInfo");
  }

  private static boolean causedByEncryption(Throwable t) {
    for (int depth = 0; t != null && depth < 16; depth++, t = t.getCause()) {
      if (t instanceof EncryptedDocumentException) {
        return true;
      }
    }
    return false;
  }

  private static byte[] head(File file) throws IOException {
    try (InputStream in = Files.newInputStream(file.toPath())) {
      return in.readNBytes(OLE2_MAGIC.length);
    }
  }

  private static boolean startsWith(byte[] data, byte[] magic) {
    return FileBytes.startsWith(data, 0, data.length, magic);
  }
}
