package pemb.converter;

import java.io.File;
import java.io.IOException;
import org.apache.pdfbox.pdmodel.PDDocument;
import org.apache.pdfbox.pdmodel.encryption.InvalidPasswordException;
import org.apache.pdfbox.text.PDFTextStripper;

/** The text of a PDF file, page after page, read with Apache PDFBox. */
final class PdfText {
  private PdfText() {}

  static String fromFile(File file) throws IOException, ConversionException {
    PDDocument document;
    try {
      document = PDDocument.load(file);
    } catch (InvalidPasswordException e) {
      throw ConversionException.passwordProtected(file);
    }
    try {
      // Left unsorted: the content's own order (with the stripper's handling
      // of article beads) keeps columns apart and lines of one script
      // together, where sorting by position interleaves them.
      return new PDFTextStripper().getText(document);
    } finally {
      document.close();
    }
  }
}
