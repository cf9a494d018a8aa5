package pemb.converter;

import java.io.File;
import java.io.InputStream;
import java.util.ArrayList;
import java.util.List;
import java.util.Map;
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
 * The text of the XML office formats (docx, docm, xlsx, xlsm, pptx, pptm),
 * in their transitional and strict forms. The package, its content types and
 * relationships are read with Apache POI's package layer; the parts
 * themselves with the JDK's SAX parser, as the document models of the
 * packaged POI lack their schema data. Of alternative content (a text box
 * is written both as a drawing and as a VML shape) only the first choice is
 * read.
 */
final class OoxmlText {
  private OoxmlText() {}

  private static final String TRANSITIONAL = "http://schemas.openxmlformats.org/";
  private static final String STRICT = "http://purl.oclc.org/ooxml/";
  private static final String WORD_NS = TRANSITIONAL + "wordprocessingml/2006/main";
  private static final String SHEET_NS = TRANSITIONAL + "spreadsheetml/2006/main";
  private static final String DRAWING_NS = TRANSITIONAL + "drawingml/2006/main";
  private static final String PRESENTATION_NS = TRANSITIONAL + "presentationml/2006/main";
  private static final String RELATIONSHIP_NS =
      TRANSITIONAL + "officeDocument/2006/relationships";
  private static final String MARKUP_COMPATIBILITY_NS =
      TRANSITIONAL + "markup-compatibility/2006";
  private static final String STRICT_RELATIONSHIP_NS = STRICT + "officeDocument/relationships";
  // Strict documents name the same elements in namespaces of their own.
  private static final Map<String, String> STRICT_NAMESPACES = Map.of(
      STRICT + "wordprocessingml/main", WORD_NS,
      STRICT + "spreadsheetml/main", SHEET_NS,
      STRICT + "drawingml/main", DRAWING_NS,
      STRICT + "presentationml/main", PRESENTATION_NS,
      STRICT_RELATIONSHIP_NS, RELATIONSHIP_NS);

  static String fromFile(File file) throws Exception {
    try (OPCPackage pkg = OPCPackage.open(file, PackageAccess.READ)) {
      PackagePart main = mainPart(pkg, file);
      String type = main.getContentType();
      if (type.contains("wordprocessingml") || type.contains("ms-word")) {
        return wordDocument(main);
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

  /** The parts of a relationship type, transitional or strict, in the package's order. */
  private static List<PackagePart> relatedParts(PackagePart part, String type) throws Exception {
    List<PackagePart> parts = new ArrayList<>();
    for (String namespace : new String[] {RELATIONSHIP_NS, STRICT_RELATIONSHIP_NS}) {
      for (PackageRelationship relation : part.getRelationshipsByType(namespace + "/" + type)) {
        PackagePart related = part.getRelatedPart(relation);
        if (related != null) {
          parts.add(related);
        }
      }
    }
    return parts;
  }

  // The body, then the footnotes and the endnotes.
  private static String wordDocument(PackagePart main) throws Exception {
    StringBuilder text = new StringBuilder(parse(main, new WordHandler()));
    for (String notes : new String[] {"footnotes", "endnotes"}) {
      for (PackagePart part : relatedParts(main, notes)) {
        String noteText = parse(part, new WordHandler());
        if (!noteText.isEmpty() && text.length() > 0 && text.charAt(text.length() - 1) != '\n') {
          text.append('\n');
        }
        text.append(noteText);
      }
    }
    return text.toString();
  }

  private static String workbook(PackagePart workbook) throws Exception {
    List<String> shared = new ArrayList<>();
    for (PackagePart part : relatedParts(workbook, "sharedStrings")) {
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

  /** An attribute in a namespace, or in its strict twin; null when absent. */
  private static String attribute(Attributes attributes, String namespace, String local) {
    String value = attributes.getValue(namespace, local);
    if (value == null) {
      for (Map.Entry<String, String> strict : STRICT_NAMESPACES.entrySet()) {
        if (strict.getValue().equals(namespace)) {
          value = attributes.getValue(strict.getKey(), local);
        }
      }
    }
    return value;
  }

  /**
   * Collects the characters of the elements a subclass marks as text; the
   * subclass sees only the elements of its namespace (or of its strict twin)
   * outside skipped elements, and of alternative content the first choice.
   */
  private abstract static class TextHandler extends DefaultHandler {
    final StringBuilder text = new StringBuilder();
    private final String namespace;
    private boolean collecting;
    // Depth inside a skipped element; 0 when reading.
    private int skipped;
    // Per open AlternateContent element: whether a choice was read.
    private final List<Boolean> alternatives = new ArrayList<>();

    TextHandler(String namespace) {
      this.namespace = namespace;
    }

    void collect(boolean on) {
      collecting = on;
    }

    /** Leaves out the element being started, with all it holds. */
    void skip() {
      skipped = 1;
      collecting = false;
    }

    void start(String local, Attributes attributes) {}

    void end(String local) {}

    @Override
    public final void startElement(String uri, String local, String qName, Attributes attributes) {
      if (skipped > 0) {
        skipped++;
        return;
      }
      if (MARKUP_COMPATIBILITY_NS.equals(uri)) {
        alternativeStart(local);
        return;
      }
      if (namespace.equals(STRICT_NAMESPACES.getOrDefault(uri, uri))) {
        start(local, attributes);
      }
    }

    @Override
    public final void endElement(String uri, String local, String qName) {
      if (skipped > 0) {
        skipped--;
        return;
      }
      if (MARKUP_COMPATIBILITY_NS.equals(uri)) {
        if (local.equals("AlternateContent") && !alternatives.isEmpty()) {
          alternatives.remove(alternatives.size() - 1);
        }
        return;
      }
      if (namespace.equals(STRICT_NAMESPACES.getOrDefault(uri, uri))) {
        end(local);
      }
    }

    private void alternativeStart(String local) {
      if (local.equals("AlternateContent")) {
        alternatives.add(false);
      } else if ((local.equals("Choice") || local.equals("Fallback")) && !alternatives.isEmpty()) {
        int last = alternatives.size() - 1;
        if (alternatives.get(last)) {
          skip();
        } else {
          alternatives.set(last, true);
        }
      }
    }

    @Override
    public void characters(char[] ch, int start, int length) {
      if (collecting && skipped == 0) {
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
        case "footnote":
        case "endnote":
          // Separators and continuation notices: lines, no text.
          String type = attribute(attributes, WORD_NS, "type");
          if (type != null && !type.equals("normal")) {
            skip();
          }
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
        String id = attribute(attributes, RELATIONSHIP_NS, "id");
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
        String id = attribute(attributes, RELATIONSHIP_NS, "id");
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
