package pemb.converter;

import java.io.File;
import java.io.IOException;
import java.util.ArrayList;
import java.util.Collections;
import java.util.List;
import org.apache.pdfbox.contentstream.operator.Operator;
import org.apache.pdfbox.cos.COSBase;
import org.apache.pdfbox.cos.COSNumber;
import org.apache.pdfbox.pdmodel.PDDocument;
import org.apache.pdfbox.pdmodel.PDPage;
import org.apache.pdfbox.pdmodel.common.PDRectangle;
import org.apache.pdfbox.pdmodel.encryption.InvalidPasswordException;
import org.apache.pdfbox.text.PDFTextStripper;
import org.apache.pdfbox.text.TextPosition;
import org.apache.pdfbox.util.Matrix;

/**
 * The text of a PDF file, page after page, read with Apache PDFBox in the
 * reading order of {@link PdfReadingOrder}: columns whole, table rows and
 * turned text whole, boxes and table cells whole.
 */
final class PdfText {
  private PdfText() {}

  // The names PDFBox keeps of the file go when no other file is being read.
  static String fromFile(File file) throws IOException, ConversionException {
    PdfNames.enter();
    try {
      return read(file);
    } finally {
      PdfNames.leave();
    }
  }

  private static String read(File file) throws IOException, ConversionException {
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
    private final PdfFrames frames = new PdfFrames();
    // Where the page's paths are drawn: turned pages have no boxes.
    private boolean upright;
    private float cropLeft;
    private float cropTop;
    private final float[] values = new float[6];

    BlockStripper() throws IOException {
      // Position sorting within a block also measures turned text along its
      // own lines.
      setSortByPosition(true);
    }

    @Override
    public void processPage(PDPage page) throws IOException {
      PDRectangle crop = page.getCropBox();
      upright = page.getRotation() % 360 == 0;
      cropLeft = crop.getLowerLeftX();
      cropTop = crop.getUpperRightY();
      frames.clear();
      super.processPage(page);
    }

    // The text stripper leaves the path operators to this method; it keeps
    // the straight lines and rectangles that are painted. Called for every
    // piece of every path: nothing is made here but what is kept.
    @Override
    protected void unsupportedOperator(Operator operator, List<COSBase> operands)
        throws IOException {
      if (frames.isFull()) {
        super.unsupportedOperator(operator, operands);
        return;
      }
      int count = numbers(operands);
      switch (operator.getName()) {
        case "re":
          if (count == 4) {
            float x = values[0];
            float y = values[1];
            float width = values[2];
            float height = values[3];
            Matrix ctm = getGraphicsState().getCurrentTransformationMatrix();
            // Only a rectangle that stays one along the page's axes.
            if (ctm.getShearX() == 0 && ctm.getShearY() == 0
                || ctm.getScaleX() == 0 && ctm.getScaleY() == 0) {
              frames.rectangle(pageX(ctm, x, y), pageY(ctm, x, y),
                  pageX(ctm, x + width, y + height), pageY(ctm, x + width, y + height));
            }
          }
          break;
        case "m":
        case "l":
          if (count == 2) {
            Matrix ctm = getGraphicsState().getCurrentTransformationMatrix();
            float x = pageX(ctm, values[0], values[1]);
            float y = pageY(ctm, values[0], values[1]);
            if (operator.getName().equals("m")) {
              frames.moveTo(x, y);
            } else {
              frames.lineTo(x, y);
            }
          }
          break;
        case "c":
        case "v":
        case "y":
          if (count >= 4) {
            Matrix ctm = getGraphicsState().getCurrentTransformationMatrix();
            frames.curveTo(pageX(ctm, values[count - 2], values[count - 1]),
                pageY(ctm, values[count - 2], values[count - 1]));
          }
          break;
        case "h":
          frames.closePath();
          break;
        case "s":
        case "b":
        case "b*":
          frames.closePath();
          frames.paint();
          break;
        case "S":
        case "f":
        case "F":
        case "f*":
        case "B":
        case "B*":
          frames.paint();
          break;
        case "n":
          frames.endPath();
          break;
        default:
          super.unsupportedOperator(operator, operands);
      }
    }

    // From the content's user space to the page as the text's positions
    // measure it: from the crop box's left, down from its top.
    private float pageX(Matrix ctm, float x, float y) {
      return ctm.getScaleX() * x + ctm.getShearX() * y + ctm.getTranslateX() - cropLeft;
    }

    private float pageY(Matrix ctm, float x, float y) {
      return cropTop - (ctm.getShearY() * x + ctm.getScaleY() * y + ctm.getTranslateY());
    }

    // The operands, when all are numbers, into `values`; how many (0 for
    // none, or for any other operand).
    private int numbers(List<COSBase> operands) {
      if (operands.size() > values.length) {
        return 0;
      }
      for (int i = 0; i < operands.size(); ++i) {
        if (!(operands.get(i) instanceof COSNumber)) {
          return 0;
        }
        values[i] = ((COSNumber) operands.get(i)).floatValue();
      }
      return operands.size();
    }

    @Override
    protected void writePage() throws IOException {
      List<List<TextPosition>> page = new ArrayList<>(charactersByArticle);
      List<PdfFrames.Box> boxes = upright ? frames.boxes() : Collections.emptyList();
      List<List<TextPosition>> blocks = PdfReadingOrder.blocks(page, boxes);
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
