package pemb.converter;

import java.io.File;
import java.io.IOException;
import java.util.ArrayList;
import java.util.List;
import org.apache.pdfbox.pdmodel.PDDocument;
import org.apache.pdfbox.pdmodel.encryption.InvalidPasswordException;
import org.apache.pdfbox.text.PDFTextStripper;
import org.apache.pdfbox.text.TextPosition;

/**
 * The text of a PDF file, page after page, read with Apache PDFBox in the
 * reading order of {@link PdfReadingOrder}: columns whole, table rows and
 * turned text whole.
 */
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
      return new BlockStripper().getText(document);
    } finally {
      document.close();
    }
  }

  /**
   * Writes each block of a page on lines of its own with the stripper's own
   * page writer, which sorts a block by position and places the spaces and
   * line ends; only the page's start and end are written once for the page.
   */
  private static final class BlockStripper extends PDFTextStripper {
    private boolean inBlock;

    BlockStripper() throws IOException {
      // Position sorting within a block also measures turned text along its
      // own lines.
      setSortByPosition(true);
    }

    @Override
    protected void writePage() throws IOException {
      List<List<TextPosition>> page = new ArrayList<>(charactersByArticle);
      List<List<TextPosition>> blocks = PdfReadingOrder.blocks(page);
      if (!page.isEmpty()) {
        writePageStart();
      }
      inBlock = true;
      try {
        for (int i = 0; i < blocks.size(); ++i) {
          if (i > 0) {
            writeLineSeparator();
          }
          charactersByArticle.clear();
          charactersByArticle.add(blocks.get(i));
          super.writePage();
        }
      } finally {
        inBlock = false;
        charactersByArticle.clear();
        charactersByArticle.addAll(page);
      }
      writePageEnd();
    }

    @Override
    protected void writePageStart() throws IOException {
      if (!inBlock) {
        super.writePageStart();
      }
    }

    @Override
    protected void writePageEnd() throws IOException {
      if (!inBlock) {
        super.writePageEnd();
      }
    }
  }
}
