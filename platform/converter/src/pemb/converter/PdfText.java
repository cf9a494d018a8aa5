package pemb.converter;

import java.awt.geom.Point2D;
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

/**
 * The text of a PDF file, page after page, read with Apache PDFBox in the
 * reading order of {@link PdfReadingOrder}: columns whole, table rows and
 * turned text whole, boxes and table cells whole.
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
    private final PdfFrames frames = new PdfFrames();
    // Where the page's paths are drawn: turned pages have no boxes.
    private boolean upright;
    private float cropLeft;
    private float cropTop;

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
    // the straight lines and rectangles that are painted.
    @Override
    protected void unsupportedOperator(Operator operator, List<COSBase> operands)
        throws IOException {
      float[] values = numbers(operands);
      switch (operator.getName()) {
        case "re":
          if (values.length == 4) {
            Point2D corner = toPage(values[0], values[1]);
            Point2D opposite = toPage(values[0] + values[2], values[1] + values[3]);
            Point2D side = toPage(values[0] + values[2], values[1]);
            // Only a rectangle that stays one along the page's axes.
            if (corner.getX() == side.getX() || corner.getY() == side.getY()) {
              frames.rectangle((float) corner.getX(), (float) corner.getY(),
                  (float) opposite.getX(), (float) opposite.getY());
            }
          }
          break;
        case "m":
        case "l":
          if (values.length == 2) {
            Point2D point = toPage(values[0], values[1]);
            if (operator.getName().equals("m")) {
              frames.moveTo((float) point.getX(), (float) point.getY());
            } else {
              frames.lineTo((float) point.getX(), (float) point.getY());
            }
          }
          break;
        case "c":
        case "v":
        case "y":
          if (values.length >= 4) {
            Point2D end = toPage(values[values.length - 2], values[values.length - 1]);
            frames.curveTo((float) end.getX(), (float) end.getY());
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
    private Point2D toPage(float x, float y) {
      Point2D.Float point = getGraphicsState().getCurrentTransformationMatrix().transformPoint(x, y);
      point.setLocation(point.x - cropLeft, cropTop - point.y);
      return point;
    }

    private static float[] numbers(List<COSBase> operands) {
      float[] values = new float[operands.size()];
      for (int i = 0; i < values.length; ++i) {
        if (!(operands.get(i) instanceof COSNumber)) {
          return new float[0];
        }
        values[i] = ((COSNumber) operands.get(i)).floatValue();
      }
      return values;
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
