package pemb.converter;

import java.io.File;
import java.io.InputStream;
import java.util.ArrayList;
import java.util.List;
import javax.xml.parsers.SAXParser;
import javax.xml.parsers.SAXParserFactory;
import org.apache.poi.openxml4j.opc.OPCPackage;
import org.apache.poi.openxml4j.opc.PackageAccess;
import org.apache.poi.openxml4j.opc.PackagePart;
import org.apache.poi.openxml4j.opc.PackageRelationship;
import org.apache.poi.openxml4j.opc.PackageRelationshipCollection;
import org.apache.poi.openxml4j.opc.PackageRelationshipTypes;
import org.xml.sax.Attributes;
import org.xml.sax.helpers.DefaultHandler;

/**
 * The text of the XML office formats (docx, docm, xlsx, xlsm, pptx, pptm).
 * The package, its content types and relationships are read with Apache
 * POI's package layer; the parts themselves with the JDK's SAX parser, as
 * the document models of the packaged POI lack their schema data.
 */
final class OoxmlText {
  private OoxmlText() {}

  private static final String WORD_NS = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
  private static final String SHEET_NS = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
  private static final String DRAWING_NS = "http://schemas.openxmlformats.org/drawingml/2006/main";
  private static final String PRESENTATION_NS =
      "http://schemas.openxmlformats.org/presentationml/2006/main";
  private static final String RELATIONSHIP_NS =
      "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
  private static final String SHARED_STRINGS_TYPE = RELATIONSHIP_NS + "/sharedStrings";

  static String fromFile(File file) throws Exception {
    try (OPCPackage pkg = OPCPackage.open(file, PackageAccess.READ)) {
      PackagePart main = mainPart(pkg, file);
      String type = main.getContentType();
      if (type.contains("wordprocessingml") || type.contains("ms-word")) {
        return parse(main, new WordHandler());
      }
      if (type.contains("spreadsheetml") || type.contains("ms-excel")) {
        return workbook(main);
      }
      if (type.contains("presentationml") || type.contains("ms-powerpoint")) {
        return presentation(main);
      }
      throw new ConversionException("Can't convert " + file.getPath()
          + ": unknown office document type " + type);
    }
  }

  private static PackagePart mainPart(OPCPackage pkg, File file) throws ConversionException {
    PackageRelationshipCollection relations =
        pkg.getRelationshipsByType(PackageRelationshipTypes.CORE_DOCUMENT);
    if (relations.size() == 0) {
      relations = pkg.getRelationshipsByType(PackageRelationshipTypes.STRICT_CORE_DOCUMENT);
    }
    PackagePart main = relations.size() == 0 ? null : pkg.getPart(relations.getRelationship(0));
    if (main == null) {
      throw new ConversionException("Can't convert " + file.getPath()
          + ": the package has no main document");
    }
    return main;
  }

  private static String workbook(PackagePart workbook) throws Exception {
    List<String> shared = new ArrayList<>();
    for (PackageRelationship relation : workbook.getRelationshipsByType(SHARED_STRINGS_TYPE)) {
      PackagePart part = workbook.getRelatedPart(relation);
      parse(part, new SharedStringsHandler(shared));
    }
    SheetListHandler sheets = new SheetListHandler();
    parse(workbook, sheets);
    StringBuilder text = new StringBuilder();
    for (String[] sheet : sheets.sheets) {
      PackageRelationship relation = workbook.getRelationship(sheet[1]);
      if (relation == null) {
        continue;
      }
      if (text.length() > 0) {
        text.append('\n');
      }
      text.append(sheet[0]).append('\n');
      text.append(parse(workbook.getRelatedPart(relation), new SheetHandler(shared)));
    }
    return text.toString();
  }

  private static String presentation(PackagePart presentation) throws Exception {
    SlideListHandler slides = new SlideListHandler();
    parse(presentation, slides);
    StringBuilder text = new StringBuilder();
    for (String id : slides.relationIds) {
      PackageRelationship relation = presentation.getRelationship(id);
      if (relation == null) {
        continue;
      }
      if (text.length() > 0) {
        text.append('\n');
      }
      text.append(parse(presentation.getRelatedPart(relation), new DrawingTextHandler()));
    }
    return text.toString();
  }

  private static String parse(PackagePart part, TextHandler handler) throws Exception {
    SAXParserFactory factory = SAXParserFactory.newInstance();
    factory.setNamespaceAware(true);
    // Office parts never need a DTD; refusing one keeps outside entities out.
    factory.setFeature("http://apache.org/xml/features/disallow-doctype-decl", true);
    SAXParser parser = factory.newSAXParser();
    try (InputStream in = part.getInputStream()) {
      parser.parse(in, handler);
    }
    return handler.text.toString();
  }

  /**
   * Collects the characters of the elements a subclass marks as text; the
   * subclass sees only the elements of its namespace.
   */
  private abstract static class TextHandler extends DefaultHandler {
    final StringBuilder text = new StringBuilder();
    private final String namespace;
    private boolean collecting;

    TextHandler(String namespace) {
      this.namespace = namespace;
    }

    void collect(boolean on) {
      collecting = on;
    }

    void start(String local, Attributes attributes) {}

    void end(String local) {}

    @Override
    public final void startElement(String uri, String local, String qName, Attributes attributes) {
      if (namespace.equals(uri)) {
        start(local, attributes);
      }
    }

    @Override
    public final void endElement(String uri, String local, String qName) {
      if (namespace.equals(uri)) {
        end(local);
      }
    }

    @Override
    public void characters(char[] ch, int start, int length) {
      if (collecting) {
        text.append(ch, start, length);
      }
    }
  }

  private static final class WordHandler extends TextHandler {
    WordHandler() {
      super(WORD_NS);
    }

    @Override
    void start(String local, Attributes attributes) {
      switch (local) {
        case "t":
          collect(true);
          break;
        case "tab":
          text.append('\t');
          break;
        case "br":
        case "cr":
          text.append('\n');
          break;
        default:
          break;
      }
    }

    @Override
    void end(String local) {
      if (local.equals("t")) {
        collect(false);
      } else if (local.equals("p")) {
        text.append('\n');
      } else if (local.equals("tc")) {
        // A row's cells share its line: the break of a cell's last paragraph
        // goes, and empty cells add no separator of their own.
        int end = text.length();
        if (end > 0 && text.charAt(end - 1) == '\n') {
          text.setLength(--end);
        }
        if (end > 0 && text.charAt(end - 1) != '\n' && text.charAt(end - 1) != '\t') {
          text.append('\t');
        }
      } else if (local.equals("tr")) {
        int end = text.length();
        while (end > 0 && text.charAt(end - 1) == '\t') {
          end--;
        }
        text.setLength(end);
        text.append('\n');
      }
    }
  }

  private static final class DrawingTextHandler extends TextHandler {
    DrawingTextHandler() {
      super(DRAWING_NS);
    }

    @Override
    void start(String local, Attributes attributes) {
      if (local.equals("t")) {
        collect(true);
      } else if (local.equals("br")) {
        text.append('\n');
      } else if (local.equals("tab")) {
        text.append('\t');
      }
    }

    @Override
    void end(String local) {
      if (local.equals("t")) {
        collect(false);
      } else if (local.equals("p")) {
        text.append('\n');
      }
    }
  }

  private static final class SharedStringsHandler extends TextHandler {
    private final List<String> strings;
    private int phonetic;

    SharedStringsHandler(List<String> strings) {
      super(SHEET_NS);
      this.strings = strings;
    }

    @Override
    void start(String local, Attributes attributes) {
      if (local.equals("si")) {
        text.setLength(0);
      } else if (local.equals("rPh")) {
        phonetic++;
      } else if (local.equals("t") && phonetic == 0) {
        collect(true);
      }
    }

    @Override
    void end(String local) {
      if (local.equals("t")) {
        collect(false);
      } else if (local.equals("rPh")) {
        phonetic--;
      } else if (local.equals("si")) {
        strings.add(text.toString());
      }
    }
  }

  private static final class SheetListHandler extends TextHandler {
    final List<String[]> sheets = new ArrayList<>();

    SheetListHandler() {
      super(SHEET_NS);
    }

    @Override
    void start(String local, Attributes attributes) {
      if (local.equals("sheet")) {
        String id = attributes.getValue(RELATIONSHIP_NS, "id");
        if (id != null) {
          String name = attributes.getValue("name");
          sheets.add(new String[] {name == null ? "" : name, id});
        }
      }
    }
  }

  private static final class SlideListHandler extends TextHandler {
    final List<String> relationIds = new ArrayList<>();

    SlideListHandler() {
      super(PRESENTATION_NS);
    }

    @Override
    void start(String local, Attributes attributes) {
      if (local.equals("sldId")) {
        String id = attributes.getValue(RELATIONSHIP_NS, "id");
        if (id != null) {
          relationIds.add(id);
        }
      }
    }
  }

  /** Rows on lines, cells separated by tabs, shared strings resolved. */
  private static final class SheetHandler extends TextHandler {
    private final List<String> shared;
    private String cellType;
    private boolean firstCell;
    private int valueStart;

    SheetHandler(List<String> shared) {
      super(SHEET_NS);
      this.shared = shared;
    }

    @Override
    void start(String local, Attributes attributes) {
      if (local.equals("row")) {
        firstCell = true;
      } else if (local.equals("c")) {
        cellType = attributes.getValue("t");
        if (!firstCell) {
          text.append('\t');
        }
        firstCell = false;
      } else if (local.equals("v") || local.equals("t")) {
        valueStart = text.length();
        collect(true);
      }
    }

    @Override
    void end(String local) {
      if (local.equals("row")) {
        text.append('\n');
      } else if (local.equals("v")) {
        collect(false);
        String value = text.substring(valueStart);
        text.setLength(valueStart);
        text.append(cellValue(value));
      } else if (local.equals("t")) {
        collect(false);
      }
    }

    private String cellValue(String value) {
      if ("s".equals(cellType)) {
        try {
          int index = Integer.parseInt(value.trim());
          return index >= 0 && index < shared.size() ? shared.get(index) : "";
        } catch (NumberFormatException e) {
          return "";
        }
      }
      if ("b".equals(cellType)) {
        return "1".equals(value.trim()) ? "TRUE" : "FALSE";
      }
      return value;
    }
  }
}
